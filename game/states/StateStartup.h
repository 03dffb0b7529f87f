#pragma once
// Chooses where the game starts: the main menu, an editor or a level directly.

#include "game/states/GameState.h"

class StateStartup final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateStartup; }
    // Switches at the first tick, by main.ini "StartGame", "EditEnv" and "EditClouds".
    void OnProcessState(float tickStep) override;
};
