#pragma once
// DDS image files: a 128-byte header ("DDS " and the surface description)
// followed by the levels of a 2D texture, largest first. Uncompressed formats
// are identified by their bit count and channel masks, block formats by their
// four-character code. Cube maps, volumes and the extended header are refused.

#include "platform/image/ImageFormat.h"

#include <cstdint>
#include <vector>

namespace Platform
{
// A 2D image and its mip chain, each level's rows packed tightly.
struct ImageLevels
{
    ImageFormat format = ImageFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// Reads the header: format, size and level count, checking that every level lies inside
// the data. False for a short or inconsistent header, an unknown format or missing bytes.
bool ReadDdsHeader(const uint8_t* data, size_t size, ImageFormat& format, uint32_t& width, uint32_t& height,
                   uint32_t& levelCount);
// Reads the whole image; false (image unchanged) as ReadDdsHeader.
bool ReadDds(const uint8_t* data, size_t size, ImageLevels& image);
// The file bytes of the image; empty when its format is unlisted, it has no level or a
// level's size does not match the format.
std::vector<uint8_t> WriteDds(const ImageLevels& image);
} // namespace Platform
