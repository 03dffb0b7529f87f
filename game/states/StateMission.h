#pragma once
// A campaign mission: the sound channels of the world open, the battle window,
// the level's start script, and the way out when the level is to be left. The
// launch of the ships, the autosave, the enemy-contact pause and the battle music
// it switches to belong to the forces and join with them.

#include "game/states/GameState.h"

#include <cstdint>

class StateMission final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateMission; }
    void Enter() override;
    void OnProcessState(float tickStep) override;
    void Leave() override;

    // Set by the state that entered this one: a new mission saves at once and launches its ships,
    // a loaded one does neither.
    void SetStartFlags(int32_t autosavePending, int32_t shipsLaunched);
    int32_t GetAutosavePending() const { return m_autosavePending; }
    int32_t GetShipsLaunched() const { return m_shipsLaunched; }

private:
    int32_t m_autosavePending = 0;
    int32_t m_shipsLaunched = 0;
};
