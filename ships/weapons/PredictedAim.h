#pragma once
// Where a weapon aims to hit a moving target: up to two interception solutions, found in the
// plane through the shooter and the target's straight path with the tangent half-angle
// substitution for the firing angle, and straight-line times when the shot cannot reach the
// target in that plane.

#include "core/Vector3.h"

// One interception solution; when not valid the other fields mean nothing.
struct AimSolution
{
    Vector3 aim;       // from the shooter at firing to the interception point
    float time = 0.0f; // time of flight, seconds
    bool valid = false;
};

// Fills both solutions for a target at targetPosition moving at targetVelocity and a projectile
// of the given speed leaving shooterPosition, which moves at shooterVelocity.
void SolvePredictedAim(const Vector3& targetPosition, const Vector3& shooterPosition,
                       const Vector3& targetVelocity, const Vector3& shooterVelocity, float speed,
                       AimSolution (&solutions)[2]);

// The weapons' choice: the valid solution with the smallest time that is not negative, the first
// on a tie; -1 when there is none.
int ChooseAimSolution(const AimSolution (&solutions)[2]);
