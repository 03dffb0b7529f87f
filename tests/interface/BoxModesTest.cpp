// The selection and camera boxes on the running game's interface: a click selects, toggles or
// clears, a box selects the player's own ships inside it, a drag of 2 pixels is a click, and the
// camera box points the camera at the warships it holds.
#include "tests/interface/OrderModesFixture.h"

#include "interface/BoxModes.h"

#include <string>
#include <vector>

namespace
{
class BoxModeTest : public OrderModesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OrderModesTest::SetUp());
        // Two of the player's ships and an enemy in the box's middle, a third of the player's ships
        // off to the left of it, and a rock behind them.
        m_inside = {Fighter({-4.0f, -3.0f, 60.0f}, m_ownGroup), Fighter({4.0f, 3.0f, 60.0f}, m_ownGroup)};
        m_enemy = Fighter({0.0f, 0.0f, 60.0f}, m_enemies);
        m_outside = Fighter({-30.0f, 0.0f, 60.0f}, m_ownGroup);
        m_rock = Hull("asteroid_a", {0.0f, 10.0f, 400.0f});
        m_seen.push_back(m_rock);
    }

    // The selected ships, by their flights, as "0 1 out", numbering the ships inside the box.
    std::string Selected()
    {
        std::string selected;
        for (int32_t i = 0; i < m_face->GetSelection().GetCount(); ++i)
        {
            ShipFlight* flight = m_face->GetSelection().GetFlight(i);
            if (flight == m_outside->GetFlight())
                selected += "out ";
            for (size_t k = 0; k < m_inside.size(); ++k)
                selected += flight == m_inside[k]->GetFlight() ? std::to_string(k) + " " : "";
        }
        return selected;
    }
    // The selection box as the battle mode starts it, with the button held.
    void StartSelectBox(bool shift)
    {
        Key(SDL_SCANCODE_LSHIFT, shift);
        Button(0, kKeyHeld);
        ASSERT_TRUE(Modes().Push(kModeSelectBox));
    }

    std::vector<ShipCarcass*> m_inside;
    ShipCarcass* m_enemy = nullptr;
    ShipCarcass* m_outside = nullptr;
    BaseCarcass* m_rock = nullptr;
};

TEST_F(BoxModeTest, ASelectionClickSelectsTogglesOrClears)
{
    const struct
    {
        bool shift;
        ShipCarcass* clicked; // null: empty space
        const char* before;   // "out" selects the ship outside first
        const char* after;
    } rows[] = {
        {false, nullptr, "out", ""},
        {true, nullptr, "out", "out "},
        {false, m_inside[0], "out", "0 "},
        {true, m_inside[0], "out", "out 0 "},
        {true, m_outside, "out", ""},
        // An enemy is no flight of the player's: a plain click clears, a toggle changes nothing.
        {false, m_enemy, "out", ""},
        {true, m_enemy, "out", "out "},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "shift " << row.shift << " row " << (&row - rows));
        m_face->ClearSelection();
        if (std::string(row.before) == "out")
            Select(m_outside);
        StartSelectBox(row.shift);
        if (row.clicked != nullptr)
            Click(row.clicked);
        else
            ClickAt(5.0f, 5.0f);
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(Mouse().buttons[0], kKeyUp) << "the release is used up";
        EXPECT_EQ(Selected(), row.after);
    }
    Key(SDL_SCANCODE_LSHIFT, false);
}

TEST_F(BoxModeTest, ABoxSelectsThePlayersShipsInsideIt)
{
    const struct
    {
        bool shift;
        bool insideFirst; // the first ship inside is selected before, else the one outside
        const char* after;
    } rows[] = {
        {false, false, "1 0 "},
        {true, false, "out 1 0 "},
        // Shift toggles: the ship already selected goes, the other comes.
        {true, true, "1 "},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "shift " << row.shift << " inside first " << row.insideFirst);
        Select(row.insideFirst ? m_inside[0] : m_outside);
        StartSelectBox(row.shift);
        AimAt(47.0f, 27.0f);
        Move(3.0f, 3.0f);
        Dispatch();
        EXPECT_EQ(CursorCell(), 1) << "the symbol of a box being drawn";
        Move(60.0f, 60.0f);
        Dispatch();
        Button(0, kKeyWentUp);
        Dispatch();
        EXPECT_EQ(Modes().GetCount(), 0);
        EXPECT_EQ(CursorCell(), -1);
        EXPECT_EQ(Selected(), row.after);
    }
    Key(SDL_SCANCODE_LSHIFT, false);
}

TEST_F(BoxModeTest, ADragOfTwoPixelsIsAClick)
{
    for (const float moved : {2.0f, -2.0f})
    {
        SCOPED_TRACE(moved);
        m_face->ClearSelection();
        // The press begins off the ship and ends on it, 2 pixels along one axis.
        AimAtPoint(m_inside[1]->GetPosition());
        AimAt(Mouse().x - moved, Mouse().y);
        m_selector->Reset();
        StartSelectBox(false);
        Move(moved, 0.0f);
        Dispatch();
        ASSERT_EQ(Modes().GetTopKind(), kModeSelectBox);
        Button(0, kKeyWentUp);
        Dispatch();
        EXPECT_EQ(Selected(), "1 ");
    }
}

TEST_F(BoxModeTest, AWindowOverAHalfDoneClickSelectsWhatIsUnderTheCursor)
{
    AimAtPoint(m_inside[0]->GetPosition());
    m_selector->Reset();
    StartSelectBox(false);
    Dispatch();
    ASSERT_TRUE(Modes().Push(kModeWindow));
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(Selected(), "0 ");
    Modes().Clear();
}

TEST_F(BoxModeTest, TheCameraBoxFocusesTheObjectOrTheWarshipsInside)
{
    CameraModeController& camera = m_face->GetCameraModes();
    // A click: the object under the cursor, whatever it is.
    Button(0, kKeyHeld);
    ASSERT_TRUE(Modes().Push(kModeCameraBox));
    Click(m_rock);
    EXPECT_EQ(Modes().GetCount(), 0);
    ASSERT_EQ(camera.GetTargetCount(), 1);
    EXPECT_EQ(camera.GetFirstTarget(), m_rock);

    // A box holding the rock and three ships: the ships, the player's own and the enemy alike.
    Button(0, kKeyHeld);
    ASSERT_TRUE(Modes().Push(kModeCameraBox));
    AimAt(47.0f, 3.0f);
    Move(3.0f, 3.0f);
    Dispatch();
    Move(60.0f, 87.0f);
    Dispatch();
    Button(0, kKeyWentUp);
    Dispatch();
    EXPECT_EQ(Modes().GetCount(), 0);
    EXPECT_EQ(camera.GetTargetCount(), 3);
}
} // namespace

namespace
{
// The boxes mid-drag over a player's ship, an enemy and a neutral, each highlighting what its
// order would take.
TEST_F(BoxModeTest, TheBoxesMidDrag)
{
    Fighter({12.0f, -4.0f, 60.0f}, m_neutrals);
    const struct
    {
        int32_t kind;
        const char* golden;
    } rows[] = {
        {kModeSelectBox, "box_mode_selection_mid_drag"},
        {kModeAttackBox, "box_mode_attack_mid_drag"},
        {kModeCameraBox, "box_mode_camera_mid_drag"},
    };
    Select(m_outside);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.golden);
        Button(0, kKeyHeld);
        ASSERT_TRUE(Modes().Push(row.kind));
        AimAt(133.0f, 103.0f);
        Move(-3.0f, -3.0f);
        Dispatch();
        AimAt(20.0f, 25.0f);
        Dispatch();
        Tick();
        EXPECT_TRUE(FrameMatches(row.golden));
        Modes().Clear();
    }
}

// The symbol each order mode shows beside the cursor while it waits.
TEST_F(BoxModeTest, TheOrderModesCursorCells)
{
    Select(m_outside);
    MouseCursor& cursor = *Root::GetMouseControl()->GetCursor();
    cursor.Show();
    AimAt(70.0f, 50.0f);
    cursor.SetPosition(Mouse());
    const struct
    {
        int32_t kind;
        int32_t cell;
    } rows[] = {
        {kModeAttack, 4}, {kModeMissileAttack, 6}, {kModeMove, 7}, {kModeSpecialTarget, 10}, {kModeEscort, 14},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(Modes().Push(row.kind));
        ASSERT_EQ(CursorCell(), row.cell);
        Tick();
        EXPECT_TRUE(FrameMatches(("order_cursor_cell_" + std::to_string(row.cell)).c_str()));
        Release(SDL_SCANCODE_ESCAPE);
        Dispatch();
        ASSERT_EQ(Modes().GetCount(), 0);
    }
    cursor.Hide();
}
} // namespace
