/*
 * Gives callers the pixels of a Direct3D texture's top level and keeps its byte size. Lock and
 * Unlock work as a pair through the base's lock state, where mode 0 means unlocked, so a second
 * Lock before Unlock is refused.
 */
#include "engine/render/D3D9_Texture.h"

#include "engine/render/D3D9_RenderDevice.h"

D3D9_Texture::D3D9_Texture(IDirect3DTexture9* texture) : m_texture(texture) {}

D3D9_Texture::~D3D9_Texture()
{
    // Done first, so the device drops its record of this object before the texture goes away.
    D3D9_RenderDevice::ForgetTexture(this);
    if (m_texture)
        m_texture->Release();
}

bool D3D9_Texture::Lock(int mode)
{
    if (!m_texture || m_lockMode != 0)
        return false;
    D3DLOCKED_RECT locked;
    if (m_texture->LockRect(0, &locked, nullptr, mode == LOCK_READONLY ? D3DLOCK_READONLY : 0) != D3D_OK)
        return false;
    m_lockMode = mode;
    m_lockedBits = locked.pBits;
    m_lockedPitch = locked.Pitch;
    return true;
}

bool D3D9_Texture::Unlock()
{
    if (!m_texture || m_lockMode == 0)
        return false;
    const HRESULT result = m_texture->UnlockRect(0);
    if (m_lockMode != LOCK_READONLY)
        m_texture->PreLoad();
    // Cleared even when UnlockRect failed, so the texture counts as unlocked although the result
    // is false.
    m_lockMode = 0;
    m_lockedBits = nullptr;
    m_lockedPitch = 0;
    return result == D3D_OK;
}

bool D3D9_Texture::SetDescription(const TextureDesc& desc)
{
    const bool stored = Texture::SetDescription(desc);
    if (stored && desc.format >= PIXELFORMAT_DXT1 && desc.format <= PIXELFORMAT_DXT5 && m_texture)
    {
        // Levels of 16x16, 8x8 and 4x4 give 256 + 64 + 16 = 336 texels: 168 bytes for DXT1, 336
        // for the others.
        uint32_t texels = 0;
        for (UINT level = 0; level < m_texture->GetLevelCount(); ++level)
        {
            D3DSURFACE_DESC levelDesc;
            if (m_texture->GetLevelDesc(level, &levelDesc) == D3D_OK)
                texels += levelDesc.Width * levelDesc.Height;
        }
        m_byteSize = desc.format == PIXELFORMAT_DXT1 ? texels / 2 : texels;
    }
    return stored;
}
