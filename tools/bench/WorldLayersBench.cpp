// Measures the world's sky and light layers: 5,000 star sprites in 16 sectors, two suns'
// lens flares, the 200 streaks of a camera travelling straight ahead and 2,000 glow flares
// on 200 meshes, drawn offscreen at 800 x 600 through the engine's frame with a tick of
// updates before each. Not a test.
//   SDL_VIDEODRIVER=offscreen world_layers_bench [program folder, default .]
// The program folder holds DATA with the demo star, flare and glow textures (the build
// folder); the bench writes its mesh with ten glow flares into a folder of its own.
// Prints the main thread's CPU time per frame split into the GL device's and driver's
// share and the engine's own, first for the 200 meshes alone (the baseline) and then with
// the layers; the goal is at most 2 ms of engine CPU per frame for what the layers add.

#include "core/TimeManager.h"
#include "core/VFS.h"
#include "effects/FlareLayer.h"
#include "effects/LensFlare.h"
#include "effects/SkyStars.h"
#include "effects/StreakField.h"
#include "effects/TextureRef.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/Light.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "tests/core/TempFolder.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/EngineCpu.h"
#include "tools/imd/ImdWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr int kMeshes = 200;
constexpr int kFlaresPerMesh = 10;
constexpr int kStars = 5000;
constexpr int kAzimuthSlices = 8;
constexpr int kStreaks = 200;
constexpr int kFrames = 300;
constexpr float kTick = 1.0f / 30.0f;
// The camera's speed along +z in units per second: the streaks show at full strength.
constexpr float kCameraSpeed = 3.0f;
constexpr double kEngineGoalMilliseconds = 2.0;
constexpr const char* kBeaconMesh = "bench_beacons";

// A box with ten glow flares of every kind around it, written as DATA/OBJECT/<kBeaconMesh>.imd.
void WriteBeaconMesh(const TempFolder& folder)
{
    ImdWriter::Mesh mesh;
    mesh.materials.push_back({});
    mesh.parts.push_back(ImdWriter::Box(1.0f, 0.5f, 1.5f, 0));
    const char* const names[] = {"Flare:T0", "Flare:T1S10", "Flare:T2S20", "Flare:T1S5F50G10", "Flare:T0G20"};
    for (int i = 0; i < kFlaresPerMesh; ++i)
    {
        ImdWriter::RefPoint point;
        point.text = names[i % 5];
        point.matrix[12] = static_cast<float>(i % 5) * 0.5f - 1.0f;
        point.matrix[13] = 0.6f;
        point.matrix[14] = i < 5 ? -1.6f : 1.6f;
        point.scale = {0.4f, 0.4f, 1.0f};
        point.value = 0xFF80C0FF;
        mesh.refPoints.push_back(point);
    }
    const std::vector<uint8_t> bytes = ImdWriter::Write(mesh);
    std::filesystem::create_directories(folder.Path() / "DATA" / "OBJECT");
    std::ofstream out(folder.Path() / "DATA" / "OBJECT" / (std::string(kBeaconMesh) + ".imd"),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// kFrames ticks of the camera flying straight ahead, each with the layers' three update passes and
// a frame; the meter covers them all.
EngineCpuMeter RunFrames(RootScene& scene, const char* what)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    LayerManager& layers = *Root::Find<LayerManager>();
    TimeManager& clock = *Root::Find<TimeManager>();
    Camera& camera = *scene.GetCamera();
    const auto tick = [&](int frame)
    {
        clock.Update();
        // Ahead in a straight line, back to the start every 100 ticks, so the meshes stay in view.
        camera.SetPosition({0.0f, 40.0f, -40.0f + kCameraSpeed * kTick * static_cast<float>(frame % 100)});
        layers.UpdatePass1(clock.GetTickStep());
        layers.UpdatePass2(clock.GetTickStep());
        layers.UpdatePass3(clock.GetTickStep());
        engine.RenderFrame(1.0f);
    };
    // A few ticks first, so that the streaks run and the buffers exist before the measured frames.
    for (int frame = 0; frame < 5; ++frame)
        tick(frame);
    EngineCpuMeter cpu;
    const double wallStart = WallSeconds();
    cpu.Start();
    for (int frame = 5; frame < 5 + kFrames; ++frame)
        tick(frame);
    cpu.Stop();
    const double wall = WallSeconds() - wallStart;
    std::printf("%s: %d frames at 800 x 600: %.1f frames per second (%.2f ms per frame)\n", what, kFrames,
                kFrames / wall, wall * 1000.0 / kFrames);
    cpu.PrintSplit(kFrames);
    return cpu;
}

// What the sky adds, kept to report that it really drew.
struct SkyLayers
{
    std::unique_ptr<SkyStars> stars = std::make_unique<SkyStars>();
    std::vector<LensFlare*> lensFlares;
    StreakField* streaks = nullptr;
};

// The sky and light layers of a level: the star field, two suns' flares and the streaks under the
// camera. The glow flares came with the meshes.
void AddSkyLayers(RootScene& scene, SkyLayers& sky)
{
    SkyStars& stars = *sky.stars;
    stars.Init("stars/star.dds", 200.0f, kAzimuthSlices);
    stars.GenerateStars(kStars, 1.0f);
    Camera& camera = *scene.GetCamera();
    TextureManager& textures = *Root::Find<TextureManager>();
    // Both suns in the upper part of the view, beyond the meshes (the flares keep the camera's
    // position only, so these are world directions).
    const Vector3 suns[] = {{0.3f, -0.38f, 1.0f}, {-0.35f, -0.4f, 1.0f}};
    for (const Vector3& direction : suns)
    {
        TextureRef texture;
        texture.Set(textures.GetSymbollTextureWithCoords("flares/sun.dds", "flares/sun.tuv", -1));
        auto* flare = new LensFlare(texture.GetSymbol(), -1, 0);
        camera.AttachChild(flare, 2);
        flare->SceneObject::SetPosition(direction.GetNormalized() * 200.0f);
        sky.lensFlares.push_back(flare);
    }
    auto* streaks = new StreakField();
    streaks->Setup(kStreaks, 5.0f, 0xFFFFFFFF, 0xFF808080, 0.6f, 1.1f);
    camera.AttachChild(streaks, 1);
    sky.streaks = streaks;
}
} // namespace

int main(int argc, char** argv)
{
    VFS vfs(argc > 1 ? argv[1] : ".");
    if (!StartBenchEngine(vfs, "world_layers_bench"))
        return 1;
    // A clock that moves one tick per reading, so that every frame runs a tick, game-time layers
    // included.
    double now = 0.0;
    g_Root->Set(std::make_unique<TimeManager>([&now] { return now += kTick + 1e-4; }))->Init(1.0f / kTick);
    TempFolder beacons;
    WriteBeaconMesh(beacons);
    vfs.AddToSearchPath(beacons.Path().c_str(), true);

    Engine3D& engine = *Root::Find<Engine3D>();
    auto* scene = new RootScene();
    scene->SetAmbientColor(0xFF404040);
    scene->GetWorld().AttachChild(new Light(scene->GetLightManager(), LightDesc()), 1);
    Camera* camera = scene->GetCamera();
    camera->Pitch(0.6f);
    for (int i = 0; i < kMeshes; ++i)
    {
        auto* mesh = new MeshObject(kBeaconMesh);
        mesh->SetPosition(
            {static_cast<float>(i % 20 - 10) * 4.0f, 0.0f, static_cast<float>(i / 20) * 5.0f + 5.0f});
        scene->GetWorld().AttachChild(mesh, 1);
    }
    scene->ApplyLighting();
    // The baseline draws the meshes without their glow flares: their layer joins afterwards.
    LayerManager& layerManager = *Root::Find<LayerManager>();
    FlareLayer& flares = *scene->GetFlareLayer();
    layerManager.RemoveFromLayer(LAYER_PARTICLES, flares);
    const EngineCpuMeter baseline = RunFrames(*scene, "200 meshes (baseline)");

    layerManager.AddToLayer(LAYER_PARTICLES, flares);
    SkyLayers sky;
    AddSkyLayers(*scene, sky);
    const EngineCpuMeter layers = RunFrames(*scene, "with 5000 stars in 16 sectors, 2 lens flares, "
                                                    "200 streaks and 2000 glow flares");
    std::printf("glow flares %zu (drawn %d), stars %d in %d sectors, lens flare brightness %.2f and %.2f, "
                "streak strength %.2f\n",
                flares.GetFlares().size(), flares.GetDrawnCount(), sky.stars->GetStarCount(),
                sky.stars->GetSectorCount(), sky.lensFlares[0]->GetBrightness(),
                sky.lensFlares[1]->GetBrightness(),
                sky.streaks->IsShown() ? sky.streaks->GetStrength() : 0.0f);
    PrintGoal("the layers' engine CPU per frame",
              (layers.EngineSeconds() - baseline.EngineSeconds()) * 1000.0 / kFrames,
              kEngineGoalMilliseconds);

    sky.stars.reset();
    delete scene;
    engine.Release(true);
    DeleteRoot();
    return 0;
}
