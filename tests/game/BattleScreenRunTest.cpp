// The battle screen in the game started on the demo data at 800 x 600 and run into
// the demo level, driven by mouse events: the screen over the battle with its hint
// offered once, the pause button with its hint at once and its pressed look at the
// sixth tick, the camera menu, the tutorial's steps, the history opened by its
// button, and the radio messages, plain and voiced, over the open history.
#include "GameFixture.h"

#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "forces/ShipFlight.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "gui/GUIButton.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotPanel.h"
#include "script/ScriptBase.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>

using namespace InputEvents;

namespace
{
// Stands in for the hint box: it counts its openings and lies over the screen without hiding it.
class HintProbe final : public GameWindow
{
public:
    explicit HintProbe(int32_t& openings) : GameWindow(GW_HINTBOX) { ++openings; }
    bool IsExclusive() const override { return false; }
    bool Show() override { return true; }
    void PushMode() override {}
    void PopMode() override {}
};

class BattleScreenRunTest : public GameFixture
{
protected:
    // Into the demo level, past its intro, with the profile "Tester" current.
    void StartLevel()
    {
        PrepareFolder("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 800 600 32 0\n");
        WithoutIntroClips();
        ASSERT_NO_FATAL_FAILURE(StartRun());
        UseSteppedClock();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        Windows().SetCreator(GW_HINTBOX, [this] { return std::make_unique<HintProbe>(m_hintOpenings); });
        UserProfileManager& profiles = *TheGame().GetUserProfileManager();
        ASSERT_NE(profiles.CreateProfile("Tester"), nullptr);
        UserProfile* tester = profiles.SelectCurrent("Tester");
        ASSERT_NE(tester, nullptr);
        // The level's sides meet: their pauses would stop the game time the screen is tested on.
        tester->SetPauseOnEnemyDetected(false);
        tester->SetPauseOnEnemyDestroyed(false);
        tester->SetPauseOnShipArmor50(false);
        tester->SetPauseOnMothershipArmor20(false);
        tester->SetPauseOnPlayerShipDestroyed(false);
        for (int i = 0; i < 400 && Entries().find("level_0_01: intro ended") == std::string::npos; ++i)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NE(Entries().find("level_0_01: intro ended"), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        // The hint box was offered on the screen's first tick; it goes so the screen is the top.
        if (Windows().GetTopKind() == GW_HINTBOX)
            Windows().PopTop(false);
        ASSERT_NE(Screen(), nullptr);
    }
    void TearDown() override
    {
        MessageLog::SetLogExpanded(false);
        GameFixture::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(TheGame().UpdateGame(), 1);
    }
    static GameWindowManager& Windows() { return Root::GetGameInterface()->GetWindows(); }
    static GameWindow2* Screen() { return static_cast<GameWindow2*>(Windows().GetWindow(GW_GAMEWINDOW2)); }
    template <class Component> static Component* Part(const char* name)
    {
        return dynamic_cast<Component*>(Screen()->GetRoot()->FindChild(name, true));
    }
    // A left click at the middle of the component, as the player's mouse gives it.
    void ClickOn(GUIVisual* component)
    {
        ASSERT_NE(component, nullptr);
        const IntPoint corner = component->GetScreenPosition();
        Root::GetMouseControl()->SetCursorPosition(static_cast<float>(corner.x + component->GetWidth() / 2),
                                                   static_cast<float>(corner.y + component->GetHeight() / 2));
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Button(SDL_BUTTON_LEFT, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Button(SDL_BUTTON_LEFT, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    static std::string TimeHint()
    {
        const auto* text = Part<GUIText>("lbTimeView");
        return text != nullptr ? text->GetCaption().c_str() : "(none)";
    }
    void Run(const std::string& chunk)
    {
        ASSERT_TRUE(ScriptBase::ExecuteChunk((chunk + "\nreturn 1").c_str()));
    }

    int32_t m_hintOpenings = 0;
};

TEST_F(BattleScreenRunTest, TheScreenRunsOverTheBattle)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    EXPECT_TRUE(Screen()->IsShown());
    EXPECT_EQ(m_hintOpenings, 1) << "the screen's hint is offered on its first tick";
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(12));
    EXPECT_EQ(m_hintOpenings, 1) << "and never again";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_in_mission"));

    // The pause button: its hint at once, its pressed look by the sixth tick.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btPause")));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 0);
    EXPECT_EQ(TimeHint(), "Paused") << "the hint of \"#UI_HintGamePaused\"";
    ASSERT_NO_FATAL_FAILURE(Frames(6));
    EXPECT_TRUE(Part<GUIButton>("btPause")->IsChecked());
    EXPECT_FALSE(Part<GUIButton>("btTimeSpeed4x")->IsChecked());
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btReal")));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    EXPECT_EQ(TimeHint(), "");

    // The history opens and closes from its button.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btTalk")));
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    EXPECT_TRUE(Part<GUIVisual>("pGameLog")->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btTalk")));
    EXPECT_FALSE(MessageLog::IsLogExpanded());
    EXPECT_FALSE(Part<GUIVisual>("pGameLog")->IsShown());

    // The digit keys' selection by the pilot panel's colour numbers: a second choice of the only
    // selected flight turns the camera to it.
    GameInterface& face = *Root::GetGameInterface();
    PilotPanel* pilots = Screen()->InterfaceQuery15()->GetPilotPanel();
    ASSERT_NE(pilots, nullptr);
    ASSERT_NE(pilots->FindFlightPanel(1), nullptr);
    ShipFlight* first = pilots->FindFlightPanel(0)->GetFlight();
    ShipFlight* second = pilots->FindFlightPanel(1)->GetFlight();
    EXPECT_TRUE(face.SelectFlightByNumber(0, false));
    EXPECT_TRUE(face.GetSelection().IsSingle(first));
    EXPECT_TRUE(face.SelectFlightByNumber(1, true));
    EXPECT_EQ(face.GetSelection().GetCount(), 2);
    EXPECT_TRUE(face.SelectFlightByNumber(1, false));
    EXPECT_TRUE(face.GetSelection().IsSingle(second));
    EXPECT_TRUE(face.SelectFlightByNumber(1, false));
    EXPECT_EQ(face.GetCameraModes().GetFirstTarget(), second->GetLeaderShip());
    EXPECT_TRUE(face.SelectFlightByNumber(9, false)) << "no flight of that number";
    EXPECT_TRUE(face.GetSelection().IsSingle(second));

    const std::string log = Entries();
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}

TEST_F(BattleScreenRunTest, TheCameraMenuAndTheTutorialsSteps)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    auto* menu = Part<GUIPopupMenu>("pmCameraMenu");
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIVisual>("pCameraImage")));
    EXPECT_TRUE(menu->IsShown());
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_camera_menu_open"));
    ASSERT_NO_FATAL_FAILURE(ClickOn(menu->GetItem(0)));
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(Root::GetGameInterface()->GetCameraModes().GetMode(), kCameraFree);

    // The demo level is the first tutorial: two steps, then the button goes.
    auto* nextStep = Part<GUIButton>("btNextStep");
    EXPECT_TRUE(nextStep->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(nextStep));
    EXPECT_TRUE(Screen()->GetMessageLog()->IsActive()) << "the first step's hint";
    EXPECT_TRUE(nextStep->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(nextStep));
    EXPECT_FALSE(nextStep->IsShown());
}

TEST_F(BattleScreenRunTest, RadioMessagesPlainAndVoicedOverTheOpenHistory)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    MessageLog& log = *Screen()->GetMessageLog();
    Screen()->OpenLog();
    ASSERT_NO_FATAL_FAILURE(Run("Message('#M01_Hint', 2)"));
    EXPECT_TRUE(log.IsActive());
    EXPECT_FLOAT_EQ(log.GetTimeLeft(), 2.0f) << "no voice: the given time";
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_message_over_history"));

    // The raiders' leader speaks the level's voiced line: it lasts the voice's length.
    ASSERT_NO_FATAL_FAILURE(Run("r1:GetLeader():Message('#M_level_0_01_contact', 6, 'ContactSaid')"));
    EXPECT_TRUE(log.IsActive());
    EXPECT_NEAR(log.GetTimeLeft(), 2.5f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_pilot_message_over_history"));
    // The voice plays in real time, whatever the frames' clock: the message waits for it.
    for (int i = 0; i < 200 && log.IsActive(); ++i)
    {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        SDL_Delay(50);
    }
    EXPECT_FALSE(log.IsActive());
    EXPECT_NE(Entries().find("level_0_01: contact said"), std::string::npos);

    // A message without time shows nothing.
    ASSERT_NO_FATAL_FAILURE(Run("Message('#M01_Hint')"));
    EXPECT_FALSE(log.IsActive());
    const std::string entries = Entries();
    EXPECT_EQ(entries.find("(ERROR)"), std::string::npos) << entries;
}
} // namespace
