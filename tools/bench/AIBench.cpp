// Measures the pilot AI's share of a game tick and prints it beside its goals. Not a test; run it
// from the build folder, on an idle core of an optimised build:
//   tools/bench/ai_bench [scene] [--ships N] [--rounds R]
// where scene is one of "flat", "strategies" (or one of them: "stand", "patrol", "evade"),
// "assault", "dogfight" and "sides" (every scene without one); --ships runs that number of ships
// alone, for a profile, and prints no goals; --rounds sets the rounds (3). One scene at one size
// in one round is what tools/bench/callgrind-count.sh counts.
//
// Every scene runs its sizes in rounds, each round the scene and then its baselines, and each size
// keeps the round with its quickest whole tick (with that round's baselines): a ratio to a
// baseline is taken within one round. Every goal on the cost per ship at 500 over that at 50 is a
// ratio of instructions per ship-tick of the share, counted by callgrind (the program runs itself
// under callgrind-count.sh at 50 and at 500 ships) and printed with the simulated last-level misses
// beside it: unlike a ratio of times, it does not depend on whether the larger world still fits
// this machine's caches.
//
// N = 50, 100, 250 and 500 demo fighters ("fighter_std") flown by pilots of the demo database, in
// the hull benchmark's scene (constant density, drifting). Every tick a fifth of them receive an
// order through their receivers, a SmallShipSkipperDevice and a LevelDevice on each ship's pilot AI
// steer it towards a point circling its starting place, the pilots (and so their AI) update, and
// the game's layer pass (bodies, modules) and collision pass run. The AI's share is the CPU time of
// the orders, the devices and the pilots' updates; the pilots are updated by the benchmark itself
// rather than by their layer, so that it is timed apart. The baseline is the same devices and
// throttle rule over flat arrays of positions, velocities and orientations, behind scripted
// services, measured in the same run. Goals: the AI's share at 500 within 1.5 ms and at most 6 x
// the baseline, its cost per ship at 500 at most 1.3 x that at 50, the whole tick at 500 within
// 10 ms of one core, and no allocation in the device steps.
//
// In that first scene the ships fly in flights of five. A third of the wingmen fly the support tasks
// in turn (stealth, missile defence, repair; their pilot AIs run Cloaking, MissileDefence and
// Repair), each with the flight module of its task fitted in place of its radar; a repairer starts
// beside its leader, which has lost half its hit points, so that it mends it with its beam. Every tick the
// flights update, every wingman asks its place through its pilot AI (as FollowLeader does), every leader asks
// its flight's slowest speed, and a tenth of the flights (in turn) send their ships to their places. The
// flights' share is the CPU time of that work. Its baseline makes the same walk over records linked
// as the game links them (a holder, pilot, ship, AI and flight record each allocated on its own, no
// virtual calls); a second one, printed without a goal, rotates and offsets the same six places and
// sweeps the same members over flat arrays. Goals: the flights' share at 500 within 0.5 ms, at most
// 700 instructions per ship-tick and at most 2 x the linked baseline; its cost per ship at 500 at
// most 1.3 x that at 50. A flight of six on the demo script's WedgeFormation is timed beside it,
// without a goal: a script's formation calls Lua on every query.
//
// Then three scenes with the AI's own strategies, at the same sizes, each against a flat baseline
// that runs the same strategies on scripted services over flat arrays, its obstacle test a plain
// loop over arrays of spheres: "stand" (every ship standing), "patrol" (every ship on a looping
// route of two points 600 apart through a field of 100 asteroids: ComeTo's look-ahead every tick
// and AvoidCollision's detours) and "evade" (every interceptor told "I shoot you" every 5 s). Per
// scene and size it prints the whole tick, the cost per ship, the AI's share (the pilots' updates
// and the orders), the AI's obstacle queries per tick (rays and spheres asked of the collision
// manager) and the baseline. Goals: in "patrol" the AI's share at 500 within 3 ms and at most 6 x
// its baseline, in "stand" within 1 ms; in every scene the cost per ship at 500 at most 1.3 x that
// at 50 and the whole tick at 500 within 10 ms.
//
// Last the fight scenes. "assault": N fighters, each ordered to attack one of 50 asteroids (which live
// through the run) and making runs at it with its guns firing, the shots flying through the
// projectile manager. "dogfight": two sides of N/2, each a team's group in flights of five, the
// teams at war, a fifth of each side ordered every tick to attack the ship of the other side that
// was nearest at the start (so the work per ship does not grow with the cube); the ships see their
// targets through their groups, so the fights go on with the guns firing. Per N they print the whole
// tick, the cost per ship, the AI's share (orders and the pilots' updates), the weapons' and
// shots' share, the AI with the bodies and collisions, and a flat baseline: Destruction with its
// tasks on scripted services over flat arrays. Goals: the AI's share at 500 within 3 ms and at most
// 6 x the baseline, its cost per ship at 500 at most 1.3 x that at 50, and the AI, bodies and
// collisions within 10 ms at 500 (the whole tick with weapons and shots printed beside); in
// "dogfight" at most 150 instruction-cache misses per ship-tick at 500 (the whole tick, counted).
//
// Then "sides": the N fighters in 5 teams of 4 groups, flights of five, half the pairs of groups
// at war. Every tick the groups update (each visible list rebuilt when asked after its period, the
// periods spread over the groups), and each ship asks whether its group sees an enemy, keeps the
// enemies among 8 candidates, asks its relation to its target and whether the target is an enemy;
// then the pilots, bodies and collisions run. Its baseline does the same sensor tests and relation
// scans over flat arrays. Goals over 300 ticks: the groups' and diplomacy's share at 500 within
// 1.5 ms, its worst tick within 4 ms, its cost per ship at 500 at most 1.3 x that at 50, at most
// 3 x the baseline, and the whole tick within 10 ms.

#include "ai/AIParameters.h"
#include "ai/AttackStrategies.h"
#include "ai/CommandKinds.h"
#include "ai/Formation.h"
#include "ai/PilotAI.h"
#include "ai/SkipperDevices.h"
#include "ai/StandMovePatrol.h"
#include "core/MathUtil.h"
#include "effects/ProjectileManager.h"
#include "forces/DiplomacyManager.h"
#include "forces/FlightControls.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/physics/CollisionManager.h"
#include "ships/systems/SystemModules.h"
#include "ships/weapons/WeaponModule.h"
#include "tests/ai/ScriptedServices.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/Counted.h"
#include "tools/bench/CountingNew.h"
#include "tools/bench/ShipScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
constexpr int kWarmUpTicks = 30;
constexpr int kTimedTicks = 150;
constexpr float kCircleRadius = 100.0f;
constexpr size_t kFlightSize = 5;

// The point ship i steers to at the clock: on a circle around its starting place, each ship a
// little further round.
Vector3 CirclePoint(const Vector3& centre, size_t i, float clock)
{
    const float angle = 0.3f * clock + 0.05f * static_cast<float>(i);
    return centre + Vector3(kCircleRadius * std::cos(angle), 0.0f, kCircleRadius * std::sin(angle));
}

// A share of a tick (the AI's, or the sides'), run inside a function of its own so that callgrind
// counts it apart: the share is this function's inclusive count. One function for every share, as
// the compiler would fold two of the same body into one.
__attribute__((noinline)) void CountedShare(const std::function<void()>& share)
{
    share();
}
constexpr const char* kShareFunction = "CountedShare";
constexpr const char* kFlightsShareFunction = "TickFlights";

// A scene's figures and its baseline's, from one round.
template <class Flown, class Baseline> struct WithBaseline
{
    Flown flown;
    Baseline baseline;
};

// The scene and then its baseline at every count, in rounds, each count keeping the round with the
// scene's quickest whole tick. Under valgrind, which counts the scene alone, the baseline is left
// out: its time means nothing there.
template <class RunFlown, class RunBaseline>
auto MeasureWithBaseline(const BenchOptions& options, RunFlown runFlown, RunBaseline runBaseline)
{
    using Baseline = decltype(runBaseline(0));
    using Measured = WithBaseline<decltype(runFlown(0)), Baseline>;
    return QuickestRounds(
        options.counts, options.rounds,
        [&](int count) {
            return Measured{runFlown(count), UnderValgrind() ? Baseline{} : runBaseline(count)};
        },
        [](const Measured& measured) { return measured.flown.millisPerTick; });
}

struct Steering
{
    SmallShipSkipperDevice skipper{3.0f, 0.17453292f};
    LevelDevice level;
};

struct TickResult
{
    double millisPerTick = 0.0;
    // The orders, the devices and the pilots' updates.
    double aiMillisPerTick = 0.0;
    double deviceMillisPerTick = 0.0;
    long deviceAllocations = 0;
    // The flights' updates, the wingmen's places, the leaders' speeds and the formation orders.
    double flightMillisPerTick = 0.0;
};

// count ships whose state lies in flat arrays, scattered through the cube of the half size and
// drifting, seen one at a time by the baselines' strategies and devices through one set of scripted
// services.
struct FlatShips
{
    FlatShips(int count, float half)
        : positions(static_cast<size_t>(count)), velocities(positions.size()), orientations(positions.size()),
          throttles(positions.size())
    {
        SeedRand(static_cast<uint32_t>(count));
        for (size_t i = 0; i < positions.size(); ++i)
        {
            positions[i] = {Uniform(-half, half), Uniform(-half, half), Uniform(-half, half)};
            velocities[i] = {Uniform(-30, 30), Uniform(-30, 30), Uniform(-30, 30)};
            orientations[i] = Quaternion::FromAxisAngle(Vector3::kAxisY, Uniform(0, 6));
        }
        services.mass = 12.1f;
        services.maxSpeed = 140.0f;
        services.pushes.reserve(16);
    }
    size_t Count() const { return positions.size(); }
    // Ship i as the services show it, before its tasks ask for steering.
    void Load(size_t i)
    {
        services.position = positions[i];
        services.velocity = velocities[i];
        services.orientation = orientations[i];
        services.steering = Vector3();
        services.pushes.clear();
    }
    // The pilot AI's throttle rule for the steering ship i's tasks asked.
    void SetThrottle(size_t i)
    {
        const float along = std::fmax(0.0f, services.steering.Dot(orientations[i].GetAxisZ()));
        const float full = services.GetFullSpeedForce() * kTick;
        throttles[i] = full > 0.01f ? std::fmin(along / full, 1.0f) : 0.0f;
    }

    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
    std::vector<Quaternion> orientations;
    std::vector<float> throttles;
    ScriptedServices services;
};

// The ships in flights of five, each flight updated by the benchmark rather than by its layer.
std::vector<ShipFlight*> MakeFlights(const std::vector<BaseCarcass*>& hulls)
{
    LayerManager& layers = *Root::Find<LayerManager>();
    std::vector<ShipFlight*> flights;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        if (i % kFlightSize == 0)
        {
            flights.push_back(new ShipFlight());
            layers.RemoveFromLayer(LAYER_GAMEOBJECT, *flights.back());
        }
        flights.back()->AddShip(static_cast<ShipCarcass*>(hulls[i]));
    }
    return flights;
}

// A third of the wingmen, in member order over the flights, are given the support tasks in turn,
// the flight module of the task fitted in place of the radar; each repairer is put beside its
// leader, drifting with it, and the leader loses half its hit points.
void GiveSupportTasks(const std::vector<ShipFlight*>& flights)
{
    static const struct
    {
        int32_t task;
        const char* module;
    } kSupport[] = {{5, "flight_cloak"}, {6, "ams_std"}, {7, "flight_repairer"}};
    ModuleManager& modules = *Root::Find<ModuleManager>();
    size_t wingman = 0;
    for (ShipFlight* flight : flights)
    {
        ShipCarcass* leader = flight->GetShipByNumber(0);
        for (int32_t m = 1; m < flight->GetMemberCount(); ++m, ++wingman)
        {
            if (wingman % 3 != 0)
                continue;
            const auto& support = kSupport[(wingman / 3) % 3];
            ShipCarcass* ship = flight->GetShipByNumber(m);
            IndexedList<BaseModule> radars;
            ship->CollectModulesOfKind(radars, RadarModule::GetStaticClassID());
            for (int r = 0; r < radars.GetCount(); ++r)
            {
                ship->RemoveModule(radars.GetItem(r));
                radars.GetItem(r)->Kill();
            }
            if (!ship->AttachModule(modules.CreateModule(support.module), nullptr, true))
                std::fprintf(stderr, "ai_bench: %s did not fit\n", support.module);
            flight->GetMembers().GetItem(m)->SetTask(support.task);
            if (support.task == 7 && leader != nullptr)
            {
                ship->SetPosition(leader->GetPosition() + Vector3(40.0f, 0.0f, 0.0f), true);
                ship->GetBody().SetVelocity(leader->GetBody().GetVelocity());
                leader->SetHitPoints(0.5f * leader->GetMaxHitPoints());
            }
        }
    }
}

// The flights emptied and killed.
void EndFlights(const std::vector<ShipFlight*>& flights)
{
    for (ShipFlight* flight : flights)
    {
        flight->ClearMembers();
        flight->Kill();
    }
}

// One tick of the flights' work; the sum of what it answered, so that nothing is left out. A
// function of its own, so that callgrind counts it apart.
__attribute__((noinline)) float TickFlights(const std::vector<ShipFlight*>& flights, int tick)
{
    float sum = 0.0f;
    for (size_t f = 0; f < flights.size(); ++f)
    {
        ShipFlight& flight = *flights[f];
        flight.Update(kTick);
        for (auto it = flight.ShipsBegin(); it != flight.ShipsEnd(); ++it)
        {
            PilotAI* ai = (*it)->GetPilot()->GetAI();
            if (ai->IsFlightLeader())
            {
                sum += flight.GetMinMaxSpeed();
                continue;
            }
            Vector3 place;
            Vector3 velocity;
            ai->GetFormationPosition(&place, &velocity);
            sum += place.x;
        }
        if (f % 10 == static_cast<size_t>(tick % 10))
            flight.GetAIControl()->UpdateFormation();
    }
    return sum;
}

// count demo fighters scattered through the scene, each with a pilot of the demo database whose
// update the benchmark makes itself, out of the game objects' layer, so that it is timed apart.
std::vector<BaseCarcass*> PilotedFighters(int count, std::vector<GamePilot*>& pilots)
{
    static const char* const kPilots[] = {"Hero", "raider_ace", "raider_wing", "sentry_pilot"};
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < count; ++i)
        hulls.push_back(MakeBenchShip("fighter_std"));
    ScatterHulls(hulls);
    LayerManager& layers = *Root::Find<LayerManager>();
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(kPilots[i % 4]);
        static_cast<ShipCarcass*>(hulls[i])->SetPilot(pilot);
        layers.RemoveFromLayer(LAYER_GAMEOBJECT, *pilot);
        pilots.push_back(pilot);
    }
    return hulls;
}

// The pilots and hulls of a scene killed and taken away.
void EndScene(const std::vector<GamePilot*>& pilots, const std::vector<BaseCarcass*>& hulls)
{
    for (GamePilot* pilot : pilots)
        pilot->Kill();
    for (BaseCarcass* hull : hulls)
        hull->Kill();
    EmptyGameTrash();
}

// count piloted fighters ticked with their orders and devices.
TickResult RunScene(int count)
{
    std::vector<GamePilot*> pilots;
    const std::vector<BaseCarcass*> hulls = PilotedFighters(count, pilots);
    LayerManager& layers = *Root::Find<LayerManager>();
    // The repairers move beside their leaders before the circles are centred.
    const std::vector<ShipFlight*> flights = MakeFlights(hulls);
    GiveSupportTasks(flights);
    std::vector<std::unique_ptr<Steering>> steering;
    std::vector<Vector3> centres;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        centres.push_back(hulls[i]->GetPosition());
        steering.push_back(std::make_unique<Steering>());
        steering.back()->skipper.Attach(pilots[i]->GetAI());
        steering.back()->level.Attach(pilots[i]->GetAI());
    }
    volatile float flightAnswers = 0.0f;
    CollisionManager& collision = *Root::Find<CollisionManager>();
    TickResult result;
    float clock = 0.0f;
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const bool timed = tick >= kWarmUpTicks;
        const CountedCalls counted(timed, count);
        const double start = ThreadCpuMillis();
        double devices = 0.0;
        double devicesDone = 0.0;
        long deviceAllocations = 0;
        CountedShare(
            [&]
            {
                for (size_t i = static_cast<size_t>(tick % 5); i < hulls.size(); i += 5)
                {
                    CommandSupportMe order(hulls[(i + 1) % hulls.size()]);
                    hulls[i]->GetReceiver().OnCommand(&order);
                }
                devices = ThreadCpuMillis();
                const long allocations = g_allocations;
                for (size_t i = 0; i < steering.size(); ++i)
                {
                    steering[i]->skipper.Process(CirclePoint(centres[i], i, clock), kTick);
                    steering[i]->level.Process(kTick);
                }
                devicesDone = ThreadCpuMillis();
                deviceAllocations = g_allocations - allocations;
                for (GamePilot* pilot : pilots)
                    pilot->Update(kTick);
            });
        const double aiDone = ThreadCpuMillis();
        flightAnswers = flightAnswers + TickFlights(flights, tick);
        const double flightsDone = ThreadCpuMillis();
        layers.UpdatePass2(kTick);
        collision.Update();
        clock += kTick;
        if (timed)
        {
            result.millisPerTick += ThreadCpuMillis() - start;
            result.aiMillisPerTick += aiDone - start;
            result.deviceMillisPerTick += devicesDone - devices;
            result.deviceAllocations += deviceAllocations;
            result.flightMillisPerTick += flightsDone - aiDone;
        }
    }
    result.millisPerTick /= kTimedTicks;
    result.aiMillisPerTick /= kTimedTicks;
    result.deviceMillisPerTick /= kTimedTicks;
    result.flightMillisPerTick /= kTimedTicks;
    EndFlights(flights);
    EndScene(pilots, hulls);
    return result;
}

// The same devices and throttle rule for count ships whose state lies in flat arrays, read through
// scripted services; the CPU time per tick.
double FlatBaseline(int count)
{
    FlatShips ships(count, 300.0f);
    Steering devices;
    devices.skipper.Attach(&ships.services);
    devices.level.Attach(&ships.services);
    double cpu = 0.0;
    float clock = 0.0f;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        for (size_t i = 0; i < ships.Count(); ++i)
        {
            ships.Load(i);
            devices.skipper.Process(CirclePoint(Vector3(), i, clock), kTick);
            devices.level.Process(kTick);
            ships.SetThrottle(i);
        }
        clock += kTick;
        if (tick >= kWarmUpTicks)
            cpu += ThreadCpuMillis() - start;
    }
    return cpu / kTimedTicks;
}

// The flights' work over flat arrays for count ships in flights of five: each tick every member
// is swept for its speed and size, each wingman's place is the default formation's place turned by
// its leader's heading and moved to the leader, and a tenth of the flights work out all six
// places. The CPU time per tick.
double FlatFlightsBaseline(int count)
{
    const FlatShips ships(count, 300.0f);
    std::vector<float> speeds(ships.Count());
    std::vector<float> sizes(ships.Count());
    std::vector<char> alive(ships.Count(), 1);
    for (size_t i = 0; i < ships.Count(); ++i)
    {
        speeds[i] = Uniform(100, 140);
        sizes[i] = Uniform(8, 12);
    }
    DefaultShipFormation formation;
    Vector3Array places;
    volatile float sink = 0.0f;
    double cpu = 0.0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        float sum = 0.0f;
        for (size_t first = 0; first < ships.Count(); first += kFlightSize)
        {
            const size_t end = std::min(first + kFlightSize, ships.Count());
            float slowest = 3.4028235e38f;
            float largest = 0.0f;
            for (size_t i = first; i < end; ++i)
            {
                if (alive[i] == 0)
                    continue;
                slowest = std::fmin(slowest, speeds[i]);
                largest = std::fmax(largest, sizes[i]);
            }
            Vector3 forward = ships.orientations[first].GetAxisZ();
            forward.y = 0.0f;
            const Quaternion yaw =
                Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(forward.x, forward.z));
            Vector3 slots[Formation::kSlotCount];
            formation.GetSlots(largest, static_cast<int32_t>(end - first), slots);
            for (size_t i = first + 1; i < end; ++i)
            {
                Vector3 place = slots[(i - first) % Formation::kSlotCount];
                yaw.Rotate(place);
                sum += (place + ships.positions[first]).x;
            }
            sum += slowest;
            if ((first / kFlightSize) % 10 == static_cast<size_t>(tick % 10))
            {
                formation.GetWorldSlots(largest, static_cast<int32_t>(end - first), ships.positions[first],
                                        yaw, places);
                sum += places[5].z;
            }
        }
        sink = sink + sum;
        if (tick >= kWarmUpTicks)
            cpu += ThreadCpuMillis() - start;
    }
    return cpu / kTimedTicks;
}

// The flights' walk over records linked as the game links them, each allocated on its own: a flight
// holds its members' holders in order, a holder its pilot, a pilot its ship, its AI and its flight,
// a ship its pilot. The same questions are asked in the same order as the flights' share asks them
// (the members checked, the leader found, a wingman's index and the largest size looked up, the
// places kept while the leader's pose stays), with no virtual call; a formation order is a store
// into the AI record. The baseline that the flights' share is held to.
struct LinkedPilot;
struct LinkedShip
{
    Vector3 position;
    Vector3 velocity;
    Quaternion orientation;
    float maxSpeed = 0.0f;
    float size = 0.0f;
    LinkedPilot* pilot = nullptr;
};
struct LinkedAI
{
    LinkedPilot* pilot = nullptr;
    Vector3 place;
};
struct LinkedFlight;
struct LinkedPilot
{
    LinkedShip* ship = nullptr;
    LinkedAI* ai = nullptr;
    LinkedFlight* flight = nullptr;
};
struct LinkedHolder
{
    LinkedPilot* pilot = nullptr;
};
struct LinkedFlight
{
    std::vector<LinkedHolder*> members;
    bool hasLeader = true;
    int32_t shipCount = -1;
    bool placesKept = false;
    std::array<float, 9> placesKey{};
    Vector3 places[Formation::kSlotCount];
};

class LinkedFlights
{
public:
    explicit LinkedFlights(int count)
    {
        const FlatShips ships(count, 300.0f);
        for (size_t i = 0; i < ships.Count(); ++i)
        {
            if (i % kFlightSize == 0)
                m_flights.push_back(new LinkedFlight());
            auto* ship = new LinkedShip{ships.positions[i], ships.velocities[i], ships.orientations[i],
                                        Uniform(100, 140), Uniform(8, 12)};
            auto* pilot = new LinkedPilot{ship, new LinkedAI(), m_flights.back()};
            ship->pilot = pilot;
            pilot->ai->pilot = pilot;
            m_flights.back()->members.push_back(new LinkedHolder{pilot});
        }
    }
    ~LinkedFlights()
    {
        for (LinkedFlight* flight : m_flights)
        {
            for (LinkedHolder* holder : flight->members)
            {
                delete holder->pilot->ship;
                delete holder->pilot->ai;
                delete holder->pilot;
                delete holder;
            }
            delete flight;
        }
    }
    LinkedFlights(const LinkedFlights&) = delete;
    LinkedFlights& operator=(const LinkedFlights&) = delete;

    // The ships fly on, as the scene's do between the flights' shares.
    void Move()
    {
        for (LinkedFlight* flight : m_flights)
            for (LinkedHolder* holder : flight->members)
                holder->pilot->ship->position += holder->pilot->ship->velocity * kTick;
    }

    // The flights' share of a tick, as TickFlights asks it.
    float Tick(int tick)
    {
        float sum = 0.0f;
        for (size_t f = 0; f < m_flights.size(); ++f)
        {
            LinkedFlight& flight = *m_flights[f];
            CheckMembers(flight);
            for (LinkedHolder* holder : flight.members)
            {
                LinkedShip* ship = holder->pilot->ship;
                if (ship == nullptr)
                    continue;
                LinkedFlight* own = ship->pilot->flight;
                if (LeaderShip(*own) == ship)
                {
                    sum += MinMaxSpeed(*own);
                    continue;
                }
                sum += Place(*own, ship).x;
            }
            if (f % 10 == static_cast<size_t>(tick % 10))
                UpdateFormation(flight);
        }
        return sum;
    }

private:
    static void CheckMembers(LinkedFlight& flight)
    {
        bool sound = true;
        for (size_t i = 0; i < flight.members.size(); ++i)
            sound = sound && flight.members[i]->pilot->flight == &flight;
        if (!sound || !flight.hasLeader)
            flight.hasLeader = !flight.members.empty();
    }
    static LinkedShip* LeaderShip(LinkedFlight& flight)
    {
        return flight.hasLeader ? flight.members.front()->pilot->ship : nullptr;
    }
    static float MinMaxSpeed(LinkedFlight& flight)
    {
        CheckMembers(flight);
        float slowest = 3.4028235e38f;
        for (LinkedHolder* holder : flight.members)
            if (LinkedShip* ship = holder->pilot->ship)
                slowest = std::min(slowest, ship->maxSpeed);
        return slowest;
    }
    static int32_t ShipCount(LinkedFlight& flight)
    {
        if (flight.shipCount < 0)
        {
            flight.shipCount = 0;
            for (LinkedHolder* holder : flight.members)
                flight.shipCount += holder->pilot->ship != nullptr ? 1 : 0;
        }
        return flight.shipCount;
    }
    static int32_t ShipIndex(LinkedFlight& flight, const LinkedShip* ship, float& largest)
    {
        int32_t index = -1;
        int32_t at = 0;
        for (LinkedHolder* holder : flight.members)
        {
            const LinkedShip* member = holder->pilot->ship;
            if (member == nullptr)
                continue;
            largest = std::max(largest, member->size);
            if (member == ship)
                index = at;
            ++at;
        }
        return index;
    }
    const Vector3* WorldPlaces(LinkedFlight& flight, const LinkedShip& leader, float minLength, float size)
    {
        const int32_t count = ShipCount(flight);
        const std::array<float, 9> key = {leader.position.x,
                                          leader.position.y,
                                          leader.position.z,
                                          leader.orientation.x,
                                          leader.orientation.y,
                                          leader.orientation.z,
                                          leader.orientation.w,
                                          minLength,
                                          size};
        if (flight.placesKept && key == flight.placesKey)
            return flight.places;
        Vector3 forward = leader.orientation.GetAxisZ();
        forward.y = 0.0f;
        const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
        forward =
            length == 0.0f || length < minLength ? Vector3(1.0f, 0.0f, 0.0f) : forward * (1.0f / length);
        const Quaternion yaw = Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(forward.x, forward.z));
        m_formation.GetSlots(size, count, flight.places);
        for (Vector3& place : flight.places)
        {
            yaw.Rotate(place);
            place += leader.position;
        }
        flight.placesKept = true;
        flight.placesKey = key;
        return flight.places;
    }
    Vector3 Place(LinkedFlight& flight, const LinkedShip* ship)
    {
        float size = 0.0f;
        const int32_t index = ShipIndex(flight, ship, size);
        const LinkedShip* leader = LeaderShip(flight);
        if (index < 0)
            return leader->position;
        return WorldPlaces(flight, *leader, 0.001f, size)[index % Formation::kSlotCount];
    }
    void UpdateFormation(LinkedFlight& flight)
    {
        const LinkedShip* leader = LeaderShip(flight);
        if (leader == nullptr)
            return;
        float size = 0.0f;
        for (LinkedHolder* holder : flight.members)
            if (const LinkedShip* ship = holder->pilot->ship)
                size = std::max(size, ship->size);
        const Vector3* places = WorldPlaces(flight, *leader, 0.0f, size);
        int32_t i = 0;
        for (LinkedHolder* holder : flight.members)
            if (holder->pilot->ship != nullptr && i < Formation::kSlotCount)
                holder->pilot->ai->place = places[i++];
    }

    DefaultShipFormation m_formation;
    std::vector<LinkedFlight*> m_flights;
};

// The flights' walk over the linked records for count ships in flights of five; the CPU time per
// tick.
double LinkedFlightsBaseline(int count)
{
    LinkedFlights flights(count);
    volatile float sink = 0.0f;
    double cpu = 0.0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        flights.Move();
        const double start = ThreadCpuMillis();
        sink = sink + flights.Tick(tick);
        if (tick >= kWarmUpTicks)
            cpu += ThreadCpuMillis() - start;
    }
    return cpu / kTimedTicks;
}

// The CPU time of one place query of a wingman in a flight of six on the demo's WedgeFormation.
double WedgeQueryMicros()
{
    std::vector<GamePilot*> pilots;
    const std::vector<BaseCarcass*> hulls = PilotedFighters(6, pilots);
    auto* flight = new ShipFlight();
    for (BaseCarcass* hull : hulls)
        flight->AddShip(static_cast<ShipCarcass*>(hull));
    flight->GetAIControl()->SetFormation("WedgeFormation", false, false);
    constexpr int kQueries = 3000;
    volatile float sink = 0.0f;
    const double start = ThreadCpuMillis();
    for (int q = 0; q < kQueries; ++q)
    {
        Vector3 place;
        Vector3 velocity;
        flight->WhereIsMyPosition(static_cast<ShipCarcass*>(hulls[1 + q % 5]), &place, &velocity);
        sink = sink + place.x;
    }
    const double micros = (ThreadCpuMillis() - start) * 1000.0 / kQueries;
    EndFlights({flight});
    EndScene(pilots, hulls);
    return micros;
}

enum class StrategyScene
{
    kStand,
    kPatrol,
    kEvade
};
constexpr std::array<StrategyScene, 3> kStrategyScenes = {StrategyScene::kStand, StrategyScene::kPatrol,
                                                          StrategyScene::kEvade};
constexpr int kFieldAsteroids = 100;
constexpr float kRouteHalf = 300.0f;
// Every ship is shot at once in this many ticks (5 s), the ships in turn.
constexpr int kShotPeriodTicks = 150;

const char* SceneName(StrategyScene scene)
{
    switch (scene)
    {
    case StrategyScene::kStand:
        return "stand";
    case StrategyScene::kPatrol:
        return "patrol";
    case StrategyScene::kEvade:
        return "evade";
    }
    return "";
}

// Whether ship i is shot at in this tick.
bool IsShotAt(size_t i, int tick)
{
    return (static_cast<size_t>(tick) + i * 7) % kShotPeriodTicks == 0;
}

struct SceneResult
{
    double millisPerTick = 0.0;
    double aiMillisPerTick = 0.0;
    double queriesPerTick = 0.0;
};

// A looping route through the ship's start: two points along a random direction.
std::vector<Vector3> RouteThrough(const Vector3& start)
{
    Vector3 way(Uniform(-1, 1), Uniform(-0.3f, 0.3f), Uniform(-1, 1));
    way = way.LengthSq() > 0.01f ? way.GetNormalized() : Vector3::kAxisZ;
    return {start + way * kRouteHalf, start - way * kRouteHalf};
}

// The asteroid field of the patrol scene, scattered through the ships' cube.
std::vector<BaseCarcass*> AsteroidField(int ships)
{
    std::vector<BaseCarcass*> field;
    const float half = 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(ships));
    for (int i = 0; i < kFieldAsteroids; ++i)
    {
        BaseCarcass* rock = MakeBenchRock();
        rock->SetPosition({Uniform(-half, half), Uniform(-half, half), Uniform(-half, half)}, true);
        field.push_back(rock);
    }
    return field;
}

// count piloted fighters with their strategies in the scene, ticked as the game ticks them.
SceneResult RunStrategyScene(StrategyScene scene, int count)
{
    std::vector<GamePilot*> pilots;
    std::vector<BaseCarcass*> hulls = PilotedFighters(count, pilots);
    if (scene == StrategyScene::kPatrol)
    {
        for (BaseCarcass* hull : hulls)
        {
            const std::vector<Vector3> route = RouteThrough(hull->GetPosition());
            DynamicArray<Vector3> points;
            points.SetSize(2);
            points[0] = route[0];
            points[1] = route[1];
            CommandRoundPatrol order(points, 1, 0);
            hull->GetReceiver().OnCommand(&order);
        }
        // The asteroids go with the ships at the end.
        const std::vector<BaseCarcass*> field = AsteroidField(count);
        hulls.insert(hulls.end(), field.begin(), field.end());
    }
    LayerManager& layers = *Root::Find<LayerManager>();
    CollisionManager& collision = *Root::Find<CollisionManager>();
    SceneResult result;
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const CountedCalls counted(tick >= kWarmUpTicks, count);
        const double start = ThreadCpuMillis();
        const int64_t queries = collision.GetQueryCount();
        CountedShare(
            [&]
            {
                if (scene == StrategyScene::kEvade)
                {
                    for (size_t i = 0; i < pilots.size(); ++i)
                    {
                        if (!IsShotAt(i, tick))
                            continue;
                        CommandIShootYou shot(pilots[(i + 1) % pilots.size()]->GetUniqID());
                        pilots[i]->GetShip()->GetReceiver().OnCommand(&shot);
                    }
                }
                for (GamePilot* pilot : pilots)
                    pilot->Update(kTick);
            });
        const double aiDone = ThreadCpuMillis();
        const int64_t asked = collision.GetQueryCount() - queries;
        layers.UpdatePass2(kTick);
        collision.Update();
        if (tick >= kWarmUpTicks)
        {
            result.millisPerTick += ThreadCpuMillis() - start;
            result.aiMillisPerTick += aiDone - start;
            result.queriesPerTick += static_cast<double>(asked);
        }
    }
    result.millisPerTick /= kTimedTicks;
    result.aiMillisPerTick /= kTimedTicks;
    result.queriesPerTick /= kTimedTicks;
    EndScene(pilots, hulls);
    return result;
}

// The scene's strategies run on scripted services for count ships whose state lies in flat arrays;
// the first obstacle on a way is found by a plain loop over the asteroids' spheres. The ships move
// by their steering and face their way. The CPU time per tick and the obstacle tests per tick.
SceneResult FlatStrategyBaseline(StrategyScene scene, int count)
{
    FlatShips ships(count, 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count)));
    // The asteroids stand still: their spheres in flat arrays, the hulls only to be named.
    std::vector<BaseCarcass*> field;
    if (scene == StrategyScene::kPatrol)
        field = AsteroidField(count);
    std::vector<Vector3> centres;
    std::vector<float> radii;
    for (BaseCarcass* rock : field)
    {
        centres.push_back(rock->GetPosition());
        radii.push_back(0.5f * rock->GetSize());
    }
    ScriptedServices& services = ships.services;
    services.maxSpeed = 60.0f;
    services.size = 20.0f;
    services.obstacleProbes.reserve(64);
    const float reach = GetAIParameter(&AIParameters::m_assumedFlightSize);
    long tests = 0;
    services.obstacleAt = [&](const Vector3& point) -> BaseCarcass*
    {
        ++tests;
        const Vector3 from = services.position;
        const Vector3 way = point - from;
        const float length = way.Length();
        if (length < 0.01f)
            return nullptr;
        const Vector3 along = way * (1.0f / length);
        BaseCarcass* first = nullptr;
        float nearest = length;
        for (size_t k = 0; k < centres.size(); ++k)
        {
            const Vector3 to = centres[k] - from;
            const float t = std::fmin(std::fmax(to.Dot(along), 0.0f), length);
            if ((to - along * t).Length() <= radii[k] + reach && t <= nearest)
            {
                nearest = t;
                first = field[k];
            }
        }
        return first;
    };
    std::vector<std::unique_ptr<Strategy>> strategies;
    for (size_t i = 0; i < ships.Count(); ++i)
    {
        ships.Load(i);
        if (scene == StrategyScene::kPatrol)
        {
            auto patrol = std::make_unique<Patrol>();
            patrol->Attach(&services);
            patrol->Start(RouteThrough(ships.positions[i]), 1, 0);
            strategies.push_back(std::move(patrol));
        }
        else
        {
            auto stand = std::make_unique<Stand>();
            stand->Attach(&services);
            stand->Start(1);
            strategies.push_back(std::move(stand));
        }
    }
    SceneResult result;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        const long before = tests;
        for (size_t i = 0; i < ships.Count(); ++i)
        {
            ships.Load(i);
            services.obstacleProbes.clear();
            if (scene == StrategyScene::kEvade && IsShotAt(i, tick))
                services.GetCommandQueue()->Push(std::make_unique<CommandIShootYou>(UniqID(1)));
            strategies[i]->Process(kTick);
            Vector3& velocity = ships.velocities[i];
            velocity += services.steering * (1.0f / services.mass);
            ships.positions[i] += velocity * kTick;
            if (velocity.LengthSq() > 1.0f)
                ships.orientations[i] = Quaternion::FromZAxisTo(velocity.GetNormalized());
            ships.SetThrottle(i);
        }
        services.time += kTick;
        if (tick >= kWarmUpTicks)
        {
            result.millisPerTick += ThreadCpuMillis() - start;
            result.queriesPerTick += static_cast<double>(tests - before);
        }
    }
    result.millisPerTick /= kTimedTicks;
    result.queriesPerTick /= kTimedTicks;
    strategies.clear();
    EndScene({}, field);
    return result;
}

// A scene counted at 50 and at 500 ships by callgrind, with the inclusive counts of its shares'
// functions.
struct CountedScene
{
    Counts at50;
    Counts at500;
};

CountedScene CountScene(const char* scene, const std::vector<std::string>& shareFunctions)
{
    const auto count = [&](int ships) {
        return CountUnderCallgrind({scene, "--ships", std::to_string(ships), "--rounds", "1"},
                                   shareFunctions);
    };
    CountedScene counted{count(50), count(500)};
    if (!counted.at50.counted || !counted.at500.counted)
        return counted;
    std::printf(
        "%s counted by callgrind, per ship-tick at 50 and at 500: %.0f and %.0f instructions, %.2f and "
        "%.2f LL misses, %.1f and %.1f I1 misses\n",
        scene, counted.at50.instructions, counted.at500.instructions, counted.at50.llMisses,
        counted.at500.llMisses, counted.at50.i1Misses, counted.at500.i1Misses);
    for (size_t f = 0; f < shareFunctions.size(); ++f)
        std::printf("  in %s: %.0f and %.0f instructions\n", shareFunctions[f].c_str(),
                    counted.at50.inclusive[f], counted.at500.inclusive[f]);
    return counted;
}

// The instructions per ship-tick of the share's function at 500 over those at 50, beside the bound.
void PrintCountedGrowth(const std::string& label, const CountedScene& counted, double bound,
                        size_t function = 0)
{
    const double growth = counted.at500.counted && counted.at50.counted
                              ? counted.at500.inclusive[function] / counted.at50.inclusive[function]
                              : 0.0;
    PrintCountedRatio(label, growth, bound, counted.at500, counted.at50);
}

// Runs every strategy scene at every size and prints the figures and the goals.
void ReportStrategyScenes(const BenchOptions& options, const std::string& only)
{
    const std::vector<int>& counts = options.counts;
    for (const StrategyScene scene : kStrategyScenes)
    {
        if (only != "strategies" && only != SceneName(scene))
            continue;
        std::printf("\nscene \"%s\"\n%6s %12s %12s %12s %14s %12s %14s\n", SceneName(scene), "ships",
                    "ms/tick", "us/ship", "AI ms", "queries/tick", "baseline ms", "base queries");
        const auto rounds = MeasureWithBaseline(
            options, [scene](int count) { return RunStrategyScene(scene, count); },
            [scene](int count) { return FlatStrategyBaseline(scene, count); });
        for (size_t i = 0; i < rounds.size(); ++i)
        {
            const int count = counts[i];
            const auto& [flown, flat] = rounds[i];
            std::printf("%6d %12.3f %12.2f %12.3f %14.1f %12.3f %14.1f\n", count, flown.millisPerTick,
                        flown.millisPerTick * 1000.0 / count, flown.aiMillisPerTick, flown.queriesPerTick,
                        flat.millisPerTick, flat.queriesPerTick);
        }
        const auto* at50 = AtCount(counts, rounds, 50);
        const auto* at500 = AtCount(counts, rounds, 500);
        if (at50 == nullptr || at500 == nullptr)
            continue;
        const SceneResult& flown = at500->flown;
        const double ratio = flown.aiMillisPerTick / at500->baseline.millisPerTick;
        if (scene == StrategyScene::kPatrol)
        {
            PrintGoal("AI's share at 500", flown.aiMillisPerTick, 3.0, " ms");
            PrintGoal("AI's share / flat baseline at 500", ratio, 6.0);
        }
        else
        {
            if (scene == StrategyScene::kStand)
                PrintGoal("AI's share at 500", flown.aiMillisPerTick, 1.0, " ms");
            std::printf("AI's share / flat baseline at 500: %.2f\n", ratio);
        }
        PrintGoal("whole tick at 500", flown.millisPerTick, 10.0, " ms");
        PrintCountedGrowth("AI's cost per ship at 500 / at 50 (instructions per ship-tick)",
                           CountScene(SceneName(scene), {kShareFunction}), 1.3);
    }
}
// The fight scenes.
constexpr int kAsteroids = 50;

enum class FightScene
{
    kAssault,
    kDogfight,
};

struct FightResult
{
    double millisPerTick = 0.0;
    double aiMillisPerTick = 0.0;
    double weaponsMillisPerTick = 0.0;
    // The AI, the bodies and the collisions.
    double worldMillisPerTick = 0.0;
};

// The first half of the hulls in one team's group, the rest in another's, in flights of five; the
// two teams at war.
void MakeTwoSidesAtWar(const std::vector<BaseCarcass*>& hulls)
{
    ShipGroup* sides[2];
    for (int side = 0; side < 2; ++side)
        sides[side] = Root::GetTeamManager()
                          ->GetOrCreateTeam(side == 0 ? "Left" : "Right")
                          ->GetOrCreateGroup(HashString());
    const int32_t war = kRelationWar;
    DiplomacyManager& diplomacy = *Root::GetDiplomacyManager();
    diplomacy.SetTeamRelation(HashString("Left"), HashString("Right"), &war, false);
    diplomacy.SetTeamRelation(HashString("Right"), HashString("Left"), &war, false);
    const size_t half = hulls.size() / 2;
    ShipFlight* flight = nullptr;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        if (i % kFlightSize == 0 || i == half)
            flight = sides[i < half ? 0 : 1]->GetOrCreateFlight(HashString());
        flight->AddShip(static_cast<ShipCarcass*>(hulls[i]));
    }
}

// Every team, group and flight and every relation let go of.
void EndSides()
{
    Root::GetTeamManager()->ClearAllTeams();
    Root::GetDiplomacyManager()->Clear();
    EmptyGameTrash();
}

FightResult RunFightScene(FightScene scene, int count)
{
    std::vector<GamePilot*> pilots;
    const std::vector<BaseCarcass*> hulls = PilotedFighters(count, pilots);
    std::vector<BaseCarcass*> rocks;
    if (scene == FightScene::kAssault)
    {
        for (int i = 0; i < kAsteroids; ++i)
            rocks.push_back(MakeBenchRock());
        ScatterHulls(rocks);
    }
    LayerManager& layers = *Root::Find<LayerManager>();
    ProjectileManager shots;
    shots.Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx");
    layers.RemoveFromLayer(LAYER_PARTICLES, shots);
    std::vector<WeaponModule*> weapons;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(hulls[i]);
        TakeOutWeapons(*ship, weapons);
        if (scene == FightScene::kAssault)
        {
            CommandAttack order(rocks[i % rocks.size()]);
            ship->GetReceiver().OnCommand(&order);
        }
    }
    std::vector<size_t> enemies;
    if (scene == FightScene::kDogfight)
    {
        MakeTwoSidesAtWar(hulls);
        enemies = NearestEnemies(hulls.size(), [&hulls](size_t i) { return hulls[i]->GetPosition(); });
    }
    CollisionManager& collision = *Root::Find<CollisionManager>();
    FightResult result;
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const CountedCalls counted(tick >= kWarmUpTicks, count);
        const double start = ThreadCpuMillis();
        CountedShare(
            [&]
            {
                if (scene == FightScene::kDogfight)
                {
                    for (size_t i = static_cast<size_t>(tick % 5); i < hulls.size(); i += 5)
                    {
                        CommandAttack order(hulls[enemies[i]]);
                        hulls[i]->GetReceiver().OnCommand(&order);
                    }
                }
                for (GamePilot* pilot : pilots)
                    pilot->Update(kTick);
            });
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
    // The guns let go of their targets before the hulls go.
    for (WeaponModule* weapon : weapons)
        weapon->ClearTarget();
    EndScene(pilots, hulls);
    EndScene({}, rocks);
    EndSides();
    return result;
}

// The scene's strategy and tasks for count ships whose state lies in flat arrays, read through
// scripted services; the CPU time per tick.
double FightBaseline(FightScene scene, int count)
{
    FlatShips ships(count, 300.0f);
    std::vector<BaseCarcass*> targets;
    for (int i = 0; i < (scene == FightScene::kAssault ? kAsteroids : 1); ++i)
        targets.push_back(scene == FightScene::kAssault ? MakeBenchRock() : MakeBenchShip("fighter_std"));
    ScatterHulls(targets);
    ScriptedServices& services = ships.services;
    services.weaponOrders.reserve(static_cast<size_t>(4 * count * (kWarmUpTicks + kTimedTicks)));
    std::vector<std::unique_ptr<Destruction>> strategies;
    for (size_t i = 0; i < ships.Count(); ++i)
    {
        strategies.push_back(std::make_unique<Destruction>());
        strategies.back()->Attach(&services);
        strategies.back()->Start(targets[i % targets.size()]);
    }
    double cpu = 0.0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        for (size_t i = 0; i < ships.Count(); ++i)
        {
            ships.Load(i);
            Destruction& strategy = *strategies[i];
            if (scene == FightScene::kDogfight && i % 5 == static_cast<size_t>(tick % 5))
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
void ReportFightScene(FightScene scene, const char* name, const BenchOptions& options)
{
    const std::vector<int>& counts = options.counts;
    std::printf("\nscene \"%s\"\n", name);
    std::printf("%6s %12s %12s %12s %14s %14s %12s\n", "ships", "ms/tick", "us/ship", "AI ms", "weapons ms",
                "AI+world ms", "baseline ms");
    const auto rounds = MeasureWithBaseline(
        options, [scene](int count) { return RunFightScene(scene, count); },
        [scene](int count) { return FightBaseline(scene, count); });
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const int count = counts[i];
        const auto& [flown, baseline] = rounds[i];
        std::printf("%6d %12.3f %12.2f %12.3f %14.3f %14.3f %12.3f\n", count, flown.millisPerTick,
                    flown.millisPerTick * 1000.0 / count, flown.aiMillisPerTick, flown.weaponsMillisPerTick,
                    flown.worldMillisPerTick, baseline);
    }
    const auto* at50 = AtCount(counts, rounds, 50);
    const auto* at500 = AtCount(counts, rounds, 500);
    if (at50 == nullptr || at500 == nullptr)
        return;
    const FightResult& flown = at500->flown;
    const std::string prefix = name;
    PrintGoal(prefix + ": AI's share at 500", flown.aiMillisPerTick, 3.0, " ms");
    PrintGoal(prefix + ": AI's share / flat baseline at 500", flown.aiMillisPerTick / at500->baseline, 6.0);
    PrintGoal(prefix + ": AI, bodies and collisions at 500", flown.worldMillisPerTick, 10.0, " ms");
    std::printf("%s: the whole tick with weapons and shots at 500: %.3f ms\n", name, flown.millisPerTick);
    const CountedScene counted = CountScene(name, {kShareFunction});
    PrintCountedGrowth(prefix + ": AI's cost per ship at 500 / at 50 (instructions per ship-tick)", counted,
                       1.3);
    if (scene == FightScene::kDogfight)
        PrintCountedGoal(prefix + ": I1 misses per ship-tick at 500", counted.at500.counted,
                         counted.at500.i1Misses, 150.0, "");
}

// The sides scene.
constexpr int kSideTeams = 5;
constexpr int kGroupsPerTeam = 4;
constexpr int kSideGroups = kSideTeams * kGroupsPerTeam;
constexpr int kSidesTimedTicks = 300;
// The ships each ship asks the diplomacy to keep the enemies of, as the weapons do with the ships
// in their reach.
constexpr size_t kCandidates = 8;

// Whether the k-th pair of groups (in the order i < j, i outer) is at war: every other pair.
bool IsWarPair(int k)
{
    return k % 2 == 0;
}

// The ship each ship asks about; candidate c of ship i. Both step over the groups, so that the
// answers mix friends, neutrals and enemies.
size_t TargetOf(size_t i, size_t count)
{
    return (i + 1) % count;
}
size_t CandidateOf(size_t i, size_t c, size_t count)
{
    return (i + 7 * (c + 1)) % count;
}

// The figures of the sides scene or its flat baseline.
struct SidesResult
{
    double millisPerTick = 0.0;
    // The groups' updates and the diplomacy's answers.
    double sidesMillisPerTick = 0.0;
    double worstSidesMillis = 0.0;
    // Visible flights summed over the groups after the run.
    long visible = 0;
};

// The groups' visibility periods spread over the groups, as in a level whose groups were made at
// different times; the benchmark ticks each group once so far into its period.
float PeriodStartOf(int group)
{
    return GetAIParameter(&AIParameters::m_groupVisibleUpdatePeriod) * static_cast<float>(group) /
           kSideGroups;
}

// count piloted fighters in 5 teams of 4 groups, flights of five, half the pairs of groups at war.
// Every tick the groups update (their visible lists rebuilt when asked after their period), and
// each ship asks whether its group sees an enemy, keeps the enemies among its candidates, and asks
// its relation to its target and whether the target is an enemy; then the pilots, the bodies and
// the collisions run as the game runs them.
SidesResult RunSidesScene(int count)
{
    std::vector<GamePilot*> pilots;
    const std::vector<BaseCarcass*> hulls = PilotedFighters(count, pilots);
    LayerManager& layers = *Root::Find<LayerManager>();
    TeamManager& teams = *Root::GetTeamManager();
    DiplomacyManager& diplomacy = *Root::GetDiplomacyManager();
    std::vector<ShipGroup*> groups;
    for (int t = 0; t < kSideTeams; ++t)
    {
        GameTeam* team = teams.GetOrCreateTeam(("Side" + std::to_string(t)).c_str());
        for (int g = 0; g < kGroupsPerTeam; ++g)
        {
            groups.push_back(team->GetOrCreateGroup(HashString()));
            layers.RemoveFromLayer(LAYER_GAMEOBJECT, *groups.back());
        }
    }
    int pair = 0;
    for (size_t a = 0; a < groups.size(); ++a)
    {
        for (size_t b = a + 1; b < groups.size(); ++b, ++pair)
        {
            const int32_t relation = IsWarPair(pair) ? kRelationWar : kRelationNeutral;
            diplomacy.SetRelation(groups[a]->GetName(), groups[b]->GetName(), &relation, false);
            diplomacy.SetRelation(groups[b]->GetName(), groups[a]->GetName(), &relation, false);
        }
    }
    std::vector<ShipFlight*> open(groups.size(), nullptr);
    std::vector<ShipCarcass*> ships;
    for (size_t i = 0; i < hulls.size(); ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(hulls[i]);
        ShipFlight*& flight = open[i % groups.size()];
        if (flight == nullptr || flight->GetShipCount() == static_cast<int32_t>(kFlightSize))
            flight = groups[i % groups.size()]->GetOrCreateFlight(HashString());
        flight->AddShip(ship);
        ships.push_back(ship);
    }
    // A group is born with its list to build; only a clean group's period runs, so each is built
    // once before it is sent into its period.
    for (size_t g = 0; g < groups.size(); ++g)
    {
        groups[g]->GetVisibleList();
        groups[g]->Update(PeriodStartOf(static_cast<int>(g)));
    }

    CollisionManager& collision = *Root::Find<CollisionManager>();
    IndexedList<BaseCarcass> candidates;
    volatile long answers = 0;
    SidesResult result;
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kSidesTimedTicks; ++tick)
    {
        const CountedCalls counted(tick >= kWarmUpTicks, count);
        const double start = ThreadCpuMillis();
        long sum = 0;
        CountedShare(
            [&]
            {
                for (ShipGroup* group : groups)
                    group->Update(kTick);
                for (size_t i = 0; i < ships.size(); ++i)
                {
                    ShipGroup* group = groups[i % groups.size()];
                    sum += group->SeesEnemy() ? 1 : 0;
                    candidates.Clear();
                    for (size_t c = 0; c < kCandidates; ++c)
                        candidates.Append(ships[CandidateOf(i, c, ships.size())]);
                    diplomacy.KeepEnemies(candidates, group->GetName());
                    sum += candidates.GetCount();
                    ShipCarcass* target = ships[TargetOf(i, ships.size())];
                    sum += diplomacy.GetRelation(group->GetName(), target->GetGroupName());
                    sum += group->IsEnemyShip(target) ? 1 : 0;
                }
            });
        const double sidesDone = ThreadCpuMillis();
        answers = answers + sum;
        for (GamePilot* pilot : pilots)
            pilot->Update(kTick);
        layers.UpdatePass2(kTick);
        collision.Update();
        if (tick >= kWarmUpTicks)
        {
            result.millisPerTick += ThreadCpuMillis() - start;
            result.sidesMillisPerTick += sidesDone - start;
            result.worstSidesMillis = std::max(result.worstSidesMillis, sidesDone - start);
        }
    }
    result.millisPerTick /= kSidesTimedTicks;
    result.sidesMillisPerTick /= kSidesTimedTicks;
    for (ShipGroup* group : groups)
        result.visible += group->GetVisibleList().GetCount();
    EndScene(pilots, hulls);
    EndSides();
    return result;
}

// The same sensor tests and relation scans over flat arrays: positions, signatures and sensors in
// arrays, each group's relations as (group, value) pairs scanned in order, its visible flights as
// a list of flight numbers rebuilt when asked after its period. The CPU time per tick.
SidesResult FlatSidesBaseline(int count)
{
    // The sensors and signature of the demo fighter.
    auto* model = static_cast<ShipCarcass*>(MakeBenchShip("fighter_std"));
    IndexedList<BaseModule> radars;
    model->CollectModulesOfKind(radars, RadarModule::GetStaticClassID());
    const auto* radar = radars.GetCount() > 0 ? static_cast<RadarModule*>(radars.GetItem(0)) : nullptr;
    const float sensorReach = model->GetSensorLength();
    const float sensorLength = model->GetHullSensorLength();
    const float sensorChord = 2.0f * std::sin(model->GetSensorResolution() * kDegreesToRadians * 0.5f);
    const float radarLength = radar != nullptr ? radar->GetMaxDistance() : 0.0f;
    const float radarChord =
        radar != nullptr ? 2.0f * std::sin(radar->GetResolution() * kDegreesToRadians * 0.5f) : 0.0f;
    const float signature = model->GetSignature();
    model->Kill();
    EmptyGameTrash();

    const FlatShips ships(count, 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count)));
    const size_t n = ships.Count();
    const std::vector<float> signatures(n, signature);
    std::vector<int> groupOf(n);
    std::vector<int> flightOf(n);
    std::vector<std::vector<size_t>> members(kSideGroups);
    int flights = 0;
    std::vector<int> open(kSideGroups, -1);
    for (size_t i = 0; i < n; ++i)
    {
        const int group = static_cast<int>(i % kSideGroups);
        if (open[group] < 0 || members[group].size() % kFlightSize == 0)
            open[group] = flights++;
        groupOf[i] = group;
        flightOf[i] = open[group];
        members[group].push_back(i);
    }
    std::vector<std::vector<std::pair<int, int32_t>>> relations(kSideGroups);
    int pair = 0;
    for (int a = 0; a < kSideGroups; ++a)
    {
        for (int b = a + 1; b < kSideGroups; ++b, ++pair)
        {
            const int32_t relation = IsWarPair(pair) ? kRelationWar : kRelationNeutral;
            relations[a].emplace_back(b, relation);
            relations[b].emplace_back(a, relation);
        }
    }
    const auto relationOf = [&relations](int group, int other)
    {
        if (group == other)
            return static_cast<int32_t>(kRelationFriend);
        for (const auto& [name, value] : relations[group])
            if (name == other)
                return value;
        return static_cast<int32_t>(kRelationNeutral);
    };
    const float period = GetAIParameter(&AIParameters::m_groupVisibleUpdatePeriod);
    std::vector<float> timers(kSideGroups);
    std::vector<char> dirty(kSideGroups, 1);
    std::vector<std::vector<int>> visible(kSideGroups);
    for (int g = 0; g < kSideGroups; ++g)
        timers[g] = PeriodStartOf(g);
    const auto visibleOf = [&](int group) -> const std::vector<int>&
    {
        std::vector<int>& list = visible[group];
        if (dirty[group] == 0)
            return list;
        dirty[group] = 0;
        list.clear();
        for (const size_t i : members[group])
        {
            const Vector3& from = ships.positions[i];
            for (size_t j = 0; j < n; ++j)
            {
                const float d = (ships.positions[j] - from).Length();
                if (j == i || d > sensorReach)
                    continue;
                const float s = signatures[j];
                if (!((d <= sensorLength && s >= sensorChord * d) ||
                      (d <= radarLength && radarChord * d <= s)))
                    continue;
                if (std::find(list.begin(), list.end(), flightOf[j]) == list.end())
                    list.push_back(flightOf[j]);
            }
        }
        return list;
    };
    std::vector<int> flightGroup(static_cast<size_t>(flights));
    for (size_t i = 0; i < n; ++i)
        flightGroup[static_cast<size_t>(flightOf[i])] = groupOf[i];
    std::vector<size_t> kept;
    kept.reserve(kCandidates);
    volatile long answers = 0;
    SidesResult result;
    for (int tick = 0; tick < kWarmUpTicks + kSidesTimedTicks; ++tick)
    {
        const double start = ThreadCpuMillis();
        long sum = 0;
        for (int g = 0; g < kSideGroups; ++g)
        {
            timers[g] += kTick;
            if (dirty[g] == 0 && timers[g] >= period)
            {
                timers[g] = 0.0f;
                dirty[g] = 1;
            }
        }
        for (size_t i = 0; i < n; ++i)
        {
            const int group = groupOf[i];
            bool seesEnemy = false;
            for (const int flight : visibleOf(group))
            {
                if (relationOf(flightGroup[static_cast<size_t>(flight)], group) == kRelationWar)
                {
                    seesEnemy = true;
                    break;
                }
            }
            sum += seesEnemy ? 1 : 0;
            kept.clear();
            for (size_t c = 0; c < kCandidates; ++c)
            {
                const size_t candidate = CandidateOf(i, c, n);
                if (relationOf(group, groupOf[candidate]) == kRelationWar)
                    kept.push_back(candidate);
            }
            sum += static_cast<long>(kept.size());
            const size_t target = TargetOf(i, n);
            sum += relationOf(group, groupOf[target]);
            sum += relationOf(groupOf[target], group) == kRelationWar ? 1 : 0;
        }
        answers = answers + sum;
        if (tick >= kWarmUpTicks)
        {
            const double millis = ThreadCpuMillis() - start;
            result.sidesMillisPerTick += millis;
            result.worstSidesMillis = std::max(result.worstSidesMillis, millis);
        }
    }
    result.sidesMillisPerTick /= kSidesTimedTicks;
    result.millisPerTick = result.sidesMillisPerTick;
    for (const std::vector<int>& list : visible)
        result.visible += static_cast<long>(list.size());
    return result;
}

// Runs the sides scene at every size and prints its figures beside the goals.
void ReportSidesScene(const BenchOptions& options)
{
    const std::vector<int>& counts = options.counts;
    std::printf(
        "\nscene \"sides\" (%d teams of %d groups, half the pairs of groups at war)\n%6s %12s %12s %14s "
        "%14s %10s %14s %14s %10s\n",
        kSideTeams, kGroupsPerTeam, "ships", "ms/tick", "sides ms", "sides us/ship", "worst sides ms",
        "visible", "baseline ms", "worst base ms", "visible");
    const auto rounds = MeasureWithBaseline(options, RunSidesScene, FlatSidesBaseline);
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const int count = counts[i];
        const auto& [flown, flat] = rounds[i];
        std::printf("%6d %12.3f %12.3f %14.2f %14.3f %10ld %14.3f %14.3f %10ld\n", count, flown.millisPerTick,
                    flown.sidesMillisPerTick, flown.sidesMillisPerTick * 1000.0 / count,
                    flown.worstSidesMillis, flown.visible, flat.sidesMillisPerTick, flat.worstSidesMillis,
                    flat.visible);
    }
    const auto* at50 = AtCount(counts, rounds, 50);
    const auto* at500 = AtCount(counts, rounds, 500);
    if (at50 == nullptr || at500 == nullptr)
        return;
    const SidesResult& flown = at500->flown;
    PrintGoal("sides: groups' and diplomacy's share at 500", flown.sidesMillisPerTick, 1.5, " ms");
    PrintGoal("sides: worst tick of that share at 500", flown.worstSidesMillis, 4.0, " ms");
    PrintGoal("sides: share / flat baseline at 500",
              flown.sidesMillisPerTick / at500->baseline.sidesMillisPerTick, 3.0);
    PrintGoal("sides: whole tick at 500", flown.millisPerTick, 10.0, " ms");
    PrintCountedGrowth("sides: cost per ship at 500 / at 50 (instructions per ship-tick)",
                       CountScene("sides", {kShareFunction}), 1.3);
}
// Runs the first scene (devices, pilots and flights) at every size and prints its figures and goals.
void ReportFlatScene(const BenchOptions& options)
{
    const std::vector<int>& counts = options.counts;
    // The devices' baseline and the flights' two: over flat arrays, and over linked records.
    struct FlatBaselines
    {
        double devices = 0.0;
        double flights = 0.0;
        double linkedFlights = 0.0;
    };
    // Every round counts towards the allocations, the quickest or not.
    long allocations = 0;
    const auto rounds = MeasureWithBaseline(
        options,
        [&allocations](int count)
        {
            const TickResult flown = RunScene(count);
            allocations += flown.deviceAllocations;
            return flown;
        },
        [](int count) {
            return FlatBaselines{FlatBaseline(count), FlatFlightsBaseline(count),
                                 LinkedFlightsBaseline(count)};
        });
    std::printf("%6s %12s %12s %12s %14s %12s %14s %12s %15s %17s\n", "ships", "ms/tick", "us/ship", "AI ms",
                "devices ms", "baseline ms", "device allocs", "flights ms", "flat flights ms",
                "linked flights ms");
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const int count = counts[i];
        const auto& [flown, flat] = rounds[i];
        std::printf("%6d %12.3f %12.2f %12.3f %14.3f %12.3f %14ld %12.3f %15.3f %17.3f\n", count,
                    flown.millisPerTick, flown.millisPerTick * 1000.0 / count, flown.aiMillisPerTick,
                    flown.deviceMillisPerTick, flat.devices, flown.deviceAllocations,
                    flown.flightMillisPerTick, flat.flights, flat.linkedFlights);
    }
    const auto* at50 = AtCount(counts, rounds, 50);
    const auto* at500 = AtCount(counts, rounds, 500);
    if (at50 != nullptr && at500 != nullptr)
    {
        const TickResult& flown = at500->flown;
        PrintGoal("AI's share at 500", flown.aiMillisPerTick, 1.5, " ms");
        PrintGoal("AI's share / flat baseline at 500", flown.aiMillisPerTick / at500->baseline.devices, 6.0);
        PrintGoal("whole tick at 500", flown.millisPerTick, 10.0, " ms");
        std::printf("allocations in the device steps: %ld (goal 0): %s\n", allocations,
                    allocations == 0 ? "met" : "NOT met");
        PrintGoal("flights' share at 500", flown.flightMillisPerTick, 0.5, " ms");
        PrintGoal("flights' share / linked-records baseline at 500",
                  flown.flightMillisPerTick / at500->baseline.linkedFlights, 2.0);
        std::printf("flights' share / flat-array baseline at 500: %.2f (no goal)\n",
                    flown.flightMillisPerTick / at500->baseline.flights);
        const CountedScene counted = CountScene("flat", {kShareFunction, kFlightsShareFunction});
        PrintCountedGrowth("AI's cost per ship at 500 / at 50 (instructions per ship-tick)", counted, 1.3, 0);
        PrintCountedGoal("flights' instructions per ship-tick at 500", counted.at500.counted,
                         counted.at500.inclusive[1], 700.0, "");
        PrintCountedGrowth("flights' cost per ship at 500 / at 50 (instructions per ship-tick)", counted, 1.3,
                           1);
    }
    std::printf("a wingman's place on WedgeFormation (a flight of six): %.2f us per query (no goal)\n",
                WedgeQueryMicros());
}
} // namespace

int main(int argc, char** argv)
{
    // One scene may be named on the command line ("flat", "strategies", "assault", "dogfight",
    // "sides"); without a name every scene runs.
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500});
    if (!options.valid || options.others.size() > 1)
    {
        std::fprintf(stderr, "usage: ai_bench [scene] [--ships N] [--rounds R]\n");
        return 1;
    }
    const std::string only = options.others.empty() ? "" : options.others.front();
    const auto runs = [&only](const char* scene) { return only.empty() || only == scene; };

    VFS vfs(".");
    if (!StartBenchEngine(vfs, "ai_bench") || !PrepareShipWorld("ai_bench"))
        return 1;
    PilotManager& pilots = *Root::GetPilotManager();
    if (!pilots.LoadPilotXML("DATA\\GAME\\pilots.xml") || !pilots.LoadPerkXML("DATA\\GAME\\perks.xml") ||
        !Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"))
    {
        std::fprintf(stderr, "ai_bench: the demo pilot database or hooks script did not load\n");
        return 1;
    }
    // A running game: the ships keep their pilots' hook answers for a while, as in a mission.
    Root::GetGame()->SetTimeSpeed(1);

    if (runs("flat"))
        ReportFlatScene(options);
    if (runs("strategies") || only == "stand" || only == "patrol" || only == "evade")
        ReportStrategyScenes(options, only.empty() ? "strategies" : only);
    if (runs("assault"))
        ReportFightScene(FightScene::kAssault, "assault", options);
    if (runs("dogfight"))
        ReportFightScene(FightScene::kDogfight, "dogfight", options);
    if (runs("sides"))
        ReportSidesScene(options);
    PrintCountedItems("ship-ticks");
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
