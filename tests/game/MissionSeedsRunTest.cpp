// The demo mission loaded from the command line, as the program plays it headless, once per fixed
// seed of the generator: the script flies the hero to the beacon far ahead and the raiders attack
// him there. Left to itself the hero fights them alone and the mission is lost in most runs; with
// the orders the play notes give (every ship selected, sent after the raiders' leader and, once he
// is gone, after the next) it is won in most. Every run ends won or lost, once, with no error and
// no script error in its log. A few seeds run here; KESTRANE_MISSION_SEEDS=n plays the seeds 1 to
// n instead, of which at least three quarters (rounded down) must end as expected.
#include "MissionEndLog.h"
#include "MissionPlayFixture.h"

#include "core/Rand.h"
#include "core/TimeManager.h"
#include "forces/ShipFlight.h"
#include "game/MainINI.h"
#include "gui/GUIButton.h"
#include "interface/battle/GameWindow2.h"
#include "ships/hulls/ShipCarcass.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const char* const kWon = "level_0_01: mission won";
const char* const kLost = "level_0_01: mission lost";

class MissionSeedsRunTest : public MissionPlayFixture
{
protected:
    // The menus' small window is enough for a run no one looks at, and quicker to draw.
    MissionSeedsRunTest() { m_resolution = "320 240"; }

    static uint32_t SeedCount()
    {
        const char* asked = std::getenv("KESTRANE_MISSION_SEEDS");
        return asked != nullptr ? static_cast<uint32_t>(std::strtoul(asked, nullptr, 10)) : 2u;
    }

    // One run of the mission with the seed, without the profile's pauses, until its end line or ten
    // minutes of game time; the player's orders, when asked, come every ten seconds of the fight.
    // The run's log.
    std::string Play(uint32_t seed, bool orders)
    {
        // The command line names a level only in the debug mode.
        Root::Find<MainINI>()->m_debugMode = 1;
        EXPECT_NO_FATAL_FAILURE(StartGame("-loadlevel:level_0_01"));
        // The GUI's start seeds the generator from the machine's uptime, so the run's own seed
        // comes after it.
        SeedRand(seed);
        TheGame().GetUserProfileManager()->GetCurrent()->SetPauseSettingsEnabled(false);
        m_target = nullptr;
        float nextOrder = -1.0f;
        for (int i = 0; i < 30 * 60 * 10 && !Ended(); ++i)
        {
            Frames(1);
            const float now = Root::GetTimeManager()->GetGameTime();
            if (orders && nextOrder < 0.0f && Entries().find("level_0_01: raiders attack") != std::string::npos)
                nextOrder = now + 2.0f;
            if (nextOrder >= 0.0f && now >= nextOrder)
            {
                OrderTheAttack();
                nextOrder += 10.0f;
            }
        }
        m_endedAt = Root::GetTimeManager()->GetGameTime();
        return Entries();
    }

    // The play notes' orders: when the raider the player's ships were sent after is gone (or none
    // was yet), every ship of the player's selected and a right click on the raiders' entry in the
    // flight bar, which sends them after the raiders' leader.
    void OrderTheAttack()
    {
        ShipCarcass* leader = nullptr;
        for (const char* pilot : {"raider_ace", "raider_wing", "sentry_pilot"})
            if (ShipCarcass* ship = ShipOf(pilot); leader == nullptr && ship != nullptr && !ship->IsDead())
                leader = ship->GetFlight() != nullptr ? ship->GetFlight()->GetLeaderShip() : nullptr;
        if (leader == nullptr || leader == m_target)
            return;
        if (SendAllAfter(leader->GetFlight()))
            m_target = leader;
    }

    bool Ended() const
    {
        const std::string log = Entries();
        return log.find(kWon) != std::string::npos || log.find(kLost) != std::string::npos;
    }

    static size_t Count(const std::string& log, const char* line)
    {
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    // Plays every seed, with or without the orders; each ends once and without a fault, and at
    // least three quarters of them (rounded down) end with the expected line.
    void ExpectMostSeedsEnd(bool orders, const char* expected)
    {
        const uint32_t seeds = SeedCount();
        uint32_t asExpected = 0;
        for (uint32_t seed = 1; seed <= seeds; ++seed)
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            if (seed > 1)
                Restart();
            const std::string log = Play(seed, orders);
            EXPECT_EQ(Count(log, kWon) + Count(log, kLost), 1u) << log;
            EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
            const bool won = Count(log, kWon) != 0;
            asExpected += Count(log, expected) != 0 ? 1u : 0u;
            std::cout << "[          ] seed " << seed << ": " << (won ? "won" : Count(log, kLost) ? "lost" : "no end")
                      << " at " << m_endedAt << " s\n";
        }
        std::cout << "[          ] " << asExpected << " of " << seeds << " as expected\n";
        EXPECT_GE(asExpected, seeds * 3 / 4) << asExpected << " of " << seeds;
    }

    ShipCarcass* m_target = nullptr;
    float m_endedAt = 0.0f;
};

TEST_F(MissionSeedsRunTest, WithoutInputTheHeroFightsAloneAndMostSeedsAreLost)
{
    ExpectMostSeedsEnd(false, kLost);
}

// The orders click on the battle screen's flight bar, which is laid out for the game's own size.
class MissionSeedsOrdersRunTest : public MissionSeedsRunTest
{
protected:
    MissionSeedsOrdersRunTest() { m_resolution = "800 600"; }
};

TEST_F(MissionSeedsOrdersRunTest, WithThePlayNotesOrdersMostSeedsAreWon)
{
    ExpectMostSeedsEnd(true, kWon);
}
} // namespace
