/*
 * Plays short scripted camera movies through a real movie manager and checks what they do to the
 * camera, the game's speed, the interface's modes and the script log. The fixture puts the
 * managers a movie touches into the root, and each test adds movies, starts one by its id and
 * steps time by hand in ticks of 0.1 s. Movie scripts append letters to the script variable Log,
 * so one string shows which scripts ran and in what order. The key array that holds a movie's
 * records is tested first, without the fixture.
 */
#include "game/MovieManager.h"

#include "CameraFixture.h"
#include "KindStubs.h"

#include "core/Console.h"
#include "effects/CinemaBar.h"
#include "effects/FlashFX.h"
#include "engine/Camera.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "script/ScriptBase.h"
#include "script/ScriptDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
TEST(MovieKeyArray, GrowsByWholeStepsOfThirtyTwoAndKeepsItsRecords)
{
    MovieKeyArray<MovieScriptKey> keys;
    // Capacity is the count rounded up to a multiple of 32: 33 records need two steps, so 64, and
    // 100 need four, so 128.
    const struct
    {
        int32_t count;
        int32_t capacity;
    } steps[] = {{1, 32}, {32, 32}, {33, 64}, {100, 128}};
    for (const auto& step : steps)
    {
        // The array is carried over from step to step, so each record's text equals its index.
        // That lets the checks after the loop show that the first record survived every growth.
        while (keys.GetCount() < step.count)
            keys.Append({String(std::to_string(keys.GetCount()).c_str()), 0.0f, 0});
        EXPECT_EQ(keys.GetCapacity(), step.capacity) << step.count;
    }
    EXPECT_STREQ(keys[0].chunk.c_str(), "0");
    EXPECT_STREQ(keys[99].chunk.c_str(), "99");
}

// The cameras, the game's speed, the interface's modes and the scripts, stepped a tick at a time.
class MovieManagerTest : public CameraFixture
{
protected:
    // The movie manager is made last, when the game, interface, scripts and cameras it works with
    // are already in the root.
    void SetUp() override
    {
        CameraFixture::SetUp();
        g_Root->Set(std::make_unique<Console>());
        m_game = g_Root->Set(std::make_unique<Game>());
        m_face = g_Root->Set(std::make_unique<GameInterface>());
        // A mode can be pushed only by a kind that has a creator; stub modes are enough here, as
        // the tests look only at kinds and counts.
        for (const int32_t kind : {kModeMovie, kModeConsole})
            m_face->GetModes().SetCreator(kind, [kind] { return std::make_unique<KindMode>(kind); });
        g_Root->Set(std::make_unique<ScriptDispatcher>());
        m_cameras = g_Root->Set(std::make_unique<CameraManager>());
        m_cameras->SetCamera(&m_camera);
        m_camera.SetPosition(Vector3{5.0f, 6.0f, 7.0f});
        auto player = CameraManager::CreateFreeController(Vector3{5.0f, 6.0f, 7.0f}, Quaternion());
        // The address is taken before ownership moves to the camera manager. Tests compare it with
        // the current controller to see whether the player's camera is in charge.
        m_player = player.get();
        m_cameras->AttachController(std::move(player), 0.0f);
        m_movies = std::make_unique<MovieManager>();
        // Log must be a string before any key runs, because the keys concatenate to it and Lua
        // raises an error on a nil operand.
        ASSERT_TRUE(ScriptBase::ExecuteChunk("Log = '' return 1"));
    }
    // Takes things down in the reverse of their set-up: the movie manager goes while the managers
    // it uses still exist, and the camera manager lets go of m_camera, which belongs to the
    // fixture.
    void TearDown() override
    {
        m_movies.reset();
        m_cameras->SetCamera(nullptr);
        m_face->GetModes().Clear();
        g_Root->Set(std::unique_ptr<CameraManager>());
        g_Root->Set(std::unique_ptr<ScriptDispatcher>());
        g_Root->Set(std::unique_ptr<GameInterface>());
        g_Root->Set(std::unique_ptr<Game>());
        CameraFixture::TearDown();
    }
    // A free movie of one second through two points, played once, whose keys append to Log.
    Movie& AddMovie(int32_t kind = Movie::kFree, const char* letter = "a")
    {
        auto movie = std::make_unique<Movie>(kind);
        movie->m_positionKeys.Append({0.0f, 0.0f, 0.0f, 0.0f});
        movie->m_positionKeys.Append({10.0f, 0.0f, 0.0f, 1.0f});
        movie->m_length = 1.0f;
        movie->m_plays = 1;
        movie->m_scriptKeys.Append({String("Log = Log .. '") + letter + "'", 0.0f, 0});
        // Different letters for the action and the escape script tell a movie that ran out ('E')
        // from one that was stopped ('X').
        movie->m_action = "Log = Log .. 'E'";
        movie->m_escapeScript = "Log = Log .. 'X'";
        Movie& added = *movie;
        m_movies->AddMovie(std::move(movie));
        return added;
    }
    // One game tick: the layers (the manager, its fade and letterbox), then the camera.
    void Tick()
    {
        RunTick();
        Layers().UpdatePass1(0.1f);
        Layers().UpdatePass2(0.1f);
        Layers().UpdatePass3(0.1f);
        m_cameras->Update(0.1f);
    }
    // Ticks until the manager goes idle; the number of ticks, or -1 after ten seconds.
    int RunToEnd()
    {
        // The limit of 100 ticks of 0.1 s turns a movie that never ends into a failed check
        // instead of a hanging test.
        for (int ticks = 1; ticks <= 100; ++ticks)
        {
            Tick();
            if (!m_movies->IsActive())
                return ticks;
        }
        return -1;
    }
    static bool LogIs(const std::string& text)
    {
        // The comparison is made inside the script, and its result becomes the chunk's. The text
        // is pasted between single quotes, so it must not contain one.
        return ScriptBase::ExecuteChunk(("return Log == '" + text + "'").c_str());
    }

    Camera m_camera;
    // The raw pointers here are borrowed: the root or the camera manager owns the objects.
    Game* m_game = nullptr;
    GameInterface* m_face = nullptr;
    CameraManager* m_cameras = nullptr;
    CameraController* m_player = nullptr;
    std::unique_ptr<MovieManager> m_movies;
};

TEST_F(MovieManagerTest, AMissionMovieTakesTheCameraRunsItsKeysAndFadesOutBeforeItsAction)
{
    Movie& movie = AddMovie();
    // The later key is put first in the array on purpose. After seven ticks, about 0.7 s, both are
    // due, and "acb" shows that 'c' at 0.2 s ran before 'b' at 0.5 s.
    movie.m_scriptKeys.Append({String("Log = Log .. 'b'"), 0.5f, 0});
    movie.m_scriptKeys.Append({String("Log = Log .. 'c'"), 0.2f, 0});
    m_game->SetTimeSpeed(2);
    ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
    EXPECT_EQ(m_movies->PlayMovie(movie.m_id), 0) << "one movie at a time";
    EXPECT_NE(m_cameras->GetController(), m_player);
    EXPECT_EQ(m_face->GetModes().GetTopKind(), kModeMovie);
    EXPECT_EQ(m_game->GetTimeSpeed(), 1);
    ASSERT_NE(m_movies->GetLetterbox(), nullptr);
    EXPECT_EQ(m_movies->GetLetterbox()->GetState(), CinemaBar::kSlideIn);

    Tick();
    EXPECT_TRUE(LogIs("a")) << "a key at 0 s runs on the first update";
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_TRUE(LogIs("acb")) << "in array order once due, each once";
    EXPECT_EQ(movie.m_scriptKeys[1].fired, 1);

    // The path ends after a second; the fade then darkens the screen before the movie ends.
    const int ticks = RunToEnd();
    // Seven ticks of the one-second path are already spent, leaving about three. More than four
    // therefore means the fade took time of its own, and fewer than twelve that it stayed short.
    EXPECT_GT(ticks, 4);
    EXPECT_LT(ticks, 12);
    EXPECT_TRUE(LogIs("acbE"));
    EXPECT_EQ(m_cameras->GetController(), m_player) << "the player's camera comes back";
    EXPECT_EQ(m_face->GetModes().GetCount(), 0);
    EXPECT_EQ(m_game->GetTimeSpeed(), 2);
    EXPECT_EQ(m_movies->GetLetterbox(), nullptr) << "the bars slide out on their own";
    EXPECT_NE(m_movies->GetFade().GetStage(), FlashFX::kWaiting) << "and the picture fades back in";
}

// An unknown id, a map movie and an unknown kind are all refused with 0, and a refusal must leave
// no half-made change: no mode pushed, no camera swapped.
TEST_F(MovieManagerTest, RefusedMoviesLeaveThePlayersCameraAndTheManagerIdle)
{
    const Movie& map = AddMovie(Movie::kMap);
    const Movie& odd = AddMovie(7);
    EXPECT_EQ(m_movies->PlayMovie(12345678), 0);
    for (const Movie* movie : {&map, &odd})
    {
        EXPECT_EQ(m_movies->PlayMovie(movie->m_id), 0) << movie->m_kind;
        EXPECT_FALSE(m_movies->IsActive());
        EXPECT_FALSE(m_movies->IsPlaying());
        EXPECT_EQ(m_cameras->GetController(), m_player);
        EXPECT_EQ(m_face->GetModes().GetCount(), 0);
    }
}

TEST_F(MovieManagerTest, APausedGameStaysPausedAndRunsAtNormalSpeedAfterwards)
{
    const Movie& movie = AddMovie();
    m_game->SetTimeSpeed(0);
    ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
    EXPECT_TRUE(m_game->IsPaused());
    ASSERT_GT(RunToEnd(), 0);
    // Unlike a speed of 2, which is restored after a movie, a pause is not: the speed comes back
    // as 1.
    EXPECT_EQ(m_game->GetTimeSpeed(), 1);
}

TEST_F(MovieManagerTest, AStoppedMovieRunsItsEscapeScriptAndTheConsoleStaysOnTop)
{
    Movie& movie = AddMovie();
    // With 0 plays the movie repeats without end, so RunToEnd can succeed only because of the
    // stop.
    movie.m_plays = 0;
    ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
    Tick();
    ASSERT_TRUE(m_face->GetModes().Push(kModeConsole));
    m_movies->StopMovie();
    ASSERT_GT(RunToEnd(), 0) << "an endless movie ends when stopped";
    // The escape script runs in place of the action, so there is no 'E'.
    EXPECT_TRUE(LogIs("aX"));
    EXPECT_EQ(m_face->GetModes().GetCount(), 1);
    EXPECT_EQ(m_face->GetModes().GetTopKind(), kModeConsole);
}

TEST_F(MovieManagerTest, AMovieThatEndsUnderAMessageBoxStillLosesItsMode)
{
    InterfaceModeStack& modes = m_face->GetModes();
    // The fixture registers only the movie and console modes, so the box needs a creator before it
    // can be pushed.
    modes.SetCreator(kModeModalWindow, [] { return std::make_unique<KindMode>(kModeModalWindow); });
    Movie& movie = AddMovie();
    ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
    ASSERT_TRUE(modes.Push(kModeModalWindow));
    ASSERT_GT(RunToEnd(), 0);
    // The box stays; the movie's mode under it goes with the next dispatch.
    modes.HandleInput(0.1f);
    EXPECT_EQ(modes.GetCount(), 1);
    EXPECT_EQ(modes.GetTopKind(), kModeModalWindow);
}

TEST_F(MovieManagerTest, MenuMoviesKeepTheirCameraWithoutBarsModeOrFade)
{
    m_movies->SetMode(MovieManager::kMenuMovies);
    const Movie& movie = AddMovie();
    ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
    EXPECT_EQ(m_movies->GetLetterbox(), nullptr);
    EXPECT_EQ(m_face->GetModes().GetCount(), 0);
    // The shot ends with its path, and the movie with the next update, without a fade.
    int ticks = 0;
    // Stops at the tick where the path ends, to catch the manager still active; exactly one more
    // tick must then finish the movie.
    while (m_cameras->IsPlayingPath() && ticks < 100)
    {
        Tick();
        ++ticks;
    }
    EXPECT_TRUE(m_movies->IsActive());
    Tick();
    EXPECT_FALSE(m_movies->IsActive());
    EXPECT_TRUE(LogIs("aE"));
    EXPECT_EQ(m_movies->GetFade().GetStage(), FlashFX::kWaiting);
    EXPECT_NE(m_cameras->GetController(), m_player) << "the menu's camera is not swapped back";
}

TEST_F(MovieManagerTest, APlayListPlaysEachMovieOnceAndForgetsItsLinks)
{
    Movie& first = AddMovie(Movie::kFree, "1");
    Movie& second = AddMovie(Movie::kFree, "2");
    Movie& third = AddMovie(Movie::kFree, "3");
    first.m_next = &second;
    second.m_next = &third;
    ASSERT_EQ(m_movies->PlayMovie(first.m_id), 1);
    ASSERT_GT(RunToEnd(), 0);
    // Each movie has an action that would log 'E'; a single one at the end shows that the first
    // two were passed over.
    EXPECT_TRUE(LogIs("123E")) << "the last movie's action ends the list";
    EXPECT_EQ(first.m_next, nullptr);
    EXPECT_EQ(second.m_next, nullptr);
    EXPECT_EQ(m_cameras->GetController(), m_player);
}

TEST_F(MovieManagerTest, AMovieWithoutItsShipHoldsTheCameraForItsLength)
{
    for (const int32_t kind : {Movie::kTarget, Movie::kAsimuth})
    {
        Movie& movie = AddMovie(kind);
        // An id beyond the counter belongs to no object yet, so the movie's target cannot be
        // found.
        movie.m_targets.Append(UniqID(UniqID::GetCounter() + 100));
        movie.m_orbitKeys.Append({1.0f, 0.5f, 30.0f, 0.0f});
        // Both kinds share one fixture, so the log is emptied or the second would read "aEaE".
        ASSERT_TRUE(ScriptBase::ExecuteChunk("Log = '' return 1"));
        ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1) << kind;
        ASSERT_NE(m_cameras->GetController(), nullptr);
        EXPECT_EQ(m_cameras->GetController()->GetType(), CameraController::kFree);
        for (int i = 0; i < 5; ++i)
            Tick();
        // 5 is the x that SetUp gave the camera; the movie's own path would have moved it between
        // 0 and 10.
        EXPECT_NEAR(m_camera.GetLocalTransform().position.x, 5.0f, 1e-4f) << "the camera stays where it was";
        EXPECT_TRUE(m_movies->IsActive());
        ASSERT_GT(RunToEnd(), 0);
        EXPECT_TRUE(LogIs("aE")) << kind;
    }
}

// A rocket counts as followed only when three conditions hold together: a movie is playing, it
// follows rockets, and the launcher is among its targets. Each of the first three cases breaks one
// of them.
TEST_F(MovieManagerTest, ALaunchedRocketIsChasedOnlyFromAFilmedShipWhileAMovieFollowsRockets)
{
    const UniqID filmed(UniqID::GetCounter() + 100);
    const UniqID other(UniqID::GetCounter() + 101);
    auto* rocket = new GameObject();
    const struct
    {
        const char* what;
        bool play;
        int32_t followRockets;
        UniqID launcher;
        int32_t followed;
    } cases[] = {
        {"no movie playing", false, 1, filmed, 0},
        {"a movie that follows no rockets", true, 0, filmed, 0},
        {"another ship's rocket", true, 1, other, 0},
        {"the filmed ship's rocket", true, 1, filmed, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Movie& movie = AddMovie(Movie::kTarget);
        movie.m_targets.Append(filmed);
        movie.m_followRockets = c.followRockets;
        if (c.play)
        {
            ASSERT_EQ(m_movies->PlayMovie(movie.m_id), 1);
        }
        m_movies->OfferRocket(rocket, c.launcher);
        EXPECT_EQ(movie.m_rocketFollowed, c.followed);
        // Ends the movie at once, without waiting for its fade, because the next case's PlayMovie
        // would be refused while one is active.
        m_movies->EndNow();
    }
    rocket->Kill();
}
} // namespace
