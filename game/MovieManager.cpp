/*
 * A small state machine that Update drives tick by tick. PlayMovie puts the player's camera
 * controller and the game speed aside, attaches a controller built for the movie's kind and raises
 * m_playing and m_active. Update then runs script keys, waits while IsShotRunning holds, and
 * either moves on to the linked next movie or fades and calls EndMovie, which gives back what
 * PlayMovie took. The two flags differ: m_playing makes PlayMovie refuse a new movie, m_active
 * gives Update work to do.
 */
#include "game/MovieManager.h"

#include "core/Color.h"
#include "core/Log.h"
#include "core/TimeManager.h"
#include "effects/CinemaBar.h"
#include "effects/FlashFX.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "game/CameraController.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "game/KeyTrack.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "script/ScriptBase.h"
#include "script/ScriptDispatcher.h"
#include "ships/hulls/BaseCarcass.h"

int32_t Movie::s_nextId = 0;

// Ids count up from 0 in order of construction, whatever the kind, so the third movie made has id
// 2.
Movie::Movie(int32_t kind) : m_kind(kind), m_id(s_nextId++) {}

namespace
{
Color ColorOf(uint32_t argb)
{
    Color color;
    color.FromARGB(argb);
    return color;
}

// Runs a movie's chunk when the scripts exist.
void RunChunk(const String& chunk)
{
    if (!chunk.IsEmpty() && Root::Find<ScriptDispatcher>() != nullptr)
        ScriptBase::ExecuteChunk(chunk.c_str());
}

InterfaceModeStack* Modes()
{
    GameInterface* face = Root::Find<GameInterface>();
    return face != nullptr ? &face->GetModes() : nullptr;
}

// The keys fill a new path of the controller in array order, after its timing.
template <class Track> Track& StartTrack(Track& track, const Movie& movie)
{
    track.SetTiming(movie.m_plays, movie.m_loop != 0);
    track.SetLength(movie.m_length);
    track.SetInterpolation(movie.m_interpolation);
    return track;
}

// The ships among the movie's targets, in order; null entries for ids that name none.
std::unique_ptr<CameraTarget> BuildTarget(const Movie& movie)
{
    IndexedList<GameObject> ships;
    int32_t found = 0;
    for (const UniqID& id : movie.m_targets)
    {
        GameObject* object = FindGameObjectByUID(id);
        const bool ship = dynamic_cast<BaseCarcass*>(object) != nullptr;
        ships.Append(ship ? object : nullptr);
        found += ship ? 1 : 0;
    }
    if (found == 0)
        return nullptr;
    // The count includes null entries. Two ids of which one names no ship give found = 1 but a
    // count of 2, so they become a group target with a null member; a count of 1 here means that
    // item 0 is a ship.
    if (ships.GetCount() == 1)
        return CameraManager::CreateObjectTarget(ships.GetItem(0));
    return CameraManager::CreateGroupTarget(ships);
}
} // namespace

MovieManager::MovieManager() : LayerItem(LAYER_OBJECTS), m_fade(std::make_unique<FlashFX>(1))
{
    // The three colours share the same near-black and differ in alpha alone: 0, 255, 0.
    m_fade->Setup(ColorOf(0x00050505), ColorOf(0xFF050505), ColorOf(0x00050505), 0.4f, 0.4f, 0.4f, false);
    m_fade->SetVisible(0);
}

MovieManager::~MovieManager()
{
    // The list holds raw pointers released by AddMovie, so they are deleted by hand. m_letterbox
    // is null once EndMovie has let the bar slide out, which keeps that bar from being deleted
    // twice.
    m_movies.DeleteAll();
    delete m_letterbox;
}

void MovieManager::SetMode(int32_t mode)
{
    m_mode = mode;
    m_letterboxEnabled = mode == kMissionMovies ? 1 : 0;
}

void MovieManager::AddMovie(std::unique_ptr<Movie> movie)
{
    if (!movie)
        return;
    // The special movie stays out of the list. FindMovie can return it, but PlayMovie searches the
    // list alone and so does not start it.
    if (movie->m_special)
        m_special = std::move(movie);
    else
        m_movies.Append(movie.release());
}

Movie* MovieManager::FindMovie(int32_t id) const
{
    if (m_special && m_special->m_id == id)
        return m_special.get();
    return FindInList(id);
}

Movie* MovieManager::FindInList(int32_t id) const
{
    for (int32_t i = 0; i < m_movies.GetCount(); ++i)
        if (Movie* movie = m_movies.GetItem(i); movie->m_id == id)
            return movie;
    return nullptr;
}

int32_t MovieManager::PlayMovie(int32_t id)
{
    // The test is on m_playing, not m_active: after StopMovie in menu mode the old shot is still
    // active, yet a new movie may take over.
    if (m_playing)
        return 0;
    m_current = FindInList(id);
    if (!m_current)
        return 0;
    m_time = 0.0f;
    m_playing = 1;
    m_active = 1;
    // StopMovie in mission mode may have left a request while nothing was playing; it must not end
    // this movie on its first tick.
    m_stopRequested = 0;
    m_current->m_rocketFollowed = 0;
    CameraManager* cameras = Root::Find<CameraManager>();
    // The player's controller has to be taken out before StartMovieCamera attaches the movie's
    // own. Map movies skip this because BuildCamera gives them no controller.
    if (m_current->m_kind != Movie::kMap && m_mode == kMissionMovies && cameras)
        m_savedController = cameras->DetachController();
    if (!StartMovieCamera(m_current))
    {
        LogError("MovieManager::PlayMovie::Can'not create camera controller\n");
        RestorePlayerController();
        m_playing = 0;
        m_active = 0;
        return 0;
    }
    ShowLetterbox();
    if (InterfaceModeStack* modes = Modes(); modes && m_mode != kMenuMovies)
        modes->Push(kModeMovie);
    if (Game* game = Root::Find<Game>())
    {
        // A game running at speed 4 saves 4, plays the movie at 1 and gets 4 back in EndMovie. A
        // paused game saves 1 and its speed is left untouched here.
        m_savedSpeed = game->IsPaused() ? 1 : game->GetTimeSpeed();
        if (!game->IsPaused())
            game->SetTimeSpeed(1);
    }
    return 1;
}

bool MovieManager::StartMovieCamera(Movie* movie)
{
    CameraManager* cameras = Root::Find<CameraManager>();
    // The builders below use the camera manager without testing it, so this check has to come
    // before BuildCamera.
    if (!movie || !cameras)
        return false;
    std::unique_ptr<CameraController> controller = BuildCamera(*movie);
    if (!controller)
        return false;
    // The controller is attached with no blend of its own; the movie's start blend goes to
    // StartPath, which needs the new controller and its path in place.
    cameras->AttachController(std::move(controller), 0.0f);
    cameras->StartPath(movie->m_startBlend);
    return true;
}

std::unique_ptr<CameraController> MovieManager::BuildCamera(Movie& movie)
{
    switch (movie.m_kind)
    {
    case Movie::kFree:
        return BuildFreeCamera(movie);
    case Movie::kTarget:
        return BuildTargetCamera(movie);
    case Movie::kAsimuth:
        return BuildAsimuthCamera(movie);
    default:
        // The map movies film the strategic map, which comes with the battle interface.
        return nullptr;
    }
}

std::unique_ptr<CameraController> MovieManager::BuildFreeCamera(Movie& movie)
{
    // The controller starts from the camera's present pose, or from a default transform when there
    // is no camera. Position and orientation keys are separate lists with their own times, so
    // their counts need not match.
    const Camera* camera = Root::Find<CameraManager>()->GetCamera();
    const Transform pose = camera ? camera->GetLocalTransform() : Transform();
    auto controller = CameraManager::CreateFreeController(pose.position, pose.rotation);
    FreeKeyTrack& track = StartTrack(controller->GetPath(true), movie);
    for (const MoviePositionKey& key : movie.m_positionKeys)
        track.AddPosKey(Vector3{key.x, key.y, key.z}, key.seconds);
    for (const MovieOrientationKey& key : movie.m_orientationKeys)
        track.AddOrientKey(Quaternion{key.x, key.y, key.z, key.w}, key.seconds);
    return controller;
}

std::unique_ptr<CameraController> MovieManager::BuildTargetCamera(Movie& movie)
{
    std::unique_ptr<CameraTarget> target = BuildTarget(movie);
    // Falling back to a still camera lets the movie run its length, so its script keys and its
    // action still happen when no filmed ship exists.
    if (!target)
        return BuildStillCamera(movie);
    const Camera* camera = Root::Find<CameraManager>()->GetCamera();
    const Vector3 position = camera ? camera->GetLocalTransform().position : Vector3();
    auto controller = CameraManager::CreateTargetController(std::move(target), position);
    TargetKeyTrack& track = StartTrack(controller->GetPath(true), movie);
    for (const MoviePositionKey& key : movie.m_positionKeys)
        track.AddPosKey(Vector3{key.x, key.y, key.z}, key.seconds);
    return controller;
}

std::unique_ptr<CameraController> MovieManager::BuildAsimuthCamera(Movie& movie)
{
    // The key count is tested before the target is built because BuildOrbitCamera reads key 0
    // unconditionally.
    std::unique_ptr<CameraTarget> target = movie.m_orbitKeys.GetCount() > 0 ? BuildTarget(movie) : nullptr;
    if (!target)
        return BuildStillCamera(movie);
    return BuildOrbitCamera(movie, std::move(target));
}

std::unique_ptr<AsimuthCameraController> MovieManager::BuildOrbitCamera(const Movie& movie,
                                                                        std::unique_ptr<CameraTarget> target)
{
    const MovieOrbitKey& first = movie.m_orbitKeys[0];
    auto controller = CameraManager::CreateAsimuthController(std::move(target), first.azimuth, first.zenith,
                                                             first.distance);
    AsimuthKeyTrack& track = StartTrack(controller->GetPath(true), movie);
    for (const MovieOrbitKey& key : movie.m_orbitKeys)
        track.AddKey(key.azimuth, key.zenith, key.distance, key.seconds);
    return controller;
}

std::unique_ptr<CameraController> MovieManager::BuildStillCamera(Movie& movie)
{
    const Camera* camera = Root::Find<CameraManager>()->GetCamera();
    const Transform pose = camera ? camera->GetLocalTransform() : Transform();
    auto controller = CameraManager::CreateFreeController(pose.position, pose.rotation);
    FreeKeyTrack& track = StartTrack(controller->GetPath(true), movie);
    // Two equal keys span the path: a length of 6 gives the same pose at 0 and at 6, so the view
    // stands still while the path counts as playing.
    for (const float seconds : {0.0f, movie.m_length})
    {
        track.AddPosKey(pose.position, seconds);
        track.AddOrientKey(pose.rotation, seconds);
    }
    return controller;
}

void MovieManager::ShowLetterbox()
{
    if (!m_letterboxEnabled)
        return;
    delete m_letterbox;
    m_letterbox = new CinemaBar(1);
    m_letterbox->Setup(ColorOf(0x0F050505), ColorOf(0xFF050505), ColorOf(0x0F050505), 1.4f, 1.4f, -1.0f, 0.3f,
                       true);
    m_letterbox->SetState(CinemaBar::kSlideIn);
}

void MovieManager::Update(float step)
{
    if (!m_active)
    {
        // A running fade shows itself again on its own update.
        m_fade->SetVisible(0);
        return;
    }
    // This comes before the pause test, so a stop request is served even while paused. Script keys
    // no longer run during this fade, whereas they do during the fade of a movie that ends by
    // itself.
    if (m_stopRequested)
    {
        if (m_mode == kMenuMovies || FadeToBlack())
            EndMovie();
        return;
    }
    if (m_paused)
        return;
    RunScriptKeys(step);
    if (m_followingRocket && m_followedRocket.Get() == nullptr)
    {
        m_rocketLostTime += step;
        // The camera lingers after the rocket is gone. With a hold time of 2 and steps of 0.5 the
        // sum reaches 2.0 on the fourth tick, which is not above the limit, so the follow ends on
        // the fifth.
        if (m_rocketLostTime > m_current->m_rocketHoldTime)
        {
            m_rocketLostTime = 0.0f;
            m_followingRocket = 0;
        }
    }
    if (IsShotRunning())
        return;
    // The next movie takes over without PlayMovie, so the letterbox, the interface mode, the saved
    // speed and the saved controller carry over from the first. The finished movie's action is not
    // run; EndMovie runs that of the movie current at the end.
    if (Movie* next = m_current->m_next)
    {
        if (!StartMovieCamera(next))
        {
            LogError("MovieManager::PlayMovie::Can'not create camera controller\n");
            EndMovie();
            return;
        }
        // A play list is played once.
        m_current->m_next = nullptr;
        // The lookup goes through the list, so a linked movie must be a listed one.
        m_current = FindInList(next->m_id);
        m_time = 0.0f;
        return;
    }
    if (m_mode == kMenuMovies || FadeToBlack())
        EndMovie();
}

void MovieManager::RunScriptKeys(float)
{
    // Movies run on real time, whatever the game's speed.
    const TimeManager* time = Root::Find<TimeManager>();
    m_time += time != nullptr ? time->GetTickStep() : 0.0f;
    for (MovieScriptKey& key : m_current->m_scriptKeys)
    {
        // A key at 1.5 runs on the first tick that brings m_time to 1.5 or more. A long tick may
        // pass several keys; they then run in array order, not by time.
        if (key.fired || key.seconds > m_time)
            continue;
        key.fired = 1;
        RunChunk(key.chunk);
    }
}

bool MovieManager::IsShotRunning() const
{
    const CameraManager* cameras = Root::Find<CameraManager>();
    // A followed rocket keeps the shot open even after the camera path has finished.
    return (cameras != nullptr && (cameras->IsPlayingPath() || cameras->IsBlending())) || m_followingRocket;
}

bool MovieManager::FadeToBlack()
{
    // Called again each tick until it returns true: the first call starts an idle fade, calls
    // during the rise return false, and the first call after the rise returns true. The movie thus
    // ends behind a black screen.
    const int32_t stage = m_fade->GetStage();
    if (stage == FlashFX::kWaiting || stage == FlashFX::kFinished)
    {
        m_fade->Start(0.0f);
        return false;
    }
    return stage != FlashFX::kRise;
}

void MovieManager::EndMovie()
{
    if (!m_current)
        return;
    if (m_mode == kMissionMovies)
        RestorePlayerController();
    if (m_letterbox)
    {
        // It deletes itself once it has slid out.
        m_letterbox->SetState(CinemaBar::kSlideOut);
        m_letterbox = nullptr;
    }
    if (InterfaceModeStack* modes = Modes(); modes && m_mode != kMenuMovies)
    {
        // The console stays on top across the movie's end.
        const bool console = modes->PopIfTop(kModeConsole);
        // A movie mode under another mode (a message box, a window) goes at the next dispatch.
        if (!modes->PopIfTop(kModeMovie))
        {
            if (InterfaceMode* covered = modes->Find(kModeMovie))
                covered->SetFinished();
        }
        if (console)
            modes->Push(kModeConsole);
    }
    if (Game* game = Root::Find<Game>())
        game->SetTimeSpeed(m_savedSpeed);
    // The flags are cleared after the chunk, since m_stopRequested still has to choose the script.
    // A PlayMovie call made while the chunk runs returns 0.
    RunChunk(m_stopRequested ? m_current->m_escapeScript : m_current->m_action);
    m_playing = 0;
    m_active = 0;
    m_stopRequested = 0;
}

void MovieManager::RestorePlayerController()
{
    if (!m_savedController)
        return;
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->AttachController(std::move(m_savedController), 0.0f);
    // Without a camera manager the move above did not happen, and the held controller is deleted
    // here.
    m_savedController.reset();
}

void MovieManager::StopMovie()
{
    if (m_mode != kMenuMovies)
    {
        // Only a request: Update does the fade and the ending on later ticks.
        m_stopRequested = 1;
        return;
    }
    if (!m_playing)
        return;
    if (m_current && m_current->m_kind == Movie::kMap)
    {
        LogError("MovieManager::StopMovie():Invalid camera control type!\n");
        return;
    }
    // m_active stays set, so Update keeps running the shot to its end.
    m_playing = 0;
}

void MovieManager::EndNow()
{
    if (!m_playing)
        return;
    // EndMovie puts a console that was on top back there; popping it first makes it stay closed.
    if (InterfaceModeStack* modes = Modes())
        modes->PopIfTop(kModeConsole);
    EndMovie();
}

void MovieManager::SetPaused(bool paused)
{
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->SetFrozen(paused);
    // Freezing the cameras holds the path, while this flag holds the script clock and the
    // lost-rocket timer.
    m_paused = paused ? 1 : 0;
}

void MovieManager::OfferRocket(GameObject* rocket, const UniqID& ship)
{
    if (!IsPlaying() || !m_current || m_current->m_followRockets == 0 || m_current->m_rocketFollowed != 0)
        return;
    for (const UniqID& target : m_current->m_targets)
    {
        if (target == ship)
        {
            StartFollowRocket(rocket);
            return;
        }
    }
}

void MovieManager::StartFollowRocket(GameObject* rocket)
{
    if (!m_current || !rocket)
        return;
    // Set before the controller is built, so a failed build also uses up the movie's one offered
    // rocket.
    m_current->m_rocketFollowed = 1;
    m_followedRocket.Assign(rocket);
    auto controller = CameraManager::CreateChaseController(
        CameraManager::CreateObjectTarget(rocket), m_current->m_rocketAzimuthOffset,
        m_current->m_rocketZenithOffset, m_current->m_rocketFollowFactor);
    if (!controller)
        return;
    controller->SetDistance(m_current->m_rocketDistance);
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->AttachController(std::move(controller), m_current->m_rocketBlend);
    // From here IsShotRunning stays true until Update sees the rocket gone for longer than the
    // hold time.
    m_followingRocket = 1;
}
