/*
 * Turns two world points into camera-space quads and appends them to the engine's quad batch.
 * Setters such as SetWidth clear m_built, and Render calls Rebuild when that is clear or the
 * camera has moved. Rebuild computes the corners, lets the subclass's Build fill m_quads, then
 * writes caps and band into m_vertices and calls ApplyColor. SegmentedLineFX cuts the band by a
 * phase, PointerLineFX stretches one segment over the whole band and fades its colours, and
 * PlainLineFX adds a single quad.
 */
#include "effects/LineEffects.h"

#include "core/Matrix4.h"
#include "effects/ValueRange.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "game/DebugKeys.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
// Phases are kept in 0..1.
const ValueRange kPhaseRange(0.0f, 1.0f, 0.0f, true);

// The colour with its alpha byte scaled by the share, truncated.
uint32_t ScaleAlpha(uint32_t color, float share)
{
    // The share has to lie in 0..1 for the alpha to fit its byte: 0x80 at 0.5 gives 0x40.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * share);
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

const Camera* SceneCamera()
{
    return g_RootScene ? g_RootScene->GetCamera() : nullptr;
}
} // namespace

void LineEffect::SetColor(uint32_t color)
{
    m_color = color;
    m_built = 0;
}

void LineEffect::SetStart(const Vector3& point)
{
    m_start = point;
    m_built = 0;
}

void LineEffect::SetEnd(const Vector3& point)
{
    m_end = point;
    m_built = 0;
}

LineStripFX::LineStripFX() : LayerItem(LAYER_PARTICLES)
{
    SetVisible(1);
}

void LineStripFX::SetWidth(float width)
{
    m_width = width;
    m_built = 0;
}

void LineStripFX::SetStartOffset(float distance)
{
    m_startOffset = distance;
    m_built = 0;
}

void LineStripFX::SetEndOffset(float distance)
{
    m_endOffset = distance;
    m_built = 0;
}

void LineStripFX::SetCapFactor(float factor)
{
    m_capFactor = factor;
    m_built = 0;
}

void LineStripFX::SetDepthWidening(float widening)
{
    m_depthWidening = widening;
    m_built = 0;
}

void LineStripFX::SetCaps(bool start, bool end)
{
    m_startCap = start ? 1 : 0;
    m_endCap = end ? 1 : 0;
}

void LineStripFX::GetCaps(bool& start, bool& end) const
{
    start = m_startCap != 0;
    end = m_endCap != 0;
}

void LineStripFX::SetCapTexRect(float umin, float vmin, float umax, float vmax)
{
    m_capArea = {umin, vmin, umax, vmax};
}

void LineStripFX::SetTexture(TextureResource* texture)
{
    m_texture.Set(texture);
}

bool LineStripFX::NeedsRebuild() const
{
    const Camera* camera = SceneCamera();
    // A subclass whose points change with t has to report that here or clear m_built, or Render
    // keeps drawing the old vertices.
    return !m_built || (camera && !camera->IsUnchangedForTick());
}

void LineStripFX::AddQuad(const Vector3& nearSide1, const Vector3& farSide1, const Vector3& nearSide2,
                          const Vector3& farSide2, const TexArea& area)
{
    // u runs along the band and v across it.
    const Vector3* corners[4] = {&nearSide1, &farSide1, &nearSide2, &farSide2};
    const float uv[8] = {area.umin, area.vmin, area.umax, area.vmin,
                         area.umin, area.vmax, area.umax, area.vmax};
    for (int k = 0; k < 4; ++k)
        m_quads.push_back({*corners[k], 0, uv[2 * k], uv[2 * k + 1]});
}

Vector3 LineStripFX::GetStart(float) const
{
    return m_start;
}

Vector3 LineStripFX::GetEnd(float) const
{
    return m_end;
}

bool LineStripFX::Rebuild(float t)
{
    const Camera* camera = SceneCamera();
    if (camera == nullptr)
        return false;
    Vector3 a = TransformPointByMatrix(GetStart(t), camera->GetViewMatrix());
    Vector3 b = TransformPointByMatrix(GetEnd(t), camera->GetViewMatrix());
    // The nearer end sets the widening: at depth 50 with m_depthWidening 0.02 the band and the
    // caps grow by 1.
    const float depth = std::min(a.z, b.z);
    const float extra = depth > 0.0f ? depth * m_depthWidening : 0.0f;

    Vector3 d = b - a;
    float length = d.Length();
    // Coinciding points skip the division and end in the failure branch below, as do offsets that
    // use up the length: 10 long with offsets 6 and 4 leaves 0.
    if (length > 0.0f)
    {
        d = d * (1.0f / length);
        length -= m_startOffset + m_endOffset;
        if (length > 0.0f)
        {
            a = a + d * m_startOffset;
            b = b - d * m_endOffset;
        }
    }
    if (length <= 0.0f)
    {
        // The storage shrinks only by whole steps.
        m_vertices.Resize(0, false);
        m_built = 0;
        return false;
    }

    const float capLength = m_capFactor * m_width + extra;
    const float width = m_width + extra;
    Vector3 arrow[4];
    // The corners of this quad are the bases of the arrowheads, capLength in from the tips at a
    // and b. Without caps arrow stays unset, and BuildCaps then doesn't read it.
    if (m_startCap || m_endCap)
        ComputeBeamQuad(a + d * capLength, b - d * capLength, capLength, arrow);
    const Vector3 bandStart = m_startCap ? a + d * capLength : a;
    const Vector3 bandEnd = m_endCap ? b - d * capLength : b;
    Vector3 band[4];
    ComputeBeamQuad(bandStart, bandEnd, width, band);

    m_quads.clear();
    // Build comes before the resize because the number of quads is known only afterwards. Two caps
    // and three band quads make 20 vertices, with the band from index 8; PointerLineFX::ApplyColor
    // relies on this order.
    Build(band);
    const int32_t caps = GetCapCount();
    m_vertices.Resize(4 * caps + static_cast<int32_t>(m_quads.size()), false);
    BuildCaps(arrow, a, b);
    std::copy(m_quads.begin(), m_quads.end(), m_vertices.begin() + 4 * caps);
    ApplyColor();
    m_built = 1;
    return true;
}

void LineStripFX::BuildCaps(const Vector3 arrow[4], const Vector3& a, const Vector3& b)
{
    // Each cap is a triangle written as a quad with its tip twice: tip, base, tip, base.
    int32_t at = 0;
    const auto write = [this, &at](const Vector3& tip, const Vector3& base1, const Vector3& base2)
    {
        const Vector3* points[4] = {&tip, &base1, &tip, &base2};
        const float tipV = (m_capArea.vmin + m_capArea.vmax) * 0.5f;
        const float uv[8] = {m_capArea.umax, tipV, m_capArea.umin, m_capArea.vmin,
                             m_capArea.umax, tipV, m_capArea.umin, m_capArea.vmax};
        for (int k = 0; k < 4; ++k)
        {
            QuadVertex& vertex = m_vertices[at++];
            vertex.position = *points[k];
            // Without a texture the coordinates are left alone.
            if (HasTexture())
            {
                vertex.u = uv[2 * k];
                vertex.v = uv[2 * k + 1];
            }
        }
    };
    // The end cap takes the sides in reverse, so that both triangles turn the same way round
    // though they point in opposite directions.
    if (m_endCap)
        write(b, arrow[3], arrow[1]);
    if (m_startCap)
        write(a, arrow[0], arrow[2]);
}

void LineStripFX::ApplyColor()
{
    for (QuadVertex& vertex : m_vertices)
        vertex.color = m_color;
}

void LineStripFX::Render(float t)
{
    if (!GetVisible() || g_DebugSwitches[kDebugNoSymbols])
        return;
    if (NeedsRebuild() && !Rebuild(t))
        return;
    Engine3D* engine = Root::Find<Engine3D>();
    QuadBatch* batch = engine ? engine->GetQuadBatch() : nullptr;
    // A band larger than the engine's quad buffer is not drawn.
    if (batch == nullptr || m_vertices.GetLength() > Engine3D::kQuadVertexCapacity)
        return;
    // Bands of one texture and blend mode in a row join in the batch.
    engine->SetBlendMode(m_blendMode);
    engine->SetTexture(m_texture.Get(), 0);
    batch->Append(m_vertices.GetData(), m_vertices.GetLength() / 4);
}

int32_t SegmentedLineFX::SetTexturePhase(float phase)
{
    const int32_t count = kPhaseRange.Wrap(phase);
    // A wrap sets the pattern back by one period, and the running count lets Build shift the cells
    // to match, so a segment keeps its cell. Phase 1.2 is stored as 0.2 with one wrap.
    m_wrapCount += count;
    m_phase = phase;
    m_built = 0;
    return count;
}

void SegmentedLineFX::SetSegments(float segmentLength, float gapLength)
{
    m_segmentLength = segmentLength;
    m_gapLength = gapLength;
    m_wrapCount = 0;
    m_built = 0;
}

void SegmentedLineFX::SetTextureSegments(int32_t n, int32_t skip, int32_t count)
{
    m_cells.clear();
    if (n <= 0)
        return;
    // With n 4, skip 1 and count 2 the cells cover v 0.25 to 0.5 and 0.5 to 0.75.
    for (int32_t i = 0; i < count; ++i)
    {
        const float top = static_cast<float>(skip + i) / static_cast<float>(n);
        const float bottom = static_cast<float>(skip + i + 1) / static_cast<float>(n);
        m_cells.push_back({0.0f, top, 1.0f, bottom});
    }
    m_built = 0;
}

void SegmentedLineFX::Build(const Vector3 corners[4])
{
    Vector3 d = corners[1] - corners[0];
    const float length = d.Length();
    if (length == 0.0f)
        return;
    d = d * (1.0f / length);
    const float s = m_segmentLength;
    const float g = m_gapLength;
    const float period = s + g;
    if (period <= 0.0f)
        return;
    // The first whole segment starts here. With segments of 3, gaps of 1, phase 0.5 and a band of
    // 12, offset is 2: the tail of the segment before covers 0 to 1, whole segments cover 2 to 5
    // and 6 to 9, and a cut one covers 10 to 12.
    const float offset = period * m_phase;
    // A band of more segments than the engine's quad buffer holds is not drawn anyway.
    if ((length - offset) / period > static_cast<float>(Engine3D::kQuadVertexCapacity / 4))
        return;
    int32_t whole = static_cast<int32_t>((length - offset) / period);
    float rest = length - offset - period * static_cast<float>(whole);
    // Drops slivers left by rounding, and the negative rest of a band shorter than offset.
    if (rest < 0.0f || std::fabs(rest) < 0.001f)
        rest = 0.0f;
    // The band ends inside a gap, so the last segment fits whole: rest 3.5 with segments of 3 adds
    // one segment and leaves 0.5 empty.
    if (rest > s)
    {
        ++whole;
        rest = 0.0f;
    }

    const int32_t cellCount = static_cast<int32_t>(m_cells.size());
    const bool textured = cellCount > 0;
    // A wrap moves the start back by one cell: with 4 cells and one wrap, first is 3 and the whole
    // segments show cells 3, 0, 1 and so on.
    const int32_t first = textured ? cellCount - ((m_wrapCount % cellCount) + cellCount) % cellCount : 0;
    const auto cell = [this, cellCount](int32_t index)
    { return m_cells[static_cast<size_t>(((index % cellCount) + cellCount) % cellCount)]; };
    // A quad from a to b along the band, showing the area.
    const auto quad = [&](float from, float to, const TexArea& area) {
        AddQuad(corners[0] + d * from, corners[0] + d * to, corners[2] + d * from, corners[2] + d * to, area);
    };
    const TexArea whole0;

    // The segment before the first whole one ends a gap short of offset, so just its tail is on
    // the band. A tail of 1 from a segment of 3 starts at u 0.667.
    if (offset > g)
    {
        const float end = std::min(offset - g, length);
        TexArea area = textured ? cell(first - 1) : whole0;
        if (textured)
            area.umin = 1.0f - end / s;
        quad(0.0f, end, area);
    }
    for (int32_t k = 0; k < whole; ++k)
    {
        const float from = offset + static_cast<float>(k) * period;
        quad(from, from + s, textured ? cell(first + k) : whole0);
    }
    if (rest != 0.0f)
    {
        const float from = offset + static_cast<float>(whole) * period;
        TexArea area = textured ? cell(first + whole) : whole0;
        if (textured)
            area.umax = rest / s;
        quad(from, from + rest, area);
    }
}

void PointerLineFX::SetColors(uint32_t startColor, uint32_t endColor)
{
    m_startColor = startColor;
    m_endColor = endColor;
    m_built = 0;
}

void PointerLineFX::SetCapColor(uint32_t color)
{
    m_capColor = color;
    m_built = 0;
}

void PointerLineFX::StartFade(float duration)
{
    m_fadeDuration = duration;
    m_fadeTimeLeft = duration;
    // The saved colours are the source of every fade step, so colours set by SetColors or
    // SetCapColor during the fade are overwritten on the next UpdatePass2.
    m_fadeColors[0] = m_startColor;
    m_fadeColors[1] = m_endColor;
    m_fadeColors[2] = m_capColor;
}

void PointerLineFX::StopFade()
{
    // Needs an earlier StartFade, since the saved colours begin as 0.
    m_startColor = m_fadeColors[0];
    m_endColor = m_fadeColors[1];
    m_capColor = m_fadeColors[2];
    m_fadeDuration = 0.0f;
    m_fadeTimeLeft = 0.0f;
    m_built = 0;
}

void PointerLineFX::UpdatePass2(float dt)
{
    if (m_scrollSpeed != 0.0f)
        SetTexturePhase(m_phase + m_scrollSpeed * dt);
    if (m_fadeDuration <= 0.0f)
        return;
    m_fadeTimeLeft -= dt;
    if (m_fadeTimeLeft < 0.0f)
    {
        m_fadeTimeLeft = 0.0f;
        if (m_deleteWhenFaded)
            SetDeleteFlag(1);
    }
    // Scaling the saved colours rather than the current ones keeps the fade linear: with 0.5 of 2
    // left the share is 0.25, and alpha 255 becomes 63.
    const float share = m_fadeTimeLeft / m_fadeDuration;
    m_startColor = ScaleAlpha(m_fadeColors[0], share);
    m_endColor = ScaleAlpha(m_fadeColors[1], share);
    m_capColor = ScaleAlpha(m_fadeColors[2], share);
    m_built = 0;
}

// The period equals the band's length, so a phase between 0 and 1 splits the band into two pieces.
// Overwrites the lengths SetSegments stored.
void PointerLineFX::Build(const Vector3 corners[4])
{
    // The texture is laid once along the whole band.
    m_segmentLength = (corners[1] - corners[0]).Length();
    m_gapLength = 0.0f;
    SegmentedLineFX::Build(corners);
}

void PointerLineFX::ApplyColor()
{
    const int32_t capVertices = 4 * GetCapCount();
    for (int32_t i = 0; i < m_vertices.GetLength(); ++i)
    {
        uint32_t color = m_capColor;
        // In a band quad, vertices 0 and 2 are on the start side, 1 and 3 on the end side.
        if (i >= capVertices)
            color = (i - capVertices) % 2 == 0 ? m_startColor : m_endColor;
        m_vertices[i].color = color;
    }
}

void PlainLineFX::SetTexRect(float umin, float vmin, float umax, float vmax)
{
    m_area = {umin, vmin, umax, vmax};
    m_built = 0;
}

void PlainLineFX::Build(const Vector3 corners[4])
{
    AddQuad(corners[0], corners[1], corners[2], corners[3], m_area);
}
