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
//
// The same is then measured for ships: N = 50 ... 500 ships of the fighter hull, each with a big
// gun, a launcher and a system module fitted, asked for their energy, maximum speed and signature
// every tick and taking the damage of their collisions, with the same two goals.

#include "core/Rand.h"
#include "core/XMLDocument.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/GameSession.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"
#include "tests/ships/ShipTestClasses.h"
#include "tools/bench/BenchSetup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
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

// The ship and module descriptions, read from text.
struct BenchDatabases
{
    BenchDatabases()
    {
        ShipValues values;
        values.values["hit_points"] = "1e9";
        values.values["mass"] = "500";
        values.values["engine_sound"] = "";
        const std::string ships = "<Carcasses>" + ShipElement("TestShip", "fighter", values) + "</Carcasses>";
        const std::string modules = "<Modules>" + FittedModuleElements() + "</Modules>";
        carcasses.Parse(ships.c_str(), ships.c_str() + ships.size());
        fitted.Parse(modules.c_str(), modules.c_str() + modules.size());
    }
    XML::XMLDocument carcasses{"bench_carcasses.xml"};
    XML::XMLDocument fitted{"bench_modules.xml"};
};

// Where the ships' answers go, so that asking them is not optimised away.
volatile float g_answers = 0.0f;

// A hull of the scene, and what each tick asks of it besides its update.
struct Scene
{
    std::function<BaseCarcass*()> make;
    std::function<void(BaseCarcass&)> ask;
};

Scene AsteroidScene()
{
    return {[]() -> BaseCarcass*
            {
                auto* hull = new SpaceCarcass("asteroid");
                hull->SetMeshName("asteroid_a");
                hull->SetMaxHitPoints(1e9f);
                hull->SetMass(2000.0f);
                hull->Init();
                return hull;
            },
            [](BaseCarcass&) {}};
}

Scene ShipScene(BenchDatabases& databases)
{
    return {[&databases]() -> BaseCarcass*
            {
                ModuleManager& modules = *Root::Find<ModuleManager>();
                auto* ship = static_cast<ShipCarcass*>(modules.CreateObject(&databases.carcasses, "fighter"));
                for (const char* name : {"cannon", "pod", "scanner"})
                    ship->AttachModule(
                        static_cast<BaseModule*>(modules.CreateObject(&databases.fitted, name)), nullptr,
                        true);
                return ship;
            },
            [](BaseCarcass& hull)
            {
                auto& ship = static_cast<ShipCarcass&>(hull);
                g_answers = ship.GetMaxEnergy() + ship.GetMaxSpeed() + ship.GetSignature();
                if (ship.HadCollision())
                    ship.TakeDamage(1.0f, 1, nullptr, nullptr, nullptr);
            }};
}

// The scene of count hulls, ticked; the hulls are gone again afterwards.
Result Run(const Scene& scene, int count, bool broadPhase)
{
    CollisionManager& collision = *Root::Find<CollisionManager>();
    collision.SetBroadPhase(broadPhase);
    SeedRand(static_cast<uint32_t>(count));
    const float half = 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count));
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < count; ++i)
    {
        BaseCarcass* hull = scene.make();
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
        for (BaseCarcass* hull : hulls)
            scene.ask(*hull);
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
        for (const BaseCarcass* hull : hulls)
            collisions += hull->HadCollision() ? 1 : 0;
    }
    Result result;
    result.millisPerTick = cpu / kTimedTicks;
    result.sweepsPerTick = double(collision.GetSweepCount() - sweeps) / kTimedTicks;
    result.pushesPerTick = double(collision.GetPushCount() - pushes) / kTimedTicks;
    result.collisionsPerTick = double(collisions) / kTimedTicks;
    for (BaseCarcass* hull : hulls)
        hull->Kill();
    EmptyGameTrash();
    collision.SetBroadPhase(true);
    return result;
}
// The four scene sizes of one kind of hull, each also with every query walking the whole layer,
// and the two goals.
void Measure(const char* kind, const Scene& scene)
{
    const int counts[] = {50, 100, 250, 500};
    double perHullAt50 = 0.0;
    double perHullAt500 = 0.0;
    double millisAt500 = 0.0;
    std::printf("%6s %12s %12s %14s %14s %16s %18s\n", kind, "ms/tick", "us/hull", "sweeps/tick",
                "pushes/tick", "contacts/tick", "whole-layer ms");
    for (const int count : counts)
    {
        const Result grid = Run(scene, count, true);
        const Result walk = Run(scene, count, false);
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
    std::printf("500 %s: %.3f ms per tick (goal <= 10 ms): %s\n", kind, millisAt500,
                millisAt500 <= 10.0 ? "met" : "NOT met");
    const double ratio = perHullAt500 / perHullAt50;
    std::printf("cost per hull at 500 / at 50: %.2f (goal <= 1.3): %s\n\n", ratio,
                ratio <= 1.3 ? "met" : "NOT met");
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

    BenchDatabases databases;
    const struct
    {
        const char* name;
        Scene scene;
    } scenes[] = {{"hulls", AsteroidScene()}, {"ships", ShipScene(databases)}};
    for (const auto& entry : scenes)
        Measure(entry.name, entry.scene);
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
