// The choices of the start-up, the leaving and the editor states, in a partial
// root whose other states only tell their kind.
#include "KindStubs.h"
#include "core/Console.h"
#include "core/LogCapture.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/states/StateEditor.h"
#include "game/states/StateLeaveLevel.h"
#include "game/states/StateStartup.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A root holding just a console, the ini values, the game and the interface is enough to run real
// game states here. Each test sets the flags a state reads, enters it through the game's state
// manager, and then checks which state is current and which modes lie on the interface's stack.
// States and modes meet through the shared root, so the four objects have to be in place before a
// state is entered and have to outlive the last one. The raw pointers are borrowed from the root
// and hold only between SetUp and TearDown.
class LevelStatesTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        g_Root = &m_root;
        m_root.SetVFS(&m_vfs);
        m_root.Set(std::make_unique<Console>());
        m_ini = m_root.Set(std::make_unique<MainINI>());
        m_game = m_root.Set(std::make_unique<Game>());
        m_face = m_root.Set(std::make_unique<GameInterface>());
        // The kind is captured by value because the creator runs long after this loop variable is
        // gone.
        for (const int32_t kind : {kModeEnvironmentEditor, kModeCloudEditor})
            m_face->GetModes().SetCreator(kind, [kind] { return std::make_unique<KindMode>(kind); });
    }
    void TearDown() override
    {
        // The current state has to go first: leaving it takes its mode off the interface, which
        // must still exist then.
        m_game->GetStateManager().SetState(kStateNone);
        // Modes that no state took back, such as those the start-up leaves behind, go while the
        // interface is still there.
        m_face->GetModes().Clear();
        // The type of the empty pointer picks which object the root lets go; the order is the
        // reverse of SetUp, with g_Root valid until the end.
        m_root.Set(std::unique_ptr<GameInterface>());
        m_root.Set(std::unique_ptr<Game>());
        m_root.Set(std::unique_ptr<MainINI>());
        m_root.Set(std::unique_ptr<Console>());
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }
    StateManager& States() { return m_game->GetStateManager(); }
    // The kinds the flow leaves for only tell their kind.
    void Stub(GameStateKind kind)
    {
        // KindOnly takes its kind as a template argument, so the run-time value has to pass
        // through a switch with one branch per kind. A kind without a branch yields a null state,
        // so a new stub needs its own case here.
        States().SetCreator(kind,
                            [kind]() -> std::unique_ptr<GameState>
                            {
                                switch (kind)
                                {
                                case kStateMainMenu:
                                    return std::make_unique<KindOnly<kStateMainMenu>>();
                                case kStateInterMission:
                                    return std::make_unique<KindOnly<kStateInterMission>>();
                                case kStateLoadSavedGame:
                                    return std::make_unique<KindOnly<kStateLoadSavedGame>>();
                                case kStateLoadLevel:
                                    return std::make_unique<KindOnly<kStateLoadLevel>>();
                                default:
                                    return nullptr;
                                }
                            });
    }

    Root m_root;
    MainINI* m_ini = nullptr;
    Game* m_game = nullptr;
    GameInterface* m_face = nullptr;
};

TEST_F(LevelStatesTest, TheStartUpGoesWhereMainIniSays)
{
    // Only these two targets are stubbed; the editor cases below enter the real editor states.
    for (const GameStateKind kind : {kStateMainMenu, kStateLoadLevel})
        Stub(kind);
    // The rows fix the precedence: startGame wins even with both editor flags set (1,1,1), editEnv
    // wins over editClouds (0,1,1), and with all three at zero the level is loaded.
    const struct
    {
        int32_t startGame, editEnv, editClouds;
        GameStateKind next;
    } cases[] = {
        {1, 1, 1, kStateMainMenu},   {0, 1, 0, kStateEditEnvironment}, {0, 1, 1, kStateEditEnvironment},
        {0, 0, 1, kStateEditClouds}, {0, 0, 0, kStateLoadLevel},
    };
    for (const auto& c : cases)
    {
        m_ini->m_startGame = c.startGame;
        m_ini->m_editEnv = c.editEnv;
        m_ini->m_editClouds = c.editClouds;
        // The stack is emptied so that positions 0 and 1 below were filled by this pass and not by
        // the previous case.
        m_face->GetModes().Clear();
        ASSERT_EQ(States().SetState(kStateStartup), 1);
        States().Update(0.1f);
        // The GUI and the system keys lie at the bottom; the battle mode waits for a level.
        ASSERT_GE(m_face->GetModes().GetCount(), 2);
        EXPECT_EQ(m_face->GetModes().GetAt(0)->GetKind(), kModeGui);
        EXPECT_EQ(m_face->GetModes().GetAt(1)->GetKind(), kModeSystemKeys);
        EXPECT_EQ(m_face->GetModes().Find(kModeBattle), nullptr);
        EXPECT_EQ(States().GetCurrentStateID(), c.next) << c.startGame << c.editEnv << c.editClouds;
        States().SetState(kStateNone);
    }
}

TEST_F(LevelStatesTest, TheEditorsFreeTheCameraAndHoldTheirModeWhileEntered)
{
    const struct
    {
        GameStateKind kind;
        int32_t mode;
    } cases[] = {{kStateEditEnvironment, kModeEnvironmentEditor}, {kStateEditClouds, kModeCloudEditor}};
    for (const auto& c : cases)
    {
        // Resetting the camera makes the free mode checked below the work of this entry; otherwise
        // the second case would pass on what the first one left.
        m_face->GetCameraModes().SetCameraMode(kCameraNone, 0.0f, false, Quaternion::kIdentity);
        ASSERT_EQ(States().SetState(c.kind), 1);
        EXPECT_EQ(m_face->GetModes().GetTopKind(), c.mode);
        EXPECT_EQ(m_face->GetCameraModes().GetMode(), kCameraFree) << "the editors look around freely";
        States().Update(0.1f);
        EXPECT_EQ(States().GetCurrentStateID(), c.kind) << "no way out of its own";
        States().SetState(kStateNone);
        // Nothing else was pushed in this test, so an empty stack means the editor removed exactly
        // what it added.
        EXPECT_EQ(m_face->GetModes().GetCount(), 0);
    }
}

TEST_F(LevelStatesTest, TheLevelsStatesPushTheBattleModeAndTakeItAway)
{
    // The direct level's mode carries the battle mode's kind, and its state still takes it away.
    for (const GameStateKind kind : {kStateMission, kStateDirectLevel, kStateDirectLevel})
    {
        // The direct level comes twice in the list, so it is also entered again after having been
        // left once.
        ASSERT_EQ(States().SetState(kind), 1);
        EXPECT_EQ(m_face->GetModes().GetCount(), 1) << kind;
        EXPECT_EQ(m_face->GetModes().GetTopKind(), kModeBattle) << kind;
        States().SetState(kStateNone);
        EXPECT_EQ(m_face->GetModes().GetCount(), 0) << kind;
    }
}

TEST_F(LevelStatesTest, LeavingALevelEndsItAndGoesWhereTheFlagsSay)
{
    // A chosen saved game wins over the return to base (1,1), the return to base wins over the
    // menu (0,1), and the menu is what remains (0,0).
    const struct
    {
        int32_t savedGameChosen, backToBase;
        bool stubbed;
        GameStateKind next;
    } cases[] = {
        {1, 1, true, kStateLoadSavedGame},
        {0, 1, true, kStateInterMission},
        {0, 0, true, kStateMainMenu},
        // Without the saved game's loading the menu takes the player.
        {1, 0, false, kStateMainMenu},
    };
    for (const auto& c : cases)
    {
        // The stubs are set anew for each case, before one of them may be taken away again.
        for (const GameStateKind kind : {kStateMainMenu, kStateInterMission, kStateLoadSavedGame})
            Stub(kind);
        if (!c.stubbed)
            States().SetCreator(kStateLoadSavedGame, nullptr);
        m_game->m_savedGameChosen = c.savedGameChosen;
        m_game->m_backToBase = c.backToBase;
        // A name is set beforehand so that the empty name checked after the update proves the
        // level was ended.
        m_game->m_levelName = "level_0_01";
        ASSERT_EQ(States().SetState(kStateLeaveLevel), 1);
        // Input is frozen from entry until the update that moves on to the next state, which must
        // release it again, also when the first choice cannot be created.
        EXPECT_TRUE(m_face->IsInputFrozen());
        States().Update(0.1f);
        EXPECT_EQ(States().GetCurrentStateID(), c.next) << c.savedGameChosen << c.backToBase;
        EXPECT_FALSE(m_face->IsInputFrozen());
        EXPECT_TRUE(m_game->m_levelName.IsEmpty());
        States().SetState(kStateNone);
    }
    // The log gathers over the whole loop; the last case, whose creator was removed, is the one
    // that asks for a state nobody can make.
    EXPECT_NE(LoggedText().find("no game state of kind 9"), std::string::npos);
}
} // namespace
