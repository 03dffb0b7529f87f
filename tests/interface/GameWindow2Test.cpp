// The battle screen loaded from the demo's screen description: every component
// it binds, the game running under it whatever pauses were nested before, the
// speed hint at once and the time buttons at each sixth tick, the camera picture
// and menu, the tutorial's step, the screen log's history line, the radio
// messages and the history it forwards to its message log, and a screen that
// lacks its parts or its files.
#include "interface/battle/GameWindow2.h"

#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "gui/GUIButton.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/CameraModeController.h"
#include "interface/battle/ButtonChecker.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotPanel.h"
#include "tests/interface/SpokenLineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The position in this list is the game speed the button stands for: index 0 pauses, 1 is real
// time, 2 and 3 are two and four times. TimeButtons() and the click loop in the speed test both
// rely on that order.
constexpr const char* kTimeButtons[] = {"btPause", "btReal", "btTimeSpeed2x", "btTimeSpeed4x"};

// The helpers look components up by name on each call and keep no pointers, so they still work
// after the screen has let go of its GUI and bound it again. They need a screen whose root is not
// null.
class GameWindow2Test : public SpokenLineTest
{
protected:
    void TearDown() override
    {
        // The open history is the run's, so each test starts with it closed.
        MessageLog::SetLogExpanded(false);
        // Root::Find may give null, as the manager is created here only by PlayerHistory(). The
        // teams go before the base class tears down what it set up.
        if (TeamManager* teams = Root::Find<TeamManager>())
            teams->ClearAllTeams();
        SpokenLineTest::TearDown();
    }
    // ASSERT macros return from a void function, so this helper, which returns a reference, can
    // only use EXPECT. The window manager hands out the screen, and the tests use it without
    // deleting it.
    GameWindow2& Open()
    {
        auto* screen = static_cast<GameWindow2*>(Windows().OpenWindow(GW_GAMEWINDOW2, false));
        EXPECT_NE(screen, nullptr);
        EXPECT_NE(screen->GetRoot(), nullptr);
        return *screen;
    }
    // The dynamic_cast gives null for a component of another class as well as for a missing one,
    // so a test that checks the result against null checks the type too.
    template <class Component> Component* Part(const GameWindow2& screen, const char* name)
    {
        return dynamic_cast<Component*>(screen.GetRoot()->FindChild(name, true));
    }
    // The time buttons' checked flags, "0001" for four times.
    std::string TimeButtons(const GameWindow2& screen)
    {
        // One digit for each entry of kTimeButtons, in its order: with only the third button
        // pressed, the one for speed 2, the result is "0010".
        std::string checked;
        for (const char* name : kTimeButtons)
            checked += Part<GUIButton>(screen, name)->IsChecked() ? "1" : "0";
        return checked;
    }
    // A missing text gives "(none)" and not an empty string, because an empty caption is a real
    // result: it is what the speed hint shows at speed 1.
    std::string Caption(GUIText* text) { return text != nullptr ? text->GetCaption().c_str() : "(none)"; }
    std::string TimeHint(const GameWindow2& screen) { return Caption(Part<GUIText>(screen, "lbTimeView")); }
    // The player's team, whose history keeps the screen's lines.
    TextHistory& PlayerHistory()
    {
        // The root takes the new manager over from the unique_ptr, and teams only points to it.
        // The returned history belongs to the player's team, so the reference must not be used
        // once TearDown() has cleared the teams.
        TeamManager* teams = g_Root->Set(std::make_unique<TeamManager>());
        EXPECT_EQ(teams->InitPlayerTeam(), 1);
        return teams->GetGamePlayer()->GetTextHistory();
    }
    // Clicks the component as the GUI does: its click callback with its owner.
    static void Click(GUIVisual* component)
    {
        // A failed ASSERT leaves only Click(), not the test that called it. That is enough to keep
        // the null component or callback from being used here.
        ASSERT_NE(component, nullptr);
        ASSERT_NE(component->GetCallbacks().click, nullptr) << component->GetName().c_str();
        component->GetCallbacks().click(component->GetOwner(), component);
    }
};

TEST_F(GameWindow2Test, TheDescriptionHoldsEveryComponentTheScreenBinds)
{
    GameWindow2& screen = Open();
    // An empty parent stands for the screen's root. "txtGameLog" and "btTopLogButton" occur under
    // both "pGameLog" and "pMessage", so those rows must name the panel; a search from the root
    // could not tell the two apart.
    const struct
    {
        const char* parent;
        const char* name;
        int32_t classId;
    } parts[] = {
        {"", "logMainInfo", kClassGUIScreenLog},
        {"", "lbTimeView", kClassGUIText},
        {"", "pCameraImage", kClassGUIPanel},
        {"", "pmCameraMenu", kClassGUIPopupMenu},
        {"", "pmPilotMenu", kClassGUIPopupMenu},
        {"", "pFlightBarListPanel", kClassGUIPanel},
        {"", "btNextStep", kClassGUIButton},
        {"pGameLog", "txtGameLog", kClassGUIAdvText},
        {"pGameLog", "btTopLogButton", kClassGUIButton},
        {"pMessage", "pMessagePanel", kClassGUIPanel},
        {"pMessage", "txtGameLog", kClassGUIAdvText},
        {"pMessage", "btTopLogButton", kClassGUIButton},
        {"pPilotInfo", "lbPilotName", kClassGUIText},
        {"pPilotInfo", "pPilotImage", kClassGUIPanel},
    };
    for (const auto& part : parts)
    {
        GUIComponent* parent =
            part.parent[0] != '\0' ? screen.GetRoot()->FindChild(part.parent, true) : screen.GetRoot();
        ASSERT_NE(parent, nullptr) << part.parent;
        GUIComponent* found = parent->FindChild(part.name, true);
        ASSERT_NE(found, nullptr) << part.name;
        EXPECT_TRUE(found->IsKindOf(part.classId)) << part.name;
    }
    // The sixteen bound buttons, the time buttons among them, start with only four times pressed.
    for (const char* name : {"btToBase", "btAttack", "btMissileAttack", "btMove", "btHold", "btStop",
                             "btEscort", "btTalk", "btSelectAll", "btShowSpecial", "btQuestLog", "btRadar"})
    {
        const auto* button = Part<GUIButton>(screen, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->IsChecked()) << name;
    }
    // No tick has run since the screen opened, so these are the buttons' starting flags and do not
    // yet follow the game's speed.
    EXPECT_EQ(TimeButtons(screen), "0001");
    // The camera test reads the click callbacks of items 0 to 3, so it needs at least these four.
    EXPECT_GE(Part<GUIPopupMenu>(screen, "pmCameraMenu")->GetItemCount(), 4);
    const auto* pilotMenu = Part<GUIPopupMenu>(screen, "pmPilotMenu");
    ASSERT_EQ(pilotMenu->GetItemCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NE(pilotMenu->GetItem(i)->GetItemImage(), nullptr) << "the picture of task item " << i;
    EXPECT_FALSE(Part<GUIButton>(screen, "btNextStep")->IsVisible()) << "no tutorial runs";
    PilotPanel* pilots = screen.InterfaceQuery15()->GetPilotPanel();
    ASSERT_NE(pilots, nullptr);
    ASSERT_NE(screen.GetFlightBar(), nullptr);
    EXPECT_EQ(screen.GetFlightBar()->GetListPanel(), Part<GUIVisual>(screen, "pFlightBarListPanel"));
    EXPECT_NE(screen.GetMessageLog(), nullptr);
    // The three are the pilot panel, the flight bar and the message log. Releasing the level
    // leaves one and starting it again brings back three. The pilots pointer is from before the
    // release, so it is not used after it and the panel is asked for again.
    EXPECT_EQ(screen.GetComponentCount(), 3);
    // "btShowSpecial" opens and closes every pilot's special column.
    Click(Part<GUIButton>(screen, "btShowSpecial"));
    EXPECT_TRUE(pilots->IsShowingSpecial());
    Click(Part<GUIButton>(screen, "btShowSpecial"));
    EXPECT_FALSE(pilots->IsShowingSpecial());
    // The pilot panel and the flight bar are the level's, the message log the screen's.
    screen.OnLevelReleased();
    EXPECT_EQ(screen.InterfaceQuery15()->GetPilotPanel(), nullptr);
    EXPECT_EQ(screen.GetFlightBar(), nullptr);
    EXPECT_EQ(screen.GetComponentCount(), 1);
    EXPECT_TRUE(screen.OnLevelStart());
    EXPECT_NE(screen.InterfaceQuery15()->GetPilotPanel(), nullptr);
    ASSERT_NE(screen.GetFlightBar(), nullptr);
    EXPECT_EQ(screen.GetComponentCount(), 3);
    // A pilot's entry may be dropped anywhere on the screen; nothing else.
    GUIPanel entry("pPilotPanel");
    GUIPanel other("pFlightPanel");
    // Both panels are of the same class and differ only in the name they were built with, so it is
    // the name that decides whether the drop is taken.
    EXPECT_TRUE(screen.GetRoot()->AcceptDrop(&entry));
    EXPECT_FALSE(screen.GetRoot()->AcceptDrop(&other));
    // Every picture and component of the description loads (the screen's pictures after the
    // device's start).
    const std::string log = LoggedText();
    // If the marker is not in the log, find() gives npos and substr() throws std::out_of_range, so
    // the test fails and does not pass on an empty text.
    const std::string loading = log.substr(log.find("COMPLETE 3D System INIT"));
    for (const char* fault : {"cannot load", "ERROR:", "LoadTUV", "LoadTexureEx"})
        EXPECT_EQ(loading.find(fault), std::string::npos) << fault << "\n" << loading;
}

// Each step: what it does, then the game's pause depth and speed.
TEST_F(GameWindow2Test, TheGameRunsUnderTheScreenWhateverPausesWereNested)
{
    // The speed is set before the pauses, so the test can tell that it was kept: GetTimeSpeed()
    // reports 0 while pauses are held and 2 again once the depth is back to 0.
    m_game->SetTimeSpeed(2);
    for (int i = 0; i < 3; ++i)
        m_game->PushPause(1);
    ASSERT_EQ(m_game->GetTimeSpeed(), 0);
    using Step = void (*)(GameWindowManager&);
    // The rows build on one another and must stay in order: the pause depth goes from 3 to 0 when
    // the screen opens, to 1 under the menu, and back to 0 when the menu is popped. Closing the
    // screen leaves both values alone. The lambdas capture nothing, which lets them convert to the
    // plain function pointer Step.
    const struct
    {
        const char* name;
        Step step;
        int32_t depth;
        int32_t speed;
    } steps[] = {
        {"the screen opens over three pauses",
         [](GameWindowManager& w) { w.OpenWindow(GW_GAMEWINDOW2, false); }, 0, 2},
        {"the in-game menu over it pauses", [](GameWindowManager& w) { w.OpenWindow(GW_INGAMEMENU, false); },
         1, 0},
        {"closing the menu shows the screen again", [](GameWindowManager& w) { w.PopTop(false); }, 0, 2},
        {"closing the screen", [](GameWindowManager& w) { w.CloseWindow(GW_GAMEWINDOW2, 1); }, 0, 2},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.step(Windows());
        EXPECT_EQ(m_game->GetPauseDepth(), step.depth);
        EXPECT_EQ(m_game->GetTimeSpeed(), step.speed);
    }
}

TEST_F(GameWindow2Test, TheSpeedHintComesAtOnceTheTimeButtonAtTheSixthTick)
{
    GameWindow2& screen = Open();
    // No tick runs between this call and the check of the hint, so the hint cannot depend on the
    // screen's ticks as the buttons do.
    m_game->SetTimeSpeed(2);
    EXPECT_EQ(TimeHint(screen), "#UI_HintGame2X");
    for (int tick = 1; tick <= 5; ++tick)
        Windows().TickTop(0.1f);
    EXPECT_EQ(TimeButtons(screen), "0001") << "five ticks leave the buttons as they were";
    // This is the sixth tick since the screen opened. The buttons now move from "0001" to "0010",
    // the flag of speed 2.
    Windows().TickTop(0.1f);
    EXPECT_EQ(TimeButtons(screen), "0010");

    const std::pair<int32_t, const char*> hints[] = {
        {1, ""}, {0, "#UI_HintGamePaused"}, {3, "#UI_HintGame4X"}, {7, "#UI_HintGame4X"}};
    // Speeds 3 and 7 give the same hint, while only 3 has a button of its own. The row with 7 has
    // to stay last, because the ticks after the loop run at the speed it leaves.
    for (const auto& [speed, hint] : hints)
    {
        m_game->SetTimeSpeed(speed);
        EXPECT_EQ(TimeHint(screen), hint) << speed;
    }
    // The speed is still 7 here. Six more ticks bring the next update of the buttons, which clears
    // the one pressed for speed 2 and finds none to press in its place.
    for (int tick = 1; tick <= 6; ++tick)
        Windows().TickTop(0.1f);
    EXPECT_EQ(TimeButtons(screen), "0000") << "a speed without a button presses none";

    // The time buttons set the speed.
    for (int32_t speed = 0; speed < 4; ++speed)
    {
        // The index into the names is also the speed expected after the click, from 0 for
        // "btPause" to 3 for "btTimeSpeed4x".
        Click(Part<GUIButton>(screen, kTimeButtons[speed]));
        EXPECT_EQ(m_game->GetTimeSpeed(), speed);
    }
}

TEST_F(GameWindow2Test, TheCameraPictureShowsTheModeAndItsMenuOpensUnderIt)
{
    GameWindow2& screen = Open();
    auto* picture = Part<GUIPanel>(screen, "pCameraImage");
    auto* menu = Part<GUIPopupMenu>(screen, "pmCameraMenu");
    // Modes 1 to 5 show their pictures; the others keep the picture. Every mode shows its caption.
    const struct
    {
        int32_t mode;
        bool newPicture;
        const char* caption;
    } modes[] = {{3, true, "#UI_CameraChase"}, {6, false, ""}, {0, false, ""}, {5, true, "#UI_CameraView"}};
    // The rows run on the same panel, so each compares with the picture the row before it left.
    // Mode 3 sets a new one, modes 6 and 0 keep that same pointer while the caption becomes empty,
    // and mode 5 replaces it.
    for (const auto& row : modes)
    {
        const GUITextureRect* before = picture->GetTexture();
        screen.ShowCameraMode(&row.mode);
        EXPECT_NE(picture->GetTexture(), nullptr) << row.mode;
        EXPECT_EQ(picture->GetTexture() != before, row.newPicture) << row.mode;
        EXPECT_EQ(Caption(picture->GetCaption()), row.caption) << row.mode;
    }

    Click(picture);
    EXPECT_TRUE(menu->IsShown());
    // Mode 5 was the last one shown in the loop above, which is why its caption is expected here.
    EXPECT_EQ(Caption(menu->GetCaption()), "#UI_CameraView") << "the menu takes the picture's caption";
    EXPECT_EQ(menu->GetScreenPosition().y, 48);
    Click(picture);
    EXPECT_FALSE(menu->IsShown());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NE(menu->GetItem(i)->GetCallbacks().click, nullptr) << i;
}

TEST_F(GameWindow2Test, TheTutorialStepAsksTheLevelsScriptWhetherTheButtonStays)
{
    Hero();
    // Steps records each call in order. NextTutorialStep adds a '1' and answers 1 once the text
    // has two characters: the first call leaves "1" and answers 0, the second leaves "11" and
    // answers 1. NextTutorialStep2 adds a '2' and answers 0 whatever the length.
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Steps = ''\n"
                                         "function NextTutorialStep() Steps = Steps .. '1' "
                                         "if strlen(Steps) >= 2 then return 1 end return 0 end\n"
                                         "function NextTutorialStep2() Steps = Steps .. '2' return 0 end\n"
                                         "return 1"));
    // The tutorial is set before the screen opens, since the button is expected to be visible
    // straight after opening. In the components' test, where no tutorial runs, it starts hidden.
    m_game->m_tutorial = 1;
    m_game->m_tutorialNumber = 1;
    GameWindow2& screen = Open();
    auto* button = Part<GUIButton>(screen, "btNextStep");
    const auto steps = []
    {
        // lua_getglobal pushes one value and lua_pop takes it off again, so the stack is left as
        // it was. The text is copied before the pop, because Lua keeps the string's memory valid
        // only while the value is still referenced.
        lua_State* L = ScriptBase::GetState();
        lua_getglobal(L, "Steps");
        std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    };
    // The calls add up over the rows, so their order matters: "1", then "11", then "112", which
    // the last row must leave as it is because level 3 has no function to call.
    const struct
    {
        const char* name;
        int32_t level;
        const char* steps;
        bool shown;
    } clicks[] = {
        {"the first step answers 0: the button stays", 1, "1", true},
        {"the last one answers 1: the button goes", 1, "11", false},
        {"the second tutorial's function", 2, "112", true},
        {"another level calls nothing", 3, "112", true},
    };
    EXPECT_TRUE(button->IsVisible());
    for (const auto& click : clicks)
    {
        SCOPED_TRACE(click.name);
        m_game->m_tutorialNumber = click.level;
        // The second row hides the button, so it is shown again before each click. What
        // IsVisible() gives afterwards is then the effect of this click alone.
        button->SetVisible(1);
        Click(button);
        EXPECT_EQ(steps(), click.steps);
        EXPECT_EQ(button->IsVisible(), click.shown);
    }
}

TEST_F(GameWindow2Test, AScreenLogLineJoinsTheHistoryInItsMarkup)
{
    TextHistory& history = PlayerHistory();
    GameWindow2& screen = Open();
    auto* log = Part<GUIScreenLog>(screen, "logMainInfo");
    m_face->AddScreenLogLine("Autosave", -1.0f);
    m_face->AddScreenLogLine("Enemy detected!", 3.0f);
    // The lives of messages 0 and 1 are read next, so the test stops here if either message is
    // missing.
    ASSERT_EQ(log->GetMessageCount(), 2);
    EXPECT_FLOAT_EQ(log->GetMessageLife(0), log->GetLifeTime()) << "no time of its own: the log's";
    EXPECT_FLOAT_EQ(log->GetMessageLife(1), 3.0f);
    // Two lines and the break between them.
    ASSERT_EQ(history.GetCount(), 3);
    // The text is put in square brackets between two tags. The first sets the colour and the font,
    // the second only a colour.
    EXPECT_STREQ(history.GetLine(0).c_str(), "</color:1 1 0, font:int01/>[Autosave]</color:0.55 0.67 0.67/>");
    EXPECT_STREQ(history.GetLine(2).c_str(),
                 "</color:1 1 0, font:int01/>[Enemy detected!]</color:0.55 0.67 0.67/>");
}

// The script's and the pilots' radio messages reach the battle screen's log, the history opens and
// closes from its button, and the dialogs' clearing forgets the message and its end function.
TEST_F(GameWindow2Test, RadioMessagesAndTheHistoryGoThroughTheMessageLog)
{
    // EndA adds one letter each time it runs, so the length of Ends counts the runs over the whole
    // test: "A", later "AA" and "AAA". Each expectation below depends on the steps before it.
    const UniqID hero = Hero();
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Ends = ''\n"
                                         "function EndA() Ends = Ends .. 'A' end\n"
                                         "return 1"));
    GameWindow2& screen = Open();
    MessageLog& log = *screen.GetMessageLog();
    m_face->ShowMessage("#UI_Autosave", -1.0f);
    EXPECT_FALSE(log.IsActive()) << "a message without time shows nothing";
    m_face->ShowMessage("#UI_Autosave", 2.0f);
    EXPECT_TRUE(log.IsActive());

    // The script's clearing reaches the screen only while it is the top window.
    const auto clearFunction = [] { ASSERT_TRUE(ScriptBase::ExecuteChunk("ClearFuncMessage() return 1")); };
    m_face->ShowPilotMessage(hero, "hello", 4.0f, "EndA");
    EXPECT_FLOAT_EQ(log.GetTimeLeft(), 4.0f);
    // The menu is on top while the script clears, so the battle screen keeps EndA. It must be
    // popped again before the second try below, where the same clearing does reach the screen.
    Windows().OpenWindow(GW_INGAMEMENU, false);
    clearFunction();
    Windows().PopTop(false);
    screen.StopRadioMessage();
    EXPECT_EQ(EndsCalled(), "A") << "cleared under another window: the function stays";
    m_face->ShowPilotMessage(hero, "hello", 4.0f, "EndA");
    clearFunction();
    screen.StopRadioMessage();
    EXPECT_FALSE(log.IsActive());
    EXPECT_EQ(EndsCalled(), "A") << "the cleared end function does not run";

    m_face->ShowPilotMessage(hero, "hello", 4.0f, "EndA");
    // This clearing differs from the script's one above: the message is no longer active, but its
    // end function stays pending. Neither stopping nor the passing of time runs it, because both
    // act on an active message; the next message does.
    screen.ClearRadioMessage();
    EXPECT_FALSE(log.IsActive());
    EXPECT_TRUE(Part<GUIVisual>(screen, "pMessage")->IsVisible()) << "clearing changes no panel";
    screen.StopRadioMessage();
    EXPECT_EQ(EndsCalled(), "A") << "nothing is shown to stop";
    // Five seconds is longer than the message's four, so it would have run out by now if it were
    // still being counted.
    Windows().TickTop(5.0f);
    EXPECT_EQ(EndsCalled(), "A") << "the cleared message does not end";

    // Showing this message runs the EndA left by the cleared one, which makes "AA". Its own EndA
    // is now the pending one, and the video's title below runs it for the third letter.
    m_face->ShowPilotMessage(hero, "hello", 4.0f, "EndA");
    EXPECT_EQ(EndsCalled(), "AA") << "the cleared message's function was still pending";

    // A video's title takes over from the radio message, whose end function runs.
    Windows().OpenWindow(GW_GAMEVIDEOWINDOW, false);
    m_face->ShowPilotMessage(hero, "title", 2.0f, "");
    EXPECT_FALSE(log.IsActive());
    EXPECT_EQ(EndsCalled(), "AAA");
    m_face->ShowMessage("#UI_Autosave", 2.0f);
    EXPECT_FALSE(log.IsActive()) << "the video shows the script's lines while it is open";
    Windows().PopTop(false);

    auto* talk = Part<GUIButton>(screen, "btTalk");
    const auto history = [&screen, this] { return Part<GUIVisual>(screen, "pGameLog")->IsVisible(); };
    Click(talk);
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    EXPECT_TRUE(history());
    EXPECT_TRUE(talk->IsChecked());
    Click(talk);
    EXPECT_FALSE(history());
    EXPECT_FALSE(talk->IsChecked());
    // A click on the radio message opens the history, one on the history closes it.
    Click(static_cast<GUIVisual*>(Part<GUIVisual>(screen, "pMessage")->FindChild("txtGameLog", true)));
    EXPECT_TRUE(history());
    // Both panels have a "btTopLogButton", so the search starts from "pGameLog" to get the
    // history's own. The history must be open at this point, which the click on the radio message
    // has just done.
    Click(static_cast<GUIVisual*>(Part<GUIVisual>(screen, "pGameLog")->FindChild("btTopLogButton", true)));
    EXPECT_FALSE(history());
    screen.ToggleLog();
    EXPECT_TRUE(history());
    screen.CloseLog();
    EXPECT_FALSE(MessageLog::IsLogExpanded());
}

// Done lets go of the GUI, which stays loaded: the next opening binds it all again.
TEST_F(GameWindow2Test, AfterDoneTheScreenBindsItsLoadedGUIAgain)
{
    GameWindow2& screen = Open();
    // Hide(true) drops the root but does not take the screen off the window stack, so the
    // reference stays valid and the same object can be opened again. Components have to be looked
    // up anew after that.
    screen.Hide(true);
    EXPECT_EQ(screen.GetRoot(), nullptr);
    EXPECT_EQ(screen.InterfaceQuery17(), nullptr);
    ASSERT_TRUE(screen.Open(true));
    ASSERT_NE(screen.InterfaceQuery17(), nullptr);
    // The message panel and the talk button are tried in turn to show that the screen is bound
    // again and does not merely have a root.
    m_face->ShowMessage("#UI_Autosave", 2.0f);
    EXPECT_TRUE(Part<GUIVisual>(screen, "pMessage")->IsVisible());
    Click(Part<GUIButton>(screen, "btTalk"));
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    EXPECT_TRUE(Part<GUIButton>(screen, "btTalk")->IsChecked());
}

TEST_F(GameWindow2Test, WithoutItsMessageLogTheScreenKeepsOnlyTheHistoryFlag)
{
    // This screen is neither loaded nor opened, so it has no message log. The history flag is
    // static in MessageLog, so OpenLog() and CloseLog() can still change it.
    GameWindow2 screen;
    screen.OpenLog();
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    screen.ToggleLog();
    EXPECT_TRUE(MessageLog::IsLogExpanded()) << "toggling needs the log";
    // These two calls have no expectation of their own: it is enough that they return without a
    // message log to pass the work to.
    screen.ShowMessage("#UI_Autosave", 2.0f);
    screen.StopRadioMessage();
    screen.CloseLog();
    EXPECT_FALSE(MessageLog::IsLogExpanded());
}

// A screen description without the parts the screen binds: nothing is bound and nothing breaks.
TEST_F(GameWindow2Test, AScreenWithoutItsPartsSkipsThem)
{
    TextHistory& history = PlayerHistory();
    // The bare screen has to be loaded before Open(), which then finds "GameWindow2" already there
    // and binds to it, not to the demo's description.
    ASSERT_NE(LoadShown("[GameWindow2]\nLeft=0\nTop=0\nWidth=320\nHeight=240\n", "GameWindow2"), nullptr);
    GameWindow2& screen = Open();
    m_face->AddScreenLogLine("Autosave", -1.0f);
    EXPECT_EQ(history.GetCount(), 0) << "without the screen log no history line";
    // Mode 2 is one of those with a picture, so the call would have to set one if the panel
    // existed.
    const int32_t mode = 2;
    screen.ShowCameraMode(&mode);
    m_game->SetTimeSpeed(0);
    screen.ToggleCameraMenu();
    screen.NextTutorialStep();
    // Six ticks are needed to reach the update of the time buttons, which this screen does not
    // have.
    for (int tick = 0; tick < 6; ++tick)
        Windows().TickTop(0.1f);
    m_face->ShowMessage("#UI_Autosave", 2.0f);
    screen.ToggleLog();
    // The message counts as active even though there is no panel to show it in.
    EXPECT_TRUE(screen.GetMessageLog()->IsActive());
}
} // namespace

// Without its files the screen does not load; each missing file is logged as it is met.
class GameWindow2FilesTest : public InterfaceTest
{
};

TEST_F(GameWindow2FilesTest, AMissingFileIsLoggedAndTheScreenNotLoaded)
{
    // A header without any textures is enough for a list to count as read, so the loading goes on
    // to the next file.
    constexpr const char* kTextureList = "[FileHeader]\nFileDesc=TextureFile\n";
    // The rows build on one another: each expects the load to fail, then writes its file so that
    // the next round gets further. With no files "common.def" is reported, and after it is written
    // "GameWindow2.def". The last row has all three lists and fails at the screen's own
    // description; its null file means there is nothing more to write.
    const struct
    {
        const char* file;
        const char* logged;
    } files[] = {
        {"DATA/GUI/common.def", "ReadTextureFile ERROR: DATA\\GUI\\common.def\n"},
        {"DATA/GUI/GameWindow2.def", "ReadTextureFile ERROR: DATA\\GUI\\GameWindow2.def\n"},
        {"DATA/GUI/InGameMenu.def", "ReadTextureFile ERROR: DATA\\GUI\\GameWindow2.def\n"},
        {nullptr, "LoadWindow ERROR: DATA\\GUI\\GameWindow2.scr [GameWindow2]\n"},
    };
    for (const auto& row : files)
    {
        // A new screen in each round keeps a failed load from leaving anything behind in the
        // object for the next one.
        GameWindow2 screen;
        EXPECT_FALSE(screen.Load());
        EXPECT_EQ(screen.GetRoot(), nullptr);
        if (row.file != nullptr)
            m_folder.WriteFile(row.file, kTextureList);
        const std::string log = LoggedText();
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        LogOpen("LOGfile.txt");
    }
}
