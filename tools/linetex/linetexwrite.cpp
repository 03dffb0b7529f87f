// Writes the demo texture of the line effects: a column of four horizontal
// strips, 64 x 64 pixels. Strip 0 holds an arrowhead pointing right (its tip at
// the right edge, its base along the left edge), strips 1 to 3 dashes in red,
// green and blue, bright along the middle and fading to transparent at the top
// and bottom.
//
//   kestrane_linetexwrite OUTPUT.dds

#include "tools/RgbaDds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Platform;

namespace
{
constexpr uint32_t kSize = 64;
constexpr uint32_t kStrips = 4;
constexpr uint32_t kStripHeight = kSize / kStrips;
constexpr std::array<std::array<uint8_t, 3>, kStrips> kColours = {{
    {255, 230, 120},
    {255, 80, 60},
    {80, 255, 100},
    {90, 150, 255},
}};

// The RGBA of a pixel: fx across the strip (0 left, 1 right), fy down it (0 top, 1 bottom).
std::array<uint8_t, 4> Pixel(uint32_t strip, float fx, float fy)
{
    const auto& colour = kColours[strip];
    float alpha = 0.0f;
    if (strip == 0)
        alpha = std::fabs(fy - 0.5f) <= 0.5f * (1.0f - fx) ? 1.0f : 0.0f;
    else
        alpha = std::clamp(1.0f - std::fabs(fy - 0.5f) * 2.5f, 0.0f, 1.0f);
    return {colour[0], colour[1], colour[2], static_cast<uint8_t>(alpha * 255.0f)};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.dds\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
    {
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const float fx = (static_cast<float>(x) + 0.5f) / kSize;
            const float fy = (static_cast<float>(y % kStripHeight) + 0.5f) / kStripHeight;
            const std::array<uint8_t, 4> pixel = Pixel(y / kStripHeight, fx, fy);
            std::copy(pixel.begin(), pixel.end(), rgba.begin() + (static_cast<size_t>(y) * kSize + x) * 4);
        }
    }
    return WriteRgbaDds(argv[1], ImageFormat::A8R8G8B8, rgba, kSize, kSize) ? 0 : 1;
}
