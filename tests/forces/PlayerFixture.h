#pragma once
// The player's team over the flight fixture: the root's team manager makes
// "Player" with "PlayerGroup", the demo's "CalculateExpPoints" is loaded, and
// a big ship of the tests' own class (under the class of big ships) can fly in
// the flight "Mothership".

#include "FlightFixture.h"
#include "forces/GamePlayer.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <fstream>
#include <sstream>
#include <string>

// A ship that counts as a big ship, so it can be the player's mothership.
class TestBigShip final : public ShipCarcass
{
public:
    static constexpr int32_t kId = 9972;
    TestBigShip() : ShipCarcass("TestBigShip") { SetVariableName("TestBigShip"); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }
    // A kind of BigShip (5) and of BigCarcass (4), the classes between it and the ship.
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || id == ClassID(5) || id == ClassID(4) || ShipCarcass::IsKindOf(id);
    }
};
// The big ships' classes are not registered, so the registry knows it as a ship.
inline const ClassRegistrar kTestBigShipRow(TestBigShip::kId, "TestBigShip", 3);
inline const ClassFactoryRegistrar kTestBigShipCreator(ClassID(TestBigShip::kId), &CreateNew<TestBigShip>);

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
                       Recording("ship10", "ball10", "120") + ShipElement("TestBigShip", "bigship", big));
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

    // A big ship with a new pilot of the name.
    TestBigShip* BigShip(const char* pilotName)
    {
        auto* ship = static_cast<TestBigShip*>(m_modules->CreateCarcass("bigship"));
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
