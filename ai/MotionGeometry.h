#pragma once
// Motion geometry the AI and the collision response share.

#include "core/Vector3.h"

// The impulses of an elastic collision of two bodies along the line between their centres: with
// n the unit direction from the first to the second and u the closing speed along it, each finite
// mass takes 2u times its share; a body of infinite mass is immovable and takes nothing, and a
// finite body meeting one takes the whole 2u x its own mass. Coinciding centres push along a
// random unit direction.
void ComputeElasticImpulses(const Vector3& position1, float mass1, const Vector3& velocity1,
                            const Vector3& position2, float mass2, const Vector3& velocity2,
                            Vector3& impulse1, Vector3& impulse2);

// A random unit vector, for directions the geometry leaves open (a zero-length vector to normalise).
Vector3 RandomUnitVector();
// The vector normalised; a random unit vector when it has no length.
Vector3 NormalizedOrRandom(const Vector3& v);
