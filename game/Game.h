#pragma once
// The application: start-up of the program's services, the message loop, the
// frame with its fixed game tick, game speed and pause, the flow's state
// machine, the level requests of the flow and the game's console entries.

#include "core/ParameterList.h"
#include "core/String.h"
#include "game/FramePacer.h"
#include "game/MissionResults.h"
#include "game/states/StateManager.h"

#include <cstdint>
#include <memory>
#include <utility>

class BattleObjSelector;
class CameraRecord;
class GameSession;
class MovieManager;
class ObjSelector;
class ProjectileManager;
class QuestList;
class UserProfileManager;
class VideoTitles;
class World;

class Game
{
public:
    // Ticks of game time per second.
    static constexpr float kTickRate = 30.0f;

    // The flow starts with no state and normal speed.
    Game();
    // Writes "default.cfg" (and the current profile's ".cfg"), saves and deletes the profiles,
    // unregisters the game's console entries and stops the window messages.
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Starts the application; 1 when it is ready to run, 0 when start-up failed (the loop is skipped).
    int InitApplication(const char* commandLine);
    // Applies the command line, then opens the main window and its device through the 3D engine;
    // 0 (after the error's log entry and message box) when they cannot be made.
    int CreateMainWindow(const char* commandLine);
    // Parses the command line, hands "gr_init_resolution" to the 3D engine and takes "-loadlevel"
    // (with main.ini "DebugMode" only).
    void ApplyCommandLine(const char* commandLine);
    // Runs frames whenever no window message waits, until WM_QUIT; the frames of an idle menu are
    // paced.
    void MainLoop();
    // True while the flow is in the main menu and the last tick read no input: nothing there
    // needs more than the idle frame rate, while missions keep theirs.
    bool IsMenuIdle() const;
    // Replaces the pacer of the loop's frames; tests give it a clock and a sleep of their own.
    void SetFramePacer(FramePacer pacer) { m_framePacer = std::move(pacer); }
    // One frame: the lost device, the tick, the render; 0 ends the program. A due tick reads the
    // input and runs the debug keys, then (unless a debug key froze the game) updates in this order:
    // sound, game interface (on the real step, so it works while paused), game state, session,
    // active selector, video titles, the layers' three passes, the trigger poll, the collision pass
    // (after every update has left its move pending) and the camera (last, so it follows where
    // everything went). Every frame of each 30th tick empties the game trash while a session exists;
    // then the render, the interface's frame pass, the quit check and the automatic pause.
    int UpdateGame();
    // Ends the current level when the window closes or the frame ends the program: the texture
    // pre-cache list of the level (main.ini "CollectTextureCache" 1), the level name, the level.
    void EndLevel();
    // Sets a level up once: its session, the interface's level start, the movie manager and the
    // databases read once per run; 1 when a level is set up, 0 when the session or the
    // interface could not be made ready.
    int InitGame();
    // Releases everything of the current level; nothing more when none is set up.
    void ReleaseLevel();
    // Loads the level's scripts from "DATA\Scripts\<level>\" with a progress bar; 0, with the
    // reason in the log and on stderr, when the folder has no "level.lst" or its scripts fail.
    int LoadLevelScripts();
    // Loads the texts of the level named directly (the campaign's come with the mission tree).
    void ReadCurrentLOC();
    // The step of setting a level up that reads the module manager's four databases from
    // "DATA\GAME", once per run: nothing when all are loaded, else each in turn, a failure
    // logged (and told on stderr) and the next one still read; false when one failed.
    bool LoadModuleDatabases();
    // Whether the game's databases (modules, hulls, pilots, perks, specials) are loaded, which
    // a level needs to be played; InitGame reads them.
    bool HasDatabases() const;
    // Ends the program after a failure it cannot go on from (a level named on the command line
    // that cannot be played): the GUI's quit flag, and a failure exit status.
    void QuitWithFailure();
    // The program's exit status: 0, or 1 once QuitWithFailure was called.
    int32_t GetExitStatus() const { return m_exitStatus; }
    // The last step of the start-up: loads every user profile, then registers
    // "g_current_profile" (a stored value selects its profile); false when a profile cannot be
    // loaded.
    bool InitProfiles();
    // Releases what needs the window when it is destroyed, the render device last; returns 1.
    int Shutdown();

    // Speed 0 paused, 1 normal, 2 double, 3 quadruple; other values change only the stored speed.
    void SetTimeSpeed(int32_t speed);
    // Opens a nested pause; with pauseMovie set a playing movie holds too.
    void PushPause(int32_t pauseMovie);
    // Closes one nested pause; the last one restores the speed saved by the first.
    void PopPause();
    // Closes every nested pause and restores the saved speed.
    void ResetPause();
    // While a level's session exists, adds the game step and, once 3 seconds have gathered,
    // polls every world trigger (the rest of the time is dropped).
    void PollTriggers(float gameStep);
    // True while the game time stands still.
    bool IsPaused() const { return m_timeSpeed == 0; }
    // The stored speed; the number of open nested pauses (the mission start clears it).
    int32_t GetTimeSpeed() const { return m_timeSpeed; }
    int32_t GetPauseDepth() const { return m_pauseDepth; }
    void SetPauseDepth(int32_t depth) { m_pauseDepth = depth; }

    // Clears the restored-from-save flag, sets the new-level flag and starts the mothership movie.
    void StartNewGame();
    // Requests the named level next (the mission results start a new record); an empty name
    // does nothing.
    void SetNextLevel(const String& levelName, int32_t newLevel);
    // The level named directly, else empty (the campaign's mission decides).
    String GetLevelName() const;
    // True when the next level starts a new campaign level.
    bool IsNewLevel() const { return m_newLevel != 0; }

    // The flow's state machine.
    StateManager& GetStateManager() { return m_stateManager; }
    // The options of the command line the application started with.
    const ParameterList& GetCommandLine() const { return m_commandLine; }
    // The game's root scene; null before the start-up made it and after the shut-down.
    World* GetWorld() const { return m_world.get(); }
    // The player of video descriptions.
    VideoTitles& GetVideoTitles() { return *m_videoTitles; }
    // The user profiles; null before the start-up loaded them.
    UserProfileManager* GetUserProfileManager() const { return m_profiles.get(); }
    // The record of the last mission.
    MissionResults& GetMissionResults() { return m_missionResults; }
    // The level's session; null while no level is set up.
    GameSession* GetSession() const { return m_session.get(); }
    // The level's shots, held by its session; null while no level is set up.
    ProjectileManager* GetProjectileManager() const;
    // The level's scripted movies; null while no level is set up.
    MovieManager* GetMovieManager() const { return m_movies.get(); }
    // The level's quests; null while no level is set up.
    QuestList* GetQuestList() const { return m_quests.get(); }
    // The camera recorder; null unless main.ini "CameraRecord" asked for it.
    CameraRecord* GetCameraRecord() const { return m_cameraRecord.get(); }
    // The selector of the view the player points into; null until a level is set up.
    ObjSelector* GetActiveSelector() const { return m_activeSelector; }
    BattleObjSelector& GetBattleSelector() const { return *m_battleSelector; }
    // Frees the meshes, then the materials, then the textures that nothing uses any more; each
    // holds the next, so this order frees all in one sweep.
    static void ReleaseUnusedResources();
    // Forgets the save the player chose to load and the header read for it, once the flow cannot
    // load it; otherwise every later tick would try again.
    void DropChosenSave();

    // Flags the flow reads and sets; see where each is used.
    int32_t m_cheats = 0;
    int32_t m_restoredFromSave = 0;
    int32_t m_creditsRequest = 0;
    int32_t m_newLevel = 0;
    String m_levelName;
    int32_t m_levelNamedDirectly = 0;
    // Set while the level named with "-loadlevel" has not been set up yet: its failure ends the run.
    int32_t m_levelFromCommandLine = 0;
    int32_t m_levelChangeRequested = 0;
    int32_t m_savedGameChosen = 0;
    int32_t m_backToBase = 0;
    int32_t m_leaveLevelRequested = 0;
    String m_saveLevelName;
    int32_t m_tutorial = 0;
    int32_t m_tutorialNumber = 0;
    int32_t m_resultsPending = 0;

private:
    // The mission results take the player's credits and every pilot's points; nothing without
    // the player's team.
    void RecordMissionStart();
    void RegisterFirstConsoleEntries();
    void RegisterSecondConsoleEntries();
    // The layers of the game's object kinds.
    void CreateGameLayers();

    int32_t m_timeSpeed = 1;
    int32_t m_savedSpeed = 1;
    int32_t m_pauseDepth = 0;
    int32_t m_specialsLoaded = 0;
    bool m_specialsFailed = false;
    int32_t m_exitStatus = 0;
    float m_triggerTime = 0.0f;
    StateManager m_stateManager;
    FramePacer m_framePacer;
    ParameterList m_commandLine;
    std::unique_ptr<World> m_world;
    std::unique_ptr<VideoTitles> m_videoTitles;
    std::unique_ptr<UserProfileManager> m_profiles;
    MissionResults m_missionResults;
    std::unique_ptr<GameSession> m_session;
    std::unique_ptr<QuestList> m_quests;
    std::unique_ptr<MovieManager> m_movies;
    std::unique_ptr<CameraRecord> m_cameraRecord;
    std::unique_ptr<BattleObjSelector> m_battleSelector;
    ObjSelector* m_activeSelector = nullptr;
};

// The window procedure of the main window.
intptr_t GameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// 1 while the main window is active (activated and not minimised); frames run only then.
extern int32_t g_WindowActive;
// 1 once the message loop has begun.
extern int32_t g_LoopStarted;
// 1 while the window is dragged or resized.
extern int32_t g_SizeMoveInProgress;
// 1 once the window is closing: resizes are no longer handled.
extern int32_t g_WindowClosing;
// Failed resets of a lost render device since the last success; more than 100 end the program.
extern int32_t g_LostDeviceRetries;

// Switches of the console variables "g_showinvisible", "ai_showstate", "ai_showpointers" and
// "gr_showmissbound", read by the drawing of objects, the AI display and the interface.
extern int32_t g_ShowInvisible;
extern int32_t g_AIShowState;
extern int32_t g_AIShowPointers;
extern int32_t g_ShowMissBounds;
