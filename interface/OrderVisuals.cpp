/*
 * Builds the order visuals from line segments and keeps them current. A circle visual holds a
 * separate line object that the scene's layers may delete first, so the line and its visual each
 * keep a pointer to the other and clear it when one goes. Ring markers run on a fixed period fed
 * by the update pass and change their circles on each tick. The move marker is a line object
 * itself: its setters only raise dirty flags, and the next update or render rebuilds the segments
 * from them. Its position comes from the current selection, seen in the active selector's view
 * space.
 */
#include "interface/OrderVisuals.h"

#include "core/MathUtil.h"
#include "core/Matrix4.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "game/Game.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/ObjSelector.h"

#include <cmath>

namespace
{
constexpr int32_t kMinCircleSegments = 32;
constexpr float kRingPeriod = 0.05f;
constexpr float kRingSpawnInterval = 0.1f;
constexpr float kRingStartRadius = 0.1f;
constexpr float kRingGrowth = 0.5f;
constexpr float kRingFade = 0.05f;

ObjSelector* OrderSelector()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetActiveSelector() : nullptr;
}

ShipSelection* OrderSelection()
{
    GameInterface* face = Root::Find<GameInterface>();
    return face != nullptr ? &face->GetSelection() : nullptr;
}

// The selection's centre in the active view; false without a selection.
bool SelectionCentre(Vector3& centre)
{
    ShipSelection* selection = OrderSelection();
    ObjSelector* selector = OrderSelector();
    // Purge runs before GetCenter, so the centre is never asked of a selection that Purge reports
    // as empty. On false the caller's vector is left untouched.
    if (selection == nullptr || selector == nullptr || selection->Purge() == 0)
        return false;
    centre = selector->ToViewSpace(selection->GetCenter());
    return true;
}
} // namespace

// The line of a visual, which tells its visual when the layers delete it first (a layer that goes
// deletes every item it still holds).
class OrderVisual::OwnedLine final : public LineObject
{
public:
    explicit OwnedLine(OrderVisual& owner) : m_owner(&owner) {}
    ~OwnedLine() override
    {
        if (m_owner != nullptr)
            m_owner->m_line = nullptr;
    }
    void Disown() { m_owner = nullptr; }

private:
    OrderVisual* m_owner;
};

OrderVisual::~OrderVisual()
{
    Release();
}

void OrderVisual::Create()
{
    if (m_line != nullptr)
        return;
    m_line = new OwnedLine(*this);
    // The visual alone decides when the line goes, through Release, so the world must not count it
    // among the children it owns.
    m_line->SetOwnedByParent(false);
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(m_line, 1);
}

void OrderVisual::Release()
{
    if (m_line == nullptr)
        return;
    auto* line = static_cast<OwnedLine*>(m_line);
    m_line = nullptr;
    // The line may outlive this visual when its deletion is deferred, and its destructor writes to
    // the owner. Cutting the link first keeps that write from reaching a destroyed visual.
    line->Disown();
    if (line->GetLayerCount() == 0)
    {
        delete line;
        return;
    }
    // Emptied at once, so that nothing is left to draw while the line waits for deletion.
    line->Clear();
    line->SetDeleteFlag(1);
}

void OrderVisual::SetColor(const Color& color)
{
    m_color = color;
    if (m_line != nullptr)
        m_line->SetColor(color);
}

Color OrderVisual::GetColor() const
{
    if (m_line == nullptr || m_line->GetSegmentCount() == 0)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    return m_line->GetSegment(0)->GetColor(0);
}

void OrderVisual::SetPosition(const Vector3& point)
{
    if (m_line != nullptr)
        m_line->SetPosition(point);
}

void CircleLine::Create()
{
    OrderVisual::Create();
    // A radius or segment count set before Create had no line to build on and was only stored; it
    // takes effect here.
    Build();
}

void CircleLine::SetRadius(float radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Build();
}

void CircleLine::SetSegmentCount(int32_t count)
{
    m_segmentCount = count;
    Build();
}

void CircleLine::Build()
{
    LineObject* line = GetLine();
    if (line == nullptr)
        return;
    line->Clear();
    int32_t n = m_segmentCount;
    if (n <= 0)
        n = std::max(static_cast<int32_t>(m_radius * kTwoPi), kMinCircleSegments);
    const float step = kTwoPi / static_cast<float>(n);
    const auto point = [this, step](int32_t k)
    {
        const float angle = static_cast<float>(k) * step;
        return Vector3(m_radius * std::cos(angle), 0.0f, m_radius * std::sin(angle));
    };
    // The chain runs from point 1 to point n + 1, which is one full turn past point 1, so the last
    // segment closes the circle.
    for (int32_t k = 1; k <= n; ++k)
        line->AddSegment(point(k), point(k + 1), GetStoredColor());
}

TimedLayerItem::TimedLayerItem() : LayerItem(LAYER_LINEOBJECTS) {}

void TimedLayerItem::UpdatePass2(float step)
{
    if (GetDeleteFlag() != 0)
        return;
    m_accumulator += step;
    // A long step is caught up in several ticks and the rest is carried over: a step of 0.25 with
    // period 0.1 ticks twice and leaves 0.05. Each of these ticks receives the whole step, not the
    // period.
    while (m_accumulator >= m_period)
    {
        m_accumulator -= m_period;
        m_totalTime += m_period;
        if (!Tick(step))
        {
            Finish();
            return;
        }
    }
}

void TimedLayerItem::Reset()
{
    m_totalTime = 0.0f;
    m_accumulator = 0.0f;
}

RingMarker::RingMarker(const Color& color) : m_color(color)
{
    SetPeriod(kRingPeriod);
}

RingMarker::~RingMarker() = default;

void RingMarker::Reset()
{
    TimedLayerItem::Reset();
    // With the timer at zero, the first tick after a reset spawns a ring without delay.
    m_spawnTimer = 0.0f;
    m_spawned = 0;
}

bool RingMarker::Tick(float step)
{
    if (m_spawned < kRingCount)
    {
        // With steps of 0.05 the rings appear in ticks 1, 3 and 5.
        m_spawnTimer -= step;
        if (m_spawnTimer <= 0.0f)
        {
            m_spawnTimer = kRingSpawnInterval;
            auto ring = std::make_unique<CircleLine>();
            // The radius comes before Create so the circle is built once; position and colour come
            // after it, since they need the line and its segments.
            ring->SetRadius(kRingStartRadius);
            ring->Create();
            ring->SetPosition(GetPosition());
            ring->SetColor(m_color);
            m_rings[m_spawned++] = std::move(ring);
        }
    }
    for (int32_t i = 0; i < kRingCount; ++i)
    {
        std::unique_ptr<CircleLine>& ring = m_rings[i];
        if (!ring)
            continue;
        ring->SetRadius(ring->GetRadius() + kRingGrowth);
        Color color = ring->GetColor();
        // The segments' own alpha serves as the fade counter, so a ring that starts opaque lasts
        // about 20 ticks, roughly one second.
        color.a -= kRingFade;
        if (color.a <= 0.0f)
        {
            ring.reset();
            // Rings spawn in slot order with the same colour, so the last slot fades last. Before
            // it is filled, its null pointer is skipped above and cannot end the marker early.
            if (i == kRingCount - 1)
                return false;
            continue;
        }
        color.Clamp();
        ring->SetColor(color);
    }
    return true;
}

MoveTargetMarker::MoveTargetMarker(MouseCursor* cursor) : m_cursor(cursor)
{
    m_segmentIds.reserve(10);
}

void MoveTargetMarker::SetOffset(const Vector3& offset)
{
    m_offset = offset;
    m_start = Vector3::kZero;
    // Render reads the end point before it calls Rebuild, so it is set here as well.
    m_end = offset;
    m_height = 0.0f;
    m_dirtyFlags |= kDirtyGeometry | kDirtyColor;
    Vector3 centre;
    if (SelectionCentre(centre))
        SceneObject::SetPosition(centre);
}

void MoveTargetMarker::SetHeight(float height)
{
    if (height == m_height)
        return;
    m_height = height;
    m_dirtyFlags |= kDirtyGeometry;
}

void MoveTargetMarker::UpdatePass2(float)
{
    Rebuild();
}

void MoveTargetMarker::Render(float t)
{
    Vector3 centre;
    if (!SelectionCentre(centre))
        return;
    SceneObject::SetPosition(centre);
    const ObjSelector* selector = OrderSelector();
    const Camera* camera = selector->GetCamera();
    const Engine3D* engine = Root::Find<Engine3D>();
    if (m_cursor != nullptr && m_cursor->IsShown() && camera != nullptr && engine != nullptr)
    {
        const Vector3 raised =
            TransformPointByMatrix(m_end + Vector3(0.0f, m_height, 0.0f), GetInterpolatedMatrix(t));
        Vector3 screen;
        camera->WorldToScreen(raised, screen);
        // WorldToScreen's result is scaled by the screen size to give the cursor its pixel
        // position.
        m_cursor->SetPosition(screen.x * static_cast<float>(engine->GetScreenWidth()),
                              screen.y * static_cast<float>(engine->GetScreenHeight()));
    }
    if (camera != nullptr)
    {
        // Positive when the camera lies on the side of the marker towards which the height points.
        // Camera y 50, marker y 0 and height -20 give -1, which selects the alternate colour. A
        // change in the sign of the height switches it too, and a zero product keeps the last
        // colour.
        const float side = Sign(camera->GetWorldPosition().y - GetWorldPosition().y) * Sign(m_height);
        if (side * m_sideSign < 0.0f)
        {
            m_sideSign = side;
            if (side < 0.0f)
                m_dirtyFlags |= kAlternateColor | kDirtyColor;
            else
                m_dirtyFlags = (m_dirtyFlags & ~kAlternateColor) | kDirtyColor;
        }
    }
    Rebuild();
    LineObject::Render(t);
}

void MoveTargetMarker::Rebuild()
{
    m_end = m_start + m_offset;
    const Vector3 raised = m_end + Vector3(0.0f, m_height, 0.0f);
    const Color& color = (m_dirtyFlags & kAlternateColor) != 0 ? kAlternate : kNormalColor;
    // When both flags are set everything is dropped at once; the emptied id list then leaves the
    // removal loop below nothing to do.
    if ((m_dirtyFlags & kDirtyGeometry) != 0 && (m_dirtyFlags & kDirtyColor) != 0)
    {
        Clear();
        m_segmentIds.clear();
    }
    if ((m_dirtyFlags & kDirtyGeometry) != 0)
    {
        // Later segments move down when one goes, so the highest id goes first.
        for (auto id = m_segmentIds.rbegin(); id != m_segmentIds.rend(); ++id)
            RemoveSegment(*id);
        m_segmentIds.clear();
        m_segmentIds.push_back(AddSegment(m_end, raised, color));
        m_segmentIds.push_back(AddSegment(m_start, raised, color));
        m_segmentIds.push_back(AddSegment(m_start, m_end, color));
    }
    if ((m_dirtyFlags & kDirtyColor) != 0)
        for (int32_t id : m_segmentIds)
            if (LineSegment* segment = GetSegment(id))
                segment->SetColor(color);
    // The alternate colour bit stays set, because it records which colour is in use and is not
    // pending work.
    m_dirtyFlags &= ~(kDirtyGeometry | kDirtyColor);
}
