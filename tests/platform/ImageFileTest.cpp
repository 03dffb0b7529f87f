#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace Platform;

namespace
{
using Rgba = std::array<uint8_t, 4>;

// width x height RGBA pixels in four quadrants of the colours given.
std::vector<uint8_t> Quadrants(uint32_t width, uint32_t height, const std::array<Rgba, 4>& colours)
{
    std::vector<uint8_t> rgba(width * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const Rgba& c = colours[(x * 2 >= width ? 1 : 0) + (y * 2 >= height ? 2 : 0)];
            std::copy(c.begin(), c.end(), rgba.begin() + (y * width + x) * 4);
        }
    }
    return rgba;
}

ImageLevels Argb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    ImageLevels image;
    image.format = ImageFormat::A8R8G8B8;
    image.width = width;
    image.height = height;
    image.levels.resize(1);
    EncodeLevel(image.format, rgba.data(), width, height, image.levels[0]);
    return image;
}

Rgba PixelAt(const ImageLevels& image, uint32_t level, uint32_t x, uint32_t y)
{
    std::vector<uint8_t> rgba;
    const uint32_t width = MipSize(image.width, level);
    EXPECT_TRUE(DecodeLevel(image.format, image.levels[level].data(), image.levels[level].size(), width,
                            MipSize(image.height, level), rgba));
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

const std::array<Rgba, 4> kColours = {
    {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}}};

TEST(ImageFile, PictureFormatsReadBackTheirPixels)
{
    const std::vector<uint8_t> rgba = Quadrants(8, 4, kColours);
    const ImageLevels image = Argb(8, 4, rgba);
    struct Case
    {
        ImageFileFormat format;
        int tolerance;
        bool keepsAlpha;
    };
    for (const Case& c : {Case{ImageFileFormat::Png, 0, true}, Case{ImageFileFormat::Bmp, 0, true},
                          Case{ImageFileFormat::Jpg, 40, false}, Case{ImageFileFormat::Dds, 0, true}})
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteImageFile(c.format, image, file));
        ImageFileInfo info;
        ASSERT_TRUE(ReadImageFileInfo(file.data(), file.size(), info));
        EXPECT_EQ(info.fileFormat, c.format);
        EXPECT_EQ(info.width, 8u);
        EXPECT_EQ(info.height, 4u);
        EXPECT_EQ(info.levels, 1u);
        ImageLevels read;
        ASSERT_TRUE(ReadImageFile(file.data(), file.size(), read));
        EXPECT_EQ(read.format, c.keepsAlpha ? ImageFormat::A8R8G8B8 : ImageFormat::X8R8G8B8);
        EXPECT_EQ(info.format, read.format);
        const Rgba topRight = PixelAt(read, 0, 7, 0);
        EXPECT_NEAR(topRight[0], 0, c.tolerance);
        EXPECT_NEAR(topRight[1], 255, c.tolerance);
        EXPECT_EQ(topRight[3], c.keepsAlpha ? 128 : 255);
    }
}

TEST(ImageFile, ReadsTargaAndRefusesToWriteIt)
{
    const std::vector<uint8_t> rgba = Quadrants(4, 4, kColours);
    std::vector<uint8_t> file;
    ASSERT_TRUE(stbi_write_tga_to_func(Append, &file, 4, 4, 4, rgba.data()));
    ImageLevels read;
    ASSERT_TRUE(ReadImageFile(file.data(), file.size(), read));
    EXPECT_EQ(PixelAt(read, 0, 0, 3), (Rgba{0, 0, 255, 255}));
    std::vector<uint8_t> out;
    EXPECT_FALSE(WriteImageFile(ImageFileFormat::Tga, read, out));
}

TEST(ImageFile, RefusesGarbage)
{
    const std::vector<uint8_t> garbage = {'B', 'M', 1, 2, 3};
    ImageFileInfo info;
    ImageLevels image;
    EXPECT_FALSE(ReadImageFileInfo(garbage.data(), garbage.size(), info));
    EXPECT_FALSE(ReadImageFile(garbage.data(), garbage.size(), image));
    EXPECT_FALSE(ReadImageFile(nullptr, 0, image));
}

TEST(ImageFile, RefusesAJpegHuffmanTableOfMoreCodesThanATableHolds)
{
    // The picture decoder stores a table's codes in room for 256 and would write past it.
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(WriteImageFile(ImageFileFormat::Jpg, Argb(8, 4, Quadrants(8, 4, kColours)), jpeg));
    // One AC table (class 1, id 3) of 255 codes of 9 bits and 255 of 10 bits: 510 codes.
    std::vector<uint8_t> segment = {0xFF, 0xC4, 0x02, 0x11, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
    segment.resize(segment.size() + 6 + 510);
    // Before the frame, after the image data, where the decoder still reads tables, and in a file
    // whose start-of-image marker has a fill byte before it, which the decoder takes as a JPEG too.
    struct Case
    {
        size_t at;
        bool fill;
    };
    for (const Case c : {Case{2, false}, Case{jpeg.size() - 2, false}, Case{2, true}})
    {
        SCOPED_TRACE(testing::Message() << c.at << (c.fill ? " after a fill byte" : ""));
        std::vector<uint8_t> file = jpeg;
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(c.at), segment.begin(), segment.end());
        if (c.fill)
            file.insert(file.begin(), 0xFF);
        ImageFileInfo info;
        ImageLevels image;
        EXPECT_FALSE(ReadImageFileInfo(file.data(), file.size(), info));
        EXPECT_FALSE(ReadImageFile(file.data(), file.size(), image));
    }
}

// A file of the format with the picture, as the writers make it.
std::vector<uint8_t> Written(ImageFileFormat format, uint32_t width, uint32_t height,
                             const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> file;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (format == ImageFileFormat::Tga)
        EXPECT_TRUE(stbi_write_tga_to_func(Append, &file, w, h, 4, rgba.data()));
    else
        EXPECT_TRUE(WriteImageFile(format, Argb(width, height, rgba), file));
    return file;
}

void PutBig16(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    file[at] = static_cast<uint8_t>(value >> 8);
    file[at + 1] = static_cast<uint8_t>(value);
}

void PutBig32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    PutBig16(file, at, value >> 16);
    PutBig16(file, at + 2, value);
}

void PutLittle32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A header of 18 bytes and nine bytes of pixels: 27 bytes that declare 1284 x 8736 pixels.
std::vector<uint8_t> DamagedTarga(uint8_t imageType)
{
    std::vector<uint8_t> file = {0, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x05, 0x20, 0x22, 24, 0};
    file.resize(27, 0x7F);
    return file;
}

TEST(ImageFile, RefusesAFileTooShortForThePixelsItsHeaderDeclares)
{
    // The decoder fills a short file with zeros: each of these would make an image of hundreds of
    // megabytes out of a few bytes.
    const std::vector<uint8_t> small = Written(ImageFileFormat::Png, 8, 4, Quadrants(8, 4, kColours));
    std::vector<uint8_t> png = small;
    PutBig32(png, 16, 12000); // IHDR width
    PutBig32(png, 20, 12000); // IHDR height
    std::vector<uint8_t> bmp = Written(ImageFileFormat::Bmp, 8, 4, Quadrants(8, 4, kColours));
    PutLittle32(bmp, 22, 9000); // height
    std::vector<uint8_t> jpeg = Written(ImageFileFormat::Jpg, 8, 4, Quadrants(8, 4, kColours));
    for (size_t at = 2; at + 8 < jpeg.size(); ++at)
    {
        // The frame header: length, precision, height and width.
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2))
        {
            PutBig16(jpeg, at + 5, 12000);
            PutBig16(jpeg, at + 7, 12000);
            break;
        }
    }
    // Formats the decoder knows but no game file is, with pictures they need no bytes for.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3E, 0x80, 0x3E, 0, 0, 0};
    const std::string pnm = "P5\n12000 12000\n255\n";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {{"raw TGA", DamagedTarga(2)},
                 {"run-length TGA", DamagedTarga(10)},
                 {"BMP", bmp},
                 {"PNG", png},
                 {"JPEG", jpeg},
                 {"GIF", gif},
                 {"PNM", std::vector<uint8_t>(pnm.begin(), pnm.end())}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageFileInfo info;
        ImageLevels image;
        EXPECT_FALSE(ReadImageFileInfo(c.file.data(), c.file.size(), info));
        EXPECT_FALSE(ReadImageFile(c.file.data(), c.file.size(), image));
    }
}

TEST(ImageFile, ReadsBigPicturesOfOneColourInSmallFiles)
{
    // The bound on a file's pixels is what its coding can hold, not what a typical picture takes.
    const std::vector<uint8_t> rgba =
        Quadrants(1024, 512, {{{9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}, {9, 9, 9, 255}}});
    for (ImageFileFormat format : {ImageFileFormat::Tga, ImageFileFormat::Png, ImageFileFormat::Jpg})
    {
        SCOPED_TRACE(static_cast<int>(format));
        const std::vector<uint8_t> file = Written(format, 1024, 512, rgba);
        ImageLevels image;
        ASSERT_TRUE(ReadImageFile(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 1024u);
        EXPECT_EQ(image.height, 512u);
    }
}

TEST(ImageFile, ConvertingHalvesByBoxFilterAndBuildsTheChain)
{
    // A 1-pixel checker averages to grey at any reduced size.
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (size_t i = 0; i < 256 * 256; ++i)
    {
        const uint8_t v = ((i % 256) + (i / 256)) % 2 ? 255 : 0;
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
        rgba[i * 4 + 3] = 255;
    }
    ImageLevels small;
    ASSERT_TRUE(ConvertImage(Argb(256, 256, rgba), 32, 32, 0, ImageFormat::A8R8G8B8, small));
    EXPECT_EQ(small.width, 32u);
    ASSERT_EQ(small.levels.size(), 6u);
    for (uint32_t level : {0u, 5u})
    {
        const Rgba p = PixelAt(small, level, 0, 0);
        EXPECT_NEAR(p[0], 128, 1);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageFile, ConvertingKeepsAuthoredLevelsAndConvertsFormats)
{
    const ImageLevels source = Argb(4, 4, Quadrants(4, 4, kColours));
    ImageLevels withChain;
    ASSERT_TRUE(ConvertImage(source, 4, 4, 0, ImageFormat::A8R8G8B8, withChain));
    // An authored second level that is no average of the first.
    EncodeLevel(ImageFormat::A8R8G8B8,
                Quadrants(2, 2, {{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}}).data(), 2, 2,
                withChain.levels[1]);
    withChain.levels.pop_back();

    ImageLevels converted;
    ASSERT_TRUE(ConvertImage(withChain, 4, 4, 3, ImageFormat::A4R4G4B4, converted));
    EXPECT_EQ(converted.format, ImageFormat::A4R4G4B4);
    ASSERT_EQ(converted.levels.size(), 3u);
    EXPECT_EQ(PixelAt(converted, 0, 3, 0), (Rgba{0, 255, 0, 136}));
    // The authored level is converted, the missing last one made from it.
    EXPECT_EQ(PixelAt(converted, 1, 0, 0), (Rgba{17, 17, 17, 17}));
    EXPECT_EQ(PixelAt(converted, 2, 0, 0), (Rgba{17, 17, 17, 17}));

    ImageLevels kept;
    ASSERT_TRUE(ConvertImage(withChain, 4, 4, 2, ImageFormat::A8R8G8B8, kept));
    EXPECT_EQ(kept.levels, (std::vector<std::vector<uint8_t>>{withChain.levels[0], withChain.levels[1]}));

    ImageLevels bad;
    EXPECT_FALSE(ConvertImage(source, 0, 4, 1, ImageFormat::A8R8G8B8, bad));
    EXPECT_FALSE(ConvertImage(source, 4, 4, 1, ImageFormat::Unknown, bad));
}
} // namespace
