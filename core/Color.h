#pragma once
// Four-float colour, components normally within 0..1; packs to 0xAARRGGBB.

#include <cstdint>

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Sets every component to its byte of 0xAARRGGBB times 1/255.
    void FromARGB(uint32_t argb);
    // Packs 0xAARRGGBB, each byte the component clamped to 0..1 times 255, truncated.
    uint32_t ToARGB() const;
    // Packs the colour interpolated component-wise from this towards other by t.
    uint32_t LerpToARGB(const Color& other, float t) const;
    // Clamps every component into 0..1 (NaN becomes 0).
    void Clamp();
};
