#include "game/Game.h"
#include "game/World.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/TimeManager.h"
#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MaterialManager.h"
#include "engine/MeshManager.h"
#include "engine/MouseControl.h"
#include "engine/TextureManager.h"
#include "engine/render/RenderKernel.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/QuestList.h"
#include "forces/TeamManager.h"
#include "game/CameraManager.h"
#include "game/CameraRecord.h"
#include "game/DebugKeys.h"
#include "game/GameSession.h"
#include "game/MainINI.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/SaveManager.h"
#include "game/UserProfileManager.h"
#include "game/video/BinkVideoCodec.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "interface/ObjSelector.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "platform/Messages.h"
#include "screens/LoadingWindow.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/physics/CollisionManager.h"
#include "triggers/Trigger.h"

int32_t g_WindowActive = 0;
int32_t g_LoopStarted = 0;
int32_t g_SizeMoveInProgress = 0;
int32_t g_WindowClosing = 0;

int32_t g_LostDeviceRetries = 0;

int32_t g_ShowInvisible = 0;
int32_t g_AIShowState = 0;
int32_t g_AIShowPointers = 0;
int32_t g_ShowMissBounds = 0;

namespace
{
constexpr uint32_t kLostDeviceWaitMs = 100;
constexpr int32_t kMaxDeviceResets = 100;
// The smallest size the user can drag the window to.
constexpr int32_t kMinTrackWidth = 320;
constexpr int32_t kMinTrackHeight = 200;
// The trash is emptied once every so many ticks.
constexpr uint32_t kTrashInterval = 30;
// Where a released level leaves the game camera: far below everything, looking down.
constexpr Vector3 kParkedCameraPosition{0.0f, -100000.0f, 0.0f};

Engine3D* TheEngine()
{
    return Root::Find<Engine3D>();
}

// Tells the input where the mouse may go: the back buffer, the display mode and the window's
// placement. The mouse arrives in client coordinates, so the screen starts at the client's origin.
void ReportScreen(const Engine3D& engine)
{
    Input* input = Root::Find<Input>();
    const RenderKernel* kernel = engine.GetKernel();
    if (!input || !kernel)
        return;
    InputScreen screen = input->GetScreen();
    screen.fullscreen = kernel->IsFullscreen();
    screen.backBufferWidth = kernel->GetWidth();
    screen.backBufferHeight = kernel->GetHeight();
    screen.clientOriginX = 0;
    screen.clientOriginY = 0;
    input->SetScreen(screen);
}

// The device follows the window's new size; when it cannot, the window is gone and the game
// ends through the window's destruction.
void FollowWindowSize(Engine3D& engine)
{
    if (g_WindowClosing)
        return;
    engine.HandleWindowResize();
    if (!engine.GetWindow())
    {
        g_WindowClosing = 1;
        Platform::DestroyWindow();
        return;
    }
    ReportScreen(engine);
}
} // namespace

Game::Game()
    : m_videoTitles(std::make_unique<VideoTitles>()), m_battleSelector(std::make_unique<BattleObjSelector>())
{
}

Game::~Game()
{
    Console* console = Root::GetConsole();
    if (console)
        console->SaveConfig("default.cfg");
    if (console)
        console->SetProfileConfigSource(nullptr);
    // Every profile is written again as it goes.
    m_profiles.reset();
    if (console)
    {
        for (const char* name : {"quit", "gr_init_resolution", "gr_showmissbound", "gr_showfps",
                                 "gr_togglefps", "gr_showfpscounter", "__pstr_dump", "__clear_slog",
                                 "ai_showstate", "g_showinvisible", "ai_showpointers", "ai_togglepointers",
                                 "g_current_profile", "texture_detail", "mip_mapping", "g_cheats"})
            console->Unregister(name);
    }
    Platform::UnregisterWindowProc();
}

int Game::InitApplication(const char* commandLine)
{
    LogInfo("Game::InitApplication()\n");
    RegisterFirstConsoleEntries();
    TimeManager* time = Root::GetTimeManager();
    if (time)
        time->Init(kTickRate);
    Console* console = Root::GetConsole();
    // The stored settings take effect now; values of names registered later wait in the console.
    if (console)
        console->ExecFile("default.cfg", 0);

    LocalizationManager* localization = Root::GetLocalizationManager();
    if (!localization)
        return 0;
    // The level's own texts and spoken lines lie in the current level's folder.
    localization->SetLevelNameSource(
        []
        {
            const Game* game = Root::Find<Game>();
            return game ? game->GetLevelName() : String();
        });
    if (!localization->Init())
        return 0;
    if (VFS* vfs = Root::GetVFS())
        vfs->AddToSearchPath(localization->GetLanguagePath().c_str(), true);

    if (!CreateMainWindow(commandLine))
        return 0;
    Engine3D& engine = *TheEngine();
    if (!InitInput(engine.GetWindow(), this, true, true))
    {
        // Everything made so far is released by the window's destruction, as on any exit.
        g_WindowClosing = 1;
        Platform::DestroyWindow();
        return 0;
    }
    ReportScreen(engine);
    // Without a sound device the game goes on silently.
    if (SoundManager* sound = Root::GetSoundManager())
    {
        sound->Init(engine.GetWindow(), 2, 44100, 16);
        // Clips play their sound on the same device; without one they play silently, and the
        // sound manager has already said why.
        BinkVideoCodec* codec = Root::GetBinkVideoCodec();
        if (codec && sound->GetDevice())
            codec->InitSound(sound->GetDevice());
    }

    if (console)
        console->ExecFile("DATA\\GUI\\controls.cfg", 0);
    RegisterSecondConsoleEntries();
    if (MouseControl* mouse = Root::GetMouseControl())
    {
        const MainINI* ini = Root::Find<MainINI>();
        mouse->SetNeedWindowsMouses(ini && ini->m_needWindowsMouses);
        mouse->Init();
    }
    m_world = std::make_unique<World>();
    LogInfo("Starting InitWorld()\n");
    m_world->InitWorld();
    LogInfo("InitWorld() Complete\n");
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->SetCamera(m_world->GetCamera());
    CreateGameLayers();
    if (GameInterface* face = Root::GetGameInterface())
        face->InitActions();

    m_stateManager.SetState(kStateIntroVideos);
    if (const MainINI* ini = Root::Find<MainINI>(); ini && ini->m_cameraRecord)
        m_cameraRecord = std::make_unique<CameraRecord>();
    if (!InitProfiles())
    {
        // The same orderly end as any exit, so nothing made so far outlives the window.
        g_WindowClosing = 1;
        Platform::DestroyWindow();
        return 0;
    }
    LogInfo("Game::InitApplication() OK\n");
    return 1;
}

int Game::CreateMainWindow(const char* commandLine)
{
    Platform::RegisterWindowProc(GameWindowProc);
    // A new window is neither active nor closing; showing it activates it (WM_ACTIVATE).
    g_WindowActive = 0;
    g_WindowClosing = 0;
    g_SizeMoveInProgress = 0;
    ApplyCommandLine(commandLine);
    Engine3D* engine = TheEngine();
    if (!engine)
        return 0;
    if (engine->IsFullScreen())
        g_WindowActive = 1;
    // There is no module handle on this system; the game object stands in for it.
    engine->SetInstance(this);
    engine->SetShowFrameRate(false);
    const int32_t result = engine->Init();
    if (result < 0)
    {
        // The stored size may be one the device refuses: it is not written back, so that
        // the next start tries the default size instead of failing the same way.
        if (Console* console = Root::GetConsole())
            console->GetOrCreateVariable("gr_init_resolution")->SetHasValues(0);
        ShowDXError(static_cast<uint32_t>(result));
        engine->Release(true);
        return 0;
    }
    return 1;
}

void Game::ApplyCommandLine(const char* commandLine)
{
    m_commandLine.ParseText(commandLine);
    Console* console = Root::GetConsole();
    Engine3D* engine = TheEngine();
    IndexedList<ConsoleArg> resolution;
    if (console && engine && console->GetVariableValues("gr_init_resolution", resolution) &&
        resolution.GetCount() >= 4)
    {
        engine->SetDisplayParams(resolution.GetItem(0)->GetInt(), resolution.GetItem(1)->GetInt(),
                                 resolution.GetItem(2)->GetInt());
        engine->SetFullScreen(resolution.GetItem(3)->GetBool());
    }
    const String option("-loadlevel");
    if (const MainINI* ini = Root::Find<MainINI>(); m_commandLine.Has(option) && ini && ini->m_debugMode)
    {
        m_levelName = m_commandLine.GetValue(option);
        m_levelNamedDirectly = 1;
        m_levelFromCommandLine = 1;
    }
}

void Game::MainLoop()
{
    Platform::MSG message;
    g_LoopStarted = 1;
    for (;;)
    {
        // An inactive game waits in the system for its next message instead of running frames.
        const bool taken = g_WindowActive ? Platform::PeekMessageA(message) : Platform::GetMessageA(message);
        if (message.message == Platform::WM_QUIT)
            return;
        if (taken)
        {
            Platform::DispatchMessageA(message);
            continue;
        }
        if (!g_WindowActive || !g_LoopStarted)
            continue;
        // An idle menu's frame sleeps after it is shown, so input that comes meanwhile is read
        // by the very next frame.
        if (UpdateGame())
            m_framePacer.EndFrame(IsMenuIdle());
        else
        {
            // The destruction runs the shut-down and posts the WM_QUIT that ends the loop.
            EndLevel();
            g_WindowClosing = 1;
            Platform::DestroyWindow();
        }
    }
}

bool Game::IsMenuIdle() const
{
    const Input* input = Root::Find<Input>();
    return m_stateManager.GetCurrentStateID() == kStateMainMenu && (input == nullptr || input->IsIdle());
}

int Game::UpdateGame()
{
    TimeManager* time = Root::Find<TimeManager>();
    if (!time)
        return 0;
    time->Update();
    Engine3D* engine = Root::Find<Engine3D>();
    // A lost device is tried once per frame; the flag itself clears with the next good present.
    if (engine && engine->IsDeviceLost())
    {
        if (g_LostDeviceRetries > kMaxDeviceResets)
        {
            LogError("Game: cannot reset render device\n");
            return 0;
        }
        SleepMs(kLostDeviceWaitMs);
        if (!engine->CheckDeviceLost())
        {
            ++g_LostDeviceRetries;
            return 1;
        }
        LogInfo("Game::UpdateGame: handle Lost device ok\n");
        g_LostDeviceRetries = 0;
        // The wait counts as one clamped frame.
        time->Update();
    }
    if (time->IsTickDue())
    {
        const float tickStep = time->GetTickStep();
        if (Input* input = Root::Find<Input>())
        {
            input->Update(Input::kKeyboard, tickStep);
            input->Update(Input::kMouse, tickStep);
            PollDebugKeys([input](int32_t code) { return input->GetKeyState(code); });
        }
        if (!g_DebugSwitches[kDebugFreeze])
        {
            if (SoundManager* sound = Root::Find<SoundManager>())
                sound->Update(tickStep);
            // The interface runs on real time, so it works while the game is paused.
            if (GameInterface* face = Root::Find<GameInterface>())
                face->UpdateTick(tickStep);
            m_stateManager.Update(tickStep);
            if (m_session)
                m_session->Update(tickStep);
            if (m_activeSelector)
                m_activeSelector->Update(tickStep);
            m_videoTitles->Update(tickStep);
            // Layers on game time scale the step themselves.
            if (LayerManager* layers = Root::Find<LayerManager>())
            {
                layers->UpdatePass1(tickStep);
                layers->UpdatePass2(tickStep);
                layers->UpdatePass3(tickStep);
            }
            PollTriggers(time->GetTickGameStep());
            // The hulls' moves, after every update has left its move pending.
            if (CollisionManager* collision = Root::Find<CollisionManager>())
                collision->Update();
            // Last in the tick, so the camera follows where everything went.
            if (CameraManager* cameras = Root::Find<CameraManager>())
                cameras->Update(tickStep);
        }
    }
    // Checked on every frame of that tick, which is cheap once the trash is empty.
    if (m_session && time->GetTickCount() % kTrashInterval == 1)
        EmptyGameTrash();
    if (engine)
        engine->RenderFrame(time->GetTickFraction());
    if (GameInterface* face = Root::Find<GameInterface>())
        face->UpdateFrame();
    // The quit flag lives in the GUI, which Alt+F10 and the quit state set.
    if (const GUIApplication* gui = Root::Find<GUIApplication>(); gui != nullptr && gui->GetQuit() != 0)
        return 0;
    // No rate is measured in the first second; the pause waits for one.
    const float fps = engine ? engine->GetFramesPerSecond() : 0.0f;
    const MainINI* ini = Root::Find<MainINI>();
    if (m_timeSpeed != 0 && ini && fps > 0.0f && static_cast<float>(ini->m_autoPauseWhileFPSLess) > fps)
        SetTimeSpeed(0);
    return 1;
}

bool Game::LoadModuleDatabases()
{
    ModuleManager* modules = Root::GetModuleManager();
    if (modules == nullptr || modules->IsLoaded())
        return modules != nullptr;
    static constexpr struct
    {
        bool (ModuleManager::*load)(const char*);
        const char* file;
        const char* error;
    } kDatabases[] = {
        {&ModuleManager::LoadCarcassXML, "DATA\\GAME\\carcasses.xml",
         "Game::InitGame(): error in LoadCarcassXML!\n"},
        {&ModuleManager::LoadModuleXML, "DATA\\GAME\\modules.xml",
         "Game::InitGame(): error in LoadModuleXML!\n"},
        {&ModuleManager::LoadRocketXML, "DATA\\GAME\\rockets.xml",
         "Game::InitGame(): error in LoadRocketXML!\n"},
        {&ModuleManager::LoadShipDescriptionsXML, "DATA\\GAME\\ShipDescriptions.xml",
         "Game::InitGame(): error in LoadShipDescriptionsXML!\n"},
    };
    bool loaded = true;
    for (const auto& database : kDatabases)
    {
        if (!(modules->*database.load)(database.file))
        {
            LogErrorToStderr("%s", database.error);
            loaded = false;
        }
    }
    return loaded;
}

bool Game::HasDatabases() const
{
    const ModuleManager* modules = Root::Find<ModuleManager>();
    const PilotManager* pilots = Root::Find<PilotManager>();
    return modules && modules->IsLoaded() && pilots && pilots->IsLoaded() && m_specialsLoaded &&
           !m_specialsFailed;
}

void Game::QuitWithFailure()
{
    m_exitStatus = 1;
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetQuit();
}

void Game::EndLevel()
{
    const MainINI* ini = Root::Find<MainINI>();
    if (TextureManager* textures = Root::Find<TextureManager>();
        ini && ini->m_collectTextureCache == 1 && textures)
        textures->SavePrecache(GetLevelName().c_str());
    m_levelName = String();
    ReleaseLevel();
}

int Game::InitGame()
{
    if (m_session)
        return 1;
    m_session = std::make_unique<GameSession>(*this);
    if (!m_session->Init())
    {
        m_session.reset();
        return 0;
    }
    m_quests = std::make_unique<QuestList>();
    m_battleSelector->SetCamera(m_world ? m_world->GetCamera() : nullptr);
    m_activeSelector = m_battleSelector.get();
    GameInterface* face = Root::GetGameInterface();
    if (!face || !face->OnLevelStart(true))
        return 0;
    if (TeamManager* teams = Root::Find<TeamManager>())
        teams->InitPlayerTeam();
    m_movies = std::make_unique<MovieManager>();
    LoadModuleDatabases();
    LoadPilotDatabases();
    // The specials are read once per run, even after a failure.
    if (!m_specialsLoaded)
    {
        m_specialsFailed = !LoadSpecialsDatabases();
        m_specialsLoaded = 1;
    }
    return 1;
}

void Game::PollTriggers(float gameStep)
{
    constexpr float kTriggerPeriod = 3.0f;
    if (!m_session)
        return;
    m_triggerTime += gameStep;
    if (m_triggerTime < kTriggerPeriod)
        return;
    m_triggerTime = 0.0f;
    LayerManager* layers = Root::Find<LayerManager>();
    const Layer* triggers = layers != nullptr ? layers->GetLayer(LAYER_TRIGGERS) : nullptr;
    // The ships stand still while the walk runs, save for what an event's scripts do.
    const Trigger::PollScope scope;
    if (triggers != nullptr)
        Trigger::PollLayer(*triggers, kTriggerPeriod);
}

void Game::ReleaseLevel()
{
    m_movies.reset();
    if (GameInterface* face = Root::Find<GameInterface>())
        face->ClearLevel();
    if (DiplomacyManager* diplomacy = Root::Find<DiplomacyManager>())
        diplomacy->Clear();
    if (TeamManager* teams = Root::Find<TeamManager>())
        teams->ClearAllTeams();
    m_battleSelector->Reset();
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->AttachController(nullptr, 0.0f);
    // The scripts may hold the level's objects, which go with the session.
    if (ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>())
        scripts->Reset();
    m_session.reset();
    const SoundManager* sound = Root::Find<SoundManager>();
    if (MusicManager* music = sound ? sound->GetMusicManager() : nullptr)
    {
        music->StopMusic(0.0f);
        music->DeleteAllPlayLists();
    }
    if (m_world)
    {
        m_world->ClearObjects();
        if (Camera* camera = m_world->GetCamera())
        {
            camera->SetPosition(kParkedCameraPosition);
            camera->SetRotation(Quaternion::FromZAxisTo(Vector3{0.0f, -1.0f, 0.0f}));
        }
    }
    ReleaseUnusedResources();
    m_quests.reset();
}

int Game::LoadLevelScripts()
{
    // No regular frame runs while the scripts load, so the bar draws a frame at each step.
    LoadingWindow bar(2);
    const auto progress = [&bar](float p)
    {
        bar.SetProgress(p);
        bar.Redraw();
    };
    progress(0.3f);
    const String level = GetLevelName();
    String folder("DATA\\Scripts\\");
    folder += level;
    folder += "\\";
    VFS* vfs = Root::GetVFS();
    String list = folder;
    list += "level.lst";
    if (!vfs || !vfs->Exists(list.c_str()))
    {
        LogErrorToStderr("Game::LoadLevelScripts(): the level '%s' has no list of scripts '%s'\n",
                         level.c_str(), list.c_str());
        return 0;
    }
    const MainINI* ini = Root::Find<MainINI>();
    if (TextureManager* textures = Root::Find<TextureManager>();
        ini && ini->m_collectTextureCache == 0 && textures)
        textures->LoadPrecache(level.c_str());
    progress(0.6f);
    ScriptDispatcher* scripts = Root::GetScriptDispatcher();
    if (!scripts || !scripts->LoadLevel(folder.c_str()))
    {
        LogErrorToStderr(
            "Game::LoadLevelScripts(): the scripts of the level '%s' in '%s' did not load (see the "
            "log)\n",
            level.c_str(), list.c_str());
        return 0;
    }
    progress(1.0f);
    m_levelChangeRequested = 0;
    return 1;
}

void Game::ReadCurrentLOC()
{
    // A campaign level's texts lie under its mission's path, which the forces' mission tree keeps.
    if (!m_levelNamedDirectly)
    {
        LogError("Game::ReadCurrentLOC(): Mission tree not exists - cannot load locale file!\n");
        return;
    }
    String folder("Levels\\");
    folder += GetLevelName();
    LocalizationManager* localization = Root::GetLocalizationManager();
    if (localization && !localization->ReadLevelLOCFiles(folder.c_str()))
        LogError("Game::ReadCurrentLOC(): Error reading locale files from folder: '%s'\n", folder.c_str());
}

ProjectileManager* Game::GetProjectileManager() const
{
    return m_session ? &m_session->GetProjectileManager() : nullptr;
}

void Game::ReleaseUnusedResources()
{
    if (MeshManager* meshes = Root::Find<MeshManager>())
        meshes->ReleaseUnused();
    if (MaterialManager* materials = Root::Find<MaterialManager>())
        materials->ReleaseUnused();
    if (TextureManager* textures = Root::Find<TextureManager>())
        textures->ReleaseUnused();
}

void Game::DropChosenSave()
{
    m_savedGameChosen = 0;
    if (SaveManager* saves = Root::GetSaveManager())
        saves->ReleasePending();
}

int Game::Shutdown()
{
    ReleaseLevel();
    // Quitting: "__team_dump" goes. Leaving a level for the menu keeps it for the next level.
    if (TeamManager* teams = Root::Find<TeamManager>())
        teams->Shutdown();
    m_movies.reset();
    m_cameraRecord.reset();
    m_stateManager.SetState(kStateNone);
    if (GameInterface* face = Root::Find<GameInterface>())
        face->Release();
    m_videoTitles->Stop();
    // The camera goes with the world, so the camera manager must not keep it.
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->SetCamera(nullptr);
    m_world.reset();
    ReleaseInput();
    // The device goes now; the window stays until the engine itself is deleted.
    if (Engine3D* engine = TheEngine())
        engine->Release(false);
    return 1;
}

void Game::CreateGameLayers()
{
    LayerManager* layers = Root::GetLayerManager();
    if (!layers)
        return;
    struct GameLayer
    {
        int32_t id;
        bool render;
        bool update;
        bool gameTime;
    };
    // Only the game objects are updated, on game time; the registries of object kinds are
    // walked by their owners. The map manager's layer draws the strategic map.
    static constexpr GameLayer kLayers[] = {
        {LAYER_GAMEOBJECT, false, true, true},   {LAYER_GAMEOBJECT_SEARCH, false, false, false},
        {LAYER_GAMETRASH, false, false, false},  {LAYER_SHIPFLIGHTS, false, false, false},
        {LAYER_SHIPGROUPS, false, false, false}, {LAYER_GAMETEAMS, false, false, false},
        {LAYER_GAMECARCAS, false, false, false}, {LAYER_TRIGGERS, false, false, false},
        {LAYER_MAPCARCASS, false, false, false}, {LAYER_MAPMANAGER, true, false, false},
        {LAYER_MAPITEM, false, false, false},
    };
    for (const GameLayer& layer : kLayers)
        layers->CreateLayer(layer.id, nullptr, nullptr, layer.render, layer.update, layer.gameTime);
}

void Game::SetTimeSpeed(int32_t speed)
{
    if (speed == m_timeSpeed)
        return;
    m_timeSpeed = speed;

    struct SpeedSetting
    {
        int32_t mode;
        float factor;
    };
    // Speed 0 pauses, 1 is real time, 2 and 3 run the game time twice and four times as fast.
    static constexpr SpeedSetting kSpeeds[] = {{1, 0.0f}, {0, 1.0f}, {2, 2.0f}, {2, 4.0f}};
    TimeManager* time = Root::Find<TimeManager>();
    if (time && speed >= 0 && speed < 4)
        time->SetSpeed(kSpeeds[speed].mode, kSpeeds[speed].factor);
    if (GameInterface* face = Root::Find<GameInterface>())
        face->ShowTimeSpeed(speed);
}

void Game::PushPause(int32_t pauseMovie)
{
    if (m_pauseDepth++ == 0)
        m_savedSpeed = m_timeSpeed;
    SetTimeSpeed(0);
    if (m_movies && pauseMovie)
        m_movies->SetPaused(true);
}

void Game::PopPause()
{
    if (--m_pauseDepth == 0)
    {
        SetTimeSpeed(m_savedSpeed);
        if (m_movies)
            m_movies->SetPaused(false);
    }
    else if (m_pauseDepth < 0)
        LogWarn("Game::PopPause(): pause depth %d\n", m_pauseDepth);
}

void Game::ResetPause()
{
    m_pauseDepth = 0;
    SetTimeSpeed(m_savedSpeed);
    if (m_movies)
        m_movies->SetPaused(false);
}

void Game::StartNewGame()
{
    m_restoredFromSave = 0;
    Log("Game::StartNewGame()\n");
    m_newLevel = 1;
    m_stateManager.SetState(kStateMothershipMovie);
}

void Game::RecordMissionStart()
{
    TeamManager* teams = Root::Find<TeamManager>();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    if (player == nullptr)
        return;
    IndexedList<GamePilot> pilots;
    player->CollectPilots(pilots);
    MissionResults::PilotPoints points;
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
        points[(*it)->GetFullName()] = (*it)->GetPoints();
    m_missionResults.RecordStart(player->GetCredits(), points);
}

void Game::SetNextLevel(const String& levelName, int32_t newLevel)
{
    if (levelName.IsEmpty())
        return;
    m_restoredFromSave = 0;
    RecordMissionStart();
    m_levelName = levelName;
    struct Tutorial
    {
        const char* level;
        int32_t number;
    };
    static constexpr Tutorial kTutorials[] = {{"level_0_01", 1}, {"level_0_02", 2}};
    m_tutorial = 0;
    for (const Tutorial& tutorial : kTutorials)
        if (levelName == tutorial.level)
        {
            m_tutorial = 1;
            m_tutorialNumber = tutorial.number;
        }
    if (!m_newLevel)
        m_newLevel = newLevel;
    m_levelChangeRequested = 1;
}

String Game::GetLevelName() const
{
    return m_levelName;
}

intptr_t GameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Game* game = Root::Find<Game>();
    switch (message)
    {
    case Platform::WM_DESTROY:
        if (game)
            game->Shutdown();
        Platform::PostQuitMessage(0);
        return 0;
    case Platform::WM_CLOSE:
        if (game)
        {
            game->GetStateManager().SetState(kStateNone);
            game->EndLevel();
        }
        // The device is released by the shut-down that the destruction runs.
        g_WindowClosing = 1;
        Platform::DestroyWindow();
        return 0;
    case Platform::WM_ACTIVATE:
    {
        const uintptr_t how = wParam & 0xFFFF;
        g_WindowActive = (how == Platform::WA_ACTIVE || how == Platform::WA_CLICKACTIVE) ? 1 : 0;
        const SoundManager* sound = Root::Find<SoundManager>();
        if (MusicManager* music = sound ? sound->GetMusicManager() : nullptr; music && g_WindowActive)
            music->SetVolume(music->GetVolume());
        if (Input* input = Root::Find<Input>())
            input->AcquireDevices(g_WindowActive != 0);
        return 0;
    }
    case Platform::WM_SIZE:
    {
        Engine3D* engine = TheEngine();
        const RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
        if (!kernel || kernel->IsFullscreen())
            return 0;
        g_SizeMoveInProgress = 1;
        g_WindowActive = (wParam == Platform::SIZE_MAXHIDE || wParam == Platform::SIZE_MINIMIZED) ? 0 : 1;
        if (wParam == Platform::SIZE_MAXIMIZED || wParam == Platform::SIZE_RESTORED)
        {
            FollowWindowSize(*engine);
            g_SizeMoveInProgress = 0;
        }
        return 0;
    }
    case Platform::WM_MOVE:
        g_SizeMoveInProgress = 0;
        return 0;
    case Platform::WM_ENTERSIZEMOVE:
        g_SizeMoveInProgress = 1;
        return 0;
    case Platform::WM_EXITSIZEMOVE:
        if (g_SizeMoveInProgress && g_WindowActive && g_LoopStarted)
        {
            if (Engine3D* engine = TheEngine())
                FollowWindowSize(*engine);
            g_LoopStarted = 1;
        }
        g_SizeMoveInProgress = 0;
        return 0;
    case Platform::WM_PAINT:
        if (Engine3D* engine = TheEngine())
            engine->Present();
        return 0;
    case Platform::WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<Platform::MINMAXINFO*>(lParam))
            info->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
        return 0;
    case Platform::WM_SYSCOMMAND:
    {
        // In full screen the window stays as it is and the monitor stays on; a window is left
        // to the window system. The device is made with the engine's switch, so it holds
        // before the device exists too.
        const Engine3D* engine = TheEngine();
        const bool fullscreen = engine && engine->IsFullScreen();
        switch (wParam & 0xFFF0)
        {
        case Platform::SC_SIZE:
        case Platform::SC_MOVE:
        case Platform::SC_MAXIMIZE:
        case Platform::SC_MONITORPOWER:
            return fullscreen ? 1 : 0;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}
