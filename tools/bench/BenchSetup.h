#pragma once
// What the engine benchmarks share: the wall clock, and a run's start with the
// program folder's DATA mounted and the engine open offscreen at 800 x 600, and a goal's line.

#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "game/Root.h"

#include <chrono>
#include <cstdio>
#include <string>

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Mounts DATA, creates the root and opens the engine; false after a message naming the program
// when a step fails (the root is then gone again).
inline bool StartBenchEngine(VFS& vfs, const char* program)
{
    if (!vfs.Init(nullptr) || !vfs.Mount("DATA", "DAT"))
    {
        std::fprintf(stderr, "%s: cannot mount DATA\n", program);
        return false;
    }
    CreateRoot();
    Engine3D& engine = *Root::Find<Engine3D>();
    engine.SetInstance(&engine);
    engine.SetDisplayParams(800, 600, 32);
    if (engine.Init() != 0)
    {
        std::fprintf(stderr, "%s: no device\n", program);
        DeleteRoot();
        return false;
    }
    return true;
}

// A figure beside its upper bound: "label: value (goal <= bound): met".
inline void PrintGoal(const std::string& label, double value, double bound, const char* unit = "")
{
    std::printf("%s: %.3f%s (goal <= %g%s): %s\n", label.c_str(), value, unit, bound, unit,
                value <= bound ? "met" : "NOT met");
}
