/*
 * Ties a shared resource to its device texture through loading, device loss and destruction, and
 * computes the cell rectangles of symbol textures. The manager does the loading; this code decides
 * when a reload is due and reports a texture that becomes unreferenced to the history. Waiting
 * quads are flushed before a device texture is dropped on device loss or destruction.
 */
#include "engine/TextureResource.h"

#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/Texture.h"
#include "game/Root.h"

TextureResource::TextureResource(TextureManager& manager) : Resource(LAYER_RES_TEXTURES), m_manager(manager)
{
    SetAutoRelease(1);
}

namespace
{
// The engine's batches may hold quads to be drawn with a device texture that is going: they are drawn
// while it lasts.
void DrawQuadsWaitingFor(const Texture* texture)
{
    if (texture != nullptr)
        if (Engine3D* engine = Root::Find<Engine3D>())
            engine->FlushBatches();
}
} // namespace

TextureResource::~TextureResource()
{
    // Has to run in the destructor body, because m_texture is destroyed as soon as the body ends.
    DrawQuadsWaitingFor(m_texture.get());
}

bool TextureResource::HasAlpha() const
{
    return m_texture && GetPixelFormatDesc(m_texture->GetDescription().format).widths[0] != 0;
}

void TextureResource::SetDeviceTexture(std::unique_ptr<Texture> texture)
{
    m_texture = std::move(texture);
}

int32_t TextureResource::GetTextureWidth() const
{
    return m_texture ? m_texture->GetDescription().width : 0;
}

int32_t TextureResource::GetTextureHeight() const
{
    return m_texture ? m_texture->GetDescription().height : 0;
}

void TextureResource::SetSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void TextureResource::ReleaseDeviceObjects()
{
    if (GetDeviceObjectsValid())
    {
        DrawQuadsWaitingFor(m_texture.get());
        m_texture.reset();
    }
    // Clearing the flag makes a second call do nothing and lets RestoreDeviceObjects load again.
    SetDeviceObjectsValid(0);
}

void TextureResource::RestoreDeviceObjects()
{
    if (GetDeviceObjectsValid())
        return;
    if (GetRefCount() == 0)
    {
        SetDeleteFlag(1);
        return;
    }
    // The flag is set only if the load succeeded, so after a failure the next restore tries again.
    SetDeviceObjectsValid(m_manager.LoadTexture(*this) ? 1 : 0);
}

void TextureResource::OnRefCountChanged(int32_t newCount, bool increased)
{
    Resource::OnRefCountChanged(newCount, increased);
    if (newCount == 0)
        m_manager.GetHistory().Record(*this);
}

SymbolTexture::SymbolTexture(TextureManager& manager) : TextureResource(manager), m_cells(1)
{
    SetSymbolKind(TEXTURE_SYMBOL);
}

// Turns pixel sizes into fractions of the texture: 32x32 cells on a 256x128 texture give 0.125 by
// 0.25, and -1 gives 1. The manager creates symbol textures with priority 0, so detail scaling
// does not shift these pixel sizes. On failure the earlier cells are kept.
bool SymbolTexture::InitGrid(int32_t count, int32_t cellWidth, int32_t cellHeight)
{
    const int32_t width = GetTextureWidth();
    const int32_t height = GetTextureHeight();
    if (GetDeviceTexture() == nullptr || width <= 0 || height <= 0)
        return false;
    const float cellU = static_cast<float>(cellWidth == -1 ? width : cellWidth) / static_cast<float>(width);
    const float cellV =
        static_cast<float>(cellHeight == -1 ? height : cellHeight) / static_cast<float>(height);
    if (count <= 1)
    {
        m_cells.assign(1, TexRect());
        m_cells[0].Set(0, 0, cellU, cellV);
        return true;
    }
    m_cells.assign(static_cast<size_t>(count), TexRect());
    for (int32_t i = 0; i < count; ++i)
        m_cells[static_cast<size_t>(i)].SetGridCell(i, cellU, cellV, 1, 1);
    return true;
}

float SymbolTexture::GetCellWidth(int32_t i) const
{
    if (i < 0 || i >= GetCellCount() || GetDeviceTexture() == nullptr)
        return 0;
    const TexRect& cell = m_cells[static_cast<size_t>(i)];
    // Reverses InitGrid's division: a cell 0.125 wide on a 256-pixel texture is 32 pixels.
    return (cell.u2 - cell.u1) * static_cast<float>(GetTextureWidth());
}

float SymbolTexture::GetCellHeight(int32_t i) const
{
    if (i < 0 || i >= GetCellCount() || GetDeviceTexture() == nullptr)
        return 0;
    const TexRect& cell = m_cells[static_cast<size_t>(i)];
    // Height is taken between corners 1 and 3, whereas width uses corners 1 and 2.
    return (cell.v3 - cell.v1) * static_cast<float>(GetTextureHeight());
}
