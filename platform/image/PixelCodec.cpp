/*
 * Converts one image level between its stored format and RGBA with one byte per channel.
 * DecodeLevel and EncodeLevel look up the format and take one of two paths: uncompressed pixels
 * are read or written as words and split by channel masks, while block formats go through 4 x 4
 * tiles of 64 RGBA bytes. Decoding blocks is done entirely here; encoding leaves the colour end
 * points to stb_dxt and adds the DXT1 transparency and the four-bit alpha itself. The helpers
 * check no bounds, relying on the level functions for buffer sizes.
 */
#include "platform/image/PixelCodec.h"

#include <stb_dxt.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Platform
{
namespace
{
// Takes the lowest byte first. bytes may be at most 4, as a larger count would shift beyond the
// 32-bit value.
uint32_t ReadWord(const uint8_t* p, uint32_t bytes)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

void WriteWord(uint8_t* p, uint32_t bytes, uint32_t value)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A channel's bits widened to 0..255, rounded to the nearest value.
uint8_t ExpandChannel(uint32_t pixel, uint32_t mask)
{
    // A format without alpha thus decodes as opaque.
    if (mask == 0)
        return 255;
    const uint32_t maximum = mask >> std::countr_zero(mask);
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    // The mask must be one unbroken run of bits. A five-bit 16 gives (16 * 255 + 15) / 31 = 132,
    // and PackChannel turns 132 back into (132 * 31 + 127) / 255 = 16.
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
}

// An 8-bit value narrowed to a channel's bits, rounded; a channel with no mask adds nothing.
uint32_t PackChannel(uint8_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const uint32_t maximum = mask >> std::countr_zero(mask);
    return ((value * maximum + 127) / 255) << std::countr_zero(mask);
}

void Rgb565ToRgba(uint16_t color, uint8_t* out)
{
    out[0] = ExpandChannel(color, 0xF800);
    out[1] = ExpandChannel(color, 0x07E0);
    out[2] = ExpandChannel(color, 0x001F);
    out[3] = 255;
}

// The four colours of a colour block; threeColour selects DXT1's mode with a transparent fourth.
void BlockPalette(const uint8_t* block, bool allowThreeColour, std::array<std::array<uint8_t, 4>, 4>& palette)
{
    const uint16_t c0 = static_cast<uint16_t>(ReadWord(block, 2));
    const uint16_t c1 = static_cast<uint16_t>(ReadWord(block + 2, 2));
    Rgb565ToRgba(c0, palette[0].data());
    Rgb565ToRgba(c1, palette[1].data());
    // The order of the raw 16-bit end points is the mode switch, so it must be tested before any
    // widening. Formats other than DXT1 use four colours whatever the order.
    if (c0 > c1 || !allowThreeColour)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The added 1 rounds to nearest: end points 255 and 0 give 170 and 85.
            palette[2][i] = static_cast<uint8_t>((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = static_cast<uint8_t>((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        }
        palette[2][3] = 255;
        palette[3][3] = 255;
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            palette[2][i] = static_cast<uint8_t>((palette[0][i] + palette[1][i]) / 2);
        palette[2][3] = 255;
        // Index 3 carries its own alpha of 0, so copying the palette entry is enough to make a
        // texel transparent.
        palette[3] = {0, 0, 0, 0};
    }
}

// Decodes one block into 16 RGBA texels (row-major 4 x 4).
void DecodeBlock(ImageFormat format, const uint8_t* block, uint8_t* texels)
{
    const bool dxt1 = format == ImageFormat::DXT1;
    // The 16-byte blocks keep alpha in the first eight bytes and colour in the last eight.
    const uint8_t* colour = dxt1 ? block : block + 8;
    std::array<std::array<uint8_t, 4>, 4> palette;
    BlockPalette(colour, dxt1, palette);
    const uint32_t indices = ReadWord(colour + 4, 4);
    // Two bits per texel, the first texel lowest. This also writes alpha, so the alpha passes
    // below must come afterwards to replace it.
    for (int i = 0; i < 16; ++i)
        std::memcpy(texels + 4 * i, palette[(indices >> (2 * i)) & 3].data(), 4);
    if (format == ImageFormat::DXT2 || format == ImageFormat::DXT3)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Even texels sit in the low half of each byte. Multiplying by 17 spreads 0..15
            // exactly over 0..255, so 8 becomes 136.
            const uint8_t nibble = (block[i / 2] >> (4 * (i % 2))) & 0x0F;
            texels[4 * i + 3] = static_cast<uint8_t>(nibble * 17);
        }
    }
    else if (format == ImageFormat::DXT4 || format == ImageFormat::DXT5)
    {
        std::array<uint8_t, 8> alpha;
        alpha[0] = block[0];
        alpha[1] = block[1];
        // Here too the order of the end points picks the mode: descending gives six steps between
        // them, otherwise four steps plus fixed 0 and 255. For 255 and 0 the first step is (6 *
        // 255 + 3) / 7 = 219.
        if (alpha[0] > alpha[1])
        {
            for (int i = 1; i < 7; ++i)
                alpha[i + 1] = static_cast<uint8_t>(((7 - i) * alpha[0] + i * alpha[1] + 3) / 7);
        }
        else
        {
            for (int i = 1; i < 5; ++i)
                alpha[i + 1] = static_cast<uint8_t>(((5 - i) * alpha[0] + i * alpha[1] + 2) / 5);
            alpha[6] = 0;
            alpha[7] = 255;
        }
        // The three-bit indices cross byte borders (texel 2 uses bits 6 to 8), so all 48 bits are
        // gathered before they are split.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
            bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            texels[4 * i + 3] = alpha[(bits >> (3 * i)) & 7];
    }
}

// A DXT1 block that keeps its transparent texels: the colour end points of the opaque
// encoding, put in the three-colour order (c0 <= c1), each opaque texel on the nearest of
// the three colours and every transparent texel on index 3.
void EncodeDxt1AlphaBlock(const uint8_t* texels, uint8_t* block)
{
    // Only the end points of this result are kept. Transparent texels still influence them,
    // because the library is given all 16 colours.
    stb_compress_dxt_block(block, texels, 0, STB_DXT_HIGHQUAL);
    uint16_t c0 = static_cast<uint16_t>(ReadWord(block, 2));
    uint16_t c1 = static_cast<uint16_t>(ReadWord(block + 2, 2));
    // Swapping is harmless only because the indices are recomputed below. Equal end points also
    // select the three-colour mode.
    if (c0 > c1)
        std::swap(c0, c1);
    WriteWord(block, 2, c0);
    WriteWord(block + 2, 2, c1);
    std::array<std::array<uint8_t, 4>, 4> palette;
    BlockPalette(block, true, palette);
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* texel = texels + 4 * i;
        // Texels with alpha below 128 skip the search and keep index 3.
        uint32_t best = 3;
        if (texel[3] >= 128)
        {
            // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first
            // candidate always replaces it.
            int bestDistance = 1 << 30;
            // Stops before entry 3, which would turn an opaque texel transparent.
            for (uint32_t candidate = 0; candidate < 3; ++candidate)
            {
                int distance = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const int d = texel[c] - palette[candidate][c];
                    distance += d * d;
                }
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = candidate;
                }
            }
        }
        indices |= best << (2 * i);
    }
    WriteWord(block + 4, 4, indices);
}

// Writes 8 bytes for DXT1 and 16 for the other block formats; block must have that room.
void EncodeBlock(ImageFormat format, const uint8_t* texels, uint8_t* block)
{
    switch (format)
    {
    case ImageFormat::DXT1:
    {
        bool transparent = false;
        // A single texel below half alpha moves the whole block to the three-colour mode, which
        // has one intermediate colour instead of two.
        for (int i = 0; i < 16; ++i)
            transparent = transparent || texels[4 * i + 3] < 128;
        if (transparent)
            EncodeDxt1AlphaBlock(texels, block);
        else
            stb_compress_dxt_block(block, texels, 0, STB_DXT_HIGHQUAL);
        break;
    }
    case ImageFormat::DXT2:
    case ImageFormat::DXT3:
        for (int i = 0; i < 8; ++i)
        {
            // Alpha rounded to four bits, in the nibble order DecodeBlock expects: 128 becomes
            // (128 * 15 + 127) / 255 = 8 and decodes as 136.
            const uint32_t low = (texels[4 * (2 * i) + 3] * 15 + 127) / 255;
            const uint32_t high = (texels[4 * (2 * i + 1) + 3] * 15 + 127) / 255;
            block[i] = static_cast<uint8_t>(low | (high << 4));
        }
        stb_compress_dxt_block(block + 8, texels, 0, STB_DXT_HIGHQUAL);
        break;
    default:
        // DXT4 and DXT5 arrive here. The alpha argument 1 makes the library write the eight alpha
        // bytes ahead of the colour block.
        stb_compress_dxt_block(block, texels, 1, STB_DXT_HIGHQUAL);
        break;
    }
}
} // namespace

bool DecodeLevel(ImageFormat format, const uint8_t* bits, size_t size, uint32_t width, uint32_t height,
                 std::vector<uint8_t>& rgba)
{
    const ImageFormatInfo* info = FindImageFormat(format);
    // Checked before rgba is touched, so a failure leaves the caller's buffer as it was. Surplus
    // bytes are allowed.
    if (!info || size < LevelBytes(format, width, height))
        return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    const size_t rowBytes = RowBytes(format, width);
    if (info->blockBytes == 0)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            const uint8_t* row = bits + y * rowBytes;
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint32_t pixel = ReadWord(row + x * info->bytesPerPixel, info->bytesPerPixel);
                uint8_t* out = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
                out[0] = ExpandChannel(pixel, info->redMask);
                out[1] = ExpandChannel(pixel, info->greenMask);
                out[2] = ExpandChannel(pixel, info->blueMask);
                out[3] = ExpandChannel(pixel, info->alphaMask);
            }
        }
        return true;
    }
    std::array<uint8_t, 64> texels;
    for (uint32_t by = 0; by < StoredRows(format, height); ++by)
    {
        for (uint32_t bx = 0; bx * 4 < width; ++bx)
        {
            DecodeBlock(format, bits + by * rowBytes + bx * info->blockBytes, texels.data());
            // Texels beyond the right or bottom edge are dropped: at width 5 the second block
            // supplies only its first column.
            for (uint32_t ty = 0; ty < 4 && by * 4 + ty < height; ++ty)
            {
                for (uint32_t tx = 0; tx < 4 && bx * 4 + tx < width; ++tx)
                {
                    // At width 5, block column 1 and its third row give pixel 2 * 5 + 4 = 14, byte
                    // 56.
                    const size_t target = (static_cast<size_t>(by * 4 + ty) * width + bx * 4 + tx) * 4;
                    std::memcpy(rgba.data() + target, texels.data() + (ty * 4 + tx) * 4, 4);
                }
            }
        }
    }
    return true;
}

// rgba must hold width * height * 4 bytes, since no length is passed to check. It must not point
// into bits, which is reallocated or cleared before the pixels are read.
bool EncodeLevel(ImageFormat format, const uint8_t* rgba, uint32_t width, uint32_t height,
                 std::vector<uint8_t>& bits)
{
    const ImageFormatInfo* info = FindImageFormat(format);
    if (!info)
        return false;
    bits.assign(LevelBytes(format, width, height), 0);
    const size_t rowBytes = RowBytes(format, width);
    if (info->blockBytes == 0)
    {
        // Unused bits of the X formats are set, as the hardware formats leave them.
        const uint32_t allBits =
            info->bytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * info->bytesPerPixel)) - 1;
        // For X1R5G5B5 the masks cover 7FFF, leaving 8000 to be set; formats whose masks fill the
        // word get 0. Four-byte pixels are treated apart above because shifting a 32-bit value by
        // 32 is undefined.
        const uint32_t unused =
            allBits & ~(info->alphaMask | info->redMask | info->greenMask | info->blueMask);
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t* in = rgba + (static_cast<size_t>(y) * width + x) * 4;
                const uint32_t pixel =
                    PackChannel(in[0], info->redMask) | PackChannel(in[1], info->greenMask) |
                    PackChannel(in[2], info->blueMask) | PackChannel(in[3], info->alphaMask) | unused;
                WriteWord(bits.data() + y * rowBytes + x * info->bytesPerPixel, info->bytesPerPixel, pixel);
            }
        }
        return true;
    }
    // Edge blocks repeat the last row and column, so partial blocks keep their colours.
    std::array<uint8_t, 64> texels;
    for (uint32_t by = 0; by < StoredRows(format, height); ++by)
    {
        for (uint32_t bx = 0; bx * 4 < width; ++bx)
        {
            for (uint32_t ty = 0; ty < 4; ++ty)
            {
                for (uint32_t tx = 0; tx < 4; ++tx)
                {
                    // At width 5 all four columns of the second block read x = 4. The subtractions
                    // cannot wrap, as a zero width or height never enters these loops.
                    const uint32_t x = std::min(bx * 4 + tx, width - 1);
                    const uint32_t y = std::min(by * 4 + ty, height - 1);
                    std::memcpy(texels.data() + (ty * 4 + tx) * 4,
                                rgba + (static_cast<size_t>(y) * width + x) * 4, 4);
                }
            }
            EncodeBlock(format, texels.data(), bits.data() + by * rowBytes + bx * info->blockBytes);
        }
    }
    return true;
}
} // namespace Platform
