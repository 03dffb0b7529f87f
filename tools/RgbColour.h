#pragma once
// A colour of 0..255 floats per channel, as the demo-texture tools compute their pictures, and its
// store into RGBA bytes (opaque) for WriteRgbaDds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline Rgb operator*(Rgb a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

inline Rgb Mix(Rgb a, Rgb b, float t)
{
    return a * (1.0f - t) + b * t;
}

// Writes the colour, clamped and rounded, as texel number `texel` of the RGBA bytes.
inline void PutRgb(std::vector<uint8_t>& rgba, size_t texel, Rgb colour)
{
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    rgba[texel * 4 + 0] = byte(colour.r);
    rgba[texel * 4 + 1] = byte(colour.g);
    rgba[texel * 4 + 2] = byte(colour.b);
    rgba[texel * 4 + 3] = 255;
}
