#pragma once
// The loading progress bar: one untextured quad drawn above everything, which the
// loading code advances in steps and draws at once, since no regular frame runs
// while loading.

#include "effects/PlaneSymbol.h"

#include <cstdint>

class LoadingWindow
{
public:
    // The bar of section "LoadingWindow<index>" of "DATA/GUI/Loading.scr" (the whole 800 x 600
    // screen in white without it), empty.
    explicit LoadingWindow(int32_t index);
    virtual ~LoadingWindow() = default;
    LoadingWindow(const LoadingWindow&) = delete;
    LoadingWindow& operator=(const LoadingWindow&) = delete;

    // The bar's share of its full width; p is held to 0..1.
    void SetProgress(float p);
    // Draws one whole frame now.
    void Redraw();

    const PlaneSymbol& GetBar() const { return m_bar; }

private:
    PlaneSymbol m_bar;
    // Place and full size on the 800 x 600 virtual screen.
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_height = 600.0f;
    float m_width = 800.0f;
    uint32_t m_color = 0xFFFFFFFF;
};
