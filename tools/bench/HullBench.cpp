// Measures the hulls' share of a game tick and prints it beside its goals. Not a test; run it from
// the build folder, on an idle core of an optimised build:
//   tools/bench/hull_bench [hulls|ships] [--ships N] [--rounds R]
// where a kind measures that kind alone, --ships that one size alone (for a profile; no goals)
// and --rounds sets the rounds (3); each size keeps its quickest round. One kind at one size in
// one round is what tools/bench/callgrind-count.sh counts.
//
// N = 50, 100, 250 and 500 space objects of the demo asteroid at constant density (the volume
// grows with N), drifting at random so that some pairs meet every tick. A tick is the hulls'
// layer update (their bodies and pending moves) plus the collision pass. It prints the CPU time
// per tick and per hull, and the pair sweeps and pushes per tick; the same scenes are also run
// with every query walking the whole layer, to show what the grid saves. Goals: 500 hulls within
// 10 ms of one core per tick, and a cost per hull at 500 no more than 1.3 times the cost at 50, in
// instructions per hull-tick counted by callgrind (the program runs itself under
// callgrind-count.sh at 50 and at 500), the simulated last-level misses printed beside: a ratio of
// times would compare a world that fits this machine's caches with one that does not.
//
// The same is then measured for ships: N = 50 ... 500 ships built from the demo descriptions
// "fighter_std" and "corvette_std" (four fighters to a corvette), with the same two goals. Every
// tick each ship is asked, from its real system modules, for its signature, sensor length,
// maximum energy and restore, maximum speed and steering, and takes the damage of its collisions;
// every fifth ship runs an engine booster in place of its engine, fitted afresh whenever the last
// one ran out. The asking is also timed alone: the system modules' share of the tick.
//
// Last the pilots' share: 500 of those ships, each flown by a pilot of the demo pilot database, with
// the demo hooks script loaded; every tick each ship is asked its speed, steering and energy
// restore and each pilot its four skills. The share is the CPU time of these questions less that
// of the same questions to the same ships without pilots (the baseline, measured in the same run).
// Goal: at most 1 ms per tick with the stored skill calculator; the script calculator's figure is
// printed beside it.
//
// Last the armed ships: 500 piloted ships of the same descriptions in two sides facing each other,
// every weapon of each ship given one ship of the other side as its target by the benchmark (there
// is no pilot AI yet; turrets take it as their preferred target and choose among what they can
// reach), their shots flying as projectiles of a manager the benchmark makes and hitting the hulls.
// A tick is the game objects' update (hulls, pilots, modules, weapons), the collision pass and the
// projectiles' flight and hits. Goals: the whole tick within 10 ms of one core, and the weapons' own
// share (their updates: gun cycles, solver calls, acceptance and line-of-fire tests, turret aiming)
// within 4 ms. The shots made per tick and in flight are printed beside them.

#include "ai/AIParameters.h"
#include "core/Rand.h"
#include "effects/ProjectileManager.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleArray.h"
#include "ships/ModuleManager.h"
#include "ships/SystemModule.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"
#include "ships/weapons/WeaponModule.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/Counted.h"
#include "tools/bench/ShipScene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
constexpr int kWarmUpTicks = 30;
constexpr int kTimedTicks = 150;

struct Result
{
    double millisPerTick = 0.0;
    // The part of it spent asking the hulls.
    double askMillisPerTick = 0.0;
    double sweepsPerTick = 0.0;
    double pushesPerTick = 0.0;
    double collisionsPerTick = 0.0;
};

// Where the ships' answers go, so that asking them is not optimised away.
volatile float g_answers = 0.0f;

// A hull of the scene (the index counts the hulls made), what each tick asks of it besides its
// update, and how it reacts to the tick afterwards.
struct Scene
{
    std::function<BaseCarcass*(int)> make;
    std::function<void(BaseCarcass&)> ask;
    std::function<void(BaseCarcass&)> react;
};

Scene AsteroidScene()
{
    return {[](int) -> BaseCarcass*
            {
                auto* hull = new SpaceCarcass("asteroid");
                hull->SetMeshName("asteroid_a");
                hull->SetMaxHitPoints(1e9f);
                hull->SetMass(2000.0f);
                hull->Init();
                return hull;
            },
            [](BaseCarcass&) {}, [](BaseCarcass&) {}};
}

// Fits a fresh engine booster on a free system place and fires it.
void RunBooster(ShipCarcass& ship)
{
    BaseModule* booster = Root::Find<ModuleManager>()->CreateModule("engine_booster");
    if (booster == nullptr)
        return;
    if (ship.AttachModule(booster, nullptr, true))
        booster->GetLimitedUse()->Activate();
    else
        booster->Kill();
}

// The ships that run a booster know it by its class among their systems.
bool HasBooster(const ShipCarcass& ship)
{
    const ModuleArray* systems = ship.FindArrayForClass(SystemModule::GetStaticClassID());
    return systems != nullptr && systems->HasModuleOfKind(37);
}

Scene ShipScene()
{
    return {[](int index) -> BaseCarcass*
            {
                ShipCarcass* ship = MakeBenchShip(index % 5 == 4 ? "corvette_std" : "fighter_std");
                // Every fifth ship runs a booster in place of its engine.
                if (index % 5 == 0)
                {
                    ModuleArray* systems = ship->FindArrayForClass(SystemModule::GetStaticClassID());
                    for (int32_t i = 0; i < systems->GetCount(); ++i)
                    {
                        BaseModule* engine = systems->GetRecord(i)->GetModule();
                        if (engine->IsKindOf(ClassID(30)) && ship->RemoveModule(engine))
                        {
                            engine->Kill();
                            break;
                        }
                    }
                    RunBooster(*ship);
                }
                return ship;
            },
            [](BaseCarcass& hull)
            {
                auto& ship = static_cast<ShipCarcass&>(hull);
                g_answers = ship.GetSignature() + ship.GetSensorLength() + ship.GetMaxEnergy() +
                            ship.GetEnergyRestore() + ship.GetMaxSpeed() + ship.GetSteeringPower();
            },
            [](BaseCarcass& hull)
            {
                auto& ship = static_cast<ShipCarcass&>(hull);
                if (ship.HadCollision())
                    ship.TakeDamage(1.0f, 1, nullptr, nullptr, nullptr);
                const ModuleArray* systems = ship.FindArrayForClass(SystemModule::GetStaticClassID());
                if (systems != nullptr && systems->GetCount() < systems->GetMaxCount() && !HasBooster(ship))
                    RunBooster(ship);
            }};
}

// The scene of count hulls, ticked; the hulls are gone again afterwards.
Result Run(const Scene& scene, int count, bool broadPhase)
{
    CollisionManager& collision = *Root::Find<CollisionManager>();
    collision.SetBroadPhase(broadPhase);
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < count; ++i)
        hulls.push_back(scene.make(i));
    ScatterHulls(hulls);
    Layer& objects = *Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
    double askCpu = 0.0;
    const auto tick = [&]()
    {
        objects.UpdatePass2(kTick);
        collision.Update();
        const double asked = ThreadCpuMillis();
        for (BaseCarcass* hull : hulls)
            scene.ask(*hull);
        askCpu += ThreadCpuMillis() - asked;
        for (BaseCarcass* hull : hulls)
            scene.react(*hull);
    };
    StartSimulating();
    for (int i = 0; i < kWarmUpTicks; ++i)
        tick();
    int collisions = 0;
    const int64_t sweeps = collision.GetSweepCount();
    const int64_t pushes = collision.GetPushCount();
    double cpu = 0.0;
    askCpu = 0.0;
    for (int i = 0; i < kTimedTicks; ++i)
    {
        const CountedCalls counted(true, count);
        const double start = ThreadCpuMillis();
        tick();
        cpu += ThreadCpuMillis() - start;
        for (const BaseCarcass* hull : hulls)
            collisions += hull->HadCollision() ? 1 : 0;
    }
    Result result;
    result.millisPerTick = cpu / kTimedTicks;
    result.askMillisPerTick = askCpu / kTimedTicks;
    result.sweepsPerTick = double(collision.GetSweepCount() - sweeps) / kTimedTicks;
    result.pushesPerTick = double(collision.GetPushCount() - pushes) / kTimedTicks;
    result.collisionsPerTick = double(collisions) / kTimedTicks;
    for (BaseCarcass* hull : hulls)
        hull->Kill();
    EmptyGameTrash();
    collision.SetBroadPhase(true);
    return result;
}
// The scene sizes of one kind of hull, each also with every query walking the whole layer (not
// under valgrind, which counts the grid's ticks alone), and the two goals.
void Measure(const char* kind, const Scene& scene, const BenchOptions& options)
{
    const std::vector<int>& counts = options.counts;
    struct Measured
    {
        Result grid;
        Result walk;
    };
    const std::vector<Measured> rounds = QuickestRounds(
        counts, options.rounds,
        [&scene](int count) {
            return Measured{Run(scene, count, true), UnderValgrind() ? Result() : Run(scene, count, false)};
        },
        [](const Measured& measured) { return measured.grid.millisPerTick; });
    std::printf("%6s %12s %12s %14s %14s %16s %18s %10s\n", kind, "ms/tick", "us/hull", "sweeps/tick",
                "pushes/tick", "contacts/tick", "whole-layer ms", "asked ms");
    for (size_t i = 0; i < counts.size(); ++i)
    {
        const auto& [grid, walk] = rounds[i];
        std::printf("%6d %12.3f %12.2f %14.1f %14.1f %16.1f %18.3f %10.3f\n", counts[i], grid.millisPerTick,
                    grid.millisPerTick * 1000.0 / counts[i], grid.sweepsPerTick, grid.pushesPerTick,
                    grid.collisionsPerTick, walk.millisPerTick, grid.askMillisPerTick);
    }
    const Measured* at500 = AtCount(counts, rounds, 500);
    if (AtCount(counts, rounds, 50) == nullptr || at500 == nullptr)
        return;
    PrintGoal(std::string("500 ") + kind + " per tick", at500->grid.millisPerTick, 10.0, " ms");
    const auto count = [kind](int hulls) {
        return CountUnderCallgrind({kind, "--ships", std::to_string(hulls), "--rounds", "1"});
    };
    const Counts counted50 = count(50);
    const Counts counted500 = count(500);
    std::printf(
        "counted by callgrind, per hull-tick at 50 and at 500: %.0f and %.0f instructions, %.2f and %.2f "
        "LL misses\n",
        counted50.instructions, counted500.instructions, counted50.llMisses, counted500.llMisses);
    PrintCountedRatio("cost per hull at 500 / at 50 (instructions per hull-tick)",
                      counted500.instructions / counted50.instructions, 1.3, counted500, counted50);
    std::printf(
        "asked of the hulls (for ships: their system modules' queries) at 500: %.0f%% of the tick\n\n",
        100.0 * at500->grid.askMillisPerTick / at500->grid.millisPerTick);
}

// The CPU time per tick of the pilots' questions to count ships: without pilots, then with pilots
// of the demo database under the manager's calculator.
struct PilotShare
{
    double unpiloted = 0.0;
    double piloted = 0.0;
};

double AskEveryTick(const std::vector<ShipCarcass*>& ships, bool skills)
{
    double cpu = 0.0;
    for (int i = 0; i < kWarmUpTicks + kTimedTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        for (ShipCarcass* ship : ships)
        {
            float sum = ship->GetMaxSpeed() + ship->GetSteeringPower() + ship->GetEnergyRestore();
            if (GamePilot* pilot = skills ? ship->GetPilot() : nullptr)
                sum += pilot->GetPiloting() + pilot->GetGunnery() + pilot->GetMissiles() +
                       pilot->GetElectronicsOperation();
            g_answers = sum;
        }
        if (i >= kWarmUpTicks)
            cpu += ThreadCpuMillis() - start;
    }
    return cpu / kTimedTicks;
}

PilotShare MeasurePilots(int count)
{
    const Scene scene = ShipScene();
    std::vector<ShipCarcass*> ships;
    for (int i = 0; i < count; ++i)
        ships.push_back(static_cast<ShipCarcass*>(scene.make(i)));
    PilotShare share;
    share.unpiloted = AskEveryTick(ships, false);
    static const char* const kPilots[] = {"Hero", "raider_ace", "raider_wing", "sentry_pilot"};
    PilotManager& pilots = *Root::GetPilotManager();
    for (int i = 0; i < count; ++i)
        ships[static_cast<size_t>(i)]->SetPilot(pilots.CreatePilot(kPilots[i % 4]));
    share.piloted = AskEveryTick(ships, true);
    for (ShipCarcass* ship : ships)
    {
        ship->GetPilot()->Kill();
        ship->Kill();
    }
    EmptyGameTrash();
    return share;
}

// The pilots' share of a tick with each skill calculator, against the goal.
void MeasurePilotShare()
{
    constexpr int kShips = 500;
    PilotManager* stored = Root::GetPilotManager();
    if (stored == nullptr || !stored->LoadPilotXML("DATA\\GAME\\pilots.xml") ||
        !stored->LoadPerkXML("DATA\\GAME\\perks.xml") ||
        !Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"))
    {
        std::printf("pilots: the demo pilot database or hooks script did not load\n");
        return;
    }
    const PilotShare storedShare = MeasurePilots(kShips);
    g_AIParameters->m_useLUAPerkProcessor = true;
    auto scripted = std::make_unique<PilotManager>();
    scripted->LoadPilotXML("DATA\\GAME\\pilots.xml");
    scripted->LoadPerkXML("DATA\\GAME\\perks.xml");
    g_Root->Set(std::move(scripted));
    const PilotShare scriptShare = MeasurePilots(kShips);
    g_AIParameters->m_useLUAPerkProcessor = false;

    const double storedMillis = storedShare.piloted - storedShare.unpiloted;
    const double scriptMillis = scriptShare.piloted - scriptShare.unpiloted;
    std::printf("%d piloted ships: questions %.3f ms per tick, without pilots %.3f ms (baseline)\n", kShips,
                storedShare.piloted, storedShare.unpiloted);
    std::printf("pilots' share, stored calculator: %.3f ms per tick (goal <= 1 ms): %s\n", storedMillis,
                storedMillis <= 1.0 ? "met" : "NOT met");
    std::printf("pilots' share, script calculator: %.3f ms per tick (reported)\n", scriptMillis);
}
// The armed ships, ticked; the whole tick and the weapons' share against their goals.
void MeasureArmedShips()
{
    constexpr int kShips = 500;
    ProjectileManager shots;
    if (shots.Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx") == 0)
    {
        std::printf("armed ships: the demo projectile configuration did not load\n");
        return;
    }
    // The pilots' skills from the stored calculator, as the demo's settings have it.
    auto pilots = std::make_unique<PilotManager>();
    if (!pilots->LoadPilotXML("DATA\\GAME\\pilots.xml") || !pilots->LoadPerkXML("DATA\\GAME\\perks.xml"))
    {
        std::printf("armed ships: the demo pilot database did not load\n");
        return;
    }
    g_Root->Set(std::move(pilots));
    SeedRand(11);
    const Scene scene = ShipScene();
    static const char* const kPilots[] = {"Hero", "raider_ace", "raider_wing", "sentry_pilot"};
    // Side 0 on the left facing right (+x), side 1 on the right facing left, 300 apart.
    const float half = 0.5f * 40.0f * std::cbrt(static_cast<float>(kShips / 2));
    std::vector<ShipCarcass*> sides[2];
    for (int i = 0; i < kShips; ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(scene.make(i));
        const int side = i % 2;
        const float facing = side == 0 ? 1.5707964f : -1.5707964f;
        ship->SetPosition({(side == 0 ? -150.0f : 150.0f) + Uniform(-half, half), Uniform(-half, half),
                           Uniform(-half, half)},
                          true);
        ship->SetOrientation(Quaternion::FromAxisAngle({0, 1, 0}, facing), true);
        ship->GetBody().SetVelocity(Vector3d(Vector3(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5))));
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(kPilots[i % 4]));
        sides[side].push_back(ship);
    }
    // The game objects' update, the weapons' kept apart to be timed alone.
    std::vector<LayerItem*> others;
    std::vector<WeaponModule*> weapons;
    for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT)->GetFirstLink();
         link != nullptr; link = link->next)
    {
        if (auto* weapon = dynamic_cast<WeaponModule*>(GameObject::FromLayerItem(link->item)))
            weapons.push_back(weapon);
        else
            others.push_back(link->item);
    }
    // Each ship's weapons share one target of the other side.
    std::unordered_map<const ShipCarcass*, ShipCarcass*> targets;
    for (int side = 0; side < 2; ++side)
    {
        const std::vector<ShipCarcass*>& enemies = sides[1 - side];
        for (const ShipCarcass* ship : sides[side])
            targets[ship] = enemies[static_cast<size_t>(Rand()) % enemies.size()];
    }
    for (WeaponModule* weapon : weapons)
        weapon->SetTarget(targets[weapon->GetShip()], WeaponModule::kAttack, 0);
    CollisionManager& collision = *Root::Find<CollisionManager>();
    double tickCpu = 0.0;
    double weaponCpu = 0.0;
    int64_t inFlight = 0;
    int64_t made = 0;
    for (int i = 0; i < kWarmUpTicks + kTimedTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        for (LayerItem* item : others)
            item->UpdatePass2(kTick);
        const int32_t before = shots.GetCount();
        const double weaponStart = ThreadCpuMillis();
        for (WeaponModule* weapon : weapons)
            weapon->Update(kTick);
        const double weaponEnd = ThreadCpuMillis();
        const int32_t after = shots.GetCount();
        collision.Update();
        shots.Update(kTick);
        if (i < kWarmUpTicks)
            continue;
        tickCpu += ThreadCpuMillis() - start;
        weaponCpu += weaponEnd - weaponStart;
        made += after - before;
        inFlight += shots.GetCount();
    }
    const double tickMillis = tickCpu / kTimedTicks;
    const double weaponMillis = weaponCpu / kTimedTicks;
    std::printf("%d armed ships, %zu weapons: %.1f shots made and %.1f in flight per tick\n", kShips,
                weapons.size(), double(made) / kTimedTicks, double(inFlight) / kTimedTicks);
    std::printf("armed ships' whole tick: %.3f ms (goal <= 10 ms): %s\n", tickMillis,
                tickMillis <= 10.0 ? "met" : "NOT met");
    std::printf("weapons' share: %.3f ms per tick (goal <= 4 ms): %s\n", weaponMillis,
                weaponMillis <= 4.0 ? "met" : "NOT met");
    for (WeaponModule* weapon : weapons)
        weapon->ClearTarget();
    for (const std::vector<ShipCarcass*>& side : sides)
    {
        for (ShipCarcass* ship : side)
        {
            ship->GetPilot()->Kill();
            ship->Kill();
        }
    }
    EmptyGameTrash();
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500});
    const std::string only = options.others.empty() ? "" : options.others.front();
    if (!options.valid || options.others.size() > 1 || (!only.empty() && only != "hulls" && only != "ships"))
    {
        std::fprintf(stderr, "usage: hull_bench [hulls|ships] [--ships N] [--rounds R]\n");
        return 1;
    }
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "hull_bench"))
        return 1;
    if (!PrepareShipWorld("hull_bench"))
        return 1;
    const struct
    {
        const char* name;
        Scene scene;
    } scenes[] = {{"hulls", AsteroidScene()}, {"ships", ShipScene()}};
    for (const auto& entry : scenes)
        if (only.empty() || only == entry.name)
            Measure(entry.name, entry.scene, options);
    // The pilots' share and the armed ships have no sizes: only the whole run measures them.
    if (only.empty() && options.counts.size() > 1)
    {
        MeasurePilotShare();
        MeasureArmedShips();
    }
    PrintCountedItems("hull-ticks");
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
