#pragma once
// The running game's root drawing a world of the test's own offscreen at 320x240, with the cursor
// hidden and the random numbers seeded, for golden images of what the world holds.
#include "GameFixture.h"

#include "core/Rand.h"
#include "engine/MouseControl.h"
#include "game/GameSession.h"
#include "game/World.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <memory>
#include <vector>

class SceneGoldenFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(320, 240, 32);
        ASSERT_EQ(engine.Init(), 0);
        if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
            cursor->Hide();
        SeedRand(1);
        m_world = std::make_unique<World>();
        m_world->InitScene();
    }
    // Tests kill their hulls first: the hulls go before the scene that holds their meshes.
    void TearDown() override
    {
        EmptyGameTrash();
        m_world.reset();
        GameFixture::TearDown();
    }

    // Draws a frame and compares it with the golden image of that name.
    static ::testing::AssertionResult FrameMatches(const char* name)
    {
        Root::Find<Engine3D>()->RenderFrame(1.0f);
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = ReadBack(*Root::Find<Engine3D>(), width, height);
        return MatchesGolden(rgba, width, height, name);
    }

    std::unique_ptr<World> m_world;
};
