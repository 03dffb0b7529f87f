/*
 * Turns DDS bytes into an ImageLevels and back. Reading validates first: ReadDdsHeader establishes
 * that the format is known and the levels fit in the data, and ReadDds then cuts the levels out by
 * computed sizes without testing bounds again. Writing checks the image with the same size
 * arithmetic, fills a zeroed header by field offset and appends the levels. Both directions take
 * level sizes from LevelBytes and MipSize, so they agree on where each level begins.
 */
#include "platform/image/DdsFile.h"

#include <cstring>

namespace Platform
{
namespace
{
constexpr uint32_t kMagic = FourCC('D', 'D', 'S', ' ');
constexpr size_t kHeaderBytes = 128;
// The size field does not count the four magic bytes, hence 124 here against 128 above.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Larger images are refused outright: no texture of the game comes near, and the
// product of the sizes stays far from overflowing.
constexpr uint32_t kMaxSize = 16384;

// Header flags.
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
// Pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1, kFourCCFlag = 0x4, kRgb = 0x40;
// Capabilities.
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;

// Field offsets from the start of the file.
constexpr size_t kOffSize = 4, kOffFlags = 8, kOffHeight = 12, kOffWidth = 16, kOffPitch = 20,
                 kOffMipCount = 28, kOffPfSize = 76, kOffPfFlags = 80, kOffFourCC = 84, kOffBitCount = 88,
                 kOffRedMask = 92, kOffGreenMask = 96, kOffBlueMask = 100, kOffAlphaMask = 104,
                 kOffCaps = 108, kOffCaps2 = 112;

// Does no bounds check: callers must know that offset + 4 bytes exist. Assembling the value from
// bytes makes it independent of the host's byte order and of alignment.
uint32_t Read32(const uint8_t* data, size_t offset)
{
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
           (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
}

// Overwrites bytes in place, so the vector must already be offset + 4 bytes long.
void Write32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

ImageFormat FormatFromPixelFormat(const uint8_t* data)
{
    const uint32_t flags = Read32(data, kOffPfFlags);
    if (flags & kFourCCFlag)
    {
        // The block formats' enum values are their four-character codes, so a cast is the whole
        // lookup. IsBlockFormat then rejects foreign codes, and also small numbers such as 21,
        // which would otherwise pass as A8R8G8B8.
        const auto code = static_cast<ImageFormat>(Read32(data, kOffFourCC));
        return IsBlockFormat(code) ? code : ImageFormat::Unknown;
    }
    if (!(flags & kRgb))
        return ImageFormat::Unknown;
    const uint32_t bitCount = Read32(data, kOffBitCount);
    // Without the alpha flag the stored mask is ignored, so a 32-bit file with a leftover alpha
    // mask reads as X8R8G8B8.
    const uint32_t alphaMask = (flags & kAlphaPixels) ? Read32(data, kOffAlphaMask) : 0;
    size_t count = 0;
    const ImageFormatInfo* table = ImageFormatTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFormatInfo& info = table[i];
        // Block entries have zero pixel size and masks; skipping them keeps a header with bit
        // count 0 and empty masks from matching DXT1. With 16 bits and colour masks 7C00, 03E0 and
        // 001F, alpha mask 8000 gives A1R5G5B5 and 0 gives X1R5G5B5.
        if (info.blockBytes == 0 && info.bytesPerPixel * 8 == bitCount && info.alphaMask == alphaMask &&
            info.redMask == Read32(data, kOffRedMask) && info.greenMask == Read32(data, kOffGreenMask) &&
            info.blueMask == Read32(data, kOffBlueMask))
            return info.format;
    }
    return ImageFormat::Unknown;
}
} // namespace

bool ReadDdsHeader(const uint8_t* data, size_t size, ImageFormat& format, uint32_t& width, uint32_t& height,
                   uint32_t& levelCount)
{
    // The size test must precede the reads, which rely on a whole header being present.
    if (!data || size < kHeaderBytes || Read32(data, 0) != kMagic || Read32(data, kOffSize) != kHeaderSize ||
        Read32(data, kOffPfSize) != kPixelFormatSize)
        return false;
    if (Read32(data, kOffCaps2) & (kCaps2CubeMap | kCaps2Volume))
        return false;
    const uint32_t w = Read32(data, kOffWidth);
    const uint32_t h = Read32(data, kOffHeight);
    if (w == 0 || h == 0 || w > kMaxSize || h > kMaxSize)
        return false;
    const ImageFormat f = FormatFromPixelFormat(data);
    if (f == ImageFormat::Unknown)
        return false;
    uint32_t levels = 1;
    // The count field means something only when its flag is set, and a stored 0 is taken as one
    // level.
    if (Read32(data, kOffFlags) & kMipMapCount)
        levels = Read32(data, kOffMipCount) == 0 ? 1 : Read32(data, kOffMipCount);
    // Also bounds the loop below: 16384 is the largest side, so there are at most 15 levels.
    if (levels > FullMipCount(w, h))
        return false;
    size_t total = 0;
    for (uint32_t level = 0; level < levels; ++level)
        total += LevelBytes(f, MipSize(w, level), MipSize(h, level));
    // Subtracting from size cannot wrap, since size is at least 128 here. Surplus bytes after the
    // last level are accepted.
    if (total > size - kHeaderBytes)
        return false;
    // The outputs are written only after the last check, so a refused file leaves them untouched.
    format = f;
    width = w;
    height = h;
    levelCount = levels;
    return true;
}

bool ReadDds(const uint8_t* data, size_t size, ImageLevels& image)
{
    ImageFormat format;
    uint32_t width, height, levelCount;
    if (!ReadDdsHeader(data, size, format, width, height, levelCount))
        return false;
    ImageLevels result;
    result.format = format;
    result.width = width;
    result.height = height;
    // Levels follow one another without padding; the header's pitch field is not consulted.
    size_t offset = kHeaderBytes;
    for (uint32_t level = 0; level < levelCount; ++level)
    {
        const size_t bytes = LevelBytes(format, MipSize(width, level), MipSize(height, level));
        result.levels.emplace_back(data + offset, data + offset + bytes);
        offset += bytes;
    }
    image = std::move(result);
    return true;
}

std::vector<uint8_t> WriteDds(const ImageLevels& image)
{
    const ImageFormatInfo* info = FindImageFormat(image.format);
    if (!info || image.levels.empty() || image.width == 0 || image.height == 0 ||
        image.levels.size() > FullMipCount(image.width, image.height))
        return {};
    size_t total = kHeaderBytes;
    for (size_t level = 0; level < image.levels.size(); ++level)
    {
        const auto n = static_cast<uint32_t>(level);
        // The file records no size per level, so a wrong one would shift all later levels for a
        // reader. An 8 x 8 DXT1 chain must have 32, 8, 8 and 8 bytes, a file of 184 bytes in all.
        if (image.levels[level].size() !=
            LevelBytes(image.format, MipSize(image.width, n), MipSize(image.height, n)))
            return {};
        total += image.levels[level].size();
    }
    // Only the header exists at first; header fields not set below stay zero, and the levels are
    // appended behind it.
    std::vector<uint8_t> out(kHeaderBytes, 0);
    out.reserve(total);
    const bool mipmapped = image.levels.size() > 1;
    Write32(out, 0, kMagic);
    Write32(out, kOffSize, kHeaderSize);
    Write32(out, kOffFlags,
            kCaps | kHeight | kWidth | kPixelFormat | (info->blockBytes ? kLinearSize : kPitch) |
                (mipmapped ? kMipMapCount : 0));
    Write32(out, kOffHeight, image.height);
    Write32(out, kOffWidth, image.width);
    // The same field holds the first level's total size for block formats and the bytes of one row
    // otherwise: 15 for R8G8B8 at width 5, with no row padding.
    Write32(out, kOffPitch,
            static_cast<uint32_t>(info->blockBytes ? image.levels[0].size()
                                                   : RowBytes(image.format, image.width)));
    Write32(out, kOffMipCount, mipmapped ? static_cast<uint32_t>(image.levels.size()) : 0);
    Write32(out, kOffPfSize, kPixelFormatSize);
    if (info->blockBytes)
    {
        Write32(out, kOffPfFlags, kFourCCFlag);
        Write32(out, kOffFourCC, static_cast<uint32_t>(image.format));
    }
    else
    {
        // The alpha flag must follow the mask, because FormatFromPixelFormat disregards the mask
        // without it.
        Write32(out, kOffPfFlags, kRgb | (info->alphaMask ? kAlphaPixels : 0));
        Write32(out, kOffBitCount, info->bytesPerPixel * 8);
        Write32(out, kOffRedMask, info->redMask);
        Write32(out, kOffGreenMask, info->greenMask);
        Write32(out, kOffBlueMask, info->blueMask);
        Write32(out, kOffAlphaMask, info->alphaMask);
    }
    Write32(out, kOffCaps, kCapsTexture | (mipmapped ? kCapsComplex | kCapsMipMap : 0));
    for (const std::vector<uint8_t>& level : image.levels)
        out.insert(out.end(), level.begin(), level.end());
    return out;
}
} // namespace Platform
