// Measures how the console registry's cost per name grows with the number of names,
// against a plain baseline measured in the same run: an std::unordered_map insert of the
// same name. A ".cfg" file may name many thousands of variables that are not registered
// yet; each of its lines looks its name up among the entries and then among the stored
// values, creating a record. Prints each ratio beside its goal; not a test.

#include "core/Console.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kSmall = 1000;
constexpr int kLarge = 50000;
// Constant time: the cost per name at 50,000 names stays within this factor of the cost at 1,000.
constexpr double kGrowthGoal = 2.0;

// The machine is shared: the least of a few runs is the figure least disturbed by others.
constexpr int kRuns = 5;

double Seconds(int64_t ticks)
{
    return static_cast<double>(ticks) / Platform::ClockFrequency();
}

std::vector<std::string> MakeNames(const char* prefix, int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Nanoseconds per name of a map insert of each name.
double MapInsert(const std::vector<std::string>& names)
{
    std::unordered_map<std::string, int> map;
    const int64_t start = Platform::ClockCounter();
    for (const std::string& name : names)
        map.emplace(name, 1);
    return 1e9 * Seconds(Platform::ClockCounter() - start) / static_cast<double>(names.size());
}

// Nanoseconds per name of interning each name, as the registry does for every name it keeps;
// shows how much of the registry's cost is the string cache's.
double InternNewName(const std::vector<std::string>& names)
{
    std::vector<HashString> kept;
    kept.reserve(names.size());
    const int64_t start = Platform::ClockCounter();
    for (const std::string& name : names)
        kept.emplace_back(name.c_str());
    return 1e9 * Seconds(Platform::ClockCounter() - start) / static_cast<double>(names.size());
}

// Nanoseconds per name of the registry's work for a ".cfg" line of an unknown name:
// no entry of that name, then a new record of stored values.
double RegistryNewName(const std::vector<std::string>& names)
{
    Console console;
    console.RegisterBuiltins();
    const int64_t start = Platform::ClockCounter();
    for (const std::string& name : names)
    {
        if (console.FindEntry(name.c_str()) == nullptr)
            console.GetOrCreateVariable(name.c_str());
    }
    return 1e9 * Seconds(Platform::ClockCounter() - start) / static_cast<double>(names.size());
}

// Nanoseconds per line of running a whole ".cfg" line of an unknown name with a value.
double ConfigLines(const std::vector<std::string>& names)
{
    std::vector<String> lines;
    for (const std::string& name : names)
        lines.emplace_back((name + " \"1\"").c_str());
    Console console;
    console.RegisterBuiltins();
    const int64_t start = Platform::ClockCounter();
    for (const String& line : lines)
        console.Execute(line, 1, 0);
    return 1e9 * Seconds(Platform::ClockCounter() - start) / static_cast<double>(lines.size());
}

double Best(double (*measure)(const std::vector<std::string>&), const std::vector<std::string>& names)
{
    double best = measure(names);
    for (int run = 1; run < kRuns; ++run)
        best = std::min(best, measure(names));
    return best;
}

void PrintRow(const char* what, double (*measure)(const std::vector<std::string>&), double smallBase,
              double largeBase, const std::vector<std::string>& small, const std::vector<std::string>& large)
{
    const double smallCost = Best(measure, small);
    const double largeCost = Best(measure, large);
    const double smallRatio = smallCost / smallBase;
    const double largeRatio = largeCost / largeBase;
    std::printf("%-34s %7.0f ns = %5.1f x map insert at %5d names; %7.0f ns = %5.1f x at %5d names; "
                "growth %.2f (goal <= %.1f)\n",
                what, smallCost, smallRatio, kSmall, largeCost, largeRatio, kLarge, largeRatio / smallRatio,
                kGrowthGoal);
}
} // namespace

int main()
{
    const std::vector<std::string> small = MakeNames("Small_Option_", kSmall);
    const std::vector<std::string> large = MakeNames("Pending_Option_", kLarge);
    // Warms the allocator with names of their own.
    RegistryNewName(MakeNames("Warm_Option_", kSmall));

    const double smallBase = Best(MapInsert, small);
    const double largeBase = Best(MapInsert, large);
    std::printf("map insert: %.0f ns per name at %d names, %.0f ns at %d names\n", smallBase, kSmall,
                largeBase, kLarge);
    PrintRow("string cache, new name", InternNewName, smallBase, largeBase, small, large);
    PrintRow("registry, new name", RegistryNewName, smallBase, largeBase, small, large);
    PrintRow("\".cfg\" line of an unknown name", ConfigLines, smallBase, largeBase, small, large);
    return 0;
}
