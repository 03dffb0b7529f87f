#pragma once
// The effects drawn by the engine over a small scene, offscreen: a program
// folder with the built demo data, the root of a run with an engine of 160 x 120
// pixels, a scene with a lit demo hull before a dark background, and the frame
// read back for golden-image comparison.

#include "core/TempFolder.h"
#include "core/VFS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class RootScene;

class EffectsGoldenTest : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 120;

    void SetUp() override;
    void TearDown() override;

    // Draws one frame of every layer at t = 1.
    void RenderFrame();
    // The frame drawn last as RGBA rows, top row first.
    std::vector<uint8_t> ReadFrame();
    // The frame drawn last matches tests/golden/<name>.png.
    ::testing::AssertionResult FrameMatches(const std::string& name);
    // The red, green and blue of the frame drawn last at pixel (x, y) from the top left.
    std::vector<int> PixelAt(int x, int y);

    RootScene* m_scene = nullptr;
    Camera* m_camera = nullptr;
    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};
