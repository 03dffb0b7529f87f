#include "engine/OccluderGrid.h"

#include "core/Quaternion.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace
{
struct View
{
    Vector3 eye;
    Quaternion turn;
};

// The spheres the grid tries for the ray from the point (moved by the radius towards the eye) to
// the eye, and the spheres that ray may hit by the scene's own test: the first must hold the second.
void ExpectEveryHitTried(const OccluderGrid& grid, const std::vector<BoundingSphere>& spheres, const View& view,
                         const Vector3& point, float radius)
{
    const Vector3 toEye = view.eye - point;
    if (toEye.IsZero())
        return;
    const Vector3 direction = toEye.GetNormalized();
    const Vector3 start = point + direction * radius;
    std::set<int32_t> tried;
    EXPECT_FALSE(grid.AnyOnLine(point,
                                [&tried](int32_t i)
                                {
                                    EXPECT_TRUE(tried.insert(i).second) << "sphere " << i << " tried twice";
                                    return false;
                                }));
    for (int32_t i = 0; i < static_cast<int32_t>(spheres.size()); ++i)
    {
        if (spheres[static_cast<size_t>(i)].RayMayHit(start, direction))
        {
            EXPECT_TRUE(tried.count(i) == 1) << "sphere " << i << " on the ray from " << point.x << " "
                                             << point.y << " " << point.z << " was left out";
        }
    }
}

OccluderGrid Build(const std::vector<BoundingSphere>& spheres, const View& view)
{
    OccluderGrid grid;
    grid.Build(
        static_cast<int32_t>(spheres.size()),
        [&spheres](int32_t i) -> const BoundingSphere& { return spheres[static_cast<size_t>(i)]; }, view.eye,
        view.turn.GetAxisX(), view.turn.GetAxisY(), view.turn.GetAxisZ());
    return grid;
}
} // namespace

// Spheres in front of the eye, behind it, round its plane and holding it, small and far or large and
// near, against points in every direction: a ray that may hit a sphere always has it tried, under an
// eye at the origin looking along +z and under a turned eye far from the origin.
TEST(OccluderGridTest, EverySphereARayMayHitIsTried)
{
    const View views[] = {
        {{0.0f, 0.0f, 0.0f}, Quaternion()},
        {{5000.0f, -300.0f, 1200.0f}, Quaternion::FromAzimuthElevation(2.3f, -0.4f)},
    };
    for (const View& view : views)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> size(0.05f, 30.0f);
        const auto around = [&](float reach)
        { return view.eye + Vector3(unit(random), unit(random), unit(random)) * reach; };
        std::vector<BoundingSphere> spheres;
        for (int i = 0; i < 300; ++i)
            spheres.push_back({size(random), around(i % 3 == 0 ? 40.0f : 400.0f)});
        // Holding the eye; touching the eye's plane from in front; far and tiny straight ahead.
        spheres.push_back({10.0f, view.eye + Vector3(1.0f, 2.0f, 3.0f)});
        spheres.push_back({10.0f, view.eye + view.turn.GetAxisZ() * 10.0f + view.turn.GetAxisX() * 50.0f});
        spheres.push_back({0.01f, view.eye + view.turn.GetAxisZ() * 3000.0f});
        const OccluderGrid grid = Build(spheres, view);
        ASSERT_EQ(grid.GetCount(), static_cast<int32_t>(spheres.size()));

        for (int i = 0; i < 2000; ++i)
            ExpectEveryHitTried(grid, spheres, view, around(i % 2 == 0 ? 100.0f : 1000.0f),
                                i % 4 == 0 ? 5.0f : 0.0f);
        // Straight through the tiny far sphere, and points on the eye's plane (every sphere tried).
        ExpectEveryHitTried(grid, spheres, view, view.eye + view.turn.GetAxisZ() * 5000.0f, 0.0f);
        ExpectEveryHitTried(grid, spheres, view, view.eye + view.turn.GetAxisX() * 20.0f, 0.0f);
        ExpectEveryHitTried(grid, spheres, view, view.eye - view.turn.GetAxisY() * 500.0f, 0.0f);
    }
}

// The grid does what it is for: a ray through a crowd of small spheres off its line tries few of them.
TEST(OccluderGridTest, ARayTriesOnlyTheSpheresNearItsLine)
{
    std::vector<BoundingSphere> spheres;
    for (int x = -10; x <= 10; ++x)
        for (int y = -10; y <= 10; ++y)
            spheres.push_back({1.0f, {static_cast<float>(x) * 60.0f, static_cast<float>(y) * 60.0f, 200.0f}});
    const View view{{0.0f, 0.0f, 0.0f}, Quaternion()};
    const OccluderGrid grid = Build(spheres, view);
    int32_t tried = 0;
    const bool hit = grid.AnyOnLine({0.0f, 0.0f, 400.0f},
                                    [&](int32_t i)
                                    {
                                        ++tried;
                                        return spheres[static_cast<size_t>(i)].centre.x == 0.0f &&
                                               spheres[static_cast<size_t>(i)].centre.y == 0.0f;
                                    });
    EXPECT_TRUE(hit);
    EXPECT_LE(tried, 4);
    // The test stops at the first sphere that passes; no sphere passes: none is hit.
    EXPECT_FALSE(grid.AnyOnLine({0.0f, 0.0f, 400.0f}, [](int32_t) { return false; }));
}
