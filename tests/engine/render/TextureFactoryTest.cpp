/*
 * Tests the texture factory end to end: small images are encoded in memory, packed into an archive
 * in a temporary folder, mounted through the file system and loaded onto a real device. SetUp
 * builds that chain in order, because the factory finds files through the global root and belongs
 * to the kernel that opening the window creates. The tests then check loading, conversion, image
 * information, size accounting and saving, one of them by drawing the textures into a grid and
 * comparing it with a golden image.
 */
#include "engine/render/TextureFactory.h"
#include "core/VFS.h"
#include "engine/render/D3D9_Texture.h"
#include "game/Root.h"
#include "platform/image/DdsFile.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"
#include "tests/core/TempFolder.h"
#include "tests/core/VFSTestArchives.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Platform::ImageFormat;
using Platform::ImageLevels;

// Gives a grid of 4 x 4 cells of 32 pixels, enough for the 14 textures drawn: twelve files, one
// converted and one dynamic.
constexpr int kWindow = 128;
constexpr uint32_t kImage = 8;

// 8 x 8 RGBA in four quadrants: opaque red, half-transparent green, opaque blue, clear white.
std::vector<uint8_t> QuadrantPixels()
{
    // The index adds 1 for the right half and 2 for the lower half: red top left, green top right,
    // blue bottom left, white bottom right. Each quadrant is 4 x 4 texels, exactly one DXT block,
    // so no block mixes colours.
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    std::vector<uint8_t> rgba(kImage * kImage * 4);
    for (uint32_t y = 0; y < kImage; ++y)
        for (uint32_t x = 0; x < kImage; ++x)
            std::memcpy(&rgba[(y * kImage + x) * 4],
                        colours[(x >= kImage / 2 ? 1 : 0) + (y >= kImage / 2 ? 2 : 0)], 4);
    return rgba;
}

// Archive entries hold their contents as strings; building from the range keeps zero bytes that a
// C string would stop at.
std::string ToString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The file bytes of the quadrant image in a format and file kind.
std::string ImageFileBytes(ImageFormat format, Platform::ImageFileFormat kind, uint32_t levels = 1)
{
    // The pixels are first encoded as a one-level ARGB image, then converted to the wanted format
    // and level count, then written as a file. A level count of 0 asks for the whole chain, as the
    // mips file below uses.
    const std::vector<uint8_t> rgba = QuadrantPixels();
    ImageLevels source;
    source.format = ImageFormat::A8R8G8B8;
    source.width = source.height = kImage;
    source.levels.resize(1);
    Platform::EncodeLevel(source.format, rgba.data(), kImage, kImage, source.levels[0]);
    ImageLevels image;
    EXPECT_TRUE(Platform::ConvertImage(source, kImage, kImage, levels, format, image));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Platform::WriteImageFile(kind, image, bytes));
    return ToString(bytes);
}

struct TextureFile
{
    const char* name;
    ImageFormat format;
    Platform::ImageFileFormat kind;
};

// Every format the game loads, all inside one archive.
const TextureFile kFiles[] = {
    {"argb8888.dds", ImageFormat::A8R8G8B8, Platform::ImageFileFormat::Dds},
    {"xrgb8888.dds", ImageFormat::X8R8G8B8, Platform::ImageFileFormat::Dds},
    {"rgb888.dds", ImageFormat::R8G8B8, Platform::ImageFileFormat::Dds},
    {"rgb565.dds", ImageFormat::R5G6B5, Platform::ImageFileFormat::Dds},
    {"argb1555.dds", ImageFormat::A1R5G5B5, Platform::ImageFileFormat::Dds},
    {"argb4444.dds", ImageFormat::A4R4G4B4, Platform::ImageFileFormat::Dds},
    {"dxt1.dds", ImageFormat::DXT1, Platform::ImageFileFormat::Dds},
    {"dxt3.dds", ImageFormat::DXT3, Platform::ImageFileFormat::Dds},
    {"dxt5.dds", ImageFormat::DXT5, Platform::ImageFileFormat::Dds},
    {"picture.png", ImageFormat::A8R8G8B8, Platform::ImageFileFormat::Png},
    {"picture.bmp", ImageFormat::A8R8G8B8, Platform::ImageFileFormat::Bmp},
    {"picture.jpg", ImageFormat::A8R8G8B8, Platform::ImageFileFormat::Jpg},
};

class TextureFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ArchiveEntries entries;
        for (const TextureFile& file : kFiles)
            entries.emplace_back(std::string("texture/") + file.name, ImageFileBytes(file.format, file.kind));
        entries.emplace_back("texture/mips.dds",
                             ImageFileBytes(ImageFormat::DXT1, Platform::ImageFileFormat::Dds, 0));
        // The whole file has a 128-byte DDS header and four 16-byte blocks, 192 bytes in all.
        // Cutting at 150 keeps the header intact but only 22 bytes of pixels, so the failure has
        // to come from the missing data.
        entries.emplace_back(
            "texture/truncated.dds",
            ImageFileBytes(ImageFormat::DXT5, Platform::ImageFileFormat::Dds).substr(0, 150));
        std::filesystem::create_directories(m_folder.Path() / "DATA");
        TestArchives::WriteBytes(m_folder / "DATA/TEXTURES.DAT", TestArchives::MakeZip(entries));
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
        // The factory reads its files through the root's file system.
        m_root.SetVFS(m_vfs.get());
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed. GoogleTest runs TearDown even when an assertion in SetUp fails.
        g_Root = &m_root;
        ASSERT_TRUE(f.Open(kWindow, kWindow));
        // Borrowed from the kernel, so it is valid only while the fixture's kernel lives.
        m_factory = f.kernel->GetTextureFactory();
        ASSERT_NE(m_factory, nullptr);
    }
    void TearDown() override { g_Root = nullptr; }

    void DrawAt(Texture* texture, int cell)
    {
        // Cells fill row by row with a 2-pixel margin: cell 5 is column 1, row 1 and starts at 34.
        // Direct3D 9 puts pixel centres on whole coordinates, so half a pixel is subtracted to
        // line the quad's edges up with pixel edges.
        const float x0 = static_cast<float>(cell % 4 * 32 + 2) - 0.5f;
        const float y0 = static_cast<float>(cell / 4 * 32 + 2) - 0.5f;
        const float x1 = x0 + 28, y1 = y0 + 28;
        // Positions are already in screen space, hence rhw is 1. The member order has to match the
        // vertex format given to the draw call, with a stride of 28 bytes.
        struct Vertex
        {
            float x, y, z, rhw;
            uint32_t color;
            float u, v;
        };
        const Vertex quad[] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                               {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1}, {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                               {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0}, {x1, y1, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        EXPECT_TRUE(f.Device().SetTexture(0, texture));
        EXPECT_TRUE(f.Device().DrawPrimitiveUP(PRIMITIVE_TRIANGLELIST, 5, sizeof(Vertex), quad, 6));
    }

    // Members are destroyed in reverse order: the device goes first, then the root, then the file
    // system the root points to, and finally the folder holding the archive.
    TempFolder m_folder;
    std::unique_ptr<VFS> m_vfs;
    Root m_root;
    RenderFixture f;
    TextureFactory* m_factory = nullptr;
};

TEST_F(TextureFactoryTest, GoldenEveryFormatFromAnArchive)
{
    RenderDevice& d = f.Device();
    d.SetLighting(false);
    d.SetZEnable(ZB_OFF);
    d.SetCullMode(CULL_NONE);
    d.SetAlphaBlendEnable(true);
    // Blending over grey makes alpha visible: the clear quadrant shows the background and the
    // green one mixes with it, while formats without alpha draw both opaque. Point filtering keeps
    // texel edges sharp for the comparison.
    d.SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0);
    d.SetMagFilter(0, TEXF_POINT);
    d.SetMinFilter(0, TEXF_POINT);
    d.Clear(0xFF404040);
    std::vector<std::unique_ptr<Texture>> textures;
    int cell = 0;
    for (const TextureFile& file : kFiles)
    {
        SCOPED_TRACE(file.name);
        // The upper-case folder and backslash differ from the entry's lower-case name and slash on
        // purpose, so each load also checks that the lookup ignores both.
        textures.emplace_back(m_factory->LoadTexture((std::string("TEXTURE\\") + file.name).c_str()));
        ASSERT_NE(textures.back(), nullptr);
        EXPECT_EQ(textures.back()->GetDescription().width, static_cast<int>(kImage));
        DrawAt(textures.back().get(), cell++);
    }
    // A DXT5 file converted to the 16-bit format of fonts and cursors.
    TextureDesc desc;
    // Only the format is requested; the other fields keep their defaults.
    desc.format = PIXELFORMAT_ARGB_4444;
    textures.emplace_back(m_factory->LoadTextureEx("texture/dxt5.dds", desc));
    ASSERT_NE(textures.back(), nullptr);
    EXPECT_EQ(textures.back()->GetDescription().format, PIXELFORMAT_ARGB_4444);
    DrawAt(textures.back().get(), cell++);
    // A dynamic texture written through a lock: a diagonal split of yellow and cyan.
    textures.emplace_back(m_factory->CreateTexture(16, 16, PIXELFORMAT_XRGB_8888));
    Texture* dynamic = textures.back().get();
    ASSERT_NE(dynamic, nullptr);
    ASSERT_TRUE(dynamic->Lock(LOCK_WRITE));
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            // Yellow lies above the diagonal, cyan on and below it. Rows are stepped by the locked
            // pitch, which may be larger than the 64 bytes of 16 texels.
            const uint32_t texel = x > y ? 0xFFFFFF00u : 0xFF00FFFFu;
            std::memcpy(static_cast<uint8_t*>(dynamic->GetLockedBits()) + y * dynamic->GetLockedPitch() +
                            x * 4,
                        &texel, 4);
        }
    }
    ASSERT_TRUE(dynamic->Unlock());
    DrawAt(dynamic, cell++);
    EXPECT_TRUE(MatchesGolden(f, "texture_formats"));
    // Unbinds the last texture drawn while it still exists, since the textures are released at the
    // end of this scope.
    d.UnsetTexture(0);
}

TEST_F(TextureFactoryTest, ImageInformationComesThroughTheArchive)
{
    TextureDesc desc;
    ASSERT_TRUE(m_factory->GetImageInfo("TEXTURE/MIPS.DDS", desc));
    EXPECT_EQ(desc.width, 8);
    // The full chain of an 8 x 8 image is 8, 4, 2 and 1.
    EXPECT_EQ(desc.mipLevels, 4);
    EXPECT_EQ(desc.format, PIXELFORMAT_DXT1);
    EXPECT_EQ(desc.pool, POOL_MANAGED);
    ASSERT_TRUE(m_factory->GetImageInfo("texture/picture.png", desc));
    EXPECT_EQ(desc.format, PIXELFORMAT_ARGB_8888);
    // The header is complete in the first 150 bytes, yet the query still fails.
    EXPECT_FALSE(m_factory->GetImageInfo("texture/truncated.dds", desc));
    EXPECT_FALSE(m_factory->GetImageInfo("texture/missing.dds", desc));
}

TEST_F(TextureFactoryTest, LoadingScalesConvertsAndRefusesBadFiles)
{
    TextureDesc desc;
    desc.width = desc.height = 4;
    // -1 asks for the full chain, which from 4 x 4 is 4, 2 and 1: three levels.
    desc.mipLevels = -1;
    std::unique_ptr<Texture> small(m_factory->LoadTextureEx("texture/argb8888.dds", desc));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetDescription().width, 4);
    EXPECT_EQ(small->GetDescription().mipLevels, 3);
    // The detail level's halving keeps each quadrant's colour.
    ASSERT_TRUE(small->Lock(LOCK_READONLY));
    uint32_t texel;
    // Reads the first texel of the bottom row, in the lower left quadrant, so opaque blue is
    // expected in ARGB order.
    std::memcpy(&texel, static_cast<uint8_t*>(small->GetLockedBits()) + small->GetLockedPitch() * 3, 4);
    EXPECT_EQ(texel, 0xFF0000FFu);
    EXPECT_TRUE(small->Unlock());

    // Resetting drops the size and level requests, leaving the pool as the only field changed.
    // That pool must be refused both when loading and when creating.
    desc = TextureDesc();
    desc.pool = 3;
    EXPECT_EQ(m_factory->LoadTextureEx("texture/argb8888.dds", desc), nullptr);
    EXPECT_EQ(m_factory->CreateTextureEx(desc), nullptr);
    EXPECT_EQ(m_factory->LoadTexture("texture/truncated.dds"), nullptr);
    EXPECT_EQ(m_factory->LoadTexture("texture/missing.dds"), nullptr);
}

TEST_F(TextureFactoryTest, DxtSizeCountsEveryLevel)
{
    TextureDesc desc;
    desc.width = desc.height = 256;
    desc.mipLevels = 9;
    desc.format = PIXELFORMAT_DXT1;
    std::unique_ptr<Texture> texture(m_factory->CreateTextureEx(desc));
    ASSERT_NE(texture, nullptr);
    // The nine levels hold 87381 texels, and at half a byte each that rounds down to 43690. The 2
    // x 2 and 1 x 1 levels are thus not counted as whole 8-byte blocks, which would give 43704.
    EXPECT_EQ(texture->GetByteSize(), 43690u);
}

TEST_F(TextureFactoryTest, SavesByTheExtensionInAnyCase)
{
    std::unique_ptr<Texture> texture(m_factory->LoadTexture("texture/dxt5.dds"));
    ASSERT_NE(texture, nullptr);
    const std::string png = m_folder / "saved.png";
    // The last argument chooses the file kind. The source is block-compressed, so saving it as PNG
    // also has to decode it; reading the file back confirms a valid image of the original width.
    ASSERT_TRUE(m_factory->SaveTextureToFile(texture.get(), png.c_str(), "png"));
    const std::string bytes = m_folder.ReadFile("saved.png");
    Platform::ImageLevels image;
    ASSERT_TRUE(Platform::ReadImageFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image));
    EXPECT_EQ(image.width, kImage);
    // An unsupported kind must be refused without leaving an empty or partial file behind.
    EXPECT_FALSE(m_factory->SaveTextureToFile(texture.get(), (m_folder / "saved.tga").c_str(), "tga"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "saved.tga"));
}
} // namespace
