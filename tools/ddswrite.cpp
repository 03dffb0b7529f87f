// Writes a DDS texture for the demo data and the tests.
//
//   kestrane_ddswrite FORMAT INPUT OUTPUT [--mips]
//
// FORMAT is one of A8R8G8B8 X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4
// X4R4G4B4 DXT1 DXT3 DXT5 (DXT1 keeps texels with alpha below 128 transparent).
// INPUT is a BMP, TGA, PNG, JPEG or DDS file, or a pattern:
//   checker:W:H:CELL:RRGGBBAA:RRGGBBAA   squares of CELL pixels in two colours
//   quad:W:H:RRGGBBAA:RRGGBBAA:RRGGBBAA:RRGGBBAA   four quadrants (top-left, top-right,
//                                                  bottom-left, bottom-right)
//   glow:W:H:RRGGBBAA                    a round glow of the colour fading to transparent black
//                                        at the edges
//   glowcross:W:H:RRGGBBAA               an engine sheet: the glow squeezed into the upper half,
//                                        and in the lower half a streak fading from the left edge
//   cells:W:H:N:RRGGBBAA                 N x N cells, each a glow whose size shrinks cell by cell
// --mips writes the full mip chain.

#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Platform;

namespace
{
struct FormatName
{
    const char* name;
    ImageFormat format;
};

constexpr std::array<FormatName, 11> kFormatNames = {{
    {"A8R8G8B8", ImageFormat::A8R8G8B8},
    {"X8R8G8B8", ImageFormat::X8R8G8B8},
    {"R8G8B8", ImageFormat::R8G8B8},
    {"R5G6B5", ImageFormat::R5G6B5},
    {"X1R5G5B5", ImageFormat::X1R5G5B5},
    {"A1R5G5B5", ImageFormat::A1R5G5B5},
    {"A4R4G4B4", ImageFormat::A4R4G4B4},
    {"X4R4G4B4", ImageFormat::X4R4G4B4},
    {"DXT1", ImageFormat::DXT1},
    {"DXT3", ImageFormat::DXT3},
    {"DXT5", ImageFormat::DXT5},
}};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

bool ParseColour(const std::string& text, std::array<uint8_t, 4>& colour)
{
    if (text.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    for (int i = 0; i < 4; ++i)
        colour[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return true;
}

bool ParseSize(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed == 0 || parsed > 16384)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// An RGBA pattern as an A8R8G8B8 image; false when the description is malformed.
// The share (0..1) of the colour at the point (-1..1 both ways from the centre) of a round glow.
float GlowShare(float dx, float dy)
{
    // The falloff is the square of the distance left to the ellipse's edge.
    const float left = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return left * left;
}

// The share of the colour at texel (x, y) of the sheets whose texels are not one colour.
float SheetShare(const std::string& kind, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                 uint32_t cells)
{
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    if (kind == "glow")
        return GlowShare(u * 2.0f - 1.0f, v * 2.0f - 1.0f);
    if (kind == "glowcross")
    {
        if (v < 0.5f)
            return GlowShare(u * 2.0f - 1.0f, v * 4.0f - 1.0f);
        const float across = 1.0f - std::fabs(v * 4.0f - 3.0f);
        return across * across * (1.0f - u);
    }
    const float cellU = u * static_cast<float>(cells);
    const float cellV = v * static_cast<float>(cells);
    const uint32_t index = static_cast<uint32_t>(cellV) * cells + static_cast<uint32_t>(cellU);
    const float scale = 1.0f + 1.5f * static_cast<float>(index) / static_cast<float>(cells * cells);
    return GlowShare(((cellU - std::floor(cellU)) * 2.0f - 1.0f) * scale,
                     ((cellV - std::floor(cellV)) * 2.0f - 1.0f) * scale);
}

bool MakePattern(const std::string& description, ImageLevels& image)
{
    const std::vector<std::string> parts = Split(description, ':');
    uint32_t width = 0, height = 0;
    std::vector<std::array<uint8_t, 4>> colours;
    uint32_t cell = 0;
    uint32_t sheetCells = 0;
    const bool glow = parts.size() == 4 && (parts[0] == "glow" || parts[0] == "glowcross");
    const bool cellSheet = parts.size() == 5 && parts[0] == "cells";
    if (glow)
        colours.resize(1);
    else if (cellSheet)
    {
        if (!ParseSize(parts[3], sheetCells) || sheetCells > 16)
            return false;
        colours.resize(1);
    }
    else if (parts.size() == 6 && parts[0] == "checker")
    {
        if (!ParseSize(parts[3], cell))
            return false;
        colours.resize(2);
    }
    else if (parts.size() == 7 && parts[0] == "quad")
        colours.resize(4);
    else
        return false;
    if (!ParseSize(parts[1], width) || !ParseSize(parts[2], height))
        return false;
    for (size_t i = 0; i < colours.size(); ++i)
    {
        if (!ParseColour(parts[parts.size() - colours.size() + i], colours[i]))
            return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const size_t pick = glow || cellSheet ? 0
                                : cell            ? ((x / cell + y / cell) % 2)
                                                  : (x * 2 >= width ? 1 : 0) + (y * 2 >= height ? 2 : 0);
            std::array<uint8_t, 4> colour = colours[pick];
            if (glow || cellSheet)
            {
                const float share = SheetShare(parts[0], x, y, width, height, sheetCells);
                for (uint8_t& channel : colour)
                    channel = static_cast<uint8_t>(static_cast<float>(channel) * share);
            }
            std::copy(colour.begin(), colour.end(), rgba.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
    image.format = ImageFormat::A8R8G8B8;
    image.width = width;
    image.height = height;
    image.levels.resize(1);
    return EncodeLevel(image.format, rgba.data(), width, height, image.levels[0]);
}

bool ReadInput(const std::string& input, ImageLevels& image)
{
    if (input.rfind("checker:", 0) == 0 || input.rfind("quad:", 0) == 0 || input.rfind("glow:", 0) == 0 ||
        input.rfind("glowcross:", 0) == 0 || input.rfind("cells:", 0) == 0)
        return MakePattern(input, image);
    std::ifstream in(input, std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadImageFile(bytes.data(), bytes.size(), image);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--mips"))
    {
        std::fprintf(stderr, "usage: %s FORMAT INPUT OUTPUT [--mips]\n", argv[0]);
        return 2;
    }
    const std::string formatName = argv[1];
    const FormatName* format = nullptr;
    for (const FormatName& entry : kFormatNames)
    {
        if (formatName == entry.name)
            format = &entry;
    }
    if (!format)
    {
        std::fprintf(stderr, "%s: unknown format %s\n", argv[0], argv[1]);
        return 2;
    }
    ImageLevels source;
    if (!ReadInput(argv[2], source))
    {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 1;
    }
    ImageLevels image;
    if (!ConvertImage(source, source.width, source.height, argc == 5 ? 0 : 1, format->format, image))
    {
        std::fprintf(stderr, "%s: cannot convert %s\n", argv[0], argv[2]);
        return 1;
    }
    const std::vector<uint8_t> bytes = WriteDds(image);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (bytes.empty() || !out.good())
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
