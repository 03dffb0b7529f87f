#pragma once
// The game's pseudo-random numbers: a seedable 15-bit generator, 0..32767, giving the
// same sequence for the same seed on every platform.

#include "core/Vector3.h"

#include <cstdint>

inline constexpr int kRandMax = 32767;

// The next number of the sequence, 0..kRandMax.
int Rand();
// Restarts the sequence from a seed (the sequence before any seeding is that of seed 1).
void SeedRand(uint32_t seed);

// Each component uniform in [-1, 1] (three draws, x first).
Vector3 RandomVector3();
// A unit vector from an azimuth uniform in [0, 2pi] and a polar angle from +Y uniform in
// [0, pi] (two draws); directions gather towards the poles of the y axis.
Vector3 RandomDirection();
