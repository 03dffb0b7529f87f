/*
 * Edits a list of screen quads and turns the visible ones into vertices when the symbol is drawn.
 * Most setters hand a small change function to ForQuads, which applies it to one quad or to all
 * and marks the symbol dirty. Render calls Rebuild, which rewrites the vertices only while that
 * mark is set, and then passes them to the engine's symbol batch. The texture should be set before
 * SetText, Reset or SetSingleQuad, because ApplyCells takes coordinates and sizes from the texture
 * held at that moment. Positions and sizes stay unscaled in the quads; the screen scale enters
 * only in Rebuild.
 */
#include "effects/PlaneSymbol.h"

#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/TextureResource.h"
#include "game/DebugKeys.h"
#include "game/Root.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

float PlaneSymbol::s_screenScaleX = 1.0f;
float PlaneSymbol::s_screenScaleY = 1.0f;
int32_t PlaneSymbol::s_lensFlareDrawing = 0;

namespace
{
constexpr float kNoDeviceTextureSize = 10.0f;
} // namespace

PlaneSymbol::PlaneSymbol() : LayerItem(LAYER_PLANESYM)
{
    SetVisible(1);
}

PlaneSymbol::~PlaneSymbol()
{
    SetTexture(nullptr);
}

// The index rule shared by the setters lives here: -1 means all quads, and any other index outside
// the list changes nothing and leaves the vertices as they are. With -1 an empty list still counts
// as success.
template <class Change> bool PlaneSymbol::ForQuads(int32_t i, Change change)
{
    if (i == -1)
    {
        for (PlaneSymbolQuad& quad : m_quads)
            change(quad);
    }
    else if (i >= 0 && i < GetQuadCount())
    {
        change(m_quads[static_cast<size_t>(i)]);
    }
    else
    {
        return false;
    }
    m_dirty = 1;
    return true;
}

void PlaneSymbol::RestoreDeviceObjects()
{
    SetDeviceObjectsValid(1);
    m_dirty = 1;
}

void PlaneSymbol::SetTexture(SymbolTexture* texture)
{
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot release its last reference in between. The quads keep their coordinates and
    // sizes until ApplyCells runs again.
    if (texture)
        texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
}

void PlaneSymbol::SetScreenScaling(bool on)
{
    m_screenScaling = on ? 1 : 0;
    m_dirty = 1;
}

void PlaneSymbol::MoveToLayer(int32_t layerId)
{
    if (LayerManager* layers = Root::Find<LayerManager>())
    {
        layers->RemoveFromLayer(LAYER_PLANESYM, *this);
        layers->AddToLayer(layerId, *this);
    }
}

void PlaneSymbol::SetQuadCount(int32_t n)
{
    // A negative count is treated as 0. Both arrays are refilled, so colours, positions and
    // visibility set earlier are lost, and there are always four vertices per quad for Rebuild to
    // write into.
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    m_quads.assign(count, PlaneSymbolQuad{});
    m_vertices.assign(4 * count, PlaneSymbolVertex{});
    m_drawnCount = static_cast<int32_t>(count);
    m_dirty = 1;
}

bool PlaneSymbol::SetText(const char* text, int32_t firstCharacter)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    SetQuadCount(static_cast<int32_t>(length));
    // The cast to unsigned char keeps codes above 127 from turning negative where char is signed.
    // With firstCharacter 32, 'A' (65) gets cell 33.
    for (size_t i = 0; i < length; ++i)
        m_quads[i].cell = static_cast<unsigned char>(text[i]) - firstCharacter;
    // Must run before LayoutRow, which places each quad by the width of the one before it.
    ApplyCells(-1);
    if (!m_quads.empty())
    {
        m_quads[0].x = 0.0f;
        m_quads[0].y = 0.0f;
    }
    LayoutRow();
    return true;
}

bool PlaneSymbol::Reset(int32_t n, bool row, bool column)
{
    if (n < 1)
        return false;
    // Spaces below the first character give cell -1: every quad shows the whole texture.
    SetText(std::string(static_cast<size_t>(n), ' ').c_str(), ' ' + 1);
    const float count = static_cast<float>(n);
    if (row)
    {
        // The size replaces the one SetText took from the texture, so the row has to be laid out
        // again afterwards. For n = 4 each quad is 200 by 600, at x = 0, 200, 400 and 600.
        SetSize(kVirtualWidth / count, kVirtualHeight, -1);
        LayoutRow();
    }
    else if (column)
    {
        SetSize(kVirtualWidth, kVirtualHeight / count, -1);
        LayoutColumn();
    }
    else
    {
        // SetText left the quads side by side; this puts them all back on the same corner.
        SetAllPositions(0.0f, 0.0f);
        SetSize(kVirtualWidth, kVirtualHeight, -1);
    }
    return true;
}

bool PlaneSymbol::SetSingleQuad()
{
    SetQuadCount(1);
    m_quads[0].cell = m_texture ? 0 : -1;
    ApplyCells(0);
    return true;
}

void PlaneSymbol::ApplyCells(int32_t i)
{
    ForQuads(i,
             [this](PlaneSymbolQuad& quad)
             {
                 // Without a texture the quad covers the virtual screen and keeps the texture
                 // coordinates it had. The return ends the work for this quad only; ForQuads goes
                 // on with the next.
                 if (m_texture == nullptr)
                 {
                     quad.w = kVirtualWidth;
                     quad.h = kVirtualHeight;
                     return;
                 }
                 const float width = static_cast<float>(m_texture->GetTextureWidth());
                 const float height = static_cast<float>(m_texture->GetTextureHeight());
                 float left = 0.0f;
                 float top = 0.0f;
                 float right = 1.0f;
                 float bottom = 1.0f;
                 // A cell outside the texture's table, such as -1, keeps the full 0 to 1 range set
                 // above and so shows the whole texture.
                 if (quad.cell >= 0 && quad.cell < m_texture->GetCellCount())
                 {
                     const TexRect& cell = m_texture->Cells()[static_cast<size_t>(quad.cell)];
                     left = cell.u1;
                     top = cell.v1;
                     right = cell.u4;
                     bottom = cell.v4;
                 }
                 const float uv[8] = {left, top, right, top, left, bottom, right, bottom};
                 std::memcpy(quad.uv, uv, sizeof uv);
                 if (m_texture->GetDeviceTexture() == nullptr)
                 {
                     quad.w = kNoDeviceTextureSize;
                     quad.h = kNoDeviceTextureSize;
                     return;
                 }
                 // The size is the cell's extent in texels: a cell from u = 0.25 to 0.5 in a
                 // texture 256 wide makes a quad 64 wide.
                 quad.w = (right - left) * width;
                 quad.h = (bottom - top) * height;
             });
}

void PlaneSymbol::LayoutRow()
{
    for (size_t k = 1; k < m_quads.size(); ++k)
    {
        m_quads[k].x = m_quads[k - 1].x + m_quads[k - 1].w;
        m_quads[k].y = m_quads[0].y;
    }
    m_dirty = 1;
}

void PlaneSymbol::LayoutColumn()
{
    for (size_t k = 1; k < m_quads.size(); ++k)
    {
        m_quads[k].x = m_quads[0].x;
        m_quads[k].y = m_quads[k - 1].y + m_quads[k - 1].h;
    }
    m_dirty = 1;
}

void PlaneSymbol::MoveBy(float dx, float dy)
{
    ForQuads(-1,
             [dx, dy](PlaneSymbolQuad& quad)
             {
                 quad.x += dx;
                 quad.y += dy;
             });
}

void PlaneSymbol::SetPosition(float x, float y, int32_t i)
{
    if (i == -1)
    {
        if (m_quads.empty())
            return;
        // The offset is passed by value, so moving quad 0 first does not alter it for the others.
        // With quads at (10, 20) and (30, 20), a move to (100, 50) shifts by (90, 30) and puts the
        // second at (120, 50).
        MoveBy(x - m_quads[0].x, y - m_quads[0].y);
        return;
    }
    ForQuads(i,
             [x, y](PlaneSymbolQuad& quad)
             {
                 quad.x = x;
                 quad.y = y;
             });
}

void PlaneSymbol::SetAllPositions(float x, float y)
{
    ForQuads(-1,
             [x, y](PlaneSymbolQuad& quad)
             {
                 quad.x = x;
                 quad.y = y;
             });
}

void PlaneSymbol::SetSize(float w, float h, int32_t i)
{
    ForQuads(i,
             [w, h](PlaneSymbolQuad& quad)
             {
                 quad.w = w;
                 quad.h = h;
             });
}

void PlaneSymbol::ScaleSize(float sx, float sy, int32_t i)
{
    ForQuads(i,
             [sx, sy](PlaneSymbolQuad& quad)
             {
                 quad.w *= sx;
                 quad.h *= sy;
             });
}

void PlaneSymbol::SetColor(uint32_t color, int32_t i)
{
    ForQuads(i,
             [color](PlaneSymbolQuad& quad)
             {
                 for (uint32_t& corner : quad.colors)
                     corner = color;
             });
}

void PlaneSymbol::SetCornerColors(int32_t mask, uint32_t color, int32_t i)
{
    ForQuads(i,
             [mask, color](PlaneSymbolQuad& quad)
             {
                 // Bits combine: mask 5 (1 + 4) colours the two left corners and leaves the right
                 // ones alone, which gives a horizontal gradient.
                 for (int corner = 0; corner < 4; ++corner)
                     if (mask & (1 << corner))
                         quad.colors[corner] = color;
             });
}

uint32_t PlaneSymbol::GetCornerColor(int32_t corner, int32_t i) const
{
    if (i < 0 || i >= GetQuadCount() || corner < 0 || corner > 3)
        return 0;
    return m_quads[static_cast<size_t>(i)].colors[corner];
}

bool PlaneSymbol::SetTexCoords(int32_t i, float u0, float v0, float u1, float v1)
{
    return ForQuads(i,
                    [=](PlaneSymbolQuad& quad)
                    {
                        const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
                        std::memcpy(quad.uv, uv, sizeof uv);
                    });
}

bool PlaneSymbol::FlipHorizontal(int32_t i)
{
    // The left corners (top-left, bottom-left) trade u with the right ones.
    return ForQuads(i,
                    [](PlaneSymbolQuad& quad)
                    {
                        std::swap(quad.uv[0], quad.uv[2]);
                        std::swap(quad.uv[4], quad.uv[6]);
                    });
}

bool PlaneSymbol::FlipVertical(int32_t i)
{
    // The top corners (top-left, top-right) trade v with the bottom ones.
    return ForQuads(i,
                    [](PlaneSymbolQuad& quad)
                    {
                        std::swap(quad.uv[1], quad.uv[5]);
                        std::swap(quad.uv[3], quad.uv[7]);
                    });
}

void PlaneSymbol::GetPosition(int32_t i, float& x, float& y) const
{
    const bool inside = i >= 0 && i < GetQuadCount();
    x = inside ? m_quads[static_cast<size_t>(i)].x : 0.0f;
    y = inside ? m_quads[static_cast<size_t>(i)].y : 0.0f;
}

void PlaneSymbol::GetSize(int32_t i, float& w, float& h) const
{
    const bool inside = i >= 0 && i < GetQuadCount();
    w = inside ? m_quads[static_cast<size_t>(i)].w : 0.0f;
    h = inside ? m_quads[static_cast<size_t>(i)].h : 0.0f;
}

void PlaneSymbol::GetBounds(float& w, float& h) const
{
    w = 0.0f;
    h = 0.0f;
    if (m_quads.empty())
        return;
    // The search starts from quad 0 rather than from zero, so a symbol far from the origin is not
    // measured as reaching back to it.
    float left = m_quads[0].x;
    float top = m_quads[0].y;
    float right = left + m_quads[0].w;
    float bottom = top + m_quads[0].h;
    for (const PlaneSymbolQuad& quad : m_quads)
    {
        left = std::min(left, quad.x);
        top = std::min(top, quad.y);
        right = std::max(right, quad.x + quad.w);
        bottom = std::max(bottom, quad.y + quad.h);
    }
    w = right - left;
    h = bottom - top;
}

void PlaneSymbol::GetCenter(float& x, float& y) const
{
    float w = 0.0f;
    float h = 0.0f;
    GetBounds(w, h);
    GetPosition(0, x, y);
    x += w * 0.5f;
    y += h * 0.5f;
}

void PlaneSymbol::SetCenter(float x, float y)
{
    float cx = 0.0f;
    float cy = 0.0f;
    GetCenter(cx, cy);
    MoveBy(x - cx, y - cy);
}

// The centre is read before the sizes change and restored after the layout. Two quads 10 wide at x
// = 0 and 10 have their centre at 10; scaled by 2 as a row they lie at 0 and 20 with the centre at
// 20, so SetCenter shifts them to -10 and 10.
void PlaneSymbol::ScaleAboutCenter(float sx, float sy, bool row, bool column)
{
    float cx = 0.0f;
    float cy = 0.0f;
    GetCenter(cx, cy);
    ScaleSize(sx, sy, -1);
    if (row)
        LayoutRow();
    else if (column)
        LayoutColumn();
    SetCenter(cx, cy);
}

bool PlaneSymbol::ShowRange(int32_t first, int32_t n, bool visible)
{
    const int32_t count = GetQuadCount();
    if (first < 0 || first >= count)
        return false;
    if (n < 0)
        n = m_drawnCount;
    // Compared without adding, so that a range of any length cannot overflow.
    if (n > count - first)
        n = count - first;
    for (int32_t k = 0; k < count; ++k)
    {
        const bool inRange = k >= first && k < first + n;
        // Equality serves both cases: with visible true the range shows and the rest hides, with
        // false the range hides and the rest shows.
        m_quads[static_cast<size_t>(k)].visible = inRange == visible ? 1 : 0;
    }
    // Holds until Rebuild counts the visible quads again.
    m_drawnCount = n;
    m_dirty = 1;
    return true;
}

int32_t PlaneSymbol::FindFirstVisible(bool visible) const
{
    for (size_t k = 0; k < m_quads.size(); ++k)
        if ((m_quads[k].visible != 0) == visible)
            return static_cast<int32_t>(k);
    return 0;
}

void PlaneSymbol::Rebuild()
{
    if (!m_dirty)
        return;
    // Serves as the write position as well as the count, so visible quads are packed without gaps:
    // with quad 1 of three hidden, quad 2 fills vertices 4 to 7.
    m_drawnCount = 0;
    const float sx = m_screenScaling ? s_screenScaleX : 1.0f;
    const float sy = m_screenScaling ? s_screenScaleY : 1.0f;
    for (const PlaneSymbolQuad& quad : m_quads)
    {
        if (!quad.visible)
            continue;
        const float xs[4] = {quad.x, quad.x + quad.w, quad.x, quad.x + quad.w};
        const float ys[4] = {quad.y, quad.y, quad.y + quad.h, quad.y + quad.h};
        for (int corner = 0; corner < 4; ++corner)
        {
            PlaneSymbolVertex& vertex = m_vertices[static_cast<size_t>(4 * m_drawnCount + corner)];
            // Pixel centres: a quad at integer positions covers whole pixels.
            vertex.x = xs[corner] * sx - 0.5f;
            // The half pixel is taken off after scaling, so it stays half a back-buffer pixel at
            // any scale: y = 300 with a factor of 2 gives 599.5.
            vertex.y = ys[corner] * sy - 0.5f;
            vertex.color = quad.colors[corner];
            vertex.u = quad.uv[2 * corner];
            vertex.v = quad.uv[2 * corner + 1];
        }
        ++m_drawnCount;
    }
    // Covers only the packed vertices just written, in scaled pixels, unlike GetBounds, which
    // measures all quads unscaled.
    m_bounds = SymbolBounds::Of(m_vertices.data(), 4 * m_drawnCount);
    m_dirty = 0;
}

void PlaneSymbol::Render(float)
{
    if ((g_DebugSwitches[kDebugNoSymbols] && !s_lensFlareDrawing) || !GetVisible())
        return;
    // Comes before the checks below because the drawn count may be out of date until the vertices
    // are rebuilt.
    Rebuild();
    Engine3D* engine = Root::Find<Engine3D>();
    SymbolBatch* batch = engine ? engine->GetSymbolBatch() : nullptr;
    // A symbol larger than the engine's symbol buffer is not drawn.
    if (m_drawnCount == 0 || batch == nullptr || 4 * m_drawnCount > Engine3D::kSymbolVertexCapacity)
        return;
    batch->Add(m_texture, m_blendMode, m_vertices.data(), m_drawnCount, m_bounds);
}
