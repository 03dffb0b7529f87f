#pragma once
// Thin coloured line segments in an object's own space, drawn as one line list:
// the 3D guides of the battle interface (rings, drop lines, move markers). The
// segments move with the object; each end of a segment has its own colour.
// Removing a segment leaves its vertices until the next add or draw packs the
// vertices of the remaining segments together again.

#include "core/Color.h"
#include "core/Vector3.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

class LineObject;

// A line-list vertex (vertex format 2) in the object's space.
using LineObjectVertex = LineVertex;

// One segment: the indices of its two vertices in its line object (-1 when empty).
struct LineSegment
{
    LineObject* owner = nullptr;
    int32_t first = -1;
    int32_t second = -1;

    // The colours of the two ends; an end without a vertex is skipped.
    void SetColors(const Color& a, const Color& b);
    void SetColor(const Color& color) { SetColors(color, color); }
    // The colour of end 0 or 1; opaque black for any other end or an end without a vertex.
    Color GetColor(int32_t end) const;
};

// An array whose capacity grows, keeping the contents, to the next whole step above its count.
template <class Item> class SteppedArray
{
public:
    SteppedArray(int32_t capacity, int32_t step) : m_storage(static_cast<size_t>(capacity)), m_step(step) {}

    // Sets the count; a count past the capacity reallocates to count + step - count mod step.
    void SetCount(int32_t count)
    {
        const int32_t wanted = count == 0 ? 0 : count + m_step - count % m_step;
        if (wanted > GetCapacity())
            m_storage.resize(static_cast<size_t>(wanted));
        m_count = count;
    }
    // Appends the item; returns its index.
    int32_t Add(const Item& item)
    {
        const int32_t index = m_count;
        SetCount(index + 1);
        m_storage[static_cast<size_t>(index)] = item;
        return index;
    }
    // Drops the items and the storage.
    void Free()
    {
        m_storage = std::vector<Item>();
        m_count = 0;
    }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return static_cast<int32_t>(m_storage.size()); }
    Item& operator[](int32_t i) { return m_storage[static_cast<size_t>(i)]; }
    const Item& operator[](int32_t i) const { return m_storage[static_cast<size_t>(i)]; }
    const Item* GetData() const { return m_storage.data(); }

private:
    std::vector<Item> m_storage;
    int32_t m_step;
    int32_t m_count = 0;
};

class LineObject : public SceneObject, public LayerItem
{
public:
    static constexpr int32_t kVertexCapacity = 160;
    static constexpr int32_t kVertexStep = 32;
    static constexpr int32_t kSegmentCapacity = 80;
    static constexpr int32_t kSegmentStep = 16;

    // No segments, in "LAYER_LINEOBJECTS".
    LineObject();

    using SceneObject::Render;
    // Draws the segments as a line list with the object's matrix at t (nothing past the engine's
    // line buffer).
    void Render(float t) override;

    // Appends a segment from a to b with a colour at each end; returns its index.
    int32_t AddSegment(const Vector3& a, const Vector3& b, const Color& colorA, const Color& colorB);
    int32_t AddSegment(const Vector3& a, const Vector3& b, const Color& color)
    {
        return AddSegment(a, b, color, color);
    }
    // Removes segment i, the later ones moving down; false outside the segments.
    bool RemoveSegment(int32_t i);
    // Segment i, or null outside the segments.
    LineSegment* GetSegment(int32_t i);
    // Both ends of every segment.
    void SetColor(const Color& color);
    // Frees all segments and vertices.
    void Clear();

    int32_t GetSegmentCount() const { return m_segments.GetCount(); }
    const SteppedArray<LineSegment>& GetSegments() const { return m_segments; }
    const SteppedArray<LineObjectVertex>& GetVertices() const { return m_vertices; }

private:
    friend struct LineSegment;

    // Packs the vertices of the segments together, two per segment in segment order.
    void Compact();

    int32_t m_dirty = 0;
    SteppedArray<LineObjectVertex> m_vertices{kVertexCapacity, kVertexStep};
    SteppedArray<LineSegment> m_segments{kSegmentCapacity, kSegmentStep};
};
