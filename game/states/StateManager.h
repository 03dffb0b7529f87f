#pragma once
// Holds the current state of the game's flow and switches between states.

#include "game/states/GameState.h"

#include <memory>

class StateManager final
{
public:
    StateManager() = default;
    // Deletes the current state without its Leave.
    ~StateManager();
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // The kind of the current state; 0 when there is none.
    GameStateKind GetCurrentStateID() const;
    // The current state, or null.
    GameState* GetCurrentState() const { return m_current.get(); }
    // Switches to a new state of that kind (the old one leaves and is deleted before the new
    // one enters); the current kind again does nothing; a kind that names no state leaves no
    // state. Always 1.
    int SetState(GameStateKind kind);
    // Runs one tick of the current state; nothing when there is none.
    void Update(float tickStep);
    // A new state of that kind; null for 0, for an unknown kind and for a kind not built yet.
    static std::unique_ptr<GameState> CreateState(GameStateKind kind);

private:
    std::unique_ptr<GameState> m_current;
};
