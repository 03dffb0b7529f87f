#include "ships/weapons/PredictedAim.h"

#include <cmath>

namespace
{
// Least relative speed, least projectile speed, and the length of the stand-in path normal.
constexpr float kLeastSpeed = 0.01f;
// Least squared relative speed with a direction of its own, least quadratic coefficient, and the
// tolerance on the sine of the firing angle and on the speed difference.
constexpr float kAimEpsilon = 0.001f;

// A solution at time t: the vector from the shooter then to the target then.
AimSolution InterceptionAt(float t, const Vector3& targetPosition, const Vector3& shooterPosition,
                           const Vector3& targetVelocity, const Vector3& shooterVelocity)
{
    return {(targetPosition + targetVelocity * t) - (shooterPosition + shooterVelocity * t), t, true};
}
} // namespace

void SolvePredictedAim(const Vector3& targetPosition, const Vector3& shooterPosition,
                       const Vector3& targetVelocity, const Vector3& shooterVelocity, float speed,
                       AimSolution (&solutions)[2])
{
    solutions[0].valid = false;
    solutions[1].valid = false;
    const Vector3 relative = targetVelocity - shooterVelocity;
    if (relative.Length() < kLeastSpeed)
    {
        if (speed > kLeastSpeed)
        {
            const Vector3 offset = targetPosition - shooterPosition;
            solutions[0] = {offset, offset.Length() / speed, true};
        }
        return;
    }

    // The frame of the target's path: origin at the path's point nearest the shooter, x along the
    // path, z from the shooter towards the path.
    const float relativeSq = relative.Dot(relative);
    const Vector3 nearest =
        targetPosition +
        relative * ((shooterPosition.Dot(relative) - targetPosition.Dot(relative)) / relativeSq);
    const Vector3 along = relativeSq < kAimEpsilon ? Vector3::kAxisX : relative.GetNormalized();
    Vector3 normal = nearest - shooterPosition;
    if (normal.IsZero())
        normal = {0.0f, kLeastSpeed, 0.0f};
    normal.Normalize();

    const float x0 = (targetPosition - nearest).Dot(along);
    const float d = -(shooterPosition - nearest).Dot(normal);
    const float v = (targetPosition + relative - nearest).Dot(along) - x0;

    // Firing at angle a from the path normal, with u = tan(a/2): sin a = 2u / (1 + u^2) along the
    // path, cos a = (1 - u^2) / (1 + u^2) towards it; reaching the path at the target gives
    // A u^2 + B u + K = 0.
    const float a = speed * x0 - v * d;
    const float b = 2.0f * speed * d;
    const float k = -(speed * x0 + v * d);
    if (std::abs(a) < kAimEpsilon)
        return;
    const float discriminant = b * b - 4.0f * a * k;

    float times[2] = {0.0f, 0.0f};
    if (discriminant >= 0.0f)
    {
        const float root = std::sqrt(discriminant);
        const float u[2] = {(-b - root) / (2.0f * a), (root - b) / (2.0f * a)};
        for (int i = 0; i < 2; ++i)
        {
            const float sine = 2.0f * u[i] / (1.0f + u[i] * u[i]);
            const float cosine = (1.0f - u[i] * u[i]) / (1.0f + u[i] * u[i]);
            if (std::abs(std::abs(sine) - 1.0f) <= kAimEpsilon)
            {
                // A shot along the path (a target straight ahead or behind, the usual tail chase):
                // the time towards the path is 0 / 0 there, so meet the target along it instead.
                const float closing = speed * sine - v;
                if (std::abs(closing) < kAimEpsilon)
                    continue;
                times[i] = x0 / closing;
            }
            else
                times[i] = d / (speed * cosine);
            solutions[i].valid = times[i] >= 0.0f;
        }
    }
    else
    {
        // Out of the projectile's reach in that plane: meet the target head-on or from behind.
        times[0] = x0 / (-v - speed);
        solutions[0].valid = times[0] >= 0.0f;
        if (std::abs(v - speed) >= kAimEpsilon)
        {
            times[1] = x0 / (v - speed);
            solutions[1].valid = times[1] >= 0.0f;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        if (solutions[i].valid)
            solutions[i] =
                InterceptionAt(times[i], targetPosition, shooterPosition, targetVelocity, shooterVelocity);
    }
}

int ChooseAimSolution(const AimSolution (&solutions)[2])
{
    int chosen = -1;
    for (int i = 0; i < 2; ++i)
    {
        if (solutions[i].valid && solutions[i].time >= 0.0f &&
            (chosen < 0 || solutions[i].time < solutions[chosen].time))
            chosen = i;
    }
    return chosen;
}
