// Measures missiles in flight and prints them beside their goals. Not a test; run it from the build
// folder, on an idle core of an optimised build:
//   SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null taskset -c 3 tools/bench/rocket_bench [--rockets N]
//   [--rounds R]
// where --rockets runs that one size alone, for a profile, and --rounds sets the rounds (3); each
// size keeps its quickest round. One size in one round is what tools/bench/callgrind-count.sh counts.
//
// N = 50, 100, 250 and 500 missiles in flight among N/5 piloted ships of the demo descriptions, at
// constant density: each ship has a cube of kSpacePerShip to itself, shared with the five missiles
// it keeps flying. Of every five ships one is a "fighter_std" with an engaged anti-missile system
// ("ams_std") fitted in place of its radar, one a "raider_std" with its jammer, the others two
// fighters and a "corvette_std". The ships fly alone (in no flight), so a missile meets its
// target's own anti-missile system or jammer, or nothing: a mix of shoot-downs, jams and hits.
// Each missile is the demo launcher's ("missile_pod_a": a homing missile with a proximity detonator), made by
// GameModules::RocketBuilder::CreateRocket for its ship's pilot in missile-attack mode (it warns its
// target), at the ship's speed, and sent at a ship between kNearestTarget and kFarthestTarget away
// (the one nearest that band when none lies in it), so that its flight is as long whatever the size
// and it meets its target's defences (the first check comes 3 s after launch, within 400 units).
// The first missiles leave over the first seconds of the warm-up, so that their ages are mixed by
// the timed ticks; from then on every missile that went is replaced before the next tick. The ships'
// hit points are restored after every tick.
//
// A tick: the layers' update (ships, modules, pilots and their AI, and the effects: the rockets'
// trails and the flashes of their ends), then the rockets' share: the rockets' updates (their
// bodies, seekers with the defence checks, and detonators with the blasts), which the benchmark
// makes itself, out of their layer, so that it is timed and counted apart, and the collision pass
// with its sweeps. The launches and the trash are timed apart ("upkeep"). It prints the CPU time
// per tick, the rockets' share, the blasts, shoot-downs and jams per tick, and the missiles in
// flight.
//
// Goals: the cost per rocket at 500 no more than 1.3 x that at 50, in instructions per rocket-tick
// of the rockets' share, counted by callgrind (the program runs itself under callgrind-count.sh at
// 50 and at 500), the simulated last-level misses beside it; the whole tick at 500 within 10 ms of
// one core (reported). The instructions inside the defence checks, the blasts and the collision
// pass are printed beside, to show where a growth comes from.

#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/Explosion.h"
#include "ships/systems/SystemModules.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketModule.h"
#include "ships/weapons/RocketParams.h"
#include "ships/weapons/RocketSeeker.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/Counted.h"
#include "tools/bench/ShipScene.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
// Six seconds: the first launches are spread over the first four.
constexpr int kWarmUpTicks = 180;
constexpr int kLaunchSpreadTicks = 120;
constexpr int kTimedTicks = 150;
constexpr int kRocketsPerShip = 5;
constexpr float kSpacePerShip = 500.0f;
constexpr float kNearestTarget = 400.0f;
constexpr float kFarthestTarget = 800.0f;
constexpr const char* kLauncher = "missile_pod_a";
constexpr const char* kAntiMissile = "ams_std";

struct RocketResult
{
    double tickMillis = 0.0;
    double shareMillis = 0.0;
    double upkeepMillis = 0.0;
    double blastsPerTick = 0.0;
    double shootDownsPerTick = 0.0;
    double jamsPerTick = 0.0;
    double inFlight = 0.0;
    int failedLaunches = 0;
    int shipsLost = 0;
};

// One missile kept in flight: its ship, the tick of its first launch, and whether it was seen jammed.
struct Slot
{
    ShipCarcass* launcher = nullptr;
    int firstLaunch = 0;
    RocketCarcass* rocket = nullptr;
    bool jammed = false;
};

struct Scene
{
    std::vector<ShipCarcass*> ships;
    std::vector<GamePilot*> pilots;
    std::vector<Slot> slots;
};

// The demo launcher's rocket, seeker and detonator.
std::optional<RocketParams> g_missile;

// Fits an engaged anti-missile system in place of the radar (a fighter's system places are full);
// false when the ship takes none.
bool FitAntiMissile(ShipCarcass& ship)
{
    BaseModule* radar = nullptr;
    ship.ForEachModuleOf<RadarModule>([&radar](RadarModule& module) { radar = &module; });
    if (radar != nullptr && ship.RemoveModule(radar))
        radar->Kill();
    BaseModule* ams = Root::Find<ModuleManager>()->CreateModule(kAntiMissile);
    if (ams == nullptr)
        return false;
    if (!ship.AttachModule(ams, nullptr, true))
    {
        ams->Kill();
        return false;
    }
    ship.ForEachModuleOf<FlightAMSModule>([](FlightAMSModule& module) { module.EngageAMS(); });
    return true;
}

// The scene's rockets, pilots and ships killed and taken away.
void EndScene(Scene& scene)
{
    for (Slot& slot : scene.slots)
    {
        if (slot.rocket != nullptr && !slot.rocket->IsDead())
            slot.rocket->Kill();
    }
    for (GamePilot* pilot : scene.pilots)
        pilot->Kill();
    for (ShipCarcass* ship : scene.ships)
        ship->Kill();
    EmptyGameTrash();
    EmptyGameTrash();
}

// count / kRocketsPerShip piloted ships, scattered; empty when a ship cannot take its anti-missile
// system.
Scene MakeScene(int count)
{
    static const char* const kDescriptions[] = {"fighter_std", "raider_std", "fighter_std", "corvette_std",
                                                "fighter_std"};
    static const char* const kPilots[] = {"Hero",       "Wing1",       "Wing2",
                                          "raider_ace", "raider_wing", "sentry_pilot"};
    Scene scene;
    const int ships = std::max(1, count / kRocketsPerShip);
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < ships; ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(
            Root::Find<ModuleManager>()->CreateCarcassFromDesc(kDescriptions[i % std::size(kDescriptions)]));
        if (i % std::size(kDescriptions) == 0 && !FitAntiMissile(*ship))
        {
            std::fprintf(stderr, "rocket_bench: \"%s\" takes no \"%s\"\n", kDescriptions[0], kAntiMissile);
            ship->Kill();
            EndScene(scene);
            return {};
        }
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(kPilots[i % std::size(kPilots)]);
        ship->SetPilot(pilot);
        scene.ships.push_back(ship);
        scene.pilots.push_back(pilot);
        hulls.push_back(ship);
    }
    ScatterHulls(hulls, kSpacePerShip);
    for (int i = 0; i < count; ++i)
        scene.slots.push_back({scene.ships[static_cast<size_t>(i) % scene.ships.size()],
                               Rand() % kLaunchSpreadTicks, nullptr, false});
    return scene;
}

// The ship whose distance from the launcher lies in the band, at random among those that do; without
// one, the ship nearest the band.
ShipCarcass* PickTarget(const std::vector<ShipCarcass*>& ships, const ShipCarcass& launcher)
{
    std::vector<ShipCarcass*> inBand;
    ShipCarcass* nearestBand = nullptr;
    float offBand = std::numeric_limits<float>::max();
    for (ShipCarcass* ship : ships)
    {
        if (ship == &launcher)
            continue;
        const float distance = (ship->GetPosition() - launcher.GetPosition()).Length();
        const float off = std::fmax(kNearestTarget - distance, distance - kFarthestTarget);
        if (off <= 0.0f)
            inBand.push_back(ship);
        else if (off < offBand)
        {
            offBand = off;
            nearestBand = ship;
        }
    }
    return inBand.empty() ? nearestBand : inBand[static_cast<size_t>(Rand()) % inBand.size()];
}

// The slot's ship launches a missile, as its launcher does in missile-attack mode; the rocket is
// taken out of its layer, so that the rockets' share updates it. False when none was made.
bool Launch(Slot& slot, const std::vector<ShipCarcass*>& ships)
{
    ShipCarcass& launcher = *slot.launcher;
    ShipCarcass* target = PickTarget(ships, launcher);
    Vector3 way = target != nullptr ? target->GetPosition() - launcher.GetPosition() : Vector3::kAxisZ;
    way.Normalize();
    RocketCarcass* rocket = GameModules::RocketBuilder::CreateRocket(
        *g_missile, launcher.GetPilot(), launcher.GetPosition() + way * launcher.GetSize(),
        Quaternion::FromLookDirection(way, GetUpVector(way)), launcher.GetPhysicsVelocity().Length(), target,
        1);
    slot.rocket = rocket;
    slot.jammed = false;
    if (rocket == nullptr)
        return false;
    Root::Find<LayerManager>()->RemoveFromLayer(LAYER_GAMEOBJECT, *rocket);
    return true;
}

// The rockets' share of a tick: their updates (seekers with the defence checks, detonators with the
// blasts), then the collision pass with the sweeps. A function of its own, so that callgrind counts
// it apart (kShareFunction).
__attribute__((noinline)) void RocketShare(const std::vector<Slot>& slots, CollisionManager& collision)
{
    for (const Slot& slot : slots)
    {
        if (slot.rocket != nullptr)
            slot.rocket->UpdatePass2(kTick);
    }
    collision.Update();
}
constexpr const char* kShareFunction = "RocketShare";
// Where a growth in the share may come from, counted with what they call.
constexpr std::array<const char*, 4> kPartFunctions = {"ShipCarcass::DefendAgainstRocket",
                                                       "Explosion::Explode", "CollisionManager::Update",
                                                       "RocketCarcass::Update"};

// The blasts of the tick: they live until the next layer update.
int CountBlasts()
{
    int blasts = 0;
    for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT)->GetFirstLink();
         link != nullptr; link = link->next)
    {
        const GameObject* object = GameObject::FromLayerItem(link->item);
        if (object != nullptr && !object->IsDead() && object->IsKindOf(Explosion::GetStaticClassID()))
            ++blasts;
    }
    return blasts;
}

// What became of the slot's missile this tick: gone (shot down when intercepted), which frees the
// slot for the next launch, or jammed for the first time.
void Observe(Slot& slot, bool timed, RocketResult& result)
{
    RocketCarcass* rocket = slot.rocket;
    if (rocket == nullptr)
        return;
    if (rocket->IsDead())
    {
        if (timed && rocket->IsIntercepted())
            result.shootDownsPerTick += 1.0;
        slot.rocket = nullptr;
        return;
    }
    const auto* seeker = RTTI_cast<HomingSeeker>(rocket->GetSeeker());
    if (slot.jammed || seeker == nullptr || rocket->IsIntercepted() ||
        (seeker->GetHomingFlags() & HomingSeeker::kHoming) != 0)
        return;
    slot.jammed = true;
    if (timed)
        result.jamsPerTick += 1.0;
}

RocketResult Run(int count)
{
    Scene scene = MakeScene(count);
    RocketResult result;
    if (scene.ships.empty())
    {
        result.failedLaunches = count;
        return result;
    }
    LayerManager& layers = *Root::Find<LayerManager>();
    CollisionManager& collision = *Root::Find<CollisionManager>();
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const bool timed = tick >= kWarmUpTicks;
        const double upkeepStart = ThreadCpuMillis();
        int inFlight = 0;
        for (Slot& slot : scene.slots)
        {
            if (slot.rocket == nullptr && tick >= slot.firstLaunch && !Launch(slot, scene.ships))
                ++result.failedLaunches;
            inFlight += slot.rocket != nullptr ? 1 : 0;
        }
        const double start = ThreadCpuMillis();
        double shareStart = start;
        {
            const CountedCalls counted(timed, count);
            layers.UpdatePass2(kTick);
            shareStart = ThreadCpuMillis();
            RocketShare(scene.slots, collision);
        }
        const double end = ThreadCpuMillis();
        const int blasts = CountBlasts();
        for (Slot& slot : scene.slots)
            Observe(slot, timed, result);
        for (ShipCarcass* ship : scene.ships)
        {
            if (timed && (ship->IsDead() || ship->IsDying()))
                ++result.shipsLost;
            ship->SetHitPoints(ship->GetMaxHitPoints());
        }
        const double trashStart = ThreadCpuMillis();
        EmptyGameTrash();
        if (!timed)
            continue;
        result.tickMillis += end - start;
        result.shareMillis += end - shareStart;
        result.upkeepMillis += (start - upkeepStart) + (ThreadCpuMillis() - trashStart);
        result.blastsPerTick += blasts;
        result.inFlight += inFlight;
    }
    for (double* figure :
         {&result.tickMillis, &result.shareMillis, &result.upkeepMillis, &result.blastsPerTick,
          &result.shootDownsPerTick, &result.jamsPerTick, &result.inFlight})
        *figure /= kTimedTicks;
    EndScene(scene);
    return result;
}

// The demo rocket database, pilots and hooks, and the demo launcher's missile.
bool LoadRocketData()
{
    ModuleManager& modules = *Root::Find<ModuleManager>();
    PilotManager& pilots = *Root::GetPilotManager();
    if (!modules.LoadRocketXML("DATA\\GAME\\rockets.xml") || !pilots.LoadPilotXML("DATA\\GAME\\pilots.xml") ||
        !pilots.LoadPerkXML("DATA\\GAME\\perks.xml") ||
        !Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"))
    {
        std::fprintf(stderr, "rocket_bench: the demo rockets, pilots or hooks script did not load\n");
        return false;
    }
    BaseModule* module = modules.CreateModule(kLauncher);
    auto* launcher = module != nullptr ? RTTI_cast<RocketModule>(module) : nullptr;
    if (launcher == nullptr)
    {
        std::fprintf(stderr, "rocket_bench: the demo launcher \"%s\" is missing\n", kLauncher);
        return false;
    }
    const RocketParams& params = launcher->GetRocketParams();
    g_missile.emplace(params.GetRocketName().c_str(), params.GetSeekerName().c_str(),
                      params.GetDetonatorName().c_str());
    module->Kill();
    return true;
}

// The counted goal: each size run once under callgrind, by this program run again under
// callgrind-count.sh.
void PrintCountedGoals()
{
    std::vector<std::string> functions = {kShareFunction};
    functions.insert(functions.end(), kPartFunctions.begin(), kPartFunctions.end());
    const auto count = [&functions](int rockets) {
        return CountUnderCallgrind({"--rockets", std::to_string(rockets), "--rounds", "1"}, functions);
    };
    const Counts at50 = count(50);
    const Counts at500 = count(500);
    if (at50.counted && at500.counted)
    {
        std::printf("counted by callgrind, per rocket-tick at 50 and at 500 (inclusive):\n");
        std::printf("  %-34s %12.0f %12.0f\n", "whole tick", at50.instructions, at500.instructions);
        for (size_t f = 0; f < functions.size(); ++f)
            std::printf("  %-34s %12.0f %12.0f\n", functions[f].c_str(), at50.inclusive[f],
                        at500.inclusive[f]);
    }
    PrintCountedRatio("rockets' cost per rocket at 500 / at 50 (instructions per rocket-tick of their share)",
                      at500.counted && at50.counted ? at500.inclusive[0] / at50.inclusive[0] : 0.0, 1.3,
                      at500, at50);
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500}, "--rockets");
    if (!options.valid || !options.others.empty())
    {
        std::fprintf(stderr, "usage: rocket_bench [--rockets N] [--rounds R]\n");
        return 1;
    }
    const std::vector<int>& counts = options.counts;
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "rocket_bench") || !PrepareShipWorld("rocket_bench") || !LoadRocketData())
        return 1;
    const std::vector<RocketResult> rounds = QuickestRounds(
        counts, options.rounds, [](int count) { return Run(count); },
        [](const RocketResult& result) { return result.tickMillis; });
    std::printf("%8s %6s %9s %9s %9s %10s %9s %12s %7s %9s %10s\n", "rockets", "ships", "ms/tick", "share ms",
                "upkeep ms", "us/rocket", "blasts", "shoot-downs", "jams", "in flight", "ships lost");
    bool failed = false;
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const RocketResult& result = rounds[i];
        std::printf("%8d %6d %9.3f %9.3f %9.3f %10.2f %9.2f %12.2f %7.2f %9.1f %10d\n", counts[i],
                    std::max(1, counts[i] / kRocketsPerShip), result.tickMillis, result.shareMillis,
                    result.upkeepMillis, result.shareMillis * 1000.0 / counts[i], result.blastsPerTick,
                    result.shootDownsPerTick, result.jamsPerTick, result.inFlight, result.shipsLost);
        if (result.failedLaunches > 0)
        {
            std::fprintf(stderr, "rocket_bench: %d launches at %d rockets made no rocket\n",
                         result.failedLaunches, counts[i]);
            failed = true;
        }
    }
    const RocketResult* at500 = AtCount(counts, rounds, 500);
    if (!failed && AtCount(counts, rounds, 50) != nullptr && at500 != nullptr)
    {
        PrintGoal("whole tick at 500 rockets (reported)", at500->tickMillis, 10.0, " ms");
        PrintCountedGoals();
    }
    PrintCountedItems("rocket-ticks");
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return failed ? 1 : 0;
}
