/*
 * Shows a clip by decoding it into a dynamic texture while the symbol is being drawn. Open gets
 * the clip from the codec and builds the texture, Play rewinds and raises the playing flag, and
 * Render passes through UpdateFrame, which lowers the flag when DecodeFrame reports the end.
 */
#include "game/video/VideoSymbol.h"

#include "engine/Engine3D.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFactory.h"
#include "game/Root.h"

#include <bit>

VideoSymbol::~VideoSymbol()
{
    CloseClip();
}

void VideoSymbol::CloseClip()
{
    if (m_clip)
    {
        if (BinkVideoCodec* codec = Root::Find<BinkVideoCodec>())
            codec->Close(m_clip);
    }
    m_clip = nullptr;
    m_playing = 0;
}

bool VideoSymbol::Open(const char* fileName)
{
    CloseClip();
    SetTexture(nullptr);
    BinkVideoCodec* codec = Root::GetBinkVideoCodec();
    TextureManager* textures = Root::GetTextureManager();
    if (!codec || !textures)
        return false;
    m_clip = codec->Open(fileName);
    if (!m_clip || !codec->GetSize(m_clip, m_width, m_height))
        return false;

    // A 640x480 clip gets a 1024x512 texture, or 1024x1024 where the device needs squares. The
    // grid below is given the clip's own size.
    uint32_t width = std::bit_ceil(m_width);
    uint32_t height = std::bit_ceil(m_height);
    TextureFactory* factory = textures->GetTextureFactory();
    if (width != height && factory && !factory->CanUseNonSquareTextures())
        width = height = std::max(width, height);
    SymbolTexture* texture = textures->CreateDynamicTexture(
        static_cast<int32_t>(width), static_cast<int32_t>(height), PIXELFORMAT_XRGB_8888);
    // The symbol's reference is the one kept. A texture the device cannot make (a clip larger than
    // its largest texture) is dropped.
    SetTexture(texture);
    if (texture)
        texture->Release();
    if (!texture || !texture->GetDeviceTexture() ||
        !texture->InitGrid(1, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)))
    {
        SetTexture(nullptr);
        CloseClip();
        return false;
    }
    SetSingleQuad();
    SetSize(static_cast<float>(m_width), static_cast<float>(m_height), 0);
    return true;
}

bool VideoSymbol::Play()
{
    if (m_playing)
        return false;
    if (m_clip)
    {
        if (BinkVideoCodec* codec = Root::GetBinkVideoCodec())
            codec->Rewind(m_clip);
        m_playing = 1;
    }
    // Also true without a clip, though the playing flag then stays 0.
    return true;
}

void VideoSymbol::Stop()
{
    if (m_clip)
        m_playing = 0;
}

void VideoSymbol::Render(float t)
{
    // UpdateFrame doesn't test the playing flag itself, and a due frame could raise it again after
    // Stop. Drawing goes on either way, so a stopped clip keeps showing its last decoded frame.
    if (m_clip && m_playing)
        UpdateFrame();
    PlaneSymbol::Render(t);
}

void VideoSymbol::UpdateFrame()
{
    BinkVideoCodec* codec = Root::Find<BinkVideoCodec>();
    if (!m_clip || !codec || !codec->IsFrameDue(m_clip))
        return;
    Texture* surface = GetTexture() ? GetTexture()->GetDeviceTexture() : nullptr;
    // A failed lock leaves the frame undecoded and the flag as it was, so the next draw tries
    // again.
    if (!surface || !surface->Lock(LOCK_WRITE))
        return;
    // The height is the clip's, not the texture's: 480 rows of the 512 in the example above.
    m_playing =
        codec->DecodeFrame(m_clip, surface->GetLockedBits(), static_cast<uint32_t>(surface->GetLockedPitch()),
                           m_height, surface->GetDescription().format, m_loop)
            ? 1
            : 0;
    surface->Unlock();
}
