#pragma once
// What a frame drew, found by colour: the engine's back buffer is read back and the
// pixels that pass a colour test are counted and boxed.

#include "engine/Engine3D.h"
#include "engine/render/D3D9_RenderKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// How many pixels a colour test finds, and the box around them. With no pixel found,
// left and top stay at the buffer's width and height, right and bottom at -1.
struct LitArea
{
    int count = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// The back-buffer pixels of the engine's device whose colour passes lit(r, g, b).
template <class Test> LitArea FindLitArea(Engine3D& engine, Test lit)
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    static_cast<D3D9_RenderKernel*>(engine.GetKernel())->GetD3DDevice()->ReadBackBuffer(rgba, width, height);
    LitArea area;
    area.left = width;
    area.top = height;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (!lit(p[0], p[1], p[2]))
                continue;
            ++area.count;
            area.left = std::min(area.left, x);
            area.top = std::min(area.top, y);
            area.right = std::max(area.right, x);
            area.bottom = std::max(area.bottom, y);
        }
    }
    return area;
}
