// Renders a font atlas for the game's text: the CP1251 characters 32 to 255, one
// cell each, as a DDS image (white, coverage in alpha) and a ".tuv" file of the
// cells in pixels. The game indexes a font's cells by character byte minus 32 and
// lays text out by the cells' widths, so a cell is as wide as its character's
// advance and as high as the font's line.
//
//   kestrane_fontgen FONT_FILE PIXEL_SIZE IMAGE TUV

#include "core/Cp1251.h"
#include "platform/image/DdsFile.h"
#include "platform/image/PixelCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Platform;

namespace
{
constexpr int kFirstCharacter = 32;
constexpr int kCharacterCount = 256 - kFirstCharacter;
constexpr uint32_t kAtlasWidth = 256;
// Empty texels between cells, so filtering never pulls in a neighbour.
constexpr int kPadding = 1;

struct Cell
{
    int x = 0;
    int y = 0;
    int width = 0;
};

// The Unicode code point of one CP1251 byte.
char32_t CodePoint(unsigned char byte)
{
    const std::string utf8 = Cp1251::ToUtf8(std::string(1, static_cast<char>(byte)));
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80)
        return lead;
    char32_t code = 0;
    size_t length = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        code = lead & 0x1F;
        length = 2;
    }
    else
    {
        code = lead & 0x0F;
        length = 3;
    }
    for (size_t i = 1; i < length && i < utf8.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return code;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result *= 2;
    return result;
}

class Face
{
public:
    ~Face()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    bool Open(const char* path, unsigned pixelSize)
    {
        return FT_Init_FreeType(&m_library) == 0 && FT_New_Face(m_library, path, 0, &m_face) == 0 &&
               FT_Set_Pixel_Sizes(m_face, 0, pixelSize) == 0;
    }
    FT_Face Get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Copies the rendered glyph into the atlas at the cell, its baseline at ascent below the cell's top.
void DrawGlyph(const FT_GlyphSlot glyph, const Cell& cell, int ascent, int lineHeight,
               std::vector<uint8_t>& rgba)
{
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
    {
        const int y = ascent - glyph->bitmap_top + static_cast<int>(row);
        if (y < 0 || y >= lineHeight)
            continue;
        for (unsigned column = 0; column < bitmap.width; ++column)
        {
            const int x = glyph->bitmap_left + static_cast<int>(column);
            if (x < 0 || x >= cell.width)
                continue;
            const uint8_t coverage = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
            const size_t at = (static_cast<size_t>(cell.y + y) * kAtlasWidth + cell.x + x) * 4;
            rgba[at + 3] = std::max(rgba[at + 3], coverage);
        }
    }
}

bool WriteFile(const char* path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return size > 0 && out.good();
}
} // namespace

int main(int argc, char** argv)
{
    const unsigned long pixelSize = argc == 5 ? std::strtoul(argv[2], nullptr, 10) : 0;
    if (argc != 5 || pixelSize < 4 || pixelSize > 64)
    {
        std::fprintf(stderr, "usage: %s FONT_FILE PIXEL_SIZE IMAGE TUV\n", argv[0]);
        return 2;
    }
    Face face;
    if (!face.Open(argv[1], static_cast<unsigned>(pixelSize)))
    {
        std::fprintf(stderr, "%s: cannot open the font %s\n", argv[0], argv[1]);
        return 1;
    }
    const FT_Size_Metrics& metrics = face.Get()->size->metrics;
    const int ascent = static_cast<int>((metrics.ascender + 63) / 64);
    const int lineHeight = ascent + static_cast<int>((-metrics.descender + 63) / 64);

    // First pass: the cells' widths and places, row by row.
    std::vector<Cell> cells(kCharacterCount);
    int x = 0;
    int y = 0;
    for (int i = 0; i < kCharacterCount; ++i)
    {
        if (FT_Load_Char(face.Get(), CodePoint(static_cast<unsigned char>(kFirstCharacter + i)),
                         FT_LOAD_DEFAULT) != 0)
        {
            std::fprintf(stderr, "%s: cannot load character %d\n", argv[0], kFirstCharacter + i);
            return 1;
        }
        const FT_GlyphSlot glyph = face.Get()->glyph;
        const int advance = static_cast<int>((glyph->advance.x + 32) / 64);
        cells[i].width = std::max(1, advance);
        if (x + cells[i].width > static_cast<int>(kAtlasWidth))
        {
            x = 0;
            y += lineHeight + kPadding;
        }
        cells[i].x = x;
        cells[i].y = y;
        x += cells[i].width + kPadding;
    }
    const uint32_t atlasHeight = NextPowerOfTwo(static_cast<uint32_t>(y + lineHeight));

    // Second pass: the glyphs, white with their coverage as alpha.
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4, 0);
    for (size_t at = 0; at < rgba.size(); at += 4)
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
    for (int i = 0; i < kCharacterCount; ++i)
    {
        if (FT_Load_Char(face.Get(), CodePoint(static_cast<unsigned char>(kFirstCharacter + i)),
                         FT_LOAD_RENDER) != 0)
            return 1;
        DrawGlyph(face.Get()->glyph, cells[i], ascent, lineHeight, rgba);
    }

    ImageLevels image;
    image.format = ImageFormat::A4R4G4B4;
    image.width = kAtlasWidth;
    image.height = atlasHeight;
    image.levels.resize(1);
    if (!EncodeLevel(image.format, rgba.data(), image.width, image.height, image.levels[0]))
        return 1;
    const std::vector<uint8_t> dds = WriteDds(image);
    if (!WriteFile(argv[3], dds.data(), dds.size()))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }

    std::string tuv = "TUVTXT\nTUVCOUNT " + std::to_string(kCharacterCount) + "\nTUVBASE " +
                      std::to_string(kAtlasWidth) + ' ' + std::to_string(atlasHeight) + '\n';
    for (const Cell& cell : cells)
        tuv += std::to_string(cell.x) + ' ' + std::to_string(cell.y) + ' ' +
               std::to_string(cell.x + cell.width) + ' ' + std::to_string(cell.y + lineHeight) + '\n';
    if (!WriteFile(argv[4], tuv.data(), tuv.size()))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
        return 1;
    }
    return 0;
}
