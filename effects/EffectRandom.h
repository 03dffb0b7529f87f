#pragma once
// The random draws and the periodic phase the explosion, projectile, ray and
// dust effects share, all from the game's 15-bit generator.

#include "core/Rand.h"

#include <cmath>

// Uniform in [0, 1]; every call draws a new number.
inline float RandUnitFloat()
{
    return static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}

// Uniform in [-1, 1]; every call draws a new number.
inline float RandSignedFloat()
{
    return 2.0f * static_cast<float>(Rand()) / static_cast<float>(kRandMax) - 1.0f;
}

// The fraction x - n of a periodic phase, with n = x - 0.5 rounded to the nearest integer, halves
// to even: a whole odd x gives 1 and a whole even one 0.
inline float CycleFraction(float x)
{
    return x - std::nearbyint(x - 0.5f);
}
