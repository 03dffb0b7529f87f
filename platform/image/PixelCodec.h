#pragma once
// Conversion of one image level between a stored format and 8-bit RGBA
// (bytes R, G, B, A per pixel, rows packed). Stored levels have tightly packed
// rows, as ImageFormat.h's LevelBytes counts them.

#include "platform/image/ImageFormat.h"

#include <cstdint>
#include <vector>

namespace Platform
{
// Decodes a level of width x height; false when the format is unlisted or the level is
// shorter than LevelBytes (nothing is read past size). Formats without alpha give 255.
bool DecodeLevel(ImageFormat format, const uint8_t* bits, size_t size, uint32_t width, uint32_t height,
                 std::vector<uint8_t>& rgba);
// Encodes RGBA pixels (width * height * 4 bytes) into the format; false for an unlisted format.
// DXT1 keeps texels with alpha below 128 transparent; DXT2 and DXT4 are stored as DXT3 and DXT5.
bool EncodeLevel(ImageFormat format, const uint8_t* rgba, uint32_t width, uint32_t height,
                 std::vector<uint8_t>& bits);
} // namespace Platform
