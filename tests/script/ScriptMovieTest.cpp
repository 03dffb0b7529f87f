// The movie functions and methods: each call with good and bad arguments, what
// it logs, the kind of its result and the fields of the level's movies it fills,
// in a level set up by the game with a camera manager but no scene camera.
#include "DispatcherFixture.h"
#include "core/UniqID.h"
#include "engine/LayerManager.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/Movie.h"
#include "game/MovieManager.h"
#include "interface/GameInterface.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"
#include "script/ScriptServicesMovie.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{
// Movies are driven from Lua and then checked through the C++ fields behind their handles. SetUp
// leaves the globals F, T, A and M, one movie per camera kind, and Gone, a handle whose id finds
// nothing. MovieOf and ClassOf lead from a global's name back to the Movie or the script class.
// The movies belong to the level's manager, so the level must be set up before a handle is made
// and released before the managers leave the root.
constexpr float kPi = 3.14159265f;

// Each test starts with four ordinary movies already made, which is why the movie counts below are
// compared with 4.
class ScriptMovieTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        // The managers and the interface are in the root before InitGame runs; TearDown takes them
        // out in the reverse order.
        m_root.Set(std::make_unique<LayerManager>());
        m_root.Set(std::make_unique<GameInterface>());
        m_root.Set(std::make_unique<CameraManager>());
        m_game = m_root.Set(std::make_unique<Game>());
        // The level's set-up makes the movie manager.
        ASSERT_EQ(m_game->InitGame(), 1);
        // Fatal, because MovieOf calls FindMovie on this pointer without a check of its own.
        ASSERT_NE(Movies(), nullptr);
        // One movie of each camera kind, and a free-camera handle whose movie does not exist.
        ASSERT_EQ(Run(R"lua(
            F = CreateMovie(_FREECAM)
            T = CreateMovie(_TARGETCAM)
            A = CreateMovie(_ASIMUTHCAM)
            M = CreateMovie(_MAPCAM)
            function IntroEnded() end
            function IntroSkipped() end
            return 1)lua"),
                  "1");
        // The handle gets the free movie's class, so a lookup through it fails for its id and not
        // for its tag. The id given here is overwritten with -7: with key and value pushed, the
        // handle lies at -3, lua_rawset pops both, and lua_setglobal pops the handle.
        ScriptBase::PushScriptHandle(L(), ScriptServicesMovie::kClassFreeMovie, UniqID());
        lua_pushstring(L(), "id");
        lua_pushnumber(L(), -7);
        lua_rawset(L(), -3);
        lua_setglobal(L(), "Gone");
        // What the set-up logged is left behind the mark, so a test reads just the log of its own
        // calls.
        MarkLog();
    }
    void TearDown() override
    {
        // The level is released while the game, the cameras and the interface are still in the
        // root.
        m_game->ReleaseLevel();
        m_root.Set<Game>(nullptr);
        m_root.Set<CameraManager>(nullptr);
        m_root.Set<GameInterface>(nullptr);
        m_root.Set<LayerManager>(nullptr);
        DispatcherFixture::TearDown();
    }

    // The manager comes from the level's set-up, so this is of use only after InitGame has
    // succeeded.
    MovieManager* Movies() const { return m_game->GetMovieManager(); }
    // The movie of the script global's handle; a movie of no manager when there is none.
    Movie& MovieOf(const char* global)
    {
        lua_getglobal(L(), global);
        const int32_t id = static_cast<int32_t>(ScriptArgs::HandleID(L(), -1));
        lua_pop(L(), 1);
        // The id is read from the handle afresh on each call, so a global that was given a new
        // movie leads to the new one.
        Movie* movie = Movies()->FindMovie(id);
        EXPECT_NE(movie, nullptr) << global;
        // A function returning a reference cannot use a fatal assertion. A failed lookup is
        // recorded above and the caller gets this shared movie, so its field checks go on without
        // a null dereference.
        static Movie none(Movie::kFree);
        return movie ? *movie : none;
    }
    // The script class index of the global's tag; 0 for none.
    int ClassOf(const char* global)
    {
        lua_getglobal(L(), global);
        const int tag = Lua4::Tag(L(), -1);
        lua_pop(L(), 1);
        // The table holds the tag made for each class, so the index is found by searching for the
        // tag. The search starts at 1 because 0 is the answer for no class.
        for (int index = 1; index < kScriptClassCount; ++index)
            if (ScriptClassTable[index] == tag)
                return index;
        return 0;
    }

    Game* m_game = nullptr;
};

TEST_F(ScriptMovieTest, CreateMovieMakesAMovieOfTheKindWithTheHandleOfItsClass)
{
    const struct
    {
        const char* global;
        int32_t kind;
        int classIndex;
    } kinds[] = {
        {"F", Movie::kFree, ScriptServicesMovie::kClassFreeMovie},
        {"T", Movie::kTarget, ScriptServicesMovie::kClassTargetMovie},
        {"A", Movie::kAsimuth, ScriptServicesMovie::kClassAsimuthMovie},
        {"M", Movie::kMap, ScriptServicesMovie::kClassMapMovie},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.global);
        EXPECT_EQ(ClassOf(kind.global), kind.classIndex);
        EXPECT_EQ(MovieOf(kind.global).m_kind, kind.kind);
        // Movies made with the four ordinary kinds are not special; the mothership movie below is
        // the one that sets this flag.
        EXPECT_EQ(MovieOf(kind.global).m_special, 0);
    }
    EXPECT_EQ(Movies()->GetMovieCount(), 4);

    // Kind 5 is the orbit movie for the lost mothership: the manager keeps it apart.
    EXPECT_EQ(Run("Replaced = CreateMovie(5) S = CreateMovie(_MOTHERSHIPDEAD) return tostring(Replaced.id ~= S.id)"), "true");
    // Kind 5 has no class of its own. Its handle is an asimuth one, which is how it comes by
    // AddKeys and SetTarget.
    EXPECT_EQ(ClassOf("S"), ScriptServicesMovie::kClassAsimuthMovie);
    ASSERT_NE(Movies()->GetSpecialMovie(), nullptr);
    // The manager has one place for the special movie. The second CreateMovie fills it again, so
    // the handle in Replaced outlives its movie and a call through it logs "not found!".
    EXPECT_EQ(&MovieOf("S"), Movies()->GetSpecialMovie()) << "the second one replaced the first";
    EXPECT_EQ(Run("return Outcome(Replaced.SetLength, Replaced, 1)"), "none");
    ExpectLogged("not found!");
    EXPECT_EQ(MovieOf("S").m_kind, Movie::kAsimuth);
    EXPECT_EQ(MovieOf("S").m_special, 1);
    EXPECT_EQ(Run("return tostring(S.AddKeys ~= nil and S.SetTarget ~= nil)"), "true");

    // Other kinds make nothing; the result is the argument.
    const CallCase others[] = {
        {"CreateMovie, 4", "", "none"},
        {"CreateMovie, -1", "", "none"},
        {"CreateMovie, 6", "", "none"},
    };
    // 4 is the gap between _ASIMUTHCAM (3) and _MOTHERSHIPDEAD (5), while -1 and 6 lie just
    // outside the known kinds.
    ExpectCalls(others);
    // Still the four from SetUp: neither the special movie nor the refused kinds are counted.
    EXPECT_EQ(Movies()->GetMovieCount(), 4);
}

TEST_F(ScriptMovieTest, MethodsBelongToTheirCameraKind)
{
    const struct
    {
        const char* global;
        const char* methods;
    } classes[] = {
        {"F", "InitMovie Play AddOrientKey AddPosKey SetInterpolate SetLength AttachAction AttachEscapeScript "
              "AddScriptKey"},
        {"M", "InitMovie Play AddOrientKey AddPosKey SetInterpolate SetLength AttachAction AttachEscapeScript "
              "AddScriptKey"},
        {"T", "InitMovie Play AddPosKey SetInterpolate SetLength SetTarget AttachAction AttachEscapeScript "
              "AddScriptKey SetFollowRocketParam"},
        {"A", "InitMovie Play AddKeys SetInterpolate SetLength SetTarget AttachAction AttachEscapeScript "
              "AddScriptKey SetFollowRocketParam"},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.global);
        // The chunk looks up twelve names on the handle and joins those that are not nil. For A
        // this leaves out AddOrientKey and AddPosKey, since an orbit is described by AddKeys
        // instead.
        const std::string names = Run(std::string("local names = {} for _, name in ipairs{'InitMovie', 'Play', "
                                                  "'AddOrientKey', 'AddPosKey', 'AddKeys', 'SetInterpolate', "
                                                  "'SetLength', 'SetTarget', 'AttachAction', "
                                                  "'AttachEscapeScript', 'AddScriptKey', 'SetFollowRocketParam'} "
                                                  "do if ") +
                                      c.global + "[name] then table.insert(names, name) end end " +
                                      "return table.concat(names, ' ')");
        EXPECT_EQ(names, c.methods);
    }

    // A map movie has no SetTarget: the call is the script's own error, and the game goes on.
    lua_settop(L(), 0);
    // DoString is called directly because its status is what is checked here.
    EXPECT_NE(Lua4::DoString(L(), "M:SetTarget({})"), Lua4::kStatusOk);
    EXPECT_NE(NewLog().find("[ScriptError]"), std::string::npos) << NewLog();
    // The same handle is used again, which shows that the failed call harmed neither the Lua state
    // nor the movie.
    EXPECT_EQ(Run("M:SetLength(2) return 1"), "1");
    EXPECT_FLOAT_EQ(MovieOf("M").m_length, 2.0f);
}

TEST_F(ScriptMovieTest, ConstantsAreNumbersKeptOffTheSavedState)
{
    const struct
    {
        const char* name;
        int value;
    } constants[] = {{"_FREECAM", 0}, {"_MAPCAM", 1},  {"_TARGETCAM", 2}, {"_ASIMUTHCAM", 3}, {"_MOTHERSHIPDEAD", 5},
                     {"_LINEAR", 1},  {"_COSINE", 2},  {"_SINE", 3},      {"_HERMIT", 4}};
    for (const auto& constant : constants)
    {
        SCOPED_TRACE(constant.name);
        EXPECT_EQ(Run(std::string("return ") + constant.name), std::to_string(constant.value));
        // A name marked as unsaved is kept out of the saved script state, so a save does not carry
        // these constants.
        EXPECT_TRUE(ScriptBase::IsUnsavedName(String(constant.name)));
    }
}

// Every method's count check and its lookup of a movie that is not there.
TEST_F(ScriptMovieTest, MissingParamsAndMissingMoviesAreLogged)
{
    const std::string kNotFound = "movie by id = -7 not found!";
    // Outcome takes a function followed by its arguments, so a method call is written
    // "F.InitMovie, F" with the self passed by hand. Rows are strings because the messages are
    // joined with kNotFound; the pointers taken from them below live as long as the table.
    const std::string rows[][3] = {
        {"F.InitMovie, F", "Warning! InitMovie has no params!", "none"},
        {"F.InitMovie, Gone, 1", "ScriptServicesMovie::InitMovie() : " + kNotFound, "none"},
        {"F.SetInterpolate, F", "Warning! SetInterpolate has no params!", "none"},
        {"F.SetInterpolate, Gone, 1", "ScriptServicesMovie::SetInterpolate() : " + kNotFound, "none"},
        {"F.SetLength, F", "Warning! SetLength has no params!", "none"},
        {"F.SetLength, Gone, 1", "ScriptServicesMovie::SetLength() : " + kNotFound, "none"},
        {"PlayList, {Gone, F}", "ScriptServicesMovie::PlayList() : " + kNotFound, "none"},
        // These two give the handle: the function is taken off the stack.
        {"F.AttachAction, Gone, IntroEnded", "ScriptServicesMovie::AttachAction() : " + kNotFound, "value"},
        {"F.AttachEscapeScript, Gone, IntroEnded", "ScriptServicesMovie::AttachEscapeScript() : " + kNotFound,
         "value"},
        {"T.SetFollowRocketParam, Gone, 1", "ScriptServicesMovie::SetFollowRocketParam() : " + kNotFound, "none"},
        {"F.AddOrientKey, F, 1", "Warning! AddOrientKey has no params!", "none"},
        {"F.AddOrientKey, Gone, 0, 0, 0, 1, 1", "ScriptServicesMovie::AddOrientKey() : " + kNotFound, "none"},
        {"A.AddKeys, A, 1, 2, 3", "Warning! AddKeys has no params!", "none"},
        {"A.AddKeys, Gone, 1, 2, 3, 4", "ScriptServicesMovie::AddKeys() : " + kNotFound, "none"},
        {"F.AddPosKey, F, 1", "Warning! AddPosKey has no params!", "none"},
        {"F.AddPosKey, Gone, 1, 2, 3", "ScriptServicesMovie::AddPosKey() : " + kNotFound, "none"},
        {"T.SetTarget, T", "Warning! SetTarget has no params!", "none"},
        {"T.SetTarget, Gone, {}", "ScriptServicesMovie::SetTarget() : " + kNotFound, "none"},
        {"F.AddScriptKey, F, 'IntroKey'", "Warning! AddScriptKey has no params!", "none"},
        {"F.AddScriptKey, Gone, 'IntroKey', 1", "ScriptServicesMovie::AddScriptKey() : " + kNotFound, "none"},
        // Play logs nothing; a self that is no handle finds no movie.
        {"F.Play, Gone", "", "none"},
        {"F.SetLength, 5, 1", "ScriptServicesMovie::SetLength() : movie by id = 0 not found!", "none"},
        // AttachAction and AttachEscapeScript take exactly one argument, else give nil.
        {"F.AttachAction, F", "", "nil"},
        {"F.AttachEscapeScript, F, IntroEnded, 2", "", "nil"},
        // SetFollowRocketParam has no count check; PlayList of no list, or of an empty one, does nothing.
        {"T.SetFollowRocketParam, T", "", "none"},
        {"PlayList, F", "", "none"},
        {"PlayList, {}", "", "none"},
        {"PlayList", "", "none"},
    };
    for (const auto& row : rows)
        ExpectCall({row[0].c_str(), row[1].c_str(), row[2].c_str()});
    // The rows above must leave no trace on the real movies. Counts cannot be negative, so a sum
    // of 0 means that each of the five lists is empty.
    for (const char* global : {"F", "T", "A", "M"})
    {
        const Movie& movie = MovieOf(global);
        EXPECT_EQ(movie.m_positionKeys.GetCount() + movie.m_orientationKeys.GetCount() +
                      movie.m_orbitKeys.GetCount() + movie.m_scriptKeys.GetCount() + movie.m_targets.GetCount(),
                  0)
            << global;
    }
    // Neither Play on the missing movie nor the PlayList calls without a usable first movie
    // started anything.
    EXPECT_FALSE(Movies()->IsPlaying());
}

// A handle of another class whose id equals a movie's drives no movie, whichever method it reaches.
TEST_F(ScriptMovieTest, AnotherClassesHandleWithAMoviesIdIsNoMovie)
{
    lua_getglobal(L(), "M");
    // The id is a real one, M's, so the lookups below can fail only because of the handle's class.
    const UniqID movieID(ScriptArgs::HandleID(L(), -1));
    lua_pop(L(), 1);
    const std::string notFound = "movie by id = " + std::to_string(movieID.Get()) + " not found!";
    for (const int classIndex : {kScriptClassCarcass, kScriptClassFlight, kScriptClassGroup, kScriptClassPilot,
                                 kScriptClassTrigger})
    {
        SCOPED_TRACE(classIndex);
        ScriptBase::PushScriptHandle(L(), classIndex, movieID);
        lua_setglobal(L(), "Other");
        // The methods are borrowed from F, since a handle of another class need not have them;
        // this way the foreign self still reaches the movie code.
        const std::string rows[][2] = {
            {"F.InitMovie, Other, 3", "ScriptServicesMovie::InitMovie() : " + notFound},
            {"F.SetLength, Other, 9", "ScriptServicesMovie::SetLength() : " + notFound},
            {"F.AddPosKey, Other, 1, 2, 3, 4", "ScriptServicesMovie::AddPosKey() : " + notFound},
            {"F.AddScriptKey, Other, 'IntroKey', 1", "ScriptServicesMovie::AddScriptKey() : " + notFound},
            {"PlayList, {Other}", "ScriptServicesMovie::PlayList() : " + notFound},
            {"F.Play, Other", ""},
        };
        for (const auto& row : rows)
            ExpectCall({row[0].c_str(), row[1].c_str(), "none"});
        // Kept out of the rows because AttachAction gives back the handle even when no movie is
        // found, so its kind is "value" and not "none".
        EXPECT_EQ(Run("return Outcome(F.AttachAction, Other, IntroEnded)"), "value");
        // M is the movie a lookup by id alone would have changed. It is checked in each pass, so a
        // failure names the class that got through.
        const Movie& movie = MovieOf("M");
        EXPECT_EQ(movie.m_plays, 0);
        EXPECT_EQ(movie.m_length, 0.0f);
        EXPECT_EQ(movie.m_positionKeys.GetCount() + movie.m_scriptKeys.GetCount(), 0);
        EXPECT_TRUE(movie.m_action.IsEmpty());
        EXPECT_FALSE(Movies()->IsPlaying());
    }
}

TEST_F(ScriptMovieTest, TheFreeMovieTakesItsTracksTimingAndChunks)
{
    // The calls run in order on one movie, so later rows test against what earlier ones stored:
    // _COSINE is set first, and the kinds 0 and 5 must then leave it alone.
    const CallCase calls[] = {
        {"F.InitMovie, F, 1", "", "none"},
        {"F.AddPosKey, F, Vector3(1, 2, 3), 1.5", "", "none"},
        // Three numbers and no time: a key at 0.
        {"F.AddPosKey, F, 4, 5, 6", "", "none"},
        {"F.AddPosKey, F, 7, 8, 9, 2", "", "none"},
        {"F.AddOrientKey, F, Quaternion(0.5, 0.5, 0.5, 0.5), 1", "", "none"},
        {"F.AddOrientKey, F, 0.1, 0.2, 0.3, 0.4", "", "none"},
        // A rotation lacking "w" reads it as 0, as every field reader does.
        {"F.AddOrientKey, F, {x = 1, y = 0, z = 0}, 3", "Error into ScriptBase::GetNumericField2\n", "none"},
        {"F.SetInterpolate, F, _COSINE", "", "none"},
        // Kinds outside 1 to 4 keep the one set.
        {"F.SetInterpolate, F, 0", "", "none"},
        {"F.SetInterpolate, F, 5", "", "none"},
        {"F.SetLength, F, 3", "", "none"},
        {"F.AddScriptKey, F, 'IntroKey', 1.5", "", "none"},
        {"F.AttachAction, F, IntroEnded", "", "value"},
        {"F.AttachEscapeScript, F, IntroSkipped", "", "value"},
        // A function no global holds, or no function at all, leaves the chunk as it was.
        {"F.AttachAction, F, function() end", "", "value"},
        {"F.AttachEscapeScript, F, 'IntroEnded'", "", "value"},
    };
    ExpectCalls(calls);
    const Movie& movie = MovieOf("F");
    // The count is InitMovie's first argument; the calls after it do not change it.
    EXPECT_EQ(movie.m_plays, 1);
    EXPECT_EQ(movie.m_loop, 1) << "the default holds";
    EXPECT_EQ(movie.m_interpolation, 2);
    EXPECT_FLOAT_EQ(movie.m_length, 3.0f);
    ASSERT_EQ(movie.m_positionKeys.GetCount(), 3);
    // Keys stay in the order of the calls and are not sorted by time: the seconds here run 1.5, 0,
    // 2.
    const float positions[][4] = {{1, 2, 3, 1.5f}, {4, 5, 6, 0}, {7, 8, 9, 2}};
    for (int i = 0; i < 3; ++i)
    {
        const MoviePositionKey& key = movie.m_positionKeys[i];
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((std::array{key.x, key.y, key.z, key.seconds}),
                  (std::array{positions[i][0], positions[i][1], positions[i][2], positions[i][3]}))
            << i;
    }
    ASSERT_EQ(movie.m_orientationKeys.GetCount(), 3);
    // The second key was given no time and gets 0. The third had no "w", so its rotation is 1, 0,
    // 0, 0, and its time of 3 is still read.
    const float rotations[][5] = {{0.5f, 0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.2f, 0.3f, 0.4f, 0}, {1, 0, 0, 0, 3}};
    for (int i = 0; i < 3; ++i)
    {
        const MovieOrientationKey& key = movie.m_orientationKeys[i];
        EXPECT_EQ((std::array{key.x, key.y, key.z, key.w, key.seconds}),
                  (std::array{rotations[i][0], rotations[i][1], rotations[i][2], rotations[i][3], rotations[i][4]}))
            << i;
    }
    ASSERT_EQ(movie.m_scriptKeys.GetCount(), 1);
    // The name becomes a chunk that calls it. SetUp defines no IntroKey and nothing is logged, so
    // the name is not checked when the key is added.
    EXPECT_STREQ(movie.m_scriptKeys[0].chunk.c_str(), "IntroKey();");
    EXPECT_FLOAT_EQ(movie.m_scriptKeys[0].seconds, 1.5f);
    // Adding a key does not run it; the movie has not been played yet.
    EXPECT_EQ(movie.m_scriptKeys[0].fired, 0);
    // AttachAction is handed a function, not a name, and stores a call to the global that holds
    // it. The later call with an unnamed function has left this text in place.
    EXPECT_STREQ(movie.m_action.c_str(), "IntroEnded();");
    EXPECT_STREQ(movie.m_escapeScript.c_str(), "IntroSkipped();");

    // InitMovie's second argument is the loop flag; with three, the second is not read and the
    // third is the camera's blend into the movie.
    EXPECT_EQ(Run("F:InitMovie(2, 0) return 1"), "1");
    EXPECT_EQ((std::array{movie.m_plays, movie.m_loop}), (std::array{2, 0}));
    EXPECT_EQ(Run("F:InitMovie(3, 1, 0.5) return 1"), "1");
    // The loop stays 0 although the call passes 1 as its second argument, because that call has
    // three arguments.
    EXPECT_EQ((std::array{movie.m_plays, movie.m_loop}), (std::array{3, 0}));
    EXPECT_FLOAT_EQ(movie.m_startBlend, 0.5f);
}

TEST_F(ScriptMovieTest, OrbitKeysTargetsAndRocketParameters)
{
    // A portal's handle is a target by its tag; anything else is read as a list of handles.
    const uint32_t shipId = UniqID::Next().Get();
    // Both ids are drawn from the counter without making an object, so they count as given out.
    const uint32_t otherId = UniqID::Next().Get();
    ScriptBase::PushScriptHandle(L(), kScriptClassPortal, UniqID(shipId));
    lua_setglobal(L(), "Gate");
    // The id is known only at run time, so it goes to the script as a global that the list in the
    // table can name.
    lua_pushnumber(L(), otherId);
    lua_setglobal(L(), "OtherId");
    // Taken after both ids were drawn, so a later difference can come only from the calls. The id
    // 4e9 in the list is the one that would push the counter far ahead.
    const uint32_t counter = UniqID::GetCounter();
    const CallCase calls[] = {
        {"A.AddKeys, A, 90, -45, 100, 2", "", "none"},
        {"A.SetTarget, A, Gate", "", "none"},
        {"A.SetTarget, A, {{id = OtherId}, 'text', {id = 4e9}}, 1", "", "none"},
        {"A.SetFollowRocketParam, A, 180, 90", "", "none"},
    };
    ExpectCalls(calls);
    EXPECT_EQ(UniqID::GetCounter(), counter) << "an id read from a script leaves the counter";
    const Movie& movie = MovieOf("A");
    ASSERT_EQ(movie.m_orbitKeys.GetCount(), 1);
    // Scripts give angles in degrees and the movie keeps radians: 90 becomes pi/2 and -45 becomes
    // -pi/4. Distance and time are stored as given.
    EXPECT_FLOAT_EQ(movie.m_orbitKeys[0].azimuth, kPi / 2);
    EXPECT_FLOAT_EQ(movie.m_orbitKeys[0].zenith, -kPi / 4);
    EXPECT_FLOAT_EQ(movie.m_orbitKeys[0].distance, 100.0f);
    EXPECT_FLOAT_EQ(movie.m_orbitKeys[0].seconds, 2.0f);
    // SetTarget adds to the list and does not replace it: one target from Gate and three from the
    // second call. The text and the unknown id keep their places in the list.
    ASSERT_EQ(movie.m_targets.GetCount(), 4);
    // Ids that name no object stay 0.
    EXPECT_EQ((std::array{movie.m_targets[0].Get(), movie.m_targets[1].Get(), movie.m_targets[2].Get(),
                          movie.m_targets[3].Get()}),
              (std::array{shipId, otherId, 0u, 0u}));
    // This is SetTarget's third argument, the 1 after the list in the second call.
    EXPECT_EQ(movie.m_followRockets, 1);
    EXPECT_FLOAT_EQ(movie.m_rocketAzimuthOffset, kPi);
    EXPECT_FLOAT_EQ(movie.m_rocketZenithOffset, kPi / 2);
    EXPECT_EQ((std::array{movie.m_rocketDistance, movie.m_rocketHoldTime, movie.m_rocketBlend,
                          movie.m_rocketFollowFactor}),
              (std::array{5.0f, 0.5f, 0.3f, 1.0f}))
        << "parameters not given keep their values";
    EXPECT_EQ(Run("A:SetFollowRocketParam(0, 0, 8, 2, 1, 0.5) return 1"), "1");
    // A zero that is given counts as a value: both offsets go from pi and pi/2 back to 0, while
    // the earlier call with two angles left the other four fields alone.
    EXPECT_EQ((std::array{movie.m_rocketAzimuthOffset, movie.m_rocketZenithOffset, movie.m_rocketDistance,
                          movie.m_rocketHoldTime, movie.m_rocketBlend, movie.m_rocketFollowFactor}),
              (std::array{0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 0.5f}));
}

// A list's size comes from the script; past 4,096 entries it is refused whole.
TEST_F(ScriptMovieTest, ATargetListOfMoreThan4096EntriesIsRefused)
{
    // 4096 is the largest size still taken. The entries may all be the same handle, since repeated
    // targets are not merged.
    ASSERT_EQ(Run("Big = {} for i = 1, 4096 do Big[i] = F end return 1"), "1");
    // The second row grows the list to 4097 inside a function, because an assignment cannot stand
    // among call arguments. The third has no entries and only claims a size through "n", which is
    // enough to be refused.
    const CallCase calls[] = {
        {"T.SetTarget, T, Big, 1", "", "none"},
        {"T.SetTarget, T, (function() Big[4097] = F return Big end)(), 0",
         "(ERROR) [ScriptSystem] list of 4097 entries refused\n", "none"},
        {"T.SetTarget, T, {n = 1e9}", "(ERROR) [ScriptSystem] list of 1000000000 entries refused\n", "none"},
    };
    ExpectCalls(calls);
    const Movie& movie = MovieOf("T");
    // The first row's entries are all there, and the two refused lists added nothing.
    EXPECT_EQ(movie.m_targets.GetCount(), 4096);
    // The refused call passed 0 as its flag, so a 1 here shows that the flag was not taken from it
    // either.
    EXPECT_EQ(movie.m_followRockets, 1) << "a refused list stores nothing";
}

TEST_F(ScriptMovieTest, PlayAndPlayListStartTheMovieThroughTheManager)
{
    // The special movie is the interface's to play.
    EXPECT_EQ(Run("S = CreateMovie(_MOTHERSHIPDEAD) S:AddKeys(0, 0, 10, 1) S:Play() return 1"), "1");
    // The special movie had a key and was told to play, yet the manager stays idle.
    EXPECT_FALSE(Movies()->IsPlaying());

    // Each movie gets a play count, a position key and a length before the list is played, so the
    // chain is made of movies that have something to show.
    ASSERT_EQ(Run(R"lua(
        B = CreateMovie(_FREECAM)
        C = CreateMovie(_FREECAM)
        for _, movie in ipairs{F, B, C} do movie:InitMovie(1) movie:AddPosKey(0, 0, 0, 0) movie:SetLength(1) end
        PlayList({F, B, C})
        return 1)lua"),
              "1");
    ASSERT_TRUE(Movies()->IsPlaying());
    EXPECT_EQ(Movies()->GetCurrentMovie(), &MovieOf("F"));
    // PlayList starts the first movie and links each one to the next through m_next; a null link
    // ends the chain.
    EXPECT_EQ(MovieOf("F").m_next, &MovieOf("B"));
    EXPECT_EQ(MovieOf("B").m_next, &MovieOf("C"));
    EXPECT_EQ(MovieOf("C").m_next, nullptr);
    // The manager plays one movie at a time.
    EXPECT_EQ(Run("B:Play() return 1"), "1");
    // B:Play() came while F was running and was ignored; it neither replaced F nor stopped it.
    EXPECT_EQ(Movies()->GetCurrentMovie(), &MovieOf("F"));

    // A chain ends at its first element that is no movie, logged with its id.
    MarkLog();
    EXPECT_EQ(Run("D = CreateMovie(_FREECAM) PlayList({D, C, Gone, B}) return 1"), "1");
    ExpectLogged("ScriptServicesMovie::PlayList() : movie by id = -7 not found!");
    EXPECT_EQ(MovieOf("D").m_next, &MovieOf("C"));
    // The list was D, C, Gone, B. D is linked to C, then Gone ends the chain, so B is never linked
    // behind C.
    EXPECT_EQ(MovieOf("C").m_next, nullptr);
}
} // namespace
