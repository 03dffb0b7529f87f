// Writes the plating textures of the demo hulls:
//
//   kestrane_hullwrite FOLDER    FOLDER/fighter.dds, raider.dds, corvette.dds, mothership.dds,
//                                station.dds and wreck.dds, 128 x 128 with mips
//
// Each is rows of plates in slightly different shades, every plate with a dark seam, a lit bevel
// along its upper and left edges and a shaded one along the others, some with a hatch; a band of the
// owner's colour across the middle and a few small lights. The player's hulls are pale grey with blue, the
// raiders' rust red with amber, so the two sides tell apart at a glance; the station, which belongs
// to no side, is sand with teal, and the big hulls' wrecks are charred with embers glowing. The
// shades come from a fixed hash, so every build writes the same files.

#include "tools/RgbColour.h"
#include "tools/RgbaDds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct HullStyle
{
    const char* name;
    Rgb plate;
    Rgb band;
    Rgb light;
    uint32_t seed;
};

constexpr HullStyle kStyles[] = {
    {"fighter", {204, 210, 218}, {40, 110, 225}, {140, 210, 255}, 3},
    {"corvette", {182, 192, 202}, {52, 118, 212}, {255, 232, 160}, 5},
    {"raider", {196, 66, 44}, {236, 176, 48}, {255, 150, 70}, 11},
    {"mothership", {150, 160, 172}, {40, 96, 200}, {255, 236, 170}, 7},
    {"station", {200, 188, 158}, {36, 148, 138}, {255, 220, 120}, 13},
    {"wreck", {54, 48, 44}, {88, 52, 34}, {255, 120, 40}, 17},
};

constexpr uint32_t kSize = 128;
constexpr uint32_t kPlateHeight = 16;

// A value in 0..1 for the numbers.
float Hash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 374761393u + b * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / static_cast<float>(0xFFFF);
}

// The colour of texel (x, y). Each row's plates have a width of their own (16, 32 or 64 texels) and
// start at an offset of their own, so the seams do not line up from row to row.
Rgb Texel(const HullStyle& style, uint32_t x, uint32_t y)
{
    const uint32_t row = y / kPlateHeight;
    const uint32_t width = 16u << std::min(2u, static_cast<uint32_t>(Hash(row, style.seed + 3) * 3.0f));
    const uint32_t shifted = (x + static_cast<uint32_t>(Hash(row, style.seed + 4) * kSize)) % kSize;
    const uint32_t plate = row * kSize + shifted / width;
    const uint32_t px = shifted % width;
    const uint32_t py = y % kPlateHeight;
    // The band takes the fourth and fifth rows' plates.
    const bool band = row == 3 || row == 4;
    const Rgb base = band ? style.band : style.plate;
    if (px == 0 || py == 0)
        return base * 0.45f;
    if (px == 1 || py == 1)
        return base * 1.2f;
    if (px == width - 1 || py == kPlateHeight - 1)
        return base * 0.72f;
    // One plate in seven carries a light of three by two texels in its middle.
    const bool lit = !band && Hash(plate, style.seed + 1) < 0.14f;
    if (lit && px + 1 >= width / 2 && px <= width / 2 + 1 && py >= kPlateHeight / 2 &&
        py <= kPlateHeight / 2 + 1)
        return style.light;
    // One wide plate in four has a hatch: a darker panel inset by four texels with a dark rim.
    const bool hatch = !lit && width >= 32 && Hash(plate, style.seed + 5) < 0.25f;
    const bool inHatch = hatch && px >= 4 && px < width - 4 && py >= 4 && py < kPlateHeight - 4;
    if (inHatch && (px == 4 || py == 4 || px == width - 5 || py == kPlateHeight - 5))
        return base * 0.55f;
    // Each plate its own shade, with a faint grain.
    const float shade =
        0.84f + 0.22f * Hash(plate, style.seed) + 0.05f * (Hash(x * kSize + y, style.seed + 2) - 0.5f);
    return base * (inHatch ? shade * 0.85f : shade);
}

bool WriteHull(const std::string& folder, const HullStyle& style)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
    {
        for (uint32_t x = 0; x < kSize; ++x)
        {
            PutRgb(rgba, static_cast<size_t>(y) * kSize + x, Texel(style, x, y));
        }
    }
    const std::string path = folder + "/" + style.name + ".dds";
    if (WriteRgbaDds(path, Platform::ImageFormat::A8R8G8B8, rgba, kSize, kSize, true))
        return true;
    std::fprintf(stderr, "hullwrite: cannot write %s\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kestrane_hullwrite FOLDER\n");
        return 2;
    }
    for (const HullStyle& style : kStyles)
    {
        if (!WriteHull(argv[1], style))
            return 1;
    }
    return 0;
}
