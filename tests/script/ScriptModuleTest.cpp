// The module and hold functions of the script API over the player's team with a
// mothership whose hold takes the inventory fixture's modules and ships: what
// each Inventory method stores, takes out or finds, its warnings, the counts and
// names it refuses, the hold of a big hull filled through its Carcass handle, and
// the mothership and docking functions.

#include "script/ScriptArgs.h"
#include "script/ScriptServiceModule.h"
#include "ships/hulls/FighterCarcasses.h"
#include "tests/script/HoldFixture.h"
#include "tests/script/ScriptCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using HoldEntries = std::vector<std::pair<std::string, int32_t>>;

class ScriptModuleTest : public ScriptCalls<HoldFixture>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScriptCalls::SetUp());
        ASSERT_NO_FATAL_FAILURE(DefineOutcome());
    }

    // The new log holds the text; for an empty text, no text of the hold or this API (building a
    // ship logs its missing textures).
    void ExpectHoldLog(const std::string& text) const
    {
        if (!text.empty())
            return ExpectLogged(text);
        for (const char* quiet : {"Inventory", "ScriptServiceModule"})
            EXPECT_EQ(NewLog().find(quiet), std::string::npos) << NewLog();
    }
    // Makes the global a handle of the class for the object.
    void Global(const char* name, int classIndex, const GameObject& object)
    {
        ScriptBase::PushScriptHandle(L(), classIndex, object.GetUniqID());
        lua_setglobal(L(), name);
    }
};

// One call on a fresh hold: the entries it leaves and the text it logs ("" for none).
struct HoldCase
{
    const char* chunk;
    HoldEntries entries;
    const char* log;
};

TEST_F(ScriptModuleTest, TheInventoryMethodsFillAndEmptyTheMothershipsHold)
{
    BigShip* mothership = Mothership();
    const HoldCase cases[] = {
        {"inv:AddModule('shield')", {{"shield", 1}}, ""},
        {"inv:AddModule('shield', 3)", {{"shield", 3}}, ""},
        {"inv:AddModule('shield', 2.9)", {{"shield", 2}}, ""},
        // The count is read only with exactly three arguments.
        {"inv:AddModule('shield', 3, 5)", {{"shield", 1}}, ""},
        // A count that truncates below 1 adds nothing.
        {"inv:AddModule('shield', 0)", {}, ""},
        {"inv:AddModule('shield', 0.9)", {}, ""},
        {"inv:AddModule('shield', -2)", {}, ""},
        {"inv:AddModule('shield', 'many')", {}, ""},
        {"inv:AddModule()", {}, "Warning! Inventory:AddModule has no params!"},
        {"inv.AddModule()", {}, "Warning! Inventory:AddModule has no params!"},
        // Names that are no text do nothing.
        {"inv:AddModule(nil, 2)", {}, ""},
        {"inv:AddModule({}, 2)", {}, ""},
        {"inv:AddModule(Vector3(1, 2, 3))", {}, ""},
        {"inv:AddModule('ghost')",
         {},
         "Inventory::AddModuleWithName: cannot create module with name = 'ghost'\n"},
        // A launcher's count is full loads of its ten rockets.
        {"inv:AddRocket('launcher')", {{"launcher", 10}}, ""},
        {"inv:AddRocket('launcher', 2)", {{"launcher", 20}}, ""},
        {"inv:AddRocket('launcher', 0)", {}, ""},
        {"inv:AddRocket()", {}, "Warning! Inventory:AddRocket has no params!"},
        {"inv:AddRocket(false)", {}, ""},
        // A ship is stripped: one entry per module kind, then the bare hull.
        {"inv:AddShip('fighter_std')", {{"gun_a", 2}, {"launcher", 10}, {"shield", 1}, {"testship", 1}}, ""},
        {"inv:AddShip('fighter_std', 1)", {}, "Warning! Inventory:AddShip has no params!"},
        {"inv:AddShip()", {}, "Warning! Inventory:AddShip has no params!"},
        {"inv:AddShip({})", {}, ""},
        {"inv:AddShip('ghost')",
         {},
         "Inventory::AddCarcassWithName: cannot create carcass with name = 'ghost'\n"},
        // One piece leaves, in any letter case.
        {"inv:AddModule('shield', 3) inv:DeleteModule('SHIELD')", {{"shield", 2}}, ""},
        {"inv:AddModule('shield', 3) inv:DeleteModule()", {{"shield", 3}}, ""},
        {"inv:AddModule('shield', 3) inv:DeleteModule(7)",
         {{"shield", 3}},
         "Inventory::RemoveModuleWithName: module with name '7' not found!\n"},
        {"inv:DeleteModule('ghost')",
         {},
         "Inventory::RemoveModuleWithName: module with name 'ghost' not found!\n"},
        // Two handles stand for the one hold.
        {"local a, b = GetInventory(), GetInventory() a:AddModule('shield') b:AddModule('shield', 2)",
         {{"shield", 3}},
         ""},
    };
    for (const HoldCase& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        mothership->SetInventory(std::make_unique<Inventory>());
        MarkLog();
        Run(std::string("local inv = GetInventory() ") + c.chunk);
        EXPECT_EQ(Entries(*mothership->GetInventory()), c.entries);
        ExpectHoldLog(c.log);
    }
}

TEST_F(ScriptModuleTest, IsExistFindsANameInAnyCaseAndTheCallsGiveTheirResults)
{
    Mothership();
    ASSERT_EQ(Lua4::DoString(L(), "inv = GetInventory()"), Lua4::kStatusOk);
    EXPECT_EQ(Run("return Outcome(inv.AddShip, inv, 'fighter_std')"), "none");
    const CallCase calls[] = {
        {"inv.AddModule, inv, 'shield', 2", "", "none"},
        {"inv.AddRocket, inv, 'launcher'", "", "none"},
        {"inv.DeleteModule, inv, 'gun_a'", "", "none"},
        {"inv.IsExist, inv, 'Shield'", "", "value"},
        {"inv.IsExist, inv, 'LAUNCHER'", "", "value"},
        {"inv.IsExist, inv, 'testship'", "", "value"},
        {"inv.IsExist, inv, 'gun_a'", "", "value"},
        {"inv.IsExist, inv, 'jammer'", "", "nil"},
        {"inv.IsExist, inv", "", "nil"},
        {"inv.IsExist, inv, {}", "", "nil"},
        {"GetInventory", "", "value"},
    };
    ExpectCalls(calls);
    EXPECT_EQ(Run("return inv:IsExist('SHIELD')"), "1");
    EXPECT_EQ(Run("return inv:IsExist('Gun_A')"), "1") << "one of the two guns left";
    EXPECT_EQ(Run("inv:DeleteModule('gun_a') return inv:IsExist('gun_a')"), "nil");

    // The handle: the Inventory class with the id 0, whose id is never read.
    EXPECT_EQ(Run("return inv.id"), "0");
    EXPECT_EQ(Run("return tostring(GetInventory() ~= GetInventory())"), "true");
    EXPECT_EQ(Run("local other = GetInventory() other.id = 12345 return other:IsExist('shield')"), "1");
    lua_settop(L(), 0);
    ASSERT_EQ(Lua4::DoString(L(), "return inv"), Lua4::kStatusOk);
    EXPECT_TRUE(ScriptArgs::HasClassTag(L(), 1, ScriptServiceModule::kClassInventory));
    lua_settop(L(), 0);
}

// Taking out the last piece hands out the stored module itself, which dies.
TEST_F(ScriptModuleTest, DeleteModuleKillsWhatItTakesOut)
{
    BigShip* mothership = Mothership();
    BaseModule* shield = m_modules->CreateModule("shield");
    ASSERT_NE(shield, nullptr);
    ASSERT_TRUE(mothership->GetInventory()->AddObject(shield, 1));
    shield->AddRef();
    Run("GetInventory():DeleteModule('shield')");
    EXPECT_TRUE(shield->IsDead());
    EXPECT_EQ(mothership->GetInventory()->GetItemCount(), 0);
    shield->Release();
}

// Without a mothership there is no hold: nothing is added, found or taken, and only the
// warnings of a wrong argument count are logged.
TEST_F(ScriptModuleTest, WithoutAMothershipTheMethodsDoNothing)
{
    // A big ship outside the flight "Mothership" is not the player's.
    BigShip* other = NewBigShip("raider");
    ASSERT_TRUE(other->GetInventory()->AddModuleWithName("shield", 1));
    const CallCase calls[] = {
        {"inv.AddModule, inv, 'shield', 2", "", "none"},
        {"inv.AddRocket, inv, 'launcher', 1", "", "none"},
        {"inv.AddShip, inv, 'fighter_std'", "", "none"},
        {"inv.DeleteModule, inv, 'shield'", "", "none"},
        {"inv.IsExist, inv, 'shield'", "", "nil"},
        {"inv.AddModule, inv", "Warning! Inventory:AddModule has no params!", "none"},
        {"inv.AddShip, inv, 'fighter_std', 2", "Warning! Inventory:AddShip has no params!", "none"},
    };
    ASSERT_EQ(Lua4::DoString(L(), "inv = GetInventory()"), Lua4::kStatusOk);
    ExpectCalls(calls);
    EXPECT_EQ(Entries(*other->GetInventory()), (HoldEntries{{"shield", 1}}));
    EXPECT_EQ(m_player->GetInventory(), nullptr);
}

TEST_F(ScriptModuleTest, CreateModuleGivesAModuleHandleOrLogsTheName)
{
    const CallCase calls[] = {
        {"CreateModule, 'shield'", "", "value"},
        {"CreateModule, 'ghost'", "ScriptServiceModule::CreateModule - error creating module ('ghost')",
         "none"},
        {"CreateModule, {}", "", "none"},
        {"CreateModule", "", "none"},
    };
    ExpectCalls(calls);

    lua_settop(L(), 0);
    ASSERT_EQ(Lua4::DoString(L(), "return CreateModule('SHIELD')"), Lua4::kStatusOk);
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(ScriptArgs::HasClassTag(L(), 1, ScriptServiceModule::kClassModule));
    auto* module = dynamic_cast<BaseModule*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L(), 1)));
    lua_settop(L(), 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::string(module->GetName().c_str()), "shield");
    EXPECT_EQ(Run("return CreateModule('shield').AddModule"), "nil") << "a module handle has no methods";
}

// A big hull's Carcass handle fills its own hold, a station's too; other hulls have none.
TEST_F(ScriptModuleTest, ABigHullsHandleFillsItsHold)
{
    BigShip* carrier = NewBigShip("raider");
    Station* station = NewStation();
    ASSERT_NE(station, nullptr);
    Global("carrier", kScriptClassCarcass, *carrier);
    Global("station", kScriptClassCarcass, *station);
    Global("fighter", kScriptClassCarcass, *MakeShip());

    const struct
    {
        const char* chunk;
        HoldEntries carrier;
        HoldEntries station;
        const char* log;
    } cases[] = {
        {"carrier:AddModuleToInventory('shield', 3)", {{"shield", 3}}, {}, ""},
        {"station:AddModuleToInventory('crate', 2.7)", {}, {{"crate", 2}}, ""},
        {"carrier:AddModuleToInventory('launcher', 2)", {{"launcher", 20}}, {}, ""},
        {"carrier:AddModuleToInventory('shield', 0)", {}, {}, ""},
        {"carrier:AddModuleToInventory('shield', -1)", {}, {}, ""},
        {"carrier:AddModuleToInventory('shield')", {}, {}, ""},
        {"carrier:AddModuleToInventory({}, 2)", {}, {}, ""},
        {"carrier:AddModuleToInventory('ghost', 2)",
         {},
         {},
         "Inventory::AddModuleWithName: cannot create module with name = 'ghost'\n"},
        {"fighter:AddModuleToInventory('shield', 2)", {}, {}, ""},
        // A hull never stacks: one ship whatever the count.
        {"station:AddShipToInventory('fighter_std', 3)",
         {},
         {{"gun_a", 2}, {"launcher", 10}, {"shield", 1}, {"testship", 1}},
         ""},
        {"carrier:AddShipToInventory({}, 1)", {}, {}, ""},
        {"carrier:AddShipToInventory('ghost', 1)",
         {},
         {},
         "Inventory::AddCarcassWithName: cannot create carcass with name = 'ghost'\n"},
        {"fighter:AddShipToInventory('fighter_std', 1)", {}, {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        carrier->SetInventory(std::make_unique<Inventory>());
        station->SetInventory(std::make_unique<Inventory>());
        MarkLog();
        Run(c.chunk);
        EXPECT_EQ(Entries(*carrier->GetInventory()), c.carrier);
        EXPECT_EQ(Entries(*station->GetInventory()), c.station);
        ExpectHoldLog(c.log);
    }
    EXPECT_EQ(Run("return carrier:ImBigShip()"), "1");
    EXPECT_EQ(Run("return station:ImBigShip()"), "nil");
    EXPECT_EQ(Run("return fighter:ImBigShip()"), "nil");
}

TEST_F(ScriptModuleTest, TheMothershipIsFoundAndThePlayersShipsDockIntoItsHangar)
{
    EXPECT_EQ(Run("return Outcome(GetPlayerMotherShip)"), "none") << "no mothership yet";
    BigShip* mothership = Mothership();
    auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
    ASSERT_NE(fighter, nullptr);
    fighter->SetPilot(NewPilot("ace"));
    FlightOf(*m_group, "Alpha", {fighter});

    lua_settop(L(), 0);
    ASSERT_EQ(Lua4::DoString(L(), "return GetPlayerMotherShip()"), Lua4::kStatusOk);
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(ScriptArgs::HasClassTag(L(), 1, kScriptClassCarcass));
    EXPECT_EQ(ScriptArgs::FindObject(ScriptArgs::HandleID(L(), 1)), mothership);
    lua_settop(L(), 0);
    EXPECT_EQ(Run("return GetPlayerMotherShip():ImBigShip()"), "1");

    EXPECT_EQ(Run("return Outcome(PlacePlayerShipsToHangar)"), "none");
    EXPECT_EQ(mothership->GetHangar()->IndexOf(fighter), 0);
    EXPECT_FALSE(fighter->IsActive());
}
} // namespace
