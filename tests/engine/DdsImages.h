#pragma once
// Small A8R8G8B8 DDS files made in memory, for tests that load textures by name.

#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a width x height DDS file whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB.
template <class Pixel> std::vector<uint8_t> DdsImageBytes(uint32_t width, uint32_t height, Pixel pixel)
{
    std::vector<uint8_t> rgba(width * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t argb = pixel(x, y);
            uint8_t* out = &rgba[(y * width + x) * 4];
            out[0] = static_cast<uint8_t>(argb >> 16);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb);
            out[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    Platform::ImageLevels image;
    image.format = Platform::ImageFormat::A8R8G8B8;
    image.width = width;
    image.height = height;
    image.levels.resize(1);
    EXPECT_TRUE(Platform::EncodeLevel(image.format, rgba.data(), width, height, image.levels[0]));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Platform::WriteImageFile(Platform::ImageFileFormat::Dds, image, bytes));
    return bytes;
}

// The bytes of a width x height DDS file in four quadrants of the colours 0xAARRGGBB, in the
// order top left, top right, bottom left, bottom right; as a string for archive entries.
inline std::string QuadrantDdsBytes(uint32_t width, uint32_t height, const std::array<uint32_t, 4>& colours)
{
    const std::vector<uint8_t> bytes =
        DdsImageBytes(width, height,
                      [&](uint32_t x, uint32_t y)
                      { return colours[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)]; });
    return std::string(bytes.begin(), bytes.end());
}
