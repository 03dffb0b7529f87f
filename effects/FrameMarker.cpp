#include "effects/FrameMarker.h"

#include <algorithm>

namespace
{
// One bar: its top-left corner and size.
struct Bar
{
    float x;
    float y;
    float w;
    float h;
};
} // namespace

FrameMarker::FrameMarker()
{
    Reset(4, false, false);
    SetBlendMode(0);
    // Laid out at once, so that a marker drawn before its first rectangle is a small frame, not
    // four white screens.
    Layout();
}

void FrameMarker::SetStyle(int32_t style)
{
    if (style == m_style)
        return;
    const uint32_t color = GetCornerColor(0, 0);
    m_style = style;
    Reset(style ? 8 : 4, false, false);
    PlaneSymbol::SetColor(color, -1);
    Layout();
}

void FrameMarker::SetRect(float ax, float ay, float bx, float by)
{
    m_x0 = std::min(ax, bx);
    m_y0 = std::min(ay, by);
    m_x1 = std::max(ax, bx);
    m_y1 = std::max(ay, by);
    Layout();
}

void FrameMarker::SetThickness(float thickness)
{
    m_thickness = thickness;
    Layout();
}

void FrameMarker::Layout()
{
    const float t = m_thickness;
    const float w = (m_x1 - m_x0) + 2.0f * t;
    const float h = (m_y1 - m_y0) + 2.0f * t;
    const float left = m_x0 - t;
    const float top = m_y0 - t;
    const float armW = kCornerFraction * w;
    const float armH = kCornerFraction * h;
    const Bar closed[4] = {
        {left, top, w, t},  // top
        {left, top, t, h},  // left
        {left, m_y1, w, t}, // bottom
        {m_x1, top, t, h},  // right
    };
    const Bar brackets[8] = {
        {left, top, armW, t},             // top-left, horizontal
        {left, top, t, armH},             // top-left, vertical
        {left, m_y1, armW, t},            // bottom-left, horizontal
        {m_x1, top, t, armH},             // top-right, vertical
        {left, m_y1 + t - armH, t, armH}, // bottom-left, vertical
        {m_x1, m_y1 + t - armH, t, armH}, // bottom-right, vertical
        {m_x1 + t - armW, top, armW, t},  // top-right, horizontal
        {m_x1 + t - armW, m_y1, armW, t}, // bottom-right, horizontal
    };
    const Bar* bars = m_style ? brackets : closed;
    const int32_t count = std::min(GetQuadCount(), m_style ? 8 : 4);
    for (int32_t i = 0; i < count; ++i)
    {
        PlaneSymbol::SetPosition(bars[i].x, bars[i].y, i);
        PlaneSymbol::SetSize(bars[i].w, bars[i].h, i);
    }
}
