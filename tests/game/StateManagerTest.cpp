#include "game/states/StateManager.h"

#include <gtest/gtest.h>

namespace
{
TEST(StateManagerTest, TheFactoryKnowsTheBuiltKinds)
{
    const struct
    {
        GameStateKind kind;
        bool made;
    } cases[] = {{kStateNone, false},       {kStateStartup, true}, {kStateQuit, true}, {kStateMainMenu, true},
                 {kStateIntroVideos, true}, {15, false},           {-1, false}};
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

TEST(StateManagerTest, TheCurrentKindKeepsItsStateAndOtherKindsLeaveNone)
{
    StateManager manager;
    EXPECT_EQ(manager.GetCurrentStateID(), kStateNone);
    manager.Update(0.1f);
    EXPECT_EQ(manager.SetState(kStateQuit), 1);
    const GameState* quit = manager.GetCurrentState();
    manager.SetState(kStateQuit);
    EXPECT_EQ(manager.GetCurrentState(), quit);

    for (const GameStateKind none : {kStateNone, GameStateKind{15}})
    {
        manager.SetState(kStateQuit);
        EXPECT_EQ(manager.SetState(none), 1);
        EXPECT_EQ(manager.GetCurrentState(), nullptr);
        EXPECT_EQ(manager.GetCurrentStateID(), kStateNone);
    }
}
} // namespace
