// The information tag of a ship in battle: its outline, its bars and its texts.

#include "ships/ShipFixture.h"

#include "core/LocalizationManager.h"
#include "game/Root.h"
#include "ships/hulls/ObjectTextLabel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Places the information tag of a ship at a point and reads back its geometry, colours and texts.
// Each test makes a ship through the fixture, hangs a label on it and calls PlaceAt before asking
// for bars or texts. The last test goes the other way and checks that Render takes them down again
// when there is nothing to draw on or the ship is dead.
class ShipLabelTest : public ShipFixture
{
};

TEST_F(ShipLabelTest, TheOutlineFadesTowardsTheMiddleOfEachSideAndTheBarsShowEnergyAndHull)
{
    TestShip* ship = MakeShip();
    // The maximum is 50, so without the clamp the energy bar would come out 1.6 times as wide as
    // its background.
    ship->SetEnergy(80.0f);
    ship->SetHitPoints(25.0f);
    ObjectTextLabel label(ship);
    label.PlaceAt(20.0f, 30.0f);
    // Half-sides of 20 pixels around (20, 30), each opaque at the square's corner.
    const struct
    {
        float x, y, w, h;
        int32_t transparentCorner; // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
        int32_t opaqueCorner;
    } sides[] = {
        {0, 10, 20, 1, 1, 0}, {20, 10, 20, 1, 0, 1}, {40, 10, 1, 20, 2, 0}, {40, 30, 1, 20, 0, 2},
        {0, 10, 1, 20, 2, 0}, {0, 30, 1, 20, 0, 2},  {0, 50, 20, 1, 1, 0},  {20, 50, 20, 1, 0, 1},
    };
    // Two quads make one side and meet at its middle. Quads 0 and 1 form the top edge, x from 0 to
    // 20 and from 20 to 40 at y 10, and both are transparent where they touch at x 20.
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        float x = 0, y = 0, w = 0, h = 0;
        label.GetPosition(i, x, y);
        label.GetSize(i, w, h);
        EXPECT_EQ(x, sides[i].x);
        EXPECT_EQ(y, sides[i].y);
        EXPECT_EQ(w, sides[i].w);
        EXPECT_EQ(h, sides[i].h);
        // Both corners are white and differ in alpha alone, so the line fades without changing its
        // tint.
        EXPECT_EQ(label.GetCornerColor(sides[i].transparentCorner, i), 0x00FFFFFFu);
        EXPECT_EQ(label.GetCornerColor(sides[i].opaqueCorner, i), 0xFFFFFFFFu);
    }
    EXPECT_EQ(ship->GetEnergy(), 50.0f) << "energy above the maximum is clamped";

    const PlaneSymbol* bars = label.GetBars();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(label.GetNameText(), nullptr);
    float textX = 0, textY = 0, width[4] = {}, unused = 0;
    label.GetNameText()->GetPosition(0, textX, textY);
    // The quads go in pairs, background then fill: 0 and 1 for energy, 2 and 3 for the hull.
    for (int32_t i = 0; i < 4; ++i)
        bars->GetSize(i, width[i], unused);
    float barX = 0, barY = 0;
    bars->GetPosition(0, barX, barY);
    EXPECT_EQ(barX, textX) << "the bars sit under the name";
    EXPECT_GE(width[0], 30.0f);
    EXPECT_EQ(width[1], width[0]) << "full energy";
    EXPECT_EQ(width[3], width[2] * 0.25f) << "a quarter of the hull";
    EXPECT_EQ(bars->GetQuad(1).colors[0], 0xFF0032E0u);
    EXPECT_EQ(bars->GetQuad(3).colors[0], 0xFF00FF00u);
}

// The name beside the frame is the hull's display name, localised, never its database id.
TEST_F(ShipLabelTest, TheNameIsTheShipsLocalisedDisplayName)
{
    const LocalizationManager& localization = *Root::Find<LocalizationManager>();
    for (const char* shortName : {"Skiff", "#C_Skiff"})
    {
        SCOPED_TRACE(shortName);
        TestShip* ship = MakeShip();
        ship->SetShortName(shortName);
        ObjectTextLabel label(ship);
        label.PlaceAt(20.0f, 30.0f);
        // Held as a std::string so that the comparisons below look at characters, not at pointers.
        const std::string shown = label.GetShipName().c_str();
        EXPECT_EQ(shown, localization.GetString(shortName).c_str());
        EXPECT_NE(shown, ship->GetName().c_str());
        ship->Kill();
    }
}

TEST_F(ShipLabelTest, ALabelThatCannotBeDrawnDeletesItsTextsAndLetsGoOfADeadShip)
{
    TestShip* ship = MakeShip();
    ObjectTextLabel label(ship);
    label.PlaceAt(10.0f, 10.0f);
    ASSERT_NE(label.GetBars(), nullptr);
    label.Render(0.0f);
    EXPECT_EQ(label.GetBars(), nullptr) << "a label without a parent draws nothing";
    // Placed anew because the render above took the bars down.
    label.PlaceAt(10.0f, 10.0f);
    ship->Kill();
    label.Render(0.0f);
    EXPECT_EQ(label.GetShip(), nullptr);
    EXPECT_EQ(label.GetNameText(), nullptr);
}
} // namespace
