#pragma once
// A set of screen-space quads drawn with one texture and one blend mode: markers,
// frames, bars, lines of text, sprites, flashes. Each quad has a position, a size,
// a texture cell, four corner colours and a visible flag; positions are screen
// pixels or, with screen scaling, units of an 800 x 600 virtual screen. The
// pretransformed vertices are rebuilt only after a change and drawn through the
// engine's symbol batch, where consecutive symbols of one texture and blend mode
// join into one draw.

#include "engine/LayerItem.h"
#include "engine/QuadBatch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SymbolTexture;

// One quad: cell, corner texture coordinates (top-left, top-right, bottom-left, bottom-right),
// top-left position, size, corner colours in the same order, visible flag.
struct PlaneSymbolQuad
{
    int32_t cell = 0;
    float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
    uint32_t colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int32_t visible = 1;
};

class PlaneSymbol : public LayerItem
{
public:
    // The virtual screen that scaled symbols are placed on.
    static constexpr float kVirtualWidth = 800.0f;
    static constexpr float kVirtualHeight = 600.0f;
    // The factors from the 800 x 600 virtual screen to the back buffer (1 until the engine sets them).
    static float s_screenScaleX;
    static float s_screenScaleY;
    // Set while a lens flare draws: its symbols show even while screen symbols are switched off.
    static int32_t s_lensFlareDrawing;

    // No quads, visible, blend mode 0, no texture, in "LAYER_PLANESYM".
    PlaneSymbol();
    // Releases the texture.
    ~PlaneSymbol() override;

    // The symbol holds no device objects: these only mark it valid or not; a restore rebuilds the
    // vertices at the next draw.
    void ReleaseDeviceObjects() override { SetDeviceObjectsValid(0); }
    void RestoreDeviceObjects() override;
    // Draws the visible quads (nothing while hidden, while screen symbols are switched off, or without
    // quads) through the engine's symbol batch.
    void Render(float t) override;
    bool DrawsInBatch() const override { return true; }

    // Holds the texture with one reference (null: none), releasing the one held before.
    void SetTexture(SymbolTexture* texture);
    // The texture held, or null.
    SymbolTexture* GetTexture() const { return m_texture; }
    // The engine's blend mode the quads are drawn with.
    void SetBlendMode(int32_t mode) { m_blendMode = mode; }
    int32_t GetBlendMode() const { return m_blendMode; }
    // On: positions and sizes are on the 800 x 600 virtual screen, scaled to the back buffer.
    void SetScreenScaling(bool on);
    // Moves the symbol from "LAYER_PLANESYM", where every symbol starts, to the layer of that id.
    void MoveToLayer(int32_t layerId);

    // n quads with the defaults.
    void SetQuadCount(int32_t n);
    // One quad per character showing cell (code - firstCharacter), laid out in a row from (0, 0);
    // false for a null text.
    bool SetText(const char* text, int32_t firstCharacter);
    // n quads showing the whole texture: side by side across the 800 x 600 screen (row), stacked
    // down it (column), or each covering it; false for n < 1, the symbol then unchanged.
    bool Reset(int32_t n, bool row, bool column);
    // One quad at (0, 0) showing cell 0 (or the whole texture without one).
    bool SetSingleQuad();
    // Takes texture coordinates and size of quad i (-1: all) from its cell.
    void ApplyCells(int32_t i);
    // Each quad after the first goes right of the one before it, or below it.
    void LayoutRow();
    void LayoutColumn();

    // Moves quad i to (x, y); with -1 all quads move by the offset of quad 0 to (x, y).
    void SetPosition(float x, float y, int32_t i);
    // Moves every quad to (x, y).
    void SetAllPositions(float x, float y);
    // Sets, or multiplies, the size of quad i (-1: all); nothing outside the quads.
    void SetSize(float w, float h, int32_t i);
    void ScaleSize(float sx, float sy, int32_t i);
    // Sets the four corner colours of quad i (-1: all).
    void SetColor(uint32_t color, int32_t i);
    // Sets the corners of quad i (-1: all) whose bit is in the mask: 1 top-left, 2 top-right,
    // 4 bottom-left, 8 bottom-right.
    void SetCornerColors(int32_t mask, uint32_t color, int32_t i);
    // The colour of a corner (0 to 3) of quad i; 0 outside the quads.
    uint32_t GetCornerColor(int32_t corner, int32_t i) const;
    // Quad i's texture rectangle from its top-left to its bottom-right corner (-1: all quads);
    // false outside the quads.
    bool SetTexCoords(int32_t i, float u0, float v0, float u1, float v1);
    // Mirrors quad i's texture (-1: all quads) left to right, or top to bottom; false outside the quads.
    bool FlipHorizontal(int32_t i);
    bool FlipVertical(int32_t i);
    // Quad i's position and size; zero outside the quads.
    void GetPosition(int32_t i, float& x, float& y) const;
    void GetSize(int32_t i, float& w, float& h) const;
    // The width and height of the area all quads cover, hidden ones included.
    void GetBounds(float& w, float& h) const;
    // Quad 0's position plus half the bounds; SetCenter moves every quad so that it lies on (x, y).
    void GetCenter(float& x, float& y) const;
    void SetCenter(float x, float y);
    // Scales every quad's size, lays the quads out again as a row or a column (neither: they stay),
    // and keeps the centre in place.
    void ScaleAboutCenter(float sx, float sy, bool row, bool column);
    // Quads first .. first + n - 1 get the visibility, all others the opposite; false when first is
    // outside the quads. A negative n takes the drawn count; a range past the end is cut.
    bool ShowRange(int32_t first, int32_t n, bool visible);
    // The first quad whose visible flag is the value; 0 when none is.
    int32_t FindFirstVisible(bool visible) const;

    // How many quads there are; quad i (i must be below that count); how many are drawn.
    int32_t GetQuadCount() const { return static_cast<int32_t>(m_quads.size()); }
    const PlaneSymbolQuad& GetQuad(int32_t i) const { return m_quads[static_cast<size_t>(i)]; }
    int32_t GetDrawnCount() const { return m_drawnCount; }
    // Writes the vertices of the visible quads when something changed.
    void Rebuild();
    // Four vertices per quad; the first four per drawn quad are valid after Rebuild.
    const std::vector<PlaneSymbolVertex>& GetVertices() const { return m_vertices; }

private:
    // Calls change(quad) for quad i, or every quad for -1; false (nothing changed) outside the quads.
    template <class Change> bool ForQuads(int32_t i, Change change);
    // Moves every quad by (dx, dy).
    void MoveBy(float dx, float dy);

    int32_t m_blendMode = 0;
    SymbolTexture* m_texture = nullptr;
    int32_t m_screenScaling = 0;
    std::vector<PlaneSymbolQuad> m_quads;
    int32_t m_dirty = 1;
    int32_t m_drawnCount = 0;
    std::vector<PlaneSymbolVertex> m_vertices;
    // What the drawn quads cover, kept with the vertices for the symbol batch.
    SymbolBounds m_bounds;
};
