#pragma once
// Image files held in memory: DDS through the project's own reader, BMP, TGA,
// PNG and JPEG through stb_image; conversion of an image to another size,
// level count and format; writing BMP, JPEG, PNG and DDS files.

#include "platform/image/DdsFile.h"

#include <cstdint>
#include <vector>

namespace Platform
{
// The kinds of image file, numbered as the saving interface numbers them.
enum class ImageFileFormat : uint32_t
{
    Bmp = 0,
    Jpg = 1,
    Tga = 2,
    Png = 3,
    Dds = 4,
};

struct ImageFileInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    ImageFormat format = ImageFormat::Unknown;
    ImageFileFormat fileFormat = ImageFileFormat::Dds;
};

// Reads the size, level count and format of an image file; false when it is no readable image.
// Images of the picture formats report A8R8G8B8 when they carry alpha, else X8R8G8B8.
bool ReadImageFileInfo(const uint8_t* data, size_t size, ImageFileInfo& info);
// Reads the image with all the levels the file holds; false (image unchanged) when unreadable.
bool ReadImageFile(const uint8_t* data, size_t size, ImageLevels& image);
// Makes an image of that size, level count (0: the full chain) and format from the source.
// Levels the source holds at that size are converted; missing ones and resized images are
// made by box filtering. False when either format is unlisted or a size is 0.
bool ConvertImage(const ImageLevels& source, uint32_t width, uint32_t height, uint32_t levelCount,
                  ImageFormat format, ImageLevels& result);
// Box-filters RGBA pixels to another size (both sizes non-zero).
std::vector<uint8_t> ResizeRgba(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t newWidth,
                                uint32_t newHeight);
// The file bytes of the image's first level (all levels for DDS); false for TGA, which is
// read but not written, and for an image that cannot be decoded.
bool WriteImageFile(ImageFileFormat fileFormat, const ImageLevels& image, std::vector<uint8_t>& bytes);
} // namespace Platform
