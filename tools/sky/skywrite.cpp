// Writes the demo's backdrop textures from functions of a direction, so that whatever
// mapping puts a texel on the sky, its colour depends only on where it looks:
//
//   kestrane_skywrite box BASE SIZE STYLE     the six faces BASE_<LF|RT|UP|DN|FR|BK>.dds, SIZE x SIZE
//   kestrane_skywrite planet FILE WIDTH HEIGHT a planet's surface for a sphere's (u, v) mapping
//
// A face's texels are placed by the sky box's own corner table, so two faces agree along the edge
// they share. STYLE picks the sky's colours: "demo" (the menu's blue) or "dusk" (the demo level's
// red and violet). A sky is a dark ground, two layers of nebula noise and a faint star dust; the
// bright stars are the star field's own. The planet is latitude bands stirred by noise. The
// noise is fixed, so every build writes the same files.

#include "effects/SkyBox.h"
#include "tools/RgbColour.h"
#include "tools/RgbaDds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Direction
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Direction Scaled(Direction d, float s)
{
    return {d.x * s, d.y * s, d.z * s};
}

Direction Shifted(Direction d, float by)
{
    return {d.x + by, d.y + by * 0.7f, d.z - by * 1.3f};
}

// A lattice point's value in 0..1.
float Hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(z) * 2147483647u + seed * 3266489917u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1, smooth between the lattice points.
float Noise(Direction p, uint32_t seed)
{
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy), z = static_cast<int32_t>(fz);
    const float tx = Smooth(p.x - fx), ty = Smooth(p.y - fy), tz = Smooth(p.z - fz);
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const auto plane = [&](int32_t k)
    {
        return lerp(lerp(Hash(x, y, z + k, seed), Hash(x + 1, y, z + k, seed), tx),
                    lerp(Hash(x, y + 1, z + k, seed), Hash(x + 1, y + 1, z + k, seed), tx), ty);
    };
    return lerp(plane(0), plane(1), tz);
}

// Layered noise in 0..1: each octave twice the frequency and half the weight of the last.
float Layered(Direction p, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += Noise(p, seed + static_cast<uint32_t>(i)) * weight;
        total += weight;
        weight *= 0.5f;
        p = Scaled(p, 2.0f);
    }
    return sum / total;
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

struct SkyStyle
{
    const char* name;
    Rgb ground;
    Rgb nebulaNear;
    Rgb nebulaFar;
    uint32_t seed;
};

// Dark enough that ships and trails stand out against any part of the sky.
constexpr SkyStyle kStyles[] = {
    {"demo", {5, 7, 16}, {40, 62, 120}, {70, 40, 110}, 7},
    {"dusk", {12, 6, 10}, {110, 46, 40}, {70, 34, 96}, 19},
};

// The sky's colour, 0..255 per channel, looking along the unit direction d.
Rgb SkyColour(const SkyStyle& style, Direction d)
{
    const float body = Layered(Scaled(d, 1.6f), 5, style.seed);
    const float veil = Layered(Shifted(Scaled(d, 3.1f), 5.0f), 4, style.seed + 100);
    const float nebula = Clamp01((body - 0.42f) / 0.3f);
    Rgb colour = style.ground + Mix(style.nebulaNear, style.nebulaFar, veil) * (nebula * nebula);
    // A faint dust of distant stars: few texels, a few levels each, so no texel stands apart.
    const float dust = Noise(Scaled(d, 180.0f), style.seed + 200);
    const float sparkle = Clamp01((dust - 0.86f) / 0.14f) * 5.0f;
    return colour + Rgb{sparkle, sparkle, sparkle * 1.1f};
}

Direction Normalised(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

// The direction through the centre of texel (column, row) of face k: the face's corners, placed
// by their (u, v), spanned bilinearly.
Direction FaceTexelDirection(int32_t k, uint32_t column, uint32_t row, uint32_t size)
{
    const float u = (static_cast<float>(column) + 0.5f) / static_cast<float>(size);
    const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const auto& corner : SkyBox::kFaceCorners[k])
    {
        const float weight = (corner[3] > 0.5f ? u : 1.0f - u) * (corner[4] > 0.5f ? v : 1.0f - v);
        x += corner[0] * weight;
        y += corner[1] * weight;
        z += corner[2] * weight;
    }
    return Normalised(x, y, z);
}

bool WriteBox(const std::string& base, uint32_t size, const SkyStyle& style)
{
    for (int32_t k = 0; k < SkyBox::kFaceCount; ++k)
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
        for (uint32_t row = 0; row < size; ++row)
            for (uint32_t column = 0; column < size; ++column)
                PutRgb(rgba, static_cast<size_t>(row) * size + column,
                    SkyColour(style, FaceTexelDirection(k, column, row, size)));
        const std::string path = base + "_" + SkyBox::kFaceSuffix[k] + ".dds";
        if (!WriteRgbaDds(path, Platform::ImageFormat::A8R8G8B8, rgba, size, size))
        {
            std::fprintf(stderr, "skywrite: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// The surface at the unit direction d from the planet's centre (y is its axis).
Rgb PlanetColour(Direction d)
{
    const float stir = Layered(Scaled(d, 2.5f), 5, 31) - 0.5f;
    const float latitude = d.y + stir * 0.35f;
    const float bands = 0.5f + 0.5f * std::sin(latitude * 11.0f);
    const float fine = Layered(Shifted(Scaled(d, 9.0f), 3.0f), 3, 47);
    const Rgb pale{196, 168, 128}, dark{112, 74, 52};
    return Mix(dark, pale, bands * 0.8f + fine * 0.2f);
}

// The sphere's (u, v): u runs round the axis from +x towards +z, v from the north pole down.
bool WritePlanet(const std::string& path, uint32_t width, uint32_t height)
{
    constexpr float kPi = 3.14159265f;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint32_t row = 0; row < height; ++row)
    {
        const float theta = kPi * (static_cast<float>(row) + 0.5f) / static_cast<float>(height);
        for (uint32_t column = 0; column < width; ++column)
        {
            const float phi = 2.0f * kPi * (static_cast<float>(column) + 0.5f) / static_cast<float>(width);
            const Direction d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            PutRgb(rgba, static_cast<size_t>(row) * width + column, PlanetColour(d));
        }
    }
    if (WriteRgbaDds(path, Platform::ImageFormat::A8R8G8B8, rgba, width, height))
        return true;
    std::fprintf(stderr, "skywrite: cannot write %s\n", path.c_str());
    return false;
}

bool ReadSize(const char* text, uint32_t& size)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value == 0 || value > 4096)
        return false;
    size = static_cast<uint32_t>(value);
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: kestrane_skywrite box BASE SIZE demo|dusk\n"
                         "       kestrane_skywrite planet FILE WIDTH HEIGHT\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    uint32_t a = 0, b = 0;
    if (command == "box" && argc == 5 && ReadSize(argv[3], a))
    {
        for (const SkyStyle& style : kStyles)
            if (style.name == std::string(argv[4]))
                return WriteBox(argv[2], a, style) ? 0 : 1;
        return Usage();
    }
    if (command == "planet" && argc == 5 && ReadSize(argv[3], a) && ReadSize(argv[4], b))
        return WritePlanet(argv[2], a, b) ? 0 : 1;
    return Usage();
}
