#pragma once
// Ends the level in one tick and goes on to the saved game, the base or the main
// menu, by the game's flags.

#include "game/states/GameState.h"

class StateLeaveLevel final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateLeaveLevel; }
    // Drops the level's texts and the splash; the interface takes no input meanwhile.
    void Enter() override;
    void OnProcessState(float tickStep) override;
    void Leave() override;
};
