#pragma once
// Instructions and simulated cache misses of a benchmark's measured calls, counted by callgrind
// through tools/bench/callgrind-count.sh: unlike a time, a count does not depend on the machine's
// other work, nor on whether the working set still fits a cache of this machine (the last level is
// simulated, 8 MB). Under valgrind a program measures its one size and round as usual, but switches
// the instrumentation on for its warm-up (so the simulated caches are warm) and the collection on
// for its measured calls only, and at its end names the items the script divides by. Outside
// valgrind, a program counts one of its sizes by running itself under the script.
//   StartSimulating();                                   // before the warm-up
//   { const CountedCalls counted(timed, ships); ... }    // each tick
//   PrintCountedItems("ship-ticks");                     // at the end of main

#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

inline long g_countedItems = 0;

inline bool UnderValgrind()
{
    return RUNNING_ON_VALGRIND != 0;
}

// From here on callgrind simulates the calls (they fill its caches), counting none yet.
inline void StartSimulating()
{
    CALLGRIND_START_INSTRUMENTATION;
}

// Callgrind counts the calls made during the life of a measured one of these, and the items it
// names; an unmeasured one (a warm-up tick's) does nothing.
class CountedCalls
{
public:
    CountedCalls(bool measured, long items) : m_measured(measured)
    {
        if (!m_measured)
            return;
        CALLGRIND_TOGGLE_COLLECT;
        g_countedItems += items;
    }
    ~CountedCalls()
    {
        if (m_measured)
            CALLGRIND_TOGGLE_COLLECT;
    }
    CountedCalls(const CountedCalls&) = delete;
    CountedCalls& operator=(const CountedCalls&) = delete;

private:
    bool m_measured;
};

// The line the script reads under valgrind: "items: N what".
inline void PrintCountedItems(const char* what)
{
    if (UnderValgrind())
        std::printf("items: %ld %s\n", g_countedItems, what);
}

// One size counted: per item, the instructions, the last-level misses, the first-level
// instruction-cache misses, and the instructions inside each function asked for (with their
// callees). counted is false when the run failed (the script said why on the standard error).
struct Counts
{
    bool counted = false;
    double instructions = 0.0;
    double llMisses = 0.0;
    double i1Misses = 0.0;
    std::vector<double> inclusive;
};

// Runs this program with the arguments (one size, one round) under callgrind-count.sh, asking for
// the functions' inclusive counts, and reads the figures it prints.
Counts CountUnderCallgrind(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& functions = {});

// A ratio of two counted figures beside its upper bound, the LL misses per item of both beside.
void PrintCountedRatio(const std::string& label, double figure, double bound, const Counts& numerator,
                       const Counts& denominator);

// A counted figure beside its upper bound: "label: value (goal <= bound): met".
void PrintCountedGoal(const std::string& label, bool counted, double value, double bound, const char* unit);
