// The demo mission played twice in one process on the same fixed ticks, seed and clicks: once as
// fast as the machine runs it and once with the wall clock running well ahead of the game's. Every
// ship must stand at the same place, and the radio message of the raiders' leader must show, at
// every sample: nothing a game tick decides may hang on how much real time has passed (a voice's
// end, a click's wait, a thread's pace, the generator's seed).
#include "MissionPlayFixture.h"

#include "core/PerformanceCounter.h"
#include "core/Rand.h"
#include "forces/ShipFlight.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "interface/battle/FlightBar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kPilots[] = {"Hero", "Wing1", "Wing2", "raider_ace", "raider_wing", "sentry_pilot"};
// Ticks between two samples of the ships' places.
constexpr int kSampleEvery = 5;
// Ticks of the fight after the last order.
constexpr int kFightTicks = 300;

class MissionDeterminismTest : public MissionPlayFixture
{
protected:
    // One run of the mission from the main menu to the fight's last tick, sleeping the given
    // milliseconds after every frame; the samples of the ships' places, one line each.
    std::vector<std::string> Play(uint32_t sleepMs)
    {
        m_sleepMs = sleepMs;
        m_frame = 0;
        m_samples.clear();
        EXPECT_NO_FATAL_FAILURE(PlayMission());
        return m_samples;
    }

private:
    // From the menu's tutorial item through the beacon, the contact and the orders of the won run
    // into the fight.
    void PlayMission()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        EnterTutorial();
        ASSERT_EQ(State(), kStateMission);
        ASSERT_GE(FramesUntilLogged("level_0_01: intro ended", 200), 0);
        if (Windows().GetTopKind() == GW_HINTBOX)
            Windows().PopTop(false);

        // Both wings selected by their pilots' entries and sent towards the beacon.
        ClickEntry("Wing1");
        InputEvents::Key(SDL_SCANCODE_LSHIFT, true);
        ClickEntry("Wing2");
        InputEvents::Key(SDL_SCANCODE_LSHIFT, false);
        Vector3 pixels;
        ASSERT_TRUE(TurnUntilOnScreen([] { return kBeaconPoint; }, pixels));
        PointAt(pixels);
        Click(SDL_BUTTON_RIGHT);

        // The contact pauses the game; the real-time button resumes it.
        bool contact = false;
        for (int i = 0; i < 30 * 60 && !(contact && Logged("level_0_01: raiders attack")); ++i)
        {
            Frames(1);
            if (!contact && TheGame().GetTimeSpeed() == 0)
            {
                contact = true;
                ClickOn(Part<GUIButton>("btReal"));
            }
        }
        ASSERT_TRUE(contact);
        ASSERT_TRUE(Logged("level_0_01: raiders attack"));

        // The orders, given in the pause: Wing1 by "A" and a click on the raiders' leader, Wing2
        // by the flight bar's right click on the raiders' entry; then the fight at four times the
        // speed.
        ClickOn(Part<GUIButton>("btPause"));
        DoubleClickEntry("Wing1");
        ShipCarcass* leader = ShipOf("raider_ace");
        ASSERT_NE(leader, nullptr);
        ASSERT_TRUE(TurnUntilOnScreen([leader] { return leader->GetPosition(); }, pixels));
        Tap(SDL_SCANCODE_A);
        PointAt(pixels);
        Frames(15);
        Click(SDL_BUTTON_LEFT);
        ClickEntry("Wing2");
        FlightBar& bar = *Screen()->GetFlightBar();
        for (int32_t i = 0; i < bar.GetEntryCount(); ++i)
            if (bar.GetEntry(i)->GetFlight() == leader->GetFlight())
                ClickOn(bar.GetEntry(i)->GetPanel(), SDL_BUTTON_RIGHT);
        ClickOn(Part<GUIButton>("btTimeSpeed4x"));
        ASSERT_EQ(TheGame().GetTimeSpeed(), 3);
        Frames(kFightTicks);
    }

    bool Logged(const char* line) const { return Entries().find(line) != std::string::npos; }

    // The run's sleep, and every kSampleEvery-th frame the ships' places, exact to the bit, and
    // whether the radio message shows.
    void AfterFrame() override
    {
        if (m_sleepMs != 0)
            SleepMs(m_sleepMs);
        if (++m_frame % kSampleEvery != 0)
            return;
        std::string line = "frame " + std::to_string(m_frame);
        char place[96];
        for (const char* pilot : kPilots)
        {
            const ShipCarcass* ship = ShipOf(pilot);
            if (ship == nullptr || ship->IsDead())
            {
                line += std::string(" ") + pilot + " gone";
                continue;
            }
            const Vector3 at = ship->GetPosition();
            std::snprintf(place, sizeof(place), " %s (%a %a %a)", pilot, at.x, at.y, at.z);
            line += place;
        }
        const GUIVisual* radio = Screen() != nullptr ? Part<GUIVisual>("pPilotInfo") : nullptr;
        if (radio != nullptr && radio->IsShown())
            line += " radio";
        m_samples.push_back(line);
    }

    uint32_t m_sleepMs = 0;
    int m_frame = 0;
    std::vector<std::string> m_samples;
};

TEST_F(MissionDeterminismTest, TheShipsFlyTheSameWhateverTheWallClockDoes)
{
    const std::vector<std::string> flatOut = Play(0);
    ASSERT_FALSE(HasFailure());
    Restart();
    // Flat out, the game's ticks run faster than the wall clock on an idle machine; 25 ms more a
    // frame bring the wall clock level with them or ahead.
    const std::vector<std::string> slowed = Play(25);
    ASSERT_FALSE(HasFailure());
    // The raiders' leader speaks at the beacon, and his voice ends before the fight's last tick.
    EXPECT_TRUE(std::any_of(flatOut.begin(), flatOut.end(),
                            [](const std::string& line) { return line.find(" radio") != std::string::npos; }));
    ASSERT_FALSE(flatOut.empty());
    EXPECT_EQ(flatOut.back().find(" radio"), std::string::npos);
    ASSERT_EQ(flatOut.size(), slowed.size());
    for (size_t i = 0; i < flatOut.size(); ++i)
        ASSERT_EQ(flatOut[i], slowed[i]) << "the first sample that differs";
}
} // namespace
