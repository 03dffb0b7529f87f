/*
 * Checks how TimeManager turns uneven frame times into game ticks. Most tests drive it with a
 * ManualClock: they move the clock, call Update once per frame and compare the tick step, the
 * carried fraction and the totals. Frame time is clamped to 0.1 s and collected until a tick is
 * due, so short frames share a tick and a long one is consumed whole. The speed factor scales game
 * time only, never the ticks themselves. One test uses the real performance counter, with bounds
 * instead of exact values.
 */
#include "core/TimeManager.h"
#include "core/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float kTolerance = 1e-5f;
constexpr float kInterval = 1.0f / 30.0f;

// A clock the test moves by hand.
struct ManualClock
{
    // The start is far from zero, so a TimeManager that measured from zero instead of from an
    // earlier reading would see a huge first frame.
    double now = 1000.0;
    TimeManager::Clock Source()
    {
        // The function refers to this object, so the clock must outlive the TimeManager using it.
        // The tests declare it first for that reason.
        return [this] { return now; };
    }
};

// One frame and what Update should make of it: tickStep is the real time the tick consumes, 0 if
// none is due, and tickFraction is the carried time as a part of the interval.
struct Frame
{
    double seconds;
    bool due;
    float tickStep;
    float tickFraction;
};

struct TickCase
{
    std::string name;
    float speedFactor;
    std::vector<Frame> frames;
};

TEST(TimeManager, TickTable)
{
    // At 30 ticks the interval is about 0.0333 s. A frame of 0.02 gives a fraction of 0.02 /
    // 0.0333 = 0.6. A second one brings 0.04, so a tick takes 0.0333 and carries 0.00667, which is
    // 0.2. A frame of 2 s then counts as 0.1 and takes the carry with it: 0.10667 and a fraction
    // of 0.
    const TickCase cases[] = {
        // Fast frames: one interval per tick, the rest carried.
        {"frames of 0.02 s",
         1.0f,
         {{0.02, false, 0.0f, 0.6f},
          {0.02, true, kInterval, 0.2f},
          {0.02, false, 0.0f, 0.8f},
          {0.02, true, kInterval, 0.4f}}},
        {"frames of 0.005 s",
         1.0f,
         {{0.005, false, 0.0f, 0.15f},
          {0.005, false, 0.0f, 0.3f},
          {0.005, false, 0.0f, 0.45f},
          {0.005, false, 0.0f, 0.6f},
          {0.005, false, 0.0f, 0.75f},
          {0.005, false, 0.0f, 0.9f},
          {0.005, true, kInterval, 0.05f}}},
        // A slow frame is clamped to 0.1 s and consumes everything accumulated.
        {"a frame of 2 s", 1.0f, {{0.02, false, 0.0f, 0.6f}, {2.0, true, 0.12f, 0.0f}}},
        {"a frame just over the interval", 4.0f, {{0.04, true, 0.04f, 0.0f}}},
        {"paused",
         0.0f,
         {{0.02, false, 0.0f, 0.6f}, {0.02, true, kInterval, 0.2f}, {2.0, true, 0.10667f, 0.0f}}},
        {"double speed", 2.0f, {{0.02, false, 0.0f, 0.6f}, {0.02, true, kInterval, 0.2f}}},
    };
    for (const TickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        TimeManager time(clock.Source());
        time.Init(30.0f);
        // The factor 0 goes with mode 1 and the other factors with mode 0.
        time.SetSpeed(c.speedFactor == 0.0f ? 1 : 0, c.speedFactor);
        float realTime = 0.0f;
        float gameTime = 0.0f;
        int32_t ticks = 0;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            const Frame& frame = c.frames[i];
            clock.now += frame.seconds;
            EXPECT_EQ(time.Update(), frame.due);
            EXPECT_EQ(time.IsTickDue(), frame.due);
            EXPECT_NEAR(time.GetTickStep(), frame.tickStep, kTolerance);
            // With a factor of 0 this is 0 although ticks still fall due, so pausing stops game
            // time but not the ticks.
            EXPECT_NEAR(time.GetTickGameStep(), frame.tickStep * c.speedFactor, kTolerance);
            EXPECT_NEAR(time.GetTickFraction(), frame.tickFraction, 1e-4f);
            EXPECT_LT(time.GetTickFraction(), 1.0f);
            // Real time adds up the clamped frames, while game time below adds only what ticks
            // have consumed.
            realTime += frame.seconds > 0.1 ? 0.1f : float(frame.seconds);
            gameTime += frame.tickStep * c.speedFactor;
            ticks += frame.due ? 1 : 0;
        }
        EXPECT_NEAR(time.GetRealTime(), realTime, kTolerance);
        EXPECT_NEAR(time.GetGameTime(), gameTime, kTolerance);
        EXPECT_EQ(time.GetTickCount(), ticks);
        EXPECT_EQ(time.GetFrameCount(), int32_t(c.frames.size()));
    }
}

// Whatever the frame pattern, the ticks together cover the real time measured,
// so the game neither runs ahead of nor falls behind the wall clock.
TEST(TimeManager, TickStepsAddUpToRealTime)
{
    const std::vector<std::vector<double>> patterns = {
        {1.0 / 60.0},
        {0.005},
        {0.005, 0.013, 0.02, 0.031, 0.05, 0.0333},
        {0.02, 0.25, 0.01},
    };
    for (const std::vector<double>& pattern : patterns)
    {
        SCOPED_TRACE(testing::Message() << "first frame " << pattern.front());
        ManualClock clock;
        TimeManager time(clock.Source());
        time.Init(30.0f);
        double measured = 0.0;
        double tickSum = 0.0;
        // A long run makes a small error in each carry add up until it shows.
        for (int i = 0; i < 6000; ++i)
        {
            const double step = pattern[size_t(i) % pattern.size()];
            clock.now += step;
            measured += step > 0.1 ? 0.1 : step;
            time.Update();
            tickSum += time.GetTickStep();
            // The largest tick is a clamped frame of 0.1 plus a carry of less than one interval.
            EXPECT_LE(time.GetTickStep(), 0.1f + kInterval);
        }
        // Time still waiting for a tick is the fraction times the interval. Without it the sum
        // could fall short by almost a whole interval.
        EXPECT_NEAR(tickSum + time.GetTickFraction() * time.GetTickInterval(), measured, 1e-3);
        // Init leaves the speed factor at 1, so game time equals the sum of the tick steps.
        EXPECT_NEAR(time.GetGameTime(), tickSum, 1e-2);
    }
}

TEST(TimeManager, StartsAtTenTicksAndInitResets)
{
    ManualClock clock;
    TimeManager time(clock.Source());
    EXPECT_FLOAT_EQ(time.GetTickRate(), 10.0f);
    EXPECT_FLOAT_EQ(time.GetTickInterval(), 0.1f);
    // A tick counts as due before the first Update, and again after Init.
    EXPECT_TRUE(time.IsTickDue());
    EXPECT_FLOAT_EQ(time.GetSpeedFactor(), 1.0f);

    time.Init(30.0f);
    time.SetSpeed(2, 4.0f);
    for (int i = 0; i < 5; ++i)
    {
        clock.now += 0.05;
        time.Update();
    }
    // Makes sure that there is something to reset: each frame of 0.05 s is longer than the
    // interval and therefore ticks.
    EXPECT_GT(time.GetGameTime(), 0.0f);

    time.Init(30.0f);
    EXPECT_FLOAT_EQ(time.GetTickInterval(), 1.0f / 30.0f);
    EXPECT_EQ(time.GetSpeedMode(), 0);
    EXPECT_FLOAT_EQ(time.GetSpeedFactor(), 1.0f);
    EXPECT_EQ(time.GetTickCount(), 0);
    EXPECT_EQ(time.GetFrameCount(), 0);
    EXPECT_FLOAT_EQ(time.GetRealTime(), 0.0f);
    EXPECT_FLOAT_EQ(time.GetGameTime(), 0.0f);
    EXPECT_FLOAT_EQ(time.GetTickFraction(), 0.0f);
    EXPECT_TRUE(time.IsTickDue());

    // Init does not restart the clock: the time since the last update is the next frame.
    clock.now += 0.02;
    // 0.02 s is less than one interval, so the due state left by Init ends here.
    EXPECT_FALSE(time.Update());
    EXPECT_NEAR(time.GetFrameStep(), 0.02f, kTolerance);
}

TEST(TimeManager, ReadsThePerformanceCounterByDefault)
{
    // The frequency has to be set up before counter values can be turned into seconds, as the
    // division below does.
    ASSERT_TRUE(InitPerformanceFrequency());
    TimeManager time;
    time.Init(30.0f);
    // This reading comes after the TimeManager has been set up, so the frame measured by Update
    // covers at least the time slept.
    const int64_t before = GetPerformanceCounter();
    SleepMs(20);
    const double slept = double(GetPerformanceCounter() - before) / double(GetPerformanceFrequency());
    EXPECT_GE(slept, 0.02);
    time.Update();
    EXPECT_GE(time.GetFrameStep(), 0.02f);
    // The clamp keeps this true even if the machine is busy and the sleep takes much longer.
    EXPECT_LE(time.GetFrameStep(), 0.1f);
}
} // namespace
