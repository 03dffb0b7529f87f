// Measures the hulls' share of a game tick and prints it beside its goals. Not a test; run it from
// the build folder, on an idle core of an optimised build:  tools/bench/hull_bench
//
// N = 50, 100, 250 and 500 space objects of the demo asteroid at constant density (the volume
// grows with N), drifting at random so that some pairs meet every tick. A tick is the hulls'
// layer update (their bodies and pending moves) plus the collision pass. It prints the CPU time
// per tick and per hull, and the pair sweeps and pushes per tick; the same scenes are also run
// with every query walking the whole layer, to show what the grid saves. Goals: 500 hulls within
// 10 ms of one core per tick, and a cost per hull at 500 no more than 1.3 times the cost at 50
// (the baseline measured in the same run).

#include "core/Rand.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/GameSession.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"
#include "tools/bench/BenchSetup.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
constexpr int kWarmUpTicks = 30;
constexpr int kTimedTicks = 150;
// The edge of the cube each hull has to itself.
constexpr float kSpacePerHull = 70.0f;

double ThreadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Rand()) / 32767.0f;
}

struct Result
{
    double millisPerTick = 0.0;
    double sweepsPerTick = 0.0;
    double pushesPerTick = 0.0;
    double collisionsPerTick = 0.0;
};

// The scene of count asteroids, ticked; the hulls are gone again afterwards.
Result Run(int count, bool broadPhase)
{
    CollisionManager& collision = *Root::Find<CollisionManager>();
    collision.SetBroadPhase(broadPhase);
    SeedRand(static_cast<uint32_t>(count));
    const float half = 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count));
    std::vector<SpaceCarcass*> hulls;
    for (int i = 0; i < count; ++i)
    {
        auto* hull = new SpaceCarcass("asteroid");
        hull->SetMeshName("asteroid_a");
        hull->SetMaxHitPoints(1e9f);
        hull->SetMass(2000.0f);
        hull->Init();
        hull->SetPosition({Uniform(-half, half), Uniform(-half, half), Uniform(-half, half)}, true);
        // Drifting inwards a little, so the scene does not thin out.
        const Vector3 drift =
            Vector3(Uniform(-30, 30), Uniform(-30, 30), Uniform(-30, 30)) - hull->GetPosition() * 0.05f;
        hull->GetBody().SetVelocity(Vector3d(drift));
        hulls.push_back(hull);
    }
    Layer& objects = *Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
    const auto tick = [&]()
    {
        objects.UpdatePass2(kTick);
        collision.Update();
    };
    for (int i = 0; i < kWarmUpTicks; ++i)
        tick();
    int collisions = 0;
    const int64_t sweeps = collision.GetSweepCount();
    const int64_t pushes = collision.GetPushCount();
    double cpu = 0.0;
    for (int i = 0; i < kTimedTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        tick();
        cpu += ThreadCpuMillis() - start;
        for (const SpaceCarcass* hull : hulls)
            collisions += hull->HadCollision() ? 1 : 0;
    }
    Result result;
    result.millisPerTick = cpu / kTimedTicks;
    result.sweepsPerTick = double(collision.GetSweepCount() - sweeps) / kTimedTicks;
    result.pushesPerTick = double(collision.GetPushCount() - pushes) / kTimedTicks;
    result.collisionsPerTick = double(collisions) / kTimedTicks;
    for (SpaceCarcass* hull : hulls)
        hull->Kill();
    EmptyGameTrash();
    collision.SetBroadPhase(true);
    return result;
}
} // namespace

int main()
{
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "hull_bench"))
        return 1;
    LayerManager* layers = Root::Find<LayerManager>();
    // As the game makes them, but the game objects take the step as it is given.
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, false);

    const int counts[] = {50, 100, 250, 500};
    double perHullAt50 = 0.0;
    double perHullAt500 = 0.0;
    double millisAt500 = 0.0;
    std::printf("%6s %12s %12s %14s %14s %16s %18s\n", "hulls", "ms/tick", "us/hull", "sweeps/tick",
                "pushes/tick", "contacts/tick", "whole-layer ms");
    for (const int count : counts)
    {
        const Result grid = Run(count, true);
        const Result walk = Run(count, false);
        const double perHull = grid.millisPerTick * 1000.0 / count;
        std::printf("%6d %12.3f %12.2f %14.1f %14.1f %16.1f %18.3f\n", count, grid.millisPerTick, perHull,
                    grid.sweepsPerTick, grid.pushesPerTick, grid.collisionsPerTick, walk.millisPerTick);
        if (count == 50)
            perHullAt50 = perHull;
        if (count == 500)
        {
            perHullAt500 = perHull;
            millisAt500 = grid.millisPerTick;
        }
    }
    std::printf("500 hulls: %.3f ms per tick (goal <= 10 ms): %s\n", millisAt500,
                millisAt500 <= 10.0 ? "met" : "NOT met");
    const double ratio = perHullAt500 / perHullAt50;
    std::printf("cost per hull at 500 / at 50: %.2f (goal <= 1.3): %s\n", ratio,
                ratio <= 1.3 ? "met" : "NOT met");
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
