#pragma once
// Plays the level's scripted movies: takes the camera from the player, builds
// the controller that fits the movie's kind with its camera path, runs the
// movie's script keys on time, shows the letterbox, holds normal game speed,
// and at the end fades to black, gives the camera back and runs the movie's
// action (or, when the player stopped it, its escape script). It can switch to a
// chase camera on a rocket that a filmed ship launches.

#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "engine/LayerItem.h"
#include "game/Movie.h"

#include <cstdint>
#include <memory>

class AsimuthCameraController;
class CameraController;
class CameraTarget;
class CinemaBar;
class FlashFX;
class GameObject;

class MovieManager final : public LayerItem
{
public:
    enum Mode : int32_t
    {
        kMenuMovies = 0,
        kMissionMovies = 1,
    };

    // In "LAYER_OBJECTS", mission mode, with an idle fade to black.
    MovieManager();
    // Deletes the movies, the letterbox and the fade, lets go of the rocket and deletes a held
    // player controller.
    ~MovieManager() override;

    // Mission movies show the letterbox and fade out; menu movies do neither.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    // A special movie replaces the earlier one; any other joins the list.
    void AddMovie(std::unique_ptr<Movie> movie);
    // The special movie of that id, else the first listed movie with it; null when none.
    Movie* FindMovie(int32_t id) const;
    Movie* FindInList(int32_t id) const;
    // The listed movies, the special one aside.
    int32_t GetMovieCount() const { return m_movies.GetCount(); }
    // Starts the listed movie of that id; 0 while a movie plays, for an unknown id, or when no
    // camera can be built for it.
    int32_t PlayMovie(int32_t id);
    // Mission mode fades out and ends with the escape script; menu mode lets the shot run on
    // while another movie may start.
    void StopMovie();
    // The mission's exit: a playing movie ends at once.
    void EndNow();
    // Holds or resumes the movie and the camera.
    void SetPaused(bool paused);
    bool IsPlaying() const { return m_playing != 0; }
    bool IsActive() const { return m_active != 0; }
    Movie* GetCurrentMovie() const { return m_current; }
    Movie* GetSpecialMovie() const { return m_special.get(); }
    CinemaBar* GetLetterbox() const { return m_letterbox; }
    FlashFX& GetFade() const { return *m_fade; }
    // The launcher's call after a launch from a filmed ship: the camera chases the rocket.
    void StartFollowRocket(GameObject* rocket);
    // A rocket the ship of that id launched: chased when the playing movie follows rockets, has
    // followed none yet and films that ship.
    void OfferRocket(GameObject* rocket, const UniqID& ship);

    // Once per tick.
    void Update(float step);

    // An orbit around the target along the movie's orbit keys, its path set up with the movie's
    // timing; the movie must have a key.
    static std::unique_ptr<AsimuthCameraController> BuildOrbitCamera(const Movie& movie,
                                                                     std::unique_ptr<CameraTarget> target);
    void UpdatePass2(float step) override { Update(step); }

private:
    bool StartMovieCamera(Movie* movie);
    std::unique_ptr<CameraController> BuildCamera(Movie& movie);
    std::unique_ptr<CameraController> BuildFreeCamera(Movie& movie);
    std::unique_ptr<CameraController> BuildTargetCamera(Movie& movie);
    std::unique_ptr<CameraController> BuildAsimuthCamera(Movie& movie);
    // The camera of a movie whose target or orbit cannot be built: a free controller that holds
    // the camera's pose over the movie's length.
    std::unique_ptr<CameraController> BuildStillCamera(Movie& movie);
    void ShowLetterbox();
    void RunScriptKeys(float step);
    bool IsShotRunning() const;
    // Starts the fade when it is not running; true once the screen is black.
    bool FadeToBlack();
    void EndMovie();
    void RestorePlayerController();

    int32_t m_mode = kMissionMovies;
    std::unique_ptr<CameraController> m_savedController;
    IndexedList<Movie> m_movies;
    int32_t m_playing = 0;
    int32_t m_stopRequested = 0;
    // Owned until it slides out; then its layer deletes it.
    CinemaBar* m_letterbox = nullptr;
    Movie* m_current = nullptr;
    float m_time = 0.0f;
    int32_t m_savedSpeed = 1;
    int32_t m_active = 0;
    int32_t m_letterboxEnabled = 1;
    std::unique_ptr<FlashFX> m_fade;
    GameObjectRef m_followedRocket;
    int32_t m_followingRocket = 0;
    float m_rocketLostTime = 0.0f;
    int32_t m_paused = 0;
    std::unique_ptr<Movie> m_special;
};
