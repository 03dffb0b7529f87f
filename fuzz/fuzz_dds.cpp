// Feeds arbitrary bytes to the DDS reader as a texture file, then decodes every
// level it accepted and converts the image as a texture load would.

#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::ImageLevels image;
    if (!Platform::ReadDds(data, size, image))
        return 0;
    std::vector<uint8_t> rgba;
    for (size_t level = 0; level < image.levels.size(); ++level)
    {
        const auto n = static_cast<uint32_t>(level);
        Platform::DecodeLevel(image.format, image.levels[level].data(), image.levels[level].size(),
                              Platform::MipSize(image.width, n), Platform::MipSize(image.height, n), rgba);
    }
    // Small targets keep each run quick; the size arithmetic is what is under test.
    Platform::ImageLevels converted;
    Platform::ConvertImage(image, 1 + image.width % 8, 1 + image.height % 8, 0,
                           Platform::ImageFormat::A4R4G4B4, converted);
    return 0;
}
