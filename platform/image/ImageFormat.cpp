/*
 * Answers questions about pixel layouts from one constant table. FindImageFormat looks a format up
 * by value and the other queries build on it; LevelBytes multiplies RowBytes by StoredRows. An
 * unlisted format has no row bytes, so its levels come out as 0 bytes rather than as an error.
 */
#include "platform/image/ImageFormat.h"

#include <array>

namespace Platform
{
namespace
{
// No two uncompressed entries share both pixel size and masks, so a lookup by masks has one
// answer; a new entry must keep that true.
constexpr std::array<ImageFormatInfo, 13> kFormats = {{
    {ImageFormat::R8G8B8, 3, 0, 0, 0xFF0000, 0x00FF00, 0x0000FF},
    {ImageFormat::A8R8G8B8, 4, 0, 0xFF000000, 0xFF0000, 0x00FF00, 0x0000FF},
    {ImageFormat::X8R8G8B8, 4, 0, 0, 0xFF0000, 0x00FF00, 0x0000FF},
    {ImageFormat::R5G6B5, 2, 0, 0, 0xF800, 0x07E0, 0x001F},
    {ImageFormat::X1R5G5B5, 2, 0, 0, 0x7C00, 0x03E0, 0x001F},
    {ImageFormat::A1R5G5B5, 2, 0, 0x8000, 0x7C00, 0x03E0, 0x001F},
    {ImageFormat::A4R4G4B4, 2, 0, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {ImageFormat::X4R4G4B4, 2, 0, 0, 0x0F00, 0x00F0, 0x000F},
    {ImageFormat::DXT1, 0, 8, 0, 0, 0, 0},
    {ImageFormat::DXT2, 0, 16, 0, 0, 0, 0},
    {ImageFormat::DXT3, 0, 16, 0, 0, 0, 0},
    {ImageFormat::DXT4, 0, 16, 0, 0, 0, 0},
    {ImageFormat::DXT5, 0, 16, 0, 0, 0, 0},
}};
} // namespace

const ImageFormatInfo* FindImageFormat(ImageFormat format)
{
    for (const ImageFormatInfo& info : kFormats)
    {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

const ImageFormatInfo* ImageFormatTable(size_t& count)
{
    count = kFormats.size();
    return kFormats.data();
}

bool IsBlockFormat(ImageFormat format)
{
    const ImageFormatInfo* info = FindImageFormat(format);
    return info && info->blockBytes != 0;
}

bool HasAlphaChannel(ImageFormat format)
{
    const ImageFormatInfo* info = FindImageFormat(format);
    // Block entries carry no alpha mask, so they are recognised by their block size.
    return info && (info->blockBytes != 0 || info->alphaMask != 0);
}

size_t RowBytes(ImageFormat format, uint32_t width)
{
    const ImageFormatInfo* info = FindImageFormat(format);
    if (!info)
        return 0;
    // Partial blocks count whole: width 5 takes two blocks, 16 bytes in DXT1. Width 0 still counts
    // as one block, whereas StoredRows gives 0 for height 0.
    if (info->blockBytes)
        return static_cast<size_t>((width + 3) / 4 == 0 ? 1 : (width + 3) / 4) * info->blockBytes;
    return static_cast<size_t>(width) * info->bytesPerPixel;
}

uint32_t StoredRows(ImageFormat format, uint32_t height)
{
    if (!IsBlockFormat(format))
        return height;
    return height == 0 ? 0 : (height + 3) / 4;
}

size_t LevelBytes(ImageFormat format, uint32_t width, uint32_t height)
{
    return RowBytes(format, width) * StoredRows(format, height);
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t size = width > height ? width : height;
    uint32_t count = 1;
    // The longer side decides: 256 x 64 needs eight halvings, thus nine levels. Size 0 yields 1.
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}
} // namespace Platform
