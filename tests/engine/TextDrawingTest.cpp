// Text in the demo fonts that the build renders: the fonts load with a cell for every
// character, and the engine's text, frame-rate line and screen log become visible pixels.
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/RenderDevice.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/LitArea.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class TextDrawingTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The build folder holds the demo data tree the program runs on.
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        m_vfs = std::make_unique<VFS>(build.c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->AddToSearchPath(build.c_str(), true));
        g_Root->SetVFS(m_vfs.get());
        g_Root->Set(std::make_unique<TextureManager>());
        m_engine = g_Root->Set(std::make_unique<Engine3D>());
        m_engine->SetInstance(this);
        m_engine->SetDisplayParams(kWidth, kHeight, 32);
        ASSERT_EQ(m_engine->Init(), 0);
    }
    void TearDown() override
    {
        m_engine->Release(true);
        EngineFixture::TearDown(); // the layer manager deletes the texture manager's layer
    }

    SymbolTexture* Font(const char* name)
    {
        SymbolTexture* font = Root::Find<TextureManager>()->GetFontTexture(name);
        font->Release();
        return font;
    }

    // The back-buffer pixels whose colour passes the test.
    template <class Test> LitArea Find(Test lit) { return FindLitArea(*m_engine, lit); }

    std::unique_ptr<VFS> m_vfs;
    Engine3D* m_engine = nullptr;
};

TEST_F(TextDrawingTest, DemoFontsHaveACellForEveryCharacter)
{
    for (const char* name : {"int02", "system"})
    {
        SCOPED_TRACE(name);
        SymbolTexture* font = Font(name);
        ASSERT_NE(font->GetDeviceTexture(), nullptr);
        ASSERT_EQ(font->GetCellCount(), 256 - 32);
        const float height = font->GetCellHeight(0);
        EXPECT_GT(height, 8.0f);
        for (int32_t i = 0; i < font->GetCellCount(); ++i)
        {
            EXPECT_GT(font->GetCellWidth(i), 0.0f) << i;
            EXPECT_FLOAT_EQ(font->GetCellHeight(i), height) << i;
        }
        // Proportional, Latin and Cyrillic alike.
        EXPECT_GT(font->GetCellWidth('W' - 32), font->GetCellWidth('i' - 32));
        EXPECT_GT(font->GetCellWidth(0xC6 - 32), font->GetCellWidth(0xE3 - 32)); // Ж wider than г
    }
}

TEST_F(TextDrawingTest, EngineTextLightsPixelsOnlyWhereItIsPlaced)
{
    SymbolTexture* font = Font("int02");
    float textWidth = 0.0f;
    for (const char c : std::string("Kestrane"))
        textWidth += font->GetCellWidth(c - 32);
    RenderDevice& device = *m_engine->GetDevice();
    device.Clear(0xFF000000);
    device.BeginScene();
    m_engine->DrawText(40, 100, "Kestrane", 0xFF00FF00);
    device.EndScene();
    const LitArea text = Find([](uint8_t r, uint8_t g, uint8_t b) { return r + g + b > 0; });
    EXPECT_GT(text.count, 40);
    EXPECT_GE(text.left, 40);
    EXPECT_LT(text.right, 40 + static_cast<int>(textWidth));
    EXPECT_GE(text.top, 100);
    EXPECT_LT(text.bottom, 100 + static_cast<int>(font->GetCellHeight(0)));
    // Drawn in the colour asked for: only green, and fully green at the strokes.
    EXPECT_EQ(Find([](uint8_t r, uint8_t, uint8_t b) { return r + b > 0; }).count, 0);
    EXPECT_GT(Find([](uint8_t, uint8_t g, uint8_t) { return g > 200; }).count, 10);
}

TEST_F(TextDrawingTest, FrameRateLineAndScreenLogAreDrawnEachFrame)
{
    ScreenLog& screenLog = *g_Root->Set(std::make_unique<ScreenLog>());
    screenLog.AddLine("Hello", 0xFFFF0000);
    m_engine->SetShowFrameRate(true);
    m_engine->RenderFrame(1.0f);
    const float lineHeight = Font("int02")->GetCellHeight(0);

    // The frame-rate line in its light blue at the top right.
    const LitArea rate = Find([](uint8_t r, uint8_t g, uint8_t b) { return b > 128 && r < 255 && r == g; });
    EXPECT_GT(rate.count, 40);
    EXPECT_GE(rate.left, kWidth - 196);
    EXPECT_LT(rate.bottom, static_cast<int>(lineHeight));
    // The screen log's red line at the left, below the top.
    const LitArea log = Find([](uint8_t r, uint8_t g, uint8_t b) { return r > 128 && g == 0 && b == 0; });
    EXPECT_GT(log.count, 20);
    EXPECT_LT(log.right, kWidth - 196);
}
} // namespace
