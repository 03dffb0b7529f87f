/*
 * Pins the random sequence for given seeds, its range, and the order in which the vector helpers
 * use it up. Those helpers are checked by drawing the raw numbers, seeding again with the same
 * value and recomputing the result by hand, so a changed draw order would show.
 */
#include "core/Rand.h"
#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
std::vector<int> Draw(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Rand());
    return values;
}

TEST(Rand, SeedOneGivesTheKnownSequence)
{
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    SeedRand(1);
    EXPECT_EQ(Draw(10), expected);
    // A thread that never seeded starts from seed 1 as well.
    std::vector<int> fresh;
    // The generator's state belongs to the thread, so the seeding above has no effect here. The
    // join comes before fresh is read.
    std::thread([&fresh] { fresh = Draw(10); }).join();
    EXPECT_EQ(fresh, expected);
}

TEST(Rand, SameSeedSameSequence)
{
    SeedRand(12345);
    const std::vector<int> first = Draw(100);
    SeedRand(12345);
    EXPECT_EQ(Draw(100), first);
    SeedRand(12346);
    EXPECT_NE(Draw(100), first);
}

TEST(Rand, StaysWithinFifteenBits)
{
    SeedRand(7);
    // Each bound starts at the opposite end, so both must be reached by real draws.
    int lowest = kRandMax;
    int highest = 0;
    for (int i = 0; i < 1000000; ++i)
    {
        const int value = Rand();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandMax);
}

TEST(Rand, RandomVector3DrawsXThenYThenZ)
{
    SeedRand(99);
    const std::vector<int> draws = Draw(3);
    SeedRand(99);
    const Vector3 v = RandomVector3();
    // Maps a draw of 0 to -1 and one of 32767 to 1.
    EXPECT_FLOAT_EQ(v.x, draws[0] * 2.0f / 32767.0f - 1.0f);
    EXPECT_FLOAT_EQ(v.y, draws[1] * 2.0f / 32767.0f - 1.0f);
    EXPECT_FLOAT_EQ(v.z, draws[2] * 2.0f / 32767.0f - 1.0f);
    for (int i = 0; i < 10000; ++i)
    {
        const Vector3 w = RandomVector3();
        EXPECT_TRUE(std::fabs(w.x) <= 1.0f && std::fabs(w.y) <= 1.0f && std::fabs(w.z) <= 1.0f);
    }
}

TEST(Rand, RandomDirectionIsAUnitVectorFromAzimuthAndPolarAngle)
{
    SeedRand(5);
    const std::vector<int> draws = Draw(2);
    SeedRand(5);
    const Vector3 d = RandomDirection();
    // The full range of a draw covers one whole turn for the azimuth and half a turn for the polar
    // angle.
    const float azimuth = kTwoPi * draws[0] / 32767.0f;
    const float polar = kPi * draws[1] / 32767.0f;
    EXPECT_NEAR(d.x, std::sin(azimuth) * std::sin(polar), 1e-5f);
    EXPECT_NEAR(d.y, std::cos(polar), 1e-5f);
    EXPECT_NEAR(d.z, std::cos(azimuth) * std::sin(polar), 1e-5f);
    for (int i = 0; i < 10000; ++i)
        EXPECT_NEAR(RandomDirection().Length(), 1.0f, 1e-5f);
}
} // namespace
