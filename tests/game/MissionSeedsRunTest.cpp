// The demo mission loaded from the command line and left to itself, as the program plays it headless,
// once per fixed seed of the generator: the script flies the hero's flight to the beacon, the
// raiders attack there and the pilots' AI ends the fight. Every run ends won or lost, once, with
// no error and no script error in its log, whichever pilot dies first. A few seeds run here;
// KESTRANE_MISSION_SEEDS=n plays the seeds 1 to n instead.
#include "MissionEndLog.h"
#include "MissionPlayFixture.h"

#include "core/Rand.h"
#include "game/MainINI.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const char* const kEnds[] = {"level_0_01: mission won", "level_0_01: mission lost"};

class MissionSeedsRunTest : public MissionPlayFixture
{
protected:
    // The menus' small window is enough for a run no one looks at, and quicker to draw.
    MissionSeedsRunTest() { m_resolution = "320 240"; }

    // One run of the mission with the seed, without the profile's pauses, until its end line or ten
    // minutes of game time; the run's log.
    std::string Play(uint32_t seed)
    {
        // The command line names a level only in the debug mode.
        Root::Find<MainINI>()->m_debugMode = 1;
        EXPECT_NO_FATAL_FAILURE(StartGame("-loadlevel:level_0_01"));
        // The GUI's start seeds the generator from the machine's uptime, so the run's own seed
        // comes after it.
        SeedRand(seed);
        TheGame().GetUserProfileManager()->GetCurrent()->SetPauseSettingsEnabled(false);
        for (int i = 0; i < 30 * 60 * 10 && !Ended(); ++i)
            Frames(1);
        return Entries();
    }

    bool Ended() const
    {
        const std::string log = Entries();
        return log.find(kEnds[0]) != std::string::npos || log.find(kEnds[1]) != std::string::npos;
    }

    static size_t Count(const std::string& log, const char* line)
    {
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(MissionSeedsRunTest, EverySeedEndsWonOrLostWithoutAFault)
{
    const char* asked = std::getenv("KESTRANE_MISSION_SEEDS");
    const uint32_t seeds = asked != nullptr ? static_cast<uint32_t>(std::strtoul(asked, nullptr, 10)) : 2u;
    for (uint32_t seed = 1; seed <= seeds; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (seed > 1)
            Restart();
        const std::string log = Play(seed);
        EXPECT_EQ(Count(log, kEnds[0]) + Count(log, kEnds[1]), 1u) << log;
        EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
        std::cout << "[          ] seed " << seed << ": " << (Count(log, kEnds[0]) != 0 ? "won" : "lost")
                  << "\n";
    }
}
} // namespace
