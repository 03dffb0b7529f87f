// Measures what pointing at ships costs the interface per game tick, and prints it beside its
// goals. Not a test; run it from the build folder on an idle core of an optimised build:
//   SDL_VIDEODRIVER=offscreen taskset -c 3 tools/bench/pick_bench [folder] [--ships N] [--rounds R]
// where folder holds DATA (the current one), --ships measures that many ships alone (for a profile;
// no goals) and --rounds sets the rounds (3), each size keeping its quickest. One size in one round
// is what tools/bench/callgrind-count.sh counts.
//
// N = 50, 100, 250 and 500 demo fighters in view of the camera on an 800 x 600 screen, the mouse
// over the middle one. Per tick: the ship markers of the whole screen, one pick under the cursor,
// one hover update, the selector's hold time, and every ship's frame and label followed on the
// screen. The baseline does the same projections and ray-sphere tests over flat arrays. Goals:
// 500 ships within 1 ms of one core per tick, and a cost per ship at 500 no more than 1.3 times
// the cost at 50, in instructions per ship-tick counted by callgrind (the program runs itself
// under callgrind-count.sh at 50 and at 500), the simulated last-level misses printed beside.
//
// The box modes' drag box: DragBox::Update with all 500 ships inside a camera box (the rectangle
// query, the highlights switched and kept), beside the same projections, rectangle test and list
// comparison over flat arrays. Goal: within 1 ms of one core per update.
//
// The altitude markers of 500 fighters per frame (the query around the selection's centre, the
// floating modules' walk and four lines each), beside a baseline that writes the same lines from
// flat arrays of positions. Goal: within 1 ms of one core.

#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "interface/BattleMode.h"
#include "interface/DragBox.h"
#include "interface/GameInterface.h"
#include "interface/ObjSelector.h"
#include "interface/battle/CarcassOverlays.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/Counted.h"
#include "tools/bench/ShipScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kTicks = 201;
constexpr float kTick = 1.0f / 30.0f;
volatile float g_sink = 0.0f;

// The fighters in rows and layers in front of the camera, all inside its view, one of them on the
// view's axis under the mouse whatever the count, so that every count picks a ship.
std::vector<ShipCarcass*> PlaceFleet(int count)
{
    std::vector<ShipCarcass*> ships;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i)
    {
        ShipCarcass* ship = MakeBenchShip("fighter_std");
        const auto x = static_cast<float>(i % side - side / 2);
        const auto y = static_cast<float>(i / side - side / 2);
        ship->SetPosition({x * 30.0f, y * 22.0f, 200.0f + 10.0f * static_cast<float>(side) + 5.0f * (i % 7)},
                          true);
        ship->SetHoverLabel(true);
        ships.push_back(ship);
    }
    return ships;
}

double Median(std::vector<double>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The interface's tick over the fleet.
double MeasureInterface(int count)
{
    std::vector<ShipCarcass*> ships = PlaceFleet(count);
    GameInterface& face = *Root::GetGameInterface();
    ObjSelector& selector = *Root::GetGame()->GetActiveSelector();
    const auto tick = [&]
    {
        face.UpdateObjectMarkers();
        g_sink = g_sink + (selector.PickObject(false) != nullptr ? 1.0f : 0.0f);
        face.GetHover().Update(kTick);
        selector.Update(kTick);
        for (ShipCarcass* ship : ships)
        {
            if (ObjectHoverLabel* label = ship->GetHoverLabel())
                label->Tick();
            if (SelectionFrame* frame = ship->GetSelectionMarker())
                frame->Tick();
        }
    };
    StartSimulating();
    for (int i = 0; i < 10; ++i)
        tick();
    std::vector<double> times;
    for (int i = 0; i < kTicks; ++i)
    {
        const CountedCalls counted(true, count);
        const double start = ThreadCpuMillis();
        tick();
        times.push_back(ThreadCpuMillis() - start);
    }
    face.ClearLevel();
    selector.Reset();
    for (ShipCarcass* ship : ships)
        ship->Kill();
    EmptyGameTrash();
    return Median(times);
}

// The plainest form of the same work: positions and radii in arrays, two projections per ship
// for its marker, one ray-sphere test per ship for the pick, and two more projections per ship
// for its frame and label.
double MeasureBaseline(int count, Camera& camera)
{
    std::vector<Vector3> positions;
    std::vector<float> radii;
    for (ShipCarcass* ship : PlaceFleet(count))
    {
        positions.push_back(ship->GetPosition());
        radii.push_back(ship->GetSize() * 0.5f);
        ship->Kill();
    }
    EmptyGameTrash();
    const Vector3 right = camera.GetWorldRotation().GetAxisX();
    const Vector3 eye = camera.GetWorldPosition();
    const Vector3 ray = camera.ScreenToWorldDirection(0.0f, 0.0f);
    std::vector<double> times;
    for (int i = 0; i < kTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        float nearest = 3.4e38f;
        for (size_t s = 0; s < positions.size(); ++s)
        {
            Vector3 p;
            Vector3 q;
            camera.WorldToScreen(positions[s], p);
            camera.WorldToScreen(positions[s] + right * radii[s], q);
            g_sink = g_sink + std::fabs(q.x - p.x);
            const BoundingSphere sphere{radii[s], positions[s]};
            const float distance = sphere.RayDistance(eye, ray);
            if (distance >= 0.0f && distance < nearest)
                nearest = distance;
            camera.WorldToScreen(positions[s], p);
            camera.WorldToScreen(positions[s] + right * radii[s], q);
            g_sink = g_sink + p.x + q.y;
        }
        g_sink = g_sink + nearest;
        times.push_back(ThreadCpuMillis() - start);
    }
    return Median(times);
}

// The fleet twice as far away, where all of it is on the screen.
std::vector<ShipCarcass*> PlaceFleetOnScreen(int count)
{
    std::vector<ShipCarcass*> ships = PlaceFleet(count);
    for (ShipCarcass* ship : ships)
    {
        const Vector3 place = ship->GetPosition();
        ship->SetPosition({place.x, place.y, 2.0f * place.z}, true);
    }
    return ships;
}

// DragBox::Update over the fleet, every ship inside a camera box; the corner moves by a pixel back
// and forth, as a hand holding the box still does.
double MeasureDragBox(int count, float width, float height)
{
    std::vector<ShipCarcass*> ships = PlaceFleetOnScreen(count);
    DragBox box;
    box.Start(DragBox::kCamera);
    box.SetCorners({0.0f, 0.0f, 0.0f}, {width, height, 0.0f});
    box.Show(true);
    int step = 0;
    const auto update = [&] { box.Update({width - static_cast<float>(step++ % 2), height, 0.0f}); };
    for (int i = 0; i < 10; ++i)
        update();
    if (box.GetHighlighted().size() != ships.size())
        std::printf("  (the box holds %zu of %d ships)\n", box.GetHighlighted().size(), count);
    std::vector<double> times;
    for (int i = 0; i < kTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        update();
        times.push_back(ThreadCpuMillis() - start);
    }
    box.Clear();
    for (ShipCarcass* ship : ships)
        ship->Kill();
    EmptyGameTrash();
    return Median(times);
}

// The plainest form of the box's work: each position projected and tested against the rectangle,
// the list found compared with the one before and kept.
double MeasureBoxBaseline(int count, Camera& camera, float width, float height)
{
    std::vector<Vector3> positions;
    for (ShipCarcass* ship : PlaceFleetOnScreen(count))
    {
        positions.push_back(ship->GetPosition());
        ship->Kill();
    }
    EmptyGameTrash();
    std::vector<size_t> kept;
    std::vector<size_t> found;
    std::vector<double> times;
    for (int i = 0; i < kTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        const float right = width - static_cast<float>(i % 2);
        found.clear();
        for (size_t s = 0; s < positions.size(); ++s)
        {
            Vector3 p;
            camera.WorldToScreen(positions[s], p);
            const float x = p.x * width;
            const float y = p.y * height;
            if (p.z > 0.0f && x >= 0.0f && x <= right && y >= 0.0f && y <= height)
                found.push_back(s);
        }
        for (size_t index : kept)
            g_sink = g_sink + (std::binary_search(found.begin(), found.end(), index) ? 0.0f : 1.0f);
        kept.swap(found);
        times.push_back(ThreadCpuMillis() - start);
    }
    return Median(times);
}
// One frame's altitude markers of the fleet, and the same lines written from flat arrays.
struct MarkerTimes
{
    double markers;
    double baseline;
};
MarkerTimes MeasureAltitudeMarkers(int count)
{
    std::vector<ShipCarcass*> ships = PlaceFleet(count);
    Engine3D& engine = *Root::Find<Engine3D>();
    GameInterface& face = *Root::GetGameInterface();
    const Game& game = *Root::GetGame();
    std::vector<double> times;
    for (int i = 0; i < kTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        DrawAltitudeMarkers(face, game);
        times.push_back(ThreadCpuMillis() - start);
        engine.DrawLineBatch();
    }
    const double markers = Median(times);

    std::vector<Vector3> positions;
    for (ShipCarcass* ship : ships)
    {
        positions.push_back(ship->GetPosition());
        ship->Kill();
    }
    EmptyGameTrash();
    constexpr uint32_t kColor = 0xFF1FA57Eu;
    const Vector3 corners[3] = {{0.5f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.4330127f}, {-0.25f, 0.0f, -0.4330127f}};
    std::vector<LineVertex> lines(positions.size() * 8);
    times.clear();
    for (int i = 0; i < kTicks; ++i)
    {
        const double start = ThreadCpuMillis();
        size_t at = 0;
        for (const Vector3& position : positions)
        {
            const Vector3 foot(position.x, 0.0f, position.z);
            lines[at++] = {position, kColor};
            lines[at++] = {foot, kColor};
            for (int k = 0; k < 3; ++k)
            {
                lines[at++] = {foot + corners[k], kColor};
                lines[at++] = {foot + corners[(k + 1) % 3], kColor};
            }
        }
        g_sink = g_sink + lines[at - 1].position.x;
        times.push_back(ThreadCpuMillis() - start);
    }
    return {markers, Median(times)};
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500});
    if (!options.valid || options.others.size() > 1)
    {
        std::fprintf(stderr, "usage: pick_bench [folder] [--ships N] [--rounds R]\n");
        return 1;
    }
    VFS vfs(options.others.empty() ? "." : options.others.front().c_str());
    if (!StartBenchEngine(vfs, "pick_bench"))
        return 1;
    if (!PrepareShipWorld("pick_bench"))
        return 1;
    auto* scene = new RootScene();
    Camera& camera = *scene->GetCamera();
    camera.UpdateView(1.0f);
    Game& game = *Root::GetGame();
    if (game.InitGame() != 1)
    {
        std::fprintf(stderr, "pick_bench: the level cannot be set up\n");
        return 1;
    }
    game.GetBattleSelector().SetCamera(&camera);
    Root::Find<MouseControl>()->Init();
    MouseState& mouse = Root::GetInput()->GetMouseState();
    mouse.x = 0.5f * static_cast<float>(Root::GetInput()->GetScreen().backBufferWidth);
    mouse.y = 0.5f * static_cast<float>(Root::GetInput()->GetScreen().backBufferHeight);

    const std::vector<int>& counts = options.counts;
    struct Measured
    {
        double interface;
        double baseline;
    };
    // Under valgrind only the interface's ticks are counted; the baseline's time means nothing there.
    const std::vector<Measured> rounds = QuickestRounds(
        counts, options.rounds,
        [&camera](int count) {
            return Measured{MeasureInterface(count), UnderValgrind() ? 0.0 : MeasureBaseline(count, camera)};
        },
        [](const Measured& measured) { return measured.interface; });
    for (size_t i = 0; i < counts.size(); ++i)
    {
        const auto& [interfaceMillis, baselineMillis] = rounds[i];
        std::printf("  N = %3d  %7.3f ms per tick  %6.2f us per ship   baseline %7.3f ms  (%.1f x)\n",
                    counts[i], interfaceMillis, interfaceMillis * 1000.0 / counts[i], baselineMillis,
                    interfaceMillis / baselineMillis);
    }
    PrintCountedItems("ship-ticks");
    const Measured* at500 = AtCount(counts, rounds, 500);
    // The drag box and the altitude markers have no sizes: only the whole run measures them.
    if (AtCount(counts, rounds, 50) != nullptr && at500 != nullptr)
    {
        std::printf("500 ships per tick: %.3f ms, goal <= 1 ms: %s\n", at500->interface,
                    at500->interface <= 1.0 ? "met" : "MISSED");
        const auto count = [](int ships) {
            return CountUnderCallgrind({"--ships", std::to_string(ships), "--rounds", "1"});
        };
        const Counts counted50 = count(50);
        const Counts counted500 = count(500);
        std::printf(
            "counted by callgrind, per ship-tick at 50 and at 500: %.0f and %.0f instructions, %.2f and %.2f "
            "LL misses\n",
            counted50.instructions, counted500.instructions, counted50.llMisses, counted500.llMisses);
        PrintCountedRatio("cost per ship at 500 / at 50 (instructions per ship-tick)",
                          counted500.instructions / counted50.instructions, 1.3, counted500, counted50);

        const auto width = static_cast<float>(Root::Find<Engine3D>()->GetScreenWidth());
        const auto height = static_cast<float>(Root::Find<Engine3D>()->GetScreenHeight());
        const double boxMillis = MeasureDragBox(500, width, height);
        const double boxBaseline = MeasureBoxBaseline(500, camera, width, height);
        std::printf("  drag box, N = 500  %7.3f ms per update   baseline %7.3f ms  (%.1f x)\n", boxMillis,
                    boxBaseline, boxMillis / boxBaseline);
        PrintGoal("drag box update over 500 ships", boxMillis, 1.0, " ms");
        const MarkerTimes markers = MeasureAltitudeMarkers(500);
        std::printf("  altitude markers, N = 500  %7.3f ms per frame   baseline %7.3f ms  (%.1f x)\n",
                    markers.markers, markers.baseline, markers.markers / markers.baseline);
        PrintGoal("altitude markers of 500 ships per frame", markers.markers, 1.0, " ms");
    }
    game.ReleaseLevel();
    delete scene;
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    return 0;
}
