#pragma once
// A random direction inside a cone about a vector, for the pushes and retreats
// that should scatter around a main direction.

#include "core/Vector3.h"

// The vector turned by a uniform tilt in [-halfAngle, halfAngle] about the perpendicular that
// GetUpVector gives, then by a uniform spin about its own direction (two draws of the game's
// generator, tilt first); its length is kept. A vector shorter than 0.1 comes back unchanged.
Vector3 RandomDirectionInCone(const Vector3& v, float halfAngle);
