// Into a level and back in the game started on the demo data: the direct start
// with "-loadlevel", the main menu's tutorial, a level without scripts and the
// developer start without the menus, with the state read every tick.
#include "MenuRunFixture.h"

#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/GameSession.h"
#include "game/MainINI.h"
#include "game/MovieManager.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/World.h"
#include "game/video/VideoSymbol.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "platform/Messages.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "tests/core/ConsoleRecorder.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/interface/ScreenLogWindow.h"
#include "tests/script/ScriptCalls.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace InputEvents;

namespace
{
class LevelRunTest : public ScriptCalls<DemoRunFixture>
{
protected:
    // The demo data at 320 x 240 without the intro clips, main.ini's [START_OPTION] and [GAME]
    // lines as given, every state the flow creates recorded.
    void Start(const std::string& startOptions, const std::string& game, const char* commandLine)
    {
        ASSERT_NO_FATAL_FAILURE(
            StartDemo("[START_OPTION]\n" + startOptions + "[GAME]\n" + game, "gr_init_resolution 320 240 32 0\n"));
        StateManager& states = TheGame().GetStateManager();
        for (GameStateKind kind = kStateStartup; kind <= kStateMothershipMovie; ++kind)
            states.SetCreator(kind,
                              [this, kind]
                              {
                                  m_entered.push_back(kind);
                                  return StateManager::CreateState(kind);
                              });
        ASSERT_EQ(TheGame().InitApplication(commandLine), 1);
        Root::GetGameInterface()->GetWindows().SetCreator(
            GW_GAMEWINDOW2, [this] { return std::make_unique<ScreenLogWindow>(m_screenLog); });
        // Triggers poll on game time; a run that tests an automatic pause turns it on.
        ASSERT_NO_FATAL_FAILURE(SelectTester());
    }
    // Runs frames, recording the state after each.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(TheGame().UpdateGame(), 1);
            m_states.push_back(State());
        }
    }
    std::vector<GameStateKind> TakeStates() { return std::exchange(m_states, {}); }
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        Frames(1);
        Key(key, false);
        Frames(1);
    }
    // Opens the console and types the line, each character on a key of its own, then Return.
    void TypeCommand(const std::string& line)
    {
        Root::GetConsole()->Execute(String("gui_toggleconsole"), 0, 0);
        Frames(10);
        for (const char c : line)
        {
            const char text[2] = {c, 0};
            Type(SDL_SCANCODE_A, text);
            Frames(1);
            Key(SDL_SCANCODE_A, false);
            Frames(1);
        }
        Tap(SDL_SCANCODE_RETURN);
    }
    bool CursorShown() const
    {
        const MouseCursor* cursor = Root::GetMouseControl()->GetCursor();
        return cursor != nullptr && cursor->IsShown();
    }
    MovieManager& Movies() { return *TheGame().GetMovieManager(); }
    // Runs frames until the log holds the line, for at most ten seconds of frames.
    void FramesUntilLogged(const std::string& line)
    {
        for (int i = 0; i < 300 && Entries().find(line) == std::string::npos; ++i)
            Frames(1);
        ASSERT_NE(Entries().find(line), std::string::npos) << line;
    }
    // A real click on the item of the main menu: the tutorial is item 2.
    void ClickMenuItem(int32_t index)
    {
        const GameWindow* menu = Root::GetGameInterface()->GetWindows().GetWindow(GW_GAMEMAINMENU2);
        ASSERT_NE(menu, nullptr);
        const auto* items = dynamic_cast<const GUIMenu*>(menu->GetRoot()->FindChild("pMenuMM", true));
        ASSERT_NE(items, nullptr);
        GUIVisual& item = *items->GetItem(index);
        const IntPoint at = item.GetScreenPosition();
        const MouseState& mouse = Root::GetInput()->GetMouseState();
        Motion(at.x + item.GetWidth() / 2 - static_cast<int>(mouse.x),
               at.y + item.GetHeight() / 2 - static_cast<int>(mouse.y));
        Frames(1);
        Button(SDL_BUTTON_LEFT, true);
        Frames(1);
        Button(SDL_BUTTON_LEFT, false);
    }
    void ExpectNoErrorLogged()
    {
        const std::string log = Entries();
        EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
    }

    std::vector<GameStateKind> m_entered;
    std::vector<GameStateKind> m_states;
    // The lines of the battle screen's log.
    std::vector<std::string> m_screenLog;
};

TEST_F(LevelRunTest, ALevelNamedOnTheCommandLineIsLoadedAndLeftForTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(4);
    // While the level loads, its loading screen names it.
    ASSERT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_LOADINGSCREEN);
    GUIWindow* loading = Root::GetGUIApplication()->FindWindow("LoadingScreen");
    ASSERT_NE(loading, nullptr);
    const auto* mission = dynamic_cast<const GUIText*>(loading->FindChild("pMissionName", true));
    ASSERT_NE(mission, nullptr);
    EXPECT_NE(std::string(mission->GetCaption().c_str()).find("First flight"), std::string::npos);
    Frames(2);
    // The menu is entered and left for the loading within the second tick; the loading takes four.
    EXPECT_EQ(TakeStates(), (std::vector<GameStateKind>{1, 10, 10, 10, 10, 5}));
    EXPECT_EQ(m_entered, (std::vector<GameStateKind>{12, 1, 3, 10, 5}));
    EXPECT_EQ(TheGame().m_tutorialNumber, 1);
    EXPECT_EQ(TheGame().m_levelNamedDirectly, 0) << "the mission took the name";
    ASSERT_NE(TheGame().GetSession(), nullptr);
    EXPECT_NE(TheGame().GetProjectileManager(), nullptr);
    EXPECT_STREQ(TheGame().GetWorld()->GetEnvironmentName().c_str(), "level_0_01.env");
    EXPECT_TRUE(Root::GetModuleManager()->IsLoaded());
    EXPECT_TRUE(Root::GetPilotManager()->IsLoaded());
    EXPECT_FALSE(Root::GetSpecialsManager()->GetSpecializations().empty());
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "level_0_01_first_frame")) << "its splash";
    EXPECT_EQ(m_screenLog, std::vector<std::string>{"New objective: Reach the beacon @-1"}) << "the quest's line";
    Frames(60);
    EXPECT_EQ(Root::GetGUIApplication()->GetSplash(), nullptr) << "the splash faded in a second";
    EXPECT_FALSE(CursorShown()) << "the intro's movie hides the interface";
    ASSERT_TRUE(Movies().IsPlaying());
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "level_0_01_two_seconds_in"))
        << "its sky and ships through the intro's letterbox";
    // The intro holds the keys until it has ended.
    ASSERT_NO_FATAL_FAILURE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended"));
    TakeStates();

    TypeCommand("exit_to_menu");
    Frames(2);
    std::vector<GameStateKind> states = TakeStates();
    // From the mission through one tick of leaving to the menu, which does not load the level again.
    const auto leaving = std::find(states.begin(), states.end(), kStateLeaveLevel);
    ASSERT_NE(leaving, states.end());
    EXPECT_EQ(std::vector<GameStateKind>(leaving, states.end()),
              (std::vector<GameStateKind>{kStateLeaveLevel, kStateMainMenu, kStateMainMenu}));
    Frames(30);
    EXPECT_EQ(m_states.back(), kStateMainMenu);
    EXPECT_EQ(m_entered, (std::vector<GameStateKind>{12, 1, 3, 10, 5, 11, 3}));
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_GAMEMAINMENU2);

    EXPECT_EQ(Root::GetConsole()->Execute(String("g_storeworld w"), 0, 1), 1);
    EXPECT_EQ(m_folder.ReadFile("w.fst"), std::string("\x0B\0\0\0FullStorage", 15));
    Root::GetConsole()->Execute(String("quit"), 0, 1);
    TheGame().MainLoop();
    EXPECT_EQ(State(), kStateNone);
    DeleteRoot();
    ExpectInOrder(Entries(), {"(INFO) Game::InitApplication() OK\n", "(INFO) STARTED 3D System RELEASE\n",
                              "(INFO) Root::ReleaseObjects() OK\n"});
    ExpectNoErrorLogged();
}

// The demo level's scripts build both sides, the raiders neutral until the player's ships reach the
// beacon, and its start plays the intro with its script key to its end.
TEST_F(LevelRunTest, TheDemoLevelsScriptsBuildTheBattleAndPlayTheIntro)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    ASSERT_TRUE(Movies().IsPlaying());
    ASSERT_NO_FATAL_FAILURE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended"));
    EXPECT_FALSE(Movies().IsActive());
    const std::string log = Entries();
    ExpectInOrder(log, {"[ScriptSystem] level_0_01: level script loaded",
                        "[ScriptSystem] player.script: Alpha 2 ships, Bravo 1 ships",
                        "[ScriptSystem] level_0_01: hero flies in a flight of 1",
                        "[ScriptSystem] level_0_01: R1 3 ships, relation 0", "[ScriptSystem] level_0_01: OnStartGame",
                        "[ScriptSystem] level_0_01: intro key", "[ScriptSystem] level_0_01: intro ended"});
    for (const char* bad : {"[ScriptError]", "[SriptSystem]", "(ERROR)", "intro skipped"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
}

// Stopping the intro ends it with its escape script instead of its action.
TEST_F(LevelRunTest, TheIntroStoppedEndsWithItsEscapeScript)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    Frames(30);
    ASSERT_TRUE(Movies().IsPlaying());
    Movies().StopMovie();
    ASSERT_NO_FATAL_FAILURE(FramesUntilLogged("[ScriptSystem] level_0_01: intro skipped"));
    Frames(90);
    EXPECT_FALSE(Movies().IsActive());
    EXPECT_EQ(Entries().find("intro ended"), std::string::npos);
}

// "reload_script" in the loaded level writes the script data and reads it back: the handles the
// level's scripts keep come back with their classes and ids, and still reach their objects.
TEST_F(LevelRunTest, ReloadingTheScriptDataKeepsTheLevelsHandles)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    const std::string kHandles = "return tag(hero) .. ' ' .. hero.id .. ' ' .. tag(r1) .. ' ' .. r1.id .. ' ' .. "
                                 "tag(ship) .. ' ' .. ship.id";
    const std::string kFound = "return hero:GetFlight():GetCount() .. ' ' .. r1:GetCount() .. ' ' .. "
                               "ship:GetPosition().z";
    Run("ship = hero:GetShip()");
    const std::string handles = Run(kHandles);
    const std::string found = Run(kFound);
    Run("reload_script()");
    EXPECT_EQ(Run(kHandles), handles);
    EXPECT_EQ(Run(kFound), found);
    EXPECT_EQ(found.substr(0, 4), "1 3 ");
    const auto tagOf = [](int classIndex) { return std::to_string(ScriptClassTable[classIndex]); };
    std::istringstream words(handles);
    std::string heroTag, heroId, flightTag, flightId, shipTag;
    words >> heroTag >> heroId >> flightTag >> flightId >> shipTag;
    EXPECT_EQ(heroTag, tagOf(kScriptClassPilot));
    EXPECT_EQ(flightTag, tagOf(kScriptClassFlight));
    EXPECT_EQ(shipTag, tagOf(kScriptClassCarcass));
    ExpectNoErrorLogged();
}

// The mode of the movie manager when the menu's scripts start.
int32_t g_movieModeAtMenuStart = -1;

int RecordMovieMode(lua_State*)
{
    if (const MovieManager* movies = Root::GetGame()->GetMovieManager())
        g_movieModeAtMenuStart = movies->GetMode();
    return 0;
}

// The movies the menu's scripts start are the menu's: the movie manager is in the menu's mode
// before the scripts of the menu's folder run.
TEST_F(LevelRunTest, TheMenusScriptsStartWithTheMenusMovies)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "ShowMovieInMenu=1\n", ""));
    m_folder.WriteFile("DATA/Scripts/Menu/menu.script", "function OnStartGame() RecordMovieMode() end\n");
    lua_register(GetLuaState(), "RecordMovieMode", RecordMovieMode);
    Frames(3);
    ASSERT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(g_movieModeAtMenuStart, MovieManager::kMenuMovies);
    ExpectNoErrorLogged();
}

// A real click on the main menu's tutorial item: the menu goes while its item's click runs.
TEST_F(LevelRunTest, TheMenusTutorialItemReachesTheMission)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "", ""));
    Frames(3);
    ASSERT_EQ(State(), kStateMainMenu);
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(2));
    Frames(5);
    EXPECT_EQ(State(), kStateMission);
    EXPECT_EQ(m_entered, (std::vector<GameStateKind>{12, 1, 3, 10, 5}));
    EXPECT_EQ(TheGame().m_tutorial, 1);
    EXPECT_EQ(TheGame().m_tutorialNumber, 1);
    EXPECT_STREQ(TheGame().GetWorld()->GetEnvironmentName().c_str(), "level_0_01.env");
    ExpectNoErrorLogged();
}

std::vector<std::string> g_fatalReports;

void RecordFatalReport(const char*, const char* text)
{
    g_fatalReports.emplace_back(text);
}

// A level played again and again from the menu, and how it is entered and left.
struct Replay
{
    // The case's name.
    const char* way;
    int rounds;
    // The tutorial's menu item and the in-game menu's leave item, or the level named as the
    // developer starts name it and the console's "exit_to_menu".
    bool throughMenus;
};

class LevelReplayTest : public LevelRunTest, public ::testing::WithParamInterface<Replay>
{
protected:
    void SetUp() override
    {
        g_fatalReports.clear();
        LocalizationManager::SetFatalMessageSink(RecordFatalReport);
    }
    void TearDown() override
    {
        LevelRunTest::TearDown();
        LocalizationManager::SetFatalMessageSink(nullptr);
    }
    void Enter()
    {
        if (GetParam().throughMenus)
        {
            ASSERT_NO_FATAL_FAILURE(ClickMenuItem(2));
            return;
        }
        TheGame().m_levelNamedDirectly = 1;
        TheGame().SetNextLevel(String("level_0_01"), 1);
        TheGame().GetStateManager().SetState(kStateLoadLevel);
    }
    void Leave()
    {
        if (!GetParam().throughMenus)
        {
            Root::GetConsole()->Execute(String("exit_to_menu"), 0, 1);
            return;
        }
        GameWindow* menu = Root::GetGameInterface()->GetWindows().OpenWindow(GW_INGAMEMENU, false);
        ASSERT_NE(menu, nullptr);
        dynamic_cast<const GUIMenu*>(menu->GetRoot()->FindChild("pMenu", true))->GetItem(4)->Click();
        Frames(1);
        Tap(SDL_SCANCODE_RETURN);
    }
};

// Each play loads the level's texts: leaving releases them, so no load finds its keys taken and no
// fatal box shows.
TEST_P(LevelReplayTest, LoadsTheLevelsTextsAfreshEachTime)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "", ""));
    Frames(3);
    const LocalizationManager& texts = *Root::GetLocalizationManager();
    for (int round = 1; round <= GetParam().rounds; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(State(), kStateMainMenu);
        ASSERT_NO_FATAL_FAILURE(Enter());
        for (int i = 0; i < 20 && State() != kStateMission; ++i)
            Frames(1);
        ASSERT_EQ(State(), kStateMission);
        Frames(30);
        EXPECT_STREQ(texts.GetString(String("#M01_Hint")).c_str(), "Take the hero's flight to the beacon.");
        ASSERT_NO_FATAL_FAILURE(Leave());
        for (int i = 0; i < 10 && State() != kStateMainMenu; ++i)
            Frames(1);
        ASSERT_EQ(State(), kStateMainMenu);
        EXPECT_STREQ(texts.GetString(String("#M01_Hint")).c_str(), "Not found string: #M01_HINT")
            << "the level's texts went with it";
    }
    EXPECT_EQ(g_fatalReports, std::vector<std::string>());
    ExpectNoErrorLogged();
}

INSTANTIATE_TEST_SUITE_P(FromTheMenu, LevelReplayTest,
                         ::testing::Values(Replay{"TheTutorialTwice", 2, true},
                                           Replay{"ALevelNamedDirectlyThreeTimes", 3, false}),
                         [](const ::testing::TestParamInfo<Replay>& info) { return std::string(info.param.way); });

// The in-game menu, which the battle screen will open over the mission: "no" to leaving keeps the
// mission paused under the menu, "yes" leaves through one tick of leaving for the main menu, with
// the in-game menu, its modal mode and its pause gone.
TEST_F(LevelRunTest, TheInGameMenuLeavesTheMissionWhenTheAnswerIsYes)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
    GameWindow* menu = windows.OpenWindow(GW_INGAMEMENU, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(TheGame().IsPaused());
    GUIButton* leave = dynamic_cast<const GUIMenu*>(menu->GetRoot()->FindChild("pMenu", true))->GetItem(4);
    TakeStates();
    for (const SDL_Scancode answer : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN})
    {
        leave->Click();
        Frames(1);
        Tap(answer);
    }
    Frames(2);
    std::vector<GameStateKind> states = TakeStates();
    const auto leaving = std::find(states.begin(), states.end(), kStateLeaveLevel);
    ASSERT_NE(leaving, states.end());
    EXPECT_TRUE(
        std::all_of(states.begin(), leaving, [](GameStateKind kind) { return kind == kStateMission; }))
        << "\"no\" kept the mission";
    EXPECT_EQ(std::vector<GameStateKind>(leaving, states.end()),
              (std::vector<GameStateKind>{kStateLeaveLevel, kStateMainMenu, kStateMainMenu}));
    EXPECT_EQ(windows.GetWindow(GW_INGAMEMENU), nullptr);
    EXPECT_EQ(windows.GetTopKind(), GW_GAMEMAINMENU2);
    EXPECT_EQ(ModeKinds(), "2 3 6");
    EXPECT_FALSE(TheGame().IsPaused());
    ExpectNoErrorLogged();
}

// A video a mission script plays: the video mode hides the interface and opens the video window
// over the running mission without pausing it; Escape ends the clip and gives the mission its
// interface back.
TEST_F(LevelRunTest, AScriptsVideoPlaysOverTheMissionUntilEscape)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    ASSERT_TRUE(Movies().IsPlaying());
    EXPECT_EQ(ModeKinds(), "2 3 1 18") << "the intro's movie";
    // The video's mode is above the movie's in priority and takes its place; the interface stays
    // hidden.
    Root::GetConsole()->Execute(String("runscript \"PlayVideo('intro1.ini')\""), 0, 1);
    EXPECT_EQ(ModeKinds(), "2 3 1 26");
    GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
    EXPECT_EQ(windows.GetTopKind(), GW_GAMEVIDEOWINDOW);
    Frames(5);
    EXPECT_TRUE(TheGame().GetVideoTitles().IsPlaying());
    EXPECT_FALSE(CursorShown());
    EXPECT_FALSE(TheGame().IsPaused());

    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TheGame().GetVideoTitles().GetVideoSymbol(), nullptr);
    EXPECT_EQ(ModeKinds(), "2 3 1");
    EXPECT_EQ(windows.GetWindow(GW_GAMEVIDEOWINDOW), nullptr);
    EXPECT_TRUE(CursorShown());
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    EXPECT_EQ(State(), kStateMission);
    ExpectNoErrorLogged();
}

// A level the menu names (one named on the command line ends the run instead: ProgramRunTest).
TEST_F(LevelRunTest, ALevelWithoutScriptsShowsTheFatalErrorAndGoesBackToTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", ""));
    Frames(3);
    ASSERT_EQ(State(), kStateMainMenu);
    TakeStates();
    m_entered.clear();
    TheGame().m_levelNamedDirectly = 1;
    TheGame().SetNextLevel(String("nolevel"), 1);
    TheGame().GetStateManager().SetState(kStateLoadLevel);
    Frames(4);
    EXPECT_EQ(TakeStates(), (std::vector<GameStateKind>{10, 10, 10, 11}));
    const GUIApplication& gui = *Root::GetGUIApplication();
    bool fatal = false;
    for (int32_t i = 0; i < gui.GetWindows().GetCount(); ++i)
    {
        const GUIWindow* window = gui.GetWindows().GetItem(i);
        fatal = fatal || (window->GetName().Find("MESSAGE_BOX_WND_") >= 0 && window->IsVisible());
    }
    EXPECT_TRUE(fatal) << "the fatal error's box";
    Frames(30);
    EXPECT_EQ(TakeStates(), std::vector<GameStateKind>(30, kStateMainMenu)) << "the level is not named again";
    EXPECT_TRUE(CursorShown());
    EXPECT_EQ(TheGame().GetPauseDepth(), 0) << "the menu closed the box, and its pause with it";
    EXPECT_EQ(m_entered, (std::vector<GameStateKind>{10, 11, 3}));
}

TEST_F(LevelRunTest, TheDeveloperStartMeasuresTheShipsAndKeepsTheStartUpSky)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=0\n", "DebugMode=1\n", ""));
    m_folder.WriteFile("DATA/AI/AItests.ini", "[Ship measures]\nmeasure=1\n");
    Frames(6);
    EXPECT_EQ(TakeStates(), (std::vector<GameStateKind>{1, 10, 10, 10, 10, 4}));
    const std::string report = m_folder.ReadFile("shipTTX.txt");
    EXPECT_NE(report.find("hull                  size "), std::string::npos) << report;
    EXPECT_EQ(report.find("mesh not found"), std::string::npos) << report;
    Frames(60);
    EXPECT_STREQ(TheGame().GetWorld()->GetEnvironmentName().c_str(), "default.env");
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "developer_start_two_seconds_in"));
    ExpectNoErrorLogged();
}
// Left Ctrl + M in the demo mission; whether the level's sky went.
class ReloadTestKeyTest : public LevelRunTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ReloadTestKeyTest, EmptiesTheLevelOnlyForDevelopers)
{
    const bool developer = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", developer ? "DebugMode=1\n" : "DebugMode=0\n", ""));
    Frames(3);
    TheGame().SetNextLevel(String("level_0_01"), 1);
    TheGame().GetStateManager().SetState(kStateLoadLevel);
    Frames(4);
    ASSERT_EQ(State(), kStateMission);
    ASSERT_NE(TheGame().GetWorld()->GetSkyBox(), nullptr);
    Key(SDL_SCANCODE_LCTRL, true);
    Frames(1);
    Tap(SDL_SCANCODE_M);
    Key(SDL_SCANCODE_LCTRL, false);
    Frames(1);
    EXPECT_EQ(TheGame().GetWorld()->GetSkyBox() == nullptr, developer);
    EXPECT_EQ(State(), kStateMission);
}

INSTANTIATE_TEST_SUITE_P(DebugMode, ReloadTestKeyTest, ::testing::Bool());

TEST_F(LevelRunTest, ClosingTheWindowDuringAMissionReleasesTheLevelOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    Platform::PostMessageA(Platform::WM_CLOSE, 0, 0);
    TheGame().MainLoop();
    EXPECT_EQ(State(), kStateNone);
    EXPECT_EQ(TheGame().GetSession(), nullptr);
    ExpectNoErrorLogged();
}

// The sides of the demo level: the player's team every level makes, an enemy team the test makes
// as a script will, the contact that pauses the game, the kill's experience, and the teams and
// relations that go with the level.
TEST_F(LevelRunTest, TheSidesOfALevelMeetFightAndGoWithTheLevel)
{
    ASSERT_NO_FATAL_FAILURE(Start("StartGame=1\n", "DebugMode=1\n", "-loadlevel:level_0_01"));
    TheGame().GetUserProfileManager()->GetCurrent()->SetPauseOnEnemyDetected(true);
    Frames(6);
    ASSERT_EQ(State(), kStateMission);
    // The automatic pauses are off while the intro's movie plays.
    ASSERT_NO_FATAL_FAILURE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended"));
    TeamManager& teams = *Root::GetTeamManager();
    GamePlayer* player = teams.GetGamePlayer();
    ASSERT_NE(player, nullptr);
    ShipGroup* playerGroup = player->GetGroup();
    ASSERT_NE(playerGroup, nullptr);

    Console& console = *Root::GetConsole();
    ConsoleWindow* shown = console.GetWindow();
    ConsoleRecorder recorder;
    console.SetWindow(&recorder);
    EXPECT_EQ(console.Execute(String("__team_dump"), 0, 1), 1);
    console.SetWindow(shown);
    const std::string team =
        "</color: 1 1 1/>Player</color: 1 1 .1/>' UID(" + std::to_string(player->GetUniqID().Get()) + ")";
    const std::string group = "</color: 1 1 1/>PlayerGroup</color: 1 1 .1/>' UID(" +
                              std::to_string(playerGroup->GetUniqID().Get()) + ")";
    // The level's scripts made the player's three ships and the mothership a flight each, and the
    // raiders' team.
    const std::vector<std::string> dump = recorder.TakeLines();
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front(), "</color:1 1 .1/>*** TeamManager: dump all teams ***");
    EXPECT_EQ(dump.back(), "*** TeamManager: dump all teams end (2 items) ***");
    for (const std::string& line : {"@tab@</color: 1 1 .1/>* team '" + team + " *",
                                    "@tab@@tab@</color: 1 1 .1/>** group '" + group + " finished (4 items) **\n"})
        EXPECT_NE(std::find(dump.begin(), dump.end(), line), dump.end()) << line;
    EXPECT_NE(teams.FindTeam(HashString("Raiders")), nullptr);

    // An enemy at war with the player, two of its fighters ahead of two of the player's.
    GameTeam* enemy = teams.GetOrCreateTeam("Enemy");
    ShipGroup* enemyGroup = enemy->GetOrCreateGroup(HashString("EnemyGroup"));
    const int32_t war = kRelationWar;
    Root::GetDiplomacyManager()->SetTeamRelation(HashString("Enemy"), HashString("Player"), &war, true);
    const auto fighter = [](const char* pilot, const Vector3& at)
    {
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->AssignUID();
        ship->SetPosition(at, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        return ship;
    };
    ShipCarcass* hero = fighter("Hero", Vector3(0.0f, 0.0f, 0.0f));
    ShipCarcass* sentry = fighter("sentry_pilot", Vector3(40.0f, 0.0f, 0.0f));
    ShipCarcass* ace = fighter("raider_ace", Vector3(0.0f, 0.0f, 400.0f));
    ShipCarcass* wing = fighter("raider_wing", Vector3(40.0f, 0.0f, 400.0f));
    ShipFlight* ours = playerGroup->GetOrCreateFlight(HashString());
    ours->AddShip(hero);
    ours->AddShip(sentry);
    ShipFlight* theirs = enemyGroup->GetOrCreateFlight(HashString());
    theirs->AddShip(ace);
    theirs->AddShip(wing);
    ASSERT_EQ(hero->GetPilot()->GetSide(), HashString("Player"));

    for (int frame = 0; frame < 30 && !TheGame().IsPaused(); ++frame)
        Frames(1);
    EXPECT_TRUE(playerGroup->SeesEnemy());
    EXPECT_EQ(playerGroup->FindVisibleEnemy(), theirs);
    EXPECT_TRUE(TheGame().IsPaused()) << "the profile pauses at the first contact";
    EXPECT_EQ(Root::GetDiplomacyManager()->GetRelationColor(enemyGroup->GetName()).ToARGB(),
              GetRelationValueColor(kRelationWar).ToARGB());

    // The hit that destroys an enemy credits the player's pilots with the demo's experience.
    const float threat = ace->GetThreat();
    const float heroBefore = hero->GetPilot()->GetPoints();
    const float sentryBefore = sentry->GetPilot()->GetPoints();
    CollisionHit hit;
    hit.mover = hero;
    ace->TakeDamage(1.0e6f, 0, nullptr, &hit, nullptr);
    EXPECT_FALSE(ace->IsKillAwardPending());
    EXPECT_EQ(hero->GetPilot()->GetPoints() - heroBefore, threat * 10.0f);
    EXPECT_EQ(sentry->GetPilot()->GetPoints() - sentryBefore, threat * 2.0f);
    EXPECT_EQ(hero->GetPilot()->GetKills(), 1);

    // Leaving the level takes the teams and the relations along; the menu's level and the next
    // level each make a new player's team.
    const UniqID firstPlayer = player->GetUniqID();
    TheGame().SetTimeSpeed(1);
    TypeCommand("exit_to_menu");
    Frames(2);
    EXPECT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(teams.FindTeam(HashString("Enemy")), nullptr);
    EXPECT_EQ(teams.GetTeamCount(), 1);
    EXPECT_EQ(Root::GetDiplomacyManager()->FindTeamRecord(HashString("Enemy")), nullptr);
    EXPECT_EQ(Root::GetDiplomacyManager()->FindGroupRecord(HashString("PlayerGroup")), nullptr);
    const UniqID menuPlayer = teams.GetGamePlayer()->GetUniqID();
    EXPECT_NE(menuPlayer, firstPlayer);
    TheGame().SetNextLevel(String("level_0_01"), 1);
    TheGame().GetStateManager().SetState(kStateLoadLevel);
    Frames(4);
    ASSERT_EQ(State(), kStateMission);
    GamePlayer* next = teams.GetGamePlayer();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetUniqID(), firstPlayer);
    EXPECT_NE(next->GetUniqID(), menuPlayer);
    EXPECT_EQ(teams.GetTeamCount(), 2) << "the player's and the level's raiders";
    // The destroyed ship's dropped modules find their sign's picture.
    ExpectNoErrorLogged();
}
} // namespace
