/*
 * Checks how the global g_Root is created, queried and released, mostly by comparing the text of
 * the log exactly. Two tables drive the tests: kAccessors pairs the logging accessors with the
 * member named in their error, and kHeld pairs the silent Find with those accessors.
 * ReleaseWitness walks kHeld while it is being destroyed, so the table's order is also the order
 * of names in the strings the release test expects. The fixture tests share g_Root and expect to
 * start without one, which TearDown ensures. The last test runs the built program as a separate
 * process and reads its log from disk.
 */
#include "game/Root.h"
#include "ai/AIParameters.h"
#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/TimeManager.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/LayerId.h"
#include "engine/LayerItem.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "engine/ScreenLog.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "tests/ai/AIiniKeys.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
class RootTest : public LogCaptureTest
{
protected:
    void TearDown() override
    {
        // Goes before the base class's TearDown, because releasing the root writes log entries and
        // the root holds the address of the fixture's m_vfs. It also runs after tests that have
        // already deleted their root, where it finds g_Root null.
        DeleteRoot();
        LogCaptureTest::TearDown();
    }

    // The entries written so far, without the start line.
    std::string Entries() const
    {
        // The log is read from the start on each call, so the result grows through a test and
        // covers what every earlier step wrote.
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        // Relies on the blank line after the start line: "Log started: ...\n\n(INFO) x\n" gives
        // "(INFO) x\n".
        return log.substr(log.find("\n\n") + 2);
    }
};

using Accessor = void* (*)();
// Turns an accessor with its own return type into a plain function returning void*, so that
// accessors for unrelated managers fit in one table. The accessor is a template argument, which
// gives each table entry its own function.
template <class Manager, Manager* (*Get)()> void* Erase()
{
    return Get();
}

// Every accessor with the expression it logs when its manager is missing.
const struct
{
    Accessor get;
    const char* member;
} kAccessors[] = {
    {Erase<Game, Root::GetGame>, "g_Game"},
    {Erase<GameInterface, Root::GetGameInterface>, "g_GameInterface"},
    {Erase<ScreenLog, Root::GetScreenLog>, "g_ScreenLog"},
    {Erase<Input, Root::GetInput>, "g_Input"},
    {Erase<MouseControl, Root::GetMouseControl>, "g_MouseControl"},
    {Erase<LayerManager, Root::GetLayerManager>, "g_LayerManager"},
    {Erase<MaterialManager, Root::GetMaterialManager>, "g_MaterialManager"},
    {Erase<MeshManager, Root::GetMeshManager>, "g_MeshManager"},
    {Erase<TextureManager, Root::GetTextureManager>, "g_TextureManager"},
    {Erase<Console, Root::GetConsole>, "g_Console"},
    {Erase<MainINI, Root::GetMainINI>, "g_MainINI"},
    {Erase<GUIApplication, Root::GetGUIApplication>, "g_GUIApplication"},
    {Erase<ModuleManager, Root::GetModuleManager>, "g_ModuleManager"},
    {Erase<ScriptDispatcher, Root::GetScriptDispatcher>, "g_ScriptDispatcher"},
    {Erase<KeyMapTable, Root::GetKeyMapTable>, "g_KeyMapTable"},
    {Erase<CameraManager, Root::GetCameraManager>, "g_CameraManager"},
    {Erase<TeamManager, Root::GetTeamManager>, "g_TeamManager"},
    {Erase<SoundManager, Root::GetSoundManager>, "g_SoundManager"},
    {Erase<SoundControlActive, Root::GetSoundControlActive>, "g_SoundControlActive"},
    {Erase<BinkVideoCodec, Root::GetBinkVideoCodec>, "g_BinkVideoCodec"},
    {Erase<CollisionManager, Root::GetCollisionManager>, "g_CollisionManager"},
    {Erase<DiplomacyManager, Root::GetDiplomacyManager>, "g_DiplomacyManager"},
    {Erase<PilotManager, Root::GetPilotManager>, "g_PilotManager"},
    {Erase<ManagerDialog, Root::GetManagerDialog>, "g_ManagerDialog"},
    {Erase<SaveManager, Root::GetSaveManager>, "g_SaveManager"},
    {Erase<SpecialsManager, Root::GetSpecialsManager>, "g_SpecialsManager"},
    {Erase<LocalizationManager, Root::GetLocalizationManager>, "g_LocalizationManager"},
    {Erase<TimeManager, Root::GetTimeManager>, "g_TimeManager"},
    {Erase<VFS, Root::GetVFS>, "g_VFS"},
};

TEST_F(RootTest, AccessorsWithoutARootLogAndAnswerNull)
{
    std::string expected;
    for (const auto& accessor : kAccessors)
    {
        EXPECT_EQ(accessor.get(), nullptr) << accessor.member;
        // The root is checked before the member, so the message is the same whichever accessor is
        // called, with one line for each table entry.
        expected += "(ERROR) class Root: error in expression: ((g_Root)) == FALSE\n";
    }
    EXPECT_EQ(Entries(), expected);
}

// Accepts either outcome for each manager, but ties it to the log: a manager that is found logs
// nothing, and a null answer logs exactly one line with the member's name. For g_Game that line
// would contain ((g_Root->g_Game)).
TEST_F(RootTest, AMissingManagerIsLoggedByItsMemberName)
{
    CreateRoot();
    ASSERT_NE(g_Root, nullptr);
    const std::string created = Entries();
    // The AI's tuning values are read right after the texture manager; this folder has no AI.ini.
    EXPECT_EQ(created, "(INFO) Root::InitObjects()\n(INFO) Init texture manager\n" +
                           EveryMissingAIiniKeyLine() +
                           "Init Mesh manager\nInit material manager\n(INFO) Root::InitObjects() OK\n");

    for (const auto& accessor : kAccessors)
    {
        SCOPED_TRACE(accessor.member);
        const std::string before = Entries();
        void* manager = accessor.get();
        // Cuts off what was there before the call, leaving only what this one accessor wrote.
        const std::string logged = Entries().substr(before.size());
        if (manager)
            EXPECT_EQ(logged, "");
        else
            EXPECT_EQ(logged, std::string("(ERROR) class Root: error in expression: ((g_Root->") +
                                  accessor.member + ")) == FALSE\n");
    }
    // The root hands out the fixture's own file system, not a copy, which is why the fixture must
    // outlive the root.
    EXPECT_EQ(Root::GetVFS(), &m_vfs);
    EXPECT_NE(Root::GetTimeManager(), nullptr);
}

TEST_F(RootTest, DeletingTheRootReleasesEverything)
{
    CreateRoot();
    EXPECT_NE(g_AIParameters, nullptr);
    DeleteRoot();
    EXPECT_EQ(g_Root, nullptr);
    EXPECT_EQ(g_AIParameters, nullptr);
    // A second call with g_Root already null must do nothing: the expected text below holds the
    // release lines only once.
    DeleteRoot();
    EXPECT_EQ(Entries(), "(INFO) Root::InitObjects()\n(INFO) Init texture manager\n" +
                             EveryMissingAIiniKeyLine() +
                             "Init Mesh manager\nInit material manager\n"
                             "(INFO) Root::InitObjects() OK\n"
                             "(INFO) Root::ReleaseObjects()\n(INFO) GUIApplication::Release()\n(INFO) "
                             "GUIApplication::Release() "
                             "OK\n"
                             "(INFO) Root::ReleaseObjects() OK\n");
}

TEST_F(RootTest, FileHelpersGoThroughTheRootsFileSystem)
{
    // Without a root the helper answers null and logs the missing root once, just as the accessors
    // do.
    EXPECT_EQ(OpenFileForWrite("x.txt"), nullptr);
    EXPECT_EQ(Entries(), "(ERROR) class Root: error in expression: ((g_Root)) == FALSE\n");
    CreateRoot();
    const std::unique_ptr<VFSFile> written = OpenFileForWrite("X.txt");
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(written->Write("abc", 3, nullptr));
    // The object lives until the end of the test, so without this call the file would still be
    // open for writing while it is read below.
    written->Close();
    // Spelled differently from the name used for writing, so finding the three bytes shows that
    // the lookup ignores case.
    const std::unique_ptr<VFSFile> read = OpenFileForRead("x.TXT");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Size(), 3);
}

// The managers the root holds, with their non-logging form and their logging accessor (none for
// the engine, which is read without a check).
const struct
{
    Accessor find;
    // May be null, so check it before calling.
    Accessor get;
    // Also the word ReleaseWitness writes, so renaming or moving an entry changes the strings
    // expected by the release test.
    const char* name;
} kHeld[] = {
    {Erase<Console, Root::Find<Console>>, Erase<Console, Root::GetConsole>, "Console"},
    {Erase<MainINI, Root::Find<MainINI>>, Erase<MainINI, Root::GetMainINI>, "MainINI"},
    {Erase<TimeManager, Root::Find<TimeManager>>, Erase<TimeManager, Root::GetTimeManager>, "TimeManager"},
    {Erase<LayerManager, Root::Find<LayerManager>>, Erase<LayerManager, Root::GetLayerManager>,
     "LayerManager"},
    {Erase<Engine3D, Root::Find<Engine3D>>, nullptr, "Engine3D"},
    {Erase<TextureManager, Root::Find<TextureManager>>, Erase<TextureManager, Root::GetTextureManager>,
     "TextureManager"},
    {Erase<MeshManager, Root::Find<MeshManager>>, Erase<MeshManager, Root::GetMeshManager>, "MeshManager"},
    {Erase<MaterialManager, Root::Find<MaterialManager>>, Erase<MaterialManager, Root::GetMaterialManager>,
     "MaterialManager"},
    {Erase<ScreenLog, Root::Find<ScreenLog>>, Erase<ScreenLog, Root::GetScreenLog>, "ScreenLog"},
    {Erase<Input, Root::Find<Input>>, Erase<Input, Root::GetInput>, "Input"},
    {Erase<KeyMapTable, Root::Find<KeyMapTable>>, Erase<KeyMapTable, Root::GetKeyMapTable>, "KeyMapTable"},
    {Erase<MouseControl, Root::Find<MouseControl>>, Erase<MouseControl, Root::GetMouseControl>,
     "MouseControl"},
    {Erase<Game, Root::Find<Game>>, Erase<Game, Root::GetGame>, "Game"},
    {Erase<LocalizationManager, Root::Find<LocalizationManager>>,
     Erase<LocalizationManager, Root::GetLocalizationManager>, "LocalizationManager"},
    {Erase<VFS, Root::Find<VFS>>, Erase<VFS, Root::GetVFS>, "VFS"},
};

TEST_F(RootTest, FindAnswersWhatTheAccessorAnswersWithoutLogging)
{
    for (const auto& held : kHeld)
        EXPECT_EQ(held.find(), nullptr) << held.name;

    // Built by hand instead of with CreateRoot, so it holds a single manager and no InitObjects
    // lines are logged. Find must then answer for TimeManager and give null for the other types.
    g_Root = new Root();
    g_Root->Set(std::make_unique<TimeManager>());
    for (const auto& held : kHeld)
        EXPECT_EQ(held.find() != nullptr, std::string(held.name) == "TimeManager") << held.name;
    DeleteRoot();
    // Compares the whole log so far, which also proves that both rounds of Find above wrote
    // nothing, with and without a root.
    EXPECT_EQ(Entries(), "(INFO) Root::ReleaseObjects()\n(INFO) Root::ReleaseObjects() OK\n");

    CreateRoot();
    // The log still holds the release of the partial root, so the final check compares against
    // this snapshot instead of a fixed text.
    const std::string created = Entries();
    for (const auto& held : kHeld)
    {
        EXPECT_NE(held.find(), nullptr) << held.name;
        if (held.get)
        {
            EXPECT_EQ(held.find(), held.get()) << held.name;
        }
    }
    EXPECT_EQ(Entries(), created);
}

// An item of a game layer: layers go in the middle of the release, and its deletion notes which
// of the root's managers are still there at that moment.
class ReleaseWitness final : public LayerItem
{
public:
    explicit ReleaseWitness(std::string& present) : LayerItem(LAYER_GAMEOBJECT), m_present(present) {}
    ~ReleaseWitness() override
    {
        // Uses Find because managers already released are expected here: it answers null for them
        // without adding errors to the log.
        for (const auto& held : kHeld)
        {
            if (held.find())
                m_present += std::string(held.name) + " ";
        }
    }

private:
    // Refers to the test's string, which must outlive the item because it is written in the
    // destructor.
    std::string& m_present;
};

TEST_F(RootTest, TheLayersGoAfterTheGameAndInputAndBeforeTheEngineClockAndConsole)
{
    // The whole root, and a partial one that a test builds and deletes without ReleaseObjects.
    for (const bool whole : {true, false})
    {
        SCOPED_TRACE(whole ? "whole root" : "partial root");
        std::string present;
        if (whole)
        {
            CreateRoot();
        }
        else
        {
            g_Root = new Root();
            // Passed by address, while the managers below are handed over as unique_ptr: the file
            // system stays with the fixture.
            g_Root->SetVFS(&m_vfs);
            g_Root->Set(std::make_unique<Console>());
            g_Root->Set(std::make_unique<MainINI>());
            g_Root->Set(std::make_unique<TimeManager>());
            g_Root->Set(std::make_unique<LayerManager>());
        }
        // Created once a layer manager is in place, and not kept or deleted by the test. The
        // string is filled only if releasing the layers deletes the item.
        new ReleaseWitness(present);
        if (whole)
        {
            DeleteRoot();
            // Names missing from the list, such as Game, Input and MainINI, belong to managers
            // already gone by then. LayerManager is present because it can still be found while
            // its items are deleted.
            EXPECT_EQ(present, "Console TimeManager LayerManager Engine3D TextureManager MeshManager "
                               "MaterialManager VFS ");
        }
        else
        {
            delete g_Root;
            // Deleting the root directly leaves the pointer dangling, and both the next CreateRoot
            // and TearDown work with g_Root.
            g_Root = nullptr;
            // MainINI was set above but is absent here, so the plain destructor also lets it go
            // before the layers.
            EXPECT_EQ(present, "Console TimeManager LayerManager VFS ");
        }
    }
}

// The program, started from another folder, keeps its log beside itself.
TEST(ProgramTest, LogsBesideTheExecutableWhenStartedElsewhere)
{
    // Starts from the running test binary and goes up two levels: for /b/tests/run it looks for
    // the program in /b.
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kestrane";
    ASSERT_TRUE(fs::exists(built)) << built;
    TempFolder programFolder;
    TempFolder elsewhere;
    fs::copy_file(built, programFolder.Path() / "kestrane");
    // An existing log under another spelling, whose content the new run must replace.
    programFolder.WriteFile("LOGFILE.TXT", "previous run");

    // The cd happens in the shell that is started, so the test's own working directory stays
    // unchanged. The quotes keep paths with spaces whole.
    const std::string command = "cd '" + elsewhere.Path().string() + "' && '" +
                                (programFolder.Path() / "kestrane").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256 and has to be unpacked.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "without its data the start-up fails";

    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    const std::string log = programFolder.ReadFile("LOGFILE.TXT");
    // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
    // and shows that "previous run" is gone.
    EXPECT_EQ(log.rfind("Log started: ", 0), 0u) << log;
    const size_t init = log.find("\n\n(INFO) Root::InitObjects()\n(INFO) Init texture manager\n" +
                                 EveryMissingAIiniKeyLine() +
                                 "Init Mesh manager\nInit material manager\n(INFO) Root::InitObjects() OK\n");
    // Ends with the stop line, so nothing may be logged between the end of the release and the
    // closing of the log.
    const size_t release =
        log.find("(INFO) Root::ReleaseObjects()\n(INFO) GUIApplication::Release()\n"
                 "(INFO) GUIApplication::Release() OK\n(INFO) Root::ReleaseObjects() OK\n\nLog stopped: ");
    EXPECT_NE(init, std::string::npos) << log;
    EXPECT_NE(release, std::string::npos) << log;
    EXPECT_LT(init, release);
    EXPECT_EQ(log.back(), '\n');
    EXPECT_FALSE(fs::exists(programFolder.Path() / "LOGfile.txt")) << "one log under the existing spelling";
}
} // namespace
