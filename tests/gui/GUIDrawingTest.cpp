// GUI pictures and texts drawn on the offscreen device from the demo data tree the
// build assembles: the built fonts, text widths by size, and golden images of
// frames, mirrored, clipped, translucent and opaque pictures and highlighted text.
#include "core/VFS.h"
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/RenderDevice.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIFont.h"
#include "gui/GUITextFX.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "platform/image/DdsFile.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PixelCodec.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The back buffer's size in pixels. Every position in the two golden tests is chosen to fall
// inside it: the last picture, 70 by 30 at (230, 190), ends at (300, 220). Another size would
// change the images read back and so call for new golden files.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The build folder, which holds the demo data tree the program runs on.
std::filesystem::path BuildFolder()
{
    // The link names the running program; the first parent_path drops its file name and the second
    // the folder it lies in. A program at /build/bin/tests gives /build, so the test program has
    // to sit exactly one folder below the build folder. The link exists on Linux, and read_symlink
    // throws if it can't be read.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Runs each test on its own Root with a real file system, engine and GUI. A test builds its
// pictures or symbols, draws them between BeginScene and EndScene, and then compares what it reads
// back with a golden image.
class GUIDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root comes first because everything after it registers there, and the file system is
        // in place before the managers and the engine that are set up on top of it. The GUI
        // follows the engine's Init, and the picture names of system.def are read last, through
        // the GUI's own texture manager.
        g_Root = new Root();
        m_vfs = std::make_unique<VFS>(BuildFolder().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->AddToSearchPath(BuildFolder().c_str(), true));
        // The root gets a plain pointer while the fixture keeps ownership. The fixture is
        // destroyed after TearDown, so the file system outlives the root deleted there.
        g_Root->SetVFS(m_vfs.get());
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TextureManager>());
        m_engine = g_Root->Set(std::make_unique<Engine3D>());
        m_engine->SetInstance(this);
        m_engine->SetDisplayParams(kWidth, kHeight, 32);
        ASSERT_EQ(m_engine->Init(), 0);
        m_gui = g_Root->Set(std::make_unique<GUIApplication>());
        ASSERT_EQ(m_gui->Init(nullptr), 1);
        ASSERT_EQ(m_gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }
    void TearDown() override
    {
        // Takes down in the reverse order: the GUI lets go while the engine is still up, then the
        // engine, then the root that owns both. m_gui and m_engine point to nothing valid
        // afterwards.
        m_gui->Release();
        m_engine->Release(true);
        delete g_Root;
        g_Root = nullptr;
    }

    RenderDevice& Device() { return *m_engine->GetDevice(); }
    std::unique_ptr<GUITextureRect> Picture(const char* name)
    {
        return m_gui->GetTextureManager()->GetTextureRect(name);
    }
    std::vector<uint8_t> BackBuffer(int& width, int& height)
    {
        return ReadBack(*m_engine, width, height);
    }
    ::testing::AssertionResult MatchesGoldenImage(const char* name)
    {
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> pixels = BackBuffer(width, height);
        return MatchesGolden(pixels, width, height, name);
    }

    std::unique_ptr<VFS> m_vfs;
    // Borrowed from the root, which took ownership of both objects in SetUp.
    Engine3D* m_engine = nullptr;
    GUIApplication* m_gui = nullptr;
};

// Cell i's texels in the font picture that are not wholly transparent.
int CoveredTexels(const std::vector<uint8_t>& rgba, int width, const TexRect& cell, int textureWidth,
                  int textureHeight)
{
    // Cell edges are stored as fractions of the picture, so multiplying by its size gives back
    // texel numbers. Rounding matters because a product such as 12.9999 would be cut to 12 and
    // shift the edge by a texel. Corner 1 is the left top, corner 4 the right bottom.
    const int left = static_cast<int>(std::lround(cell.u1 * static_cast<float>(textureWidth)));
    const int right = static_cast<int>(std::lround(cell.u4 * static_cast<float>(textureWidth)));
    const int top = static_cast<int>(std::lround(cell.v1 * static_cast<float>(textureHeight)));
    const int bottom = static_cast<int>(std::lround(cell.v4 * static_cast<float>(textureHeight)));
    int covered = 0;
    // The right and bottom edges are exclusive, so neighbouring cells share no texel. Four bytes
    // make a texel, with alpha last: at width 256, texel (2, 1) has its alpha at (256 + 2) * 4 + 3
    // = 1035.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            covered += rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] > 0 ? 1 : 0;
    return covered;
}

TEST_F(GUIDrawingTest, TheBuiltFontsDrawEveryLatinAndCyrillicLetter)
{
    // In CP1251 these two letters, capital and small Ё, lie apart from the unbroken run 0xC0 to
    // 0xFF that holds the other 64.
    std::vector<int> letters = {0xA8, 0xB8};
    for (int code = 0xC0; code <= 0xFF; ++code)
        letters.push_back(code);
    for (int code = 'A'; code <= 'Z'; ++code)
    {
        letters.push_back(code);
        letters.push_back(code + ('a' - 'A'));
    }
    for (const char* name : {"middle", "system"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(BuildFolder() / "DATA" / "TEXTURE" / "FONTS" / (std::string(name) + ".fnt"),
                           std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        Platform::ImageLevels image;
        ASSERT_TRUE(Platform::ReadImageFile(bytes.data(), bytes.size(), image));
        std::vector<uint8_t> rgba;
        // Decodes the first level alone, the one whose size is the image's width and height.
        ASSERT_TRUE(Platform::DecodeLevel(image.format, image.levels[0].data(), image.levels[0].size(),
                                          image.width, image.height, rgba));
        SymbolTexture* font = Root::Find<TextureManager>()->GetFontTexture(name);
        font->Release();
        // Cells begin at character 32, so a code's cell is code - 32: 'A' (65) is cell 33 and 0xFF
        // is cell 223, the last of 224.
        ASSERT_EQ(font->GetCellCount(), 256 - 32);
        for (const int code : letters)
        {
            const TexRect& cell = font->Cells()[static_cast<size_t>(code - 32)];
            // A single texel with some alpha is enough; a blank cell, as for a letter the font
            // lacks, fails and prints its code in hex.
            EXPECT_GT(CoveredTexels(rgba, static_cast<int>(image.width), cell, static_cast<int>(image.width),
                                    static_cast<int>(image.height)),
                      0)
                << std::hex << code;
        }
    }
}

TEST_F(GUIDrawingTest, TextWidthsAndHeightsFollowTheFontSize)
{
    // Latin and Cyrillic (CP1251 bytes above 127 measure too).
    const String text("Kestrane \xCF\xE8\xEB\xEE\xF2");
    GUIFont font(String("middle"), Color(1, 1, 1, 1), 10);
    const int32_t width = font.GetTextWidth(text);
    const int32_t height = font.GetHeight();
    // Without these lower bounds a font measuring nothing would pass the ratio checks below, since
    // twice zero is zero.
    ASSERT_GT(width, 60);
    ASSERT_GT(height, 8);
    EXPECT_GT(font.GetTextWidth(String("\xCF\xE8\xEB\xEE\xF2")), font.GetTextWidth(String("a")));
    // A control code has no cell and no width.
    EXPECT_EQ(font.GetTextWidth(String("\x01\x1F")), 0);
    font.SetSize(20);
    EXPECT_EQ(font.GetTextWidth(text), 2 * width);
    EXPECT_EQ(font.GetHeight(), 2 * height);
    font.SetSize(5);
    // Integer division, so an odd width is expected to be cut: 61 at size 10 gives 30 at size 5.
    EXPECT_EQ(font.GetTextWidth(text), width / 2);
    EXPECT_EQ(font.GetHeight(), height / 2);
    EXPECT_EQ(font.GetTextWidth(String()), 0);

    // A text symbol at scale 15 is one and a half times the natural size, whatever the font's size.
    GUIFont big(String("middle"), Color(1, 0, 0, 1), 20);
    const std::unique_ptr<PlaneSymbol> symbol = big.CreateText("Ab", 30.0f, 40.0f, 15.0f);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetVisible(), 0);
    ASSERT_EQ(symbol->GetQuadCount(), 2);
    GUIFont natural(String("middle"), Color(1, 0, 0, 1), 10);
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    symbol->GetPosition(0, x, y);
    symbol->GetSize(0, w, h);
    EXPECT_FLOAT_EQ(x, 30.0f);
    EXPECT_FLOAT_EQ(y, 40.0f);
    EXPECT_FLOAT_EQ(w, 1.5f * static_cast<float>(natural.GetTextWidth(String("A"))));
    symbol->GetPosition(1, x, y);
    // w still holds the width of the first quad, so the second letter has to start exactly where
    // the first ends.
    EXPECT_FLOAT_EQ(x, 30.0f + w);
    EXPECT_EQ(symbol->GetCornerColor(3, 1), 0xFFFF0000u);
    // At the font's own size (scale -1), twice the natural size.
    symbol->GetSize(0, w, h);
    const std::unique_ptr<PlaneSymbol> own = big.CreateText("A", 0, 0, -1.0f);
    float ownW = 0;
    own->GetSize(0, ownW, h);
    // w is 1.5 times the natural width, so dividing by 1.5 and doubling gives the width at size
    // 20: a natural 8 is 12 at scale 15 and 16 here.
    EXPECT_FLOAT_EQ(ownW, w / 1.5f * 2.0f);
}

TEST_F(GUIDrawingTest, PicturesFramesMirrorsClipsAndBlending)
{
    std::unique_ptr<GUITextureRect> frame = Picture("SystemFrame");
    // The same picture under a name in other case: the lookup has to ignore case for this to be
    // found.
    std::unique_ptr<GUITextureRect> wide = Picture("systemframe");
    std::unique_ptr<GUITextureRect> arrow = Picture("SignArrow");
    std::unique_ptr<GUITextureRect> back = Picture("SignArrowBack");
    std::unique_ptr<GUITextureRect> tick = Picture("SignTick");
    // Clones take the size, clip and opaque changes, leaving the first frame to be drawn at its
    // natural 100 by 100.
    std::unique_ptr<GUITextureRect> clippedFrame = frame->Clone();
    std::unique_ptr<GUITextureRect> opaqueFrame = frame->Clone();
    std::unique_ptr<GUITextureRect> translucent = Picture("White");
    std::unique_ptr<GUITextureRect> opaque = Picture("White");
    int32_t w = 0;
    int32_t h = 0;
    frame->GetSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    wide->SetSize(150, 120);
    tick->SetClipRect(0, 0, 32, 16);
    tick->EnableClip();
    clippedFrame->SetSize(80, 60);
    clippedFrame->SetClipRect(0, 0, 60, 40);
    clippedFrame->EnableClip();
    opaqueFrame->SetSize(60, 50);
    opaqueFrame->SetOpaque(true);
    translucent->SetSize(70, 30);
    translucent->SetColor(Color(1.0f, 0.2f, 0.2f, 0.5f));
    opaque->SetSize(70, 30);
    opaque->SetColor(Color(0.2f, 1.0f, 0.2f, 0.5f));
    // The alpha is 0.5 as in the translucent picture, so it is this flag that sets the two apart.
    opaque->SetOpaque(true);

    Device().Clear(0xFF303848);
    Device().BeginScene();
    frame->DrawAt(8, 8);
    wide->DrawAt(116, 8);
    arrow->DrawAt(8, 116);
    back->DrawAt(44, 116);
    tick->DrawAt(80, 116);
    clippedFrame->DrawAt(8, 156);
    opaqueFrame->DrawAt(116, 136);
    // Drawn after the opaque frame, which covers x 116 to 176 and y 136 to 186. This picture
    // starts at x 150, so its left 26 pixels blend over the frame and the rest over the cleared
    // background.
    translucent->DrawAt(150, 150);
    opaque->DrawAt(230, 190);
    Device().EndScene();
    EXPECT_TRUE(MatchesGoldenImage("gui_pictures"));
}

TEST_F(GUIDrawingTest, LatinAndCyrillicTextAtTwoSizesWithAHighlightStep)
{
    std::unique_ptr<GUIFont> font = m_gui->CreateFont("middle", 0.7f, 0.85f, 1.0f, 1.0f, 10);
    const char* line = "Kestrane: \xCF\xE8\xEB\xEE\xF2 \xB8\xE6 \xA8\xC6";
    const std::unique_ptr<PlaneSymbol> small = font->CreateText(line, 8.0f, 8.0f, -1.0f);
    // Scale -1 takes the font's size at the moment of the call, so the size changes between the
    // two CreateText calls: the first line is built at 10, the second at 20.
    font->SetSize(20);
    const std::unique_ptr<PlaneSymbol> large =
        font->CreateText("Flight \xD1\xEE\xEA\xEE\xEB \xA8\xB8", 8.0f, 40.0f, -1.0f);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    std::unique_ptr<GUITextFX> highlight = font->CreateFX(large.get(), GUIFont::kFXHilight);
    highlight->SetEffectColor(Color(1.0f, 0.3f, 0.1f, 1.0f));
    highlight->Start();
    // Fixed steps, 0.4 in total, stop the highlight at the same point on every run, which the
    // golden image depends on.
    for (int step = 0; step < 4; ++step)
        highlight->Update(0.1f);

    Device().Clear(0xFF101418);
    Device().BeginScene();
    for (PlaneSymbol* symbol : {small.get(), large.get()})
    {
        // A symbol is created hidden, so each is shown just for its own draw.
        symbol->SetVisible(1);
        symbol->Render(1.0f);
        symbol->SetVisible(0);
    }
    Device().EndScene();
    EXPECT_TRUE(MatchesGoldenImage("gui_text"));
}
} // namespace
