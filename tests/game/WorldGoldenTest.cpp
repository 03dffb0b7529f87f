// The world's environment as drawn, offscreen: the demo sky (box, stars over the box,
// the sun's lens flare, a far planet), the streaks after a straight camera move, and
// the main menu of the game started on the demo data.
#include "GameFixture.h"

#include "core/Quaternion.h"
#include "core/Rand.h"
#include "effects/SkyStars.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "game/World.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kTick = 1.0f / 30.0f;

// The back buffer of the engine's device, top row first.
std::vector<uint8_t> ReadFrame()
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba = ReadBack(*Root::Find<Engine3D>(), width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    return rgba;
}

::testing::AssertionResult FrameMatches(const std::string& name)
{
    return MatchesGolden(ReadFrame(), kWidth, kHeight, name);
}

// Pixels of the first rows with a channel above the given level.
int32_t PixelsAbove(const std::vector<uint8_t>& rgba, int level, int32_t rows = kHeight)
{
    int32_t count = 0;
    for (size_t at = 0; at < static_cast<size_t>(rows * kWidth * 4) && at < rgba.size(); at += 4)
        if (rgba[at] > level || rgba[at + 1] > level || rgba[at + 2] > level)
            ++count;
    return count;
}

// A world built on its own over the demo data, with the engine open offscreen.
class WorldGoldenTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
        UseSteppedClock();
        Root::GetTimeManager()->Init(30.0f);
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(kWidth, kHeight, 32);
        ASSERT_EQ(engine.Init(), 0);
        if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
            cursor->Hide();
        // Random point stars, star turns and streaks repeat from one seed.
        SeedRand(1);
        m_world = std::make_unique<World>();
    }
    void TearDown() override
    {
        m_world.reset();
        GameFixture::TearDown();
    }

    // One tick of the game's clock and every layer's updates, then a frame.
    void Tick()
    {
        TimeManager& clock = *Root::GetTimeManager();
        ASSERT_TRUE(clock.Update());
        LayerManager& layers = *Root::Find<LayerManager>();
        layers.UpdatePass1(clock.GetTickStep());
        layers.UpdatePass2(clock.GetTickStep());
        layers.UpdatePass3(clock.GetTickStep());
        Root::Find<Engine3D>()->RenderFrame(1.0f);
    }

    std::unique_ptr<World> m_world;
};

// The game camera's first view of the demo environment: the sky box, the stars drawn over it, the
// first sun with its lens flare (fully faded in after 0.15 s) and the planet low on the left.
TEST_F(WorldGoldenTest, TheDemoSkyInTheFirstView)
{
    m_world->InitScene();
    ASSERT_NE(m_world->GetStars(), nullptr);
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_TRUE(FrameMatches("world_demo_sky"));

    // The box is drawn before the stars: beside the sun's flares and the brightest nebula, the
    // bright pixels of the upper half are stars over the box, and they go with the star field.
    const int32_t withStars = PixelsAbove(ReadFrame(), 0x60, kHeight / 2);
    Root::Find<LayerManager>()->RemoveFromLayer(LAYER_FONEPLANES, *m_world->GetStars());
    Root::Find<Engine3D>()->RenderFrame(1.0f);
    const int32_t withoutStars = PixelsAbove(ReadFrame(), 0x60, kHeight / 2);
    EXPECT_GT(withStars, withoutStars + 20);
}

// With no sky at all, the streaks of a camera looking along +z that has travelled straight to the
// right at 3 units a second for a second: a third stand still as points, the others trail back
// along the way, fainter the nearer they are.
TEST_F(WorldGoldenTest, StreaksAfterAStraightCameraMove)
{
    m_folder.WriteFile("DATA/environment/empty.env", "[SKY_PARAMS]\n");
    auto* camera = new Camera();
    m_world->AttachChild(camera, 1);
    m_world->SetCamera(camera);
    ASSERT_EQ(m_world->InitSky("empty.env"), 1);
    for (int i = 0; i < 30; ++i)
    {
        camera->SetPosition({3.0f * kTick * static_cast<float>(i), 0.0f, 0.0f});
        Tick();
    }
    EXPECT_TRUE(FrameMatches("world_streaks_straight_move"));
    // Few streaks lie in view and the near ones are faint: too few pixels for the golden's share of
    // differing pixels to notice their absence, so they are counted.
    EXPECT_GT(PixelsAbove(ReadFrame(), 0x10), 20);
}

// The demo level's sky box seen straight at a corner of the cube, where three faces meet, without
// the stars: the nebula runs on across both edges in view with no seam.
TEST_F(WorldGoldenTest, TheSkyBoxCornerShowsNoSeam)
{
    auto* camera = new Camera();
    m_world->AttachChild(camera, 1);
    m_world->SetCamera(camera);
    camera->SetRotation(Quaternion::FromLookDirection(Vector3(1.0f, 1.0f, 1.0f).GetNormalized(), {0.0f, 1.0f, 0.0f}));
    ASSERT_EQ(m_world->InitSky("level_0_01.env"), 1);
    Root::Find<LayerManager>()->RemoveFromLayer(LAYER_FONEPLANES, *m_world->GetStars());
    Tick();
    EXPECT_TRUE(FrameMatches("world_sky_box_corner"));
}

// The game started in process on the demo data and run into its main menu.
class MainMenuGoldenTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("[START_OPTION]\nStartGame=1\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\n");
        WithoutIntroClips();
        StartRun();
        UseSteppedClock();
    }
};

TEST_F(MainMenuGoldenTest, TheMenuShowsTheDemoWorld)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    // The GUI's start seeds the random numbers from the clock; the sky is built again from a fixed
    // seed so that its random stars repeat.
    SeedRand(1);
    ASSERT_EQ(TheGame().GetWorld()->InitSky("default.env"), 1);
    // Intro, start-up, then the menu, whose sun flare has faded in after a few ticks.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(TheGame().UpdateGame(), 1);
    ASSERT_EQ(State(), kStateMainMenu);
    EXPECT_TRUE(FrameMatches("main_menu_demo_world"));
}
} // namespace
