// A flight of three demo fighters in the demo mission of the game started on the demo data: its
// leader sent ahead, the wingmen following it into their formation places; and the script's name of
// the player's team.
#include "GameFixture.h"
#include "MissionEndLog.h"

#include "ai/AIParameters.h"
#include "ai/PilotAI.h"
#include "ai/WingmanStrategies.h"
#include "core/Console.h"
#include "forces/ShipFlight.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
class FlightRunTest : public GameFixture
{
protected:
    // The demo mission at 320 x 240, entered from the command line.
    void SetUp() override
    {
        PrepareFolder("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\n");
        WithoutIntroClips();
        ASSERT_NO_FATAL_FAILURE(StartRun());
        UseSteppedClock();
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        ASSERT_NO_FATAL_FAILURE(Frames(6));
        ASSERT_EQ(State(), kStateMission);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(TheGame().UpdateGame(), 1);
    }
    // A "fighter_std" at the position flown by the demo pilot.
    static ShipCarcass* Fighter(const char* pilot, const Vector3& position)
    {
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        if (ship == nullptr)
            return nullptr;
        ship->SetPosition(position, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        EXPECT_NE(ship->GetPilot(), nullptr) << pilot;
        return ship;
    }
    static bool IsFinite(const Vector3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
};

TEST_F(FlightRunTest, AFlightFollowsItsLeaderToThePointItWasSent)
{
    auto* flight = new ShipFlight();
    flight->AssignUID();
    flight->SetName("Alpha");
    std::vector<ShipCarcass*> ships;
    const char* pilots[] = {"Hero", "raider_ace", "raider_wing"};
    // Off to the side of the level's own ships, which would stand in the flight's way.
    for (int i = 0; i < 3; ++i)
    {
        ships.push_back(Fighter(pilots[i], Vector3(400.0f + 60.0f * static_cast<float>(i), 0.0f, 0.0f)));
        ASSERT_NE(ships.back(), nullptr);
        ASSERT_EQ(flight->AddShip(ships.back()), 1);
    }
    ShipCarcass* lead = ships[0];
    ASSERT_EQ(flight->GetLeaderShip(), lead);
    for (size_t i = 1; i < ships.size(); ++i)
        EXPECT_EQ(ships[i]->GetPilot()->GetAI()->GetStrategyClassID(), 113)
            << "wingmen act like their leader";

    const Vector3 point = lead->GetPosition() + lead->GetOrientation().GetAxisZ() * 300.0f;
    ASSERT_EQ(flight->MoveTo(point, 0), 1);
    for (int tick = 0; tick < 600; ++tick)
    {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        for (ShipCarcass* ship : ships)
            ASSERT_TRUE(IsFinite(ship->GetPosition()) && IsFinite(ship->GetPhysicsVelocity())) << tick;
    }

    EXPECT_EQ(lead->GetPilot()->GetAI()->GetStrategyClassID(), 110) << "the leader arrived and stands";
    EXPECT_LE((lead->GetPosition() - point).Length(), g_AIParameters->m_smallShipPositioningAccuracy);
    for (size_t i = 1; i < ships.size(); ++i)
    {
        Vector3 place;
        Vector3 velocity;
        flight->WhereIsMyPosition(ships[i], &place, &velocity);
        const PilotAI& ai = *ships[i]->GetPilot()->GetAI();
        ASSERT_EQ(ai.GetStrategyClassID(), 113);
        const Task* task = static_cast<const ActLikeMe*>(ai.GetCurrentStrategy())->GetCurrentTask();
        EXPECT_EQ(task != nullptr ? task->GetClassID().GetID() : -1, 132) << "it follows its leader";
        EXPECT_LE((ships[i]->GetPosition() - place).Length(), 2.0f * ships[i]->GetSize()) << pilots[i];
    }

    Root::GetConsole()->Execute(String("runscript \"LOG(PLAYER_TEAM)\""), 0, 1);
    const std::string log = Entries();
    EXPECT_NE(log.find("[ScriptSystem] Player"), std::string::npos) << log;
    // The level's own fight may have begun by then.
    EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
}
} // namespace
