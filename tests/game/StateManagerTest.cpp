/*
 * Drives the state manager through a run of state changes and checks which state object is current
 * after each. The static factory makes a state from a kind or answers null. SetState replaces the
 * current state with a new one, keeps it when the kind is the same or cannot be made, and drops it
 * for kind zero. A creator registered for a kind is used ahead of the factory.
 */
#include "game/states/StateManager.h"

#include "core/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(StateManagerTest, TheFactoryKnowsTheBuiltKinds)
{
    const struct
    {
        GameStateKind kind;
        bool made;
    } cases[] = {{kStateNone, false},
                 {kStateStartup, true},
                 {kStateQuit, true},
                 {kStateMainMenu, true},
                 {kStateDirectLevel, true},
                 {kStateMission, true},
                 {kStateInterMission, false},
                 {kStateEditEnvironment, true},
                 {kStateEditClouds, true},
                 {kStateLoadSavedGame, false},
                 {kStateLoadLevel, true},
                 {kStateLeaveLevel, true},
                 {kStateIntroVideos, true},
                 {kStateMovieWait, false},
                 {kStateMothershipMovie, false},
                 {15, false},
                 {-1, false}};
    for (const auto& c : cases)
    {
        const std::unique_ptr<GameState> state = StateManager::CreateState(c.kind);
        EXPECT_EQ(state != nullptr, c.made) << c.kind;
        if (state)
        {
            EXPECT_EQ(state->GetID(), c.kind);
        }
    }
}

TEST(StateManagerTest, TheCurrentKindKeepsItsStateAndKindZeroLeavesNone)
{
    StateManager manager;
    EXPECT_EQ(manager.GetCurrentStateID(), kStateNone);
    // No state exists yet, so the call must cope with an empty manager; it has no result to check.
    manager.Update(0.1f);
    EXPECT_EQ(manager.SetState(kStateQuit), 1);
    const GameState* quit = manager.GetCurrentState();
    // Asking for the kind already running must not rebuild it, so the address stays the same.
    manager.SetState(kStateQuit);
    EXPECT_EQ(manager.GetCurrentState(), quit);

    EXPECT_EQ(manager.SetState(kStateNone), 1);
    EXPECT_EQ(manager.GetCurrentState(), nullptr);
    EXPECT_EQ(manager.GetCurrentStateID(), kStateNone);
}

class StateManagerLogTest : public LogCaptureTest
{
};

struct Mission final : GameState
{
    GameStateKind GetID() const override { return kStateMission; }
};

TEST_F(StateManagerLogTest, AKindWithoutAStateKeepsTheCurrentOneAndSaysSo)
{
    StateManager manager;
    manager.SetCreator(kStateMission, [] { return std::make_unique<Mission>(); });
    manager.SetState(kStateMission);
    const GameState* quit = manager.GetCurrentState();
    // Kind 14 has a name but no state, and 15 is given as a bare number. Each refusal returns 0
    // and logs one line with the number.
    for (const GameStateKind missing : {kStateMothershipMovie, GameStateKind{15}})
    {
        EXPECT_EQ(manager.SetState(missing), 0);
        EXPECT_EQ(manager.GetCurrentState(), quit);
    }
    EXPECT_EQ(LoggedText(),
              "(ERROR) StateManager::SetState(): no game state of kind 14, the current state stays\n"
              "(ERROR) StateManager::SetState(): no game state of kind 15, the current state stays\n");
}

TEST(StateManagerTest, ACreatorMakesTheStatesOfItsKind)
{
    StateManager manager;
    manager.SetCreator(kStateMission, [] { return std::make_unique<Mission>(); });
    EXPECT_EQ(manager.SetState(kStateMission), 1);
    EXPECT_EQ(manager.GetCurrentStateID(), kStateMission);
    // Null takes the creator away. The state is then dropped through kind zero, since asking for
    // the running kind would keep the Mission object and never reach the factory.
    manager.SetCreator(kStateMission, nullptr);
    manager.SetState(kStateNone);
    EXPECT_EQ(manager.SetState(kStateMission), 1) << "the factory's mission state again";
    EXPECT_EQ(dynamic_cast<const Mission*>(manager.GetCurrentState()), nullptr);
}
} // namespace
