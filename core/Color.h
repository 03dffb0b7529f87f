#pragma once
// Four-float colour, components normally within 0..1; packs to 0xAARRGGBB.

#include <algorithm>
#include <cstdint>

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Component by component, as the floats compare.
    bool operator==(const Color& other) const = default;

    // Sets every component to its byte of 0xAARRGGBB times 1/255.
    void FromARGB(uint32_t argb);
    // Packs 0xAARRGGBB, each byte the component clamped to 0..1 times 255, truncated.
    uint32_t ToARGB() const
    {
        // Out-of-range components (overshooting interpolation, colours from data files) would
        // otherwise spill into the neighbouring byte.
        return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
    }
    // Packs the colour interpolated component-wise from this towards other by t.
    uint32_t LerpToARGB(const Color& other, float t) const
    {
        return Color(r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
                     a + (other.a - a) * t)
            .ToARGB();
    }
    // Clamps every component into 0..1 (NaN becomes 0).
    void Clamp();

private:
    // Clamped to 0..1; NaN falls to 0 rather than through (std::max answers its first argument then).
    static float ClampUnit(float value) { return std::min(std::max(0.0f, value), 1.0f); }
    // Through a signed conversion, which vector code has, for the same byte.
    static uint32_t ToByte(float value)
    {
        return static_cast<uint32_t>(static_cast<int32_t>(ClampUnit(value) * 255.0f));
    }
};
