#pragma once
// The light 3D visuals of the orders: circles of line segments around a point
// (the range ring of the move modes), the expanding and fading rings that mark
// where an order sends the flights, and the three-line marker of the height
// moves, which also pins the drawn cursor to the raised target. All of them are
// line objects in "LAYER_LINEOBJECTS" hanging under the world.

#include "core/Color.h"
#include "core/Vector3.h"
#include "effects/LineObject.h"
#include "engine/LayerItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class MouseCursor;

// A visual drawn by a line object of its own, made by Create and deleted by Release.
class OrderVisual
{
public:
    OrderVisual() = default;
    OrderVisual(const OrderVisual&) = delete;
    OrderVisual& operator=(const OrderVisual&) = delete;
    // Releases the line.
    virtual ~OrderVisual();

    // Makes the line, unless there is one, and hangs it under the world without the world owning it.
    virtual void Create();
    // Deletes the line (at the layer's next sweep while it is in a layer, so that a pass over the
    // layer never meets it deleted) and forgets it.
    virtual void Release();

    // Stores the colour and gives it to every segment.
    void SetColor(const Color& color);
    // The colour of the first segment; opaque black without a segment.
    Color GetColor() const;
    // Places the line.
    void SetPosition(const Vector3& point);
    // The line; null before Create, after Release, or once the layers deleted it.
    LineObject* GetLine() const { return m_line; }

protected:
    const Color& GetStoredColor() const { return m_color; }

private:
    class OwnedLine;

    LineObject* m_line = nullptr;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A horizontal circle of segments around the line's position.
class CircleLine : public OrderVisual
{
public:
    // Makes the line and builds the circle.
    void Create() override;
    // A new radius rebuilds the circle.
    void SetRadius(float radius);
    float GetRadius() const { return m_radius; }
    // A fixed number of segments; 0 or less: by the radius, at least 32.
    void SetSegmentCount(int32_t count);

private:
    void Build();

    float m_radius = 0.0f;
    int32_t m_segmentCount = -1;
};

// A layer item that ticks on a fixed period of accumulated time steps until its Tick answers false,
// then finishes: it marks itself for deletion, which the layer's next sweep carries out.
class TimedLayerItem : public LayerItem
{
public:
    // In "LAYER_LINEOBJECTS", period 0.1 s.
    TimedLayerItem();

    // Adds the step; ticks once for every period it holds.
    void UpdatePass2(float step) override;

    // Starts the timing from nothing.
    virtual void Start() { Reset(); }
    // No time counted yet.
    virtual void Reset();
    // Marks the item for deletion.
    virtual void Finish() { SetDeleteFlag(1); }
    // One period went by (step: the time step that completed it); false ends the item.
    virtual bool Tick(float) { return true; }
    virtual void SetPosition(float x, float y, float z) { m_position = Vector3(x, y, z); }

    float GetPeriod() const { return m_period; }
    float GetTotalTime() const { return m_totalTime; }
    const Vector3& GetPosition() const { return m_position; }

protected:
    void SetPeriod(float period) { m_period = period; }

private:
    float m_period = 0.1f;
    float m_totalTime = 0.0f;
    float m_accumulator = 0.0f;
    Vector3 m_position;
};

// Three rings, spawned at least 0.1 s apart at the marker's position, that grow and fade every
// 0.05 s; the marker finishes itself when its third ring has faded.
class RingMarker final : public TimedLayerItem
{
public:
    static constexpr int32_t kRingCount = 3;

    // Period 0.05 s; the rings take the colour.
    explicit RingMarker(const Color& color);
    // Deletes the rings still shown.
    ~RingMarker() override;

    void Reset() override;
    bool Tick(float step) override;

    // Ring i (0 to 2); null before it spawned and after it faded.
    CircleLine* GetRing(int32_t i) const { return m_rings[static_cast<size_t>(i)].get(); }
    int32_t GetSpawnedCount() const { return m_spawned; }

private:
    Color m_color;
    std::unique_ptr<CircleLine> m_rings[kRingCount];
    float m_spawnTimer = 0.0f;
    int32_t m_spawned = 0;
};

// The marker of a move to a height: from the selection's centre a ground line to the target, a
// vertical line up to the raised target and a line straight to it. While drawn it moves the cursor
// sprite onto the raised target, and it changes its colour when the camera passes to the other
// side of the selection's height.
class MoveTargetMarker final : public LineObject
{
public:
    // The dirty flags.
    static constexpr int32_t kDirtyGeometry = 1;
    static constexpr int32_t kAlternateColor = 2;
    static constexpr int32_t kDirtyColor = 4;
    static constexpr Color kNormalColor{0.2f, 0.8f, 0.2f, 0.9f};
    static constexpr Color kAlternate{0.7f, 0.8f, 0.6f, 0.7f};

    // The cursor it pins (not owned; may be null). The creator attaches the marker to the world.
    explicit MoveTargetMarker(MouseCursor* cursor);

    // The horizontal offset from the selection's centre to the ground target; height 0. With a
    // selection the marker goes to its centre.
    void SetOffset(const Vector3& offset);
    // The height of the raised target above the ground target.
    void SetHeight(float height);

    // Rebuilds the lines.
    void UpdatePass2(float step) override;
    using LineObject::Render;
    // Nothing without a selection; else follows the selection, pins the cursor, picks the colour
    // by the camera's side, rebuilds and draws.
    void Render(float t) override;

    float GetHeight() const { return m_height; }
    float GetSideSign() const { return m_sideSign; }
    int32_t GetDirtyFlags() const { return m_dirtyFlags; }
    const Vector3& GetEndPoint() const { return m_end; }

private:
    void Rebuild();

    Vector3 m_start;
    Vector3 m_offset;
    Vector3 m_end;
    float m_height = 0.0f;
    int32_t m_dirtyFlags = 0;
    float m_sideSign = 1.0f;
    MouseCursor* m_cursor;
    std::vector<int32_t> m_segmentIds;
};
