// The cursor drawn by the engine on the demo data: the arrow's tip sits on the mouse
// position, the cursor follows the mouse and its overlays show beside it in their tints.
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "tests/core/MountedFolder.h"
#include "tests/engine/LitArea.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <filesystem>

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class MouseControlDrawingTest : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        // The demo data tree the build assembled beside the program.
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        ASSERT_NO_FATAL_FAILURE(MountedFolderTest::SetUp());
        ASSERT_TRUE(m_vfs.AddToSearchPath(build.c_str(), true));
        CreateRoot();
        Input* input = Root::GetInput();
        ASSERT_TRUE(input->Init(nullptr, nullptr));
        ASSERT_TRUE(input->CreateDevice(Input::kMouse, 0));
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(kWidth, kHeight, 32);
        // Restoring the device objects makes the cursor.
        ASSERT_EQ(engine.Init(), 0);
        m_control = Root::GetMouseControl();
        ASSERT_NE(m_control->GetCursor(), nullptr);
    }
    void TearDown() override
    {
        if (Engine3D* engine = Root::Find<Engine3D>())
            engine->Release(true);
        DeleteRoot();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Renders a frame and finds the pixels whose colour passes the test.
    template <class Test> LitArea RenderAndFind(Test lit)
    {
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.RenderFrame(1.0f);
        return FindLitArea(engine, lit);
    }

    MouseControl* m_control = nullptr;
};

// The sprite's tint (0.5, 1, 1) on the arrow's white.
bool Cyan(uint8_t r, uint8_t g, uint8_t b)
{
    return g > 200 && b > 200 && r > 100 && r < 160;
}

TEST_F(MouseControlDrawingTest, TheArrowIsDrawnWithItsTipOnTheMouse)
{
    const MouseCursor& cursor = *m_control->GetCursor();
    int32_t width = 0;
    int32_t height = 0;
    cursor.GetSize(width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    for (const auto& [x, y] : {std::pair{100, 80}, std::pair{200, 150}, std::pair{0, 0}})
    {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        m_control->SetCursorPosition(static_cast<float>(x), static_cast<float>(y));
        const LitArea arrow = RenderAndFind(Cyan);
        EXPECT_GT(arrow.count, 20);
        // The arrow's outline is black, so the tint starts one pixel in.
        EXPECT_LE(arrow.left, x + 1);
        EXPECT_LE(arrow.top, y + 2);
        EXPECT_GE(arrow.left, x);
        EXPECT_GE(arrow.top, y);
        EXPECT_LT(arrow.right, x + 16);
        EXPECT_LT(arrow.bottom, y + 16);
        const int box = (arrow.right - arrow.left + 1) * (arrow.bottom - arrow.top + 1);
        EXPECT_LT(arrow.count * 4, box * 3) << "an arrow's shape, not a filled box";
    }

    m_control->GetCursor()->Hide();
    EXPECT_EQ(RenderAndFind(Cyan).count, 0);
}

TEST_F(MouseControlDrawingTest, OverlaysShowOneCellBesideTheCursor)
{
    MouseCursor& cursor = *m_control->GetCursor();
    m_control->SetCursorPosition(100.0f, 80.0f);

    // Addition 4 is red, 9 pixels right of and below the cursor, one 16-pixel cell.
    cursor.SetAddition(4);
    const LitArea red =
        RenderAndFind([](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g < 50 && b < 50; });
    EXPECT_GT(red.count, 10);
    EXPECT_GE(red.left, 109);
    EXPECT_GE(red.top, 89);
    EXPECT_LT(red.right, 109 + 16);
    EXPECT_LT(red.bottom, 89 + 16);
    // Addition 4 is a filled square whose corner lies under the sprite's box, clear of the arrow:
    // the box's transparent texels leave it whole.
    EXPECT_EQ(red.count, (red.right - red.left + 1) * (red.bottom - red.top + 1));

    // Scroll arrow 1 replaces the sprite, 32 pixels up.
    cursor.SetAddition(-1);
    cursor.SetScrollCursor(1);
    const LitArea arrow = RenderAndFind(Cyan);
    EXPECT_GT(arrow.count, 100) << "a 32-pixel arrow, not the small sprite";
    EXPECT_GE(arrow.left, 100);
    EXPECT_GE(arrow.top, 80 - 32);
    EXPECT_LT(arrow.right, 100 + 32);
    EXPECT_LT(arrow.bottom, 80);
}

TEST_F(MouseControlDrawingTest, CellSetsTakeTheirCoordinatesFromTheTextureName)
{
    MouseCursor cursor;
    ASSERT_TRUE(cursor.Load(0.0f, 0.0f, "CURSOR\\cur16.dds", nullptr));
    cursor.LoadAdditions("CURSOR\\cur_addition.dds", nullptr);
    cursor.LoadScrollArrows("CURSOR\\cur-scrl.dds", nullptr);
    const struct
    {
        const PlaneSymbol* symbol;
        const char* coordinates;
        int32_t cells;
    } cases[] = {
        {cursor.GetSprite(), "CURSOR\\cur16.tuv", 1},
        {cursor.GetAdditions(), "CURSOR\\cur_addition.tuv", 16},
        {cursor.GetScrollArrows(), "CURSOR\\cur-scrl.tuv", 4},
    };
    for (const auto& c : cases)
    {
        const SymbolTexture* texture = c.symbol->GetTexture();
        ASSERT_NE(texture, nullptr) << c.coordinates;
        EXPECT_EQ(texture->GetCoordsName(), c.coordinates);
        EXPECT_EQ(texture->GetCellCount(), c.cells) << c.coordinates;
        EXPECT_NE(texture->GetDeviceTexture(), nullptr) << c.coordinates;
    }
}
} // namespace
