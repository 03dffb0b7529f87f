/*
 * Checks the pixel codec against values worked out by hand. Uncompressed formats are encoded from
 * one RGBA pixel, compared as a stored word and decoded again; DXT blocks are built bit by bit and
 * decoded, so an error shared by encoder and decoder cannot hide. A further test sends an image
 * through the DXT encoder and allows for its losses. The rest covers refused input and the size
 * arithmetic.
 */
#include "platform/image/PixelCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace Platform;

namespace
{
using Rgba = std::array<uint8_t, 4>;

// The index counts pixels row by row, not bytes, in tightly packed RGBA.
Rgba Texel(const std::vector<uint8_t>& rgba, size_t index)
{
    return {rgba[index * 4], rgba[index * 4 + 1], rgba[index * 4 + 2], rgba[index * 4 + 3]};
}

// Input and decoded differ where a format has fewer bits. In A4R4G4B4 channels round to the
// nearest multiple of 17: blue 9 is stored as 1 and read back as 17. With one alpha bit, 200
// becomes opaque and 100 transparent.
struct WordCase
{
    ImageFormat format;
    Rgba input;
    // Unused X bits are expected as ones, so opaque red in X1R5G5B5 is 0xFC00 and not 0x7C00.
    uint32_t stored;
    Rgba decoded;
};

// Every uncompressed format: the stored word of one pixel and what reading it gives back.
const WordCase kWordCases[] = {
    {ImageFormat::A8R8G8B8, {0x12, 0x34, 0x56, 0x78}, 0x78123456, {0x12, 0x34, 0x56, 0x78}},
    {ImageFormat::X8R8G8B8, {0x12, 0x34, 0x56, 0x78}, 0xFF123456, {0x12, 0x34, 0x56, 255}},
    {ImageFormat::R8G8B8, {0x12, 0x34, 0x56, 0x78}, 0x123456, {0x12, 0x34, 0x56, 255}},
    {ImageFormat::R5G6B5, {255, 130, 8, 0}, 0xFC01, {255, 130, 8, 255}},
    {ImageFormat::X1R5G5B5, {255, 0, 0, 0}, 0xFC00, {255, 0, 0, 255}},
    {ImageFormat::A1R5G5B5, {0, 255, 0, 200}, 0x83E0, {0, 255, 0, 255}},
    {ImageFormat::A1R5G5B5, {0, 0, 255, 100}, 0x001F, {0, 0, 255, 0}},
    {ImageFormat::A4R4G4B4, {255, 136, 0, 68}, 0x4F80, {255, 136, 0, 68}},
    {ImageFormat::A4R4G4B4, {250, 130, 9, 70}, 0x4F81, {255, 136, 17, 68}},
    {ImageFormat::X4R4G4B4, {255, 136, 0, 68}, 0xFF80, {255, 136, 0, 255}},
};

TEST(PixelCodec, EncodesAndDecodesEveryUncompressedFormat)
{
    for (const WordCase& c : kWordCases)
    {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        const ImageFormatInfo* info = FindImageFormat(c.format);
        ASSERT_NE(info, nullptr);
        std::vector<uint8_t> bits;
        ASSERT_TRUE(EncodeLevel(c.format, c.input.data(), 1, 1, bits));
        ASSERT_EQ(bits.size(), info->bytesPerPixel);
        // The word is put together low byte first, which also suits the three bytes of R8G8B8.
        uint32_t word = 0;
        for (size_t i = 0; i < bits.size(); ++i)
            word |= static_cast<uint32_t>(bits[i]) << (8 * i);
        EXPECT_EQ(word, c.stored);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(DecodeLevel(c.format, bits.data(), bits.size(), 1, 1, rgba));
        EXPECT_EQ(Texel(rgba, 0), c.decoded);
    }
}

// A colour block: end points c0, c1 and the 2-bit index of each of the 16 texels.
std::array<uint8_t, 8> ColourBlock(uint16_t c0, uint16_t c1, const std::array<uint8_t, 4>& firstIndices)
{
    // The first texel takes the lowest two bits: {0, 1, 2, 3} gives 0 + 4 + 32 + 192 = 0xE4. Only
    // the first row is set; the other twelve texels keep index 0, the colour c0.
    uint32_t indices = 0;
    for (int i = 0; i < 4; ++i)
        indices |= static_cast<uint32_t>(firstIndices[i]) << (2 * i);
    return {static_cast<uint8_t>(c0),      static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(indices), static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(0),       static_cast<uint8_t>(0)};
}

TEST(PixelCodec, DecodesKnownDxtBlocks)
{
    struct Case
    {
        const char* name;
        ImageFormat format;
        std::vector<uint8_t> block;
        std::array<Rgba, 4> firstRow;
    };
    // The order of the end points selects the DXT1 mode. Here c0 is greater, so indices 2 and 3
    // are blends by thirds: red 170 with blue 85, then the reverse.
    const auto fourColour = ColourBlock(0xF800, 0x001F, {0, 1, 2, 3});
    // With c0 the smaller, index 2 is the midpoint, 127 of each, and index 3 is transparent black.
    const auto threeColour = ColourBlock(0x001F, 0xF800, {0, 1, 2, 3});
    // Four alpha bits a texel, low half of each byte first: 0, 5, 15, 10, which times 17 give 0,
    // 85, 255, 170. The eight alpha bytes come before the colour block.
    std::vector<uint8_t> dxt3 = {0x50, 0xAF, 0, 0, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), fourColour.begin(), fourColour.end());
    // Alpha end points 255 and 0, texel indices 0, 1, 2, 7 in 3-bit fields.
    const uint32_t alphaIndices = 0 | (1 << 3) | (2 << 6) | (7 << 9);
    // A first end point greater than the second gives eight steps: index 2 is 6/7 of 255, rounded
    // to 219, and index 7 is 1/7, rounded to 36.
    std::vector<uint8_t> dxt5 = {
        255, 0, static_cast<uint8_t>(alphaIndices), static_cast<uint8_t>(alphaIndices >> 8), 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), fourColour.begin(), fourColour.end());
    // The same indices with the end points swapped select the six-step mode: index 2 is 1/5 of
    // 255, which is 51, and index 7 is a fixed 255.
    std::vector<uint8_t> dxt5SixStep = {
        0, 255, static_cast<uint8_t>(alphaIndices), static_cast<uint8_t>(alphaIndices >> 8), 0, 0, 0, 0};
    dxt5SixStep.insert(dxt5SixStep.end(), fourColour.begin(), fourColour.end());
    const Case cases[] = {
        {"dxt1 four colours",
         ImageFormat::DXT1,
         {fourColour.begin(), fourColour.end()},
         {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
        {"dxt1 transparent",
         ImageFormat::DXT1,
         {threeColour.begin(), threeColour.end()},
         {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}}},
        {"dxt3 explicit alpha",
         ImageFormat::DXT3,
         dxt3,
         {{{255, 0, 0, 0}, {0, 0, 255, 85}, {170, 0, 85, 255}, {85, 0, 170, 170}}}},
        {"dxt5 eight steps",
         ImageFormat::DXT5,
         dxt5,
         {{{255, 0, 0, 255}, {0, 0, 255, 0}, {170, 0, 85, 219}, {85, 0, 170, 36}}}},
        {"dxt5 six steps",
         ImageFormat::DXT5,
         dxt5SixStep,
         {{{255, 0, 0, 0}, {0, 0, 255, 255}, {170, 0, 85, 51}, {85, 0, 170, 255}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(DecodeLevel(c.format, c.block.data(), c.block.size(), 4, 4, rgba));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Texel(rgba, i), c.firstRow[i]) << "texel " << i;
    }
}

TEST(PixelCodec, BlockFormatsKeepColoursAndAlphaThroughEncoding)
{
    // 6 x 6: partial blocks at the edges; left half opaque red, right half half-transparent
    // green, bottom row fully transparent.
    constexpr uint32_t kSize = 6;
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
    {
        for (uint32_t x = 0; x < kSize; ++x)
        {
            // The bottom row is tested first, so it is clear across both halves.
            const Rgba texel = y == kSize - 1 ? Rgba{0, 0, 0, 0}
                               : x < 3        ? Rgba{255, 0, 0, 255}
                                              : Rgba{0, 255, 0, 136};
            std::copy(texel.begin(), texel.end(), rgba.begin() + (y * kSize + x) * 4);
        }
    }
    for (const ImageFormat format : {ImageFormat::DXT1, ImageFormat::DXT3, ImageFormat::DXT5})
    {
        SCOPED_TRACE(static_cast<uint32_t>(format));
        std::vector<uint8_t> bits;
        ASSERT_TRUE(EncodeLevel(format, rgba.data(), kSize, kSize, bits));
        // 6 x 6 needs 2 x 2 blocks: 32 bytes in DXT1, 64 in the other two.
        EXPECT_EQ(bits.size(), LevelBytes(format, kSize, kSize));
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(DecodeLevel(format, bits.data(), bits.size(), kSize, kSize, decoded));
        // Texel 0 shares its block with the green column at x = 3, so the encoder has to keep two
        // colours apart there. The bounds allow an error of 8, about one step of a 5-bit channel.
        const Rgba red = Texel(decoded, 0);
        EXPECT_GE(red[0], 247);
        EXPECT_LE(red[1], 8);
        EXPECT_EQ(red[3], 255);
        const Rgba green = Texel(decoded, 4);
        EXPECT_GE(green[1], 247);
        const Rgba clear = Texel(decoded, (kSize - 1) * kSize);
        // DXT3 alpha moves in steps of 17, so a tolerance of 9 is just over half a step.
        if (format == ImageFormat::DXT1)
            EXPECT_EQ(green[3], 255) << "DXT1 alpha is one bit: 136 is opaque";
        else
            EXPECT_NEAR(green[3], 136, 9);
        EXPECT_EQ(clear[3], 0);
    }
}

TEST(PixelCodec, RefusesShortLevelsAndUnknownFormats)
{
    // One byte short of the 64 that 4 x 4 pixels need.
    const std::vector<uint8_t> bits(LevelBytes(ImageFormat::A8R8G8B8, 4, 4) - 1, 0);
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(DecodeLevel(ImageFormat::A8R8G8B8, bits.data(), bits.size(), 4, 4, rgba));
    // The buffer is longer, but the size passed is what counts: one DXT5 block needs 16 bytes.
    EXPECT_FALSE(DecodeLevel(ImageFormat::DXT5, bits.data(), 15, 4, 4, rgba));
    // There are ample bytes for one pixel, so it is the format that is refused.
    EXPECT_FALSE(DecodeLevel(ImageFormat::Unknown, bits.data(), bits.size(), 1, 1, rgba));
    EXPECT_FALSE(EncodeLevel(static_cast<ImageFormat>(99), bits.data(), 1, 1, rgba));
}

TEST(PixelCodec, SizesOfLevels)
{
    // Even a single pixel takes a whole 4 x 4 block.
    EXPECT_EQ(LevelBytes(ImageFormat::DXT1, 1, 1), 8u);
    // 5 x 9 rounds up to 2 blocks across and 3 down.
    EXPECT_EQ(LevelBytes(ImageFormat::DXT5, 5, 9), 2u * 3u * 16u);
    // Rows are packed without padding: 3 pixels of 3 bytes, twice.
    EXPECT_EQ(LevelBytes(ImageFormat::R8G8B8, 3, 2), 18u);
    // The longer side sets the count: 256 halves eight times to reach 1, which makes nine levels.
    EXPECT_EQ(FullMipCount(256, 16), 9u);
    EXPECT_EQ(FullMipCount(1, 1), 1u);
    // 16 shifted right by 6 would be 0; a side stays at least 1.
    EXPECT_EQ(MipSize(16, 6), 1u);
}
} // namespace
