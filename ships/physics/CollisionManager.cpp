#include "ships/physics/CollisionManager.h"

#include "ai/MotionGeometry.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshCollision.h"
#include "engine/MeshObject.h"
#include "game/Root.h"
#include "ships/hulls/BaseCarcass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <vector>

namespace
{
// A sweep shorter than this starts in contact.
constexpr float kTouchingSweep = 0.0001f;
// A hit nearer than this is answered as touching.
constexpr float kTouchingHit = 0.01f;
// The largest momentum push of a touching mover.
constexpr float kMaxTouchPush = 500.0f;
// Pushes against one hull before the pass gives up on it.
constexpr int kMaxPushes = 1000;
// The grid's cells are cubes of this edge.
constexpr float kCellSize = 128.0f;
// Cell coordinates stay within this, so three fit one key.
constexpr int32_t kCellLimit = 1 << 20;
// A hull spanning more cells than this along an axis is kept outside the cells.
constexpr int32_t kMaxHullSpan = 4;
// A query box of more cells than this walks the whole layer instead.
constexpr int64_t kMaxQueryCells = 4096;

// The room a test of positions of this size keeps against rounding: a unit, and a share of the size
// for positions far out.
float RoundingRoom(float magnitude)
{
    return 1.0f + magnitude * 1e-5f;
}

// The largest coordinate of the two points, for RoundingRoom.
float Magnitude(const Vector3& a, const Vector3& b)
{
    return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
}

// The cell range of a box; false when the box is not finite or too far out.
bool CellRange(const Vector3& low, const Vector3& high, int32_t (&lowCell)[3], int32_t (&highCell)[3])
{
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float a = std::floor(lows[axis] / kCellSize);
        const float b = std::floor(highs[axis] / kCellSize);
        if (!(a >= -kCellLimit && b < kCellLimit && a <= b))
            return false;
        lowCell[axis] = static_cast<int32_t>(a);
        highCell[axis] = static_cast<int32_t>(b);
    }
    return true;
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z)
{
    const auto part = [](int32_t v) { return static_cast<uint64_t>(v + kCellLimit) & 0x1FFFFF; };
    return part(x) | (part(y) << 21) | (part(z) << 42);
}

// The cell of the key (the inverse of CellKey).
void CellOfKey(uint64_t key, int32_t (&cell)[3])
{
    for (int axis = 0; axis < 3; ++axis)
        cell[axis] = static_cast<int32_t>((key >> (21 * axis)) & 0x1FFFFF) - kCellLimit;
}

// Whether the first hull comes before the second in the layer, which lists the latest hull first.
bool IsEarlierInLayer(const BaseCarcass& a, const BaseCarcass& b)
{
    return a.GetLayerSequence() > b.GetLayerSequence();
}

// Calls visit; true when it asks the walk to end (a visit that answers nothing never does).
template <class Visit> bool EndsWalk(Visit& visit, BaseCarcass& carcass)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, BaseCarcass&>>)
    {
        visit(carcass);
        return false;
    }
    else
        return visit(carcass);
}

// Whether a ray's hit replaces the best so far: nearer, or as near and earlier in the layer, so that
// the answer does not hang on the order the ray met the hulls.
bool ReplacesBest(const CollisionHit& candidate, const CollisionHit& best)
{
    if (candidate.IsBetterThan(best))
        return true;
    return best.other != nullptr && candidate.otherPart != nullptr && candidate.distance == best.distance &&
           candidate.secondKey == best.secondKey && IsEarlierInLayer(*candidate.other, *best.other);
}

bool IsCellInRange(const int32_t (&cell)[3], const int32_t (&low)[3], const int32_t (&high)[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (cell[axis] < low[axis] || cell[axis] > high[axis])
            return false;
    return true;
}

int64_t CellCount(const int32_t (&low)[3], const int32_t (&high)[3])
{
    int64_t count = 1;
    for (int axis = 0; axis < 3; ++axis)
        count *= static_cast<int64_t>(high[axis]) - low[axis] + 1;
    return count;
}

// The box a sphere of the radius passes through along the movement.
void SweptBox(const Vector3& start, const Vector3& movement, float radius, Vector3& low, Vector3& high)
{
    const Vector3 end = start + movement;
    low = Vector3(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)) -
          Vector3(radius, radius, radius);
    high = Vector3(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)) +
           Vector3(radius, radius, radius);
}

// How far along the ray, in lengths of the direction, it leaves the box of the cell range (grown by a
// unit against rounding); 0 when it meets no part of the box ahead of its start.
float RayExit(const Vector3& origin, const Vector3& direction, const int32_t (&low)[3], const int32_t (&high)[3])
{
    const float start[3] = {origin.x, origin.y, origin.z};
    const float move[3] = {direction.x, direction.y, direction.z};
    float enter = 0.0f;
    float leave = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float a = static_cast<float>(low[axis]) * kCellSize - 1.0f;
        const float b = static_cast<float>(high[axis] + 1) * kCellSize + 1.0f;
        if (move[axis] == 0.0f)
        {
            if (!(start[axis] >= a && start[axis] <= b))
                return 0.0f;
            continue;
        }
        const float toA = (a - start[axis]) / move[axis];
        const float toB = (b - start[axis]) / move[axis];
        enter = std::max(enter, std::min(toA, toB));
        leave = std::min(leave, std::max(toA, toB));
    }
    return enter <= leave ? leave : 0.0f;
}

// A sphere about the hull's origin holding all the hull's mesh reaches, whatever its turn, and its
// own sphere of size/2 that the sphere query reads.
float ReachAboutOrigin(BaseCarcass& carcass)
{
    MeshObject* mesh = carcass.GetMesh();
    const BoundingSphere& reach = mesh->GetBoundingSphere(kSceneKindMesh);
    return std::max(carcass.GetSize() * 0.5f,
                    (reach.centre - mesh->GetWorldPosition()).Length() + reach.radius);
}

const Layer* CarcassLayer()
{
    const LayerManager* layers = Root::GetLayerManager();
    return layers != nullptr ? layers->GetLayer(LAYER_GAMECARCAS) : nullptr;
}

// By the game's class test rather than a dynamic cast: the walks of the whole layer ask it of every
// hull, many times a tick.
BaseCarcass* CarcassOf(const LayerLink* link)
{
    return link->item != nullptr ? RTTI_cast<BaseCarcass>(link->item->AsGameObject()) : nullptr;
}

// The room a sphere of the radius sweeps on ways that all leave the start, one to each end, as tests
// a ball must pass to come near it: within the longest way of the start, within the slab about the
// plane of the first and last way, and on the inner side of both (the ways of a fan turned about one
// axis lie in the wedge between its first and last way). Each test holds for the whole of every way
// whatever the directions it is made with, and is widened against rounding: it may keep a ball that
// no way comes near, never the other way round.
class WayFan
{
public:
    WayFan(const Vector3& start, std::span<const Vector3> ends, float radius) : m_start(start)
    {
        float magnitude = Magnitude(start, start);
        for (const Vector3& end : ends)
        {
            m_length = std::max(m_length, (end - start).Length());
            magnitude = std::max(magnitude, Magnitude(end, end));
        }
        // The sphere's radius, the unit a ray query grows it by and twice the room it keeps.
        m_grow = radius + 1.0f + 2.0f * RoundingRoom(magnitude);
        if (ends.empty())
            return;
        const Vector3 first = ends.front() - start;
        const Vector3 last = ends.back() - start;
        const Vector3 normal = first.Cross(last);
        // Ways too near one line leave the sphere test alone.
        if (!(normal.Length() > 1e-3f * first.Length() * last.Length()))
            return;
        m_normal = normal.GetNormalized();
        m_sides[0] = m_normal.Cross(first).GetNormalized();
        m_sides[1] = last.Cross(m_normal).GetNormalized();
        for (const Vector3& end : ends)
        {
            const Vector3 way = end - start;
            m_thickness = std::max(m_thickness, std::fabs(way.Dot(m_normal)));
            for (int side = 0; side < 2; ++side)
                m_sideLow[side] = std::min(m_sideLow[side], way.Dot(m_sides[side]));
        }
    }

    // Whether a ball may come within the sphere's reach anywhere on the ways.
    bool Reaches(const Vector3& centre, float reach) const
    {
        const Vector3 offset = centre - m_start;
        const float grow = reach + m_grow;
        const float within = m_length + grow;
        return offset.LengthSq() <= within * within && std::fabs(offset.Dot(m_normal)) <= m_thickness + grow &&
               offset.Dot(m_sides[0]) >= m_sideLow[0] - grow && offset.Dot(m_sides[1]) >= m_sideLow[1] - grow;
    }

    // Whether a point of the cube about the centre, of the half edge, may come within the sphere's
    // reach anywhere on the ways: the same tests, each of the cube's point nearest to passing it. A
    // cube's corners stick out of a plane less than its ball does, unless the plane is diagonal.
    bool ReachesCube(const Vector3& centre, float half) const
    {
        const Vector3 offset = centre - m_start;
        const Vector3 outside(std::max(std::fabs(offset.x) - half, 0.0f), std::max(std::fabs(offset.y) - half, 0.0f),
                              std::max(std::fabs(offset.z) - half, 0.0f));
        const float within = m_length + m_grow;
        return outside.LengthSq() <= within * within &&
               std::fabs(offset.Dot(m_normal)) - half * Spread(m_normal) <= m_thickness + m_grow &&
               offset.Dot(m_sides[0]) + half * Spread(m_sides[0]) >= m_sideLow[0] - m_grow &&
               offset.Dot(m_sides[1]) + half * Spread(m_sides[1]) >= m_sideLow[1] - m_grow;
    }

    // The box of the start and the ends, grown by the sphere's reach.
    void GetBox(std::span<const Vector3> ends, Vector3& low, Vector3& high) const
    {
        low = high = m_start;
        for (const Vector3& end : ends)
        {
            low = Vector3(std::min(low.x, end.x), std::min(low.y, end.y), std::min(low.z, end.z));
            high = Vector3(std::max(high.x, end.x), std::max(high.y, end.y), std::max(high.z, end.z));
        }
        const Vector3 grow(m_grow, m_grow, m_grow);
        low = low - grow;
        high = high + grow;
    }

private:
    // How far a cube's corner sticks out along the direction, in half edges.
    static float Spread(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

    Vector3 m_start;
    float m_length = 0.0f;
    float m_grow = 0.0f;
    // Zero vectors, which every ball passes, when the ways lie too near one line.
    Vector3 m_normal;
    float m_thickness = 0.0f;
    Vector3 m_sides[2];
    float m_sideLow[2] = {0.0f, 0.0f};
};
} // namespace

bool CollisionHit::GetLocalHitPoint(Vector3& out) const
{
    if (otherPart == nullptr)
        return false;
    out = otherPart->GetWorldTransform().InverseTransformPoint(contact);
    return true;
}

bool CollisionHit::IsBetterThan(const CollisionHit& best) const
{
    return otherPart != nullptr && (best.distance - distance) + (best.secondKey - secondKey) > 0.0f;
}

template <class Visit> void CollisionManager::ForEachInLayer(Visit visit)
{
    const Layer* layer = CarcassLayer();
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr;
         link != nullptr && link->item != nullptr;)
    {
        // Fetched first, so a hull leaving the layer meanwhile does not break the walk.
        const LayerLink* next = link->next;
        BaseCarcass* carcass = CarcassOf(link);
        if (carcass != nullptr && EndsWalk(visit, *carcass))
            return;
        link = next;
    }
}

template <class Visit> void CollisionManager::ForEachEligible(Visit visit)
{
    ForEachInLayer([&visit](BaseCarcass& carcass) { return carcass.IsEligible() && EndsWalk(visit, carcass); });
}

void CollisionManager::Unbin(BaseCarcass& carcass)
{
    BaseCarcass::GridPlace& place = carcass.GetGridPlace();
    if (place.everywhere)
        std::erase(m_everywhere, &carcass);
    for (int32_t x = place.low[0]; x <= place.high[0]; ++x)
        for (int32_t y = place.low[1]; y <= place.high[1]; ++y)
            for (int32_t z = place.low[2]; z <= place.high[2]; ++z)
            {
                const uint64_t key = CellKey(x, y, z);
                std::vector<CellEntry>* hulls = m_cells.Find(key);
                if (hulls == nullptr)
                    continue;
                std::erase_if(*hulls, [&carcass](const CellEntry& entry) { return entry.carcass == &carcass; });
                if (!hulls->empty())
                    continue;
                m_cells.Erase(key);
                const int32_t emptied[3] = {x, y, z};
                for (int axis = 0; axis < 3; ++axis)
                    m_filledStale = m_filledStale || emptied[axis] == m_filledLow[axis] ||
                                    emptied[axis] == m_filledHigh[axis];
            }
    place.everywhere = false;
    place.high[0] = place.high[1] = place.high[2] = -1;
    place.low[0] = place.low[1] = place.low[2] = 0;
}

void CollisionManager::PlaceCarcass(BaseCarcass& carcass)
{
    BaseCarcass::GridPlace& place = carcass.GetGridPlace();
    if (!place.registered)
    {
        place.registered = true;
        ++m_registered;
    }
    // Placed from what it reaches now: a change listed before is served.
    Unlist(carcass);
    // A hull without a mesh is never a candidate: every query tests meshes.
    if (carcass.GetMesh() == nullptr)
    {
        Unbin(carcass);
        return;
    }
    const Vector3 centre = carcass.GetMesh()->GetWorldPosition();
    const float reach = ReachAboutOrigin(carcass);
    const Vector3 extent(reach, reach, reach);
    int32_t low[3];
    int32_t high[3];
    const bool inCells = CellRange(centre - extent, centre + extent, low, high) &&
                         high[0] - low[0] < kMaxHullSpan && high[1] - low[1] < kMaxHullSpan &&
                         high[2] - low[2] < kMaxHullSpan;
    if (inCells && !place.everywhere && std::equal(low, low + 3, place.low) &&
        std::equal(high, high + 3, place.high))
    {
        // The same cells: only the reach they keep follows the hull.
        for (int32_t x = low[0]; x <= high[0]; ++x)
            for (int32_t y = low[1]; y <= high[1]; ++y)
                for (int32_t z = low[2]; z <= high[2]; ++z)
                {
                    for (CellEntry& entry : *m_cells.Find(CellKey(x, y, z)))
                    {
                        if (entry.carcass == &carcass)
                        {
                            entry.centre = centre;
                            entry.reach = reach;
                        }
                    }
                }
        return;
    }
    if (!inCells && place.everywhere)
        return;
    Unbin(carcass);
    if (!inCells)
    {
        place.everywhere = true;
        m_everywhere.push_back(&carcass);
        return;
    }
    std::copy(low, low + 3, place.low);
    std::copy(high, high + 3, place.high);
    for (int32_t x = low[0]; x <= high[0]; ++x)
        for (int32_t y = low[1]; y <= high[1]; ++y)
            for (int32_t z = low[2]; z <= high[2]; ++z)
            {
                const uint64_t key = CellKey(x, y, z);
                std::vector<CellEntry>& hulls = m_cells.Get(key);
                if (hulls.empty() && !m_filledStale)
                {
                    const int32_t filled[3] = {x, y, z};
                    const bool first = m_cells.Size() == 1;
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        m_filledLow[axis] = first ? filled[axis] : std::min(m_filledLow[axis], filled[axis]);
                        m_filledHigh[axis] = first ? filled[axis] : std::max(m_filledHigh[axis], filled[axis]);
                    }
                }
                hulls.push_back({&carcass, centre, reach});
            }
}

void CollisionManager::ForgetCarcass(BaseCarcass& carcass)
{
    BaseCarcass::GridPlace& place = carcass.GetGridPlace();
    if (!place.registered)
        return;
    Unbin(carcass);
    Unlist(carcass);
    place.registered = false;
    --m_registered;
}

void CollisionManager::ReachChanged(BaseCarcass& carcass)
{
    BaseCarcass::GridPlace& place = carcass.GetGridPlace();
    if (!place.registered || place.listed >= 0)
        return;
    place.listed = static_cast<int32_t>(m_reachChanged.size());
    m_reachChanged.push_back(&carcass);
}

void CollisionManager::Unlist(BaseCarcass& carcass)
{
    BaseCarcass::GridPlace& place = carcass.GetGridPlace();
    if (place.listed < 0)
        return;
    // The last one listed takes its place: the order of the list decides no answer, as a hull's cells
    // come only from where it reaches.
    BaseCarcass* last = m_reachChanged.back();
    m_reachChanged[static_cast<size_t>(place.listed)] = last;
    last->GetGridPlace().listed = place.listed;
    m_reachChanged.pop_back();
    place.listed = -1;
}

void CollisionManager::SyncGrid()
{
    const Layer* layer = CarcassLayer();
    const int32_t count = layer != nullptr ? layer->GetCount() : 0;
    for (BaseCarcass* carcass : m_reachChanged)
    {
        carcass->GetGridPlace().listed = -1;
        PlaceCarcass(*carcass);
    }
    m_reachChanged.clear();
    if (count == m_registered)
        return;
    // Hulls made before this manager, or left by another one: start over from the layer.
    m_cells.Clear();
    m_everywhere.clear();
    m_registered = 0;
    m_filledStale = false;
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
    {
        if (BaseCarcass* carcass = CarcassOf(link))
        {
            carcass->GetGridPlace() = BaseCarcass::GridPlace();
            PlaceCarcass(*carcass);
        }
    }
}

CollisionManager::SweptSphere::SweptSphere(const Vector3& start, const Vector3& movement, float radius)
    : m_start{start.x, start.y, start.z}, m_move{movement.x, movement.y, movement.z},
      // A unit more than the radius, against rounding.
      m_grow(radius + 1.0f)
{
    for (int axis = 0; axis < 3; ++axis)
        m_inverse[axis] = std::fabs(m_move[axis]) < 1e-6f ? 0.0f : 1.0f / m_move[axis];
    const float lengthSq = movement.LengthSq();
    m_inverseLengthSq = lengthSq > 0.0f ? 1.0f / lengthSq : 0.0f;
    m_room = RoundingRoom(Magnitude(start, start + movement));
}

bool CollisionManager::SweptSphere::Narrow(int axis, int32_t cell, float& enter, float& leave) const
{
    const float low = static_cast<float>(cell) * kCellSize - m_grow - m_start[axis];
    const float high = low + kCellSize + 2.0f * m_grow;
    if (m_inverse[axis] == 0.0f)
        return low <= 0.0f && high >= 0.0f && enter <= leave;
    const float a = low * m_inverse[axis];
    const float b = high * m_inverse[axis];
    enter = std::max(enter, std::min(a, b));
    leave = std::min(leave, std::max(a, b));
    return enter <= leave;
}

void CollisionManager::SweptSphere::GetBox(Vector3& low, Vector3& high) const
{
    const Vector3 start(m_start[0], m_start[1], m_start[2]);
    SweptBox(start, Vector3(m_move[0], m_move[1], m_move[2]), m_grow, low, high);
}

inline bool CollisionManager::SweptSphere::Passes(const Vector3& centre, float reach) const
{
    const float x = centre.x - m_start[0];
    const float y = centre.y - m_start[1];
    const float z = centre.z - m_start[2];
    return PassesAt(x, y, z, NearestAlong(x, y, z), reach);
}

inline float CollisionManager::SweptSphere::NearestAlong(float x, float y, float z) const
{
    return std::clamp((x * m_move[0] + y * m_move[1] + z * m_move[2]) * m_inverseLengthSq, 0.0f, 1.0f);
}

inline bool CollisionManager::SweptSphere::PassesAt(float x, float y, float z, float along, float reach) const
{
    const float within = reach + m_grow + m_room;
    const float dx = x - m_move[0] * along;
    const float dy = y - m_move[1] * along;
    const float dz = z - m_move[2] * along;
    return dx * dx + dy * dy + dz * dz <= within * within;
}

template <class VisitCell, class Reach>
void CollisionManager::SweptSphere::WalkCells(const int32_t (&low)[3], const int32_t (&high)[3],
                                              VisitCell visitCell, Reach reach) const
{
    // The axis the way runs farthest along goes outermost, so that the cells come nearly in the
    // order the way reaches them.
    int order[3] = {0, 1, 2};
    std::sort(std::begin(order), std::end(order),
              [this](int a, int b) { return std::fabs(m_move[a]) > std::fabs(m_move[b]); });
    // Each axis runs the way's direction, so each slab is reached no sooner than the one before:
    // once one is reached beyond reach(), so is the rest of its axis.
    int32_t first[3];
    int32_t end[3];
    int32_t step[3];
    for (int i = 0; i < 3; ++i)
    {
        const int axis = order[i];
        step[i] = m_move[axis] < 0.0f ? -1 : 1;
        first[i] = step[i] > 0 ? low[axis] : high[axis];
        end[i] = (step[i] > 0 ? high[axis] : low[axis]) + step[i];
    }
    int32_t cell[3];
    // The slabs of the axis at the depth within the part [enter, leave] of the way, and the next axis
    // within each slab's part.
    const auto walk = [&](int depth, float enter, float leave, const auto& self) -> void
    {
        const int axis = order[depth];
        for (cell[axis] = first[depth]; cell[axis] != end[depth]; cell[axis] += step[depth])
        {
            float slabEnter = enter;
            float slabLeave = leave;
            const bool near = Narrow(axis, cell[axis], slabEnter, slabLeave);
            if (slabEnter > reach())
                return;
            if (!near)
                continue;
            if (depth == 2)
                visitCell(cell);
            else
                self(depth + 1, slabEnter, slabLeave, self);
        }
    };
    walk(0, 0.0f, 1.0f, walk);
}

bool CollisionManager::GetFilledRange(int32_t (&low)[3], int32_t (&high)[3])
{
    if (m_cells.Empty())
        return false;
    if (m_filledStale)
    {
        bool first = true;
        m_cells.ForEach(
            [&](uint64_t key, const std::vector<CellEntry>&)
            {
                int32_t cell[3];
                CellOfKey(key, cell);
                for (int axis = 0; axis < 3; ++axis)
                {
                    m_filledLow[axis] = first ? cell[axis] : std::min(m_filledLow[axis], cell[axis]);
                    m_filledHigh[axis] = first ? cell[axis] : std::max(m_filledHigh[axis], cell[axis]);
                }
                first = false;
            });
        m_filledStale = false;
    }
    std::copy(m_filledLow, m_filledLow + 3, low);
    std::copy(m_filledHigh, m_filledHigh + 3, high);
    return true;
}

template <class Visit>
void CollisionManager::ForEachEligibleNear(const Vector3& low, const Vector3& high, Visit visit)
{
    ForEachNear(low, high, [](BaseCarcass& carcass) { return carcass.IsEligible(); }, visit);
}

template <class Keep, class Visit>
void CollisionManager::ForEachNear(const Vector3& low, const Vector3& high, Keep keep, Visit visit)
{
    int32_t lowCell[3];
    int32_t highCell[3];
    if (!m_broadPhase || !CellRange(low, high, lowCell, highCell) || CellCount(lowCell, highCell) > kMaxQueryCells)
    {
        ForEachInLayer([&](BaseCarcass& carcass) { return keep(carcass) && EndsWalk(visit, carcass); });
        return;
    }
    SyncGrid();
    const uint64_t mark = ++m_mark;
    // The list kept from the last query, so a query allocates nothing; a query made while visiting
    // takes an empty one.
    std::vector<BaseCarcass*> candidates = std::move(m_candidates);
    candidates.clear();
    const auto takeHull = [&](BaseCarcass* carcass)
    {
        if (carcass->GetGridPlace().mark != mark)
        {
            carcass->GetGridPlace().mark = mark;
            if (keep(*carcass))
                candidates.push_back(carcass);
        }
    };
    const float room = RoundingRoom(Magnitude(low, high));
    const Vector3 nearLow = low - Vector3(room, room, room);
    const Vector3 nearHigh = high + Vector3(room, room, room);
    const auto take = [&](const std::vector<CellEntry>& hulls)
    {
        for (const CellEntry& entry : hulls)
        {
            const Vector3& c = entry.centre;
            const float r = entry.reach;
            if (c.x + r >= nearLow.x && c.x - r <= nearHigh.x && c.y + r >= nearLow.y && c.y - r <= nearHigh.y &&
                c.z + r >= nearLow.z && c.z - r <= nearHigh.z)
                takeHull(entry.carcass);
        }
    };
    for (BaseCarcass* carcass : m_everywhere)
        takeHull(carcass);
    if (CellCount(lowCell, highCell) > static_cast<int64_t>(m_cells.Size()))
    {
        // More cells in the box than are filled: the filled ones are fewer to look at.
        m_cells.ForEach(
            [&](uint64_t key, const std::vector<CellEntry>& hulls)
            {
                int32_t cell[3];
                CellOfKey(key, cell);
                if (IsCellInRange(cell, lowCell, highCell))
                    take(hulls);
            });
    }
    else
    {
        for (int32_t x = lowCell[0]; x <= highCell[0]; ++x)
            for (int32_t y = lowCell[1]; y <= highCell[1]; ++y)
                for (int32_t z = lowCell[2]; z <= highCell[2]; ++z)
                {
                    if (const std::vector<CellEntry>* hulls = m_cells.Find(CellKey(x, y, z)))
                        take(*hulls);
                }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const BaseCarcass* a, const BaseCarcass* b) { return IsEarlierInLayer(*a, *b); });
    for (BaseCarcass* carcass : candidates)
    {
        if (EndsWalk(visit, *carcass))
            break;
    }
    m_candidates = std::move(candidates);
}

template <class Visit, class Reach>
void CollisionManager::ForEachEligibleAlong(const SweptSphere& way, Visit visit, Reach reach)
{
    Vector3 low;
    Vector3 high;
    way.GetBox(low, high);
    int32_t lowCell[3];
    int32_t highCell[3];
    if (!m_broadPhase || !CellRange(low, high, lowCell, highCell))
    {
        ForEachEligible(visit);
        return;
    }
    SyncGrid();
    const uint64_t mark = ++m_mark;
    const auto take = [&](BaseCarcass* carcass)
    {
        if (carcass->GetGridPlace().mark == mark)
            return;
        carcass->GetGridPlace().mark = mark;
        if (carcass->IsEligible())
            visit(*carcass);
    };
    for (BaseCarcass* carcass : m_everywhere)
        take(carcass);
    int32_t filledLow[3];
    int32_t filledHigh[3];
    if (!GetFilledRange(filledLow, filledHigh))
        return;
    for (int axis = 0; axis < 3; ++axis)
    {
        lowCell[axis] = std::max(lowCell[axis], filledLow[axis]);
        highCell[axis] = std::min(highCell[axis], filledHigh[axis]);
        if (lowCell[axis] > highCell[axis])
            return;
    }
    way.WalkCells(
        lowCell, highCell,
        [&](const int32_t (&cell)[3])
        {
            if (const std::vector<CellEntry>* hulls = m_cells.Find(CellKey(cell[0], cell[1], cell[2])))
            {
                for (const CellEntry& entry : *hulls)
                {
                    if (way.Passes(entry.centre, entry.reach))
                        take(entry.carcass);
                }
            }
        },
        reach);
}

void CollisionManager::Update()
{
    const Layer* layer = CarcassLayer();
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr;
         link != nullptr && link->item != nullptr;)
    {
        const LayerLink* next = link->next;
        BaseCarcass* carcass = CarcassOf(link);
        if (carcass != nullptr && !carcass->IsDead() && carcass->IsActive())
        {
            if (carcass->IsCollidable())
                MoveWithCollision(*carcass);
            else
                carcass->ApplyPendingMove();
        }
        link = next;
    }
}

bool CollisionManager::MoveWithCollision(BaseCarcass& carcass)
{
    if (!carcass.HasPendingTranslation())
    {
        if (!carcass.HasPendingRotation())
            return false;
        return PushApart(carcass, nullptr, nullptr) != nullptr;
    }
    const Vector3 translation = carcass.GetPendingTranslation();
    CollisionHit hit;
    if (SweepTest(carcass, translation, hit))
        return PushApart(carcass, nullptr, nullptr) != nullptr;
    if (hit.distance > kTouchingSweep)
    {
        carcass.SetPendingTranslation(hit.moveToContact.position);
        if (carcass.HasPendingRotation())
            carcass.SetPendingRotation(hit.moveToContact.rotation);
    }
    else
    {
        carcass.ClearPendingRotation();
        carcass.SetPendingTranslation(translation * 0.1f);
    }
    Respond(carcass, *hit.other, hit);
    carcass.OnCollision(hit);
    return true;
}

bool CollisionManager::SweepCarcass(BaseCarcass& mover, const Vector3& movement, BaseCarcass& other,
                                    CollisionHit& hit)
{
    MeshObject* moverMesh = mover.GetMesh();
    MeshObject* otherMesh = other.GetMesh();
    if (moverMesh == nullptr || otherMesh == nullptr)
        return false;
    ++m_sweeps;
    if (!SphereSweepHits(moverMesh->GetWorldSpheres().outer, movement, otherMesh->GetWorldSpheres().outer,
                         true))
        return false;
    MeshObject* otherPart = nullptr;
    Vector3 contact;
    MeshObject* touching = moverMesh;
    float distance = otherMesh->SweepTest(moverMesh->GetWorldSpheres(), movement, true, &otherPart, contact);
    for (MeshObject* part : moverMesh->GetChildMeshes())
    {
        MeshObject* partHit = nullptr;
        Vector3 partContact;
        const float t = otherMesh->SweepTest(part->GetWorldSpheres(), movement, true, &partHit, partContact);
        if (t != -1.0f && (t < distance || distance == -1.0f))
        {
            distance = t;
            otherPart = partHit;
            contact = partContact;
            touching = part;
        }
    }
    if (distance == -1.0f)
        return false;
    const float length = movement.Length();
    const float fraction = length > 0.0f ? distance / length : 0.0f;
    hit.distance = distance;
    hit.secondKey = 0.0f;
    hit.fraction = fraction;
    hit.remaining = movement * (1.0f - fraction);
    hit.moveToContact =
        Transform(movement * fraction, Quaternion::kIdentity.Slerp(mover.GetPendingRotation(), fraction));
    hit.localContact = touching->GetWorldTransform().InverseTransformPoint(contact - movement * fraction);
    hit.moverPart = touching;
    hit.mover = &mover;
    hit.contact = contact;
    hit.otherPart = otherPart;
    hit.other = &other;
    return true;
}

bool CollisionManager::SweepSphere(float radius, const Vector3& centre, const Vector3& movement,
                                   BaseCarcass& other, CollisionHit& hit, float limit)
{
    MeshObject* otherMesh = other.GetMesh();
    if (otherMesh == nullptr)
        return false;
    ++m_sweeps;
    BoundingSphere sphere;
    sphere.radius = radius;
    sphere.centre = centre;
    if (!SphereSweepHits(sphere, movement, otherMesh->GetWorldSpheres().outer, true))
        return false;
    MeshObject* otherPart = nullptr;
    Vector3 contact;
    const float distance = otherMesh->SweepDistance(sphere, movement, true, &otherPart, contact, limit);
    if (distance == -1.0f)
        return false;
    const float length = movement.Length();
    const Vector3 unit = length > 0.0f ? movement * (1.0f / length) : Vector3::kZero;
    hit = CollisionHit();
    hit.distance = distance;
    hit.fraction = length > 0.0f ? distance / length : 0.0f;
    hit.remaining = movement * (1.0f - hit.fraction);
    hit.localContact = contact - unit * distance - centre;
    hit.contact = contact;
    hit.otherPart = otherPart;
    hit.other = &other;
    return true;
}

bool CollisionManager::SweepTest(BaseCarcass& carcass, const Vector3& movement, CollisionHit& hit)
{
    hit = CollisionHit();
    if (carcass.GetMesh() == nullptr)
        return true;
    Vector3 low;
    Vector3 high;
    SweptBox(carcass.GetMesh()->GetWorldPosition(), movement, ReachAboutOrigin(carcass), low, high);
    ForEachEligibleNear(low, high,
                        [&](BaseCarcass& other)
                        {
                            if (&other == &carcass)
                                return;
                            CollisionHit candidate;
                            if (SweepCarcass(carcass, movement, other, candidate) &&
                                candidate.IsBetterThan(hit))
                                hit = candidate;
                        });
    return hit.other == nullptr;
}

bool CollisionManager::TraceRay(float radius, const Vector3& centre, const Vector3& movement,
                                CollisionHit& hit, UniqID excluded)
{
    ++m_queries;
    hit = CollisionHit();
    const float length = movement.Length();
    ForEachEligibleAlong(
        SweptSphere(centre, movement, radius),
        [&](BaseCarcass& other)
        {
            if (other.GetUniqID() == excluded)
                return;
            // A contact as near as the best one still counts: the hull earlier in the layer takes it.
            CollisionHit candidate;
            if (SweepSphere(radius, centre, movement, other, candidate, std::nextafter(hit.distance, FLT_MAX)) &&
                ReplacesBest(candidate, hit))
                hit = candidate;
        },
        [&] { return hit.other != nullptr && length > 0.0f ? hit.distance / length : 1.0f; });
    return hit.other == nullptr;
}

CollisionManager::WayHulls& CollisionManager::GatherWayHulls(const Vector3& start, std::span<const Vector3> ends,
                                                             float radius)
{
    WayHulls& ways = m_wayHulls;
    ways.m_manager = this;
    ways.m_start = start;
    ways.m_ends.assign(ends.begin(), ends.end());
    ways.m_radius = radius;
    ways.m_hulls.clear();
    ways.m_x.clear();
    ways.m_y.clear();
    ways.m_z.clear();
    ways.m_reach.clear();
    std::fill(ways.m_held.begin(), ways.m_held.end(), nullptr);
    const WayFan fan(start, ends, radius);
    Vector3 low;
    Vector3 high;
    fan.GetBox(ends, low, high);
    int32_t lowCell[3];
    int32_t highCell[3];
    // Ways reaching across more cells than a query box takes ask the manager's queries one by one.
    ways.m_asksManager =
        !m_broadPhase || !CellRange(low, high, lowCell, highCell) || CellCount(lowCell, highCell) > kMaxQueryCells;
    if (ways.m_asksManager)
        return ways;
    SyncGrid();
    // A hull too large for the cells is near the ways as its reach is now, the one the cells would keep.
    for (BaseCarcass* carcass : m_everywhere)
    {
        if (MeshObject* mesh = carcass->GetMesh())
        {
            const Vector3 centre = mesh->GetWorldPosition();
            const float reach = ReachAboutOrigin(*carcass);
            if (fan.Reaches(centre, reach))
                ways.Take(carcass, centre, reach);
        }
    }
    int32_t filledLow[3];
    int32_t filledHigh[3];
    if (!GetFilledRange(filledLow, filledHigh))
        return ways;
    for (int axis = 0; axis < 3; ++axis)
    {
        lowCell[axis] = std::max(lowCell[axis], filledLow[axis]);
        highCell[axis] = std::min(highCell[axis], filledHigh[axis]);
    }
    // A hull the ways come near holds its point nearest to them in one of its cells, so only the
    // cells the ways come near are read (each a unit larger, against rounding).
    constexpr float kHalfCell = 0.5f * kCellSize + 1.0f;
    // The cells are found first and their hulls read after, so that the reads of the cells' lists
    // overlap instead of each waiting for the memory in turn.
    m_wayCells.clear();
    int32_t cell[3];
    for (cell[0] = lowCell[0]; cell[0] <= highCell[0]; ++cell[0])
        for (cell[1] = lowCell[1]; cell[1] <= highCell[1]; ++cell[1])
            for (cell[2] = lowCell[2]; cell[2] <= highCell[2]; ++cell[2])
            {
                const Vector3 centre((static_cast<float>(cell[0]) + 0.5f) * kCellSize,
                                     (static_cast<float>(cell[1]) + 0.5f) * kCellSize,
                                     (static_cast<float>(cell[2]) + 0.5f) * kCellSize);
                if (!fan.ReachesCube(centre, kHalfCell))
                    continue;
                if (const std::vector<CellEntry>* hulls = m_cells.Find(CellKey(cell[0], cell[1], cell[2])))
                {
                    __builtin_prefetch(hulls->data());
                    m_wayCells.push_back(hulls);
                }
            }
    for (const std::vector<CellEntry>* hulls : m_wayCells)
    {
        for (const CellEntry& entry : *hulls)
        {
            if (fan.Reaches(entry.centre, entry.reach))
                ways.Take(entry.carcass, entry.centre, entry.reach);
        }
    }
    return ways;
}

void CollisionManager::WayHulls::Take(BaseCarcass* carcass, const Vector3& centre, float reach)
{
    if (2 * (m_hulls.size() + 1) > m_held.size())
    {
        m_held.assign(std::max<size_t>(64, 2 * m_held.size()), nullptr);
        for (const BaseCarcass* held : m_hulls)
            m_held[SlotOf(held)] = held;
    }
    const size_t slot = SlotOf(carcass);
    if (m_held[slot] == carcass)
        return;
    m_held[slot] = carcass;
    m_hulls.push_back(carcass);
    m_x.push_back(centre.x);
    m_y.push_back(centre.y);
    m_z.push_back(centre.z);
    m_reach.push_back(reach);
}

size_t CollisionManager::WayHulls::SlotOf(const BaseCarcass* carcass) const
{
    const size_t mask = m_held.size() - 1;
    size_t slot = static_cast<size_t>((reinterpret_cast<uintptr_t>(carcass) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (m_held[slot] != carcass && m_held[slot] != nullptr)
        slot = (slot + 1) & mask;
    return slot;
}

bool CollisionManager::WayHulls::IsBlocked(size_t way, std::span<BaseCarcass* const> passedOver, UniqID excluded)
{
    const auto isPassedOver = [&passedOver](const BaseCarcass* carcass)
    { return std::find(passedOver.begin(), passedOver.end(), carcass) != passedOver.end(); };
    if (m_asksManager)
    {
        if (m_manager->FindCarcassInSphere(m_radius, m_ends[way],
                                           [&isPassedOver](BaseCarcass& carcass) { return !isPassedOver(&carcass); }))
            return true;
        CollisionHit hit;
        return !m_manager->TraceRay(m_radius, m_ends[way], -(m_ends[way] - m_start), hit, excluded) &&
               !isPassedOver(hit.other);
    }
    // The sphere about the end and the trace back from it read the list in one pass: any hull but
    // those passed over in the sphere blocks the way, whichever the manager's query would name.
    ++m_manager->m_queries;
    const Vector3& centre = m_ends[way];
    const Vector3 movement = -(centre - m_start);
    const SweptSphere swept(centre, movement, m_radius);
    // Each hull the way passes near, with the least distance at which the sphere may touch it: a
    // contact lies within the reach about the hull's centre.
    const float length = movement.Length();
    const Vector3 unit = length > 0.0f ? movement * (1.0f / length) : Vector3::kZero;
    const float room = RoundingRoom(Magnitude(centre, m_start));
    // First the tests of every hull's placed ball, branch-free so that they run several hulls at once
    // (the clamp of the nearest point goes in a loop of its own, as the compiler leaves a loop with
    // both unvectorised).
    const size_t count = m_hulls.size();
    m_along.resize(count);
    m_found.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_along[i] = swept.NearestAlong(m_x[i] - centre.x, m_y[i] - centre.y, m_z[i] - centre.z);
    for (size_t i = 0; i < count; ++i)
    {
        const float x = m_x[i] - centre.x;
        const float y = m_y[i] - centre.y;
        const float z = m_z[i] - centre.z;
        // The hull's own sphere lies within its reach, so one whose reach is further off is not in it.
        const float within = m_reach[i] + m_radius + 1.0f;
        const bool nearEnd = x * x + y * y + z * z <= within * within;
        const bool passed = swept.PassesAt(x, y, z, m_along[i], m_reach[i]);
        m_found[i] = (nearEnd ? kNearEnd : 0) | (passed ? kPassed : 0);
    }
    // The hulls the trace passes near count only when none blocks the sphere.
    m_passed.clear();
    for (size_t i = 0; i < count; ++i)
    {
        if (m_found[i] == 0)
            continue;
        BaseCarcass* carcass = m_hulls[i];
        if ((m_found[i] & kNearEnd) != 0 && carcass->IsEligible() && IsInSphere(*carcass, m_radius, centre) &&
            !isPassedOver(carcass))
            return true;
        if ((m_found[i] & kPassed) != 0)
        {
            const Vector3 offset = Vector3(m_x[i], m_y[i], m_z[i]) - centre;
            m_passed.push_back({carcass, offset.Dot(unit) - m_reach[i] - m_radius - room});
        }
    }
    ++m_manager->m_queries;
    // Tried nearest first, the hulls end once the rest can touch only beyond the best hit.
    std::sort(m_passed.begin(), m_passed.end(),
              [](const Passed& a, const Passed& b) { return a.nearest < b.nearest; });
    const auto firstPassedOver = std::find_if(m_passed.begin(), m_passed.end(),
                                              [&isPassedOver](const Passed& passed)
                                              { return isPassedOver(passed.carcass); });
    const float passedOverNearest = firstPassedOver != m_passed.end() ? firstPassedOver->nearest : FLT_MAX;
    // As the manager's trace: the nearest hit, the hull earlier in the layer at equal distance, so the
    // order the hulls are tried in decides nothing.
    CollisionHit hit;
    for (const Passed& passed : m_passed)
    {
        if (passed.nearest > hit.distance)
            break;
        if (passed.carcass->GetUniqID() == excluded || !passed.carcass->IsEligible())
            continue;
        CollisionHit candidate;
        if (!m_manager->SweepSphere(m_radius, centre, movement, *passed.carcass, candidate,
                                    std::nextafter(hit.distance, FLT_MAX)) ||
            !ReplacesBest(candidate, hit))
            continue;
        hit = candidate;
        // No passed-over hull can be met as near: whichever hull the trace settles on blocks the way.
        if (passedOverNearest > hit.distance && !isPassedOver(hit.other))
            return true;
    }
    return hit.other != nullptr && !isPassedOver(hit.other);
}

void CollisionManager::GetCarcassesInSphere(IndexedList<BaseCarcass>& list, float radius,
                                            const Vector3& centre)
{
    list.Clear();
    VisitCarcassesInSphere(radius, centre, [&list](BaseCarcass& carcass) { list.Append(&carcass); });
}

void CollisionManager::VisitCarcassesInSphere(float radius, const Vector3& centre,
                                              const std::function<void(BaseCarcass&)>& visit)
{
    FindCarcassInSphere(radius, centre,
                        [&visit](BaseCarcass& carcass)
                        {
                            visit(carcass);
                            return false;
                        });
}

BaseCarcass* CollisionManager::FindCarcassInSphere(float radius, const Vector3& centre,
                                                   const std::function<bool(BaseCarcass&)>& accept)
{
    ++m_queries;
    Vector3 low;
    Vector3 high;
    SweptBox(centre, Vector3::kZero, radius, low, high);
    BaseCarcass* found = nullptr;
    // The hulls in the sphere are few: only they are put in layer order.
    ForEachNear(
        low, high, [&](BaseCarcass& carcass) { return carcass.IsEligible() && IsInSphere(carcass, radius, centre); },
        [&](BaseCarcass& carcass)
        {
            if (accept(carcass))
                found = &carcass;
            return found != nullptr;
        });
    return found;
}

bool CollisionManager::IsInSphere(BaseCarcass& carcass, float radius, const Vector3& centre)
{
    const float reach = carcass.GetSize() * 0.5f + radius;
    return carcass.GetMesh() != nullptr &&
           (carcass.GetMesh()->GetWorldPosition() - centre).LengthSq() <= reach * reach;
}

void CollisionManager::GetCarcassesTouchingSphere(IndexedList<BaseCarcass>& list, float radius,
                                                  const Vector3& centre)
{
    list.Clear();
    BoundingSphere sphere;
    sphere.radius = radius;
    sphere.centre = centre;
    Vector3 low;
    Vector3 high;
    SweptBox(centre, Vector3::kZero, radius, low, high);
    ForEachEligibleNear(low, high,
                        [&](BaseCarcass& carcass)
                        {
                            if (carcass.GetMesh() != nullptr &&
                                carcass.GetMesh()->SphereOverlaps(sphere, true))
                                list.Append(&carcass);
                        });
}

BaseCarcass* CollisionManager::IntersectRay(const Vector3& origin, const Vector3& direction,
                                            const GameObject* excluded)
{
    // The ray is walked as far as it runs through the filled cells: no hull in them reaches further.
    float length = 0.0f;
    int32_t filledLow[3];
    int32_t filledHigh[3];
    if (m_broadPhase)
    {
        SyncGrid();
        if (GetFilledRange(filledLow, filledHigh))
            length = RayExit(origin, direction, filledLow, filledHigh);
    }
    CollisionHit best;
    ForEachEligibleAlong(
        SweptSphere(origin, direction * length, 0.0f),
        [&](BaseCarcass& carcass)
        {
            if (&carcass == excluded || carcass.GetMesh() == nullptr)
                return;
            CollisionHit candidate;
            candidate.distance = carcass.GetMesh()->IntersectRay(origin, direction, true, &candidate.otherPart, 1.0f);
            candidate.other = &carcass;
            if (candidate.distance != -1.0f && ReplacesBest(candidate, best))
                best = candidate;
        },
        // A ray starting inside a hull meets it at a negative distance, in the cells about its start.
        [&] { return best.other != nullptr && length > 0.0f ? std::max(best.distance, 0.0f) / length : 1.0f; });
    return best.other;
}

bool CollisionManager::IsPlaceFree(BaseCarcass& carcass, const Vector3& position)
{
    MeshObject* mesh = carcass.GetMesh();
    if (mesh == nullptr)
        return false;
    const Vector3 old = carcass.GetPosition();
    carcass.SetPosition(position, false);
    bool free = true;
    Vector3 low;
    Vector3 high;
    SweptBox(position, Vector3::kZero, ReachAboutOrigin(carcass), low, high);
    ForEachEligibleNear(low, high,
                        [&](BaseCarcass& other)
                        {
                            free = &other == &carcass || other.GetMesh() == nullptr ||
                                   !mesh->Overlaps(*other.GetMesh(), true);
                            return !free;
                        });
    carcass.SetPosition(old, false);
    return free;
}

BaseCarcass* CollisionManager::PushApart(BaseCarcass& carcass, BaseCarcass* other, float* distanceChange)
{
    const Vector3 startTranslation = carcass.GetPendingTranslation();
    const bool hadTranslation = carcass.HasPendingTranslation();
    const Quaternion startRotation = carcass.GetPendingRotation();
    const bool hadRotation = carcass.HasPendingRotation();
    carcass.ApplyPendingMove();
    MeshObject* mesh = carcass.GetMesh();
    if (mesh == nullptr)
        return nullptr;

    // The list kept from the last push, so a push allocates nothing.
    std::vector<BaseCarcass*> candidates = std::move(m_pushCandidates);
    candidates.clear();
    if (other != nullptr)
        candidates.push_back(other);
    else
    {
        ++m_queries;
        const float radius = carcass.GetSize() * 0.5f;
        const Vector3 centre = carcass.GetPosition();
        Vector3 low;
        Vector3 high;
        SweptBox(centre, Vector3::kZero, radius, low, high);
        ForEachNear(
            low, high,
            [&](BaseCarcass& near) { return &near != &carcass && near.IsEligible() && IsInSphere(near, radius, centre); },
            [&candidates](BaseCarcass& near) { candidates.push_back(&near); });
    }
    if (candidates.empty())
    {
        m_pushCandidates = std::move(candidates);
        return nullptr;
    }

    // A quarter of the move, backwards.
    Vector3 translation = startTranslation * -0.25f;
    const Quaternion rotation = Quaternion::kIdentity.Slerp(startRotation.Inverse(), 0.25f);
    bool translating = hadTranslation;
    int pushes = 0;
    bool found = false;
    float change = 0.0f;
    Vector3 position = mesh->GetWorldPosition();
    for (BaseCarcass* candidate : candidates)
    {
        MeshObject* otherMesh = candidate->GetMesh();
        if (otherMesh == nullptr || !mesh->Overlaps(*otherMesh, true))
            continue;
        found = true;
        const Vector3 otherPosition = otherMesh->GetWorldPosition();
        float previous = (position - otherPosition).Length();
        do
        {
            if (!translating && !hadRotation)
            {
                // Straight away from the other's centre, 2.5 % of the hull's size.
                translation = NormalizedOrRandom(position - otherPosition) * (carcass.GetSize() * 0.025f);
                translating = true;
            }
            if (translating)
                carcass.SetPendingTranslation(translation);
            if (hadRotation)
                carcass.SetPendingRotation(rotation);
            carcass.ApplyPendingMove();
            ++m_pushes;
            position = mesh->GetWorldPosition();
            const float distance = (position - otherPosition).Length();
            change = distance - previous;
            previous = distance;
            if (pushes == 4)
            {
                if (change < 0.0f)
                {
                    // Still closing in after five pushes: the other way round, and it hurts.
                    translation = translation * -1.2f;
                    carcass.AddPendingDamage(10.0f);
                }
            }
            else if (pushes > kMaxPushes)
            {
                LogWarn("CollisionManager: try to push COUNT very big! (>1000)\n");
                break;
            }
            if (translating)
                translation = translation * 1.5f;
            ++pushes;
        } while (mesh->Overlaps(*otherMesh, true));
    }
    if (distanceChange != nullptr)
        *distanceChange = change;
    BaseCarcass* const last = found ? candidates.back() : nullptr;
    m_pushCandidates = std::move(candidates);
    return last;
}

void CollisionManager::Respond(BaseCarcass& carcass, BaseCarcass& other, const CollisionHit& hit)
{
    const bool touching = hit.distance < kTouchingHit;
    Vector3 push;
    if (touching)
    {
        const Vector3 moved = carcass.GetPosition() +
                              (carcass.HasPendingTranslation() ? carcass.GetPendingTranslation() : Vector3());
        const Vector3 direction = NormalizedOrRandom(moved - other.GetPosition());
        float momentum = carcass.GetMass() * carcass.GetPhysicsVelocity().Length();
        if (std::isnan(momentum))
            momentum = 0.0f;
        push = direction * std::min(momentum, kMaxTouchPush);
    }
    PushApart(carcass, &other, nullptr);
    Vector3 impulse;
    Vector3 otherImpulse;
    ComputeElasticImpulses(carcass.GetPosition(), carcass.GetMass(), carcass.GetPhysicsVelocity(),
                           other.GetPosition(), other.GetMass(), other.GetPhysicsVelocity(), impulse,
                           otherImpulse);
    if (touching)
    {
        if (other.GetMass() >= carcass.GetMass())
        {
            carcass.ApplyImpulseAtPosition(push, carcass.GetPosition());
            other.ApplyImpulseAtPosition(otherImpulse, hit.contact);
        }
        else
        {
            carcass.ApplyImpulseAtPosition(impulse, hit.contact);
            other.ApplyImpulseAtPosition(-push, other.GetPosition());
        }
        return;
    }
    const MeshObject* part = hit.moverPart != nullptr ? hit.moverPart : carcass.GetMesh();
    const Vector3 contact =
        part != nullptr ? part->GetWorldTransform().TransformPoint(hit.localContact) : hit.localContact;
    carcass.ApplyImpulseAtPosition(impulse, contact);
    other.ApplyImpulseAtPosition(otherImpulse, hit.contact);
}
