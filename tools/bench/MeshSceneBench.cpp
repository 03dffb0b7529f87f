// Measures the engine on the demo meshes: loads them, places 200 mesh objects in
// a root scene and draws frames offscreen through the engine's frame. Not a test.
//   SDL_VIDEODRIVER=offscreen mesh_scene_bench [program folder, default .]
// The program folder holds DATA with the demo meshes and textures (the build folder).
// Prints the load time, the frames per second and the main thread's CPU time per
// frame split into the GL device's and driver's share and the engine's own, whose
// goal is at most 2 ms for the 200 meshes (Mesa's llvmpipe rasterises in worker
// threads, which neither share counts).

#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Light.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/EngineCpu.h"

#include <cstdio>
#include <iterator>

namespace
{
constexpr int kObjects = 200;
constexpr int kFrames = 200;
constexpr double kEngineGoalMilliseconds = 2.0;
constexpr const char* kMeshes[] = {"hull", "box", "sphere", "turret", "empty_mesh"};
} // namespace

int main(int argc, char** argv)
{
    VFS vfs(argc > 1 ? argv[1] : ".");
    if (!StartBenchEngine(vfs, "mesh_scene_bench"))
        return 1;
    Engine3D& engine = *Root::Find<Engine3D>();
    auto* scene = new RootScene();
    scene->SetAmbientColor(0xFF404040);
    auto* sun = new Light(scene->GetLightManager(), LightDesc());
    scene->GetWorld().AttachChild(sun, 1);

    const double loadStart = WallSeconds();
    int loaded = 0;
    for (const char* name : kMeshes)
    {
        auto* first = new MeshObject(name);
        loaded += first->IsLoaded() ? 1 : 0;
        first->SetPosition({0.0f, -100.0f, 0.0f});
        scene->GetWorld().AttachChild(first, 1);
    }
    const double loadSeconds = WallSeconds() - loadStart;

    const double placeStart = WallSeconds();
    for (int i = 0; i < kObjects; ++i)
    {
        auto* mesh = new MeshObject(kMeshes[i % 4]);
        mesh->SetPosition(
            {static_cast<float>(i % 20 - 10) * 4.0f, 0.0f, static_cast<float>(i / 20) * 5.0f + 5.0f});
        scene->GetWorld().AttachChild(mesh, 1);
    }
    const double placeSeconds = WallSeconds() - placeStart;

    Camera* camera = scene->GetCamera();
    camera->SetPosition({0.0f, 25.0f, -25.0f});
    camera->Pitch(0.6f);
    scene->ApplyLighting();
    scene->UpdatePass3(0.1f);
    scene->RecordPreviousTransforms();

    engine.RenderFrame(1.0f);
    EngineCpuMeter cpu;
    const double wallStart = WallSeconds();
    cpu.Start();
    for (int frame = 0; frame < kFrames; ++frame)
        engine.RenderFrame(1.0f);
    cpu.Stop();
    const double wall = WallSeconds() - wallStart;

    std::printf("load of the %zu demo meshes (%d read): %.2f ms; %d more objects: %.2f ms\n",
                std::size(kMeshes), loaded, loadSeconds * 1000.0, kObjects, placeSeconds * 1000.0);
    std::printf("%d frames of %d meshes at 800 x 600: %.1f frames per second (%.2f ms per frame)\n", kFrames,
                kObjects, kFrames / wall, wall * 1000.0 / kFrames);
    cpu.Print(kFrames, kEngineGoalMilliseconds);

    delete scene;
    engine.Release(true);
    DeleteRoot();
    return 0;
}
