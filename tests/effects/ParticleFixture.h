#pragma once
// The effects of the particle layer over a root of their own: a program folder
// with its log and virtual file system, the layers, a clock driven by hand, an
// engine without a device (projection only) and a scene whose camera stands at
// the origin looking along +z, so that camera space is world space.

#include "core/LogCapture.h"
#include "core/Rand.h"
#include "core/TimeManager.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/RootScene.h"
#include "game/Root.h"

#include <filesystem>
#include <memory>
#include <string>

class ParticleFixture : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TimeManager>([this] { return m_clock; }));
        Root::Find<TimeManager>()->Init(30.0f);
        g_Root->Set(std::make_unique<Engine3D>())->SetProjection(60.0f, 0.1f, 1000.0f);
        m_scene = std::make_unique<RootScene>();
        m_camera = m_scene->GetCamera();
        m_camera->SetPosition(Vector3::kZero);
        m_camera->SetRotation(Quaternion());
        m_camera->UpdateView(0.0f);
        SeedRand(7);
    }
    void TearDown() override
    {
        m_scene.reset();
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }
    // Writes a description file under "data/pfx/".
    void WritePfx(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file = m_folder.Path() / "data" / "pfx" / path;
        std::filesystem::create_directories(file.parent_path());
        m_folder.WriteFile(("data/pfx/" + path), text);
    }
    // Advances the clock by a little more than one tick of 1/30 s and lets the clock declare it.
    void RunClockTick()
    {
        m_clock += 1.0 / 30.0 + 1e-5;
        Root::Find<TimeManager>()->Update();
    }

    std::unique_ptr<RootScene> m_scene;
    Camera* m_camera = nullptr;
    double m_clock = 0.0;
};
