// The hulls gathered once for ways that leave one place: whether each way is blocked (a hull in the
// sphere about its end, or the first one the trace back from it meets, the ones passed over aside)
// answers as the manager's own queries do, whatever lies about the ways, with the broad phase on and
// off.

#include "core/Quaternion.h"
#include "ships/HullFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace
{
using WayHullsTest = HullFixture;

// Twelve ways of the way's length, turned about the axis by 0, 10, ... 110 degrees.
std::vector<Vector3> Fan(const Vector3& start, const Vector3& way, const Vector3& axis)
{
    std::vector<Vector3> ends;
    for (int k = 0; k < 12; ++k)
    {
        Vector3 turned = way;
        Quaternion::FromAxisAngle(axis, static_cast<float>(10 * k) * 0.017453292f).Rotate(turned);
        ends.push_back(start + turned);
    }
    return ends;
}

// Whether the way is blocked as the manager's queries tell: a hull the test takes in the end's sphere,
// or else the first hull the trace back meets, unless the test passes it over.
bool IsBlockedByQueries(CollisionManager& collision, const Vector3& start, const Vector3& end, float radius,
                        std::span<BaseCarcass* const> passedOver, UniqID excluded)
{
    const auto takes = [&passedOver](BaseCarcass& carcass)
    { return std::find(passedOver.begin(), passedOver.end(), &carcass) == passedOver.end(); };
    if (collision.FindCarcassInSphere(radius, end, takes) != nullptr)
        return true;
    CollisionHit hit;
    return !collision.TraceRay(radius, end, -(end - start), hit, excluded) && takes(*hit.other);
}

// Asks every way of the fan both ways and expects the same answers; how many were blocked.
int ExpectSameAnswers(CollisionManager& collision, const Vector3& start, std::span<const Vector3> ends, float radius,
                      std::span<BaseCarcass* const> passedOver, UniqID excluded)
{
    int blocked = 0;
    CollisionManager::WayHulls& hulls = collision.GatherWayHulls(start, ends, radius);
    for (size_t i = 0; i < ends.size(); ++i)
    {
        SCOPED_TRACE(i);
        const bool expected = IsBlockedByQueries(collision, start, ends[i], radius, passedOver, excluded);
        EXPECT_EQ(hulls.IsBlocked(i, passedOver, excluded), expected);
        blocked += expected ? 1 : 0;
    }
    return blocked;
}

TEST_F(WayHullsTest, EveryWayAnswersAsTheManagersQueriesInADenseField)
{
    SeedRand(4711);
    const std::vector<SpaceCarcass*> hulls = ScatterField(150, 250.0f, 50, 6);
    int blocked = 0;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        for (int q = 0; q < 30; ++q)
        {
            SCOPED_TRACE(q);
            // From a hull or from anywhere, short ways and ways longer than the field, and now and then
            // a fan far out, where rounding is coarse.
            SpaceCarcass* from = hulls[static_cast<size_t>(Rand()) % hulls.size()];
            const Vector3 start = q % 3 == 0 ? RandomPoint(250.0f) : from->GetPosition();
            const Vector3 way = RandomPoint(1.0f).GetNormalized() * Uniform(5.0f, q % 4 == 0 ? 900.0f : 300.0f);
            const Vector3 axis = way.Cross(RandomPoint(1.0f)).GetNormalized();
            const float radius = Uniform(0.0f, 45.0f);
            // The asking hull and a few others, most of them near it.
            std::vector<BaseCarcass*> passedOver = {from};
            for (SpaceCarcass* hull : hulls)
            {
                if ((hull->GetPosition() - start).Length() < 120.0f && Rand() % 3 == 0)
                    passedOver.push_back(hull);
            }
            for (int pass = 0; pass < 2; ++pass)
            {
                SCOPED_TRACE(pass);
                m_collision->SetBroadPhase(pass == 0);
                blocked += ExpectSameAnswers(*m_collision, start, Fan(start, way, axis), radius, passedOver,
                                             from->GetUniqID());
                const Vector3 far = start + Vector3(3.0e5f, -2.0e5f, 1.0e5f);
                ExpectSameAnswers(*m_collision, far, Fan(far, way, axis), radius, passedOver, UniqID());
            }
            m_collision->SetBroadPhase(true);
        }
        // Move some hulls before the next round, so the grid has to follow.
        for (int i = 0; i < 40; ++i)
            hulls[static_cast<size_t>(Rand()) % hulls.size()]->SetPosition(RandomPoint(250.0f), true);
    }
    EXPECT_GT(blocked, 100) << "the field is dense enough to block many ways";
    EXPECT_LT(blocked, 2 * 3 * 30 * 12 - 100) << "and leaves many free";
}

TEST_F(WayHullsTest, TiesPassedOverHullsAndHullsOffTheWaysAnswerAsTheManagersQueries)
{
    WriteMesh("planetoid", BallMesh(2000.0f));
    // The ways leave the origin along x, turned towards y.
    const Vector3 start;
    const Vector3 way(400.0f, 0.0f, 0.0f);
    const Vector3 axis(0.0f, 0.0f, 1.0f);
    const std::vector<Vector3> ends = Fan(start, way, axis);
    struct Scene
    {
        const char* name;
        std::vector<Vector3> rocks;
        // The rocks the queries pass over and the one the traces leave out, by index.
        std::vector<int> passedOver;
        int excluded;
    };
    const Scene scenes[] = {
        {"nothing about the ways", {{-300, -300, 0}, {0, 0, 600}}, {}, -1},
        // Two rocks at one distance from the end of the first way: the later one made comes first in
        // the layer and takes both the sphere and the trace.
        {"a tie", {{300, 3, 0}, {300, -3, 0}}, {}, -1},
        {"a tie whose first in the layer is passed over", {{300, 3, 0}, {300, -3, 0}}, {1}, -1},
        {"a tie whose later one in the layer is passed over", {{300, 3, 0}, {300, -3, 0}}, {0}, -1},
        {"a passed-over rock nearest, another behind it", {{380, 0, 0}, {200, 0, 0}}, {0}, -1},
        {"the excluded rock nearest, another behind it", {{380, 0, 0}, {200, 0, 0}}, {}, 0},
        {"a passed-over rock just behind another", {{300, 0, 0}, {290, 0, 0}}, {1}, -1},
        {"a rock only in a way end's sphere, past the end", {{405, 0, 0}}, {}, -1},
        {"rocks beside the fan, just out of the ways' reach and just in it",
         {{200, -2.5f, 0}, {200, -1.5f, 0}, {0, 0, 2.5f}, {0, 0, 1.5f}},
         {},
         -1},
        {"a rock inside the fan between two ways", {{300, 26, 0}}, {}, -1},
        {"a hull too large for the cells", {{0, 5000, 0}}, {}, -1},
    };
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        std::vector<BaseCarcass*> rocks;
        for (size_t i = 0; i < scene.rocks.size(); ++i)
        {
            const bool large = scene.rocks[i].y > 4000.0f;
            rocks.push_back(Make(scene.rocks[i], 10.0f, large ? "planetoid" : "rock"));
        }
        std::vector<BaseCarcass*> passedOver;
        for (int index : scene.passedOver)
            passedOver.push_back(rocks[static_cast<size_t>(index)]);
        const UniqID excluded = scene.excluded >= 0 ? rocks[static_cast<size_t>(scene.excluded)]->GetUniqID() : UniqID();
        for (const float radius : {0.5f, 1.0f, 40.0f})
        {
            SCOPED_TRACE(radius);
            ExpectSameAnswers(*m_collision, start, ends, radius, passedOver, excluded);
        }
        for (BaseCarcass* rock : rocks)
            delete rock;
    }
}
} // namespace
