#pragma once
// The pixel-format table: per code its bits per pixel and channel masks, with the
// widths and shifts derived from the masks, and the format's name.

#include <cstdint>

struct PixelFormatDesc
{
    int32_t code = -1;
    int32_t bitsPerPixel = 0;
    int32_t widths[4] = {}; // alpha (or stencil), red, green, blue
    uint32_t masks[4] = {};
    int32_t shifts[4] = {};
};

// The descriptor of codes 0-15; the default row (code -1, zeros) for any other code.
const PixelFormatDesc& GetPixelFormatDesc(int code);
// The code's name, or "PIXELFORMAT_UNKNOWN" for negative or unlisted codes.
const char* GetPixelFormatName(int code);
// The first code whose name equals the text exactly (case-sensitive); -1 when none does.
int PixelFormatFromName(const char* name);
