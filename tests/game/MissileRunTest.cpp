// The demo's missiles as the player fires them, in the game started on the demo data: once the
// raiders attack, the hero's flight selected, the missile order and a click on a raider launch one
// missile from the hero's pod, which warns the raider once and ends in a blast on him or flies off
// jammed by his jammer. The hero's rocket button shows the pod's count, and a click on it holds the
// pod back until the next click.
#include "MissionEndLog.h"
#include "MissionPlayFixture.h"

#include "tests/engine/render/RenderTestSupport.h"

#include "core/TimeManager.h"
#include "forces/ShipFlight.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "interface/battle/PilotButton.h"
#include "interface/battle/SpecialButtons.h"
#include "pilots/PilotManager.h"
#include "ships/physics/Explosion.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketModule.h"
#include "ships/weapons/RocketSeeker.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
class MissileRunTest : public MissionPlayFixture
{
protected:
    // The live rockets the pilot launched.
    static std::vector<RocketCarcass*> RocketsOf(const char* pilot)
    {
        const GamePilot* launcher = PilotManager::FindPilotByName(HashString(pilot));
        return LiveObjects<RocketCarcass>([launcher](RocketCarcass& rocket) { return rocket.GetPilot() == launcher; });
    }
    static bool Blasting()
    {
        return !LiveObjects<Explosion>([](Explosion&) { return true; }).empty();
    }
    // The rocket button in the hero's column of the pilot strip, the column opened by his special
    // button; null without one.
    GUIButton* HerosRocketButton()
    {
        auto* entry = dynamic_cast<PilotButton*>(EntryOf("Hero"));
        if (entry == nullptr)
            return nullptr;
        if (!entry->GetSpecialPanel()->IsVisible())
            ClickOn(entry->GetSpecialButton());
        for (const auto& button : entry->GetSpecialButtons())
            if (button->GetKind() == SpecialButtonBase::kRocket)
                return button->GetComponent();
        return nullptr;
    }
    static float Strength(ShipCarcass* ship) { return ship->GetHitPoints() + ship->GetEnergy(); }

    // The tutorial until the raiders attack, the hero's flight selected and the camera on him.
    void StartTheFight()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        // The profile's option that has the player's launchers on at a mission's start.
        TheGame().GetUserProfileManager()->GetCurrent()->SetEnableAllRockets(true);
        EnterTutorial();
        ASSERT_EQ(State(), kStateMission);
        ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended", 200), 0);
        if (Windows().GetTopKind() == GW_HINTBOX)
            Windows().PopTop(false);
        ASSERT_TRUE(RunUntil([this] { return Entries().find("level_0_01: raiders attack") != std::string::npos; },
                             90.0f));
        if (TheGame().GetTimeSpeed() == 0)
            ClickOn(Part<GUIButton>("btReal"));
        DoubleClickEntry("Hero");
        ASSERT_TRUE(Root::GetGameInterface()->GetSelection().IsSingle(ShipOf("Hero")->GetFlight()));
    }

    // The missile order on the raider, seen on the screen; false when he cannot be brought into view.
    bool OrderMissileOn(ShipCarcass* raider)
    {
        Vector3 pixels;
        if (!TurnUntilOnScreen([raider] { return raider->GetPosition(); }, pixels))
            return false;
        ClickOn(Part<GUIButton>("btMissileAttack"));
        EXPECT_EQ(Root::GetGameInterface()->GetModes().GetTopKind(), kModeMissileAttack);
        if (!OnScreen(raider->GetPosition(), pixels))
            return false;
        PointAt(pixels);
        Click(SDL_BUTTON_LEFT);
        return true;
    }
};

TEST_F(MissileRunTest, TheMissileOrderLaunchesOneMissileThatWarnsItsTargetAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(StartTheFight());
    RocketModule* pod = PodOf("Hero");
    ASSERT_NE(pod, nullptr);
    ASSERT_EQ(pod->GetRocketCount(), 4) << "no missile fired before the order";
    GUIButton* button = HerosRocketButton();
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetCaption()->GetCaption().c_str(), "4");

    ShipCarcass* raider = ShipOf("raider_ace");
    ASSERT_NE(raider, nullptr);
    ASSERT_TRUE(OrderMissileOn(raider)) << "the raider in view";
    ASSERT_TRUE(RunUntil([] { return !RocketsOf("Hero").empty(); }, 10.0f)) << "a missile away";
    const std::vector<RocketCarcass*> missiles = RocketsOf("Hero");
    ASSERT_EQ(missiles.size(), 1u);
    EXPECT_EQ(pod->GetRocketCount(), 3);
    Frames(1);
    EXPECT_STREQ(button->GetCaption()->GetCaption().c_str(), "3");
    EXPECT_NE(Entries().find("[ScriptSystem] level_0_01: first missile away"), std::string::npos);
    Frames(5);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_missile_away"));

    // The missile warns the raider once, when it comes near (at once when launched near), which
    // spends its notice; then it ends in a blast on him or flies off jammed.
    auto* seeker = dynamic_cast<HomingSeeker*>(missiles[0]->GetSeeker());
    ASSERT_NE(seeker, nullptr);
    EXPECT_EQ(seeker->GetTarget(), raider);
    const float strength = Strength(raider);
    bool blasted = false;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            blasted = blasted || Blasting();
            return RocketsOf("Hero").empty();
        },
        20.0f))
        << "the missile ends";
    EXPECT_FALSE(seeker->GetNotifyTarget()) << "the raider was warned";
    const bool jammed = (seeker->GetHomingFlags() & HomingSeeker::kHoming) == 0;
    EXPECT_TRUE(jammed || (blasted && (raider->IsDead() || Strength(raider) < strength)))
        << "jammed " << jammed << ", blasted " << blasted;
    EXPECT_EQ(FaultLines(Entries()), std::vector<std::string>{}) << Entries();
}

TEST_F(MissileRunTest, TheRocketButtonHoldsThePodBackUntilClickedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartTheFight());
    RocketModule* pod = PodOf("Hero");
    GUIButton* button = HerosRocketButton();
    ASSERT_TRUE(pod != nullptr && button != nullptr);
    auto enabledInfo = [&button]
    { return std::string(static_cast<GUIText*>(button->FindChild("pRocketEnabledInfo", true))->GetCaption().c_str()); };
    ASSERT_TRUE(pod->IsLaunchEnabled());
    ASSERT_NO_FATAL_FAILURE(ClickOn(button));
    EXPECT_FALSE(pod->IsLaunchEnabled());
    EXPECT_EQ(enabledInfo(), std::string(LocalisedText(String("#UI_GS_ModuleOff")).c_str()));

    ShipCarcass* raider = ShipOf("raider_ace");
    ASSERT_TRUE(OrderMissileOn(raider)) << "the raider in view";
    EXPECT_FALSE(RunUntil([] { return !RocketsOf("Hero").empty(); }, 4.0f)) << "no missile while held";
    EXPECT_EQ(pod->GetRocketCount(), 4);

    // Released, and the order given again in a pause, which the run then ends.
    ClickOn(Part<GUIButton>("btPause"));
    DoubleClickEntry("Hero");
    button = HerosRocketButton();
    ASSERT_NE(button, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickOn(button));
    EXPECT_TRUE(pod->IsLaunchEnabled());
    EXPECT_EQ(enabledInfo(), std::string(LocalisedText(String("#UI_GS_ModuleOn")).c_str()));
    ASSERT_TRUE(OrderMissileOn(raider)) << "the raider in view";
    EXPECT_TRUE(RunUntil([] { return !RocketsOf("Hero").empty(); }, 10.0f)) << "a missile once released";
    EXPECT_EQ(pod->GetRocketCount(), 3);
}
} // namespace
