#include "core/Color.h"

namespace
{
// Clamped to 0..1; written so that NaN falls to 0 rather than through.
float ClampUnit(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

uint32_t ToByte(float value)
{
    return static_cast<uint32_t>(ClampUnit(value) * 255.0f);
}
} // namespace

void Color::FromARGB(uint32_t argb)
{
    constexpr float kScale = 1.0f / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) * kScale;
    r = static_cast<float>((argb >> 16) & 0xFF) * kScale;
    g = static_cast<float>((argb >> 8) & 0xFF) * kScale;
    b = static_cast<float>(argb & 0xFF) * kScale;
}

uint32_t Color::ToARGB() const
{
    // Out-of-range components (overshooting interpolation, colours from data files) would
    // otherwise spill into the neighbouring byte.
    return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

uint32_t Color::LerpToARGB(const Color& other, float t) const
{
    return Color(r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t)
        .ToARGB();
}

void Color::Clamp()
{
    r = ClampUnit(r);
    g = ClampUnit(g);
    b = ClampUnit(b);
    a = ClampUnit(a);
}
