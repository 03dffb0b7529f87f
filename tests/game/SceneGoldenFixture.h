#pragma once
// A world of the test's own drawn at 320x240 with the random numbers seeded by 1, for golden
// images of what the world holds.
#include "ShipWorldFixture.h"

#include "tests/engine/render/RenderTestSupport.h"

#include <vector>

class SceneGoldenFixture : public ShipWorldFixture
{
protected:
    void SetUp() override { StartWorld(320, 240, 1); }

    // Draws a frame and compares it with the golden image of that name.
    static ::testing::AssertionResult FrameMatches(const char* name)
    {
        Root::Find<Engine3D>()->RenderFrame(1.0f);
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = ReadBack(*Root::Find<Engine3D>(), width, height);
        return MatchesGolden(rgba, width, height, name);
    }
};
