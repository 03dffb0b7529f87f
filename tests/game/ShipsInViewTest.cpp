// The demo mission's battle screen three seconds after the intro, at 800 x 600 on fixed ticks and a
// fixed seed: each of the player's three ships shows large enough to read and stands out from the
// sky behind it. A ship's pixels are found where its bounding sphere projects: those that change
// when the ship alone is hidden on the paused screen.
#include "MissionPlayFixture.h"

#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "game/World.h"
#include "ships/hulls/ShipCarcass.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The smallest ship that reads: 12 x 12 pixels; the least difference from the sky behind it in
// mean luminance, of 255.
constexpr int kLeastShipPixels = 12 * 12;
constexpr float kLeastLuminanceDifference = 40.0f;
// A pixel belongs to the ship when hiding the ship changes a channel of it by more than this.
constexpr int kShipPixelChange = 12;

float InViewLuminance(const uint8_t* rgba)
{
    return 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2];
}

// A square of the screen, clipped to it.
struct ScreenSquare
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the screen shows of one ship: its pixels and their mean luminance with and without it.
struct ShipPixels
{
    int count = 0;
    float shown = 0.0f;
    float sky = 0.0f;
};

ShipPixels CompareShipPixels(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& hidden, int width,
                             const ScreenSquare& square)
{
    ShipPixels ship;
    for (int y = square.top; y < square.bottom; ++y)
    {
        for (int x = square.left; x < square.right; ++x)
        {
            const size_t at = (static_cast<size_t>(y) * width + x) * 4;
            int change = 0;
            for (size_t channel = 0; channel < 3; ++channel)
                change = std::max(change, std::abs(shown[at + channel] - hidden[at + channel]));
            if (change <= kShipPixelChange)
                continue;
            ++ship.count;
            ship.shown += InViewLuminance(&shown[at]);
            ship.sky += InViewLuminance(&hidden[at]);
        }
    }
    if (ship.count > 0)
    {
        ship.shown /= static_cast<float>(ship.count);
        ship.sky /= static_cast<float>(ship.count);
    }
    return ship;
}

class ShipsInViewTest : public MissionPlayFixture
{
protected:
    // The square of the screen about the ship's projected centre that its bounding sphere spans,
    // with room for its engines' glow; false when its centre is not on the screen.
    static bool ProjectedSquare(ShipCarcass& ship, int width, int height, ScreenSquare& square)
    {
        Camera& camera = *Root::GetGame()->GetWorld()->GetCamera();
        const BoundingSphere& sphere = ship.GetMesh()->GetWorldSpheres().outer;
        Vector3 relative;
        if (!camera.WorldToScreen(sphere.centre, relative))
            return false;
        const Vector3 centre = camera.ToScreenPixels(relative);
        const float distance = (sphere.centre - camera.GetWorldPosition()).Length();
        const float halfHeight = distance * std::tan(camera.GetViewProjection().halfFovY);
        const float radius = 1.5f * sphere.radius / halfHeight * static_cast<float>(height) / 2.0f;
        square.left = std::max(0, static_cast<int>(centre.x - radius));
        square.top = std::max(0, static_cast<int>(centre.y - radius));
        square.right = std::min(width, static_cast<int>(std::ceil(centre.x + radius)));
        square.bottom = std::min(height, static_cast<int>(std::ceil(centre.y + radius)));
        return true;
    }
};

TEST_F(ShipsInViewTest, ThePlayersShipsReadAgainstTheSkyAfterTheIntro)
{
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EnterTutorial();
    ASSERT_EQ(State(), kStateMission);
    ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended", 200), 0);
    if (Windows().GetTopKind() == GW_HINTBOX)
        Windows().PopTop(false);
    Frames(90);
    Engine3D& engine = *Root::Find<Engine3D>();
    EXPECT_TRUE(MatchesGolden(engine, "mission_ships_in_view"));

    // The same screen paused, so that only the hidden ship changes between the two pictures.
    TheGame().SetTimeSpeed(0);
    Frames(1);
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> shown = ReadBack(engine, width, height);
    for (const char* pilot : {"Hero", "Wing1", "Wing2"})
    {
        ShipCarcass* ship = ShipOf(pilot);
        ASSERT_NE(ship, nullptr) << pilot;
        ScreenSquare square;
        ASSERT_TRUE(ProjectedSquare(*ship, width, height, square)) << pilot << " on the screen";
        ship->GetMesh()->SetVisible(false);
        Frames(1);
        const std::vector<uint8_t> hidden = ReadBack(engine, width, height);
        ship->GetMesh()->SetVisible(true);
        const ShipPixels pixels = CompareShipPixels(shown, hidden, width, square);
        EXPECT_GE(pixels.count, kLeastShipPixels) << pilot;
        EXPECT_GE(std::fabs(pixels.shown - pixels.sky), kLeastLuminanceDifference)
            << pilot << ": " << pixels.shown << " against the sky's " << pixels.sky;
        std::printf("%s: %d pixels, mean luminance %.1f against the sky's %.1f\n", pilot, pixels.count,
                    static_cast<double>(pixels.shown), static_cast<double>(pixels.sky));
    }
}
} // namespace
