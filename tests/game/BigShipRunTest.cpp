// The demo's mothership and station in the game started on the demo data: the mothership's panel
// leads the pilot strip; a raider destroyed ejects his pilot in a rescue pod that the mothership's
// tractor beam takes on board; at the win the fighters dock in the mothership's hangar, re-armed
// from its hold, while the corvette stays out, and its launch button sends them out again; the
// station blown up scatters part of its hold.
#include "MissionPlayFixture.h"

#include "core/TimeManager.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "gui/GUIButton.h"
#include "gui/GUIScreenLog.h"
#include "interface/battle/PilotPanel.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/Inventory.h"
#include "ships/RescuePodModule.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/weapons/RocketModule.h"

#include <string>
#include <vector>

namespace
{
class BigShipRunTest : public MissionPlayFixture
{
protected:
    // The tutorial until its intro has ended and the hint is read.
    void EnterTheMission()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        EnterTutorial();
        ASSERT_EQ(State(), kStateMission);
        ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended", 200), 0);
        if (Windows().GetTopKind() == GW_HINTBOX)
            Windows().PopTop(false);
    }
    static GamePlayer& Player() { return *Root::GetTeamManager()->GetGamePlayer(); }
    // The holders of the live rescue pods carrying the pilot.
    static std::vector<NullCarcass*> PodsOf(const GamePilot* pilot)
    {
        return LiveObjects<NullCarcass>(
            [pilot](NullCarcass& holder)
            {
                auto* pod = dynamic_cast<RescuePodModule*>(holder.GetModule());
                return pod != nullptr && pod->GetPilot() == pilot;
            });
    }
    // The count of the hold's entry of that name; 0 without one.
    static int32_t HoldCount(const char* name)
    {
        const Inventory* hold = Player().GetInventory();
        const int index = hold != nullptr ? hold->FindByName(name) : -1;
        return index >= 0 ? hold->GetItem(index)->GetCount() : 0;
    }
    // Whether a line of the battle screen's log begins with the text.
    static bool ScreenLogHas(const std::string& text)
    {
        const auto* log = dynamic_cast<GUIScreenLog*>(Screen()->GetRoot()->FindChild("logMainInfo", true));
        for (int32_t i = 0; log != nullptr && i < log->GetMessageCount(); ++i)
            if (std::string(log->GetMessageText(i).c_str()).starts_with(text))
                return true;
        return false;
    }
    static void RunLua(const char* chunk)
    {
        ASSERT_EQ(Lua4::DoString(GetLuaState(), chunk), Lua4::kStatusOk) << chunk;
    }
};

TEST_F(BigShipRunTest, TheMothershipTakesAPodOnBoardAndItsFightersHomeAtTheWin)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheMission());
    ShipCarcass* mothership = ShipOf("Captain");
    ASSERT_NE(mothership, nullptr);
    EXPECT_EQ(Player().GetMothership(), mothership);
    RunLua("LOG(\"the player's mothership: \" .. GetPlayerMotherShip():GetName())");
    EXPECT_NE(Entries().find("the player's mothership: mothership\n"), std::string::npos);
    PilotEntry* panel = EntryOf("Captain");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsMothership());
    EXPECT_TRUE(panel->GetComponent()->IsShown());
    const int32_t heldMissiles = HoldCount("missile_pod_a");
    EXPECT_GT(heldMissiles, 0);

    // A raider's ship destroyed: his pilot floats in a pod, which the mothership brought beside it
    // draws in and takes on board with its line on the battle screen.
    ShipCarcass* raider = ShipOf("raider_wing");
    ASSERT_NE(raider, nullptr);
    GamePilot* ejected = raider->GetPilot();
    raider->Destroy();
    Frames(1);
    std::vector<NullCarcass*> pods = PodsOf(ejected);
    ASSERT_EQ(pods.size(), 1u);
    EXPECT_EQ(ejected->GetLocationState(), GamePilot::kLocationEjected);
    NullCarcass* pod = pods[0];
    pod->AddRef();
    mothership->SetPosition(pod->GetPosition() + Vector3(0.0f, 0.0f, 150.0f), true);
    EXPECT_TRUE(RunUntil([pod] { return pod->IsDead(); }, 30.0f)) << "the pod on board";
    pod->Release();
    EXPECT_EQ(HoldCount("rescuepod"), 1);
    EXPECT_TRUE(ScreenLogHas("Cargo on board:"));

    // One missile spent by the hero; the other raiders destroyed win the mission, and the fighters
    // dock, their launchers filled from the hold.
    RocketModule* herosPod = PodOf("Hero");
    ASSERT_NE(herosPod, nullptr);
    herosPod->SetRocketCount(herosPod->GetMaxRocketCount() - 1);
    for (const char* pilot : {"raider_ace", "sentry_pilot"})
        ShipOf(pilot)->Destroy();
    ASSERT_TRUE(
        RunUntil([this] { return Entries().find("level_0_01: ships docked") != std::string::npos; }, 10.0f));
    ExpectInOrder(Entries(),
                  {"[ScriptSystem] level_0_01: mission won", "[ScriptSystem] level_0_01: ships docked"});
    BigShipHangar* hangar = Player().GetHangar();
    ASSERT_NE(hangar, nullptr);
    for (const char* pilot : {"Hero", "Wing1"})
    {
        ShipCarcass* fighter = ShipOf(pilot);
        EXPECT_GE(hangar->IndexOf(fighter), 0) << pilot << " in a slot";
        EXPECT_FALSE(fighter->IsActive()) << pilot;
        EXPECT_FALSE(fighter->IsShown()) << pilot;
        EXPECT_EQ(fighter->GetPilot()->GetLocationState(), GamePilot::kLocationInBase) << pilot;
        EXPECT_EQ(PodOf(pilot)->GetRocketCount(), PodOf(pilot)->GetMaxRocketCount()) << pilot;
    }
    EXPECT_LT(hangar->IndexOf(ShipOf("Wing2")), 0) << "the corvette is no interceptor";
    EXPECT_TRUE(ShipOf("Wing2")->IsActive());
    EXPECT_EQ(HoldCount("missile_pod_a"), heldMissiles - 1);

    // The launch button sends them out again.
    ClickOn(Part<GUIButton>("btLaunchAll"));
    EXPECT_TRUE(RunUntil([hangar] { return hangar->IndexOf(ShipOf("Hero")) < 0 && hangar->IndexOf(ShipOf("Wing1")) < 0; },
                         5.0f));
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

TEST_F(BigShipRunTest, TheStationBlownUpScattersPartOfItsHold)
{
    ASSERT_NO_FATAL_FAILURE(EnterTheMission());
    const auto crates = []
    {
        return LiveObjects<NullCarcass>(
            [](NullCarcass& holder) {
                return holder.GetModule() != nullptr &&
                       holder.GetModule()->GetName() == HashString("salvage_crate");
            });
    };
    EXPECT_TRUE(crates().empty());
    // The station burns before it breaks up.
    RunLua("station:Blow()");
    EXPECT_TRUE(RunUntil([&crates] { return !crates().empty(); }, 60.0f));
    const std::vector<NullCarcass*> scattered = crates();
    EXPECT_GE(scattered.size(), 1u) << "part of the hold scattered";
    EXPECT_LE(scattered.size(), 3u);
    const Vector3 station(2500.0f, 0.0f, 200.0f);
    for (NullCarcass* crate : scattered)
        EXPECT_LT((crate->GetPosition() - station).Length(), 500.0f) << "beside the station";
}
} // namespace
