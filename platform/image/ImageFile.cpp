#include "platform/image/ImageFile.h"

#include "platform/image/PixelCodec.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace Platform
{
namespace
{
constexpr uint32_t kMaxPictureSize = 16384;
constexpr int kJpegQuality = 90;

bool IsDds(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// The byte at an offset, 0 past the end, as the picture decoder reads it.
uint8_t ByteAt(const uint8_t* data, size_t size, size_t at)
{
    return at < size ? data[at] : 0;
}

uint32_t Little16(const uint8_t* data, size_t size, size_t at)
{
    return ByteAt(data, size, at) | (ByteAt(data, size, at + 1) << 8);
}

uint32_t Big32(const uint8_t* data, size_t size, size_t at)
{
    return (static_cast<uint32_t>(ByteAt(data, size, at)) << 24) | (ByteAt(data, size, at + 1) << 16) |
           (ByteAt(data, size, at + 2) << 8) | ByteAt(data, size, at + 3);
}

// Whether the picture decoder takes the file for a JPEG: it starts with the start-of-image marker,
// with any number of fill bytes (0xFF) before the marker's code.
bool StartsWithJpegMarker(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at < size && data[at] == 0xFF)
        ++at;
    return at > 0 && at < size && data[at] == 0xD8;
}

// The kind of a picture file by its first bytes; TGA has no signature and is what is left.
ImageFileFormat SniffPicture(const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFileFormat::Bmp;
    if (StartsWithJpegMarker(data, size))
        return ImageFileFormat::Jpg;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageFileFormat::Png;
    return ImageFileFormat::Tga;
}

constexpr size_t kTgaHeaderBytes = 18;

// Whether the file starts with a TGA header the picture decoder reads: colour-mapped, true-colour
// or grey, raw or run-length coded. The decoder also takes other formats (GIF, PSD, HDR, PIC,
// PNM), which no game file is; none of their signatures reads as such a header.
bool IsTgaHeader(const uint8_t* data, size_t size)
{
    if (size < kTgaHeaderBytes)
        return false;
    const uint8_t mapType = data[1];
    const uint8_t imageType = data[2] & 7;
    const uint8_t bits = data[16];
    return mapType <= 1 && imageType >= 1 && imageType <= 3 && (data[2] & ~0xB) == 0 &&
           (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32);
}

// The fewest bytes in which a file of the format can hold that many pixels. The decoder fills
// what a short file lacks with zeros, so a few damaged bytes would otherwise make an image of
// whatever size their header declares.
uint64_t LeastFileBytes(const uint8_t* data, size_t size, ImageFileFormat format, uint64_t width,
                        uint64_t height)
{
    const uint64_t pixels = width * height;
    switch (format)
    {
    case ImageFileFormat::Tga:
    {
        // A raw pixel takes its bytes; a run-length packet holds at most 128 pixels in a byte of
        // count and one pixel's bytes.
        const uint64_t pixelBytes = (data[16] + 7u) / 8u;
        const uint64_t mapBytes = data[1] == 1 ? Little16(data, size, 5) * ((data[7] + 7u) / 8u) : 0;
        const uint64_t start = kTgaHeaderBytes + data[0] + mapBytes;
        const bool runLength = (data[2] & 8) != 0;
        return start + (runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes);
    }
    case ImageFileFormat::Bmp:
    {
        // Rows of whole 32-bit words; the decoder reads no compressed bitmaps.
        const uint32_t headerBytes = Little16(data, size, 14);
        const uint64_t bits = Little16(data, size, headerBytes == 12 ? 24 : 28);
        return (width * bits + 31) / 32 * 4 * height;
    }
    case ImageFileFormat::Png:
    {
        // The rows, each with its filter byte, come deflated, which shrinks at most 1032 to 1.
        static constexpr uint8_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
        const uint8_t depth = ByteAt(data, size, 24);
        const uint8_t colourType = ByteAt(data, size, 25);
        const uint64_t channels = colourType < sizeof(kChannels) ? kChannels[colourType] : 1;
        const uint64_t rowBytes = (width * channels * depth + 7) / 8 + 1;
        return (rowBytes * height + 1031) / 1032;
    }
    default:
        // A JPEG: every 8 x 8 block of its sharpest component takes at least one bit.
        return (pixels + 511) / 512;
    }
}

// The bytes a file's pixels may come from: a PNG's image data chunks, every other format's whole
// file.
uint64_t PixelDataBytes(const uint8_t* data, size_t size, ImageFileFormat format)
{
    if (format != ImageFileFormat::Png)
        return size;
    uint64_t total = 0;
    for (size_t at = 8; at + 12 <= size;)
    {
        const uint64_t length = std::min<uint64_t>(Big32(data, size, at), size - at - 12);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            total += length;
        at += 12 + static_cast<size_t>(length);
    }
    return total;
}

// Whether every Huffman table of a JPEG's table segment (from its length field on) holds at most
// 256 codes, as the format allows.
bool HuffmanTablesFit(const uint8_t* data, size_t size, size_t at)
{
    int64_t left = ((ByteAt(data, size, at) << 8) | ByteAt(data, size, at + 1)) - 2;
    at += 2;
    while (left > 0 && at < size)
    {
        const uint8_t classAndId = ByteAt(data, size, at++);
        if ((classAndId >> 4) > 1 || (classAndId & 15) > 3)
            return true; // the decoder stops at this table
        int codes = 0;
        for (int length = 0; length < 16; ++length)
            codes += ByteAt(data, size, at++);
        if (codes > 256)
            return false;
        at += static_cast<size_t>(codes);
        left -= 17 + codes;
    }
    return true;
}

// The picture decoder builds a JPEG Huffman table without checking its code count, writing
// past the table for more than 256 codes. Every table segment it could reach is checked first:
// each marker found by scanning for 0xFF, which finds the markers between the segments and
// those after the image data, where the decoder looks for them too.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size)
{
    constexpr uint8_t kDefineHuffmanTables = 0xC4;
    size_t at = 0;
    while (at < size)
    {
        while (at < size && data[at] != 0xFF)
            ++at;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return true;
        const uint8_t marker = data[at++];
        // Stuffed bytes, restarts, start and end of image carry no segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            continue;
        if (marker == kDefineHuffmanTables && !HuffmanTablesFit(data, size, at))
            return false;
        const size_t length = (ByteAt(data, size, at) << 8) | ByteAt(data, size, at + 1);
        at += length < 2 ? 2 : length;
    }
    return true;
}

bool PictureInfo(const uint8_t* data, size_t size, int& width, int& height, int& components)
{
    if (size > INT_MAX)
        return false;
    if (StartsWithJpegMarker(data, size) && !JpegHuffmanTablesFit(data, size))
        return false;
    const ImageFileFormat format = SniffPicture(data, size);
    if (format == ImageFileFormat::Tga && !IsTgaHeader(data, size))
        return false;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components))
        return false;
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxPictureSize ||
        static_cast<uint32_t>(height) > kMaxPictureSize)
        return false;
    return LeastFileBytes(data, size, format, static_cast<uint64_t>(width), static_cast<uint64_t>(height)) <=
           PixelDataBytes(data, size, format);
}

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool ReadImageFileInfo(const uint8_t* data, size_t size, ImageFileInfo& info)
{
    if (!data)
        return false;
    if (IsDds(data, size))
    {
        ImageFileInfo result;
        result.fileFormat = ImageFileFormat::Dds;
        if (!ReadDdsHeader(data, size, result.format, result.width, result.height, result.levels))
            return false;
        info = result;
        return true;
    }
    int width, height, components;
    if (!PictureInfo(data, size, width, height, components))
        return false;
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.levels = 1;
    info.format = (components == 2 || components == 4) ? ImageFormat::A8R8G8B8 : ImageFormat::X8R8G8B8;
    info.fileFormat = SniffPicture(data, size);
    return true;
}

bool ReadImageFile(const uint8_t* data, size_t size, ImageLevels& image)
{
    if (!data)
        return false;
    if (IsDds(data, size))
        return ReadDds(data, size, image);
    int width, height, components;
    if (!PictureInfo(data, size, width, height, components))
        return false;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 4),
        stbi_image_free);
    if (!pixels)
        return false;
    ImageLevels result;
    result.format = (components == 2 || components == 4) ? ImageFormat::A8R8G8B8 : ImageFormat::X8R8G8B8;
    result.width = static_cast<uint32_t>(width);
    result.height = static_cast<uint32_t>(height);
    result.levels.resize(1);
    EncodeLevel(result.format, pixels.get(), result.width, result.height, result.levels[0]);
    image = std::move(result);
    return true;
}

std::vector<uint8_t> ResizeRgba(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t newWidth,
                                uint32_t newHeight)
{
    std::vector<uint8_t> out(static_cast<size_t>(newWidth) * newHeight * 4);
    if (newWidth == width && newHeight == height)
    {
        std::memcpy(out.data(), rgba, out.size());
        return out;
    }
    // Alpha is filtered like the colours: texels of the game's images carry their colour
    // also where they are transparent.
    stbir_resize_uint8_generic(rgba, static_cast<int>(width), static_cast<int>(height), 0, out.data(),
                               static_cast<int>(newWidth), static_cast<int>(newHeight), 0, 4,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

bool ConvertImage(const ImageLevels& source, uint32_t width, uint32_t height, uint32_t levelCount,
                  ImageFormat format, ImageLevels& result)
{
    if (!FindImageFormat(source.format) || !FindImageFormat(format) || source.levels.empty() || width == 0 ||
        height == 0)
        return false;
    const uint32_t fullCount = FullMipCount(width, height);
    const uint32_t count = (levelCount == 0 || levelCount > fullCount) ? fullCount : levelCount;
    const bool sameSize = width == source.width && height == source.height;
    ImageLevels converted;
    converted.format = format;
    converted.width = width;
    converted.height = height;
    converted.levels.resize(count);
    std::vector<uint8_t> rgba;
    for (uint32_t level = 0; level < count; ++level)
    {
        const uint32_t w = MipSize(width, level);
        const uint32_t h = MipSize(height, level);
        if (sameSize && level < source.levels.size())
        {
            if (source.format == format)
            {
                converted.levels[level] = source.levels[level];
                continue;
            }
            if (!DecodeLevel(source.format, source.levels[level].data(), source.levels[level].size(), w, h,
                             rgba))
                return false;
        }
        else if (level == 0)
        {
            std::vector<uint8_t> full;
            if (!DecodeLevel(source.format, source.levels[0].data(), source.levels[0].size(), source.width,
                             source.height, full))
                return false;
            rgba = ResizeRgba(full.data(), source.width, source.height, w, h);
        }
        else
        {
            // Each missing level is the previous one halved. rgba holds the previous level
            // unless that was copied as it stands.
            if (rgba.empty() &&
                !DecodeLevel(format, converted.levels[level - 1].data(), converted.levels[level - 1].size(),
                             MipSize(width, level - 1), MipSize(height, level - 1), rgba))
                return false;
            rgba = ResizeRgba(rgba.data(), MipSize(width, level - 1), MipSize(height, level - 1), w, h);
        }
        EncodeLevel(format, rgba.data(), w, h, converted.levels[level]);
    }
    result = std::move(converted);
    return true;
}

bool WriteImageFile(ImageFileFormat fileFormat, const ImageLevels& image, std::vector<uint8_t>& bytes)
{
    if (fileFormat == ImageFileFormat::Dds)
    {
        bytes = WriteDds(image);
        return !bytes.empty();
    }
    if (fileFormat == ImageFileFormat::Tga || image.levels.empty())
        return false;
    std::vector<uint8_t> rgba;
    if (!DecodeLevel(image.format, image.levels[0].data(), image.levels[0].size(), image.width, image.height,
                     rgba))
        return false;
    const int w = static_cast<int>(image.width);
    const int h = static_cast<int>(image.height);
    std::vector<uint8_t> out;
    int written = 0;
    switch (fileFormat)
    {
    case ImageFileFormat::Bmp:
        written = stbi_write_bmp_to_func(AppendBytes, &out, w, h, 4, rgba.data());
        break;
    case ImageFileFormat::Jpg:
        written = stbi_write_jpg_to_func(AppendBytes, &out, w, h, 4, rgba.data(), kJpegQuality);
        break;
    default:
        written = stbi_write_png_to_func(AppendBytes, &out, w, h, 4, rgba.data(), w * 4);
        break;
    }
    if (!written)
        return false;
    bytes = std::move(out);
    return true;
}
} // namespace Platform
