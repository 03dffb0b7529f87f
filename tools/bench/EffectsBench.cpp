// Measures the particle layer's effects under a camera that moves every frame, offscreen at
// 800 x 600: 20,000 live particles in 40 systems (half of them stretched), 200 engines with glow,
// cross and a 50-particle exhaust, 400 trails of 100 segments; each family alone, then all at once;
// then 100 live composite explosions of three 20-flash parts with 20 dust clouds of 500 sprites; last
// 2,000 shots of the four kinds in flight among 200 asteroids. Not a test.
//   SDL_VIDEODRIVER=offscreen effects_bench [program folder, default .] [part]
// where part (particles, explosions or shots) runs that part alone, for a profile.
// The program folder holds DATA with the demo effect textures, the shots' atlas and configuration and
// the demo hull database (the build folder).
// Prints, per run, the main thread's CPU time per frame with the draws going to the recording
// device, untimed inside so the meter costs the engine nothing, then on Mesa split into the GL
// device's and driver's share (the draw calls) and the engine's own; the main thread's time on the
// recording device above the empty scene's (measured first as the baseline) is the effects' updates,
// vertex rebuilds and buffer fills. Goals: at most 2 ms per
// frame for the particle systems, engines and trails together, and 2 ms for the explosions and dust
// clouds together. The shots are measured apart: their update (moves, ray queries against the
// asteroids and hits) in CPU time per tick, goal 2 ms, and their drawing through the quad batch in
// engine CPU per frame, goal 1 ms.

#include "core/Rand.h"
#include "core/TimeManager.h"
#include "core/VFS.h"
#include "effects/CompositeExplosion.h"
#include "effects/DustFX.h"
#include "effects/EffectCreation.h"
#include "effects/EngineFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ProjectileManager.h"
#include "effects/TailFX.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "ships/ModuleManager.h"
#include "ships/ModulePoint.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/EngineCpu.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 150;
constexpr int kMesaFrames = 30;
constexpr int kWarmUpTicks = 90;
constexpr float kTick = 1.0f / 30.0f;
constexpr double kGoalMilliseconds = 2.0;
constexpr double kExplosionsGoalMilliseconds = 2.0;
constexpr double kShotsUpdateGoalMilliseconds = 2.0;
constexpr double kShotsDrawGoalMilliseconds = 1.0;

// The game clock, run by hand one tick per frame: the particle layer steps by game time.
double g_clock = 0.0;

// Every object of one family, moved along +z each tick (trails and engines) or standing.
struct Family
{
    const char* what = "";
    std::vector<SceneObject*> objects;
    bool moving = false;
};

// One tick of the layers and one frame, the camera and the moving objects a step further.
void Step(RootScene& scene, const std::vector<Family*>& families, int frame)
{
    Camera* camera = scene.GetCamera();
    camera->SetPosition(
        {static_cast<float>(frame % 60) * 0.05f, 20.0f, -60.0f + static_cast<float>(frame) * 0.5f});
    for (Family* family : families)
        if (family->moving)
            for (SceneObject* object : family->objects)
            {
                Vector3 position = object->GetLocalTransform().position;
                position.z += 0.5f;
                object->SetPosition(position);
            }
    scene.RecordPreviousTransforms();
    g_clock += kTick + 1e-5;
    Root::Find<TimeManager>()->Update();
    LayerManager& layers = *Root::Find<LayerManager>();
    layers.UpdatePass1(kTick);
    layers.UpdatePass2(kTick);
    layers.UpdatePass3(kTick);
    Root::Find<Engine3D>()->RenderFrame(1.0f);
}

// Times the frames drawn by frame(i), i counting from 0 in each part: kFrames frames with the draws
// going to the recording device, then kMesaFrames frames on Mesa with the GL driver's share timed
// apart. Prints both under the title and answers the main thread's CPU per frame on the recording
// device in milliseconds: the engine's, with nothing timed inside it.
template <class Frame> double TimeFrames(const char* what, Frame frame)
{
    EngineCpuMeter recorded(EngineCpuMeter::Device::kRecordingUntimed);
    recorded.Start();
    for (int i = 0; i < kFrames; ++i)
        frame(i);
    recorded.Stop();
    EngineCpuMeter mesa;
    mesa.Start();
    for (int i = 0; i < kMesaFrames; ++i)
        frame(i);
    mesa.Stop();
    std::printf("%s:\n  ", what);
    recorded.PrintSplit(kFrames);
    std::printf("  ");
    mesa.PrintSplit(kMesaFrames);
    return recorded.EngineSeconds() * 1000.0 / kFrames;
}

// The engine's CPU per frame of the layers' ticks and frames, after a warm-up that fills the
// particle pools. The warm-up draws to the recording device: Mesa's rasterising threads share the
// pinned core and would still be working through drawn frames while the timed ones run.
double Run(RootScene& scene, const std::vector<Family*>& families, const char* what)
{
    int frame = 0;
    EngineCpuMeter warmUp(EngineCpuMeter::Device::kRecordingUntimed);
    warmUp.Start();
    for (; frame < kWarmUpTicks; ++frame)
        Step(scene, families, frame);
    warmUp.Stop();
    return TimeFrames(what, [&](int) { Step(scene, families, frame++); });
}

Family MakeSystems(RootScene& scene)
{
    Family family{"40 particle systems of 500 particles, half stretched", {}, false};
    for (int i = 0; i < 40; ++i)
    {
        ParticleSystem2Properties description;
        description.isAdditive = i % 2 == 0;
        description.textureName = "smoke.dds";
        description.textureWidthInFrames = 4;
        description.textureHeightInFrames = 4;
        description.frameCountToSelect = 16;
        description.particleLiveTime = 2.0f;
        description.emitFrequency = 250.0f;
        description.sprayRadiusAngle = 1.0f;
        description.startSpeed = 3.0f;
        description.startSize = 0.5f;
        description.endSizeFactor = 2.0f;
        description.endColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
        description.stretchFactor = i % 4 < 2 ? 0.0f : 0.2f;
        auto* system = new ParticleSystem2();
        scene.GetWorld().AttachChild(system, 1);
        system->SetPosition({static_cast<float>(i % 8 - 4) * 6.0f, 0.0f, static_cast<float>(i / 8) * 6.0f});
        system->Init(description, 0);
        family.objects.push_back(system);
    }
    return family;
}

Family MakeEngines(RootScene& scene)
{
    // The exhaust: 49 particles a second living a second at full power (its pool holds 50).
    ParticleSystem2Properties exhaust;
    exhaust.textureName = "smoke.dds";
    exhaust.isAdditive = true;
    exhaust.emitFrequency = 49.0f;
    exhaust.particleLiveTime = 1.0f;
    exhaust.startSpeed = 4.0f;
    exhaust.sprayRadiusAngle = 0.2f;
    ParticleSystem2Properties::Cache().Add("bench_exhaust.pst", exhaust);
    EngineFXProperties glow;
    glow.textureName = "engine_glow.dds";
    glow.partSystemName = "bench_exhaust.pst";
    Family family{"200 engines with glow, cross and exhaust", {}, true};
    for (int i = 0; i < 200; ++i)
    {
        auto* engine = new EngineFX();
        scene.GetWorld().AttachChild(engine, 1);
        engine->SetPosition(
            {static_cast<float>(i % 20 - 10) * 3.0f, 3.0f, static_cast<float>(i / 20) * 3.0f});
        engine->SetRotation(Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, 3.1415927f));
        engine->Init(glow, {0.5f, 0.5f, 4.0f});
        engine->SetPower(1.0f, true);
        family.objects.push_back(engine);
    }
    return family;
}

Family MakeTrails(RootScene& scene)
{
    TailParams trail;
    trail.textureName = "trail.dds";
    trail.maxSegmentsCount = 100;
    trail.segmentLength = 0.2f;
    trail.segmentLiveTime = 4.0f;
    trail.segmentWidth = 0.4f;
    Family family{"400 trails of 100 segments", {}, true};
    for (int i = 0; i < 400; ++i)
    {
        auto* tail = new TailFX();
        scene.GetWorld().AttachChild(tail, 1);
        tail->SetPosition({static_cast<float>(i % 20 - 10) * 3.0f, -3.0f, static_cast<float>(i / 20) * 2.0f});
        tail->Init(trail, false);
        tail->Start();
        family.objects.push_back(tail);
    }
    return family;
}

void Delete(Family& family)
{
    for (SceneObject* object : family.objects)
        delete object;
    family.objects.clear();
}

// The engine's CPU per frame of the family alone above the baseline; the family goes after.
double RunAlone(RootScene& scene, Family family, double baseline)
{
    const double alone = Run(scene, {&family}, family.what) - baseline;
    Delete(family);
    return alone;
}

// 100 composite explosions of three parts of 20 flashes each, restarting their flashes through the
// run, and 20 dust clouds of 500 sprites, ahead of the camera.
Family MakeExplosionsAndDust(RootScene& scene)
{
    ExplosionFXProperties flashes;
    flashes.textureName = "explosion.dds";
    flashes.isAdditive = true;
    flashes.flashCount = 20;
    flashes.explosionGlobalLiveTime = 1000.0f;
    flashes.baseFlashSize = 2.0f;
    flashes.frameCountInOneFlame = 16;
    flashes.textureWidthInFrames = 4;
    flashes.textureHeightInFrames = 4;
    ExplosionDescription explosion;
    explosion.count = 3;
    for (int32_t part = 0; part < explosion.count; ++part)
        explosion.parts[static_cast<size_t>(part)] = flashes;
    ExplosionDescription::Cache().Add("bench.exp", explosion);
    // Ahead of the camera all through the run.
    for (int i = 0; i < 100; ++i)
        CreateExplosion(
            "bench.exp",
            {static_cast<float>(i % 10 - 5) * 5.0f, 0.0f, 90.0f + static_cast<float>(i / 10) * 5.0f}, nullptr,
            1, 0.0f, 0);
    for (int i = 0; i < 20; ++i)
        if (DustFX* dust = CreateDustFX("dust", 4, 500, {30.0f, 10.0f, 30.0f}, 0))
            dust->SetPosition(
                {static_cast<float>(i % 4 - 2) * 20.0f, 0.0f, 90.0f + static_cast<float>(i / 4) * 20.0f});

    Family family{"100 composite explosions of 3 x 20 flashes and 20 dust clouds of 500 sprites", {}, false};
    for (SceneObject* child : scene.GetWorld().GetChildren())
        if (dynamic_cast<ExplosionFX*>(child) != nullptr || dynamic_cast<DustFX*>(child) != nullptr)
            family.objects.push_back(child);
    return family;
}

float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}

// 2,000 shots of the four kinds kept in flight among 200 still asteroids (which no shot destroys),
// fired from random points in random directions. The bench runs the shots' update and drawing
// itself, apart from the layers, to time them alone: the update per tick in the thread's CPU time,
// the drawing per frame in engine CPU time on the recording device, then on Mesa.
void MeasureShots(RootScene& scene)
{
    constexpr int32_t kShots = 2000;
    constexpr int kAsteroids = 200;
    LayerManager& layers = *Root::Find<LayerManager>();
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers.CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, false);
    if (!Root::Find<ModuleManager>()->LoadCarcassXML("DATA\\GAME\\carcasses.xml"))
    {
        std::fprintf(stderr, "effects_bench: the demo hull database under DATA\\GAME cannot be read\n");
        return;
    }
    for (int i = 0; i < kAsteroids; ++i)
    {
        auto* asteroid = new SpaceCarcass("asteroid");
        asteroid->SetMeshName("asteroid_a");
        asteroid->SetMaxHitPoints(1e9f);
        asteroid->SetMass(2000.0f);
        asteroid->Init();
        asteroid->SetPosition({Uniform(-100.0f, 100.0f), Uniform(-50.0f, 50.0f), Uniform(0.0f, 200.0f)},
                              true);
    }
    auto* shots = new ProjectileManager();
    if (shots->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx") == 0)
    {
        std::fprintf(stderr, "effects_bench: the shots' configuration cannot be read\n");
        delete shots;
        return;
    }
    shots->LeaveAllLayers();

    ModulePoint gun;
    int32_t fired = 0;
    CollisionManager& collision = *Root::Find<CollisionManager>();
    double updateSeconds = 0.0;
    // One tick: the shots that left are replaced, then the shots (timed when asked), the layers and
    // the collision pass are updated.
    const auto tick = [&](bool timed)
    {
        for (int32_t missing = kShots - shots->GetCount(); missing > 0; --missing, ++fired)
        {
            gun.Set(nullptr, {Uniform(-100.0f, 100.0f), Uniform(-50.0f, 50.0f), Uniform(0.0f, 200.0f)},
                    Quaternion());
            const int32_t kind = 1 + fired % 4;
            shots->CreateProjectile(gun, RandomVector3().GetNormalized(), 1, 1.0f, kind, fired % 2,
                                    kind == 4 ? 0.0f : 150.0f, 150.0f, UniqID());
        }
        scene.RecordPreviousTransforms();
        g_clock += kTick + 1e-5;
        Root::Find<TimeManager>()->Update();
        const double start = Platform::ThreadCpuSeconds();
        shots->Update(kTick);
        if (timed)
            updateSeconds += Platform::ThreadCpuSeconds() - start;
        layers.UpdatePass1(kTick);
        layers.UpdatePass2(kTick);
        layers.UpdatePass3(kTick);
        collision.Update();
    };
    for (int i = 0; i < kWarmUpTicks; ++i)
        tick(false);
    const int32_t firedBefore = fired;
    for (int i = 0; i < kFrames; ++i)
        tick(true);
    std::printf("%d shots of four kinds among %d asteroids: %.1f shots ended per tick\n", kShots, kAsteroids,
                static_cast<double>(fired - firedBefore) / kFrames);
    PrintGoal("shots' update (moves, ray queries and hits), CPU per tick", updateSeconds * 1000.0 / kFrames,
              kShotsUpdateGoalMilliseconds);

    Camera* camera = scene.GetCamera();
    const double drawMilliseconds =
        TimeFrames("the shots' drawing",
                   [&](int frame)
                   {
                       camera->SetPosition({static_cast<float>(frame % 60) * 0.05f, 20.0f,
                                            -60.0f + static_cast<float>(frame)});
                       shots->Draw(1.0f);
                   });
    PrintGoal("shots' drawing, engine CPU per frame", drawMilliseconds, kShotsDrawGoalMilliseconds);
    delete shots;
}
} // namespace

int main(int argc, char** argv)
{
    VFS vfs(argc > 1 ? argv[1] : ".");
    const char* only = argc > 2 ? argv[2] : nullptr;
    const auto runs = [only](const char* part) { return only == nullptr || std::strcmp(only, part) == 0; };
    if (!StartBenchEngine(vfs, "effects_bench"))
        return 1;
    SeedRand(1);
    g_Root->Set(std::make_unique<TimeManager>([] { return g_clock; }))->Init(30.0f);
    Engine3D& engine = *Root::Find<Engine3D>();
    auto* scene = new RootScene();
    scene->GetCamera()->Pitch(0.3f);
    const double baseline = Run(*scene, {}, "empty scene (baseline)");

    if (runs("particles"))
    {
        const double systemsAlone = RunAlone(*scene, MakeSystems(*scene), baseline);
        const double enginesAlone = RunAlone(*scene, MakeEngines(*scene), baseline);
        const double trailsAlone = RunAlone(*scene, MakeTrails(*scene), baseline);

        Family systems = MakeSystems(*scene);
        Family engines = MakeEngines(*scene);
        Family trails = MakeTrails(*scene);
        const double all = Run(*scene, {&systems, &engines, &trails}, "all together") - baseline;
        std::printf("engine CPU per frame above the empty scene: systems %.2f ms, engines %.2f ms (%.0f%%), "
                    "trails %.2f ms (%.0f%%)\n",
                    systemsAlone, enginesAlone, all > 0.0 ? 100.0 * enginesAlone / all : 0.0, trailsAlone,
                    all > 0.0 ? 100.0 * trailsAlone / all : 0.0);
        PrintGoal("effects' engine CPU per frame, all together", all, kGoalMilliseconds);
        Delete(systems);
        Delete(engines);
        Delete(trails);
    }

    if (runs("explosions"))
    {
        Family explosions = MakeExplosionsAndDust(*scene);
        const double explosionsAndDust = Run(*scene, {}, explosions.what) - baseline;
        PrintGoal("explosions' and dust clouds' engine CPU per frame", explosionsAndDust,
                  kExplosionsGoalMilliseconds);
        Delete(explosions);
    }

    if (runs("shots"))
        MeasureShots(*scene);

    delete scene;
    engine.Release(true);
    DeleteRoot();
    return 0;
}
