// The application inside the test: start-up on the demo data, frames, the flow of
// states, the console's quit, closing the window and the settings kept in default.cfg.
#include "GameFixture.h"

#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "game/CameraManager.h"
#include "game/MainINI.h"
#include "game/World.h"
#include "gui/GUIStandartColors.h"
#include "platform/Messages.h"

#include <string>

namespace
{
// SetUp stops short of InitApplication, which is what runs default.cfg. Each test starts the
// application itself and may still replace that file first.
class GameRunTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("[START_OPTION]\nStartGame=1\n");
        // The size 0 by 0 and the depth 24 are values the start has to correct; the quit test
        // below looks for the corrected line in the saved file.
        m_folder.WriteFile("default.cfg", "gr_init_resolution 0 0 24 1\ng_cheats 1\nai_showstate 1\n");
        WithoutIntroClips();
        StartRun();
        UseSteppedClock();
    }
};

TEST_F(GameRunTest, StartsIntoTheIntroAndReachesTheMainMenu)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    EXPECT_EQ(State(), kStateIntroVideos);
    EXPECT_EQ(TheGame().m_cheats, 1) << "default.cfg runs at start";

    // InitApplication leaves the game in the intro. The first frame moves it to the start-up
    // state, the second to the main menu, and the third shows that it stays there.
    const GameStateKind expected[] = {kStateStartup, kStateMainMenu, kStateMainMenu};
    for (const GameStateKind kind : expected)
    {
        ASSERT_EQ(TheGame().UpdateGame(), 1);
        EXPECT_EQ(State(), kind);
    }
    EXPECT_EQ(Root::GetTimeManager()->GetTickCount(), 3);
    // Other lines may stand between these, since each search only begins after the previous match.
    ExpectInOrder(Entries(),
                  {"(INFO) Game::InitApplication()\n", "(INFO) STARTED 3D system INIT\n",
                   "(INFO) COMPLETE 3D System INIT\n", "(INFO) Starting InitWorld()\n",
                   "(INFO) InitWorld: Loading sound...\n", "(INFO) InitWorld: loading sound ok\n",
                   "(INFO) GUIInit\n", "(INFO) GUIApplication::Init()\n",
                   "(INFO) GUIApplication::Init() OK\n", "(INFO) GUIApplication::CreateConsole() OK\n",
                   "(INFO) GUIApplication::CreateSystemWindows() OK\n", "(INFO) GUIInit OK\n",
                   "(INFO) Root::GetMouseControl().ChangeFullscreen() OK\n", "(INFO) InitScene() OK\n",
                   "(INFO) InitWorld() Complete\n", "(INFO) Game::InitApplication() OK\n"});
    // The demo environment and the GUI's standard colours load without a complaint, and colour
    // values of INI files may name the colours.
    EXPECT_EQ(Entries().find("World::InitSky:"), std::string::npos) << Entries();
    EXPECT_EQ(Entries().find("GUIStandartColors"), std::string::npos) << Entries();
    EXPECT_TRUE(g_StandartColors->HasColor("IntStd"));
    ASSERT_NE(TheGame().GetWorld(), nullptr);
    EXPECT_STREQ(TheGame().GetWorld()->GetEnvironmentName().c_str(), "default.env");
    EXPECT_EQ(g_RootScene, TheGame().GetWorld());
    ASSERT_NE(Root::Find<CameraManager>(), nullptr);
    EXPECT_EQ(Root::Find<CameraManager>()->GetCamera(), TheGame().GetWorld()->GetCamera());
}

TEST_F(GameRunTest, TheConsolesQuitEndsTheLoopInOrder)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    // The command only changes the state to kStateQuit. Leaving that state and ending the loop is
    // the work of MainLoop, which must return by itself here.
    Root::GetConsole()->Execute("quit", 0, 1);
    EXPECT_EQ(State(), kStateQuit);

    TheGame().MainLoop();
    EXPECT_EQ(State(), kStateNone);
    EXPECT_EQ(g_WindowClosing, 1);

    // The root goes before the checks, so that the settings and the log are read in their final
    // form.
    DeleteRoot();
    const std::string saved = m_folder.ReadFile("default.cfg");
    // The resolution read at start was corrected: no size or depth before there is a device.
    EXPECT_NE(saved.find("gr_init_resolution \"800\" \"600\" \"16\" \"TRUE\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("ai_showstate \"TRUE\""), std::string::npos) << saved;
    // The third entry spans two log lines and the blank one between them, so nothing else may be
    // logged between the end of the 3D release and the start of the root's.
    ExpectInOrder(Entries(), {"(INFO) Game::InitApplication() OK\n", "(INFO) STARTED 3D System RELEASE\n",
                              "(INFO) COMPLETE 3D System RELEASE\n\n(INFO) Root::ReleaseObjects()\n",
                              "(INFO) Root::ReleaseObjects() OK\n"});
}

TEST_F(GameRunTest, ClosingTheWindowLeavesTheStatesAndEndsTheLoop)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    // The message is only queued here and takes effect once MainLoop reads it. If it were not
    // handled, the loop would not return.
    Platform::PostMessageA(Platform::WM_CLOSE, 0, 0);
    TheGame().MainLoop();
    EXPECT_EQ(State(), kStateNone);
}

TEST_F(GameRunTest, GameTimeRunsAtThirtyTicksWithPauseAndSpeeds)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    TimeManager& time = *Root::GetTimeManager();
    // Speed 1 gives a game step of one tick, 2 gives two and 3 gives four. Speed 7 is kept as the
    // setting but also steps by four, and 0 is the pause.
    const struct
    {
        int32_t speed;
        float gameStep;
    } cases[] = {{1, 1.0f / 30.0f}, {0, 0.0f}, {2, 2.0f / 30.0f}, {3, 4.0f / 30.0f}, {7, 4.0f / 30.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        TheGame().SetTimeSpeed(c.speed);
        EXPECT_EQ(TheGame().GetTimeSpeed(), c.speed);
        EXPECT_EQ(TheGame().IsPaused(), c.speed == 0);
        ASSERT_EQ(TheGame().UpdateGame(), 1);
        // A tick is due even at speed 0: the pause stops the game step, not the ticks themselves.
        ASSERT_TRUE(time.IsTickDue());
        EXPECT_NEAR(time.GetTickStep(), 1.0f / 30.0f, 1e-3f);
        // The stepped clock adds 0.0001 to a tick, which becomes 0.0004 at four times the speed.
        // The tolerance of 0.004 covers that and is still far below the 0.033 between neighbouring
        // steps.
        EXPECT_NEAR(time.GetTickGameStep(), c.gameStep, 4e-3f);
    }
}

TEST_F(GameRunTest, NestedPausesRestoreTheSpeedOfTheFirst)
{
    Game& game = TheGame();
    game.SetTimeSpeed(2);
    game.PushPause(0);
    game.PushPause(0);
    // A speed set inside a pause does not replace the saved one. The push that follows is the
    // third, and only the first had stored a speed, so the last pop returns to 2 and not to 3.
    game.SetTimeSpeed(3);
    game.PushPause(0);
    EXPECT_EQ(game.GetPauseDepth(), 3);
    game.PopPause();
    game.PopPause();
    EXPECT_TRUE(game.IsPaused()) << "one pause is still open";
    game.PopPause();
    EXPECT_EQ(game.GetTimeSpeed(), 2);

    game.PushPause(0);
    game.PushPause(0);
    // The reset closes both open pauses at once and restores the speed saved by the first.
    game.ResetPause();
    EXPECT_EQ(game.GetPauseDepth(), 0);
    EXPECT_EQ(game.GetTimeSpeed(), 2);

    // A pop without its push goes below 0; the next push then keeps the old saved speed.
    game.PopPause();
    game.SetTimeSpeed(1);
    // The depth runs from -1 to 0 at this push and back to -1 at the pop, so the speed 1 set just
    // before is not what comes back.
    game.PushPause(0);
    game.PopPause();
    EXPECT_EQ(game.GetTimeSpeed(), 0);
    EXPECT_NE(Entries().find("(WARN) Game::PopPause(): pause depth -1\n"), std::string::npos) << Entries();
}

TEST_F(GameRunTest, NextLevelRequestsMarkTheTutorials)
{
    Game& game = TheGame();
    // The rows run on one game, so their order matters: "x" clears the tutorial flag but leaves
    // the number 2 from the row before it.
    const struct
    {
        const char* level;
        int32_t tutorial;
        int32_t number;
    } cases[] = {{"level_0_01", 1, 1}, {"level_0_02", 1, 2}, {"x", 0, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        game.SetNextLevel(c.level, 0);
        EXPECT_EQ(game.GetLevelName(), c.level);
        EXPECT_EQ(game.m_tutorial, c.tutorial);
        EXPECT_EQ(game.m_tutorialNumber, c.number);
        EXPECT_EQ(game.m_levelChangeRequested, 1);
    }
    game.SetNextLevel("y", 1);
    game.SetNextLevel("z", 0);
    EXPECT_TRUE(game.IsNewLevel()) << "a set new-level flag stays set";
    // An empty name does not overwrite the level already requested.
    game.SetNextLevel("", 0);
    EXPECT_EQ(game.GetLevelName(), "z");
}

TEST_F(GameRunTest, AQuitTypedBeforeTheStartIsReplacedByTheIntro)
{
    // The console's quit would set kStateQuit, but the start enters the intro after it has run the
    // file.
    m_folder.WriteFile("default.cfg", "quit\n");
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    EXPECT_EQ(State(), kStateIntroVideos);
}

struct ResolutionCase
{
    const char* stored;
    bool starts;
    // The line written back; null when none may be.
    const char* saved;
};

class StoredResolutionTest : public GameFixture, public ::testing::WithParamInterface<ResolutionCase>
{
};

// A size that cannot work is never written back, so a later start cannot fail on it.
TEST_P(StoredResolutionTest, OnlyASizeThatCanStartIsWrittenBack)
{
    PrepareFolder("");
    m_folder.WriteFile("default.cfg", std::string("gr_init_resolution ") + GetParam().stored + "\n");
    StartRun();
    EXPECT_EQ(TheGame().InitApplication(""), GetParam().starts ? 1 : 0);
    // The engine is released before the root is deleted, the same order as in TearDown. It is
    // looked up first because a failed start may leave none.
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->Release(true);
    DeleteRoot();
    const std::string saved = m_folder.ReadFile("default.cfg");
    if (GetParam().saved != nullptr)
        EXPECT_NE(saved.find(GetParam().saved), std::string::npos) << saved;
    else
        EXPECT_EQ(saved.find("gr_init_resolution"), std::string::npos) << saved;
}

// The negative width in the first case replaces the height too, while the depth 32 and the last
// value are kept. In the second, 99999999999 exceeds a 32-bit integer, so the whole line is
// refused and the depth is 16, not 32.
INSTANTIATE_TEST_SUITE_P(
    DefaultCfg, StoredResolutionTest,
    ::testing::Values(
        ResolutionCase{"-640 480 32 0", true, "gr_init_resolution \"800\" \"600\" \"32\" \"FALSE\""},
        // Refused as it is read: the values stay those of a new variable.
        ResolutionCase{"99999999999 480 32 0", true, "gr_init_resolution \"800\" \"600\" \"16\""},
        ResolutionCase{"100000 100000 32 0", false, nullptr}));

struct LoadLevelCase
{
    const char* mainIni;
    const char* commandLine;
    const char* level;
};

class LoadLevelTest : public GameFixture, public ::testing::WithParamInterface<LoadLevelCase>
{
};

TEST_P(LoadLevelTest, TheLevelIsTakenOnlyInDebugMode)
{
    PrepareFolder(GetParam().mainIni);
    WithoutIntroClips();
    StartRun();
    UseSteppedClock();
    ASSERT_EQ(TheGame().InitApplication(GetParam().commandLine), 1);
    EXPECT_EQ(TheGame().GetLevelName(), GetParam().level);
    EXPECT_EQ(TheGame().m_levelNamedDirectly, GetParam().level[0] != '\0' ? 1 : 0);
    // Intro, start-up, then the menu hands the level on at once.
    TheGame().UpdateGame();
    TheGame().UpdateGame();
    if (GetParam().level[0] != '\0')
    {
        EXPECT_EQ(TheGame().m_levelChangeRequested, 1);
        EXPECT_TRUE(TheGame().IsNewLevel());
    }
    else
        EXPECT_EQ(State(), kStateMainMenu);
}

// The first two cases differ only in DebugMode, so the setting alone decides whether the level is
// taken. The third shows that debug mode without the argument still ends in the menu.
INSTANTIATE_TEST_SUITE_P(CommandLine, LoadLevelTest,
                         ::testing::Values(LoadLevelCase{"[GAME]\nDebugMode=1\n", "-loadlevel:demo", "demo"},
                                           LoadLevelCase{"[GAME]\nDebugMode=0\n", "-loadlevel:demo", ""},
                                           LoadLevelCase{"[GAME]\nDebugMode=1\n", "", ""}));

// The message sink is set as a plain function, so Capture is static and stores its text in a
// static string, which the test clears before use.
class BrokenLocalisationTest : public GameFixture
{
protected:
    static void Capture(const char* caption, const char* text)
    {
        s_message = std::string(caption) + ": " + text;
    }
    void TearDown() override
    {
        // The sink is process-wide, so it is removed here to keep later tests from writing into
        // this class's string.
        LocalizationManager::SetFatalMessageSink(nullptr);
        GameFixture::TearDown();
    }
    static inline std::string s_message;
};

TEST_F(BrokenLocalisationTest, EndsTheStartUpWithTheMessage)
{
    PrepareFolder("");
    // The file is broken by defining #a twice. It replaces the demo's copy before the run starts.
    m_folder.WriteFile("DATA/LocData/English/ui.loc", "LOCALE_FILE\nFILETYPE STANDARD\n#a = 1\n#a = 2\n");
    StartRun();
    s_message.clear();
    LocalizationManager::SetFatalMessageSink(Capture);
    EXPECT_EQ(TheGame().InitApplication(""), 0);
    EXPECT_NE(s_message.find("cannot load LOC file"), std::string::npos) << s_message;
    // A refused start returns 0 without entering any state, not even the intro.
    EXPECT_EQ(State(), kStateNone);
    EXPECT_EQ(Entries().find("Game::InitApplication() OK"), std::string::npos);
}
} // namespace
