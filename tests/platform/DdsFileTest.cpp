/*
 * Builds DDS files in memory, reads them back and checks that damaged or unsuitable ones are
 * refused. MakeImage fills a mip chain with a byte pattern, WriteDds turns it into file bytes, and
 * the tests read those either as they are or after Put32 has overwritten a header field. Offsets
 * given to Put32 count from the start of the file, so they include the four bytes of the magic.
 */
#include "platform/image/DdsFile.h"
#include "platform/image/PixelCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace Platform;

namespace
{
// An image of the format whose levels hold distinct bytes, so a misplaced level shows.
ImageLevels MakeImage(ImageFormat format, uint32_t width, uint32_t height, uint32_t levels)
{
    ImageLevels image;
    image.format = format;
    image.width = width;
    image.height = height;
    for (uint32_t level = 0; level < levels; ++level)
    {
        std::vector<uint8_t> bits(LevelBytes(format, MipSize(width, level), MipSize(height, level)));
        // The pattern makes level 0 start 0, 7, 14 and level 1 start 31, 38, 45.
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<uint8_t>(i * 7 + level * 31);
        image.levels.push_back(bits);
    }
    return image;
}

// Overwrites four bytes in place, low byte first as the DDS header stores its numbers: 0x200 |
// 0xFC00 becomes 00 FE 00 00. The vector does not grow, so offset + 4 must lie within it.
void Put32(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(DdsFile, EveryFormatRoundTripsWithItsLevels)
{
    const ImageFormat formats[] = {ImageFormat::A8R8G8B8, ImageFormat::X8R8G8B8, ImageFormat::R8G8B8,
                                   ImageFormat::R5G6B5,   ImageFormat::X1R5G5B5, ImageFormat::A1R5G5B5,
                                   ImageFormat::A4R4G4B4, ImageFormat::X4R4G4B4, ImageFormat::DXT1,
                                   ImageFormat::DXT2,     ImageFormat::DXT3,     ImageFormat::DXT4,
                                   ImageFormat::DXT5};
    for (const ImageFormat format : formats)
    {
        // For 64 x 16 these are a single level, a partial chain and the full one: 64, 32, 16, 8,
        // 4, 2, 1 on the longer side.
        for (const uint32_t levels : {1u, 4u, 7u})
        {
            SCOPED_TRACE(testing::Message() << static_cast<uint32_t>(format) << " levels " << levels);
            const ImageLevels image = MakeImage(format, 64, 16, levels);
            const std::vector<uint8_t> file = WriteDds(image);
            ASSERT_FALSE(file.empty());
            ImageFormat readFormat;
            uint32_t width, height, levelCount;
            ASSERT_TRUE(ReadDdsHeader(file.data(), file.size(), readFormat, width, height, levelCount));
            EXPECT_EQ(readFormat, format);
            EXPECT_EQ(width, 64u);
            EXPECT_EQ(height, 16u);
            EXPECT_EQ(levelCount, levels);
            ImageLevels read;
            ASSERT_TRUE(ReadDds(file.data(), file.size(), read));
            EXPECT_EQ(read.levels, image.levels);
        }
    }
}

TEST(DdsFile, RefusesBadFiles)
{
    // The levels take 256, 64 and 16 bytes after a 128-byte header, so losing one byte already
    // cuts the last level.
    const std::vector<uint8_t> good = WriteDds(MakeImage(ImageFormat::DXT5, 16, 16, 3));
    ASSERT_FALSE(good.empty());
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case starts from a file that is otherwise good, so a refusal comes from its own damage.
    // A 16 x 16 image has at most five levels: a count of 6 is impossible, while 5 is possible but
    // needs two more 16-byte blocks than the file holds.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"header cut", [](std::vector<uint8_t>& f) { f.resize(127); }},
        {"last level cut", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"wrong header size", [](std::vector<uint8_t>& f) { Put32(f, 4, 100); }},
        {"zero width", [](std::vector<uint8_t>& f) { Put32(f, 16, 0); }},
        {"huge height", [](std::vector<uint8_t>& f) { Put32(f, 12, 0x80000000u); }},
        {"width beyond the data", [](std::vector<uint8_t>& f) { Put32(f, 16, 1024); }},
        {"more levels than the chain", [](std::vector<uint8_t>& f) { Put32(f, 28, 6); }},
        {"levels beyond the data", [](std::vector<uint8_t>& f) { Put32(f, 28, 5); }},
        {"unknown four-character code", [](std::vector<uint8_t>& f) { Put32(f, 84, 0x30315844); }},
        {"cube map", [](std::vector<uint8_t>& f) { Put32(f, 112, 0x200 | 0xFC00); }},
        {"volume", [](std::vector<uint8_t>& f) { Put32(f, 112, 0x200000); }},
        {"neither code nor masks", [](std::vector<uint8_t>& f) { Put32(f, 80, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        c.damage(file);
        ImageLevels image;
        // A marker value: a refused read must leave the caller's image as it was.
        image.width = 99;
        EXPECT_FALSE(ReadDds(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 99u);
    }
}

TEST(DdsFile, RefusesUnknownChannelMasks)
{
    std::vector<uint8_t> file = WriteDds(MakeImage(ImageFormat::A8R8G8B8, 4, 4, 1));
    // Green and alpha masks stay as written, so only the channel order makes the layout unknown.
    Put32(file, 92, 0x000000FF); // red and blue swapped: a layout the device does not have
    Put32(file, 100, 0x00FF0000);
    ImageLevels image;
    EXPECT_FALSE(ReadDds(file.data(), file.size(), image));
}

TEST(DdsFile, AlphaMaskCountsOnlyWithItsFlag)
{
    // Writers often leave the alpha mask filled in for opaque images.
    std::vector<uint8_t> file = WriteDds(MakeImage(ImageFormat::X8R8G8B8, 4, 4, 1));
    // The flags at offset 80 are left alone, so the mask alone must not turn the format into
    // A8R8G8B8.
    Put32(file, 104, 0xFF000000);
    ImageLevels image;
    ASSERT_TRUE(ReadDds(file.data(), file.size(), image));
    EXPECT_EQ(image.format, ImageFormat::X8R8G8B8);
}

TEST(DdsFile, WriterRefusesLevelsThatDoNotFit)
{
    ImageLevels image = MakeImage(ImageFormat::R5G6B5, 8, 8, 2);
    // Level 1 is 4 x 4 at two bytes a pixel, 32 bytes, and now has 31. The writer reports failure
    // by an empty file, also for an image with no levels.
    image.levels[1].pop_back();
    EXPECT_TRUE(WriteDds(image).empty());
    EXPECT_TRUE(WriteDds(MakeImage(ImageFormat::R5G6B5, 8, 8, 0)).empty());
}
} // namespace
