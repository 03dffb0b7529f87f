#pragma once
// Holds the current state of the game's flow and switches between states.

#include "game/states/GameState.h"

#include <functional>
#include <map>
#include <memory>

class StateManager final
{
public:
    using Creator = std::function<std::unique_ptr<GameState>()>;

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
    // one enters) and answers 1; the current kind again does nothing; kind 0 leaves no state.
    // A kind of which no state can be made keeps the current state, logs and answers 0.
    int SetState(GameStateKind kind);
    // Makes the states of a kind with that creator instead of the built-in class (an empty
    // creator gives the kind back to CreateState).
    void SetCreator(GameStateKind kind, Creator creator);
    // Runs one tick of the current state; nothing when there is none.
    void Update(float tickStep);
    // A new state of that kind; null for 0, for an unknown kind and for a kind not built yet.
    static std::unique_ptr<GameState> CreateState(GameStateKind kind);

private:
    std::unique_ptr<GameState> m_current;
    std::map<GameStateKind, Creator> m_creators;
};
