/*
 * Answers format lookups from two tables that share the format code as index: hand-written rows
 * with name, bits and masks, and descriptors computed from them at compile time. Shifts and widths
 * are derived from the masks, so a mask is the only thing to edit when a channel changes. The name
 * lookups read the hand-written rows directly.
 */
#include "engine/render/PixelFormat.h"

#include "engine/render/RenderTypes.h"

#include <array>
#include <cstring>

namespace
{
struct FixedRow
{
    const char* name;
    int32_t bits;
    uint32_t masks[4];
};

// Row order is the code numbering, and masks run alpha (or stencil), red, green, blue. The DXT
// rows have zero bits and masks, so their shifts and widths come out as 0 too.
constexpr FixedRow kFormatRows[kPixelFormatCount] = {
    {"PIXELFORMAT_ARGB_8888", 32, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}},
    {"PIXELFORMAT_ARGB_1555", 16, {0x8000, 0x7C00, 0x03E0, 0x001F}},
    {"PIXELFORMAT_ARGB_4444", 16, {0xF000, 0x0F00, 0x00F0, 0x000F}},
    {"PIXELFORMAT_RGB_888", 24, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
    {"PIXELFORMAT_RGB_565", 16, {0, 0xF800, 0x07E0, 0x001F}},
    {"PIXELFORMAT_XRGB_8888", 32, {0, 0xFF0000, 0x00FF00, 0x0000FF}},
    {"PIXELFORMAT_XRGB_1555", 16, {0, 0x7C00, 0x03E0, 0x001F}},
    {"PIXELFORMAT_XRGB_4444", 16, {0, 0x0F00, 0x00F0, 0x000F}},
    {"PIXELFORMAT_DXT1", 0, {0, 0, 0, 0}},
    {"PIXELFORMAT_DXT2", 0, {0, 0, 0, 0}},
    {"PIXELFORMAT_DXT3", 0, {0, 0, 0, 0}},
    {"PIXELFORMAT_DXT4", 0, {0, 0, 0, 0}},
    {"PIXELFORMAT_DXT5", 0, {0, 0, 0, 0}},
    {"PIXELFORMAT_Z16", 16, {0, 0, 0, 0}},
    {"PIXELFORMAT_Z24X8", 24, {0, 0, 0, 0}},
    {"PIXELFORMAT_Z24S8", 32, {0x000000FF, 0, 0, 0}},
};

// Counts the zero bits below the mask's lowest set bit: 0x07E0 gives 5. A zero mask must return
// early, since the loop would never find a set bit.
constexpr int ShiftOf(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1u))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the unbroken run of ones from the lowest set bit: 0x07E0 shifts down to 0x3F, giving 6. A
// zero mask gives 0.
constexpr int WidthOf(uint32_t mask)
{
    mask >>= ShiftOf(mask);
    int width = 0;
    while (mask & 1u)
    {
        mask >>= 1;
        ++width;
    }
    return width;
}

// 16 rows and the default row, built when the program is compiled.
constexpr std::array<PixelFormatDesc, kPixelFormatCount + 1> BuildTable()
{
    // The loop leaves the extra last row untouched, so it keeps the defaults (code -1, zeros) that
    // GetPixelFormatDesc returns for unlisted codes.
    std::array<PixelFormatDesc, kPixelFormatCount + 1> table{};
    for (int code = 0; code < kPixelFormatCount; ++code)
    {
        PixelFormatDesc& row = table[code];
        row.code = code;
        row.bitsPerPixel = kFormatRows[code].bits;
        for (int channel = 0; channel < 4; ++channel)
        {
            row.masks[channel] = kFormatRows[code].masks[channel];
            row.shifts[channel] = ShiftOf(row.masks[channel]);
            row.widths[channel] = WidthOf(row.masks[channel]);
        }
    }
    return table;
}

constexpr auto kTable = BuildTable();
} // namespace

const PixelFormatDesc& GetPixelFormatDesc(int code)
{
    return code >= 0 && code < kPixelFormatCount ? kTable[code] : kTable[kPixelFormatCount];
}

const char* GetPixelFormatName(int code)
{
    return code >= 0 && code < kPixelFormatCount ? kFormatRows[code].name : "PIXELFORMAT_UNKNOWN";
}

int PixelFormatFromName(const char* name)
{
    if (!name)
        return -1;
    for (int code = 0; code < kPixelFormatCount; ++code)
        if (std::strcmp(kFormatRows[code].name, name) == 0)
            return code;
    return -1;
}
