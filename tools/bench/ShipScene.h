#pragma once
// What the hull and AI benchmarks share: the thread's CPU clock, the game
// layers, the demo's hull, module and ship-description databases, ships that
// live through a run whatever they meet, their weapons taken out to be timed
// apart, hulls scattered at constant density (the volume grows with their
// number) drifting inwards a little, each ship's nearest enemy at the start, and
// the sizes measured in rounds, as the command line asks.

#include "core/Rand.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/KinematicCarcass.h"
#include "ships/weapons/WeaponModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The edge of the cube each hull has to itself.
constexpr float kSpacePerHull = 70.0f;

inline double ThreadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Rand()) / 32767.0f;
}

// The game layers as the game makes them, but the game objects take the step as it is given; then
// the demo databases of the program folder. False after a message naming the program when they
// cannot be read. Only the game objects' layer is updated: the registries of flights, groups, teams
// and triggers are walked by their owners, and a registry the layer manager made on first use would
// update its objects a second time.
inline bool PrepareShipWorld(const char* program)
{
    LayerManager* layers = Root::Find<LayerManager>();
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS,
                             LAYER_SHIPFLIGHTS, LAYER_SHIPGROUPS, LAYER_GAMETEAMS, LAYER_TRIGGERS})
        layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, false);
    ModuleManager& modules = *Root::Find<ModuleManager>();
    if (!modules.LoadCarcassXML("DATA\\GAME\\carcasses.xml") ||
        !modules.LoadModuleXML("DATA\\GAME\\modules.xml") ||
        !modules.LoadShipDescriptionsXML("DATA\\GAME\\ShipDescriptions.xml"))
    {
        std::fprintf(stderr, "%s: the demo databases under DATA\\GAME cannot be read\n", program);
        return false;
    }
    return true;
}

// A ship of the demo description that lives through the run whatever it meets.
inline ShipCarcass* MakeBenchShip(const char* description)
{
    auto* ship = static_cast<ShipCarcass*>(Root::Find<ModuleManager>()->CreateCarcassFromDesc(description));
    ship->SetMaxHitPoints(1e9f);
    ship->SetHitPoints(1e9f);
    return ship;
}

// An asteroid of the demo that lives through the run whatever it meets.
inline BaseCarcass* MakeBenchRock()
{
    BaseCarcass* rock = Root::Find<ModuleManager>()->CreateCarcass("asteroid_a");
    rock->SetMaxHitPoints(1e9f);
    rock->SetHitPoints(1e9f);
    return rock;
}

// Appends the ship's weapons to the list and takes them out of the game objects' layer, so that the
// benchmark updates them itself and times them apart.
inline void TakeOutWeapons(ShipCarcass& ship, std::vector<WeaponModule*>& weapons)
{
    IndexedList<BaseModule> guns;
    ship.CollectModulesOfKind(guns, WeaponModule::GetStaticClassID());
    for (int g = 0; g < guns.GetCount(); ++g)
    {
        auto* weapon = static_cast<WeaponModule*>(guns.GetItem(g));
        Root::Find<LayerManager>()->RemoveFromLayer(LAYER_GAMEOBJECT, *weapon);
        weapons.push_back(weapon);
    }
}

// Places the hulls at random in a cube of spacePerHull (an edge) per hull, each drifting at random
// and a little inwards, so that some pairs meet every tick and the scene does not thin out. The
// random generator is seeded with the count, so a run of a size is the same every time.
inline void ScatterHulls(const std::vector<BaseCarcass*>& hulls, float spacePerHull = kSpacePerHull)
{
    SeedRand(static_cast<uint32_t>(hulls.size()));
    const float half = 0.5f * spacePerHull * std::cbrt(static_cast<float>(hulls.size()));
    for (BaseCarcass* hull : hulls)
    {
        hull->SetPosition({Uniform(-half, half), Uniform(-half, half), Uniform(-half, half)}, true);
        const Vector3 drift =
            Vector3(Uniform(-30, 30), Uniform(-30, 30), Uniform(-30, 30)) - hull->GetPosition() * 0.05f;
        hull->GetBody().SetVelocity(Vector3d(drift));
    }
}

// For each of count ships in two sides (the first half against the rest), the index of the nearest
// ship of the other side, position(i) being where ship i stands; so that the fights stay local: with
// targets anywhere in the cube, every chase would grow with the scene and the work per ship with it.
template <class Position> std::vector<size_t> NearestEnemies(size_t count, Position position)
{
    const size_t half = count / 2;
    std::vector<size_t> enemies(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t first = i < half ? half : 0;
        const size_t end = i < half ? count : half;
        float nearest = std::numeric_limits<float>::max();
        for (size_t j = first; j < end; ++j)
        {
            const float distance = (position(j) - position(i)).Length();
            if (distance < nearest)
            {
                nearest = distance;
                enemies[i] = j;
            }
        }
    }
    return enemies;
}

// Each size is measured this many times, the sizes in turn, and keeps its quickest round: the
// machine's speed drifts over seconds, and a slow spell during one size alone would decide a ratio
// between two sizes.
constexpr int kRounds = 3;

// What a ship benchmark's command line asks: "--ships N" (or the size option the benchmark names)
// measures that one size alone (for a profile, or for callgrind-count.sh), "--rounds R" R rounds
// instead of kRounds; the other arguments are kept in their order. valid is false after a message
// when a number is missing.
struct BenchOptions
{
    std::vector<int> counts;
    int rounds = kRounds;
    std::vector<std::string> others;
    bool valid = true;
};

inline BenchOptions ReadBenchOptions(int argc, char** argv, std::vector<int> defaultCounts,
                                     const std::string& sizeOption = "--ships")
{
    BenchOptions options;
    options.counts = std::move(defaultCounts);
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument != sizeOption && argument != "--rounds")
        {
            options.others.push_back(argument);
            continue;
        }
        const int value = i + 1 < argc ? std::atoi(argv[++i]) : 0;
        if (value < 1)
        {
            std::fprintf(stderr, "%s: %s takes a positive number\n", argv[0], argument.c_str());
            options.valid = false;
        }
        else if (argument == sizeOption)
            options.counts = {value};
        else
            options.rounds = value;
    }
    return options;
}

// measure(count) for every count, rounds times over with the sizes in turn; per count, in the
// order of counts, what measure answered in the round whose millis(answer) was least.
template <class Measure, class Millis>
auto QuickestRounds(std::span<const int> counts, int rounds, Measure measure, Millis millis)
{
    std::vector<decltype(measure(counts[0]))> quickest;
    for (int round = 0; round < rounds; ++round)
    {
        for (size_t i = 0; i < counts.size(); ++i)
        {
            auto answer = measure(counts[i]);
            if (round == 0)
                quickest.push_back(std::move(answer));
            else if (millis(answer) < millis(quickest[i]))
                quickest[i] = std::move(answer);
        }
    }
    return quickest;
}

// Of the answers that QuickestRounds gave for counts, the one for count; null when count was not
// run (a size run alone, for a profile, has no other end to set its goals against).
template <class Answer>
const Answer* AtCount(std::span<const int> counts, const std::vector<Answer>& answers, int count)
{
    const auto it = std::find(counts.begin(), counts.end(), count);
    return it == counts.end() ? nullptr : &answers[static_cast<size_t>(it - counts.begin())];
}
