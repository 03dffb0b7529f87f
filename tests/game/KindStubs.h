#pragma once
// States and interface modes that only tell their kind, for tests that watch
// where the flow goes without running the real states and modes.

#include "game/states/GameState.h"
#include "interface/InterfaceMode.h"

#include <cstdint>

template <GameStateKind Kind> struct KindOnly final : GameState
{
    GameStateKind GetID() const override { return Kind; }
};

class KindMode final : public InterfaceMode
{
public:
    explicit KindMode(int32_t kind) : InterfaceMode(kind) {}
    int32_t GetPriority() const override { return 0; }
};
