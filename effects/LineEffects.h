#pragma once
// Bands between two world points that always face the camera: the guide and
// pointer lines of the battle interface and the map, route lines, and the base of
// the beams. A band can carry an arrowhead at either end, can be cut into
// textured segments whose pattern scrolls along it, and can fade out. The band
// is built in camera space, so it is rebuilt whenever its settings change or the
// camera moves; it is drawn in "LAYER_PARTICLES" through the engine's quad
// batch, so strips of one texture and blend mode in a row make one draw.

#include "core/Vector3.h"
#include "effects/TextureRef.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/VertexArray.h"

#include <cstdint>
#include <vector>

class TextureResource;

// Two world points and a colour.
class LineEffect
{
public:
    LineEffect() = default;
    LineEffect(const LineEffect&) = delete;
    LineEffect& operator=(const LineEffect&) = delete;
    virtual ~LineEffect() = default;

    // Each setter stores its value and asks for a rebuild.
    virtual void SetColor(uint32_t color);
    virtual void SetStart(const Vector3& point);
    virtual void SetEnd(const Vector3& point);
    // The distance from the start to the end.
    float GetLength() const { return (m_end - m_start).Length(); }
    uint32_t GetColor() const { return m_color; }
    bool IsBuilt() const { return m_built != 0; }

protected:
    uint32_t m_color = 0xFFFFFFFF;
    Vector3 m_start{0.0f, 0.0f, 0.0f};
    Vector3 m_end{1.0f, 1.0f, 1.0f};
    int32_t m_built = 0;
};

// A texture rectangle.
struct TexArea
{
    float umin = 0.0f;
    float vmin = 0.0f;
    float umax = 1.0f;
    float vmax = 1.0f;
};

// The camera-facing band with its optional arrowheads.
class LineStripFX : public LineEffect, public LayerItem
{
public:
    static constexpr int32_t kGrowStep = 40;
    static constexpr int32_t kShrinkStep = 80;

    // A visible band of width 1 without caps, texture or blending, in "LAYER_PARTICLES".
    LineStripFX();

    // Store and ask for a rebuild: the band's width, how far from the start and before the end it
    // begins and ends, and the arrowheads' length and width in band widths.
    void SetWidth(float width);
    void SetStartOffset(float distance);
    void SetEndOffset(float distance);
    void SetCapFactor(float factor);
    // Extra width per unit of camera depth of the nearer end.
    void SetDepthWidening(float widening);
    // The arrowheads at the start and the end.
    void SetCaps(bool start, bool end);
    void GetCaps(bool& start, bool& end) const;
    // The texture area of the arrowheads.
    void SetCapTexRect(float umin, float vmin, float umax, float vmax);
    void SetBlendMode(int32_t mode) { m_blendMode = mode; }
    int32_t GetBlendMode() const { return m_blendMode; }
    // Takes over a reference the caller holds (null: untextured); the old texture is released.
    void SetTexture(TextureResource* texture);

    // The world points the band is drawn between at the render fraction t: the stored points here.
    virtual Vector3 GetStart(float t = 0.0f) const;
    virtual Vector3 GetEnd(float t = 0.0f) const;
    // True when not built, or when the scene's camera moved during the last tick.
    virtual bool NeedsRebuild() const;
    // Builds the band in camera space at t; false (nothing to draw) when no length is left after
    // the offsets or there is no camera.
    bool Rebuild(float t);
    // Draws the band, rebuilding it first when needed; nothing while hidden or while lines are off.
    void Render(float t) override;
    bool DrawsInBatch() const override { return true; }

    // The vertices: the end cap's four, the start cap's four, then four per band quad.
    const VertexArray<QuadVertex>& GetVertices() const { return m_vertices; }

protected:
    // Appends the band's quads between the band corners (start-side 1, end-side 1, start-side 2,
    // end-side 2) to m_quads, four vertices each, with texture coordinates when textured.
    virtual void Build(const Vector3 corners[4]) = 0;
    // Colours the vertices.
    virtual void ApplyColor();
    // Writes the arrowhead triangles: the end cap's tip at b, the start cap's at a.
    void BuildCaps(const Vector3 arrow[4], const Vector3& a, const Vector3& b);
    // Appends one quad with the given corners and texture area.
    void AddQuad(const Vector3& nearSide1, const Vector3& farSide1, const Vector3& nearSide2,
                 const Vector3& farSide2, const TexArea& area);

    bool HasTexture() const { return m_texture.Get() != nullptr; }
    int32_t GetCapCount() const { return m_startCap + m_endCap; }

    float m_width = 1.0f;
    VertexArray<QuadVertex> m_vertices{kGrowStep, kShrinkStep};
    // The band's quads of the build under way.
    std::vector<QuadVertex> m_quads;
    int32_t m_startCap = 0;
    int32_t m_endCap = 0;
    float m_capFactor = 3.0f;
    int32_t m_blendMode = 0;
    TextureRef m_texture;
    float m_startOffset = 0.0f;
    float m_endOffset = 0.0f;
    float m_depthWidening = 0.0f;
    TexArea m_capArea;
};

// A band cut into segments and gaps, with a pattern of texture cells that scrolls with the phase.
class SegmentedLineFX : public LineStripFX
{
public:
    // Wraps the phase into 0..1, counting the wraps; returns this call's count.
    int32_t SetTexturePhase(float phase);
    float GetTexturePhase() const { return m_phase; }
    // The lengths of a segment and of a gap; the wrap count starts again.
    void SetSegments(float segmentLength, float gapLength);
    // The texture is a column of n horizontal strips; the segments use count of them from strip skip on.
    void SetTextureSegments(int32_t n, int32_t skip, int32_t count);

protected:
    void Build(const Vector3 corners[4]) override;

    float m_phase = 0.0f;
    float m_segmentLength = 1.0f;
    float m_gapLength = 1.0f;
    int32_t m_wrapCount = 0;
    std::vector<TexArea> m_cells;
};

// The interface's pointer: the texture laid once along the whole band, scrolling, with a colour at
// each end of the band, a colour of the arrowheads, and a fade that can delete it.
class PointerLineFX : public SegmentedLineFX
{
public:
    void SetColors(uint32_t startColor, uint32_t endColor);
    void SetCapColor(uint32_t color);
    // Phase per second.
    void SetScrollSpeed(float speed) { m_scrollSpeed = speed; }
    // Fades the alpha of the three colours out over the duration.
    void StartFade(float duration);
    // Brings the colours back as they were when the fade started.
    void StopFade();
    // Whether the finished fade deletes the line (it does unless told otherwise).
    void SetDeleteWhenFaded(bool on) { m_deleteWhenFaded = on ? 1 : 0; }
    // Scrolls the phase and runs the fade.
    void UpdatePass2(float dt) override;

    float GetFadeTimeLeft() const { return m_fadeTimeLeft; }
    uint32_t GetStartColor() const { return m_startColor; }

protected:
    void Build(const Vector3 corners[4]) override;
    void ApplyColor() override;

private:
    uint32_t m_startColor = 0xFFFFFFFF;
    uint32_t m_endColor = 0xFFFFFFFF;
    uint32_t m_capColor = 0xFFFFFFFF;
    float m_scrollSpeed = 1.0f;
    uint32_t m_fadeColors[3] = {0, 0, 0};
    float m_fadeDuration = 0.0f;
    float m_fadeTimeLeft = 0.0f;
    int32_t m_deleteWhenFaded = 1;
};

// One quad over the whole band showing one texture area.
class PlainLineFX : public LineStripFX
{
public:
    void SetTexRect(float umin, float vmin, float umax, float vmax);

protected:
    void Build(const Vector3 corners[4]) override;

private:
    TexArea m_area;
};
