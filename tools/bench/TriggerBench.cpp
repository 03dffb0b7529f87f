// Measures the game's trigger poll and prints it beside its goals. Not a test; run it from the
// build folder, on an idle core of an optimised build:  tools/bench/trigger_bench
//
// 500 demo fighters ("fighter_std") flown by pilots of the demo database, in 100 flights of five,
// the flights alternating between two sides, scattered as in the hull benchmark. N = 100 and
// 1,000 active volume triggers, a third each TriggerInsideVolume (on one ship), TriggerFlightInsideVolume
// (on one flight) and TriggerSideInsideVolume (on one side), each sphere of radius 50 round a ship
// it watches. Every tick the game's poll is fed 3.0 seconds, so every tick is a full poll; before
// it (untimed) a tenth of the triggers in turn are reset and activated again, their script
// triggers attached to the new ids, so about a tenth raise their event on each poll. Each world
// trigger has its active script trigger, whose condition returns 0, so every raised event is
// dispatched to the script triggers and runs one condition; the conditions run per poll are
// printed beside the figures. The baseline does the same overlap tests, with the same states and passive
// flags, over flat arrays of spheres, flight members and side numbers. Goals: a full poll at 1,000 within 5
// ms and within 10 x the baseline, the cost per trigger at 1,000 at most 1.3 x that at 100.

#include "engine/MeshObject.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/ShipScene.h"
#include "triggers/VolumeTriggers.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kShips = 500;
constexpr int kFlightSize = 5;
constexpr float kRadius = 50.0f;
constexpr int kWarmUpTicks = 20;
constexpr int kTimedTicks = 200;

struct TriggerWorld
{
    std::vector<ShipCarcass*> ships;
    std::vector<ShipFlight*> flights;
    std::vector<GameTeam*> teams;
};

TriggerWorld MakeWorld()
{
    static const char* const kPilots[] = {"Hero", "raider_ace", "raider_wing", "sentry_pilot"};
    TriggerWorld world;
    std::vector<BaseCarcass*> hulls;
    for (int i = 0; i < kShips; ++i)
        hulls.push_back(MakeBenchShip("fighter_std"));
    ScatterHulls(hulls);
    for (const char* side : {"Blue", "Red"})
    {
        auto* team = new GameTeam();
        team->AssignUID();
        team->SetName(side);
        world.teams.push_back(team);
    }
    for (int i = 0; i < kShips; ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(hulls[i]);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(kPilots[i % 4]));
        if (i % kFlightSize == 0)
        {
            const int f = i / kFlightSize;
            ShipGroup* group = world.teams[f % 2]->GetOrCreateGroup(HashString(f % 2 == 0 ? "blue" : "red"));
            world.flights.push_back(group->GetOrCreateFlight(HashString(("F" + std::to_string(f)).c_str())));
        }
        world.flights.back()->AddShip(ship);
        world.ships.push_back(ship);
    }
    return world;
}

BoundingSphere SphereOf(ShipCarcass& ship)
{
    BoundingSphere sphere;
    ship.GetMesh()->GetOwnWorldSphere(sphere);
    return sphere;
}

// Trigger i watches ship, flight or side (i % 3) of the world; its sphere lies round the ship
// i % 500.
std::vector<Trigger*> MakeTriggers(const TriggerWorld& world, int count)
{
    std::vector<Trigger*> triggers;
    for (int i = 0; i < count; ++i)
    {
        ShipCarcass* ship = world.ships[i % kShips];
        const Vector3 centre = ship->GetPosition();
        switch (i % 3)
        {
        case 0:
        {
            auto* t = new TriggerInsideVolume();
            t->SetObject(ship);
            t->SetVolume(centre, kRadius, 1);
            triggers.push_back(t);
            break;
        }
        case 1:
        {
            auto* t = new TriggerFlightInsideVolume();
            t->SetFlight(world.flights[(i % kShips) / kFlightSize]);
            t->SetVolume(centre, kRadius, 1);
            triggers.push_back(t);
            break;
        }
        default:
        {
            auto* t = new TriggerSideInsideVolume();
            t->SetSide(ship->GetSide());
            t->SetVolume(centre, kRadius, 1);
            triggers.push_back(t);
            break;
        }
        }
        triggers.back()->AssignUID();
        triggers.back()->SetPassive(0);
        static const int32_t kEvents[] = {kEventInsideVolume, kEventFlightInsideVolume,
                                          kEventSideInsideVolume};
        ScriptTrigger& script = Root::GetScriptDispatcher()->CreateTrigger();
        script.SetEvent(TriggerEvent(kEvents[i % 3], triggers.back()->GetUniqID().Get()));
        script.SetCondition(String("Never"));
        script.SetAction(String("Act"));
        script.SetActive(1);
    }
    return triggers;
}

// The tenth of the triggers whose turn it is start watching afresh. A reset gives the world trigger a
// new id, so its script trigger is attached to that one, as a script attaching its event again does.
void Rearm(const std::vector<Trigger*>& triggers, int tick)
{
    ScriptDispatcher& dispatcher = *Root::GetScriptDispatcher();
    for (size_t i = static_cast<size_t>(tick % 10); i < triggers.size(); i += 10)
    {
        ScriptTrigger* script = dispatcher.FindTriggerByObject(triggers[i]->GetUniqID());
        triggers[i]->Reset();
        triggers[i]->SetPassive(0);
        if (script != nullptr)
            script->SetEvent(TriggerEvent(script->GetEvent().GetValue(), triggers[i]->GetUniqID().Get()));
    }
}

// The conditions the script triggers ran so far (the script's counter).
double ConditionsRun()
{
    lua_State* L = GetLuaState();
    lua_getglobal(L, "tested");
    const double tested = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return tested;
}

struct PollResult
{
    double millis = 0.0;
    double conditionsPerPoll = 0.0;
};

PollResult TimedPolls(const std::vector<Trigger*>& triggers)
{
    Game& game = *Root::GetGame();
    PollResult result;
    double tested = 0.0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        Rearm(triggers, tick);
        const double before = ConditionsRun();
        const double start = ThreadCpuMillis();
        game.PollTriggers(3.0f);
        if (tick >= kWarmUpTicks)
        {
            result.millis += ThreadCpuMillis() - start;
            tested += ConditionsRun() - before;
        }
    }
    result.millis /= kTimedTicks;
    result.conditionsPerPoll = tested / kTimedTicks;
    return result;
}

// The same tests over flat arrays: the ships' spheres in the layer's order with their side
// numbers, the flights' members, and per trigger its kind, target, sphere, state and passive flag.
struct Flat
{
    std::vector<BoundingSphere> shipSpheres;
    std::vector<int> shipSides;
    std::vector<int> layerOrder;
    struct Watch
    {
        int kind;
        int target;
        BoundingSphere sphere;
        int state = 0;
        int passive = 0;
    };
    std::vector<Watch> watches;
};

bool Overlap(const BoundingSphere& a, const BoundingSphere& b)
{
    const float reach = a.radius + b.radius;
    return (a.centre - b.centre).LengthSq() <= reach * reach;
}

Flat MakeFlat(const TriggerWorld& world, int count)
{
    Flat flat;
    for (ShipCarcass* ship : world.ships)
    {
        flat.shipSpheres.push_back(SphereOf(*ship));
        flat.shipSides.push_back(ship->GetSide() == HashString("Blue") ? 0 : 1);
    }
    // LAYER_GAMECARCAS holds the newest first.
    for (int i = kShips - 1; i >= 0; --i)
        flat.layerOrder.push_back(i);
    for (int i = 0; i < count; ++i)
    {
        const int ship = i % kShips;
        const int kind = i % 3;
        const int target = kind == 0 ? ship : kind == 1 ? ship / kFlightSize : flat.shipSides[ship];
        flat.watches.push_back({kind, target, {kRadius, world.ships[ship]->GetPosition()}});
    }
    return flat;
}

int PollFlat(Flat& flat)
{
    int raised = 0;
    for (Flat::Watch& w : flat.watches)
    {
        if (w.passive != 0)
            continue;
        int result = 0;
        if (w.kind == 0)
            result = Overlap(flat.shipSpheres[w.target], w.sphere) ? 1 : 0;
        else if (w.kind == 1)
        {
            for (int m = 0; m < kFlightSize && result == 0; ++m)
                result = Overlap(flat.shipSpheres[w.target * kFlightSize + m], w.sphere) ? 1 : 0;
        }
        else
        {
            for (const int s : flat.layerOrder)
            {
                if (flat.shipSides[s] != w.target)
                    continue;
                const int r = Overlap(flat.shipSpheres[s], w.sphere) ? 1 : 0;
                if (r == w.state)
                    continue;
                w.state = r;
                if (r != 0)
                {
                    w.passive = 1;
                    ++raised;
                }
                break;
            }
            continue;
        }
        if (result != w.state)
        {
            w.state = result;
            raised += result;
        }
    }
    return raised;
}

double TimedFlatPolls(Flat& flat)
{
    double millis = 0.0;
    long raised = 0;
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        for (size_t i = static_cast<size_t>(tick % 10); i < flat.watches.size(); i += 10)
        {
            flat.watches[i].state = 0;
            flat.watches[i].passive = 0;
        }
        const double start = ThreadCpuMillis();
        raised += PollFlat(flat);
        if (tick >= kWarmUpTicks)
            millis += ThreadCpuMillis() - start;
    }
    if (raised < 0)
        std::printf("%ld\n", raised);
    return millis / kTimedTicks;
}
} // namespace

int main()
{
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "trigger_bench") || !PrepareShipWorld("trigger_bench"))
        return 1;
    if (!Root::GetPilotManager()->LoadPilotXML("DATA\\GAME\\pilots.xml") ||
        !Root::GetPilotManager()->LoadPerkXML("DATA\\GAME\\perks.xml"))
    {
        std::fprintf(stderr, "trigger_bench: the demo pilot database did not load\n");
        return 1;
    }
    if (Root::GetGame()->InitGame() != 1)
    {
        std::fprintf(stderr, "trigger_bench: no game session\n");
        return 1;
    }
    const TriggerWorld world = MakeWorld();

    std::printf("%9s %12s %12s %14s %16s\n", "triggers", "poll ms", "us/trigger", "baseline ms",
                "conditions/poll");
    double perTriggerAt100 = 0.0;
    double pollAt1000 = 0.0;
    double baselineAt1000 = 0.0;
    double perTriggerAt1000 = 0.0;
    for (const int count : {100, 1000})
    {
        // The dispatcher's reset after each size clears the script's globals with its triggers.
        lua_State* L = GetLuaState();
        Lua4::DoString(L, "tested = 0 function Never() tested = tested + 1 return 0 end function Act() end");
        lua_settop(L, 0);
        std::vector<Trigger*> triggers = MakeTriggers(world, count);
        const PollResult polled = TimedPolls(triggers);
        const double poll = polled.millis;
        for (Trigger* trigger : triggers)
            delete trigger;
        Root::GetScriptDispatcher()->Reset();
        Flat flat = MakeFlat(world, count);
        const double baseline = TimedFlatPolls(flat);
        const double perTrigger = poll * 1000.0 / count;
        std::printf("%9d %12.3f %12.3f %14.3f %16.1f\n", count, poll, perTrigger, baseline,
                    polled.conditionsPerPoll);
        if (count == 100)
            perTriggerAt100 = perTrigger;
        else
        {
            pollAt1000 = poll;
            baselineAt1000 = baseline;
            perTriggerAt1000 = perTrigger;
        }
    }
    PrintGoal("full poll at 1000", pollAt1000, 5.0, " ms");
    PrintGoal("poll / baseline at 1000", pollAt1000 / baselineAt1000, 10.0, " x");
    PrintGoal("cost per trigger 1000 / 100", perTriggerAt1000 / perTriggerAt100, 1.3, " x");
    return 0;
}
