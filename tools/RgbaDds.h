#pragma once
// Writes RGBA pixels (bytes R, G, B, A per pixel, rows from the top) as a DDS file in the given
// format, one level or the full mip chain; shared by the tools that draw demo pictures.

#include "platform/image/DdsFile.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// False when the pixels cannot be encoded or the file cannot be written.
inline bool WriteRgbaDds(const std::string& path, Platform::ImageFormat format,
                         const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips = false)
{
    Platform::ImageLevels image;
    image.format = mips ? Platform::ImageFormat::A8R8G8B8 : format;
    image.width = width;
    image.height = height;
    image.levels.resize(1);
    if (!Platform::EncodeLevel(image.format, rgba.data(), width, height, image.levels[0]))
        return false;
    // The chain is box-filtered from the first level (a level count of 0 asks for all of it).
    if (mips && !Platform::ConvertImage(Platform::ImageLevels(image), width, height, 0, format, image))
        return false;
    const std::vector<uint8_t> bytes = Platform::WriteDds(image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}
