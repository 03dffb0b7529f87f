/*
 * Runs the calling program again under the callgrind script and turns the lines it prints into
 * per-item figures, then prints such figures against upper bounds. The command is built from
 * shell-quoted words, and its output is read line by line through a pipe until it ends. Success
 * travels with the figures as a flag, which the printing side takes so that a failed count is
 * reported as a missed goal.
 */
#include "tools/bench/Counted.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
// The argument in single quotes for the shell, its own quotes escaped.
std::string Quoted(const std::string& argument)
{
    std::string quoted = "'";
    // A single quote can't be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The value after the first ": " of a line that starts with prefix; false for another line.
bool ReadAfter(const char* line, const std::string& prefix, double& value)
{
    if (std::strncmp(line, prefix.c_str(), prefix.size()) != 0)
        return false;
    // The search starts past the prefix, so "instructions per ship-tick: 52.5" yields 52.5
    // whatever the item is called.
    const char* colon = std::strstr(line + prefix.size(), ": ");
    return colon != nullptr && std::sscanf(colon + 2, "%lf", &value) == 1;
}

void PrintGoalLine(const std::string& label, bool counted, double value, double bound, const char* unit,
                   const std::string& beside)
{
    // Without this branch a failed count's default 0 would pass as within the bound.
    if (!counted)
    {
        std::printf("%s: not counted (goal <= %g%s): NOT met\n", label.c_str(), bound, unit);
        return;
    }
    std::printf("%s: %.3f%s (goal <= %g%s): %s%s\n", label.c_str(), value, unit, bound, unit,
                value <= bound ? "met" : "NOT met", beside.c_str());
}
} // namespace

Counts CountUnderCallgrind(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& functions)
{
    Counts counts;
    char self[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return counts;
    std::string command = "bash " + Quoted(KESTRANE_BENCH_COUNT_SCRIPT);
    for (const std::string& function : functions)
        command += " --function " + Quoted(function);
    command += " " + Quoted(self);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    std::fflush(stdout);
    FILE* script = popen(command.c_str(), "r");
    if (script == nullptr)
        return counts;
    // Slots follow the order of functions; one the script doesn't report stays 0.
    counts.inclusive.assign(functions.size(), 0.0);
    int read = 0;
    char line[1024];
    while (std::fgets(line, sizeof(line), script) != nullptr)
    {
        double value = 0.0;
        if (ReadAfter(line, "instructions per ", value))
        {
            counts.instructions = value;
            ++read;
        }
        else if (ReadAfter(line, "LL misses per ", value))
            counts.llMisses = value;
        else if (ReadAfter(line, "I1 misses per ", value))
            counts.i1Misses = value;
        for (size_t f = 0; f < functions.size(); ++f)
            if (ReadAfter(line, "inclusive " + functions[f], value))
                counts.inclusive[f] = value;
    }
    // pclose comes first, so the script is reaped whatever was read; exactly one instructions line
    // must have arrived.
    counts.counted = pclose(script) == 0 && read == 1;
    return counts;
}

void PrintCountedRatio(const std::string& label, double figure, double bound, const Counts& numerator,
                       const Counts& denominator)
{
    char beside[128];
    std::snprintf(beside, sizeof(beside), " (the counted calls' LL misses per item: %.2f over %.2f)",
                  numerator.llMisses, denominator.llMisses);
    PrintGoalLine(label, numerator.counted && denominator.counted, figure, bound, " x", beside);
}

void PrintCountedGoal(const std::string& label, bool counted, double value, double bound, const char* unit)
{
    PrintGoalLine(label, counted, value, bound, unit, "");
}
