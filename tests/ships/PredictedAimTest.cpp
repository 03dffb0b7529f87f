#include "ships/weapons/PredictedAim.h"

#include "core/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
struct Shot
{
    Vector3 target;
    Vector3 shooter;
    Vector3 targetVelocity;
    Vector3 shooterVelocity;
    float speed;
};

struct Solved
{
    AimSolution records[2];
};

Solved Solve(const Shot& shot)
{
    Solved solved;
    SolvePredictedAim(shot.target, shot.shooter, shot.targetVelocity, shot.shooterVelocity, shot.speed,
                      solved.records);
    return solved;
}

// Where the target is when the shot arrives, seen from where the shooter is then.
Vector3 Interception(const Shot& shot, float t)
{
    return (shot.target + shot.targetVelocity * t) - (shot.shooter + shot.shooterVelocity * t);
}
} // namespace

TEST(PredictedAim, ATargetAtRest)
{
    const Solved fast = Solve({{0, 0, 1000}, {}, {}, {}, 500});
    ASSERT_TRUE(fast.records[0].valid);
    ExpectVectorNear(fast.records[0].aim, {0, 0, 1000});
    EXPECT_FLOAT_EQ(fast.records[0].time, 2.0f);
    EXPECT_FALSE(fast.records[1].valid);

    // Moving together is at rest too.
    const Solved together = Solve({{0, 0, 1000}, {}, {5, 0, 0}, {5, 0.005f, 0}, 500});
    EXPECT_TRUE(together.records[0].valid);
    EXPECT_FLOAT_EQ(together.records[0].time, 2.0f);

    for (float speed : {0.0f, 0.01f})
    {
        const Solved still = Solve({{0, 0, 1000}, {}, {}, {}, speed});
        EXPECT_FALSE(still.records[0].valid || still.records[1].valid) << speed;
    }
}

TEST(PredictedAim, ACrossingTargetSlowerThanTheShotIsMet)
{
    const Shot shot{{0, 0, 1000}, {10, 20, 0}, {100, 0, 0}, {}, 500};
    const Solved solved = Solve(shot);
    const int chosen = ChooseAimSolution(solved.records);
    ASSERT_GE(chosen, 0);
    const AimSolution& record = solved.records[chosen];
    EXPECT_GT(record.time, 0.0f);
    ExpectVectorNear(record.aim, Interception(shot, record.time), 1e-3f);
    EXPECT_NEAR(record.aim.Length(), 500 * record.time, 0.01f);
}

TEST(PredictedAim, AShooterOnOrNearThePathMeetsTheTargetAlongIt)
{
    // A tail chase or a head-on pass: the shot runs along the target's path (or within a few
    // degrees of it), where it meets the target at x0 / (s - v) ahead or x0 / (s + v) coming.
    struct Case
    {
        const char* name;
        Vector3 shooter;
        Vector3 velocity;
        float time; // 0: no solution
    };
    const Case cases[] = {
        {"receding", {}, {0, 0, 100}, 1000.0f / 400.0f},
        {"approaching", {}, {0, 0, -100}, 1000.0f / 600.0f},
        {"receding, one unit off the path", {1, 0, 0}, {0, 0, 100}, 1000.0f / 400.0f},
        {"approaching, ten units off the path", {0, 10, 0}, {0, 0, -100}, 1000.0f / 600.0f},
        {"outrunning the shot", {}, {0, 0, 600}, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Shot shot{{0, 0, 1000}, c.shooter, c.velocity, {}, 500};
        const Solved solved = Solve(shot);
        const int chosen = ChooseAimSolution(solved.records);
        if (c.time == 0.0f)
        {
            EXPECT_EQ(chosen, -1) << c.name;
            continue;
        }
        ASSERT_GE(chosen, 0) << c.name;
        const AimSolution& record = solved.records[chosen];
        EXPECT_NEAR(record.time, c.time, 1e-3f) << c.name;
        ExpectVectorNear(record.aim, Interception(shot, record.time), 1e-2f);
        EXPECT_NEAR(record.aim.Length(), 500 * record.time, 0.05f) << c.name;
    }
}

TEST(PredictedAim, ATargetOutrunningTheShotFallsBackOnStraightLineTimes)
{
    // The path runs along x, 10 from the shooter; the target at 1000 per second, the shot at 10.
    struct Case
    {
        const char* name;
        float x0;
        int validRecord;
        float time;
    };
    const Case cases[] = {
        {"approaching", -100, 0, -100.0f / (-1000 - 10)},
        {"passed", 100, 1, 100.0f / (1000 - 10)},
    };
    for (const Case& c : cases)
    {
        const Shot shot{{c.x0, 0, 10}, {}, {1000, 0, 0}, {}, 10};
        const Solved solved = Solve(shot);
        EXPECT_FALSE(solved.records[1 - c.validRecord].valid) << c.name;
        ASSERT_TRUE(solved.records[c.validRecord].valid) << c.name;
        EXPECT_FLOAT_EQ(solved.records[c.validRecord].time, c.time) << c.name;
        ExpectVectorNear(solved.records[c.validRecord].aim, Interception(shot, c.time), 1e-4f);
    }
}

TEST(PredictedAim, ASlowRelativeSpeedTakesTheXAxisAsItsPath)
{
    // |Vr|^2 = 0.000625: the path is taken along x, where the target moves at 0.02, so the shot's
    // sine is 0.02 (with the true direction it would be 0.025 and the time 100.031).
    const Shot shot{{0, 0, 100}, {}, {0.02f, 0.015f, 0}, {}, 1};
    const Solved solved = Solve(shot);
    EXPECT_FALSE(solved.records[0].valid);
    ASSERT_TRUE(solved.records[1].valid);
    EXPECT_NEAR(solved.records[1].time, 100 / std::sqrt(1 - 0.02 * 0.02), 2e-3);
}

TEST(PredictedAim, ChoosingTakesTheEarliestTimeNotBelowZero)
{
    struct Case
    {
        bool valid0;
        float time0;
        bool valid1;
        float time1;
        int chosen;
    };
    const Case cases[] = {
        {true, 3, true, 2, 1}, {true, 2, true, 2, 0},    {false, 1, true, 5, 1}, {true, -1, true, 4, 1},
        {true, 0, true, 4, 0}, {false, 1, false, 1, -1}, {true, 4, false, 1, 0}, {true, -2, true, -1, -1},
    };
    for (const Case& c : cases)
    {
        const AimSolution records[2] = {{{}, c.time0, c.valid0}, {{}, c.time1, c.valid1}};
        EXPECT_EQ(ChooseAimSolution(records), c.chosen) << c.time0 << " " << c.time1;
    }
}

TEST(PredictedAim, RandomShotsMeetTheirTargets)
{
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> place(-1000, 1000);
    std::uniform_real_distribution<float> motion(-300, 300);
    std::uniform_real_distribution<float> speeds(1, 1000);
    int interceptions = 0;
    int fallbacks = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const Shot shot{{place(random), place(random), place(random)},
                        {place(random), place(random), place(random)},
                        {motion(random), motion(random), motion(random)},
                        {motion(random), motion(random), motion(random)},
                        speeds(random)};
        const Solved solved = Solve(shot);

        // The plane of the shot, in double: the target's distance along its path from the point
        // nearest the shooter, its speed along the path, and the shooter's distance from it.
        const Vector3 relative = shot.targetVelocity - shot.shooterVelocity;
        const double rx = relative.x, ry = relative.y, rz = relative.z;
        const double length = std::sqrt(rx * rx + ry * ry + rz * rz);
        const double ox = shot.target.x - shot.shooter.x, oy = shot.target.y - shot.shooter.y,
                     oz = shot.target.z - shot.shooter.z;
        const double x0 = (ox * rx + oy * ry + oz * rz) / length;
        const double d = std::sqrt(std::max(0.0, ox * ox + oy * oy + oz * oz - x0 * x0));
        const double s = shot.speed;
        const double discriminant = 4 * s * s * d * d + 4 * (s * x0 - length * d) * (s * x0 + length * d);
        // Cases near a branch boundary are decided by single-precision rounding.
        if (std::abs(discriminant) < 1e-3 * s * s * (d * d + x0 * x0))
            continue;
        // Meeting the target head-on, or catching it up from behind.
        const double straightLineTimes[2] = {x0 / (-length - s), x0 / (length - s)};
        for (int k = 0; k < 2; ++k)
        {
            const AimSolution& record = solved.records[k];
            if (!record.valid)
                continue;
            ASSERT_GE(record.time, 0.0f) << i;
            ExpectVectorNear(record.aim, Interception(shot, record.time), 1e-3f * (1 + record.aim.Length()));
            if (discriminant >= 0)
            {
                ++interceptions;
                EXPECT_NEAR(record.aim.Length(), s * record.time, 2e-3 * (1 + s * record.time)) << i;
            }
            else
            {
                ++fallbacks;
                EXPECT_NEAR(record.time, straightLineTimes[k], 1e-3 * (1 + straightLineTimes[k]))
                    << i << " " << k;
            }
        }
    }
    // Both branches were met often.
    EXPECT_GT(interceptions, 1000);
    EXPECT_GT(fallbacks, 100);
}
