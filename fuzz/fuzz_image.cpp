// Feeds arbitrary bytes to the image loader as a texture file (PNG, TGA, BMP,
// JPEG or DDS, told apart by the loader), then converts the image it read as a
// texture load would.

#include "platform/d3dx/D3DX9.h"
#include "platform/image/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3DXIMAGE_INFO info;
    D3DXGetImageInfoFromFileInMemory(data, static_cast<UINT>(size), &info);
    Platform::ImageLevels image;
    if (!Platform::ReadImageFile(data, size, image))
        return 0;
    // The size decides the format, so each conversion is reached; small targets keep
    // each run quick, since the size arithmetic is what is under test.
    static constexpr Platform::ImageFormat kFormats[] = {
        Platform::ImageFormat::A8R8G8B8, Platform::ImageFormat::R5G6B5, Platform::ImageFormat::A4R4G4B4,
        Platform::ImageFormat::DXT1, Platform::ImageFormat::DXT5};
    const Platform::ImageFormat format = kFormats[(image.width + image.height) % std::size(kFormats)];
    Platform::ImageLevels converted;
    Platform::ConvertImage(image, 1 + image.width % 8, 1 + image.height % 8, 0, format, converted);
    return 0;
}
