#pragma once
// The AI benchmark's fight scenes, run by ai_bench after its flying scene.
//
// "assault": N demo fighters in the hull scene, each ordered to attack one of 50 asteroids (which
// live through the run) and making runs at it with its guns firing; the shots fly through the
// projectile manager. "dogfight": two sides of N/2 fighters, a fifth of each side ordered every tick
// to attack a ship of the other; until ships see each other through their groups every such fight
// is over at its first test, so the scene times ordering and ending fights.
//
// Per N it prints the whole tick, the cost per ship, the AI's share (the pilots' updates with their
// strategies and tasks, and the orders), the weapons' and shots' share (the guns' updates and the
// projectile manager's), and the flat baseline: the same strategy and tasks, each ship's state in
// flat arrays behind scripted services. Goals: the AI's share at 500 within 3 ms and at most 6 x the
// baseline, its cost per ship at 500 at most 1.3 x that at 50, and the AI, the bodies and the
// collisions within 10 ms of one core at 500 (the whole tick with weapons and shots printed beside).

#include "ai/AttackStrategies.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "effects/ProjectileManager.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/weapons/WeaponModule.h"
#include "tests/ai/ScriptedServices.h"
#include "tools/bench/ShipScene.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace FightBench
{
constexpr float kTick = 1.0f / 30.0f;
constexpr int kWarmUpTicks = 30;
constexpr int kTimedTicks = 150;
constexpr int kAsteroids = 50;

enum class Scene
{
    kAssault,
    kDogfight,
};

struct Result
{
    double millisPerTick = 0.0;
    double aiMillisPerTick = 0.0;
    double weaponsMillisPerTick = 0.0;
    // The AI, the bodies and the collisions.
    double worldMillisPerTick = 0.0;
};

inline Result Run(Scene scene, int count)
{
    static const char* const kPilots[] = {"Hero", "raider_ace", "raider_wing", "sentry_pilot"};
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < count; ++i)
        hulls.push_back(MakeBenchShip("fighter_std"));
    std::vector<BaseCarcass*> rocks;
    if (scene == Scene::kAssault)
    {
        for (int i = 0; i < kAsteroids; ++i)
            rocks.push_back(MakeBenchRock());
    }
    std::vector<BaseCarcass*> all = hulls;
    all.insert(all.end(), rocks.begin(), rocks.end());
    ScatterHulls(all);

    LayerManager& layers = *Root::Find<LayerManager>();
    ProjectileManager shots;
    shots.Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx");
    layers.RemoveFromLayer(LAYER_PARTICLES, shots);
    std::vector<GamePilot*> pilots;
    std::vector<WeaponModule*> weapons;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(hulls[i]);
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(kPilots[i % 4]);
        ship->SetPilot(pilot);
        layers.RemoveFromLayer(LAYER_GAMEOBJECT, *pilot);
        pilots.push_back(pilot);
        IndexedList<BaseModule> guns;
        ship->CollectModulesOfKind(guns, WeaponModule::GetStaticClassID());
        for (int g = 0; g < guns.GetCount(); ++g)
        {
            auto* weapon = static_cast<WeaponModule*>(guns.GetItem(g));
            layers.RemoveFromLayer(LAYER_GAMEOBJECT, *weapon);
            weapons.push_back(weapon);
        }
        if (scene == Scene::kAssault)
        {
            CommandAttack order(rocks[i % rocks.size()]);
            ship->GetReceiver().OnCommand(&order);
        }
    }
    const size_t half = hulls.size() / 2;
    CollisionManager& collision = *Root::Find<CollisionManager>();
    Result result;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        if (scene == Scene::kDogfight)
        {
            for (size_t i = static_cast<size_t>(tick % 5); i < hulls.size(); i += 5)
            {
                BaseCarcass* enemy = hulls[i < half ? half + i % (hulls.size() - half) : i % half];
                CommandAttack order(enemy);
                hulls[i]->GetReceiver().OnCommand(&order);
            }
        }
        for (GamePilot* pilot : pilots)
            pilot->Update(kTick);
        const double aiDone = ThreadCpuMillis();
        for (WeaponModule* weapon : weapons)
            weapon->Update(kTick);
        shots.Update(kTick);
        const double weaponsDone = ThreadCpuMillis();
        layers.UpdatePass2(kTick);
        collision.Update();
        if (tick >= kWarmUpTicks)
        {
            const double end = ThreadCpuMillis();
            result.millisPerTick += end - start;
            result.aiMillisPerTick += aiDone - start;
            result.weaponsMillisPerTick += weaponsDone - aiDone;
            result.worldMillisPerTick += (aiDone - start) + (end - weaponsDone);
        }
    }
    result.millisPerTick /= kTimedTicks;
    result.aiMillisPerTick /= kTimedTicks;
    result.weaponsMillisPerTick /= kTimedTicks;
    result.worldMillisPerTick /= kTimedTicks;
    // The pilots and guns let go of their targets before the hulls go.
    for (WeaponModule* weapon : weapons)
        weapon->ClearTarget();
    for (GamePilot* pilot : pilots)
        pilot->Kill();
    for (BaseCarcass* hull : all)
        hull->Kill();
    EmptyGameTrash();
    return result;
}

// The scene's strategy and tasks for count ships whose state lies in flat arrays, read through
// scripted services; the CPU time per tick.
inline double Baseline(Scene scene, int count)
{
    std::vector<Vector3> positions(static_cast<size_t>(count));
    std::vector<Vector3> velocities(static_cast<size_t>(count));
    std::vector<Quaternion> orientations(static_cast<size_t>(count));
    SeedRand(static_cast<uint32_t>(count));
    for (size_t i = 0; i < positions.size(); ++i)
    {
        positions[i] = {Uniform(-300, 300), Uniform(-300, 300), Uniform(-300, 300)};
        velocities[i] = {Uniform(-30, 30), Uniform(-30, 30), Uniform(-30, 30)};
        orientations[i] = Quaternion::FromAxisAngle(Vector3::kAxisY, Uniform(0, 6));
    }
    std::vector<BaseCarcass*> targets;
    for (int i = 0; i < (scene == Scene::kAssault ? kAsteroids : 1); ++i)
        targets.push_back(scene == Scene::kAssault ? MakeBenchRock() : MakeBenchShip("fighter_std"));
    ScatterHulls(targets);
    ScriptedServices services;
    services.mass = 12.1f;
    services.maxSpeed = 140.0f;
    services.pushes.reserve(16);
    services.weaponOrders.reserve(static_cast<size_t>(4 * count * (kWarmUpTicks + kTimedTicks)));
    // Ships see asteroids; until groups exist they never see each other.
    services.canSee = [scene](BaseCarcass*) { return scene == Scene::kAssault; };
    std::vector<std::unique_ptr<Destruction>> strategies;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        strategies.push_back(std::make_unique<Destruction>());
        strategies.back()->Attach(&services);
        strategies.back()->Start(targets[i % targets.size()]);
    }
    double cpu = 0.0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        for (size_t i = 0; i < positions.size(); ++i)
        {
            services.position = positions[i];
            services.velocity = velocities[i];
            services.orientation = orientations[i];
            services.steering = Vector3();
            services.pushes.clear();
            Destruction& strategy = *strategies[i];
            if (scene == Scene::kDogfight && i % 5 == static_cast<size_t>(tick % 5))
                strategy.Start(targets[0]);
            strategy.Process(kTick);
            if (strategy.IsOver())
                strategy.Stop();
        }
        if (tick >= kWarmUpTicks)
            cpu += ThreadCpuMillis() - start;
    }
    for (std::unique_ptr<Destruction>& strategy : strategies)
        strategy->Stop();
    strategies.clear();
    for (BaseCarcass* target : targets)
        target->Kill();
    EmptyGameTrash();
    return cpu / kTimedTicks;
}

// Runs the scene at every size and prints its figures beside the goals.
inline void Report(Scene scene, const char* name)
{
    std::printf("\nscene \"%s\"\n", name);
    std::printf("%6s %12s %12s %12s %14s %14s %12s\n", "ships", "ms/tick", "us/ship", "AI ms", "weapons ms",
                "AI+world ms", "baseline ms");
    const int counts[] = {50, 100, 250, 500};
    double perShipAt50 = 0.0;
    double perShipAt500 = 0.0;
    Result at500;
    double baselineAt500 = 0.0;
    for (const int count : counts)
    {
        const Result flown = Run(scene, count);
        const double baseline = Baseline(scene, count);
        const double perShip = flown.aiMillisPerTick * 1000.0 / count;
        std::printf("%6d %12.3f %12.2f %12.3f %14.3f %14.3f %12.3f\n", count, flown.millisPerTick,
                    flown.millisPerTick * 1000.0 / count, flown.aiMillisPerTick, flown.weaponsMillisPerTick,
                    flown.worldMillisPerTick, baseline);
        if (count == 50)
            perShipAt50 = perShip;
        if (count == 500)
        {
            perShipAt500 = perShip;
            at500 = flown;
            baselineAt500 = baseline;
        }
    }
    std::printf("%s: AI's share at 500: %.3f ms per tick (goal <= 3 ms): %s\n", name, at500.aiMillisPerTick,
                at500.aiMillisPerTick <= 3.0 ? "met" : "NOT met");
    const double ratio = at500.aiMillisPerTick / baselineAt500;
    std::printf("%s: AI's share / flat baseline at 500: %.2f (goal <= 6): %s\n", name, ratio,
                ratio <= 6.0 ? "met" : "NOT met");
    const double growth = perShipAt500 / perShipAt50;
    std::printf("%s: AI's cost per ship at 500 / at 50: %.2f (goal <= 1.3): %s\n", name, growth,
                growth <= 1.3 ? "met" : "NOT met");
    std::printf("%s: AI, bodies and collisions at 500: %.3f ms (goal <= 10 ms): %s; the whole tick with "
                "weapons and shots: %.3f ms\n",
                name, at500.worldMillisPerTick, at500.worldMillisPerTick <= 10.0 ? "met" : "NOT met",
                at500.millisPerTick);
}
} // namespace FightBench
