#include "platform/image/ImageFile.h"

#include "platform/image/PixelCodec.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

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

// The kind of a picture file by its first bytes; TGA has no signature and is what is left.
ImageFileFormat SniffPicture(const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFileFormat::Bmp;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFileFormat::Jpg;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageFileFormat::Png;
    return ImageFileFormat::Tga;
}

// The byte at an offset, 0 past the end, as the picture decoder reads it.
uint8_t ByteAt(const uint8_t* data, size_t size, size_t at)
{
    return at < size ? data[at] : 0;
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
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components))
        return false;
    return width > 0 && height > 0 && static_cast<uint32_t>(width) <= kMaxPictureSize &&
           static_cast<uint32_t>(height) <= kMaxPictureSize;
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
