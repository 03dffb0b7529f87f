#pragma once
// Writes RGBA pixels (bytes R, G, B, A per pixel, rows from the top) as a one-level
// DDS file in the given format; shared by the tools that draw demo pictures.

#include "platform/image/DdsFile.h"
#include "platform/image/PixelCodec.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// False when the pixels cannot be encoded or the file cannot be written.
inline bool WriteRgbaDds(const std::string& path, Platform::ImageFormat format,
                         const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    Platform::ImageLevels image;
    image.format = format;
    image.width = width;
    image.height = height;
    image.levels.resize(1);
    if (!Platform::EncodeLevel(image.format, rgba.data(), width, height, image.levels[0]))
        return false;
    const std::vector<uint8_t> bytes = Platform::WriteDds(image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}
