#pragma once
// Composite explosions: what the game shows when a ship, rocket or station
// blows up. A description under "data/pfx/explosion/" (".exp") names up to ten
// flash descriptions, overriding any of their keys per part, each optionally
// with a particle system, plus one screen flash. Each description is parsed
// once per run and kept by its name.

#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "effects/ExplosionFX.h"

#include <array>
#include <cstdint>

class SceneObject;

// The parsed form of an explosion description: the parts packed in key order, without gaps.
struct ExplosionDescription
{
    static constexpr int32_t kMaxParts = 10;

    std::array<ExplosionFXProperties, kMaxParts> parts;
    std::array<int32_t, kMaxParts> planar{};
    std::array<String, kMaxParts> particleSystems;
    int32_t count = 0;
    // The screen flash's description name; empty shows none.
    String flash;

    // The descriptions parsed so far, by the exact bytes of their names; never cleared by the game.
    static DescriptionCache<ExplosionDescription>& Cache();
};

// Makes the explosion of that description at the position (local to the parent when one is given,
// else in the world): the screen flash, then every part, delayed by delay seconds more than its
// description says, under the parent with the inheritance mode (under the world node with full
// inheritance without one), owned by it when bit 0 of flags is set, each with its particle system.
// 1 when made (also with no parts), 0 after "CreateExplosion fail: error open file: <path>".
int32_t CreateExplosion(const char* name, const Vector3& position, SceneObject* parent, int32_t inheritance,
                        float delay, int32_t flags);

// Whether a name, upper-cased, ends in "EXP" (a name of fewer than three characters never does): the
// name of an explosion description rather than of a flash description or an explosion script.
bool NamesCompositeExplosion(const char* name);
