// Writes the star palette and a star-field file of the demo data.
//
//   kestrane_starswrite PALETTE_FILE STAR_FILE TEXTURE_NAME COUNT
//
// The palette is 256 colours of three bytes each (blue, green, red), running from
// cool blue through white to warm yellow. The star file ("STARSV1.0") holds COUNT
// sprite stars on a sphere of radius 200 in 8 azimuth slices, each star using one
// of the two cells of TEXTURE_NAME, and COUNT / 2 point stars. The numbers come
// from a fixed generator, so every build writes the same files.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
uint32_t g_state = 12345;

// A uniform number in 0..1 from a fixed linear congruential sequence.
float Next()
{
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<float>((g_state >> 8) & 0xFFFF) / 65535.0f;
}

template <typename T> void Put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

uint8_t Mix(int a, int b, float t)
{
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

// Palette entry k as (red, green, blue).
void PaletteColor(int k, uint8_t rgb[3])
{
    const float t = static_cast<float>(k) / 255.0f;
    const int cool[3] = {150, 180, 255};
    const int white[3] = {255, 255, 255};
    const int warm[3] = {255, 220, 140};
    for (int c = 0; c < 3; ++c)
        rgb[c] = t < 0.5f ? Mix(cool[c], white[c], t * 2.0f) : Mix(white[c], warm[c], (t - 0.5f) * 2.0f);
}

// A uniform direction on the unit sphere.
void RandomDirection(float d[3])
{
    const float y = Next() * 2.0f - 1.0f;
    const float angle = Next() * 6.2831853f;
    const float r = std::sqrt(std::fmax(0.0f, 1.0f - y * y));
    d[0] = r * std::sin(angle);
    d[1] = y;
    d[2] = r * std::cos(angle);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s PALETTE_FILE STAR_FILE TEXTURE_NAME COUNT\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[4]);
    std::ofstream palette(argv[1], std::ios::binary);
    for (int k = 0; k < 256; ++k)
    {
        uint8_t rgb[3];
        PaletteColor(k, rgb);
        palette.put(static_cast<char>(rgb[2])).put(static_cast<char>(rgb[1])).put(static_cast<char>(rgb[0]));
    }

    std::ofstream stars(argv[2], std::ios::binary);
    stars.write("STARSV1.0", 10);
    const std::string texture = argv[3];
    Put(stars, static_cast<int32_t>(texture.size()));
    stars.write(texture.data(), static_cast<std::streamsize>(texture.size()));
    Put(stars, 200.0f);
    Put(stars, int32_t{8});
    Put(stars, static_cast<int32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        float d[3];
        RandomDirection(d);
        uint8_t rgb[3];
        PaletteColor(static_cast<int>(Next() * 255.0f), rgb);
        Put(stars, d[0]);
        Put(stars, d[1]);
        Put(stars, d[2]);
        Put(stars, 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]);
        Put(stars, 0.6f + Next() * 1.2f);
        Put(stars, static_cast<int32_t>(Next() * 1.999f));
    }
    Put(stars, static_cast<int32_t>(count / 2));
    for (int i = 0; i < count / 2; ++i)
    {
        float d[3];
        RandomDirection(d);
        Put(stars, d[0] * 200.0f);
        Put(stars, d[1] * 200.0f);
        Put(stars, d[2] * 200.0f);
        Put(stars, 0xFFFFFFFFu);
    }
    return palette && stars ? 0 : 1;
}
