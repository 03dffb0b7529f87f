// Measures a whole mission tick of the demo mission scaled up, and prints it beside its goals. Not a
// test; run it from the build folder on an idle core of an optimised build:
//   SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null taskset -c 3 tools/bench/mission_bench [--ships N]
//   [--rounds R]
// where --ships runs that one size alone, for a profile, and --rounds sets the rounds (3). One size
// in one round is what tools/bench/callgrind-count.sh counts.
//
// N = 50, 100, 250 and 500 ships in two teams at war, at the hull benchmark's constant density: the
// player's half (fighters and every third a corvette), each ordered to attack the raider nearest to
// it at the start (so that the chases, and the work per ship, do not grow with the cube), the raiders
// patrolling with leave to engage, flights of five on both sides. The ships live through
// the run whatever they meet, so the fight does not thin out. The level's triggers watch them (the
// 7-s hint timer, the beacon on the player's side, the raiders' first flight dying, the hero's ship
// dying) with 20 volume triggers more (a third each on a ship, a flight and a side); their
// conditions and actions are Lua functions. The battle screen is open over the fight.
//
// One mission tick, each part timed on the thread's CPU clock: the AI (the pilots' updates: their
// strategies, tasks and command queues), the world's layer passes (the hulls' bodies and modules,
// the scene and its effects, the session's binding), the collision pass, the weapons and their shots
// with the hits, the trigger poll (the game's own, every 3 s of game time, so its cost is spread
// over the ticks between), and the interface's tick (markers, pick and hover, the selector, the
// battle screen's tick; the hulls' frames and labels tick with the hulls, in the layers' part).
// Rendering is timed apart, over frames of the same scene afterwards: the engine's CPU beside the GL
// driver's, and again on the recording device, which leaves the driver out (goal: at most 4 ms at 500).
//
// Beside it, in the same run, the plainest form of the same world over flat arrays: seek-and-fire
// steering, integration, sphere-pair tests through a uniform grid and shots flown as segments
// against the grid. The sizes run three times over in turn, and each keeps the round with its
// quickest mission tick (with that round's baseline and rendering).
//
// Goals: 500 ships within 10 ms of one core per tick. Then, counted by callgrind over the timed ticks
// (this program runs itself under callgrind-count.sh at 50, 500, 1,000 and 2,000 ships): at most
// 30,000 instructions per ship-tick at 500 and 32,000 at 1,000; the instructions per ship-tick at
// 500 at most 1.1 x those at 50 (and the demo mission's earlier bound on the same ratio, 1.3); at
// most 20 last-level misses (8 MB simulated) and 150 instruction-cache misses per ship-tick at 500;
// the obstacle look-ahead (AvoidCollision::CheckWay with what it calls) at most 15 % of the tick at
// 500, and its instructions per ship flat (at most 1.1 x) from 50 to 500; the weapons' part flat
// from 500 to 2,000. A ratio of counts between sizes, unlike one of times, does not depend on
// whether the larger world still fits this machine's caches.

#include "ai/CommandKinds.h"
#include "effects/ProjectileManager.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/Light.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"
#include "interface/GameInterface.h"
#include "interface/ObjSelector.h"
#include "interface/battle/GameWindow2.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "script/ScriptDispatcher.h"
#include "ships/physics/CollisionManager.h"
#include "ships/weapons/WeaponModule.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/Counted.h"
#include "tools/bench/EngineCpu.h"
#include "tools/bench/ShipScene.h"
#include "triggers/ObjectTriggers.h"
#include "triggers/VolumeTriggers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr float kTick = 1.0f / 30.0f;
constexpr int kWarmUpTicks = 30;
// Six seconds: two trigger polls fall into the timed ticks.
constexpr int kTimedTicks = 180;
constexpr int kRenderFrames = 60;
constexpr size_t kFlightSize = 5;
constexpr int kVolumeTriggers = 20;

// The parts of a mission tick, in the order they run.
enum Part
{
    kAI,
    kLayers,
    kCollision,
    kShots,
    kTriggers,
    kInterface,
    kPartCount
};
constexpr std::array<const char*, kPartCount> kPartNames = {"AI",      "layers",   "collision",
                                                            "weapons", "triggers", "interface"};

struct MissionResult
{
    std::array<double, kPartCount> partMillis{};
    double tickMillis = 0.0;
    double pollMillis = 0.0;
    double shotsPerTick = 0.0;
    double renderEngineMillis = 0.0;
    double renderDriverMillis = 0.0;
    double renderRecordedMillis = 0.0;
};

// The level's trigger functions: conditions that hold, actions that count.
constexpr const char* kTriggerScript = "fired = 0\n"
                                       "function Always() return 1 end\n"
                                       "function Never() return 0 end\n"
                                       "function Count() fired = fired + 1 end\n";

struct Mission
{
    std::vector<BaseCarcass*> hulls;
    std::vector<GamePilot*> pilots;
    std::vector<WeaponModule*> weapons;
    std::vector<ShipFlight*> playerFlights;
    std::vector<ShipFlight*> raiderFlights;
    std::vector<Trigger*> triggers;
};

// A world trigger with its script trigger on the event, the condition and the action named.
void Arm(Mission& mission, Trigger* trigger, int32_t event, const char* condition)
{
    trigger->AssignUID();
    trigger->SetPassive(0);
    ScriptTrigger& script = Root::GetScriptDispatcher()->CreateTrigger();
    script.SetEvent(TriggerEvent(event, trigger->GetUniqID().Get()));
    script.SetCondition(String(condition));
    script.SetAction(String("Count"));
    script.SetActive(1);
    mission.triggers.push_back(trigger);
}

// The demo level's triggers over the scaled world, then the volume triggers, each round a ship of
// the scene.
void ArmTriggers(Mission& mission)
{
    auto* hint = new TriggerOnTime();
    hint->SetTime(7.0f);
    Arm(mission, hint, kEventTimer, "Always");
    auto* beacon = new TriggerSideInsideVolume();
    beacon->SetSide(GetPlayerTeamName());
    beacon->SetVolume(mission.hulls.back()->GetPosition(), 150.0f, 1);
    Arm(mission, beacon, kEventSideInsideVolume, "Always");
    auto* raidersDied = new TriggerFlightDied();
    raidersDied->SetFlight(mission.raiderFlights.front());
    Arm(mission, raidersDied, kEventFlightDied, "Always");
    auto* heroDied = new TriggerObjectDied();
    heroDied->SetObject(mission.hulls.front());
    Arm(mission, heroDied, kEventObjectDied, "Always");
    for (int i = 0; i < kVolumeTriggers; ++i)
    {
        const size_t at = static_cast<size_t>(i) * mission.hulls.size() / kVolumeTriggers;
        const Vector3 centre = mission.hulls[at]->GetPosition();
        switch (i % 3)
        {
        case 0:
        {
            auto* inside = new TriggerInsideVolume();
            inside->SetObject(mission.hulls[(at + 1) % mission.hulls.size()]);
            inside->SetVolume(centre, 100.0f, 1);
            Arm(mission, inside, kEventInsideVolume, "Never");
            break;
        }
        case 1:
        {
            auto* flight = new TriggerFlightInsideVolume();
            flight->SetFlight(mission.raiderFlights[static_cast<size_t>(i) % mission.raiderFlights.size()]);
            flight->SetVolume(centre, 100.0f, 1);
            Arm(mission, flight, kEventFlightInsideVolume, "Never");
            break;
        }
        default:
        {
            auto* side = new TriggerSideInsideVolume();
            side->SetSide(HashString("Raiders"));
            side->SetVolume(centre, 100.0f, 1);
            Arm(mission, side, kEventSideInsideVolume, "Never");
            break;
        }
        }
    }
}

// The two sides at war: the player's team and group from the game, the raiders' made here.
void MakeSides(Mission& mission, size_t half)
{
    TeamManager& teams = *Root::GetTeamManager();
    teams.InitPlayerTeam();
    ShipGroup* player =
        teams.GetOrCreateTeam(GetPlayerTeamName().c_str())->GetOrCreateGroup(GetPlayerGroupName());
    ShipGroup* raiders = teams.GetOrCreateTeam("Raiders")->GetOrCreateGroup(HashString("RaiderGroup"));
    const int32_t war = kRelationWar;
    DiplomacyManager& diplomacy = *Root::GetDiplomacyManager();
    diplomacy.SetTeamRelation(GetPlayerTeamName(), HashString("Raiders"), &war, true);
    for (size_t i = 0; i < mission.hulls.size(); ++i)
    {
        const bool playerSide = i < half;
        std::vector<ShipFlight*>& flights = playerSide ? mission.playerFlights : mission.raiderFlights;
        if ((playerSide ? i : i - half) % kFlightSize == 0)
            flights.push_back((playerSide ? player : raiders)->GetOrCreateFlight(HashString()));
        flights.back()->AddShip(static_cast<ShipCarcass*>(mission.hulls[i]));
    }
}

// The scaled world: ships, pilots out of their layer (their updates are the AI's share), weapons
// out of theirs, the sides, the orders and the triggers.
Mission MakeMission(int count)
{
    static const char* const kPilots[] = {"Hero",       "Wing1",       "Wing2",
                                          "raider_ace", "raider_wing", "sentry_pilot"};
    Mission mission;
    const size_t half = static_cast<size_t>(count) / 2;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        const char* description = i >= half ? "raider_std" : i % 3 == 2 ? "corvette_std" : "fighter_std";
        mission.hulls.push_back(MakeBenchShip(description));
    }
    ScatterHulls(mission.hulls);
    LayerManager& layers = *Root::Find<LayerManager>();
    for (size_t i = 0; i < mission.hulls.size(); ++i)
    {
        auto* ship = static_cast<ShipCarcass*>(mission.hulls[i]);
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(kPilots[(i < half ? 0 : 3) + i % 3]);
        ship->SetPilot(pilot);
        layers.RemoveFromLayer(LAYER_GAMEOBJECT, *pilot);
        mission.pilots.push_back(pilot);
        TakeOutWeapons(*ship, mission.weapons);
    }
    MakeSides(mission, half);
    const std::vector<size_t> enemies = NearestEnemies(mission.hulls.size(), [&mission](size_t i)
                                                       { return mission.hulls[i]->GetPosition(); });
    for (size_t i = 0; i < half; ++i)
    {
        CommandAttack order(mission.hulls[enemies[i]]);
        mission.hulls[i]->GetReceiver().OnCommand(&order);
    }
    for (size_t i = half; i < mission.hulls.size(); ++i)
    {
        const Vector3 start = mission.hulls[i]->GetPosition();
        DynamicArray<Vector3> points;
        points.SetSize(2);
        points[0] = start + Vector3(-250.0f, 0.0f, 0.0f);
        points[1] = start + Vector3(250.0f, 0.0f, 50.0f);
        CommandRoundPatrol patrol(points, 1, 1);
        mission.hulls[i]->GetReceiver().OnCommand(&patrol);
    }
    ArmTriggers(mission);
    return mission;
}

void EndMission(Mission& mission)
{
    Root::GetScriptDispatcher()->Reset();
    for (Trigger* trigger : mission.triggers)
        trigger->Kill();
    for (WeaponModule* weapon : mission.weapons)
        weapon->ClearTarget();
    for (GamePilot* pilot : mission.pilots)
        pilot->Kill();
    for (BaseCarcass* hull : mission.hulls)
        hull->Kill();
    Root::GetTeamManager()->ClearAllTeams();
    Root::GetDiplomacyManager()->Clear();
    EmptyGameTrash();
    EmptyGameTrash();
}

// The camera at the edge of the scene looking into it, as the battle camera behind the player's
// ships does.
void AimCamera(Camera& camera, int count)
{
    const float half = 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count));
    camera.SetPosition({0.0f, 0.3f * half, -1.6f * half});
    camera.SetRotation(Quaternion::FromZAxisTo(Vector3(0.0f, -0.3f, 1.6f).GetNormalized()));
    camera.UpdateView(1.0f);
}

// The interface's work of a tick: markers, the hover (with its pick under the cursor, the one pick
// of a tick in the game), the selector's hold time and the battle screen's tick. The hulls' frames
// and labels tick in the hulls' own update, with the world's layers.
void InterfaceTick(GameInterface& face, ObjSelector& selector)
{
    face.UpdateObjectMarkers();
    face.GetHover().Update(kTick);
    selector.Update(kTick);
    face.GetWindows().TickTop(kTick);
}

// The weapons' share of a tick: the guns, then the shots with their hits. A function of its own, so
// that callgrind counts it apart (kWeaponsFunction).
__attribute__((noinline)) void MissionWeaponsPart(const std::vector<WeaponModule*>& weapons,
                                                  ProjectileManager& shots)
{
    for (WeaponModule* weapon : weapons)
        weapon->Update(kTick);
    shots.Update(kTick);
}
constexpr const char* kWeaponsFunction = "MissionWeaponsPart";
// The obstacle look-ahead, counted with what it calls.
constexpr const char* kLookAheadFunction = "AvoidCollision::CheckWay";

MissionResult RunMission(int count, Camera& camera)
{
    Game& game = *Root::GetGame();
    GameInterface& face = *Root::GetGameInterface();
    LayerManager& layers = *Root::Find<LayerManager>();
    CollisionManager& collision = *Root::Find<CollisionManager>();
    ProjectileManager& shots = game.GetSession()->GetProjectileManager();
    Mission mission = MakeMission(count);
    AimCamera(camera, count);
    // The player sees his first flight selected, and hovers a ship of the middle.
    static_cast<ShipCarcass*>(mission.hulls[count / 4])->SetHoverLabel(true);
    for (size_t i = 0; i < kFlightSize; ++i)
        mission.hulls[i]->SetSelectionMarker(true);
    auto* screen = static_cast<GameWindow2*>(face.GetWindows().OpenWindow(GW_GAMEWINDOW2, false));
    if (screen == nullptr || !screen->OnLevelStart())
        std::fprintf(stderr, "mission_bench: the battle screen did not open; its tick is left out\n");
    ObjSelector& selector = *game.GetActiveSelector();
    // The shots are the weapons' share, not the layers'.
    layers.RemoveFromLayer(LAYER_PARTICLES, shots);
    MissionResult result;
    const auto timePart = [&result](Part part, bool timed, double& clock)
    {
        const double now = ThreadCpuMillis();
        if (timed)
            result.partMillis[part] += now - clock;
        clock = now;
    };
    StartSimulating();
    for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
    {
        const bool timed = tick >= kWarmUpTicks;
        const CountedCalls counted(timed, count);
        const double start = ThreadCpuMillis();
        double clock = start;
        for (GamePilot* pilot : mission.pilots)
            pilot->Update(kTick);
        timePart(kAI, timed, clock);
        game.GetSession()->Update(kTick);
        layers.UpdatePass1(kTick);
        layers.UpdatePass2(kTick);
        layers.UpdatePass3(kTick);
        timePart(kLayers, timed, clock);
        MissionWeaponsPart(mission.weapons, shots);
        timePart(kShots, timed, clock);
        const double pollStart = clock;
        game.PollTriggers(kTick);
        timePart(kTriggers, timed, clock);
        if (timed && clock - pollStart > result.pollMillis)
            result.pollMillis = clock - pollStart;
        collision.Update();
        timePart(kCollision, timed, clock);
        InterfaceTick(face, selector);
        timePart(kInterface, timed, clock);
        if (timed)
        {
            result.tickMillis += clock - start;
            result.shotsPerTick += shots.GetCount();
        }
    }
    for (double& part : result.partMillis)
        part /= kTimedTicks;
    result.tickMillis /= kTimedTicks;
    result.shotsPerTick /= kTimedTicks;

    // The same scene drawn, shots and all, the engine's CPU apart from the driver's; not under
    // valgrind, which counts the ticks alone and would draw on the software rasteriser for hours.
    layers.AddToLayer(LAYER_PARTICLES, shots);
    if (!UnderValgrind())
    {
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.RenderFrame(1.0f);
        EngineCpuMeter meter;
        meter.Start();
        for (int frame = 0; frame < kRenderFrames; ++frame)
            engine.RenderFrame(1.0f);
        meter.Stop();
        result.renderEngineMillis = meter.EngineSeconds() * 1000.0 / kRenderFrames;
        result.renderDriverMillis = (meter.DeviceSeconds() + meter.ReadingSeconds()) * 1000.0 / kRenderFrames;
        // The same frames on the recording device: the engine's CPU alone, the driver left out.
        EngineCpuMeter recorded(EngineCpuMeter::Device::kRecordingUntimed);
        recorded.Start();
        for (int frame = 0; frame < kRenderFrames; ++frame)
            engine.RenderFrame(1.0f);
        recorded.Stop();
        result.renderRecordedMillis = recorded.EngineSeconds() * 1000.0 / kRenderFrames;
    }

    face.GetWindows().CloseWindow(GW_GAMEWINDOW2, 1);
    face.ClearLevel();
    selector.Reset();
    EndMission(mission);
    return result;
}

// The plainest form of the same world: ships as flat arrays seeking the enemy nearest to them at the
// start and firing when they face it in reach, integrated, tested in pairs through a uniform grid,
// and shots flown as segments tested against the ships of the grid cells they end in.
class FlatMission
{
public:
    explicit FlatMission(int count)
    {
        m_count = static_cast<size_t>(count);
        const float edge = 0.5f * kSpacePerHull * std::cbrt(static_cast<float>(count));
        SeedRand(static_cast<uint32_t>(count));
        for (size_t i = 0; i < m_count; ++i)
        {
            m_position.push_back({Uniform(-edge, edge), Uniform(-edge, edge), Uniform(-edge, edge)});
            m_velocity.push_back({Uniform(-30, 30), Uniform(-30, 30), Uniform(-30, 30)});
            m_cooldown.push_back(Uniform(0.0f, kFirePeriod));
        }
        m_target = NearestEnemies(m_count, [this](size_t i) { return m_position[i]; });
    }
    // The CPU time of a tick.
    double Run()
    {
        double millis = 0.0;
        for (int tick = 0; tick < kWarmUpTicks + kTimedTicks; ++tick)
        {
            const double start = ThreadCpuMillis();
            Step();
            if (tick >= kWarmUpTicks)
                millis += ThreadCpuMillis() - start;
        }
        return millis / kTimedTicks;
    }
    long Hits() const { return m_hits; }

private:
    static constexpr float kMaxSpeed = 140.0f;
    static constexpr float kTurn = 2.0f;
    static constexpr float kRadius = 10.0f;
    static constexpr float kCell = 4.0f * kRadius;
    static constexpr float kRange = 600.0f;
    static constexpr float kShotSpeed = 800.0f;
    static constexpr float kFirePeriod = 0.25f;

    struct Shot
    {
        Vector3 position;
        Vector3 velocity;
        float life;
        size_t owner;
    };

    static int64_t CellKey(int x, int y, int z)
    {
        return (static_cast<int64_t>(x) * 73856093) ^ (static_cast<int64_t>(y) * 19349663) ^
               (static_cast<int64_t>(z) * 83492791);
    }
    static int CellOf(float v) { return static_cast<int>(std::floor(v / kCell)); }

    void Step()
    {
        for (size_t i = 0; i < m_count; ++i)
        {
            const Vector3 to = m_position[m_target[i]] - m_position[i];
            const float distance = to.Length();
            const Vector3 way = distance > 0.01f ? to * (1.0f / distance) : Vector3::kAxisZ;
            m_velocity[i] += (way * kMaxSpeed - m_velocity[i]) * (kTurn * kTick);
            m_position[i] += m_velocity[i] * kTick;
            m_cooldown[i] -= kTick;
            const float speed = m_velocity[i].Length();
            if (m_cooldown[i] <= 0.0f && distance < kRange && speed > 0.01f &&
                m_velocity[i].Dot(way) > 0.9f * speed)
            {
                m_cooldown[i] = kFirePeriod;
                m_shots.push_back({m_position[i], way * kShotSpeed, kRange / kShotSpeed, i});
            }
        }
        m_grid.clear();
        for (size_t i = 0; i < m_count; ++i)
            m_grid[CellKey(CellOf(m_position[i].x), CellOf(m_position[i].y), CellOf(m_position[i].z))]
                .push_back(i);
        const float touch = 4.0f * kRadius * kRadius;
        for (size_t i = 0; i < m_count; ++i)
        {
            const int cx = CellOf(m_position[i].x);
            const int cy = CellOf(m_position[i].y);
            const int cz = CellOf(m_position[i].z);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                    {
                        const auto cell = m_grid.find(CellKey(cx + dx, cy + dy, cz + dz));
                        if (cell == m_grid.end())
                            continue;
                        for (const size_t j : cell->second)
                            if (j > i && (m_position[j] - m_position[i]).LengthSq() <= touch)
                                std::swap(m_velocity[i], m_velocity[j]);
                    }
        }
        for (Shot& shot : m_shots)
        {
            const Vector3 from = shot.position;
            shot.position += shot.velocity * kTick;
            shot.life -= kTick;
            const auto cell = m_grid.find(
                CellKey(CellOf(shot.position.x), CellOf(shot.position.y), CellOf(shot.position.z)));
            if (cell == m_grid.end())
                continue;
            const Vector3 segment = shot.position - from;
            const float length = segment.Length();
            for (const size_t j : cell->second)
            {
                if (j == shot.owner)
                    continue;
                const BoundingSphere sphere{kRadius, m_position[j]};
                const float at = sphere.RayDistance(from, segment * (1.0f / length));
                if (at >= 0.0f && at <= length)
                {
                    ++m_hits;
                    shot.life = 0.0f;
                    break;
                }
            }
        }
        std::erase_if(m_shots, [](const Shot& shot) { return shot.life <= 0.0f; });
    }

    size_t m_count = 0;
    std::vector<Vector3> m_position;
    std::vector<Vector3> m_velocity;
    std::vector<size_t> m_target;
    std::vector<float> m_cooldown;
    std::vector<Shot> m_shots;
    std::unordered_map<int64_t, std::vector<size_t>> m_grid;
    long m_hits = 0;
};

// The GUI as the game starts it, with the battle screen's pictures.
bool StartInterface()
{
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (!gui->Init(nullptr) || !gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"))
        return false;
    RegisterGUIPrototypes(*gui);
    return true;
}

bool LoadDemoData()
{
    PilotManager& pilots = *Root::GetPilotManager();
    return pilots.LoadPilotXML("DATA\\GAME\\pilots.xml") && pilots.LoadPerkXML("DATA\\GAME\\perks.xml") &&
           Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script") &&
           Lua4::DoString(GetLuaState(), kTriggerScript) == Lua4::kStatusOk;
}

// The counted goals: each size run once under callgrind, by this program run again under
// callgrind-count.sh. "Flat" is at most 1.1 x.
void PrintCountedGoals()
{
    const std::vector<std::string> functions = {kLookAheadFunction, kWeaponsFunction};
    const auto count = [&functions](int ships) {
        return CountUnderCallgrind({"--ships", std::to_string(ships), "--rounds", "1"}, functions);
    };
    const Counts at50 = count(50);
    const Counts at500 = count(500);
    const Counts at1000 = count(1000);
    const Counts at2000 = count(2000);
    std::printf("counted by callgrind, per ship-tick: %8s %12s %10s %10s %12s %12s\n", "ships",
                "instructions", "LL misses", "I1 misses", "look-ahead", "weapons");
    const std::array<std::pair<int, const Counts*>, 4> sizes = {
        {{50, &at50}, {500, &at500}, {1000, &at1000}, {2000, &at2000}}};
    for (const auto& [ships, counts] : sizes)
    {
        if (counts->counted)
            std::printf("%44d %12.0f %10.2f %10.2f %12.0f %12.0f\n", ships, counts->instructions,
                        counts->llMisses, counts->i1Misses, counts->inclusive[0], counts->inclusive[1]);
    }
    PrintCountedGoal("instructions per ship-tick at 500", at500.counted, at500.instructions, 30000.0, "");
    PrintCountedGoal("instructions per ship-tick at 1000", at1000.counted, at1000.instructions, 32000.0, "");
    const double growth = at500.instructions / at50.instructions;
    PrintCountedRatio("instructions per ship-tick at 500 / at 50", growth, 1.1, at500, at50);
    PrintCountedRatio("cost per ship at 500 / at 50 (instructions per ship-tick)", growth, 1.3, at500, at50);
    PrintCountedGoal("LL misses per ship-tick at 500", at500.counted, at500.llMisses, 20.0, "");
    PrintCountedGoal("I1 misses per ship-tick at 500", at500.counted, at500.i1Misses, 150.0, "");
    PrintCountedGoal("look-ahead's share of the tick at 500 (inclusive)", at500.counted,
                     100.0 * at500.inclusive[0] / at500.instructions, 15.0, "%");
    PrintCountedRatio("look-ahead's instructions per ship-tick at 500 / at 50",
                      at500.inclusive[0] / at50.inclusive[0], 1.1, at500, at50);
    PrintCountedRatio("weapons' instructions per ship-tick at 2000 / at 500",
                      at2000.inclusive[1] / at500.inclusive[1], 1.1, at2000, at500);
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500});
    if (!options.valid || !options.others.empty())
    {
        std::fprintf(stderr, "usage: mission_bench [--ships N] [--rounds R]\n");
        return 1;
    }
    const std::vector<int>& counts = options.counts;
    VFS vfs(".");
    if (!StartBenchEngine(vfs, "mission_bench") || !PrepareShipWorld("mission_bench"))
        return 1;
    auto* scene = new RootScene();
    scene->SetAmbientColor(0xFF404040);
    scene->GetWorld().AttachChild(new Light(scene->GetLightManager(), LightDesc()), 1);
    Camera& camera = *scene->GetCamera();
    Game& game = *Root::GetGame();
    if (!StartInterface() || !LoadDemoData() || game.InitGame() != 1)
    {
        std::fprintf(stderr, "mission_bench: the demo data, the GUI or the level's session did not start\n");
        return 1;
    }
    game.SetTimeSpeed(1);
    game.GetBattleSelector().SetCamera(&camera);
    Root::Find<MouseControl>()->Init();
    MouseState& mouse = Root::GetInput()->GetMouseState();
    mouse.x = 0.5f * static_cast<float>(Root::GetInput()->GetScreen().backBufferWidth);
    mouse.y = 0.5f * static_cast<float>(Root::GetInput()->GetScreen().backBufferHeight);

    std::printf("%6s %9s", "ships", "ms/tick");
    for (const char* name : kPartNames)
        std::printf(" %10s", name);
    std::printf(" %9s %8s %10s %8s %11s %11s %11s %9s\n", "us/ship", "poll ms", "baseline", "ratio",
                "render eng", "render drv", "render rec", "shots");
    struct Measured
    {
        MissionResult flown;
        double baseline;
    };
    // Under valgrind only the mission's ticks are counted; the baseline's time means nothing there.
    const std::vector<Measured> rounds = QuickestRounds(
        counts, options.rounds,
        [&camera](int count) {
            return Measured{RunMission(count, camera), UnderValgrind() ? 0.0 : FlatMission(count).Run()};
        },
        [](const Measured& measured) { return measured.flown.tickMillis; });
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        const int count = counts[i];
        const auto& [flown, baseline] = rounds[i];
        std::printf("%6d %9.3f", count, flown.tickMillis);
        for (const double part : flown.partMillis)
            std::printf(" %10.3f", part);
        std::printf(" %9.2f %8.3f %10.3f %8.1f %11.3f %11.3f %11.3f %9.1f\n",
                    flown.tickMillis * 1000.0 / count, flown.pollMillis, baseline,
                    flown.tickMillis / baseline, flown.renderEngineMillis, flown.renderDriverMillis,
                    flown.renderRecordedMillis, flown.shotsPerTick);
    }
    const auto* at50 = AtCount(counts, rounds, 50);
    const auto* at500 = AtCount(counts, rounds, 500);
    if (at50 != nullptr && at500 != nullptr)
    {
        const MissionResult& flown = at500->flown;
        std::printf("shares of the tick at 500:");
        for (int part = 0; part < kPartCount; ++part)
            std::printf(" %s %.1f%%", kPartNames[part], 100.0 * flown.partMillis[part] / flown.tickMillis);
        std::printf("\n");
        std::printf("mission tick / flat baseline at 500: %.1f x\n", flown.tickMillis / at500->baseline);
        PrintGoal("mission tick at 500", flown.tickMillis, 10.0, " ms");
        PrintCountedGoals();
        PrintGoal("engine CPU per frame at 500, recording device", flown.renderRecordedMillis, 4.0, " ms");
    }
    PrintCountedItems("ship-ticks");
    game.ReleaseLevel();
    delete scene;
    Root::Find<GUIApplication>()->Release();
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
