/*
 * Keeps a growing list of coloured segments and draws their vertices in one call. Segments hold
 * indices into the vertex array of their owner, so colour changes go straight into the vertices.
 * RemoveSegment only marks the array dirty, and the next AddSegment or Render calls Compact. While
 * m_dirty is 0, segment i has vertices 2i and 2i + 1 and there are no others, which lets Render
 * draw the array as it stands.
 */
#include "effects/LineObject.h"

#include "engine/LayerId.h"
#include "engine/SceneObjectKind.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"

namespace
{
const Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// True when the index names a vertex of the line object.
bool HasVertex(const LineObject* owner, int32_t index)
{
    return owner && index >= 0 && index < owner->GetVertices().GetCount();
}
} // namespace

void LineSegment::SetColors(const Color& a, const Color& b)
{
    if (HasVertex(owner, first))
        owner->m_vertices[first].color = a.ToARGB();
    if (HasVertex(owner, second))
        owner->m_vertices[second].color = b.ToARGB();
}

Color LineSegment::GetColor(int32_t end) const
{
    const int32_t index = end == 0 ? first : end == 1 ? second : -1;
    if (!HasVertex(owner, index))
        return kOpaqueBlack;
    Color color;
    color.FromARGB(owner->GetVertices()[index].color);
    return color;
}

LineObject::LineObject() : LayerItem(LAYER_LINEOBJECTS)
{
    SetKind(kSceneKindLineObject);
}

int32_t LineObject::AddSegment(const Vector3& a, const Vector3& b, const Color& colorA, const Color& colorB)
{
    // Packing first keeps the new pair in segment order and stops the vertices of removed segments
    // from piling up.
    if (m_dirty)
        Compact();
    LineSegment segment;
    segment.owner = this;
    segment.first = m_vertices.Add({a, colorA.ToARGB()});
    segment.second = m_vertices.Add({b, colorB.ToARGB()});
    return m_segments.Add(segment);
}

bool LineObject::RemoveSegment(int32_t i)
{
    const int32_t count = m_segments.GetCount();
    if (i < 0 || i >= count)
        return false;
    for (int32_t k = i; k + 1 < count; ++k)
        m_segments[k] = m_segments[k + 1];
    m_segments.SetCount(count - 1);
    m_dirty = 1;
    return true;
}

LineSegment* LineObject::GetSegment(int32_t i)
{
    // The pointer lies in the array's storage: adding a segment can reallocate it, and removing
    // one can move a later segment into its place.
    return i >= 0 && i < m_segments.GetCount() ? &m_segments[i] : nullptr;
}

void LineObject::SetColor(const Color& color)
{
    for (int32_t i = 0; i < m_segments.GetCount(); ++i)
        m_segments[i].SetColor(color);
}

void LineObject::Clear()
{
    m_segments.Free();
    m_vertices.Free();
    m_dirty = 0;
}

void LineObject::Compact()
{
    // The copy lets the pairs be written in place without reading one already overwritten. After
    // removing the middle of three segments, the last one's vertices 4 and 5 move to 2 and 3.
    const std::vector<LineObjectVertex> old(m_vertices.GetData(),
                                            m_vertices.GetData() + m_vertices.GetCount());
    const auto take = [&old](int32_t index)
    {
        return index >= 0 && index < static_cast<int32_t>(old.size()) ? old[static_cast<size_t>(index)]
                                                                      : LineObjectVertex{};
    };
    m_vertices.SetCount(2 * m_segments.GetCount());
    for (int32_t i = 0; i < m_segments.GetCount(); ++i)
    {
        LineSegment& segment = m_segments[i];
        m_vertices[2 * i] = take(segment.first);
        m_vertices[2 * i + 1] = take(segment.second);
        segment.first = 2 * i;
        segment.second = 2 * i + 1;
    }
    m_dirty = 0;
}

void LineObject::Render(float t)
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    engine->SetWorldMatrix(GetInterpolatedMatrix(t));
    // Without this, the vertices of removed segments would still be drawn.
    if (m_dirty)
        Compact();
    DynamicVertexBuffer* buffer = engine->GetLineVertices();
    const int32_t count = m_vertices.GetCount();
    // One vertex too many leaves out the whole object, not just the surplus.
    if (buffer == nullptr || count == 0 || count > Engine3D::kLineVertexCapacity)
        return;
    buffer->Draw(PRIMITIVE_LINELIST, m_vertices.GetData(), count, nullptr, 0, 0);
}
