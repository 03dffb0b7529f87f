// Draws the demo GUI pictures into a folder as DDS images (A8R8G8B8):
//   frame.dds  a window frame of nine 16 x 16 cells in a 3 x 3 grid, row by row: the
//              top-left corner, the top edge, the top-right corner, the left edge, the
//              translucent middle, the right edge and the bottom row; a light rim
//              outside, a darker line inside it
//   signs.dds  two 32 x 32 signs side by side: an arrow pointing right and a tick,
//              both lopsided, so that a mirrored one shows
//   white.dds  an 8 x 8 opaque white square, for plain colour fills
//   scroll_bar_fon.dds     a scroll bar's track, 20 x 64: a dark groove between light edges
//   scroll_bar_slider.dds  its slider, 14 x 20: a light bar with a darker rim
//   scrl_ar_up.dds, scrl_ar_down.dds  its arrow buttons, 20 x 16: a triangle on a dark square,
//              pointing up and down
//   console.dds  the console's background, 64 x 64: translucent dark blue, darker downwards,
//              with a light line along the bottom
//   camera.dds   the battle screen's camera-mode icons, five 32 x 32 cells side by side on dark
//              squares: free (a cross), follow (a ring round a dot), chase (a dot ahead of a
//              ship), to the enemy (an arrow at a bar) and view (an eye)
//   battle_buttons.dds  the battle screen's button faces, three 64 x 24 cells one under the
//              other: normal, under the mouse and pressed (checked)
// The cells' ".tuv" files are written by kestrane_tuvwrite from the same grids.
//
//   kestrane_guigen OUTPUT_FOLDER

#include "tools/RgbaDds.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Platform;

namespace
{
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kRim = {0xB0, 0xD8, 0xFF, 0xFF};
constexpr Rgba kInner = {0x30, 0x60, 0xA0, 0xFF};
constexpr Rgba kFill = {0x10, 0x20, 0x40, 0xC0};
constexpr Rgba kSign = {0xFF, 0xD0, 0x40, 0xFF};
constexpr Rgba kNone = {0, 0, 0, 0};

class Picture
{
public:
    Picture(uint32_t width, uint32_t height)
        : m_width(width), m_height(height), m_rgba(static_cast<size_t>(width) * height * 4, 0)
    {
    }

    // Colours every pixel of the area by its position inside the area.
    void Paint(uint32_t left, uint32_t top, uint32_t width, uint32_t height,
               const std::function<Rgba(int x, int y)>& colour)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                const Rgba c = colour(static_cast<int>(x), static_cast<int>(y));
                uint8_t* pixel = &m_rgba[((static_cast<size_t>(top) + y) * m_width + left + x) * 4];
                for (int k = 0; k < 4; ++k)
                    pixel[k] = c[static_cast<size_t>(k)];
            }
        }
    }

    bool Write(const std::string& path) const
    {
        return WriteRgbaDds(path, ImageFormat::A8R8G8B8, m_rgba, m_width, m_height);
    }

private:
    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_rgba;
};

// A frame cell by its column and row in the 3 x 3 grid: the rim is the two outermost pixels
// on the sides the cell borders, the inner line the next one.
Rgba FrameTexel(int column, int row, int x, int y)
{
    constexpr int kLast = 15;
    int distance = 99;
    if (column == 0)
        distance = std::min(distance, x);
    if (column == 2)
        distance = std::min(distance, kLast - x);
    if (row == 0)
        distance = std::min(distance, y);
    if (row == 2)
        distance = std::min(distance, kLast - y);
    if (distance < 2)
        return kRim;
    if (distance < 4)
        return kInner;
    return kFill;
}
// An arrow button's texel: a light triangle pointing up (or down) on a dark square with a rim.
Rgba ArrowTexel(int x, int y, bool up)
{
    constexpr Rgba kButton = {0x20, 0x38, 0x60, 0xFF};
    if (x == 0 || y == 0 || x == 19 || y == 15)
        return kRim;
    const float fx = std::fabs(static_cast<float>(x) + 0.5f - 10.0f);
    const float fy = static_cast<float>(up ? y : 15 - y) + 0.5f;
    return fy >= 4.0f && fy < 12.0f && fx < (fy - 4.0f) * 0.75f + 0.5f ? kSign : kButton;
}

// A camera-mode icon's texel by its cell: 0 free, 1 follow, 2 chase, 3 to the enemy, 4 view.
Rgba CameraTexel(int mode, int x, int y)
{
    constexpr Rgba kButton = {0x20, 0x38, 0x60, 0xFF};
    if (x == 0 || y == 0 || x == 31 || y == 31)
        return kRim;
    const float dx = static_cast<float>(x) + 0.5f - 16.0f;
    const float dy = static_cast<float>(y) + 0.5f - 16.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    bool sign = false;
    switch (mode)
    {
    case 0:
        sign = (std::fabs(dx) < 2.0f && std::fabs(dy) < 12.0f) ||
               (std::fabs(dy) < 2.0f && std::fabs(dx) < 12.0f);
        break;
    case 1:
        sign = (r > 9.0f && r < 12.0f) || r < 4.0f;
        break;
    case 2:
        sign = std::sqrt(dx * dx + (dy + 7.0f) * (dy + 7.0f)) < 4.0f ||
               (dy > 1.0f && dy < 12.0f && std::fabs(dx) < (dy - 1.0f) * 0.6f);
        break;
    case 3:
        sign = (dx > -12.0f && dx < 2.0f && std::fabs(dy) < 2.0f) ||
               (dx >= 2.0f && dx < 9.0f && std::fabs(dy) < 9.0f - dx) ||
               (dx >= 10.0f && dx < 13.0f && std::fabs(dy) < 10.0f);
        break;
    default:
    {
        const float e = (dx / 13.0f) * (dx / 13.0f) + (dy / 7.0f) * (dy / 7.0f);
        sign = (e > 0.7f && e < 1.0f) || r < 4.0f;
        break;
    }
    }
    return sign ? kSign : kButton;
}

// A button face's texel by its cell: 0 normal, 1 under the mouse, 2 pressed.
Rgba ButtonTexel(int look, int x, int y)
{
    constexpr Rgba kFaces[] = {{0x20, 0x38, 0x60, 0xE0}, {0x30, 0x58, 0x90, 0xE0}, {0x70, 0x50, 0x10, 0xE0}};
    constexpr Rgba kCheckedRim = {0xFF, 0xD0, 0x40, 0xFF};
    if (x < 2 || y < 2 || x > 61 || y > 21)
        return look == 2 ? kCheckedRim : kRim;
    return kFaces[look];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    Picture frame(48, 48);
    for (int cell = 0; cell < 9; ++cell)
        frame.Paint(static_cast<uint32_t>(cell % 3) * 16, static_cast<uint32_t>(cell / 3) * 16, 16, 16,
                    [cell](int x, int y) { return FrameTexel(cell % 3, cell / 3, x, y); });

    Picture signs(64, 32);
    // An arrow pointing right: a shaft on the left half, a head on the right.
    signs.Paint(0, 0, 32, 32,
                [](int x, int y)
                {
                    const float fx = static_cast<float>(x) + 0.5f;
                    const float dy = std::fabs(static_cast<float>(y) + 0.5f - 16.0f);
                    const bool shaft = fx >= 3.0f && fx < 18.0f && dy < 4.0f;
                    const bool head = fx >= 18.0f && fx < 30.0f && dy < (30.0f - fx);
                    return shaft || head ? kSign : kNone;
                });
    // A tick: a short stroke down to the lower left, a long one up to the upper right.
    signs.Paint(32, 0, 32, 32,
                [](int x, int y)
                {
                    const float fx = static_cast<float>(x) + 0.5f;
                    const float fy = static_cast<float>(y) + 0.5f;
                    const bool shortStroke = fx >= 4.0f && fx < 12.0f && std::fabs(fy - (fx + 12.0f)) < 3.0f;
                    const bool longStroke =
                        fx >= 12.0f && fx < 29.0f && std::fabs(fy - (24.0f - (fx - 12.0f))) < 3.0f;
                    return shortStroke || longStroke ? kSign : kNone;
                });

    Picture white(8, 8);
    white.Paint(0, 0, 8, 8, [](int, int) { return Rgba{0xFF, 0xFF, 0xFF, 0xFF}; });

    Picture track(20, 64);
    track.Paint(0, 0, 20, 64,
                [](int x, int) {
                    return x < 2 || x > 17 ? kInner : Rgba{0x10, 0x18, 0x28, 0xFF};
                });
    Picture slider(14, 20);
    slider.Paint(0, 0, 14, 20,
                 [](int x, int y) { return x == 0 || y == 0 || x == 13 || y == 19 ? kInner : kRim; });
    Picture arrowUp(20, 16);
    arrowUp.Paint(0, 0, 20, 16, [](int x, int y) { return ArrowTexel(x, y, true); });
    Picture arrowDown(20, 16);
    arrowDown.Paint(0, 0, 20, 16, [](int x, int y) { return ArrowTexel(x, y, false); });
    Picture console(64, 64);
    console.Paint(0, 0, 64, 64,
                  [](int, int y)
                  {
                      if (y >= 62)
                          return kRim;
                      const auto shade = static_cast<uint8_t>(0x40 - y / 2);
                      return Rgba{0x08, 0x10, shade, 0xD8};
                  });

    Picture camera(160, 32);
    for (int mode = 0; mode < 5; ++mode)
        camera.Paint(static_cast<uint32_t>(mode) * 32, 0, 32, 32,
                     [mode](int x, int y) { return CameraTexel(mode, x, y); });
    Picture battleButtons(64, 72);
    for (int look = 0; look < 3; ++look)
        battleButtons.Paint(0, static_cast<uint32_t>(look) * 24, 64, 24,
                            [look](int x, int y) { return ButtonTexel(look, x, y); });

    for (const auto& [picture, name] :
         {std::pair{&frame, "frame.dds"}, std::pair{&signs, "signs.dds"}, std::pair{&white, "white.dds"},
          std::pair{&track, "scroll_bar_fon.dds"}, std::pair{&slider, "scroll_bar_slider.dds"},
          std::pair{&arrowUp, "scrl_ar_up.dds"}, std::pair{&arrowDown, "scrl_ar_down.dds"},
          std::pair{&console, "console.dds"}, std::pair{&camera, "camera.dds"},
          std::pair{&battleButtons, "battle_buttons.dds"}})
    {
        if (!picture->Write(folder + "/" + name))
        {
            std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
