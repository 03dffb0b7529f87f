#pragma once
// A state of the game's flow (intro, menus, loading, mission, base ...). The
// state manager creates a state when the flow enters it and deletes it when the
// flow leaves; a state that switches the flow is deleted inside that call and
// must not touch its own members afterwards.

#include <cstdint>

// The kinds of state; 0 is no state.
using GameStateKind = int32_t;

constexpr GameStateKind kStateNone = 0;
constexpr GameStateKind kStateStartup = 1;
constexpr GameStateKind kStateQuit = 2;
constexpr GameStateKind kStateMainMenu = 3;
constexpr GameStateKind kStateDirectLevel = 4;
constexpr GameStateKind kStateMission = 5;
constexpr GameStateKind kStateInterMission = 6;
constexpr GameStateKind kStateEditEnvironment = 7;
constexpr GameStateKind kStateEditClouds = 8;
constexpr GameStateKind kStateLoadSavedGame = 9;
constexpr GameStateKind kStateLoadLevel = 10;
constexpr GameStateKind kStateLeaveLevel = 11;
constexpr GameStateKind kStateIntroVideos = 12;
constexpr GameStateKind kStateMovieWait = 13;
constexpr GameStateKind kStateMothershipMovie = 14;

class GameState
{
public:
    GameState() = default;
    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // The kind of the state; 0 for the base.
    virtual GameStateKind GetID() const { return kStateNone; }
    // One game tick of the state; tickStep is in real seconds.
    virtual void OnProcessState(float tickStep) { static_cast<void>(tickStep); }
    // Runs when the flow enters the state, after the previous state has left.
    virtual void Enter() {}
    // Runs when the flow leaves the state, before it is deleted.
    virtual void Leave() {}
};
