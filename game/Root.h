#pragma once
// The root: the one object that holds every manager of the game for the whole
// run, and the one way to reach a manager. The accessors (GetGame and the rest)
// answer the manager, or log the missing root or member and answer null;
// Find<Manager> answers the same without a log entry, for code that may run
// while a manager is absent.

#include <memory>
#include <type_traits>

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
class TextureStageFactory;
class TimeManager;
class VFS;

class Root;
// The root of the run; null before CreateRoot and after DeleteRoot.
extern Root* g_Root;

class Root final
{
public:
    Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    // Deletes the managers still held, in the order of ReleaseObjects, without its log entries.
    ~Root();

    // Creates the managers in the creation order; a manager may reach those made before it.
    void InitObjects();
    // Deletes the managers in the release order and releases the interned names.
    void ReleaseObjects();

    // Each accessor answers the manager, or null after logging the missing root or member. The
    // managers of subsystems not built yet are always missing.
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

    // The manager, or null without a log entry when the root or the manager is missing. The
    // engine is always read this way; other code asks it only where it goes on without the
    // manager (before start-up, after shut-down, in a partial root).
    template <class Manager> static Manager* Find()
    {
        return g_Root ? Pointer(g_Root->*SlotOf(static_cast<Manager*>(nullptr)).member) : nullptr;
    }

    // Puts a manager into the root in place of the one it held, which is deleted: for tests and
    // tools that build a partial root instead of running InitObjects. Answers the manager. The
    // resource managers are layers: their layer manager deletes them, the root only points there.
    template <class Manager> Manager* Set(std::unique_ptr<Manager> manager)
    {
        auto& member = this->*SlotOf(static_cast<Manager*>(nullptr)).member;
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(member)>>)
            member = manager.release();
        else
            member = std::move(manager);
        return Pointer(member);
    }
    // Points the root at a file system that someone else owns.
    void SetVFS(VFS* vfs) { g_VFS = vfs; }

private:
    // A manager's member and the expression its accessor logs when the member is null.
    template <class MemberPointer> struct Slot
    {
        MemberPointer member;
        const char* expression;
    };
    template <class Manager> static Manager* Pointer(const std::unique_ptr<Manager>& member)
    {
        return member.get();
    }
    template <class Manager> static Manager* Pointer(Manager* member) { return member; }

    // The slots of the managers the root holds, chosen by the manager's type; the expression is
    // the member's own name, so one row names each member once.
#define KESTRANE_ROOT_SLOT(Manager, member)                                                                  \
    static constexpr auto SlotOf(Manager*)                                                                   \
    {                                                                                                        \
        return Slot<decltype(&Root::member)>{&Root::member, "(g_Root->" #member ")"};                        \
    }
    KESTRANE_ROOT_SLOT(Game, g_Game)
    KESTRANE_ROOT_SLOT(GameInterface, g_GameInterface)
    KESTRANE_ROOT_SLOT(VFS, g_VFS)
    KESTRANE_ROOT_SLOT(ScreenLog, g_ScreenLog)
    KESTRANE_ROOT_SLOT(Input, g_Input)
    KESTRANE_ROOT_SLOT(MouseControl, g_MouseControl)
    KESTRANE_ROOT_SLOT(LayerManager, g_LayerManager)
    KESTRANE_ROOT_SLOT(MaterialManager, g_MaterialManager)
    KESTRANE_ROOT_SLOT(MeshManager, g_MeshManager)
    KESTRANE_ROOT_SLOT(TextureManager, g_TextureManager)
    KESTRANE_ROOT_SLOT(Console, g_Console)
    KESTRANE_ROOT_SLOT(MainINI, g_MainINI)
    KESTRANE_ROOT_SLOT(KeyMapTable, g_KeyMapTable)
    KESTRANE_ROOT_SLOT(TimeManager, g_TimeManager)
    KESTRANE_ROOT_SLOT(LocalizationManager, g_LocalizationManager)
    KESTRANE_ROOT_SLOT(CameraManager, g_CameraManager)
    KESTRANE_ROOT_SLOT(DiplomacyManager, g_DiplomacyManager)
    KESTRANE_ROOT_SLOT(TeamManager, g_TeamManager)
    KESTRANE_ROOT_SLOT(GUIApplication, g_GUIApplication)
    KESTRANE_ROOT_SLOT(SoundManager, g_SoundManager)
    KESTRANE_ROOT_SLOT(SoundControlActive, g_SoundControlActive)
    KESTRANE_ROOT_SLOT(BinkVideoCodec, g_BinkVideoCodec)
    KESTRANE_ROOT_SLOT(ModuleManager, g_ModuleManager)
    KESTRANE_ROOT_SLOT(CollisionManager, g_CollisionManager)
    KESTRANE_ROOT_SLOT(ScriptDispatcher, g_ScriptDispatcher)
    KESTRANE_ROOT_SLOT(SaveManager, g_SaveManager)
    KESTRANE_ROOT_SLOT(PilotManager, g_PilotManager)
    KESTRANE_ROOT_SLOT(SpecialsManager, g_SpecialsManager)
    KESTRANE_ROOT_SLOT(Engine3D, g_Engine3D)
#undef KESTRANE_ROOT_SLOT

    // The logging form behind the accessors.
    template <class Manager> static Manager* Get();
    // One step of the creation and release tables.
    using Step = void (Root::*)();
    template <class Manager> void Create();
    template <class Manager> void Delete();
    void RegisterConsoleBuiltins();
    void CreateTextureStageFactory();
    void CreateCameraManager();
    void CreateTeamManager();
    void CreateAIParameters();
    void DeleteAIParameters();
    void ReleaseGUIApplication();
    void ReleaseSoundManager();
    void CreateScriptDispatcher();
    void CreateSpecialsManager();

    // Deletes the managers still held, in the release order.
    void DeleteManagers();
    // Deletes every layer and with them the resource managers, or these alone without a layer manager.
    void DeleteResourceLayers();

    // The managers the root owns; each is null until InitObjects creates it or a test sets it.
    std::unique_ptr<Game> g_Game;
    std::unique_ptr<GameInterface> g_GameInterface;
    std::unique_ptr<ScreenLog> g_ScreenLog;
    std::unique_ptr<Input> g_Input;
    std::unique_ptr<MouseControl> g_MouseControl;
    std::unique_ptr<CameraManager> g_CameraManager;
    std::unique_ptr<DiplomacyManager> g_DiplomacyManager;
    std::unique_ptr<TeamManager> g_TeamManager;
    std::unique_ptr<GUIApplication> g_GUIApplication;
    std::unique_ptr<LayerManager> g_LayerManager;
    std::unique_ptr<Console> g_Console;
    std::unique_ptr<MainINI> g_MainINI;
    std::unique_ptr<KeyMapTable> g_KeyMapTable;
    std::unique_ptr<TimeManager> g_TimeManager;
    std::unique_ptr<LocalizationManager> g_LocalizationManager;
    std::unique_ptr<SoundManager> g_SoundManager;
    std::unique_ptr<SoundControlActive> g_SoundControlActive;
    std::unique_ptr<BinkVideoCodec> g_BinkVideoCodec;
    std::unique_ptr<ModuleManager> g_ModuleManager;
    std::unique_ptr<CollisionManager> g_CollisionManager;
    std::unique_ptr<ScriptDispatcher> g_ScriptDispatcher;
    std::unique_ptr<SaveManager> g_SaveManager;
    std::unique_ptr<PilotManager> g_PilotManager;
    std::unique_ptr<SpecialsManager> g_SpecialsManager;
    std::unique_ptr<Engine3D> g_Engine3D;
    // The AI's tuning values; read through their own global pointer, never through the root.
    std::unique_ptr<AIParameters> m_aiParameters;
    // The mesh parts choose their texture stages through it; not a manager, reached through its
    // own global pointer, and made and deleted with the resource managers.
    std::unique_ptr<TextureStageFactory> m_textureStageFactory;
    // The resource managers are layers of the layer manager, which deletes them with its layers.
    MaterialManager* g_MaterialManager = nullptr;
    MeshManager* g_MeshManager = nullptr;
    TextureManager* g_TextureManager = nullptr;
    // The file system is made before the root and deleted after it by the program's entry.
    VFS* g_VFS = nullptr;
};

// Makes the root, sets g_Root, then creates the managers.
void CreateRoot();
// Deletes the managers and the root and clears g_Root; nothing when there is no root.
void DeleteRoot();

// Creates the virtual file system of the program folder, initialises it and mounts "DATA" with
// its "DAT" archives; the result of the mount is not needed to go on. The caller owns it and
// deletes it after the log is closed.
std::unique_ptr<VFS> CreateVFS();
