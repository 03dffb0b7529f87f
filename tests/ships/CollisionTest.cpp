// The collision pass and the proximity queries over hulls, and the elastic
// impulses of a contact.

#include "ai/MotionGeometry.h"
#include "core/LogCapture.h"
#include "engine/MeshObject.h"
#include "ships/HullFixture.h"
#include "ships/physics/KinematicCarcass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using CollisionTest = HullFixture;

// The body's momentum: the particle velocities weighted with the particles' shares of the mass.
Vector3 Momentum(BaseCarcass& hull)
{
    Vector3 sum;
    for (int i = 0; i < KinematicCarcass::kParticleCount; ++i)
        sum += hull.GetParticleVelocity(i) * (hull.GetMass() * (i == 0 ? 0.28f : 0.12f));
    return sum;
}

TEST_F(CollisionTest, AHullWithoutAPendingMoveStaysEvenWhenOverlapping)
{
    SpaceCarcass* a = Make({0, 0, 0});
    SpaceCarcass* b = Make({1, 0, 0});
    EXPECT_FALSE(m_collision->MoveWithCollision(*a));
    m_collision->Update();
    EXPECT_EQ(a->GetPosition().x, 0.0f);
    EXPECT_EQ(b->GetPosition().x, 1.0f);
}

TEST_F(CollisionTest, ANonCollidableHullMovesThroughOthersAndNoQueryFindsIt)
{
    SpaceCarcass* ghost = Make({0, 0, 0});
    ghost->SetCollidable(false);
    SpaceCarcass* wall = Make({5, 0, 0});
    ghost->SetPendingTranslation({10, 0, 0});
    m_collision->Update();
    EXPECT_NEAR(ghost->GetPosition().x, 10.0f, 1e-5);

    IndexedList<BaseCarcass> found;
    m_collision->GetCarcassesInSphere(found, 100.0f, {0, 0, 0});
    EXPECT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found.GetItem(0), wall);
    m_collision->GetCarcassesTouchingSphere(found, 1.0f, {10, 0, 0});
    EXPECT_EQ(found.GetCount(), 0);
    EXPECT_EQ(m_collision->IntersectRay({10, 0, -20}, {0, 0, 1}, nullptr), nullptr);
    CollisionHit hit;
    EXPECT_TRUE(m_collision->TraceRay(0.1f, {10, 0, -20}, {0, 0, 40}, hit, UniqID()));
    EXPECT_FALSE(m_collision->TraceRay(0.1f, {5, 0, -20}, {0, 0, 40}, hit, UniqID()));
    EXPECT_EQ(hit.other, wall);
    EXPECT_EQ(hit.secondKey, std::numeric_limits<float>::max());
}

TEST_F(CollisionTest, ASweepStopsTheMoveAtTheContactAndStartsTheResponse)
{
    SpaceCarcass* mover = Make({0, 0, 0});
    SpaceCarcass* wall = Make({5, 0, 0});
    mover->GetReceiver().Set(0x10);
    mover->GetBody().SetVelocity({10, 0, 0});
    mover->SetPendingTranslation({10, 0, 0});
    EXPECT_TRUE(m_collision->MoveWithCollision(*mover));
    // Stopped where the spheres touch (3), then pushed back a quarter of that move.
    EXPECT_NEAR(mover->GetPosition().x, 2.25f, 0.05f);
    EXPECT_TRUE(mover->HadCollision());
    EXPECT_EQ(wall->GetPosition().x, 5.0f);
    EXPECT_FALSE(mover->GetMesh()->Overlaps(*wall->GetMesh(), true));
}

TEST_F(CollisionTest, ASweepStartingInContactDropsTheTurnAndMovesATenth)
{
    SpaceCarcass* mover = Make({0, 0, 0});
    Make({2, 0, 0});
    mover->SetPendingTranslation({1, 0, 0});
    mover->SetPendingRotation(Quaternion::FromAxisAngle({0, 1, 0}, 0.5f));
    CollisionHit hit;
    ASSERT_FALSE(m_collision->SweepTest(*mover, {1, 0, 0}, hit));
    EXPECT_LE(hit.distance, 0.0001f);
    m_collision->MoveWithCollision(*mover);
    const Quaternion turn = mover->GetOrientation();
    EXPECT_NEAR(std::fabs(turn.w), 1.0f, 1e-5) << "the pending turn was dropped";
}

TEST_F(CollisionTest, PushesStillClosingInAfterTheFifthReverseAndCostTenOnce)
{
    SpaceCarcass* hull = Make({1.5f, 0, 0});
    SpaceCarcass* other = Make({0, 0, 0});
    hull->SetPendingTranslation({0.01f, 0, 0});
    float change = 0.0f;
    EXPECT_EQ(m_collision->PushApart(*hull, nullptr, &change), other);
    EXPECT_EQ(hull->GetPendingDamage(), 10.0f);
    EXPECT_FALSE(hull->GetMesh()->Overlaps(*other->GetMesh(), true));
    EXPECT_GT(change, 0.0f);
}

TEST_F(CollisionTest, AnEndlessOverlapIsCutAfterAThousandPushesWithAWarning)
{
    SpaceCarcass* hull = Make({0.5f, 0, 0});
    Make({0, 0, 0});
    // A turn alone never separates two balls.
    hull->SetPendingRotation(Quaternion::FromAxisAngle({0, 1, 0}, 0.2f));
    EXPECT_NE(m_collision->PushApart(*hull, nullptr, nullptr), nullptr);
    EXPECT_THAT(LoggedText(),
                testing::HasSubstr("(WARN) CollisionManager: try to push COUNT very big! (>1000)\n"));
}

TEST_F(CollisionTest, EqualDistancesKeepTheHullMetFirstInLayerOrder)
{
    SpaceCarcass* mover = Make({0, 0, 0});
    SpaceCarcass* older = Make({5, 0, 0});
    SpaceCarcass* newer = Make({5, 0, 0});
    CollisionHit hit;
    ASSERT_FALSE(m_collision->SweepTest(*mover, {10, 0, 0}, hit));
    // The layer lists the newest item first.
    EXPECT_EQ(hit.other, newer);
    EXPECT_NE(hit.other, older);
    EXPECT_EQ(hit.secondKey, 0.0f);
    EXPECT_NEAR(hit.fraction, 0.3f, 0.01f);
    Vector3 local;
    EXPECT_TRUE(hit.GetLocalHitPoint(local));
    EXPECT_NEAR(local.x, -1.0f, 0.05f);
}

TEST_F(CollisionTest, APlaceTestPutsTheHullBack)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    Make({10, 0, 0});
    EXPECT_FALSE(m_collision->IsPlaceFree(*hull, {9, 0, 0}));
    EXPECT_TRUE(m_collision->IsPlaceFree(*hull, {20, 0, 0}));
    EXPECT_EQ(hull->GetPosition().x, 0.0f);
    EXPECT_NEAR(hull->GetBody().GetPosition().x, 0.0, 1e-6);
    hull->DropMesh();
    EXPECT_FALSE(m_collision->IsPlaceFree(*hull, {20, 0, 0}));
}

TEST_F(CollisionTest, ASphereOfRadiusZeroFindsTheHullsWhoseBoundsHoldItsCentre)
{
    SpaceCarcass* asking = Make({0, 0, 0});
    SpaceCarcass* near = Make({0.9f, 0, 0});
    Make({1.5f, 0, 0});
    IndexedList<BaseCarcass> found;
    m_collision->GetCarcassesInSphere(found, 0.0f, {0, 0, 0});
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(found.GetItem(0), near);
    EXPECT_EQ(found.GetItem(1), asking);
}

TEST_F(CollisionTest, AHeavyTouchingMoverPushesTheLighterHullWithAtMostFiveHundred)
{
    SpaceCarcass* mover = Make({0, 0, 0}, 100.0f);
    SpaceCarcass* light = Make({2, 0, 0}, 20.0f);
    mover->GetBody().SetVelocity({10, 0, 0});
    CollisionHit hit;
    hit.distance = 0.0f;
    hit.contact = {1, 0, 0};
    hit.other = light;
    m_collision->Respond(*mover, *light, hit);
    light->GetBody().Update(0.0001f);
    const Vector3 momentum = Momentum(*light);
    EXPECT_NEAR(momentum.x, 500.0f, 5.0f) << "the mover's momentum, cut to 500, away from it";
    EXPECT_NEAR(momentum.y, 0.0f, 1.0f);
}

TEST(ElasticImpulses, FiniteAndInfiniteMasses)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float mass1;
        float mass2;
        float impulse1;
        float impulse2;
    };
    // Bodies on the x axis closing at 4 (u = -4 along n = +x).
    const Case cases[] = {
        {"both finite", 2.0f, 6.0f, -12.0f, 12.0f},
        {"only the first finite", 2.0f, inf, -16.0f, 0.0f},
        {"only the second finite", inf, 6.0f, 0.0f, 48.0f},
        {"neither finite", inf, inf, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Vector3 i1;
        Vector3 i2;
        ComputeElasticImpulses({0, 0, 0}, c.mass1, {3, 0, 0}, {5, 0, 0}, c.mass2, {-1, 0, 0}, i1, i2);
        EXPECT_FLOAT_EQ(i1.x, c.impulse1) << c.what;
        EXPECT_FLOAT_EQ(i2.x, c.impulse2) << c.what;
    }
    Vector3 i1;
    Vector3 i2;
    ComputeElasticImpulses({1, 1, 1}, 1.0f, {1, 0, 0}, {1, 1, 1}, 1.0f, {0, 0, 0}, i1, i2);
    EXPECT_FALSE(std::isnan(i1.x)) << "coinciding centres push along some direction, never NaN";
}
} // namespace

namespace
{
// The answers of the queries on a scene, to compare with the broad phase on and off.
struct Answers
{
    std::vector<std::vector<BaseCarcass*>> inSphere;
    std::vector<std::vector<BaseCarcass*>> touching;
    std::vector<std::pair<BaseCarcass*, float>> traces;
    std::vector<std::pair<BaseCarcass*, float>> sweeps;
    std::vector<BaseCarcass*> rays;
    std::vector<bool> free;

    bool operator==(const Answers&) const = default;
};

std::vector<BaseCarcass*> Listed(const IndexedList<BaseCarcass>& list)
{
    std::vector<BaseCarcass*> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetItem(i));
    return items;
}

TEST_F(CollisionTest, TheBroadPhaseAnswersAsTheWalkOfTheWholeLayer)
{
    SeedRand(2024);
    const std::vector<SpaceCarcass*> hulls = ScatterField(120, 150.0f, 40, 7);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        const uint32_t seed = 77 + round;
        Answers answers[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            m_collision->SetBroadPhase(pass == 0);
            SeedRand(seed);
            Answers& a = answers[pass];
            IndexedList<BaseCarcass> list;
            for (int q = 0; q < 40; ++q)
            {
                const Vector3 centre = RandomPoint(170.0f);
                const float radius = Uniform(0.0f, 40.0f);
                m_collision->GetCarcassesInSphere(list, radius, centre);
                a.inSphere.push_back(Listed(list));
                // The first hull a test takes is the first of the listed ones it takes.
                const auto takes = [](const BaseCarcass& carcass)
                { return carcass.GetUniqID().Get() % 3 != 0; };
                const std::vector<BaseCarcass*>& inside = a.inSphere.back();
                const auto first = std::find_if(inside.begin(), inside.end(),
                                                [&takes](const BaseCarcass* hull) { return takes(*hull); });
                EXPECT_EQ(m_collision->FindCarcassInSphere(radius, centre, takes),
                          first == inside.end() ? nullptr : *first);
                m_collision->GetCarcassesTouchingSphere(list, radius, centre);
                a.touching.push_back(Listed(list));
                CollisionHit hit;
                m_collision->TraceRay(Uniform(0.0f, 3.0f), centre, RandomPoint(120.0f), hit, UniqID());
                a.traces.emplace_back(hit.other, hit.distance);
                // A long way: a box of more cells than are filled, or than a box query takes.
                m_collision->TraceRay(Uniform(0.0f, 30.0f), centre, RandomPoint(q % 2 == 0 ? 400.0f : 3000.0f),
                                      hit, UniqID());
                a.traces.emplace_back(hit.other, hit.distance);
                // Long ways along an axis or in a plane: rows the way never leaves, or crosses at once.
                for (const Vector3& way : {Vector3(900, 0, 0), Vector3(0, -900, 0), Vector3(0, 0, 2500),
                                           Vector3(700, 700, 0), Vector3(0, 128, -900)})
                {
                    m_collision->TraceRay(Uniform(0.0f, 30.0f), centre - way * 0.5f, way, hit, UniqID());
                    a.traces.emplace_back(hit.other, hit.distance);
                }
                SpaceCarcass* mover = hulls[static_cast<size_t>(Rand()) % hulls.size()];
                // Rays from anywhere, now and then from inside a hull and past it.
                const Vector3 origin = q % 4 == 0 ? mover->GetPosition() : centre;
                const Vector3 direction = RandomPoint(1.0f).GetNormalized();
                a.rays.push_back(m_collision->IntersectRay(origin, direction, q % 3 == 0 ? mover : nullptr));
                m_collision->TraceRay(Uniform(0.0f, 30.0f), origin, direction * 500.0f, hit,
                                      q % 3 == 0 ? mover->GetUniqID() : UniqID());
                a.traces.emplace_back(hit.other, hit.distance);
                m_collision->SweepTest(*mover, RandomPoint(60.0f), hit);
                a.sweeps.emplace_back(hit.other, hit.distance);
                a.free.push_back(m_collision->IsPlaceFree(*mover, RandomPoint(150.0f)));
            }
        }
        EXPECT_TRUE(answers[0] == answers[1]);
        const auto hits = std::count_if(answers[0].traces.begin(), answers[0].traces.end(),
                                        [](const auto& trace) { return trace.first != nullptr; });
        EXPECT_GT(hits, 0) << "the scene is dense enough for traces to hit";
        // Move some hulls before the next round, so the grid has to follow.
        for (int i = 0; i < 30; ++i)
            hulls[static_cast<size_t>(Rand()) % hulls.size()]->SetPosition(RandomPoint(150.0f), true);
    }
    m_collision->SetBroadPhase(true);
}

// Rays through a small scene, each answered with the broad phase on and off: the hull a moving sphere
// meets first (TraceRay, the ray's radius) and the one a thin endless ray meets first (IntersectRay,
// along the same direction).
TEST_F(CollisionTest, TheRayQueriesAnswerAsTheWalkOfTheWholeLayer)
{
    WriteMesh("boulder", BallMesh(12.0f));
    WriteMesh("planetoid", BallMesh(2000.0f));
    // Index by the order made: a later hull comes first in the layer.
    const std::vector<SpaceCarcass*> hulls = {
        Make({100, 0, 0}), Make({1500, 0, 0}), Make({-200, -200, -200}),
        // Two hulls as near to one way, in two cells; the one in the cell the walk takes first is the
        // later one in the layer.
        Make({700, 254, 0}), Make({700, 258, 0}),
        // Two hulls as near to one thin ray, sharing their cells.
        Make({900, 256.5f, 0}), Make({900, 255.5f, 0}),
        // Too large for the cells.
        Make({0, 5000, 0}, 10.0f, "planetoid"),
        // Two hulls holding one point, the larger one (its centre farther off the ray) only in the
        // cells the walk takes later.
        Make({10.3f, -0.3f, 300}), Make({10.5f, 12.2f, 300}, 10.0f, "boulder"),
        // Only in the cell past the one a way ends in.
        Make({-130.5f, 0, 40})};
    constexpr int kNone = -1;
    struct Ray
    {
        const char* name;
        Vector3 start;
        Vector3 movement;
        float radius;
        int excluded;
        int traced;
        int intersected;
    };
    const Ray rays[] = {
        {"short", {90, 0, 0}, {20, 0, 0}, 0.5f, kNone, 0, 0},
        {"long, across many empty cells", {110, 0, 0}, {2000, 0, 0}, 0.5f, kNone, 1, 1},
        {"diagonal", {-10, -10, -10}, {-400, -400, -400}, 2.0f, kNone, 2, 2},
        {"from inside a hull: a sweep leaves it, a ray meets it behind its start", {99.5f, 0, 0}, {2000, 0, 0}, 0.5f,
         kNone, 1, 0},
        {"from inside two hulls: the ray meets the one it enters earlier", {10, 0.5f, 300}, {200, 0, 0}, 0.5f,
         kNone, kNone, 9},
        {"ties at equal distance", {600, 256, 0}, {400, 0, 0}, 2.5f, kNone, 4, 6},
        {"the excluded hull", {90, 0, 0}, {20, 0, 0}, 0.5f, 0, kNone, 1},
        {"a hull outside the cells", {0, 2000, 0}, {0, 2000, 0}, 1.0f, kNone, 7, 7},
        {"nothing on the way", {0, -1000, 0}, {0, -500, 0}, 1.0f, kNone, kNone, kNone},
        {"from far outside the filled cells", {-5000, 0.2f, 0}, {10000, 0, 0}, 0.5f, kNone, 0, 0},
        {"ending on a cell's border, a hull just past it", {10, 0, 40}, {-138, 0, 0}, 2.0f, kNone, 10, 10},
    };
    const auto hullAt = [&hulls](int index) -> BaseCarcass*
    { return index == kNone ? nullptr : hulls[static_cast<size_t>(index)]; };
    for (const Ray& ray : rays)
    {
        SCOPED_TRACE(ray.name);
        BaseCarcass* excluded = hullAt(ray.excluded);
        CollisionHit hits[2];
        BaseCarcass* met[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            m_collision->SetBroadPhase(pass == 0);
            m_collision->TraceRay(ray.radius, ray.start, ray.movement, hits[pass],
                                  excluded != nullptr ? excluded->GetUniqID() : UniqID());
            met[pass] = m_collision->IntersectRay(ray.start, ray.movement.GetNormalized(), excluded);
        }
        EXPECT_EQ(hits[0].other, hullAt(ray.traced));
        EXPECT_EQ(hits[0].other, hits[1].other);
        EXPECT_EQ(hits[0].distance, hits[1].distance);
        EXPECT_EQ(hits[0].otherPart, hits[1].otherPart);
        EXPECT_EQ(hits[0].contact.x, hits[1].contact.x);
        EXPECT_EQ(hits[0].contact.y, hits[1].contact.y);
        EXPECT_EQ(hits[0].contact.z, hits[1].contact.z);
        EXPECT_EQ(met[0], hullAt(ray.intersected));
        EXPECT_EQ(met[0], met[1]);
    }
    m_collision->SetBroadPhase(true);
    // A hull made after those queries, beyond all the cells filled then, is on the next ray's way.
    SpaceCarcass* late = Make({3000, 0, 0});
    EXPECT_EQ(m_collision->IntersectRay({2000, 0, 0}, {1, 0, 0}, nullptr), late);
}

TEST_F(CollisionTest, ATraceSweepsNoHullBeyondItsAnswer)
{
    for (int i = 1; i <= 30; ++i)
        Make({100.0f * static_cast<float>(i), 0, 0});
    CollisionHit hit;
    const int64_t before = m_collision->GetSweepCount();
    ASSERT_FALSE(m_collision->TraceRay(0.5f, {0, 0, 0}, {3200, 0, 0}, hit, UniqID()));
    EXPECT_NEAR(hit.distance, 98.5f, 1e-3f);
    EXPECT_EQ(m_collision->GetSweepCount() - before, 1) << "the hulls past the first are left alone";
}
} // namespace
