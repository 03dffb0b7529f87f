#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/GamePilot.h"
#include "pilots/SpecialTestClasses.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/ShipFixture.h"
#include "ships/hulls/FighterCarcasses.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PilotShipTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) +
                       ShipElement("Interceptor", "fighter", ShipValues()) +
                       ShipElement("SpaceCarcass", "rock_x", ShipValues()));
    }
    static GamePilot* NewPilot(const char* name)
    {
        auto* pilot = new GamePilot(name);
        pilot->AssignUID();
        return pilot;
    }
};

TEST_F(PilotShipTest, AShipAndItsPilotAreBoundBothWays)
{
    TestShip* first = MakeShip();
    TestShip* second = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    GamePilot* ace = NewPilot("ace");
    first->SetPilot(ace);
    EXPECT_EQ(first->GetPilot(), ace);
    EXPECT_EQ(ace->GetShip(), first);
    EXPECT_EQ(first->GetPilotUniqID(), ace->GetUniqID());
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInSpace);

    // Taking a pilot that flies another ship takes it off that ship first.
    second->SetPilot(ace);
    EXPECT_EQ(first->GetPilot(), nullptr);
    EXPECT_EQ(second->GetPilot(), ace);
    EXPECT_EQ(ace->GetShip(), second);

    // A new pilot replaces the old, who is left without a ship and in base.
    GamePilot* rookie = NewPilot("rookie");
    second->SetPilot(rookie);
    EXPECT_EQ(ace->GetShip(), nullptr);
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInBase);
    // A set state stays until the ship changes again.
    ace->SetLocationState(GamePilot::kLocationEjected);
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationEjected);
    first->SetPilot(ace);
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInSpace);

    // A dead ship or a dead pilot is let go of.
    second->Kill();
    EXPECT_EQ(rookie->GetShip(), nullptr);
    ace->Kill();
    EXPECT_EQ(first->GetPilot(), nullptr);
    GamePilot* late = NewPilot("late");
    late->Kill();
    first->SetPilot(late);
    EXPECT_EQ(first->GetPilot(), nullptr);
}

TEST_F(PilotShipTest, DockingAndLaunchingMoveThePilotBetweenBaseAndSpace)
{
    Interceptor* fighter = MakeHull<Interceptor>("fighter");
    GamePilot* ace = NewPilot("ace");
    fighter->SetPilot(ace);
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInSpace);
    fighter->OnDocked(MakeShip());
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInBase);
    fighter->OnLaunched();
    EXPECT_EQ(ace->GetLocationState(), GamePilot::kLocationInSpace);
}

// A pilot turns the ship's fire-rate percentages into a factor and lets the mission's hooks adjust
// its speed; without a hook the value reads 0, without a pilot no hook is asked.
TEST_F(PilotShipTest, APilotBringsTheHooksAndTheFireRateIntoTheShipsValues)
{
    TestShip* ship = MakeShip();
    ship->AddFireRateBonus(50.0f);
    EXPECT_EQ(ship->GetFireRateFactor(), 1.0f);
    EXPECT_EQ(ship->GetMaxSpeed(), 120.0f);
    ship->SetPilot(NewPilot("ace"));
    EXPECT_EQ(ship->GetFireRateFactor(), 1.5f);
    EXPECT_EQ(ship->ModifyRechargeTime(3.0f), 3.0f);
    EXPECT_EQ(ship->GetMaxSpeed(), 0.0f);
    ASSERT_EQ(
        Lua4::DoString(ScriptBase::GetState(), "function ModifyShipSteeringPower(p, v) return v * 2 end"),
        Lua4::kStatusOk);
    EXPECT_EQ(ship->GetSteeringPower(), 6.0f);
}

// A hook's answer that is no finite number never reaches the ship: the value stays as the hook
// found it, so no ship flies at a speed that is not a number.
TEST_F(PilotShipTest, AHooksAnswerThatIsNotFiniteLeavesTheShipsValueAsItWas)
{
    for (const char* answer : {"0/0", "1/0", "-1/0"})
    {
        SCOPED_TRACE(answer);
        const std::string hooks = std::string("function ModifyShipMaxSpeed(p, v) return ") + answer +
                                  " end function ModifyShipSteeringPower(p, v) return " + answer + " end";
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), hooks.c_str()), Lua4::kStatusOk);
        TestShip* ship = MakeShip();
        ship->SetPilot(NewPilot("ace"));
        EXPECT_EQ(ship->GetMaxSpeed(), 120.0f);
        EXPECT_EQ(ship->GetSteeringPower(), 3.0f);
    }
}

TEST_F(PilotShipTest, ADefendOrderFindsThePilotAndItsShip)
{
    TestShip* ship = MakeShip();
    GamePilot* ace = NewPilot("ace");
    const CommandDefend unknown(UniqID(999999));
    EXPECT_EQ(unknown.GetPilot(), nullptr);
    EXPECT_EQ(unknown.GetPilotShip(), nullptr);
    const CommandDefend defend(ace->GetUniqID());
    EXPECT_EQ(defend.GetPilot(), ace);
    EXPECT_EQ(defend.GetPilotShip(), nullptr);
    ship->SetPilot(ace);
    EXPECT_EQ(defend.GetPilotShip(), ship);
    // A ship as the named object is no pilot.
    EXPECT_EQ(CommandDefend(ship->GetUniqID()).GetPilot(), nullptr);
}

// The pilot's AI has the first word: what it takes never reaches the modules.
TEST_F(PilotShipTest, OrdersThePilotsAIRefusesGoToTheModules)
{
    TestShip* ship = MakeShip();
    auto* cannon = static_cast<TestBigGun*>(Fit(*ship, "cannon"));
    cannon->GetReceiver().Set(0x400000 | 0x2000);
    ship->SetPilot(NewPilot("ace"));
    CommandDefend taken;
    EXPECT_EQ(ship->OnCommand(&taken), 1);
    EXPECT_EQ(cannon->commands, 0);
    CommandAttackFrontalFail refused{UniqID(5)};
    EXPECT_EQ(ship->OnCommand(&refused), 1);
    EXPECT_EQ(cannon->commands, 1);
    ship->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

// The minimal record carries the ship by name with its own minimal record; loading makes the ship
// and binds the pilot.
TEST_F(PilotShipTest, TheMinimalRecordBringsTheShipBack)
{
    TestShip* ship = MakeShip();
    Fit(*ship, "cannon");
    Fit(*ship, "scanner");
    GamePilot* ace = NewPilot("ace");
    ship->SetPilot(ace);
    MemoryStream out(0);
    ASSERT_TRUE(ace->MinimalSaveState(out));
    const std::vector<unsigned char> record = Drain(out);

    GamePilot* copy = NewPilot("");
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->MinimalLoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    ShipCarcass* made = copy->GetShip();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, ship);
    EXPECT_EQ(made->GetPilot(), copy);
    EXPECT_EQ(MinimalRecord(*made), MinimalRecord(*ship));
    MemoryStream again(0);
    ASSERT_TRUE(copy->MinimalSaveState(again));
    EXPECT_EQ(Drain(again), record);
}

TEST_F(PilotShipTest, AMinimalRecordNamingNoShipLeavesNoShip)
{
    for (const char* name : {"rock_x", "unknown_hull"})
    {
        SCOPED_TRACE(name);
        GamePilot source("ace");
        MemoryStream out(0);
        ASSERT_TRUE(source.GameObject::SaveState(out));
        out.WriteInt32(0);
        out.WriteInt32(1);
        out.WriteString(name);
        GamePilot copy;
        MemoryStream in = StreamOf(Drain(out));
        EXPECT_FALSE(copy.MinimalLoadState(in));
        EXPECT_EQ(copy.GetShip(), nullptr);
    }
    // The rock was made and killed.
    const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        const auto* hull = dynamic_cast<BaseCarcass*>(link->item);
        EXPECT_TRUE(hull == nullptr || hull->IsDead());
    }
}

// The ship's full record names its pilot by id: a load binds the pilot named, and a record naming
// none or a pilot since dead leaves the ship without one, whatever pilot the ship was read with before.
TEST_F(PilotShipTest, TheShipsFullRecordBindsThePilotItNames)
{
    TestShip* ship = MakeShip();
    GamePilot* ace = NewPilot("ace");
    GamePilot* doomed = NewPilot("doomed");
    ship->SetPilot(ace);
    const std::vector<unsigned char> withAce = FullRecord(*ship);
    ship->SetPilot(doomed);
    const std::vector<unsigned char> withDoomed = FullRecord(*ship);
    ship->SetPilot(nullptr);
    const std::vector<unsigned char> withNone = FullRecord(*ship);
    doomed->Kill();
    GamePilot* rookie = NewPilot("rookie");
    ship->SetPilot(rookie);
    ASSERT_EQ(ship->GetPilot(), rookie);

    const struct
    {
        const char* step;
        const std::vector<unsigned char>& record;
        GamePilot* pilot;
    } loads[] = {
        {"names a live pilot", withAce, ace},
        {"names the pilot held", withAce, ace},
        {"names none", withNone, nullptr},
        {"names a dead pilot", withDoomed, nullptr},
        {"names a live pilot again", withAce, ace},
    };
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.step);
        ObjectLinkResolver resolver;
        MemoryStream in = StreamOf(load.record);
        EXPECT_TRUE(ship->LoadState(in));
        resolver.ResolveAll();
        EXPECT_EQ(ship->GetPilot(), load.pilot);
        EXPECT_EQ(ship->GetPilotUniqID(), load.pilot != nullptr ? load.pilot->GetUniqID() : UniqID());
    }
    EXPECT_EQ(FullRecord(*ship), withAce);
    // A ship's load binds only its own side; the pilots' records would bind theirs. Both sides let
    // go here, so that neither outlives the other holding it.
    rookie->SetShip(nullptr);
    ship->SetPilot(nullptr);
}

// The full record holds the ship by its id, bound after the load.
TEST_F(PilotShipTest, TheFullRecordKeepsTheShipsId)
{
    TestShip* ship = MakeShip();
    GamePilot* ace = NewPilot("ace");
    ship->SetPilot(ace);
    MemoryStream out(0);
    ASSERT_TRUE(ace->SaveState(out));
    std::vector<unsigned char> record = Drain(out);
    GamePilot copy;
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy.LoadState(in));
    resolver.ResolveAll();
    EXPECT_EQ(copy.GetShip(), ship);
    MemoryStream again(0);
    ASSERT_TRUE(copy.SaveState(again));
    EXPECT_EQ(Drain(again), record);
}
// A pilot's record read in place seats him in the ship and flight it names: his flights count their
// ships again and the forces count a change of sides, as when he takes a ship or joins a flight.
TEST_F(PilotShipTest, APilotsRecordReadInPlaceMovesTheSidesAndHisFlightsCounts)
{
    TestShip* ship = MakeShip();
    GamePilot* ace = NewPilot("ace");
    auto* flight = new ShipFlight();
    flight->AssignUID();
    flight->AddPilot(ace);
    ship->SetPilot(ace);
    ASSERT_EQ(flight->GetShipCount(), 1);
    MemoryStream out(0);
    ASSERT_TRUE(ace->SaveState(out));
    const std::vector<unsigned char> seated = Drain(out);
    ship->SetPilot(nullptr);
    ASSERT_EQ(flight->GetShipCount(), 0);
    // Found sound, so that the flight's stamp stands for its members.
    flight->RemoveDeadMembers();
    ASSERT_NE(flight->GetMembersStamp(), 0u);

    const uint64_t sides = GameTeam::GetSidesStamp();
    const uint64_t members = flight->GetMembersStamp();
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(seated);
    ASSERT_TRUE(ace->LoadState(in));
    resolver.ResolveAll();
    ASSERT_EQ(ace->GetShip(), ship);
    EXPECT_NE(GameTeam::GetSidesStamp(), sides);
    EXPECT_NE(flight->GetMembersStamp(), members);
    EXPECT_EQ(flight->GetShipCount(), 1);

    // Without a flight, before and after, the sides still note the change of ship.
    ace->SetShip(nullptr);
    flight->RemovePilot(ace);
    ASSERT_EQ(ace->GetFlight(), nullptr);
    MemoryStream alone(0);
    ASSERT_TRUE(ace->SaveState(alone));
    ace->SetShip(ship);
    const uint64_t sidesAlone = GameTeam::GetSidesStamp();
    ASSERT_TRUE(ace->LoadState(alone));
    resolver.ResolveAll();
    EXPECT_EQ(ace->GetShip(), nullptr);
    EXPECT_NE(GameTeam::GetSidesStamp(), sidesAlone);
    flight->Kill();
}
} // namespace
