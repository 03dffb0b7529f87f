/*
 * Drives a game session mostly through its console commands, checking each command's result
 * together with the lines it prints. Object lookups need only the engine, and the tag of the world
 * store is checked on memory streams. The other tests build the game, its layers and its interface
 * in one root and record the console's output. A session exists from InitGame to ReleaseLevel, and
 * its commands and quest list come and go with it, so tests start one before they run commands.
 */
#include "game/GameSession.h"

#include "KindStubs.h"
#include "SaveFilesFixture.h"

#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/MemoryStream.h"
#include "engine/EngineFixture.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/QuestList.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "tests/core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using GameSessionLookupTest = EngineFixture;

TEST_F(GameSessionLookupTest, LookupsFindTheFirstObjectOfAnIdOrNameUnlessItIsDead)
{
    auto* older = new GameObject();
    older->AssignUID();
    older->SetName("Hawk");
    auto* newer = new GameObject();
    newer->AssignUID();
    newer->SetName("Hawk");

    EXPECT_EQ(FindGameObjectByUID(older->GetUniqID()), older);
    EXPECT_EQ(FindGameObjectByUID(newer->GetUniqID()), newer);
    EXPECT_EQ(FindGameObjectByUID(UniqID()), nullptr);
    // The counter is the last number handed out, so ten above it belongs to no object yet.
    EXPECT_EQ(FindGameObjectByUID(UniqID(UniqID::GetCounter() + 10)), nullptr);
    // The search layer lists the newest first.
    EXPECT_EQ(FindGameObjectByName(HashString("Hawk")), newer);
    EXPECT_EQ(FindGameObjectByName(HashString()), nullptr);
    EXPECT_EQ(FindGameObjectByName(HashString("Falcon")), nullptr);

    // A dead first match hides the live one behind it.
    newer->Kill();
    EXPECT_EQ(FindGameObjectByName(HashString("Hawk")), nullptr);
    EXPECT_EQ(FindGameObjectByUID(newer->GetUniqID()), nullptr);
    // The older object is still alive and found by its number; only the lookup by name stops at
    // the dead one in front of it.
    EXPECT_EQ(FindGameObjectByUID(older->GetUniqID()), older);
}

TEST_F(GameSessionLookupTest, EmptyingWithoutATrashLayerDoesNothing)
{
    // The engine alone has no layer for the game's trash, and a missing layer counts as nothing to
    // empty.
    EXPECT_EQ(EmptyGameTrash(), 0);
}

TEST(WorldStore, OnlyTheExactTagReadsBack)
{
    MemoryStream store(0);
    ASSERT_TRUE(GameSession::WriteFullStorage(store));
    // Four bytes of count and the eleven letters of FullStorage make 15.
    EXPECT_EQ(store.Size(), 15);
    // There is no rewind between writing and reading, so reading starts at the first byte of the
    // stream.
    EXPECT_TRUE(GameSession::ReadFullStorage(store));

    // The count is stored with its low byte first: four times 0xFF is -1, and 0xFF, 0xFF, 0xFF,
    // 0x7F is 2147483647. Both have a single byte of text behind them and must simply fail to
    // read.
    const struct
    {
        std::vector<unsigned char> bytes;
        bool read;
        const char* what;
    } cases[] = {
        {{11, 0, 0, 0, 'F', 'u', 'l', 'l', 'S', 't', 'o', 'r', 'a', 'g', 'e'}, true, "the tag itself"},
        {{11, 0, 0, 0, 'F', 'u', 'l', 'l', 'S', 't', 'o', 'r', 'a', 'g', 'x'}, false, "another text"},
        {{10, 0, 0, 0, 'F', 'u', 'l', 'l', 'S', 't', 'o', 'r', 'a', 'g'}, false, "a shorter text"},
        {{11, 0, 0, 0, 'F', 'u', 'l', 'l'}, false, "fewer bytes than the count"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 'F'}, false, "a negative count"},
        {{0xFF, 0xFF, 0xFF, 0x7F, 'F'}, false, "an oversized count"},
        {{11, 0}, false, "a cut count"},
    };
    for (const auto& c : cases)
    {
        MemoryStream in(0);
        in.Write(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        EXPECT_EQ(GameSession::ReadFullStorage(in), c.read) << c.what;
    }
}

// A program folder with the console, the game and its saves, the layers of the game's objects and
// the game interface, the log open; the console's output recorded.
class GameSessionTest : public SaveFilesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it provides the root that the layers and the interface
        // are put into. The root owns both; m_face is only a pointer into it.
        SaveFilesFixture::SetUp();
        m_root.Set(std::make_unique<LayerManager>());
        m_face = m_root.Set(std::make_unique<GameInterface>());
        Root::GetConsole()->SetWindow(&m_recorder);
    }
    void TearDown() override
    {
        // The level goes while the layers and the interface still exist. Several tests have
        // already released it by then, so a second release must do no harm.
        m_game->ReleaseLevel();
        // The console holds a plain pointer to the recorder, a member of this fixture, so it is
        // taken back before the fixture ends.
        Root::GetConsole()->SetWindow(nullptr);
        // Setting an empty pointer of a type removes that object from the root. The interface goes
        // before the layers, the reverse of SetUp.
        m_root.Set(std::unique_ptr<GameInterface>());
        m_root.Set(std::unique_ptr<LayerManager>());
        SaveFilesFixture::TearDown();
    }
    void StartSession()
    {
        // A failed assertion here leaves only this helper, not the test that called it. The game
        // owns the session, so m_session must not be used after ReleaseLevel.
        ASSERT_EQ(m_game->InitGame(), 1);
        m_session = m_game->GetSession();
    }
    // The command's result and the lines it printed.
    std::pair<int, std::vector<std::string>> Run(const std::string& line)
    {
        const int result = Root::GetConsole()->Execute(String(line.c_str()), 0, 1);
        // Taking the lines also empties the recorder, so each call returns only what its own
        // command printed.
        return {result, m_recorder.TakeLines()};
    }
    GameObject* NewObject()
    {
        auto* object = new GameObject();
        object->AssignUID();
        return object;
    }
    static std::string Uid(const GameObject* object)
    {
        char text[32];
        // Padded to four digits, as the commands print the numbers.
        std::snprintf(text, sizeof(text), "%04u", object->GetUniqID().Get());
        return text;
    }

    ConsoleRecorder m_recorder;
    GameInterface* m_face = nullptr;
    GameSession* m_session = nullptr;
};

TEST_F(GameSessionTest, TheCommandsLiveExactlyAsLongAsTheSession)
{
    const char* commands[] = {"g_dump",         "g_delete",      "g_storeworld",
                              "g_restoreworld", "g_togglepause", "g_clear_level",
                              "exit_to_menu",   "g_win_mission", "g_fail_mission"};
    Console& console = *Root::GetConsole();
    for (const char* name : commands)
        EXPECT_FALSE(console.Contains(name)) << name;
    StartSession();
    for (const char* name : commands)
        EXPECT_TRUE(console.Contains(name)) << name;
    // The session is what registers the commands, so they must be gone from the console as soon as
    // the level is released.
    m_game->ReleaseLevel();
    for (const char* name : commands)
        EXPECT_FALSE(console.Contains(name)) << name;
}

TEST_F(GameSessionTest, ReleasingTheLevelForgetsTheRelationsBetweenSides)
{
    // The root holds the diplomacy manager beyond the level, so its relations do not vanish by
    // themselves: the release has to clear them.
    DiplomacyManager* diplomacy = m_root.Set(std::make_unique<DiplomacyManager>());
    StartSession();
    const int32_t war = 1;
    diplomacy->SetTeamRelation(HashString("Enemy"), HashString("Other"), &war, false);
    diplomacy->SetRelation(HashString("a"), HashString("b"), &war, false);
    m_game->ReleaseLevel();
    EXPECT_EQ(diplomacy->FindTeamRecord(HashString("Enemy")), nullptr);
    EXPECT_EQ(diplomacy->FindGroupRecord(HashString("a")), nullptr);
}

TEST_F(GameSessionTest, TheQuestListIsMadeWithTheLevelEmptiedByItsClearAndGoesWithIt)
{
    EXPECT_EQ(m_game->GetQuestList(), nullptr);
    StartSession();
    QuestList* quests = m_game->GetQuestList();
    ASSERT_NE(quests, nullptr);
    EXPECT_EQ(quests->GetCount(), 0);
    quests->AddQuest("q", "t", "d", Quest::kInProgress);
    // The clear empties the list but keeps the object, so pointers to it stay valid until the
    // level is released.
    m_session->LevelReloadTest();
    EXPECT_EQ(m_game->GetQuestList(), quests);
    EXPECT_EQ(quests->GetCount(), 0);
    m_game->ReleaseLevel();
    EXPECT_EQ(m_game->GetQuestList(), nullptr);
}

TEST_F(GameSessionTest, TheWorldStoreIsWrittenAndCheckedThroughTheFileSystem)
{
    StartSession();
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first byte. The second file differs from the tag in its last letter only.
    m_folder.WriteFile("w.bin", std::string("\x0B\0\0\0FullStorage", 15));
    m_folder.WriteFile("other.fst", std::string("\x0B\0\0\0FullStoragf", 15));
    // The order matters, since the first command writes the w.fst that the second reads. A name
    // without an extension gets .fst, while w.bin is taken as it is. A wrong tag still returns 1
    // and only prints "not complete"; a file that cannot be opened returns 0.
    const struct
    {
        const char* line;
        int result;
        const char* printed;
    } cases[] = {
        {"g_storeworld w", 1, "  Full Store to file w.fst ok."},
        {"g_restoreworld w", 1, "  Full Restore from file w.fst ok."},
        {"g_restoreworld w.bin", 1, "  Full Restore from file w.bin ok."},
        {"g_restoreworld other", 1, "  Full Restore from file other.fst not complete."},
        {"g_restoreworld missing", 0, " Error opening file(missing.fst)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), (std::pair<int, std::vector<std::string>>{c.result, {c.printed}})) << c.line;
    EXPECT_EQ(m_folder.ReadFile("w.fst"), std::string("\x0B\0\0\0FullStorage", 15));
    EXPECT_EQ(m_folder.ReadFile("w.bin"), std::string("\x0B\0\0\0FullStorage", 15)) << "read, not written";
}

TEST_F(GameSessionTest, TheStoreCommandsFailWhenTheGameHasNoSession)
{
    // A session the game does not hold registers the commands while the game has no level.
    GameSession stray(*m_game);
    ASSERT_EQ(m_game->GetSession(), nullptr);
    EXPECT_EQ(Run("g_storeworld w"),
              (std::pair<int, std::vector<std::string>>{0, {" Error: GameManager not exist."}}));
    EXPECT_EQ(Run("g_restoreworld w"),
              (std::pair<int, std::vector<std::string>>{0, {" Error: GameManager not exist."}}));
    // The command gives up before it creates a file.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "w.fst"));
}

TEST_F(GameSessionTest, DeleteKillsOneObjectByItsNumberOrEveryLiveOne)
{
    StartSession();
    GameObject* first = NewObject();
    GameObject* second = NewObject();
    GameObject* third = NewObject();
    // The extra reference keeps the object in existence after its kill, so that it can still be
    // examined at the end of the test.
    second->AddRef();
    third->Kill();

    char hex[32];
    // The number may also be given in hexadecimal.
    std::snprintf(hex, sizeof(hex), "g_delete 0x%x", first->GetUniqID().Get());
    EXPECT_EQ(Run(hex), (std::pair<int, std::vector<std::string>>{
                            1,
                            {"  Delete object:UID(" + Uid(first) +
                             "),           GameObject (State: Alive, RefCount: 1)."}}));
    EXPECT_TRUE(first->IsDead());
    EXPECT_FALSE(second->IsDead());

    // Both 0 and a word that is no number are refused, unlike a valid number that no object has.
    EXPECT_EQ(Run("g_delete 0"), (std::pair<int, std::vector<std::string>>{0, {" Error: wrong UID(0)."}}));
    EXPECT_EQ(Run("g_delete some"),
              (std::pair<int, std::vector<std::string>>{0, {" Error: wrong UID(some)."}}));
    const std::string absent = std::to_string(UniqID::GetCounter() + 5);
    EXPECT_EQ(Run("g_delete " + absent).first, 1) << "an id nobody has still succeeds";

    // Every object is listed, dead ones too; only the live one is killed. The newest comes first.
    const auto [result, lines] = Run("g_delete all");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "  Deleting ALL objects!",
            "  Delete object:UID(" + Uid(third) + "),           GameObject (State: DELETED, RefCount: 0).",
            "  Delete object:UID(" + Uid(second) + "),           GameObject (State: Alive, RefCount: 2).",
            "  Delete object:UID(" + Uid(first) + "),           GameObject (State: DELETED, RefCount: 0).",
        }));
    EXPECT_TRUE(second->IsDead());
    // The kill gave up one of the two references listed above. The one left is the test's own,
    // returned on the next line.
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Release();
}

TEST_F(GameSessionTest, DumpListsTheObjectsOfAClassAndItsSubclasses)
{
    StartSession();
    // An unknown class is an error, while a known class without objects succeeds and reports 0.
    EXPECT_EQ(Run("g_dump Nothing"),
              (std::pair<int, std::vector<std::string>>{0, {" Error: wrong class name 'Nothing'"}}));
    EXPECT_EQ(Run("g_dump GameObject"),
              (std::pair<int, std::vector<std::string>>{
                  1, {" DUMP objects derived from GameObject:", " 0 objects dumped."}}));
    GameObject* object = NewObject();
    object->Kill();
    // Without an argument the command lists from GameObject on. A killed object is still counted,
    // because it stays listed until the trash is emptied.
    EXPECT_EQ(Run("g_dump"),
              (std::pair<int, std::vector<std::string>>{
                  1,
                  {" DUMP objects derived from GameObject:",
                   "  Object:UID(" + Uid(object) + "),           GameObject (State: deleted, RefCount: 0).",
                   " 1 objects dumped."}}));
}

TEST_F(GameSessionTest, TheTrashKeepsWhatIsStillReferencedAndTheClearSaysSo)
{
    StartSession();
    // The reference is what separates the two objects: the clear kills both, but only the one
    // without a reference can be deleted.
    GameObjectRef held(NewObject());
    NewObject();
    ASSERT_TRUE(m_session->ClearGameObjects(3) == false) << "the referenced object stays";
    // The live ones were killed; the unreferenced one is gone, the referenced one waits flagged.
    const Layer* trash = Root::GetLayerManager()->GetLayer(LAYER_GAMETRASH);
    ASSERT_NE(trash, nullptr);
    int32_t waiting = 0;
    for (const LayerLink* link = trash->GetFirstLink(); link; link = link->next)
        ++waiting;
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(EmptyGameTrash(), 0) << "a dead object with a reference stays";
    held.Release();
    // With the last reference gone nothing holds the object back, so the same clear now reports
    // that everything went.
    EXPECT_TRUE(m_session->ClearGameObjects(1));
}

TEST_F(GameSessionTest, PauseTogglesOnlyInTheBattleAndCameraModesAndResumesAtNormalSpeed)
{
    StartSession();
    InterfaceModeStack& modes = m_face->GetModes();
    // Stub modes that only carry their kind stand in the stack, which is enough for the command to
    // tell where it may pause.
    for (const int32_t kind : {kModeBattle, kModeCameraRotate, kModeMainMenu})
        modes.SetCreator(kind, [kind] { return std::make_unique<KindMode>(kind); });
    // Without an argument the command toggles: speed 2 becomes 0, and 0 becomes 1, not the earlier
    // speed. The argument 1 pauses and 0 resumes, which also brings a running speed of 2 down to
    // 1. In the main menu the speed stays at 2, though the command still returns 1.
    const struct
    {
        int32_t mode;
        int32_t speedBefore;
        const char* line;
        int32_t speedAfter;
    } cases[] = {
        {kModeBattle, 2, "g_togglepause", 0},         {kModeBattle, 0, "g_togglepause", 1},
        {kModeCameraRotate, 3, "g_togglepause 1", 0}, {kModeCameraRotate, 0, "g_togglepause 0", 1},
        {kModeBattle, 2, "g_togglepause 0", 1},       {kModeMainMenu, 2, "g_togglepause", 2},
    };
    for (const auto& c : cases)
    {
        // The stack is emptied for each row, so that the row's mode is the only one on it.
        modes.Clear();
        ASSERT_TRUE(modes.Push(c.mode));
        m_game->SetTimeSpeed(c.speedBefore);
        EXPECT_EQ(Run(c.line).first, 1) << c.line;
        EXPECT_EQ(m_game->GetTimeSpeed(), c.speedAfter) << c.line << " in mode " << c.mode;
    }
    modes.Clear();
}

TEST_F(GameSessionTest, TheLevelAndMissionCommands)
{
    StartSession();
    // Set beforehand so that the check below can see the command clear it.
    m_game->m_backToBase = 1;
    EXPECT_EQ(Run("exit_to_menu").first, 1);
    EXPECT_EQ(m_game->m_backToBase, 0);
    EXPECT_EQ(m_game->m_leaveLevelRequested, 1);
    // The recorder keeps the raw text, so the tab and colour marks appear as the command wrote
    // them.
    EXPECT_EQ(Run("g_clear_level"), (std::pair<int, std::vector<std::string>>{
                                        1, {"@tab@<color:1 1 1>g_clear_level <color:1 1 .1>executed"}}));
    // No team holds a mission tree until the forces exist.
    EXPECT_EQ(Run("g_win_mission 3"),
              (std::pair<int, std::vector<std::string>>{0, {"@tab@Error: mission tree is NULL!"}}));
    EXPECT_EQ(Run("g_fail_mission"),
              (std::pair<int, std::vector<std::string>>{
                  0, {"@tab@Error: mission tree is NULL or current mission is not set!"}}));
    // Neither refused mission command has set the flag that exit_to_menu cleared.
    EXPECT_EQ(m_game->m_backToBase, 0);
}
// Without the game's databases each level start reports the pilot databases again, while the
// specials are read, and reported, once per run.
TEST_F(GameSessionTest, ThePilotDatabasesAreTriedAtEachLevelAndTheSpecialsOncePerRun)
{
    // Both managers sit in the root and outlast the two levels, which is how the specials can
    // remember that they were already tried.
    m_root.Set(std::make_unique<PilotManager>());
    m_root.Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
    StartSession();
    m_game->ReleaseLevel();
    StartSession();
    m_game->ReleaseLevel();
    m_root.Set(std::unique_ptr<SpecialsManager>());
    m_root.Set(std::unique_ptr<PilotManager>());
    const std::string log = LoggedText();
    const auto count = [&log](const char* line)
    {
        int found = 0;
        // The search goes on one character after each match until none is left.
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++found;
        return found;
    };
    // Two starts give two reports for each pilot database, but only the first start reports the
    // specials.
    EXPECT_EQ(count("Game::InitGame(): error in GetPilotManager().LoadPilotXML!"), 2) << log;
    EXPECT_EQ(count("Game::InitGame(): error in GetPilotManager().LoadPerkXML!"), 2);
    EXPECT_EQ(count("Game::InitGame(): error in GetSpecialsManager().LoadXMLDocuments!"), 1);
}
} // namespace
