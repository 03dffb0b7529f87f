#pragma once
// The hull classes the battle interface tells apart by derivation (the big hulls
// by their own classes' ids), and the player's team it measures sides against.

#include "core/ClassID.h"

class GamePlayer;

namespace HullKinds
{
constexpr ClassID kInterceptor{6};
constexpr ClassID kCorvette{7};
constexpr ClassID kSpaceCarcass{9};
constexpr ClassID kNullCarcass{10};
constexpr ClassID kPortal{12};
} // namespace HullKinds

// The team manager's player team; null without either.
GamePlayer* FindGamePlayer();
