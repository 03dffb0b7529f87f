/*
 * Gives each test its own engine, scene and data folder, and reads back what was drawn. The order
 * in SetUp matters: files before the root, the root before the engine, the engine before the
 * scene. FrameMatches and PixelAt both read the frame that RenderFrame drew last.
 */
#include "tests/effects/EffectsGoldenTest.h"

#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "game/Root.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <filesystem>

void EffectsGoldenTest::SetUp()
{
    // The executable lies one folder below the build folder, so /b/bin/run gives /b.
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::copy(build / "DATA", m_folder.Path() / "DATA", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(m_vfs.Init(nullptr));
    ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
    CreateRoot();
    Engine3D& engine = *Root::Find<Engine3D>();
    engine.SetInstance(this);
    engine.SetDisplayParams(kWidth, kHeight, 32);
    ASSERT_EQ(engine.Init(), 0);
    // The cursor would otherwise be part of the picture.
    if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
        cursor->Hide();

    m_scene = new RootScene();
    m_scene->SetAmbientColor(0xFF808080);
    m_scene->SetBackgroundColor(0xFF182030);
    auto* hull = new MeshObject("hull");
    ASSERT_TRUE(hull->IsLoaded());
    m_scene->GetWorld().AttachChild(hull, 1);
    m_camera = m_scene->GetCamera();
    m_camera->SetPosition({0.0f, 2.5f, -5.0f});
    m_camera->SetRotation(Quaternion::kIdentity);
    m_camera->Pitch(0.45f);
    m_scene->ApplyLighting();
    m_scene->RecordPreviousTransforms();
}

void EffectsGoldenTest::TearDown()
{
    // The scene goes first, while the engine and the root still exist.
    delete g_RootScene;
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->Release(true);
    DeleteRoot();
}

void EffectsGoldenTest::RenderFrame()
{
    Root::Find<Engine3D>()->RenderFrame(1.0f);
}

std::vector<uint8_t> EffectsGoldenTest::ReadFrame()
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba = ReadBack(*Root::Find<Engine3D>(), width, height);
    // EXPECT, because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    return rgba;
}

::testing::AssertionResult EffectsGoldenTest::FrameMatches(const std::string& name)
{
    return MatchesGolden(ReadFrame(), kWidth, kHeight, name);
}

std::vector<int> EffectsGoldenTest::PixelAt(int x, int y)
{
    const std::vector<uint8_t> rgba = ReadFrame();
    // An empty result equals no colour, so a bad position or a short frame fails the comparison
    // instead of reading out of range.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || rgba.size() < 4u * kWidth * kHeight)
        return {};
    // Four bytes a pixel: (80, 60) starts at (60 * 160 + 80) * 4 = 38720.
    const uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
    return {pixel[0], pixel[1], pixel[2]};
}
