#pragma once
// A level started outside the campaign (the developer starts): the battle window,
// the level's start script, and its music switched between ambient and battle.

#include "game/states/GameState.h"

#include <cstdint>

class StateDirectLevel final : public GameState
{
public:
    GameStateKind GetID() const override { return kStateDirectLevel; }
    void Enter() override;
    // Every 2 s of ticks the music follows the enemy contact.
    void OnProcessState(float tickStep) override;
    void Leave() override;

    int32_t GetBattleMusic() const { return m_battleMusic; }

private:
    float m_musicTimer = 0.0f;
    // Set at the start, so the first switch can only be to the ambient music.
    int32_t m_battleMusic = 1;
};
