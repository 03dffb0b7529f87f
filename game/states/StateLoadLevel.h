#pragma once
// Sets a level up in phases over four ticks, so that the loading screen is drawn
// between them, then enters the mission (or, for developer starts, the level
// loaded directly); a level whose scripts cannot be loaded leaves at once.

#include "game/states/GameState.h"

#include <cstdint>

class StateLoadLevel final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateLoadLevel; }
    // Closes the game windows, shows the splash (or the loading message), hides the cursor and
    // locks the input.
    void Enter() override;
    void OnProcessState(float tickStep) override;
    // Closes the message boxes, the GUI's windows and the loading screen; unlocks the input.
    void Leave() override;

    int32_t GetPhase() const { return m_phase; }

    // The leave shared with the saved game's loading.
    static void LeaveLoading();

private:
    // Sets the level up and opens the loading screen; false when the level cannot be set up.
    bool SetUpLevel();
    // Loads the level's scripts into the mission, or shows the fatal error and leaves.
    void LoadScripts();

    int32_t m_phase = 0;
};
