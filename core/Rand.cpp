#include "core/Rand.h"

#include "core/MathUtil.h"

#include <cmath>

namespace
{
// One state per thread, as the C runtime the data was tuned with keeps it.
thread_local uint32_t randState = 1;

// Rand() * scale / kRandMax: a draw spread over [0, scale].
float ScaledDraw(float scale)
{
    return static_cast<float>(Rand()) * scale / static_cast<float>(kRandMax);
}
} // namespace

int Rand()
{
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}

void SeedRand(uint32_t seed)
{
    randState = seed;
}

Vector3 RandomVector3()
{
    // Separate statements fix the order of the draws.
    const float x = ScaledDraw(2.0f) - 1.0f;
    const float y = ScaledDraw(2.0f) - 1.0f;
    const float z = ScaledDraw(2.0f) - 1.0f;
    return {x, y, z};
}

Vector3 RandomDirection()
{
    const float azimuth = ScaledDraw(kTwoPi);
    const float polar = ScaledDraw(kPi);
    const float sinPolar = std::sin(polar);
    return {std::sin(azimuth) * sinPolar, std::cos(polar), std::cos(azimuth) * sinPolar};
}
