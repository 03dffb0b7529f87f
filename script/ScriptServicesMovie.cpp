#include "script/ScriptServicesMovie.h"

#include "core/Log.h"
#include "core/UniqID.h"
#include "game/Game.h"
#include "game/Movie.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"

#include <memory>

// Named apart: the unity build joins this file's unnamed namespace with its neighbours'.
namespace MovieApi
{
// Degrees to the radians the movie keeps.
constexpr float kRadiansPerDegree = 0.017453292f;

MovieManager* Movies()
{
    Game* game = Root::GetGame();
    return game ? game->GetMovieManager() : nullptr;
}

// True for a handle of one of the movie classes.
bool IsMovieHandle(lua_State* L, int index)
{
    for (const int classIndex : {ScriptServicesMovie::kClassFreeMovie, ScriptServicesMovie::kClassTargetMovie,
                                 ScriptServicesMovie::kClassAsimuthMovie, ScriptServicesMovie::kClassMapMovie})
        if (ScriptArgs::HasClassTag(L, index, classIndex))
            return true;
    return false;
}

// The movie of the handle at the index; null for a value that is no movie's handle (a nil list
// element would otherwise read as id 0, the level's first movie, and a ship's or flight's handle
// whose id equals a movie's would drive that movie). Without a movie the method's text is logged
// with the id, unless method is null. The lookup walks the manager's list, so the script is
// charged for it.
Movie* MovieOf(lua_State* L, int index, const char* method)
{
    const int32_t id = static_cast<int32_t>(ScriptArgs::HandleID(L, index));
    MovieManager* movies = Movies();
    Movie* movie = nullptr;
    if (movies && IsMovieHandle(L, index))
    {
        Lua4::AddInstructions(L, movies->GetMovieCount());
        movie = movies->FindMovie(id);
    }
    if (!movie && method)
        LogError("ScriptServicesMovie::%s() : movie by id = %i not found!\n", method, id);
    return movie;
}

// The number of arguments after the handle; below the least, the method's warning is logged.
bool HasParams(lua_State* L, int least, const char* method)
{
    if (lua_gettop(L) - 1 >= least)
        return true;
    Log("Warning! %s has no params!\n", method);
    return false;
}

// A key array grows by small steps and copies its records each time, so the script pays for the
// copying as it appends.
template <class Record> void AppendKey(lua_State* L, MovieKeyArray<Record>& keys, const Record& key)
{
    Lua4::AddInstructions(L, keys.GetCount() / MovieKeyArray<Record>::kGrowStep);
    keys.Append(key);
}

// A target id of a script; an id above every id given out names no object and stays 0, so it
// does not raise the id counter.
UniqID TargetID(uint32_t id)
{
    return id < UniqID::GetCounter() ? UniqID(id) : UniqID();
}

int ClassOfKind(int32_t kind)
{
    switch (kind)
    {
    case Movie::kFree:
        return ScriptServicesMovie::kClassFreeMovie;
    case Movie::kMap:
        return ScriptServicesMovie::kClassMapMovie;
    case Movie::kTarget:
        return ScriptServicesMovie::kClassTargetMovie;
    default:
        return ScriptServicesMovie::kClassAsimuthMovie;
    }
}

// "CreateMovie"(kind): a movie of camera kind 0 to 3, or the orbit movie for the lost mothership
// (kind 5), in the level's movie manager, and its handle; other kinds make none.
int CreateMovie(lua_State* L)
{
    const int kind = ScriptArgs::Int(L, 1);
    const bool special = kind == ScriptServicesMovie::kMothershipDeadKind;
    MovieManager* movies = Movies();
    if (!movies || ((kind < Movie::kFree || kind > Movie::kAsimuth) && !special))
        return Lua4::ReturnNone(L);
    auto movie = std::make_unique<Movie>(special ? Movie::kAsimuth : kind);
    movie->m_special = special ? 1 : 0;
    const int32_t id = movie->m_id;
    Lua4::AddInstructions(L, static_cast<long long>(sizeof(Movie) / Lua4::kBytesPerInstruction));
    movies->AddMovie(std::move(movie));
    ScriptBase::PushScriptHandle(L, ClassOfKind(kind), UniqID(static_cast<uint32_t>(id)));
    return 1;
}

// "PlayList"(movies): each movie of the list plays after the one before it; the chain ends at
// the first element that is no movie. The first one plays.
int PlayList(lua_State* L)
{
    const int count = Lua4::GetN(L, 1);
    if (count <= 0 || !Lua4::CheckStack(L, 1))
        return Lua4::ReturnNone(L);
    const int top = lua_gettop(L);
    lua_rawgeti(L, 1, 1);
    Movie* first = MovieOf(L, -1, "PlayList");
    lua_settop(L, top);
    if (!first)
        return Lua4::ReturnNone(L);
    Movie* previous = first;
    for (int i = 2; i <= count; ++i)
    {
        lua_rawgeti(L, 1, i);
        Movie* movie = MovieOf(L, -1, "PlayList");
        lua_settop(L, top);
        if (!movie)
            break;
        previous->m_next = movie;
        previous = movie;
    }
    Movies()->PlayMovie(first->m_id);
    return Lua4::ReturnNone(L);
}

// InitMovie(plays [, loop [, start blend]]): with three arguments the second is not read.
int InitMovie(lua_State* L)
{
    if (!HasParams(L, 1, "InitMovie"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "InitMovie");
    if (!movie)
        return Lua4::ReturnNone(L);
    const int count = lua_gettop(L) - 1;
    movie->m_plays = ScriptArgs::Int(L, 2);
    if (count == 2)
        movie->m_loop = ScriptArgs::Int(L, 3);
    else if (count == 3)
        movie->m_startBlend = ScriptArgs::Float(L, 4);
    return Lua4::ReturnNone(L);
}

// Play(): the manager refuses while another movie plays, and never plays the special movie.
int Play(lua_State* L)
{
    if (Movie* movie = MovieOf(L, 1, nullptr))
        Movies()->PlayMovie(movie->m_id);
    return Lua4::ReturnNone(L);
}

// AddPosKey(position, time) or AddPosKey(x, y, z [, time]).
int AddPosKey(lua_State* L)
{
    if (!HasParams(L, 2, "AddPosKey"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "AddPosKey");
    if (!movie)
        return Lua4::ReturnNone(L);
    MoviePositionKey key;
    if (lua_gettop(L) == 3)
    {
        const Vector3 position = ScriptArgs::Vector(L, 2);
        key = {position.x, position.y, position.z, ScriptArgs::Float(L, 3)};
    }
    else
    {
        key = {ScriptArgs::Float(L, 2), ScriptArgs::Float(L, 3), ScriptArgs::Float(L, 4), ScriptArgs::Float(L, 5)};
    }
    AppendKey(L, movie->m_positionKeys, key);
    return Lua4::ReturnNone(L);
}

// AddOrientKey(rotation, time) or AddOrientKey(x, y, z, w [, time]).
int AddOrientKey(lua_State* L)
{
    if (!HasParams(L, 2, "AddOrientKey"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "AddOrientKey");
    if (!movie)
        return Lua4::ReturnNone(L);
    MovieOrientationKey key;
    if (lua_gettop(L) == 3)
    {
        const int top = lua_gettop(L);
        const Vector3 axis = ScriptArgs::Vector(L, 2);
        const float w = static_cast<float>(ScriptBase::GetNumericField2(L, "w", 2));
        lua_settop(L, top);
        key = {axis.x, axis.y, axis.z, w, ScriptArgs::Float(L, 3)};
    }
    else
    {
        key = {ScriptArgs::Float(L, 2), ScriptArgs::Float(L, 3), ScriptArgs::Float(L, 4), ScriptArgs::Float(L, 5),
               ScriptArgs::Float(L, 6)};
    }
    AppendKey(L, movie->m_orientationKeys, key);
    return Lua4::ReturnNone(L);
}

// AddKeys(azimuth, elevation, distance, time), the angles in degrees.
int AddKeys(lua_State* L)
{
    if (!HasParams(L, 4, "AddKeys"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "AddKeys");
    if (!movie)
        return Lua4::ReturnNone(L);
    AppendKey(L, movie->m_orbitKeys,
              {ScriptArgs::Float(L, 2) * kRadiansPerDegree, ScriptArgs::Float(L, 3) * kRadiansPerDegree,
               ScriptArgs::Float(L, 4), ScriptArgs::Float(L, 5)});
    return Lua4::ReturnNone(L);
}

// SetInterpolate(kind): 1 linear, 2 cosine, 3 sine, 4 Hermite; any other keeps the one set.
int SetInterpolate(lua_State* L)
{
    if (!HasParams(L, 1, "SetInterpolate"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "SetInterpolate");
    const int kind = ScriptArgs::Int(L, 2);
    if (movie && kind >= 1 && kind <= 4)
        movie->m_interpolation = kind;
    return Lua4::ReturnNone(L);
}

int SetLength(lua_State* L)
{
    if (!HasParams(L, 1, "SetLength"))
        return Lua4::ReturnNone(L);
    if (Movie* movie = MovieOf(L, 1, "SetLength"))
        movie->m_length = ScriptArgs::Float(L, 2);
    return Lua4::ReturnNone(L);
}

// SetTarget(ship or portal, or a list of them [, follow rockets]).
int SetTarget(lua_State* L)
{
    if (!HasParams(L, 1, "SetTarget"))
        return Lua4::ReturnNone(L);
    Movie* movie = MovieOf(L, 1, "SetTarget");
    if (!movie)
        return Lua4::ReturnNone(L);
    if (ScriptArgs::HasClassTag(L, 2, kScriptClassCarcass) || ScriptArgs::HasClassTag(L, 2, kScriptClassPortal))
    {
        AppendKey(L, movie->m_targets, TargetID(ScriptArgs::HandleID(L, 2)));
    }
    else
    {
        const int count = ScriptArgs::ListCount(L, 2);
        if (count < 0 || !Lua4::CheckStack(L, 1))
            return Lua4::ReturnNone(L);
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, 2, i);
            AppendKey(L, movie->m_targets, TargetID(ScriptArgs::HandleID(L, -1)));
            lua_pop(L, 1);
        }
    }
    if (lua_gettop(L) - 1 == 2)
        movie->m_followRockets = ScriptArgs::Int(L, 3);
    return Lua4::ReturnNone(L);
}

// AttachAction(function) and AttachEscapeScript(function): the chunk calls the global that holds
// the function; a function no global holds leaves the chunk as it was.
int AttachChunk(lua_State* L, const char* method, String Movie::*chunk)
{
    if (lua_gettop(L) != 2)
        return 0;
    const String name = lua_isfunction(L, 2) ? Lua4::GlobalNameOf(L, 2) : String();
    lua_pop(L, 1);
    Movie* movie = MovieOf(L, 1, method);
    if (movie && !name.IsEmpty())
        movie->*chunk = name + "();";
    return Lua4::ReturnNone(L);
}

int AttachAction(lua_State* L)
{
    return AttachChunk(L, "AttachAction", &Movie::m_action);
}

int AttachEscapeScript(lua_State* L)
{
    return AttachChunk(L, "AttachEscapeScript", &Movie::m_escapeScript);
}

// AddScriptKey(function name, time): the global function runs when the movie reaches the time.
int AddScriptKey(lua_State* L)
{
    if (!HasParams(L, 2, "AddScriptKey"))
        return Lua4::ReturnNone(L);
    if (Movie* movie = MovieOf(L, 1, "AddScriptKey"))
        AppendKey(L, movie->m_scriptKeys, {ScriptArgs::Text(L, 2) + "();", ScriptArgs::Float(L, 3), 0});
    return Lua4::ReturnNone(L);
}

// SetFollowRocketParam(azimuth, zenith, distance, hold time, blend, follow factor): the angles in
// degrees; each one given is stored, the others keep their values.
int SetFollowRocketParam(lua_State* L)
{
    Movie* movie = MovieOf(L, 1, "SetFollowRocketParam");
    if (!movie)
        return Lua4::ReturnNone(L);
    float* const params[] = {&movie->m_rocketAzimuthOffset, &movie->m_rocketZenithOffset,
                             &movie->m_rocketDistance,      &movie->m_rocketHoldTime,
                             &movie->m_rocketBlend,         &movie->m_rocketFollowFactor};
    const int given = lua_gettop(L) - 1;
    for (int i = 0; i < 6 && i < given; ++i)
        *params[i] = ScriptArgs::Float(L, i + 2) * (i < 2 ? kRadiansPerDegree : 1.0f);
    return Lua4::ReturnNone(L);
}

void RegisterMethods(lua_State* L, std::initializer_list<ScriptFunction> methods)
{
    for (const ScriptFunction& method : methods)
        ScriptBase::RegisterScriptMethod(L, method.name, method.function);
}

// The methods in the order of every movie class: the key methods are the class's own, and only the
// cameras that look at ships have targets and the rocket chase.
void FillMovie(lua_State* L, std::initializer_list<ScriptFunction> keyMethods, bool targets)
{
    RegisterMethods(L, {{"InitMovie", InitMovie}, {"Play", Play}});
    RegisterMethods(L, keyMethods);
    RegisterMethods(L, {{"SetInterpolate", SetInterpolate}, {"SetLength", SetLength}});
    if (targets)
        RegisterMethods(L, {{"SetTarget", SetTarget}});
    RegisterMethods(L, {{"AttachAction", AttachAction},
                        {"AttachEscapeScript", AttachEscapeScript},
                        {"AddScriptKey", AddScriptKey}});
    if (targets)
        RegisterMethods(L, {{"SetFollowRocketParam", SetFollowRocketParam}});
}

// The free and the map camera fly their own path.
void FillPathMovie(lua_State* L)
{
    FillMovie(L, {{"AddOrientKey", AddOrientKey}, {"AddPosKey", AddPosKey}}, false);
}

void FillTargetMovie(lua_State* L)
{
    FillMovie(L, {{"AddPosKey", AddPosKey}}, true);
}

void FillAsimuthMovie(lua_State* L)
{
    FillMovie(L, {{"AddKeys", AddKeys}}, true);
}
} // namespace MovieApi

void ScriptServicesMovie::RegisterMovieFunctions(lua_State* L)
{
    RegisterScriptFunction("CreateMovie", MovieApi::CreateMovie);
    RegisterScriptFunction("PlayList", MovieApi::PlayList);
    RegisterScriptClass(L, kClassFreeMovie, MovieApi::FillPathMovie);
    RegisterScriptClass(L, kClassTargetMovie, MovieApi::FillTargetMovie);
    RegisterScriptClass(L, kClassAsimuthMovie, MovieApi::FillAsimuthMovie);
    RegisterScriptClass(L, kClassMapMovie, MovieApi::FillPathMovie);
    const struct
    {
        const char* name;
        int32_t value;
    } kConstants[] = {
        {"_FREECAM", Movie::kFree},
        {"_TARGETCAM", Movie::kTarget},
        {"_ASIMUTHCAM", Movie::kAsimuth},
        {"_MAPCAM", Movie::kMap},
        {"_MOTHERSHIPDEAD", kMothershipDeadKind},
        {"_HERMIT", 4},
        {"_LINEAR", 1},
        {"_COSINE", 2},
        {"_SINE", 3},
    };
    for (const auto& constant : kConstants)
        RegisterScriptConstant(L, constant.name, constant.value);
}
