// The sun's lens flare of the demo environment in a started game: its flare line, the
// placement of its sprites, its fading.
#include "GameFixture.h"

#include "core/IndexedList.h"
#include "effects/LensFlare.h"
#include "engine/Camera.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "game/World.h"

namespace
{
class LensFlareTest : public GameFixture
{
protected:
    void SetUp() override
    {
        // Without the menu's scripted background, which builds the sky again.
        PrepareFolder("[START_OPTION]\nStartGame=1\n[GAME]\nShowMovieInMenu=0\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 0 0 24 1\n");
        StartRun();
        UseSteppedClock();
        ASSERT_EQ(TheGame().InitApplication(""), 1);
        IndexedList<SceneObject> flares;
        TheGame().GetWorld()->GetCamera()->CollectByKind(kSceneKindLensFlare, flares);
        ASSERT_EQ(flares.GetCount(), 1);
        m_flare = dynamic_cast<LensFlare*>(flares.GetItem(0));
        ASSERT_NE(m_flare, nullptr);
    }
    LensFlare* m_flare = nullptr;
};

TEST_F(LensFlareTest, FlaresSitOnTheLineThroughTheCentre)
{
    // The demo flare's four cells measure 64 pixels each: laid edge to edge their centres are
    // 0, 64, 128 and 192 pixels from the first.
    const std::vector<float> expected = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    ASSERT_EQ(m_flare->GetPositions().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(m_flare->GetPositions()[i], expected[i]);

    struct Case
    {
        float lightX, lightY; // the light on the virtual screen
        int32_t quad;
        float centreX, centreY;
    };
    const Case cases[] = {
        {400.0f, 300.0f, 0, 400.0f, 300.0f}, {400.0f, 300.0f, 3, 400.0f, 300.0f}, // stacked on the centre
        {100.0f, 150.0f, 0, 100.0f, 150.0f}, {100.0f, 150.0f, 1, 300.0f, 250.0f}, // a third of the way
        {100.0f, 150.0f, 3, 700.0f, 450.0f}, // the last on the mirrored point
    };
    for (const Case& c : cases)
    {
        m_flare->PlaceFlares(c.lightX, c.lightY);
        float x = 0, y = 0, w = 0, h = 0;
        m_flare->GetPosition(c.quad, x, y);
        m_flare->GetSize(c.quad, w, h);
        EXPECT_FLOAT_EQ(x + w / 2, c.centreX) << c.lightX << " quad " << c.quad;
        EXPECT_FLOAT_EQ(y + h / 2, c.centreY) << c.lightY << " quad " << c.quad;
    }
    // The environment's scale of 0.5 halves the 64-pixel first cell.
    float w = 0, h = 0;
    m_flare->GetSize(0, w, h);
    EXPECT_FLOAT_EQ(w, 32.0f);
}

// The demo sun is in the game camera's first view: the flare is fully bright within 0.15 s of game
// time and fades out within 0.24 s once a mesh hides the sun, though it stays on screen.
TEST_F(LensFlareTest, FadesInWhileTheSunShowsAndOutBehindAMesh)
{
    const auto ticks = [this](int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(TheGame().UpdateGame(), 1);
    };
    ticks(2);
    EXPECT_GT(m_flare->GetBrightness(), 0.0f);
    ticks(4);
    EXPECT_FLOAT_EQ(m_flare->GetBrightness(), 1.0f);
    EXPECT_EQ(m_flare->GetVisible(), 1);

    auto* cover = new MeshObject("sphere");
    cover->SetPosition(m_flare->GetWorldPosition() * 0.1f);
    g_RootScene->GetWorld().AttachChild(cover, 1);
    ticks(3);
    EXPECT_GT(m_flare->GetBrightness(), 0.0f);
    EXPECT_LT(m_flare->GetBrightness(), 1.0f);
    ticks(6);
    EXPECT_FLOAT_EQ(m_flare->GetBrightness(), 0.0f);
    EXPECT_EQ(m_flare->GetVisible(), 0);
}

} // namespace
