// Draws the demo mouse cursors into a folder as DDS images (A4R4G4B4, white shapes
// with a black outline, so that the game's tints colour them):
//   cur16.dds         the arrow, 16 x 16, its tip at the top-left pixel
//   cur_addition.dds  16 small signs of 16 x 16 in a 4 x 4 grid, shown beside the arrow
//   cur-scrl.dds      four scroll arrows of 32 x 32 in a 2 x 2 grid: up, down, left, right, the cells the
//                     camera shows at the top, bottom, left and right edges
// The cells' ".tuv" files are written by kestrane_tuvwrite from the same grids.
//
//   kestrane_cursorgen OUTPUT_FOLDER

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
struct Point
{
    float x, y;
};

// Whether a point lies inside a polygon (even-odd rule).
bool Inside(const std::vector<Point>& polygon, float x, float y)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// A square picture of cells; a cell's shape is a test of pixel centres relative to its top-left.
class Sheet
{
public:
    explicit Sheet(uint32_t size) : m_size(size), m_rgba(static_cast<size_t>(size) * size * 4, 0) {}

    // Fills the shape white inside and black on its rim (the shape's pixels next to empty ones).
    void DrawCell(uint32_t left, uint32_t top, uint32_t cellSize,
                  const std::function<bool(float, float)>& shape)
    {
        const auto at = [&](int x, int y)
        {
            return x >= 0 && y >= 0 && x < static_cast<int>(cellSize) && y < static_cast<int>(cellSize) &&
                   shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        };
        for (int y = 0; y < static_cast<int>(cellSize); ++y)
        {
            for (int x = 0; x < static_cast<int>(cellSize); ++x)
            {
                if (!at(x, y))
                    continue;
                const bool rim = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
                const uint8_t value = rim ? 0 : 255;
                uint8_t* pixel = &m_rgba[((static_cast<size_t>(top) + y) * m_size + left + x) * 4];
                pixel[0] = pixel[1] = pixel[2] = value;
                pixel[3] = 255;
            }
        }
    }

    bool Write(const std::string& path) const
    {
        return WriteRgbaDds(path, ImageFormat::A4R4G4B4, m_rgba, m_size, m_size);
    }

private:
    uint32_t m_size;
    std::vector<uint8_t> m_rgba;
};

// The signs beside the cursor, by distance from a cell's centre (dx, dy) and the sign's radius r.
using Sign = bool (*)(float dx, float dy, float r);
constexpr std::array<Sign, 10> kSigns = {
    [](float dx, float dy, float r)
    {
        return (std::fabs(dx) < r / 3 + 1 && std::fabs(dy) < r) ||
               (std::fabs(dy) < r / 3 + 1 && std::fabs(dx) < r);
    }, // plus
    [](float dx, float dy, float r)
    { return std::fabs(std::fabs(dx) - std::fabs(dy)) < 2.5f && std::fabs(dx) < r; }, // cross
    [](float dx, float dy, float r)
    {
        const float d = std::hypot(dx, dy);
        return d < r && d > r - 4;
    },                                                                                  // ring
    [](float dx, float dy, float r) { return std::hypot(dx, dy) < r; },                 // disc
    [](float dx, float dy, float r) { return std::fabs(dx) < r && std::fabs(dy) < r; }, // square
    [](float dx, float dy, float r) { return std::fabs(dx) + std::fabs(dy) < r + 1; },  // diamond
    [](float dx, float dy, float r)
    { return dy < r && dy > -r && std::fabs(dx) < (dy + r) / 2 + 1; },                          // triangle
    [](float dx, float dy, float r) { return std::fabs(dx) < r && std::fabs(dy) < r / 3 + 1; }, // bar
    [](float dx, float dy, float r)
    {
        const float height = std::fabs(dy);
        return height < r && (std::fabs(dx) < 1.5f || (height > r - 4 && std::fabs(dx) < r - height + 1.5f));
    }, // up and down arrow
    [](float dx, float dy, float r)
    {
        const float d = std::hypot(dx, dy);
        return (d < r && d > r - 2.5f) || d < r / 3;
    }, // ring round a dot
};

// The sign of each cell. The cells the modes show have shapes of their own: 1 selection, 3 camera
// box, 4 attack, 6 missiles, 7 move, 9 height, 10 special action, 14 escort.
constexpr std::array<size_t, 16> kCellSigns = {0, 1, 2, 3, 4, 5, 6, 7, 0, 8, 2, 1, 4, 5, 9, 7};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    Sheet arrow(16);
    const std::vector<Point> arrowShape = {{0, 0},        {0, 14}, {3.5f, 11}, {6, 16},
                                           {9.5f, 14.5f}, {7, 10}, {11, 10}};
    arrow.DrawCell(0, 0, 16, [&](float x, float y) { return Inside(arrowShape, x, y); });

    Sheet additions(64);
    for (uint32_t cell = 0; cell < 16; ++cell)
    {
        const Sign sign = kSigns[kCellSigns[cell]];
        additions.DrawCell((cell % 4) * 16, (cell / 4) * 16, 16,
                           [&](float x, float y) { return sign(x - 8.0f, y - 8.0f, 7.0f); });
    }

    // The up arrow, turned for the others: (x, y) of a turned pixel is looked up in the up arrow.
    const std::vector<Point> upArrow = {{16, 1}, {31, 16}, {22, 16}, {22, 31}, {10, 31}, {10, 16}, {1, 16}};
    const std::array<std::function<Point(float, float)>, 4> turns = {
        [](float x, float y) {
            return Point{x, y};
        }, // up
        [](float x, float y) {
            return Point{x, 32 - y};
        }, // down
        [](float x, float y) {
            return Point{y, x};
        }, // left
        [](float x, float y) {
            return Point{y, 32 - x};
        }, // right
    };
    Sheet scroll(64);
    for (uint32_t cell = 0; cell < 4; ++cell)
    {
        scroll.DrawCell((cell % 2) * 32, (cell / 2) * 32, 32,
                        [&](float x, float y)
                        {
                            const Point p = turns[cell](x, y);
                            return Inside(upArrow, p.x, p.y);
                        });
    }

    for (const auto& [sheet, name] :
         {std::pair{&arrow, "cur16.dds"}, std::pair{&additions, "cur_addition.dds"},
          std::pair{&scroll, "cur-scrl.dds"}})
    {
        if (!sheet->Write(folder + "/" + name))
        {
            std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
