/*
 * Tests the mouse control, the inertia behind its wheel scrolling and the cursor it moves, by
 * their state and not by drawn pixels. Input arrives either as injected events or as values
 * written straight into the mouse state. A tick updates the input first and the control second,
 * which turns the wheel into a scroll amount and places the cursor's quads. The inertia and the
 * cursor are also tested alone, without the fixture.
 */
#include "engine/MouseControl.h"
#include "effects/PlaneSymbol.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "platform/dinput/DirectInput.h"

#include "game/Root.h"
#include "tests/core/MountedFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace InputEvents;

namespace
{
// Where quad i of a symbol is.
struct Position
{
    float x, y;
};
Position QuadPosition(const PlaneSymbol* symbol, int32_t i)
{
    Position p{};
    symbol->GetPosition(i, p.x, p.y);
    return p;
}

// Gives each test a mouse device and an initialised control, both taken from the root and not
// owned here.
class MouseControlTest : public MountedRootTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only leaves the base's own SetUp, so it is checked here
        // before the root is used.
        ASSERT_NO_FATAL_FAILURE(MountedRootTest::SetUp());
        m_input = Root::GetInput();
        m_control = Root::GetMouseControl();
        ASSERT_TRUE(m_input && m_control);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kMouse, 0));
        // The tests' coordinates rest on this default screen; the viewport cases show it to be 800
        // by 600.
        m_input->SetScreen(InputScreen{});
        ASSERT_TRUE(m_control->Init());
    }
    void TearDown() override
    {
        MountedRootTest::TearDown();
        // Drops events still queued, so that one test's injected input cannot reach the next.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Tick()
    {
        // The input goes first so that the control works on this tick's mouse state and not on the
        // last one's.
        m_input->Update(Input::kMouse, kTick);
        m_control->Update(kTick);
    }

    Input* m_input = nullptr;
    MouseControl* m_control = nullptr;
};

TEST_F(MouseControlTest, WheelTurnsArePushedWithinTheirLimits)
{
    // Small turns are raised to 60 with their sign kept, 120 passes unchanged, and the two large
    // ones are cut to 360 and 720.
    const struct
    {
        float wheel;
        float pushed;
    } cases[] = {
        {30.0f, 60.0f}, {-30.0f, -60.0f}, {120.0f, 120.0f}, {500.0f, 360.0f}, {1000.0f, 720.0f},
    };
    for (const auto& c : cases)
    {
        // A second inertia with the same settings serves as the model. The push is scaled by 2/7,
        // so even 720 becomes about 205.7, below the maximum of 260, and the cap never hides a
        // wrong limit.
        AxisInertia expected(200.0f, 260.0f);
        expected.Push(c.pushed * 2.0f / 7.0f);
        const float pending = expected.GetPending();
        expected.Step(kTick);

        // A new control for each case starts with no scroll left over from the case before.
        MouseControl control;
        ASSERT_TRUE(control.Init());
        m_input->GetMouseState().wheel = c.wheel;
        ASSERT_TRUE(control.Update(kTick));
        EXPECT_FLOAT_EQ(control.GetScrollAmount(), expected.TakeOutput()) << c.wheel;
        EXPECT_FLOAT_EQ(pending, c.pushed * 2.0f / 7.0f) << c.wheel;
    }
}

TEST_F(MouseControlTest, InjectedWheelNotchesScrollBothWaysAndSettle)
{
    Wheel(1);
    Tick();
    EXPECT_GT(m_control->GetScrollAmount(), 0.0f);
    float total = 0.0f;
    for (int tick = 0; tick < 60; ++tick)
    {
        Tick();
        total += m_control->GetScrollAmount();
    }
    // Pending must be exactly zero, not just small, so the notch the other way below starts from
    // rest.
    EXPECT_EQ(m_control->GetWheelInertia().GetPending(), 0.0f) << "friction stops the scroll";
    EXPECT_GT(total, 0.0f);

    Wheel(-1);
    Tick();
    EXPECT_LT(m_control->GetScrollAmount(), 0.0f);
}

// Follows pending through pushes against and along its direction, then through steps. The first
// argument, 200, is the release rate per second and the second, 260, the maximum that pending is
// capped to.
TEST(AxisInertiaTest, APushAgainstThePendingDirectionTurnsItFirst)
{
    AxisInertia inertia(200.0f, 260.0f);
    inertia.Push(100.0f);
    EXPECT_FLOAT_EQ(inertia.GetPending(), 100.0f);
    inertia.Push(-40.0f); // pending becomes 20, then 20 * 0.35 - 40
    EXPECT_FLOAT_EQ(inertia.GetPending(), -33.0f);
    inertia.Push(-300.0f); // above the maximum speed itself: not capped
    EXPECT_FLOAT_EQ(inertia.GetPending(), -33.0f * 0.35f - 300.0f);
    inertia.Push(-250.0f); // a push below the maximum that overshoots is capped
    // The old -311.55 shrinks to about -109.04, and adding -250 gives about -359.04, which is cut
    // to -260.
    EXPECT_FLOAT_EQ(inertia.GetPending(), -260.0f);

    // Above the rate the release is the rate; friction then takes 30 every 0.05 s.
    inertia.Step(0.1f);
    // At 200 per second, 0.1 s releases 20, and pending falls by the same amount, from -260 to
    // -240.
    EXPECT_FLOAT_EQ(inertia.TakeOutput(), -20.0f);
    EXPECT_FLOAT_EQ(inertia.GetPending(), -240.0f);
    AxisInertia slow(200.0f, 260.0f);
    slow.Push(40.0f);
    // 40 is below the rate, so friction acts: 0.06 s holds one full 0.05 s interval, which takes
    // 30 and leaves 10. The output is worked out from that 10, not from the 40.
    slow.Step(0.06f);
    EXPECT_FLOAT_EQ(slow.GetPending(), 10.0f);
    EXPECT_FLOAT_EQ(slow.TakeOutput(), 10.0f * 0.06f);
    slow.Step(0.06f);
    // The second interval would take 30 from the remaining 10, so pending stops at zero instead of
    // reaching -20.
    EXPECT_FLOAT_EQ(slow.GetPending(), 0.0f) << "friction never turns the direction";
}

TEST_F(MouseControlTest, TheViewportPositionCoversTheDisplay)
{
    // The x axis runs from -1 to 1 and y is flipped, so the top left is (-1, 1). The far edges
    // count as inside. Outside, the position is still given without clamping: 801 yields 1.0025.
    const struct
    {
        float x, y;
        float viewX, viewY;
        bool inside;
    } cases[] = {
        {0.0f, 0.0f, -1.0f, 1.0f, true},
        {800.0f, 600.0f, 1.0f, -1.0f, true},
        {400.0f, 300.0f, 0.0f, 0.0f, true},
        {801.0f, 300.0f, 2.0f * 401.0f / 800.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        m_input->GetMouseState().x = c.x;
        m_input->GetMouseState().y = c.y;
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(m_control->GetViewportPosition(x, y), c.inside) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(x, c.viewX);
        EXPECT_FLOAT_EQ(y, c.viewY);
    }
}

TEST_F(MouseControlTest, TheCursorModeFollowsTheDisplayAndMainIni)
{
    // The system cursor appears only when it is asked for in a window, and then nothing clamps the
    // mouse. Fullscreen keeps the sprite whatever the setting.
    const struct
    {
        bool needWindowsMouses;
        bool fullscreen;
        int32_t mode;
        int32_t clampFlags;
    } cases[] = {
        {false, false, MouseCursor::kSprite, MouseState::kClampToClipRect},
        {false, true, MouseCursor::kSprite, MouseState::kClampToBackBuffer},
        {true, false, MouseCursor::kSystemCursor, 0},
        {true, true, MouseCursor::kSprite, MouseState::kClampToBackBuffer},
    };
    for (const auto& c : cases)
    {
        InputScreen screen;
        screen.fullscreen = c.fullscreen;
        m_input->SetScreen(screen);
        m_control->SetNeedWindowsMouses(c.needWindowsMouses);
        // The screen and the setting are changed first because the cursor is looked up and checked
        // after this reset.
        m_control->Reset();
        const MouseCursor* cursor = m_control->GetCursor();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->GetMode(), c.mode);
        EXPECT_TRUE(cursor->IsShown());
        EXPECT_EQ(m_input->GetMouseState().flags &
                      (MouseState::kClampToBackBuffer | MouseState::kClampToClipRect),
                  c.clampFlags);
    }
}

TEST_F(MouseControlTest, APositionSetFromOutsideMovesTheCursorAtOnce)
{
    m_control->SetCursorPosition(120.0f, 80.0f);
    const PlaneSymbol* sprite = m_control->GetCursor()->GetSprite();
    EXPECT_FLOAT_EQ(QuadPosition(sprite, 0).x, 120.0f);
    EXPECT_FLOAT_EQ(QuadPosition(sprite, 0).y, 80.0f);
    Motion(3, 4);
    Tick();
    Motion(3, 4);
    Tick();
    // Two motions of (3, 4) were sent, but the position has moved by only one of them, from (120,
    // 80) to (123, 84).
    EXPECT_FLOAT_EQ(m_input->GetMouseState().x, 123.0f);
    EXPECT_FLOAT_EQ(QuadPosition(sprite, 0).y, 84.0f);
    EXPECT_TRUE(m_control->HasMovedMoreThan(4.9f));
    // That move is exactly 5 long, so the comparison is strict.
    EXPECT_FALSE(m_control->HasMovedMoreThan(5.0f));
}

TEST_F(MouseControlTest, APinnedCursorMovesTheDrawingOnlyUntilTheNextUpdate)
{
    m_control->SetCursorPosition(120.0f, 80.0f);
    MouseCursor& cursor = *m_control->GetCursor();
    cursor.SetAddition(7);
    cursor.SetPosition(40.0f, 30.0f);
    EXPECT_FLOAT_EQ(QuadPosition(cursor.GetSprite(), 0).x, 40.0f);
    // An addition sits 9 pixels right of and below the cursor, so y is 30 + 9.
    EXPECT_FLOAT_EQ(QuadPosition(cursor.GetAdditions(), 7).y, 39.0f) << "the addition goes along";
    EXPECT_FLOAT_EQ(m_input->GetMouseState().x, 120.0f) << "the game's cursor stays";
    Tick();
    EXPECT_FLOAT_EQ(QuadPosition(cursor.GetSprite(), 0).x, 120.0f) << "the next update draws it where it is";
}

TEST(MouseCursorTest, OverlaysReplaceOrAccompanyTheSprite)
{
    MouseCursor cursor;
    ASSERT_TRUE(cursor.Load(0.0f, 0.0f, "CURSOR\\cur16.dds", nullptr));
    // A cursor that is already loaded refuses a second load, just as Show and Hide report false
    // when nothing changes.
    EXPECT_FALSE(cursor.Load(0.0f, 0.0f, "CURSOR\\cur16.dds", nullptr));
    cursor.LoadAdditions("CURSOR\\cur_addition.dds", nullptr);
    cursor.LoadScrollArrows("CURSOR\\cur-scrl.dds", nullptr);
    ASSERT_TRUE(cursor.Show());
    EXPECT_FALSE(cursor.Show());
    MouseState mouse;
    mouse.x = 100.0f;
    mouse.y = 50.0f;
    cursor.SetPosition(mouse);

    cursor.SetAddition(4);
    const PlaneSymbol* additions = cursor.GetAdditions();
    ASSERT_EQ(additions->GetQuadCount(), 16);
    EXPECT_TRUE(additions->GetVisible());
    for (int32_t quad = 0; quad < 16; ++quad)
        EXPECT_EQ(additions->GetQuad(quad).visible != 0, quad == 4) << "only the cell's quad shows";
    EXPECT_FLOAT_EQ(QuadPosition(additions, 4).x, 109.0f);
    EXPECT_FLOAT_EQ(QuadPosition(additions, 4).y, 59.0f);
    EXPECT_EQ(additions->GetCornerColor(0, 4), 0xFFFF0000u);
    mouse.x = 140.0f;
    cursor.SetPosition(mouse);
    EXPECT_FLOAT_EQ(QuadPosition(additions, 4).x, 149.0f) << "the addition follows the cursor";
    cursor.SetScrollCursor(2);
    // A cell of -1 means that no scroll arrow is chosen.
    EXPECT_EQ(cursor.GetScrollCell(), -1) << "ignored while an addition shows";

    cursor.SetAddition(-1);
    cursor.SetScrollCursor(1);
    EXPECT_FALSE(cursor.GetSprite()->GetVisible());
    EXPECT_TRUE(cursor.GetScrollArrows()->GetVisible());
    // The arrow is placed 32 pixels above the cursor's y of 50, and it hides the sprite instead of
    // accompanying it.
    EXPECT_FLOAT_EQ(QuadPosition(cursor.GetScrollArrows(), 1).y, 50.0f - 32.0f);
    EXPECT_EQ(cursor.GetScrollArrows()->GetCornerColor(0, 1), cursor.GetSprite()->GetCornerColor(0, 0))
        << "the sprite's tint";

    cursor.SetAddition(1); // an addition removes the arrow and brings the sprite back
    EXPECT_EQ(cursor.GetScrollCell(), -1);
    EXPECT_TRUE(cursor.GetSprite()->GetVisible());
    EXPECT_EQ(additions->GetCornerColor(0, 1), 0xFF00FF00u);

    ASSERT_TRUE(cursor.Hide());
    EXPECT_FALSE(cursor.Hide());
    EXPECT_FALSE(cursor.GetSprite()->GetVisible() || additions->GetVisible());
}

TEST(MouseCursorTest, HidingTheSystemCursorLowersItsCountBelowZero)
{
    MouseCursor cursor;
    cursor.Load(0.0f, 0.0f, "CURSOR\\cur16.dds", nullptr);
    cursor.SetSystemCursorMode(true);
    // ShowCursor returns the count after the change, so this call both raises it and reads it.
    const int before = Platform::ShowCursor(true); // another program shows it too
    ASSERT_TRUE(cursor.Show());
    EXPECT_FALSE(cursor.Show());
    EXPECT_EQ(Platform::ShowCursor(true), before + 2) << "raised once by the cursor";
    // Undoes the raise made only to read the count.
    Platform::ShowCursor(false);
    cursor.Hide();
    // Reading 0 after a raise means that Hide had left the count at -1, though it had been raised
    // twice.
    EXPECT_EQ(Platform::ShowCursor(true), 0);
    Platform::ShowCursor(false);
    // Raises the count back to zero, so that the hidden state does not outlast this test.
    while (Platform::ShowCursor(true) < 0)
    {
    }
}
} // namespace
