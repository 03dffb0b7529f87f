// Measures the hull bodies' share of a game tick and prints it beside its goals. Not a test; run
// it on an idle core of an optimised build:  physics_bench [--ships N] [--rounds R]
// where --ships measures that many bodies alone (for a profile; no goals) and --rounds sets the
// rounds (3), each size keeping its quickest. One size in one round is what
// tools/bench/callgrind-count.sh counts (the 1/30-s ticks alone).
//
// N = 50, 100, 250 and 500 bodies of hull size, spread in space, each pushed off centre every tick
// (thrust on the rear end, steering on two other ends) and each making two aim-solver calls at a
// moving target, as its guns will. Ticks of 1/30 s (one world step) and long frames of 0.1 s
// (three sub-steps). Goals: 500 bodies within 3 ms of one core per 1/30-s tick, and a cost per
// body at 500 no more than 1.2 times the cost at 50, in instructions per body-tick counted by
// callgrind (the program runs itself under callgrind-count.sh at 50 and at 500), the simulated
// last-level misses printed beside.
// The tick must allocate nothing: every allocation during the timed ticks is counted.

#include "ships/physics/KinematicCarcass.h"
#include "ships/weapons/PredictedAim.h"
#include "tools/bench/Counted.h"
#include "tools/bench/CountingNew.h"
#include "tools/bench/ShipScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace
{
volatile float g_sink = 0.0f;

struct Fleet
{
    std::vector<std::unique_ptr<KinematicCarcass>> bodies;
    long steps = 0;
    long passes = 0;
};

Fleet MakeFleet(int count)
{
    Fleet fleet;
    for (int i = 0; i < count; ++i)
    {
        // A grid 300 apart, each hull turned its own way.
        const Vector3d place(300.0 * (i % 10), 300.0 * (i / 10 % 10), 300.0 * (i / 100));
        const Quaternion turn = Quaternion::FromAxisAngle(Vector3(1, 2, 3).GetNormalized(), 0.37f * i);
        auto body = std::make_unique<KinematicCarcass>(place, turn, 120.0, KinematicCarcass::kHullDamping,
                                                       1.0f, 1.0f, 1.0f, KinematicCarcass::kHullReserved,
                                                       KinematicCarcass::kHullRestSpeed);
        body->SetSize(24.0f, 24.0f, 24.0f);
        body->SetVelocity({0.0, 0.0, 40.0});
        fleet.bodies.push_back(std::move(body));
    }
    return fleet;
}

// One tick of every body: its pushes, its guns' aim at the next body, its step.
void Tick(Fleet& fleet, float dt)
{
    const size_t count = fleet.bodies.size();
    for (size_t i = 0; i < count; ++i)
    {
        KinematicCarcass& body = *fleet.bodies[i];
        const KinematicCarcass& target = *fleet.bodies[(i + 1) % count];
        const Vector3d forward = (body.GetParticlePosition(1) - body.GetPosition()).GetNormalized();
        const Vector3d up = (body.GetParticlePosition(5) - body.GetPosition()).GetNormalized();
        body.AddImpulse(forward * body.GetImpulseForSpeed(3.0f), 2);
        body.AddImpulse(up * (0.02 * body.GetMass()), 3);
        body.AddImpulse(up * (-0.01 * body.GetMass()), 5);

        const Vector3 shooter = body.GetPosition().ToVector3();
        const Vector3 targetPlace = target.GetPosition().ToVector3();
        const Vector3 targetVelocity = target.GetVelocity().ToVector3();
        for (float speed : {600.0f, 150.0f})
        {
            AimSolution solutions[2];
            SolvePredictedAim(targetPlace, shooter, targetVelocity, {}, speed, solutions);
            const int chosen = ChooseAimSolution(solutions);
            g_sink = g_sink + (chosen >= 0 ? solutions[chosen].time : 0.0f);
        }
        body.Update(dt);
        fleet.passes += body.GetWorld().GetLastPassCount();
        ++fleet.steps;
    }
}

struct Measure
{
    double millisPerTick;
    long allocations;
    double passesPerStep;
};

// The median tick of many, after the fleet has settled into its motion.
Measure MeasureTicks(int count, float dt)
{
    Fleet fleet = MakeFleet(count);
    StartSimulating();
    for (int tick = 0; tick < 60; ++tick)
        Tick(fleet, dt);
    fleet.steps = fleet.passes = 0;
    std::vector<double> ticks;
    ticks.reserve(301);
    const long allocationsBefore = g_allocations;
    for (int tick = 0; tick < 301; ++tick)
    {
        const CountedCalls counted(true, count);
        const double start = ThreadCpuMillis();
        Tick(fleet, dt);
        ticks.push_back(ThreadCpuMillis() - start);
    }
    const long allocations = g_allocations - allocationsBefore;
    std::nth_element(ticks.begin(), ticks.begin() + 150, ticks.end());
    return {ticks[150], allocations, double(fleet.passes) / double(fleet.steps)};
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = ReadBenchOptions(argc, argv, {50, 100, 250, 500});
    if (!options.valid || !options.others.empty())
    {
        std::fprintf(stderr, "usage: physics_bench [--ships N] [--rounds R]\n");
        return 1;
    }
    const std::vector<int>& counts = options.counts;
    std::vector<Measure> ticks;
    // Under valgrind only the 1/30-s ticks are counted.
    for (const char* label : {"tick 1/30 s", "frame 0.1 s"})
    {
        const bool longFrame = label[0] == 'f';
        if (longFrame && UnderValgrind())
            break;
        std::printf("%s (%s)\n", label, longFrame ? "three sub-steps" : "one step");
        const std::vector<Measure> measured = QuickestRounds(
            counts, options.rounds,
            [longFrame](int count) { return MeasureTicks(count, longFrame ? 0.1f : 1.0f / 30); },
            [](const Measure& measure) { return measure.millisPerTick; });
        for (size_t i = 0; i < counts.size(); ++i)
            std::printf(
                "  N = %3d  %7.3f ms per tick  %6.2f us per body  %5.2f relaxation passes in the last step"
                "  %ld allocations\n",
                counts[i], measured[i].millisPerTick, measured[i].millisPerTick * 1000.0 / counts[i],
                measured[i].passesPerStep, measured[i].allocations);
        if (!longFrame)
            ticks = measured;
    }
    PrintCountedItems("body-ticks");
    const Measure* at500 = AtCount(counts, ticks, 500);
    if (AtCount(counts, ticks, 50) == nullptr || at500 == nullptr)
        return 0;
    std::printf("500 bodies per 1/30-s tick: %.3f ms, goal <= 3 ms: %s\n", at500->millisPerTick,
                at500->millisPerTick <= 3.0 ? "met" : "MISSED");
    const auto count = [](int bodies) {
        return CountUnderCallgrind({"--ships", std::to_string(bodies), "--rounds", "1"});
    };
    const Counts counted50 = count(50);
    const Counts counted500 = count(500);
    std::printf(
        "counted by callgrind, per body-tick at 50 and at 500: %.0f and %.0f instructions, %.2f and %.2f "
        "LL misses\n",
        counted50.instructions, counted500.instructions, counted50.llMisses, counted500.llMisses);
    PrintCountedRatio("cost per body at 500 / at 50 (instructions per body-tick)",
                      counted500.instructions / counted50.instructions, 1.2, counted500, counted50);
    return 0;
}
