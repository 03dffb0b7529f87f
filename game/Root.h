#pragma once
// The root: the one object that owns every manager of the game for the whole
// run. Code reaches a manager through the accessors, which log a missing root
// or manager and answer null; the caller then goes on without it.

class AIParameters;
class BinkVideoCodec;
class CameraManager;
class CollisionManager;
class Console;
class DiplomacyManager;
class Engine3D;
class Game;
class GameInterface;
class GUIApplication;
class Input;
class KeyMapTable;
class LayerManager;
class LocalizationManager;
class MainINI;
class ManagerDialog;
class MaterialManager;
class MeshManager;
class ModuleManager;
class MouseControl;
class PilotManager;
class SaveManager;
class ScreenLog;
class ScriptDispatcher;
class SoundControlActive;
class SoundManager;
class SpecialsManager;
class TeamManager;
class TextureManager;
class TimeManager;
class VFS;

class Root final
{
public:
    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // Creates the managers in dependency order; a manager may reach those made before it.
    void InitObjects();
    // Deletes the managers in reverse dependency order and releases the interned names.
    void ReleaseObjects();

    // Each accessor answers the manager, or null after logging the missing root or member.
    static Game* GetGame();
    static GameInterface* GetGameInterface();
    static VFS* GetVFS();
    static ScreenLog* GetScreenLog();
    static Input* GetInput();
    static MouseControl* GetMouseControl();
    static LayerManager* GetLayerManager();
    static MaterialManager* GetMaterialManager();
    static MeshManager* GetMeshManager();
    static TextureManager* GetTextureManager();
    static Console* GetConsole();
    static MainINI* GetMainINI();
    static GUIApplication* GetGUIApplication();
    static ModuleManager* GetModuleManager();
    static ScriptDispatcher* GetScriptDispatcher();
    static KeyMapTable* GetKeyMapTable();
    static TimeManager* GetTimeManager();
    static CameraManager* GetCameraManager();
    static TeamManager* GetTeamManager();
    static SoundManager* GetSoundManager();
    static SoundControlActive* GetSoundControlActive();
    static BinkVideoCodec* GetBinkVideoCodec();
    static CollisionManager* GetCollisionManager();
    static DiplomacyManager* GetDiplomacyManager();
    static PilotManager* GetPilotManager();
    static ManagerDialog* GetManagerDialog();
    static SaveManager* GetSaveManager();
    static SpecialsManager* GetSpecialsManager();
    static LocalizationManager* GetLocalizationManager();

    // The managers, owned by the root between InitObjects and ReleaseObjects; a manager whose
    // subsystem is not built stays null. g_VFS observes the file system, which the entry owns.
    Game* g_Game = nullptr;
    GameInterface* g_GameInterface = nullptr;
    VFS* g_VFS = nullptr;
    ScreenLog* g_ScreenLog = nullptr;
    Input* g_Input = nullptr;
    MouseControl* g_MouseControl = nullptr;
    LayerManager* g_LayerManager = nullptr;
    MaterialManager* g_MaterialManager = nullptr;
    MeshManager* g_MeshManager = nullptr;
    TextureManager* g_TextureManager = nullptr;
    AIParameters* g_AIParameters = nullptr;
    Console* g_Console = nullptr;
    MainINI* g_MainINI = nullptr;
    GUIApplication* g_GUIApplication = nullptr;
    ModuleManager* g_ModuleManager = nullptr;
    ScriptDispatcher* g_ScriptDispatcher = nullptr;
    KeyMapTable* g_KeyMapTable = nullptr;
    TimeManager* g_TimeManager = nullptr;
    CameraManager* g_CameraManager = nullptr;
    TeamManager* g_TeamManager = nullptr;
    SoundManager* g_SoundManager = nullptr;
    SoundControlActive* g_SoundControlActive = nullptr;
    BinkVideoCodec* g_BinkVideoCodec = nullptr;
    CollisionManager* g_CollisionManager = nullptr;
    DiplomacyManager* g_DiplomacyManager = nullptr;
    PilotManager* g_PilotManager = nullptr;
    ManagerDialog* g_ManagerDialog = nullptr;
    SaveManager* g_SaveManager = nullptr;
    SpecialsManager* g_SpecialsManager = nullptr;
    LocalizationManager* g_LocalizationManager = nullptr;
    Engine3D* g_Engine3D = nullptr;
};

// The root of the run; null before CreateRoot and after DeleteRoot.
extern Root* g_Root;

// Makes the root, sets g_Root, then creates the managers.
void CreateRoot();
// Deletes the managers and the root and clears g_Root; nothing when there is no root.
void DeleteRoot();

// Creates the virtual file system of the program folder, initialises it and mounts
// "DATA" with its "DAT" archives; the result of the mount is not needed to go on.
void CreateVFS();
// Deletes the virtual file system.
void DeleteVFS();
