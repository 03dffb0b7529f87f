// The mission state meets the player's team: a new mission gives each of the player's ships a
// flight of its own, a mission loaded from a save keeps the flights; the battle camera starts free
// unless the level gave it a mode.
#include "game/Game.h"
#include "game/states/StateMission.h"
#include "interface/GameInterface.h"
#include "tests/forces/PlayerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using MissionStateTest = PlayerFixture;

// The flights of the group by name, each with its ships' pilots, as "name:pilot,pilot".
std::vector<std::string> Flights(const ShipGroup& group)
{
    std::vector<std::string> flights;
    for (auto it = group.FlightsBegin(); it != group.FlightsEnd(); ++it)
    {
        auto* flight = static_cast<ShipFlight*>((*it)->Get());
        if (flight == nullptr)
            continue;
        std::string text = std::string(flight->GetName().GetString().c_str()) + ":";
        for (auto ship = flight->ShipsBegin(); ship != flight->ShipsEnd(); ++ship)
            text += std::string((*ship)->GetPilot()->GetName().GetString().c_str()) + ",";
        flights.push_back(text);
    }
    return flights;
}

TEST_F(MissionStateTest, ANewMissionGivesEachOfThePlayersShipsAFlightOfItsOwn)
{
    for (const bool restored : {true, false})
    {
        SCOPED_TRACE(restored ? "restored" : "new");
        m_group->DeleteAllFlights();
        m_group->RemoveEmptyFlights();
        FlightOf(*m_group, "Alpha", {Ship("lead"), Ship("wing"), Ship("third")});
        Root::GetGame()->m_restoredFromSave = restored ? 1 : 0;
        // Entered only: leaving would release the level with its teams.
        StateMission mission;
        mission.Enter();
        if (restored)
            EXPECT_EQ(Flights(*m_group), (std::vector<std::string>{"Alpha:lead,wing,third,"}));
        else
            EXPECT_EQ(Flights(*m_group),
                      (std::vector<std::string>{"Alpha:lead,", "Flight1:third,", "Flight2:wing,"}));
    }
}

TEST_F(MissionStateTest, TheBattleCameraStartsFreeUnlessTheLevelGaveItAMode)
{
    GameInterface* face = g_Root->Set(std::make_unique<GameInterface>());
    CameraModeController& cameras = face->GetCameraModes();
    ShipCarcass* lead = Ship("lead");
    FlightOf(*m_group, "Alpha", {lead});
    const struct
    {
        int32_t before, after;
    } cases[] = {{kCameraNone, kCameraFree}, {kCameraFollow, kCameraFollow}};
    for (const auto& c : cases)
    {
        cameras.SetCameraMode(kCameraNone, 0.0f, false, Quaternion::kIdentity);
        if (c.before == kCameraFollow)
            cameras.SetTarget(lead, 0.0f, false, Quaternion::kIdentity);
        ASSERT_EQ(cameras.GetMode(), c.before);
        StateMission mission;
        mission.Enter();
        EXPECT_EQ(cameras.GetMode(), c.after) << c.before;
        face->GetModes().Clear();
    }
}
} // namespace
