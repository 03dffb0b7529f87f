// The demo level's mission triggers in the running game: the hint after seven
// seconds of game time, the beacon it arms, and the quest the beacon completes,
// on frames of 1/16 s so that 48 ticks make one trigger period of 3 s.
#include "MenuRunFixture.h"
#include "MissionEndLog.h"

#include "core/Rand.h"
#include "forces/DiplomacyManager.h"
#include "forces/QuestList.h"
#include "forces/WellKnownNames.h"
#include "interface/GameInterface.h"
#include "tests/interface/ScreenLogWindow.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
class TriggerRunTest : public DemoRunFixture
{
protected:
    // The demo level started from the command line at 320 x 240 without the intro clips.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                          "gr_init_resolution 320 240 32 0\n"));
        // Whole seconds and sixteenths add up exactly.
        m_now = std::ceil(m_now);
        m_step = 0.0625;
        Root::GetGameInterface()->GetWindows().SetCreator(
            GW_GAMEWINDOW2, [this] { return std::make_unique<ScreenLogWindow>(m_screenLog); });
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        // The GUI's start seeds the generator from the machine's uptime: a fixed seed instead, so
        // that the fight the beacon starts runs the same way each time.
        SeedRand(1);
        ASSERT_NO_FATAL_FAILURE(SelectTester());
        for (int frame = 0; frame < 600 && TheGame().GetSession() == nullptr; ++frame)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NE(TheGame().GetSession(), nullptr);
        // The tick that made the session polled already.
        m_ticks = GameTicked() ? 1 : 0;
    }

    // Whether the last frame ran a tick of game time (of 1/16 s, give or take the clock's rounding).
    static bool GameTicked()
    {
        const TimeManager* time = Root::GetTimeManager();
        if (!time->IsTickDue() || time->GetTickGameStep() == 0.0f)
            return false;
        EXPECT_NEAR(time->GetTickGameStep(), 0.0625f, 1e-5f);
        return true;
    }
    // Runs frames until the log holds the line or the game ticks since the first session reach the
    // limit; the game tick at which the line appeared, 0 when it did not.
    int TickWhenLogged(const std::string& line, int limit)
    {
        while (m_ticks < limit)
        {
            const size_t at = Entries().find(line);
            if (at != std::string::npos)
                return m_ticks;
            Frames(1);
            m_allTicks += Root::GetTimeManager()->IsTickDue() ? 1 : 0;
            if (GameTicked())
                ++m_ticks;
        }
        return Entries().find(line) != std::string::npos ? m_ticks : 0;
    }
    static size_t Count(const std::string& text, const std::string& line)
    {
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    std::vector<std::string> m_screenLog;
    // Ticks of game time since the first session began (the trigger poll's time runs on from the
    // menu's session into the level's), and every tick, paused or not.
    int m_ticks = 0;
    int m_allTicks = 0;
};

constexpr const char* kHint = "[ScriptSystem] level_0_01: hint shown";
constexpr const char* kBeacon = "[ScriptSystem] level_0_01: beacon reached by a pilot of Player";

TEST_F(TriggerRunTest, TheHintComesAtTheThirdPollAndThePlayersShipsThenReachTheBeacon)
{
    EXPECT_EQ(TickWhenLogged(kHint, 48 * 10), 144) << "game time 9.0";
    const int beacon = TickWhenLogged(kBeacon, 30 * 16);
    ASSERT_GT(beacon, 144);
    // At a poll: the clock keeps its time as a float, so later ticks drift from 1/16 s by a few
    // millionths and a poll may come a tick late.
    EXPECT_LE(beacon % 48, 1) << "at a poll " << beacon;
    RecordProperty("beacon_tick", beacon);
    TickWhenLogged("no such line", beacon + 48 * 3);

    const std::string log = Entries();
    // The raiders are neutral until the beacon, which sets them at war with the player's group.
    ExpectInOrder(log, {"[ScriptSystem] level_0_01: R1 3 ships, relation 0",
                        "[ScriptSystem] level_0_01: triggers armed", kHint, kBeacon});
    EXPECT_EQ(Count(log, kHint), 1u);
    EXPECT_EQ(Count(log, kBeacon), 1u);
    EXPECT_EQ(log.find("[ScriptError]"), std::string::npos) << log;
    // The fight has begun by then.
    EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
    EXPECT_EQ(Root::GetDiplomacyManager()->GetRelation(GetPlayerGroupName(), HashString("RaiderGroup")),
              kRelationWar);
    const Quest* quest = TheGame().GetQuestList()->FindQuest("q_beacon");
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->state, Quest::kDone);
    // The beacon's objective is completed and the raiders' follows it.
    ASSERT_GE(m_screenLog.size(), 2u);
    EXPECT_NE(m_screenLog[m_screenLog.size() - 2].find("completed"), std::string::npos) << m_screenLog.back();
    EXPECT_NE(m_screenLog.back().find("Destroy the raiders"), std::string::npos) << m_screenLog.back();
}

TEST_F(TriggerRunTest, APauseHoldsTheTimerForItsTicks)
{
    ASSERT_EQ(TickWhenLogged(kHint, 96), 0);
    const int secondPoll = m_allTicks;
    TheGame().PushPause(0);
    while (m_allTicks < secondPoll + 300)
    {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_FALSE(GameTicked());
        m_allTicks += Root::GetTimeManager()->IsTickDue() ? 1 : 0;
    }
    TheGame().PopPause();
    EXPECT_EQ(Entries().find(kHint), std::string::npos);
    EXPECT_EQ(TickWhenLogged(kHint, 48 * 10), 144);
    EXPECT_EQ(m_allTicks - secondPoll, 300 + 48) << "the hint 300 ticks later";
}
} // namespace
