// The idle menu's frames: the pacer's sleeps on a clock the test moves, and which frames of the
// game are idle, in the game started on the demo data and driven by real input events.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "game/FramePacer.h"
#include "tests/engine/InputEvents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A frame as the pacer sees it: the seconds its work takes before it ends, and whether it is paced.
struct PacedFrame
{
    double work;
    bool paced;
};

// The sleeps the pacer asks over the frames, on a clock that moves only by the work and the sleeps.
std::vector<uint32_t> PacerSleeps(const std::vector<PacedFrame>& frames)
{
    double now = 100.0;
    std::vector<uint32_t> sleeps;
    FramePacer pacer([&now] { return now; },
                     [&now, &sleeps](uint32_t milliseconds)
                     {
                         sleeps.push_back(milliseconds);
                         now += milliseconds / 1000.0;
                     });
    for (const PacedFrame& frame : frames)
    {
        now += frame.work;
        pacer.EndFrame(frame.paced);
    }
    return sleeps;
}

TEST(FramePacerTest, PacedFramesSleepTheRestOfTheBudgetRoundedUp)
{
    const struct
    {
        const char* name;
        std::vector<PacedFrame> frames;
        std::vector<uint32_t> sleeps;
    } cases[] = {
        {"the first frame has no frame before it", {{0.010, true}}, {}},
        {"a quick frame waits out the budget", {{0.010, true}, {0.010, true}}, {24}},
        {"a frame longer than the budget goes on at once", {{0.010, true}, {0.040, true}}, {}},
        {"unpaced frames never wait", {{0.010, false}, {0.010, false}, {0.001, false}}, {}},
        {"the budget counts from an unpaced frame too", {{0.010, false}, {0.005, true}}, {29}},
        {"each paced frame counts from the end of the sleep before it",
         {{0.010, true}, {0.010, true}, {0.030, true}, {0.001, true}},
         {24, 4, 33}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PacerSleeps(c.frames), c.sleeps) << c.name;
}

TEST(FramePacerTest, PacedFramesComeAtMostThirtyASecond)
{
    double now = 0.0;
    int frames = 0;
    FramePacer pacer([&now] { return now; }, [&now](uint32_t milliseconds) { now += milliseconds / 1000.0; });
    for (; now < 10.0; ++frames)
    {
        now += 0.002;
        pacer.EndFrame(true);
    }
    EXPECT_LE(frames, 301);
    EXPECT_GE(frames, 290);
}

using IdleMenuRunTest = MenuRunFixture;

TEST_F(IdleMenuRunTest, TheMainMenuIsIdleUntilATickReadsInput)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_EQ(State(), kStateMainMenu);
    EXPECT_TRUE(TheGame().IsMenuIdle());

    const struct
    {
        const char* name;
        std::function<void()> input;
    } inputs[] = {
        {"a key going down", [] { InputEvents::Key(SDL_SCANCODE_LSHIFT, true); }},
        {"a key going up", [] { InputEvents::Key(SDL_SCANCODE_LSHIFT, false); }},
        {"the mouse moving", [] { InputEvents::Motion(3, -2); }},
        {"the wheel turning", [] { InputEvents::Wheel(1); }},
        {"a button going down", [] { InputEvents::Button(SDL_BUTTON_RIGHT, true); }},
        {"a button going up", [] { InputEvents::Button(SDL_BUTTON_RIGHT, false); }},
    };
    for (const auto& in : inputs)
    {
        in.input();
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_FALSE(TheGame().IsMenuIdle()) << in.name;
        // A key or button held without change is no input.
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_TRUE(TheGame().IsMenuIdle()) << "the tick after " << in.name;
    }
    EXPECT_EQ(State(), kStateMainMenu);
}

TEST_F(IdleMenuRunTest, TheLoopSleepsOutTheBudgetOfEachIdleMenuFrame)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_EQ(State(), kStateMainMenu);
    // Frames that take no time on the pacer's clock. The third sleep quits, which ends the loop in
    // the next frame; so do forty readings of the clock, should the frames not sleep.
    double now = 0.0;
    int readings = 0;
    std::vector<uint32_t> sleeps;
    const auto quit = [] { Root::GetConsole()->Execute("quit", 0, 1); };
    TheGame().SetFramePacer(FramePacer(
        [&now, &readings, quit]
        {
            if (++readings == 40)
                quit();
            return now;
        },
        [&now, &sleeps, quit](uint32_t milliseconds)
        {
            sleeps.push_back(milliseconds);
            now += milliseconds / 1000.0;
            if (sleeps.size() == 3)
                quit();
        }));
    TheGame().MainLoop();
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{34, 34, 34}));
    EXPECT_EQ(State(), kStateNone);
}

class IdleMissionRunTest : public DemoRunFixture
{
protected:
    void SetUp() override
    {
        StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n", "gr_init_resolution 320 240 32 0\n");
    }
};

TEST_F(IdleMissionRunTest, AMissionIsNeverIdle)
{
    ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(6));
    ASSERT_EQ(State(), kStateMission);
    EXPECT_FALSE(TheGame().IsMenuIdle());
}
} // namespace
