#pragma once
// Pixel layouts of texture images. The values are those of the texture formats
// that the game's files and the device stand-in use, so a value converts to
// the device's format type as it is.

#include <cstddef>
#include <cstdint>

namespace Platform
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum class ImageFormat : uint32_t
{
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    X4R4G4B4 = 30,
    DXT1 = FourCC('D', 'X', 'T', '1'),
    DXT2 = FourCC('D', 'X', 'T', '2'),
    DXT3 = FourCC('D', 'X', 'T', '3'),
    DXT4 = FourCC('D', 'X', 'T', '4'),
    DXT5 = FourCC('D', 'X', 'T', '5'),
};

// How the pixels of a format are stored. Uncompressed formats hold one little-endian
// word of bytesPerPixel bytes per pixel with the channels at the masks; block formats
// hold 4 x 4 texels in blockBytes.
struct ImageFormatInfo
{
    ImageFormat format;
    uint32_t bytesPerPixel; // 0 for block formats
    uint32_t blockBytes;    // 0 for uncompressed formats
    uint32_t alphaMask, redMask, greenMask, blueMask;
};

// The description of a format; null for Unknown and any value not listed.
const ImageFormatInfo* FindImageFormat(ImageFormat format);
// The description of every listed format, for lookups by masks.
const ImageFormatInfo* ImageFormatTable(size_t& count);
// True for the four-by-four block formats.
bool IsBlockFormat(ImageFormat format);
// Whether the format stores an alpha channel (DXT1 counts: its blocks may hold transparent texels).
bool HasAlphaChannel(ImageFormat format);
// Bytes of one row of pixels (of blocks, for block formats); 0 for an unlisted format.
size_t RowBytes(ImageFormat format, uint32_t width);
// Rows of the stored level (rows of blocks for block formats).
uint32_t StoredRows(ImageFormat format, uint32_t height);
// Bytes of one level of that size, rows packed tightly; 0 for an unlisted format.
size_t LevelBytes(ImageFormat format, uint32_t width, uint32_t height);
// The number of levels of a full mip chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);
// The size of level n of a chain: each level halves, never below 1.
inline uint32_t MipSize(uint32_t size, uint32_t level)
{
    const uint32_t shifted = level >= 32 ? 0 : size >> level;
    return shifted == 0 ? 1 : shifted;
}
} // namespace Platform
