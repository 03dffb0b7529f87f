#pragma once
// The main menu; a level named on the command line is loaded from here at once.

#include "game/states/GameState.h"

class StateMainMenu final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateMainMenu; }
    // Leaves for the saved game once one was chosen.
    void OnProcessState(float tickStep) override;
    // Clears the level requests of the last level, opens the main menu with its interface modes
    // and the cursor; goes on to a level named directly.
    void Enter() override;
    // Closes the menu and takes its modes and the cursor away.
    void Leave() override;
};
