#pragma once
// Keeps hulls from passing through each other and answers the world's
// geometric questions about them. Once per tick, after the layer updates, it
// carries out the move each hull's update left pending: a hull that may collide
// is swept along its move against the others, stopped at the first contact,
// pushed apart from what it overlaps and given collision impulses; other hulls
// take their move as it is.
//
// Every pass and query considers only eligible hulls (alive, collidable and
// active) of LAYER_GAMECARCAS, in the layer's order. Which hulls a query looks
// at is narrowed by a grid of the hulls' reach, kept as they move and as the
// meshes hanging under theirs come, go or turn. The box and
// sphere queries then take their candidates in layer order; the ray queries
// walk the cells along the ray, stop once the cells left are farther than
// their best hit, and settle hits at equal distance by layer order. So every
// answer is the one a walk of the whole layer gives.

#include "core/IndexedList.h"
#include "core/Transform.h"
#include "core/UniqID.h"
#include "core/Vector3.h"
#include "core/CellMap.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class BaseCarcass;
class GameObject;
class Layer;
class MeshObject;

// What a sweep found.
struct CollisionHit
{
    // Distance travelled to the first contact.
    float distance = FLT_MAX;
    // 0 in a hit of a moving hull; the largest float in an empty record and in a sphere trace.
    float secondKey = FLT_MAX;
    // distance / length of the movement.
    float fraction = 0.0f;
    Vector3 remaining;
    // The share of the move up to the contact: its translation and rotation.
    Transform moveToContact;
    // The contact in the frame of the mover's part that touched.
    Vector3 localContact;
    MeshObject* moverPart = nullptr;
    BaseCarcass* mover = nullptr;
    // The contact in world coordinates.
    Vector3 contact;
    MeshObject* otherPart = nullptr;
    // The hull that was hit; null means no hit.
    BaseCarcass* other = nullptr;

    // The contact in the frame of the part that was hit; false when none was.
    bool GetLocalHitPoint(Vector3& out) const;
    // True when this record should replace the best so far: nearer, or as near and met first.
    bool IsBetterThan(const CollisionHit& best) const;
};

class CollisionManager
{
public:
    CollisionManager() = default;
    virtual ~CollisionManager() = default;
    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;

    // The collision pass of a tick.
    void Update();
    // Sweeps the hull along its pending move, shortens the move at a contact and answers the
    // collision; true when it collided or was pushed apart.
    bool MoveWithCollision(BaseCarcass& carcass);
    // One pair: the mover's spheres along the movement against the other's; true on a contact.
    bool SweepCarcass(BaseCarcass& mover, const Vector3& movement, BaseCarcass& other, CollisionHit& hit);
    // A sphere along the movement against the other's spheres, contacts nearer than limit only.
    bool SweepSphere(float radius, const Vector3& centre, const Vector3& movement, BaseCarcass& other,
                     CollisionHit& hit, float limit);
    // Takes the hull's whole pending move, then pushes it out of every hull it overlaps (the other
    // alone when given). The hull pushed against last, or null when nothing overlapped.
    BaseCarcass* PushApart(BaseCarcass& carcass, BaseCarcass* other, float* distanceChange);
    // The push-apart and the collision impulses of a contact.
    void Respond(BaseCarcass& carcass, BaseCarcass& other, const CollisionHit& hit);

    // The hulls whose bounding sphere meets the sphere, the asking one included.
    void GetCarcassesInSphere(IndexedList<BaseCarcass>& list, float radius, const Vector3& centre);
    // The same hulls handed to visit one by one, in the same order, without a list.
    void VisitCarcassesInSphere(float radius, const Vector3& centre, const std::function<void(BaseCarcass&)>& visit);
    // The first of the same hulls, in the same order, that accept takes; null when none does.
    BaseCarcass* FindCarcassInSphere(float radius, const Vector3& centre,
                                     const std::function<bool(BaseCarcass&)>& accept);
    // The hulls whose mesh meets the sphere.
    void GetCarcassesTouchingSphere(IndexedList<BaseCarcass>& list, float radius, const Vector3& centre);
    // The nearest hull a ray meets, the excluded object aside; null for none.
    BaseCarcass* IntersectRay(const Vector3& origin, const Vector3& direction, const GameObject* excluded);
    // The first hull a moving sphere meets; true when it meets none.
    bool TraceRay(float radius, const Vector3& centre, const Vector3& movement, CollisionHit& hit,
                  UniqID excluded);
    // The hulls that a sphere of the radius may meet on ways that all leave start, one to each end,
    // gathered from the grid once so that each way's queries read a short list.
    class WayHulls
    {
    public:
        // Whether the way to ends[way] is blocked, as two queries of the manager answer: a hull but
        // those passed over in FindCarcassInSphere(radius, ends[way], ...), or else the hull TraceRay
        // meets first from ends[way] back along the negated way (the excluded one left out), unless
        // it is passed over. Each counts as a query.
        bool IsBlocked(size_t way, std::span<BaseCarcass* const> passedOver, UniqID excluded);

    private:
        friend class CollisionManager;
        // A hull a ray passes near and the least distance along the ray at which it may be met.
        struct Passed
        {
            BaseCarcass* carcass;
            float nearest;
        };
        CollisionManager* m_manager = nullptr;
        // Whether the ways ask the manager's own queries instead of a list.
        bool m_asksManager = false;
        Vector3 m_start;
        std::vector<Vector3> m_ends;
        float m_radius = 0.0f;
        // Adds the hull unless the list holds it already: a hull in several cells is met in each.
        void Take(BaseCarcass* carcass, const Vector3& centre, float reach);
        // The slot of m_held that holds the hull, or the empty one where a search for it stops.
        size_t SlotOf(const BaseCarcass* carcass) const;
        // The hulls and the centres and reaches they were placed with, a column each, so that a way's
        // tests run over all of them in one vectorised loop. Whether a hull is eligible is asked only
        // of those a query comes near, so that the gather reads no hull in the cells.
        std::vector<BaseCarcass*> m_hulls;
        std::vector<float> m_x;
        std::vector<float> m_y;
        std::vector<float> m_z;
        std::vector<float> m_reach;
        // Per hull, what a way's tests found: its ball near the way's end, the way passing near it.
        static constexpr int32_t kNearEnd = 1;
        static constexpr int32_t kPassed = 2;
        std::vector<int32_t> m_found;
        // Per hull, the fraction of the way nearest to it.
        std::vector<float> m_along;
        // The hulls of the list by their address, for Take: an open-addressing set of a power-of-two
        // size, kept at most half full.
        std::vector<const BaseCarcass*> m_held;
        std::vector<Passed> m_passed;
    };
    // Gathers the hulls of the ways into the manager's one list: its queries answer as the manager's
    // own would until a hull moves or changes, or the next gather.
    WayHulls& GatherWayHulls(const Vector3& start, std::span<const Vector3> ends, float radius);
    // The first hull the carcass meets along the movement; true when it meets none.
    bool SweepTest(BaseCarcass& carcass, const Vector3& movement, CollisionHit& hit);
    // Whether the carcass at the position overlaps no other; it stays where it was. False without a mesh.
    bool IsPlaceFree(BaseCarcass& carcass, const Vector3& position);

    // Running totals since the manager was made: pair sweeps tested, pushes made, and the ray and
    // sphere queries asked (TraceRay, GetCarcassesInSphere).
    int64_t GetSweepCount() const { return m_sweeps; }
    int64_t GetPushCount() const { return m_pushes; }
    int64_t GetQueryCount() const { return m_queries; }

    // The grid: a hull's place after its mesh moved, came or went, and its leaving for good.
    void PlaceCarcass(BaseCarcass& carcass);
    void ForgetCarcass(BaseCarcass& carcass);
    // The hull's reach may have changed where it stands (a mesh under its own came, went or turned):
    // it is placed anew before the next query.
    void ReachChanged(BaseCarcass& carcass);
    // Off, every query walks the whole layer (the answers stay the same).
    void SetBroadPhase(bool on) { m_broadPhase = on; }

private:
    // Calls visit for every hull of the layer in layer order, ForEachEligible for every eligible one;
    // a visit that answers true ends the walk.
    template <class Visit> void ForEachInLayer(Visit visit);
    template <class Visit> void ForEachEligible(Visit visit);
    // A sphere of the radius moved from the start along the movement, and the part of its way
    // (fractions 0 to 1) that passes near a cell of the grid.
    class SweptSphere
    {
    public:
        SweptSphere(const Vector3& start, const Vector3& movement, float radius);
        // Narrows [enter, leave] to the part of the way within reach of the cell's slab along the
        // axis; false when nothing is left. A box test: it may keep a cell whose hulls the sphere
        // misses, never the other way round.
        bool Narrow(int axis, int32_t cell, float& enter, float& leave) const;
        // Hands visitCell the cells of the range the way passes near, slab after slab in the order
        // the way reaches them, and leaves out every cell the way reaches only beyond the fraction
        // reach() answers at that moment (it may only shrink).
        template <class VisitCell, class Reach>
        void WalkCells(const int32_t (&low)[3], const int32_t (&high)[3], VisitCell visitCell,
                       Reach reach) const;
        // The box the sphere passes through.
        void GetBox(Vector3& low, Vector3& high) const;
        // Whether a ball about the centre comes within the sphere's reach (with room against rounding)
        // anywhere on the way: a hull whose reach lies further off is met by no part of the way.
        bool Passes(const Vector3& centre, float reach) const;
        // The same in two steps, as plain arithmetic that a loop over many balls can vectorise: the
        // fraction of the way nearest to a ball's centre at the offset from the way's start, and the test
        // of the ball against the point there.
        float NearestAlong(float x, float y, float z) const;
        bool PassesAt(float x, float y, float z, float along, float reach) const;

    private:
        float m_start[3];
        float m_move[3];
        // 1 / the movement along each axis; 0 along an axis it does not move on.
        float m_inverse[3];
        // 1 / the movement's squared length; 0 for no movement.
        float m_inverseLengthSq;
        // What Passes allows more against rounding.
        float m_room;
        float m_grow;
    };
    // The same for the hulls that may reach into the box and that keep takes (a test that changes
    // nothing), in layer order; the whole layer when the box is too large. A visit that answers true
    // ends the walk.
    template <class Keep, class Visit> void ForEachNear(const Vector3& low, const Vector3& high, Keep keep, Visit visit);
    template <class Visit> void ForEachEligibleNear(const Vector3& low, const Vector3& high, Visit visit);
    // The eligible hulls the way passes near, cell after cell along it, until the cells left are
    // reached beyond the fraction reach() answers; in no set order, so the caller settles ties.
    template <class Visit, class Reach>
    void ForEachEligibleAlong(const SweptSphere& way, Visit visit, Reach reach);
    // Whether the hull's mesh holds the sphere query's centre within the hull's size and the radius.
    static bool IsInSphere(BaseCarcass& carcass, float radius, const Vector3& centre);
    // The range of the filled cells; false when there are none.
    bool GetFilledRange(int32_t (&low)[3], int32_t (&high)[3]);
    // Takes the hull out of its cells.
    void Unbin(BaseCarcass& carcass);
    // Takes the hull off the list of those to place again, when it is on it.
    void Unlist(BaseCarcass& carcass);
    // Registers every hull of the layer anew when the grid does not hold exactly the layer's hulls,
    // and places anew the hulls whose reach changed in place.
    void SyncGrid();

    int64_t m_sweeps = 0;
    int64_t m_pushes = 0;
    int64_t m_queries = 0;
    bool m_broadPhase = true;
    // A hull in a cell, with the centre and radius of its reach as it was last placed (each move and
    // change of reach places it again before the next query), so that a query passes over the hulls
    // that reach nowhere near it without reading them.
    struct CellEntry
    {
        BaseCarcass* carcass;
        Vector3 centre;
        float reach;
    };
    // The hulls by cell, the hulls too large (or too far out) for cells, and how many are registered.
    CellMap<std::vector<CellEntry>> m_cells;
    std::vector<BaseCarcass*> m_everywhere;
    // The registered hulls whose reach may have changed since they were placed, in no set order.
    std::vector<BaseCarcass*> m_reachChanged;
    int32_t m_registered = 0;
    // The range of the filled cells, found again after a cell on its edge emptied.
    int32_t m_filledLow[3] = {0, 0, 0};
    int32_t m_filledHigh[3] = {-1, -1, -1};
    bool m_filledStale = false;
    uint64_t m_mark = 0;
    std::vector<BaseCarcass*> m_candidates;
    std::vector<BaseCarcass*> m_pushCandidates;
    WayHulls m_wayHulls;
    // The cells a gather of ways reads, kept between gathers.
    std::vector<const std::vector<CellEntry>*> m_wayCells;
};
