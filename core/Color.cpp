/*
 * Unpacks a 0xAARRGGBB value into float components and limits components to 0..1; 0x80FF0000 gives
 * a = 128/255, r = 1.
 */
#include "core/Color.h"

void Color::FromARGB(uint32_t argb)
{
    constexpr float kScale = 1.0f / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) * kScale;
    r = static_cast<float>((argb >> 16) & 0xFF) * kScale;
    g = static_cast<float>((argb >> 8) & 0xFF) * kScale;
    b = static_cast<float>(argb & 0xFF) * kScale;
}

void Color::Clamp()
{
    r = ClampUnit(r);
    g = ClampUnit(g);
    b = ClampUnit(b);
    a = ClampUnit(a);
}
