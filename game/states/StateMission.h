#pragma once
// A mission: the sound channels of the world open, the player's rockets as the
// profile wants them, one ship per flight, the battle window, the level's start
// script; then every tick the launch of the player's ships, the pause at the
// first contact with an enemy and the battle or ambient music, and the way out
// when the level is to be left. The autosave comes with the campaign.

#include "game/states/GameState.h"

#include <cstdint>

class Game;
class UserProfile;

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

    bool HasEnemyContact() const { return m_enemyContact != 0; }

private:
    // Raises the contact flag at the first contact (pausing when the profile asks) and clears it
    // without one.
    void UpdateEnemyContact(Game& game, const UserProfile* profile);

    int32_t m_autosavePending = 0;
    int32_t m_shipsLaunched = 0;
    float m_musicTimer = 0.0f;
    int32_t m_enemyContact = 0;
    int32_t m_battleMusic = 0;
};
