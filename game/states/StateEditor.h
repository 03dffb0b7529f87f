#pragma once
// The environment and cloud editors: a free battle camera and the editor's
// interface mode. They have no way out of their own; they end with the window.

#include "game/states/GameState.h"

#include <cstdint>

class StateEditor : public GameState
{
public:
    // Frees the battle camera, takes the editor's mode and puts the cursor where the mouse is.
    void Enter() override;
    // Gives the editor's mode back when it is on top.
    void Leave() override;

protected:
    explicit StateEditor(int32_t mode) : m_mode(mode) {}

private:
    int32_t m_mode;
};

class StateEditEnvironment final : public StateEditor
{
public:
    StateEditEnvironment();
    GameStateKind GetID() const override { return kStateEditEnvironment; }
};

class StateEditClouds final : public StateEditor
{
public:
    StateEditClouds();
    GameStateKind GetID() const override { return kStateEditClouds; }
};
