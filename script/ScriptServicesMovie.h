#pragma once
// The dispatcher's service part for scripted camera movies: scripts create a
// movie of a camera kind in the level's movie manager, fill its key tracks,
// timing and targets, attach the functions that run when it ends or is skipped,
// and play it alone or as a chain.

#include "script/ScriptBase.h"

class ScriptServicesMovie : public virtual ScriptBase
{
public:
    // The script classes of the movies; the class decides which methods a movie has.
    static constexpr int kClassFreeMovie = 29;
    static constexpr int kClassTargetMovie = 30;
    static constexpr int kClassAsimuthMovie = 31;
    static constexpr int kClassMapMovie = 32;
    // The camera kind "CreateMovie" takes for the orbit movie the interface plays when the
    // mothership is lost (the manager's special movie).
    static constexpr int kMothershipDeadKind = 5;

    ScriptServicesMovie() = default;
    ~ScriptServicesMovie() override = default;

protected:
    // Registers "CreateMovie", "PlayList", the four movie classes and the movie constants.
    static void RegisterMovieFunctions(lua_State* L);
};
