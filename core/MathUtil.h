#pragma once
// Shared constants and small helpers of the math types.

#include <cmath>

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = 0.5f * kPi;
// Degrees to radians as the data's angles have always been converted (not kPi / 180).
inline constexpr float kDegreesToRadians = 0.017453292f;

// acos of the value clamped to -1..1, so rounding just past 1 never gives NaN.
inline float ClampedAcos(float value)
{
    if (value <= -1.0f)
        return kPi;
    if (value >= 1.0f)
        return 0.0f;
    return std::acos(value);
}
