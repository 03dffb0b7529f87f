#pragma once
// Ends the program at its first tick, with the input locked.

#include "game/states/GameState.h"

class StateQuit final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateQuit; }
    // Locks the input while the program ends.
    void Enter() override;
    // Raises the quit flag; the frame then ends the program.
    void OnProcessState(float tickStep) override;
    // Takes the lock away again.
    void Leave() override;
};
