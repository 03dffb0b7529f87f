#pragma once
// Ends the program at its first tick.

#include "game/states/GameState.h"

class StateQuit final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateQuit; }
    // Raises the quit flag; the frame then ends the program.
    void OnProcessState(float tickStep) override;
};
