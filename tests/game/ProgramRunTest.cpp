// The built program on the demo data, without a display: it opens its window and device,
// runs frames until it is asked to close (a closing signal arrives as the window's close)
// and ends in order, the device released before the managers; a start-up that fails says
// why and ends with a failure status.
#include "MissionEndLog.h"

#include "core/TempFolder.h"
#include "tests/ai/AIiniKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// An environment variable set for the scope, then put back as it was.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        const char* previous = getenv(name);
        m_had = previous != nullptr;
        m_previous = m_had ? previous : "";
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name.c_str(), m_previous.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_had = false;
};

class ProgramRunTest : public ::testing::Test
{
protected:
    void SetUp() override { Install(); }

    // The program and its demo data in the folder, as built.
    void Install()
    {
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        constexpr auto replace = fs::copy_options::overwrite_existing;
        fs::copy_file(build / "kestrane", m_folder.Path() / "kestrane", replace);
        fs::copy(build / "DATA", m_folder.Path() / "DATA", fs::copy_options::recursive | replace);
        fs::copy_file(build / "main.ini", m_folder.Path() / "main.ini", replace);
        m_folder.WriteFile("default.cfg", "gr_init_resolution 1024 768 32 0\n");
    }

    // Starts the program headless with the command-line argument (none for null), its standard
    // error going to "stderr.txt"; its id. inChild runs in the new process before the program
    // starts, to change its surroundings; the process ends with kCannotPrepare when it fails.
    pid_t Start(const char* argument = nullptr, const std::function<bool()>& inChild = {})
    {
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!freopen((m_folder.Path() / "stderr.txt").c_str(), "w", stderr))
                _exit(126);
            if (inChild && !inChild())
                _exit(kCannotPrepare);
            const std::string program = (m_folder.Path() / "kestrane").string();
            execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    static constexpr int kCannotPrepare = 125;

    // Waits for the program's end; its status as waitpid gives it, or -1 when it still ran after
    // the limit (it is then killed).
    static int WaitForEnd(pid_t child, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = -1;
        while (std::chrono::steady_clock::now() < end)
        {
            if (waitpid(child, &status, WNOHANG) == child)
                return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }

    // Waits until the log holds the text; false after ten seconds.
    bool WaitForLog(const std::string& text) const
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (m_folder.ReadFile("LOGfile.txt").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // What a run closed after its start-up left behind.
    struct ClosedRun
    {
        // The start-up reached its end.
        bool started = false;
        // As waitpid gives it; -1 when the program could not be started or waited for.
        int status = -1;
        std::string log;
    };

    // Starts the program with a fresh log (and the command-line argument), waits for the end of its
    // start-up, lets it run frames for a while and closes it with the signal.
    ClosedRun RunAndClose(int signal, std::chrono::milliseconds running, const char* argument = nullptr)
    {
        ClosedRun run;
        fs::remove(m_folder.Path() / "LOGfile.txt");
        const pid_t child = Start(argument);
        if (child <= 0)
            return run;
        run.started = WaitForLog("(INFO) Game::InitApplication() OK\n");
        std::this_thread::sleep_for(running);
        kill(child, signal);
        if (waitpid(child, &run.status, 0) != child)
            run.status = -1;
        run.log = m_folder.ReadFile("LOGfile.txt");
        return run;
    }

    TempFolder m_folder;
};

// SDL turns both signals into the window's close.
TEST_F(ProgramRunTest, AClosingSignalEndsTheRunInOrder)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        // Let it run frames before it is closed.
        const ClosedRun run = RunAndClose(signal, std::chrono::milliseconds(300));
        ASSERT_TRUE(run.started) << run.log;
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), 0);

        const std::string& log = run.log;
        EXPECT_EQ(log.rfind("Log started: ", 0), 0u) << log;
        const char* const inOrder[] = {"(INFO) Root::InitObjects()\n",
                                       "(INFO) Init texture manager\n",
                                       "Init Mesh manager\n",
                                       "Init material manager\n",
                                       "(INFO) Root::InitObjects() OK\n",
                                       "(INFO) Game::InitApplication()\n",
                                       "(INFO) STARTED 3D system INIT\n",
                                       "(INFO) Primary surface dimension: 1024 x 768\n",
                                       "(INFO) COMPLETE 3D System INIT\n",
                                       "(INFO) Starting InitWorld()\n",
                                       "(INFO) InitWorld: Loading sound...\n",
                                       "(INFO) InitWorld: loading sound ok\n",
                                       "(INFO) GUIInit\n",
                                       "(INFO) GUIApplication::Init() OK\n",
                                       "(INFO) GUIApplication::CreateConsole() OK\n",
                                       "(INFO) GUIApplication::CreateSystemWindows() OK\n",
                                       "(INFO) GUIInit OK\n",
                                       "(INFO) Root::GetMouseControl().ChangeFullscreen() OK\n",
                                       "(INFO) InitScene() OK\n",
                                       "(INFO) InitWorld() Complete\n",
                                       "(INFO) Game::InitApplication() OK\n",
                                       "(INFO) STARTED 3D System RELEASE\n",
                                       "(INFO) COMPLETE 3D System RELEASE\n",
                                       "(INFO) Root::ReleaseObjects()\n",
                                       "(INFO) GUIApplication::Release() OK\n",
                                       "(INFO) Root::ReleaseObjects() OK\n",
                                       "\nLog stopped: "};
        size_t at = 0;
        for (const char* line : inOrder)
        {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << log;
            at = found + 1;
        }
        // The demo data holds everything the start-up loads.
        EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
        EXPECT_NE(
            m_folder.ReadFile("default.cfg").find("gr_init_resolution \"1024\" \"768\" \"32\" \"FALSE\""),
            std::string::npos)
            << m_folder.ReadFile("default.cfg");
    }
}

// The game begins with its two-second intro clip, then opens the main menu, whose script logs the
// background it builds; with the null sound driver the clip's sound plays to nowhere and sets its
// clock, with no driver at all the clip plays silently at the same speed.
TEST_F(ProgramRunTest, TheIntroPlaysForItsLengthThenTheMenuOpensWithAndWithoutASoundDevice)
{
    for (const char* driver : {"null", "no-such-driver"})
    {
        SCOPED_TRACE(driver);
        const ScopedEnvironment sound("ALSOFT_DRIVERS", driver);
        fs::remove(m_folder.Path() / "LOGfile.txt");
        const pid_t child = Start();
        ASSERT_GT(child, 0);
        const bool started = WaitForLog("(INFO) Game::InitApplication() OK\n");
        const auto start = std::chrono::steady_clock::now();
        bool inMenu = false;
        for (int i = 0; i < 6 && started && !inMenu; ++i)
            inMenu = WaitForLog("[ScriptSystem] menu: background built");
        const auto intro = std::chrono::steady_clock::now() - start;
        kill(child, SIGTERM);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        ASSERT_TRUE(started) << log;
        EXPECT_TRUE(inMenu) << log;
        EXPECT_GE(intro, std::chrono::milliseconds(1500)) << "the menu waits for the clip's end";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
        EXPECT_NE(log.find("\nLog stopped: "), std::string::npos) << log;
    }
}

// The mesh viewer shows the demo hull with the trails and glows of its engines, all descriptions
// and textures found.
TEST_F(ProgramRunTest, TheMeshViewerShowsTheHullWithItsEngines)
{
    const ClosedRun run = RunAndClose(SIGTERM, std::chrono::milliseconds(500), "-loadmesh:hull");
    ASSERT_TRUE(run.started) << run.log;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.log.find("init fail"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("(ERROR)"), std::string::npos) << run.log;
}

// A player's profile chosen in "default.cfg" is selected at start and written back unchanged at the
// end, beside the profile's own console settings, and stays the selection.
TEST_F(ProgramRunTest, TheSelectedProfileIsKeptAndWrittenBack)
{
    const std::string info = "[PROFILE]\r\nUSER_NAME=Test Pilot\r\nNO_HINTS=1\r\nSTARTALLSHIPS=0\r\n"
                             "ENABLEALLROCKETS=1\r\nSHOWHEALTHBARS=0\r\nSAVESELECTIONCAMERATYPE=1\r\n"
                             "[SHOWED_HINTS]\r\nHINT0=#HINT_A\r\nHINT1=#HINT_B\r\nHINT2=#HINT_C\r\n"
                             "[PAUSE_SETTINGS]\r\nENEMY_DETECTED_PAUSE=0\r\nENEMY_DESTROYED_PAUSE=1\r\n"
                             "SHIP_ARMOR_50_PROCENT_PAUSE=0\r\nMOTHERSHIP_ARMOR_20_PROCENT_PAUSE=1\r\n"
                             "PLAYER_SHIP_DESTROYED_PAUSE=0\r\n";
    fs::create_directories(m_folder.Path() / "Profiles/Tester");
    m_folder.WriteFile("Profiles/Tester/profile.info", info);
    m_folder.WriteFile("default.cfg", "gr_init_resolution 1024 768 32 0\ng_current_profile \"Tester\"\n");

    const ClosedRun run = RunAndClose(SIGTERM, std::chrono::milliseconds(300));
    ASSERT_TRUE(run.started) << run.log;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(run.log.find("(ERROR)"), std::string::npos) << run.log;
    EXPECT_EQ(m_folder.ReadFile("Profiles/Tester/profile.info"), info);
    const std::string settings = m_folder.ReadFile("Profiles/Tester/Tester.cfg");
    EXPECT_NE(settings.find("ai_showstate"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("gr_init_resolution"), std::string::npos) << settings;
    EXPECT_NE(m_folder.ReadFile("default.cfg").find("g_current_profile \"Tester\""), std::string::npos)
        << m_folder.ReadFile("default.cfg");
}

TEST_F(ProgramRunTest, AFailedStartUpSaysWhyAndEndsWithAFailureStatus)
{
    const struct
    {
        const char* name;
        std::function<void(const TempFolder&)> spoil;
        // In the log, and on standard error (with the message box's caption, or before it).
        const char* reason;
        std::function<bool()> inChild;
    } cases[] = {
        {"a broken localisation",
         [](const TempFolder& folder)
         { folder.WriteFile("DATA/LocData/English/ui.loc", "not a localisation file\n"); },
         "cannot load LOC file 'DATA/LocData/English/ui.loc'", {}},
        {"no data", [](const TempFolder& folder) { fs::remove_all(folder.Path() / "DATA"); },
         "LocalizationManager::ReadLOCFiles: cant get *.loc files in path DATA\\LocData\\English\\", {}},
        {"a window the device refuses",
         [](const TempFolder& folder)
         { folder.WriteFile("default.cfg", "gr_init_resolution 100000 100000 32 0\n"); },
         "\tDX Error (0x", {}},
        // SDL falls back on its driver without a screen; a window no one sees is no start.
        {"no display", [](const TempFolder&) {}, "Engine: no display to open the window on",
         []
         {
             for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
                 unsetenv(name);
             return true;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Install();
        c.spoil(m_folder);
        const pid_t child = Start(nullptr, c.inChild);
        ASSERT_GT(child, 0);
        const int status = WaitForEnd(child, std::chrono::minutes(1));
        ASSERT_NE(status, -1) << "still running a minute after its start";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(WEXITSTATUS(status), 0);
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("Game::InitApplication() OK"), std::string::npos) << log;
        EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
        const std::string stderrText = m_folder.ReadFile("stderr.txt");
        EXPECT_NE(stderrText.find("Start-up failed: "), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find(c.reason), std::string::npos) << stderrText;
    }
}

// The AI's tuning file is read at start-up; without it every key is logged as missing, in reading
// order, and the game goes on with the defaults.
TEST_F(ProgramRunTest, WithoutTheAITuningFileEveryKeyIsLoggedAndTheRunGoesOn)
{
    fs::remove(m_folder.Path() / "DATA" / "AI" / "AI.ini");
    const ClosedRun run = RunAndClose(SIGTERM, std::chrono::milliseconds(0));
    const std::string& log = run.log;
    ASSERT_TRUE(run.started) << log;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(log.find("(INFO) Init texture manager\n" + EveryMissingAIiniKeyLine() + "Init Mesh manager\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
}

// The archives are mounted before the log opens; one that cannot be read is still logged.
TEST_F(ProgramRunTest, AnArchiveThatCannotBeMountedIsLogged)
{
    m_folder.WriteFile("DATA/empty.DAT", "");
    // So that the start-up ends by itself.
    m_folder.WriteFile("DATA/LocData/English/ui.loc", "not a localisation file\n");
    const pid_t child = Start();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    EXPECT_NE(log.find("(ERROR) VFS: cannot attach path DATA/empty.DAT\n"), std::string::npos) << log;
}

// A level named on the command line that cannot be played (its list of scripts or a database of
// the game missing or broken) ends the run with a failure status, saying why on standard error
// and in the log, instead of leaving the game at the main menu.
TEST_F(ProgramRunTest, ALevelThatCannotBePlayedEndsTheRunSayingWhy)
{
    const struct
    {
        const char* name;
        std::function<void(const TempFolder&)> spoil;
        const char* reason;
    } cases[] = {
        {"no list of scripts",
         [](const TempFolder& folder) { fs::remove(folder.Path() / "DATA/Scripts/level_0_01/level.lst"); },
         "Game::LoadLevelScripts(): the level 'level_0_01' has no list of scripts"},
        {"a broken list of scripts",
         [](const TempFolder& folder)
         { folder.WriteFile("DATA/Scripts/level_0_01/level.lst", "return 7\n"); },
         "Game::LoadLevelScripts(): the scripts of the level 'level_0_01'"},
        {"a broken hull database",
         [](const TempFolder& folder) { folder.WriteFile("DATA/GAME/carcasses.xml", "<carcasses"); },
         "Game::InitGame(): error in LoadCarcassXML!"},
        {"no pilot database",
         [](const TempFolder& folder) { fs::remove(folder.Path() / "DATA/GAME/pilots.xml"); },
         "Game::InitGame(): error in GetPilotManager().LoadPilotXML!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Install();
        m_folder.WriteFile("main.ini", "[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
        c.spoil(m_folder);
        const pid_t child = Start("-loadlevel:level_0_01");
        ASSERT_GT(child, 0);
        const int status = WaitForEnd(child, std::chrono::minutes(1));
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        ASSERT_NE(status, -1) << "still running a minute after its start\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(log.find(std::string("(ERROR) ") + c.reason), std::string::npos) << log;
        EXPECT_EQ(log.find("OnStartGame"), std::string::npos) << log;
        EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
        const std::string stderrText = m_folder.ReadFile("stderr.txt");
        EXPECT_NE(stderrText.find(c.reason), std::string::npos) << stderrText;
    }
}

// Settings that cannot be written as the game ends are lost: the run says so on standard error
// (and in the log, where it can be written) and ends with a failure status. A read-only program
// folder has no log either, which the start says at once.
TEST_F(ProgramRunTest, SettingsThatCannotBeWrittenAtTheEndFailTheRunSayingWhy)
{
    const struct
    {
        const char* name;
        std::function<void(const TempFolder&)> spoil;
        std::function<bool()> inChild;
        // On standard error, in this order.
        std::vector<std::string> told;
        bool logged;
    } cases[] = {
        {"a settings file the folder cannot take",
         [](const TempFolder& folder)
         {
             fs::remove(folder.Path() / "default.cfg");
             fs::create_directory(folder.Path() / "default.cfg");
         },
         {},
         {"(ERROR) VFS: cannot write file default.cfg: ", "The settings were not all saved at the end: "},
         true},
        // The folder is mounted read-only for the program alone, which root, who writes through
        // permissions, needs; where the system allows no mount the case is skipped.
        {"a read-only program folder",
         [](const TempFolder&) {},
         [folder = m_folder.Path().string()]
         {
             return unshare(CLONE_NEWNS) == 0 &&
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
         },
         {"Log: cannot write \"LOGfile.txt\" in the program folder ",
          "(ERROR) VFS: cannot write file default.cfg: Read-only file system",
          "The settings were not all saved at the end: "},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Install();
        fs::remove(m_folder.Path() / "LOGfile.txt");
        c.spoil(m_folder);
        const pid_t child = Start(nullptr, c.inChild);
        ASSERT_GT(child, 0);
        bool started = true;
        if (c.logged)
            started = WaitForLog("(INFO) Game::InitApplication() OK\n");
        else // without a log the end of the start-up cannot be seen: it is given time enough
            std::this_thread::sleep_for(std::chrono::seconds(5));
        kill(child, SIGTERM);
        const int status = WaitForEnd(child, std::chrono::minutes(1));
        ASSERT_NE(status, -1);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotPrepare)
        {
            std::cout << "[  SKIPPED ] " << c.name << ": no mount of its own here\n";
            continue;
        }
        ASSERT_TRUE(started) << m_folder.ReadFile("LOGfile.txt");
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(WEXITSTATUS(status), 0);
        const std::string stderrText = m_folder.ReadFile("stderr.txt");
        size_t at = 0;
        for (const std::string& line : c.told)
        {
            const size_t found = stderrText.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << stderrText;
            at = found + 1;
        }
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        EXPECT_EQ(log.find("(ERROR) VFS: cannot write file default.cfg: ") != std::string::npos, c.logged)
            << log;
    }
}

// A whole-file write ended by a kill leaves its hidden temporary file; the next start deletes
// those of processes that no longer run, wherever the game writes, and nothing else.
TEST_F(ProgramRunTest, TheTemporaryFilesOfAnEndedRunGoAtTheNextStart)
{
    // Above the largest process id the system gives.
    const std::string stale = ".2147483000-";
    const std::string alive = "." + std::to_string(getpid()) + "-0.tmp";
    fs::create_directories(m_folder.Path() / "Profiles/Tester");
    for (const std::string& name :
         {stale + "0.tmp", stale + "12.tmp", alive, std::string(".2147483000-0.txt"),
          std::string("2147483000-0.tmp"), "Profiles/Tester/" + stale + "3.tmp"})
        m_folder.WriteFile(name, "partial");
    // A link leads out of the program folder: what lies there is not the game's.
    const TempFolder elsewhere;
    elsewhere.WriteFile(stale + "5.tmp", "someone else's");
    fs::create_directory_symlink(elsewhere.Path(), m_folder.Path() / "linked");
    const ClosedRun run = RunAndClose(SIGTERM, std::chrono::milliseconds(0));
    ASSERT_TRUE(run.started) << run.log;
    EXPECT_TRUE(fs::exists(elsewhere.Path() / (stale + "5.tmp")));
    for (const std::string& gone : {stale + "0.tmp", stale + "12.tmp", "Profiles/Tester/" + stale + "3.tmp"})
        EXPECT_FALSE(fs::exists(m_folder.Path() / gone)) << gone;
    for (const std::string& kept : {alive, std::string(".2147483000-0.txt"), std::string("2147483000-0.tmp")})
        EXPECT_TRUE(fs::exists(m_folder.Path() / kept)) << kept;
}
// A developer's start straight into the demo level, recording the camera, closed once the mission
// runs (about five seconds in, more on a loaded machine).
TEST_F(ProgramRunTest, ALevelNamedOnTheCommandLineRunsAndEndsInOrder)
{
    m_folder.WriteFile("main.ini", "[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\nCameraRecord=1\n");
    const pid_t child = Start("-loadlevel:level_0_01");
    ASSERT_GT(child, 0);
    bool inMission = false;
    for (int i = 0; i < 6 && !inMission; ++i)
        inMission = WaitForLog("[ScriptSystem] level_0_01: OnStartGame");
    kill(child, SIGTERM);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    EXPECT_TRUE(inMission) << log;
    const size_t loaded = log.find("[ScriptSystem] level_0_01: level script loaded");
    EXPECT_NE(loaded, std::string::npos) << log;
    EXPECT_NE(log.find("[ScriptSystem] level_0_01: OnStartGame", loaded), std::string::npos) << log;
    // The player's team of the level takes the script's credits; no difficulty was chosen.
    EXPECT_NE(log.find("[ScriptSystem] level_0_01: credits 1500, difficulty -1"), std::string::npos) << log;
    for (const char* fault : {"[ScriptError]", "World::InitSky:"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
    const std::string record = m_folder.ReadFile("CameraRecord.log");
    EXPECT_EQ(record.rfind("CameraRecord started: ", 0), 0u) << record;
    const size_t stop = record.find("\r\n\nCameraRecord stopped: ");
    ASSERT_NE(stop, std::string::npos) << record;
    EXPECT_EQ(record.find("\r\n"), stop) << "nothing recorded between the two lines";
    EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
}

// Closing signals at random moments of the intro clip, the main menu and a level: every run ends in
// order, with exit status 0 and its settings written whole. How long each end took is printed, not
// asked: a loaded machine stretches it, and a run that hangs is still there 15 s later. A suite of
// its own, as it starts the program many times. (tools/close-stress/ closes the program's window
// under X a hundred times, the in-game menu included, and reports the times.)
class ProgramCloseStressTest : public ProgramRunTest
{
protected:
    // Waits until the log holds the text, looking every 10 ms; how long that took, or the limit.
    std::chrono::milliseconds TimeUntilLogged(const std::string& text, std::chrono::milliseconds limit) const
    {
        const auto start = std::chrono::steady_clock::now();
        auto took = std::chrono::milliseconds(0);
        while (took < limit && m_folder.ReadFile("LOGfile.txt").find(text) == std::string::npos)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         start);
        }
        return took;
    }
};

TEST_F(ProgramCloseStressTest, EveryCloseEndsTheRunSoonWithItsSettingsWhole)
{
    const struct
    {
        const char* name;
        const char* argument;
        const char* mainIni;
        // The log line after which the place is reached, and how long the program stays there.
        const char* reached;
        int stayMs;
    } places[] = {
        {"the intro clip", nullptr, nullptr, "(INFO) Game::InitApplication() OK\n", 1500},
        {"the main menu", nullptr, nullptr, "[ScriptSystem] menu: background built", 1500},
        {"a level", "-loadlevel:level_0_01", "[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
         "[ScriptSystem] level_0_01: OnStartGame", 1500},
    };
    const ScopedEnvironment sound("ALSOFT_DRIVERS", "null");
    const unsigned seed = std::random_device{}();
    std::cout << "[          ] closing moments from seed " << seed << "\n";
    std::mt19937 random(seed);
    constexpr int kRounds = 2;
    for (int round = 0; round < kRounds; ++round)
    {
        for (const auto& place : places)
        {
            const int stay = std::uniform_int_distribution<int>(0, place.stayMs)(random);
            SCOPED_TRACE(std::string(place.name) + ", closed " + std::to_string(stay) + " ms in");
            Install();
            fs::remove(m_folder.Path() / "LOGfile.txt");
            if (place.mainIni)
                m_folder.WriteFile("main.ini", place.mainIni);
            const pid_t child = Start(place.argument);
            ASSERT_GT(child, 0);
            bool reached = false;
            for (int i = 0; i < 6 && !reached; ++i)
                reached = WaitForLog(place.reached);
            std::this_thread::sleep_for(std::chrono::milliseconds(stay));
            kill(child, SIGTERM);
            const auto took = TimeUntilLogged("\nLog stopped: ", std::chrono::seconds(15));
            const int status = WaitForEnd(child, std::chrono::seconds(15));
            const std::string log = m_folder.ReadFile("LOGfile.txt");
            std::cout << "[          ] " << place.name << ", closed " << stay << " ms in: ended "
                      << took.count() << " ms after the close\n";
            ASSERT_TRUE(reached) << log;
            ASSERT_NE(status, -1) << "still running 15 s after the close\n" << log;
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos)
                << log;
            // Whole: the header, every setting, the last line ended.
            const std::string settings = m_folder.ReadFile("default.cfg");
            EXPECT_EQ(settings.rfind(";*****", 0), 0u) << settings;
            EXPECT_NE(settings.find("\ngr_init_resolution \"1024\" \"768\" \"32\" \"FALSE\""),
                      std::string::npos)
                << settings;
            EXPECT_NE(settings.find("\nvolume_music "), std::string::npos) << settings;
            EXPECT_EQ(settings.back(), '\n') << settings;
        }
    }
}

// An X server of its own for the scope (Xvfb on a free display), where the program shows its message
// boxes as a player sees them.
class ScopedXServer
{
public:
    ScopedXServer()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        m_server = fork();
        if (m_server == 0)
        {
            close(pipeEnds[0]);
            if (!freopen("/dev/null", "w", stderr))
                _exit(126);
            const std::string displayFd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes its display's number once it takes clients; nothing when it cannot start.
        std::string number;
        char c = 0;
        while (m_server > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~ScopedXServer()
    {
        if (m_server <= 0)
            return;
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }
    ScopedXServer(const ScopedXServer&) = delete;
    ScopedXServer& operator=(const ScopedXServer&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_server = -1;
    std::string m_display;
};

// The processes whose program file is the one given (the program and the boxes it started).
std::vector<pid_t> ProcessesOf(const fs::path& program)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;
        if (fs::read_symlink(entry.path() / "exe", unreadable) == program)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A level whose texts repeat a key makes the loader show its fatal box while the level loads; the
// program's close, asked for while the box waits for an answer no one gives, takes the box down, and
// the run ends in order with its settings written and no box left over.
TEST_F(ProgramRunTest, TheProgramsCloseEndsAFatalBoxAndTheRun)
{
    const ScopedXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no X server (Xvfb) to show the box on";
    m_folder.WriteFile("main.ini", "[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
    const std::string texts = "DATA/LocData/English/Levels/level_0_01/level_0_01.loc";
    m_folder.WriteFile(texts, m_folder.ReadFile(texts) + "#M01_Hint = again\n");
    const ScopedEnvironment sound("ALSOFT_DRIVERS", "null");
    const pid_t child = Start("-loadlevel:level_0_01",
                              [&server]
                              {
                                  unsetenv("SDL_VIDEODRIVER");
                                  // What the X and GL libraries keep until the end is not this run's
                                  // concern, in a sanitized build.
                                  const char* sanitizer = getenv("ASAN_OPTIONS");
                                  const std::string options =
                                      std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
                                  return setenv("ASAN_OPTIONS", options.c_str(), 1) == 0 &&
                                         setenv("DISPLAY", server.Display().c_str(), 1) == 0;
                              });
    ASSERT_GT(child, 0);
    bool shown = false;
    for (int i = 0; i < 6000 && !shown; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = m_folder.ReadFile("stderr.txt").find("Fatal error: ") != std::string::npos;
    }
    // Time for the box to open; the close comes while it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGTERM);
    const int status = WaitForEnd(child, std::chrono::seconds(60));
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    const std::string errors = m_folder.ReadFile("stderr.txt");
    ASSERT_TRUE(shown) << log;
    ASSERT_NE(status, -1) << "still running 60 s after the close\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
    EXPECT_NE(m_folder.ReadFile("default.cfg").find("\ngr_init_resolution \"1024\" \"768\" \"32\" \"FALSE\""),
              std::string::npos);
    EXPECT_EQ(ProcessesOf(m_folder.Path() / "kestrane"), std::vector<pid_t>{})
        << "a box outlived its program";
}

// The demo mission played by the program alone, at normal speed and without a profile, so nothing
// pauses: the hero's flight flies to the beacon by the script, the raiders attack there and the
// pilots' AI ends the fight, won or lost, within the ten minutes the seed runs allow it; a closing
// signal a few seconds after the end line ends the run in order. A suite of its own, as it runs
// for minutes.
class ProgramMissionRunTest : public ProgramRunTest
{
};

TEST_F(ProgramMissionRunTest, TheDemoMissionPlaysToItsEndByItself)
{
    m_folder.WriteFile("main.ini", "[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
    const ScopedEnvironment sound("ALSOFT_DRIVERS", "null");
    const pid_t child = Start("-loadlevel:level_0_01");
    ASSERT_GT(child, 0);
    const auto start = std::chrono::steady_clock::now();
    const char* const ends[] = {"[ScriptSystem] level_0_01: mission won", "[ScriptSystem] level_0_01: mission lost"};
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - start < std::chrono::minutes(10))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        ended = log.find(ends[0]) != std::string::npos || log.find(ends[1]) != std::string::npos;
    }
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(child, SIGTERM);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string log = m_folder.ReadFile("LOGfile.txt");
    ASSERT_TRUE(ended) << "no end line after " << took.count() << " s\n" << log;
    std::cout << "[          ] the mission ended " << took.count() << " s after the start\n";
    size_t at = 0;
    for (const char* line : {"[ScriptSystem] player.script: the hold holds missiles",
                             "[ScriptSystem] level_0_01: hint shown",
                             "[ScriptSystem] level_0_01: beacon reached by a pilot of Player",
                             "[ScriptSystem] level_0_01: raiders attack"})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + 1;
    }
    // Without a profile the hero's launcher is on and his pilot fires its missiles in the fight;
    // on some seeds the raiders end him before the first leaves.
    const size_t missile = log.find("[ScriptSystem] level_0_01: first missile away");
    const size_t end = std::min(log.find(ends[0]), log.find(ends[1]));
    std::cout << "[          ] " << (missile != std::string::npos ? "a missile flew" : "no missile flew") << "\n";
    // A won mission docks the player's fighters in the mothership before it returns to the menu.
    if (log.find(ends[0]) != std::string::npos)
    {
        EXPECT_NE(log.find("[ScriptSystem] level_0_01: ships docked", log.find(ends[0])), std::string::npos) << log;
    }
    if (missile != std::string::npos)
    {
        EXPECT_GT(missile, at);
        EXPECT_LT(missile, end);
    }
    size_t endLines = 0;
    for (const char* line : ends)
        for (size_t found = log.find(line); found != std::string::npos; found = log.find(line, found + 1))
            ++endLines;
    EXPECT_EQ(endLines, 1u) << log;
    EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
    EXPECT_EQ(log.find("[ScriptError]"), std::string::npos) << log;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log.find("(INFO) Root::ReleaseObjects() OK\n\nLog stopped: "), std::string::npos) << log;
}
} // namespace
