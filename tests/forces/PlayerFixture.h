#pragma once
// The player's team over the flight fixture: the root's team manager makes
// "Player" with "PlayerGroup", the demo's "CalculateExpPoints" is loaded, and
// a big ship with a hangar of two slots can fly in the flight "Mothership";
// interceptors can dock in it.

#include "FlightFixture.h"
#include "forces/GamePlayer.h"
#include "ships/hulls/BigCarcass.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <fstream>
#include <sstream>
#include <string>

class PlayerFixture : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShipValues big;
        big.values["mesh_name"] = "ball20";
        for (int& places : big.holder)
            places = 0;
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) +
                       Recording("ship10", "ball10", "120") + BigHullElement("BigShip", "bigship", big, "", 2, 2) +
                       ShipElement("Interceptor", "interceptor", Small()));
        std::ifstream file(std::string(KESTRANE_SOURCE_DIR) + "/data/Scripts/MapInitialization.script");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), text.str().c_str()), Lua4::kStatusOk);
        lua_settop(ScriptBase::GetState(), 0);
        m_teams = Root::GetTeamManager();
        ASSERT_NE(m_teams, nullptr);
        ASSERT_EQ(m_teams->InitPlayerTeam(), 1);
        m_player = m_teams->GetGamePlayer();
        ASSERT_NE(m_player, nullptr);
        m_group = m_player->FindGroup(GetPlayerGroupName());
        ASSERT_NE(m_group, nullptr);
    }

    // The values of a small ship of the ten-metre ball without places.
    static ShipValues Small()
    {
        ShipValues small;
        small.values["mesh_name"] = "ball10";
        for (int& places : small.holder)
            places = 0;
        return small;
    }
    // A big ship with a new pilot of the name.
    BigShip* NewBigShip(const char* pilotName)
    {
        auto* ship = static_cast<BigShip*>(m_modules->CreateCarcass("bigship"));
        EXPECT_NE(ship, nullptr);
        ship->AssignUID();
        ship->SetPilot(NewPilot(pilotName));
        return ship;
    }
    // The flight of the name in the group, made when missing, with the ships added.
    static ShipFlight* FlightOf(ShipGroup& group, const char* name, std::initializer_list<ShipCarcass*> ships)
    {
        ShipFlight* flight = group.GetOrCreateFlight(HashString(name));
        for (ShipCarcass* ship : ships)
            flight->AddShip(ship);
        return flight;
    }

    // The log's length now, and how often the text was logged since such a mark.
    size_t MarkLog() const { return m_folder.ReadFile("LOGfile.txt").size(); }
    int CountLogged(size_t mark, const std::string& text) const
    {
        const std::string log = m_folder.ReadFile("LOGfile.txt").substr(mark);
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    }

    TeamManager* m_teams = nullptr;
    GamePlayer* m_player = nullptr;
    ShipGroup* m_group = nullptr;
};

inline const char kNoPlayerGroup[] = "GamePlayer::GetGroup() - у игрока нет группы!\n";
