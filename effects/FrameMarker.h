#pragma once
// A target frame on the screen: a rectangle outline of four bars or corner
// brackets of eight, around an inner rectangle in pixels.

#include "effects/PlaneSymbol.h"

#include <cstdint>

class FrameMarker : public PlaneSymbol
{
public:
    // Bracket arms take this share of the frame's width and height.
    static constexpr float kCornerFraction = 0.3f;

    // A closed frame of thickness 1 around (0, 0)-(10, 10), blend mode 0.
    FrameMarker();

    // 0: a closed frame of four bars; otherwise corner brackets of eight. The bars keep the colour.
    void SetStyle(int32_t style);
    int32_t GetStyle() const { return m_style; }
    // The inner rectangle between two opposite corners given in any order.
    void SetRect(float ax, float ay, float bx, float by);
    // The bars' thickness, outside the inner rectangle.
    void SetThickness(float thickness);
    // Every corner of every bar.
    using PlaneSymbol::SetColor;
    void SetColor(uint32_t color) { PlaneSymbol::SetColor(color, -1); }

private:
    // Places and sizes the bars around the inner rectangle.
    void Layout();

    int32_t m_style = 0;
    float m_thickness = 1.0f;
    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 10.0f;
    float m_y1 = 10.0f;
};
