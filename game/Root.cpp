#include "game/Root.h"

#include "core/Console.h"
#include "core/HashStringCache.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/TimeManager.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/LayerManager.h"
#include "engine/MaterialManager.h"
#include "engine/MeshManager.h"
#include "engine/MouseControl.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/TextureStageFactory.h"
#include "game/Game.h"
#include "game/MainINI.h"

#include <memory>

Root* g_Root = nullptr;

namespace
{
// The file system outlives the root: it is made before the log and deleted after it.
std::unique_ptr<VFS> g_vfs;
// The mesh parts choose their texture stages through the one factory, which lives as long as the root's
// managers.
std::unique_ptr<TextureStageFactory> g_textureStageFactory;

template <class Manager> Manager* CheckedMember(Manager* Root::*member, const char* expression)
{
    if (!g_Root)
    {
        LogError("class Root: error in expression: (%s) == FALSE\n", "(g_Root)");
        return nullptr;
    }
    Manager* manager = g_Root->*member;
    if (!manager)
        LogError("class Root: error in expression: (%s) == FALSE\n", expression);
    return manager;
}

template <class Manager> void DeleteManager(Manager*& manager)
{
    delete manager;
    manager = nullptr;
}
} // namespace

void Root::InitObjects()
{
    LogInfo("Root::InitObjects()\n");
    InitPerformanceFrequency();
    g_VFS = VFS::GetInstance();

    // The managers in creation order: each may reach the ones before it. The
    // console comes first so that everything after it can register console
    // entries; main.ini is read before the managers that consult it; the layer
    // manager exists before the resource managers, which are layers.
    g_Console = new Console();
    g_Console->RegisterBuiltins();
    g_MainINI = new MainINI();
    g_TimeManager = new TimeManager();
    g_LayerManager = new LayerManager();
    g_Engine3D = new Engine3D();
    g_TextureManager = new TextureManager();
    //   AIParameters,
    g_MeshManager = new MeshManager();
    g_MaterialManager = new MaterialManager();
    g_textureStageFactory = std::make_unique<TextureStageFactory>();
    g_ScreenLog = new ScreenLog();
    g_Input = new Input();
    g_KeyMapTable = new KeyMapTable();
    g_MouseControl = new MouseControl();
    //   GUIApplication, CameraManager,
    //   DiplomacyManager, GameInterface,
    g_Game = new Game();
    //   CollisionManager, SoundManager,
    //   SoundControlActive, BinkVideoCodec, TeamManager, ModuleManager, PilotManager,
    //   ScriptDispatcher, ManagerDialog, SaveManager, SpecialsManager,
    g_LocalizationManager = new LocalizationManager();

    LogInfo("Root::InitObjects() OK\n");
}

void Root::ReleaseObjects()
{
    LogInfo("Root::ReleaseObjects()\n");

    // The reverse of the dependencies: SpecialsManager,
    DeleteManager(g_LocalizationManager);
    //   SaveManager, ManagerDialog, PilotManager, ModuleManager, TeamManager,
    // BinkVideoCodec, SoundControlActive, SoundManager (released, then deleted),
    // GameInterface, DiplomacyManager, CameraManager, CollisionManager,
    // The game's destructor writes "default.cfg" through the console, which is still there.
    DeleteManager(g_Game);
    // GUIApplication,
    DeleteManager(g_MouseControl);
    DeleteManager(g_KeyMapTable);
    DeleteManager(g_Input);
    DeleteManager(g_ScreenLog);
    //   AIParameters,
    DeleteManager(g_MainINI);
    // Then every layer with its items goes before Engine3D and the layer manager.
    // The resource managers are layers and go with them; the engine's system font holds
    // a texture of theirs, so the engine lets its device objects go first.
    g_Engine3D->ReleaseDeviceObjects();
    g_LayerManager->RemoveAllItems();
    g_textureStageFactory.reset();
    g_MaterialManager = nullptr;
    g_MeshManager = nullptr;
    g_TextureManager = nullptr;
    DeleteManager(g_Engine3D);
    DeleteManager(g_LayerManager);
    DeleteManager(g_TimeManager);
    // The console's destructor empties its entries first.
    DeleteManager(g_Console);
    //   ScriptDispatcher last of all.

    g_VFS = nullptr;
    HashStringCache::Release();

    LogInfo("Root::ReleaseObjects() OK\n");
}

Game* Root::GetGame()
{
    return CheckedMember(&Root::g_Game, "(g_Root->g_Game)");
}

GameInterface* Root::GetGameInterface()
{
    return CheckedMember(&Root::g_GameInterface, "(g_Root->g_GameInterface)");
}

VFS* Root::GetVFS()
{
    return CheckedMember(&Root::g_VFS, "(g_Root->g_VFS)");
}

ScreenLog* Root::GetScreenLog()
{
    return CheckedMember(&Root::g_ScreenLog, "(g_Root->g_ScreenLog)");
}

Input* Root::GetInput()
{
    return CheckedMember(&Root::g_Input, "(g_Root->g_Input)");
}

MouseControl* Root::GetMouseControl()
{
    return CheckedMember(&Root::g_MouseControl, "(g_Root->g_MouseControl)");
}

LayerManager* Root::GetLayerManager()
{
    return CheckedMember(&Root::g_LayerManager, "(g_Root->g_LayerManager)");
}

MaterialManager* Root::GetMaterialManager()
{
    return CheckedMember(&Root::g_MaterialManager, "(g_Root->g_MaterialManager)");
}

MeshManager* Root::GetMeshManager()
{
    return CheckedMember(&Root::g_MeshManager, "(g_Root->g_MeshManager)");
}

TextureManager* Root::GetTextureManager()
{
    return CheckedMember(&Root::g_TextureManager, "(g_Root->g_TextureManager)");
}

Console* Root::GetConsole()
{
    return CheckedMember(&Root::g_Console, "(g_Root->g_Console)");
}

MainINI* Root::GetMainINI()
{
    return CheckedMember(&Root::g_MainINI, "(g_Root->g_MainINI)");
}

GUIApplication* Root::GetGUIApplication()
{
    return CheckedMember(&Root::g_GUIApplication, "(g_Root->g_GUIApplication)");
}

ModuleManager* Root::GetModuleManager()
{
    return CheckedMember(&Root::g_ModuleManager, "(g_Root->g_ModuleManager)");
}

ScriptDispatcher* Root::GetScriptDispatcher()
{
    return CheckedMember(&Root::g_ScriptDispatcher, "(g_Root->g_ScriptDispatcher)");
}

KeyMapTable* Root::GetKeyMapTable()
{
    return CheckedMember(&Root::g_KeyMapTable, "(g_Root->g_KeyMapTable)");
}

TimeManager* Root::GetTimeManager()
{
    return CheckedMember(&Root::g_TimeManager, "(g_Root->g_TimeManager)");
}

CameraManager* Root::GetCameraManager()
{
    return CheckedMember(&Root::g_CameraManager, "(g_Root->g_CameraManager)");
}

TeamManager* Root::GetTeamManager()
{
    return CheckedMember(&Root::g_TeamManager, "(g_Root->g_TeamManager)");
}

SoundManager* Root::GetSoundManager()
{
    return CheckedMember(&Root::g_SoundManager, "(g_Root->g_SoundManager)");
}

SoundControlActive* Root::GetSoundControlActive()
{
    return CheckedMember(&Root::g_SoundControlActive, "(g_Root->g_SoundControlActive)");
}

BinkVideoCodec* Root::GetBinkVideoCodec()
{
    return CheckedMember(&Root::g_BinkVideoCodec, "(g_Root->g_BinkVideoCodec)");
}

CollisionManager* Root::GetCollisionManager()
{
    return CheckedMember(&Root::g_CollisionManager, "(g_Root->g_CollisionManager)");
}

DiplomacyManager* Root::GetDiplomacyManager()
{
    return CheckedMember(&Root::g_DiplomacyManager, "(g_Root->g_DiplomacyManager)");
}

PilotManager* Root::GetPilotManager()
{
    return CheckedMember(&Root::g_PilotManager, "(g_Root->g_PilotManager)");
}

ManagerDialog* Root::GetManagerDialog()
{
    return CheckedMember(&Root::g_ManagerDialog, "(g_Root->g_ManagerDialog)");
}

SaveManager* Root::GetSaveManager()
{
    return CheckedMember(&Root::g_SaveManager, "(g_Root->g_SaveManager)");
}

SpecialsManager* Root::GetSpecialsManager()
{
    return CheckedMember(&Root::g_SpecialsManager, "(g_Root->g_SpecialsManager)");
}

LocalizationManager* Root::GetLocalizationManager()
{
    return CheckedMember(&Root::g_LocalizationManager, "(g_Root->g_LocalizationManager)");
}

void CreateRoot()
{
    // g_Root is set before the first manager exists, so managers can reach their elders.
    g_Root = new Root();
    g_Root->InitObjects();
}

void DeleteRoot()
{
    if (!g_Root)
        return;
    g_Root->ReleaseObjects();
    delete g_Root;
    g_Root = nullptr;
}

void CreateVFS()
{
    g_vfs = std::make_unique<VFS>();
    g_vfs->Init(nullptr);
    g_vfs->Mount("DATA", "DAT");
}

void DeleteVFS()
{
    g_vfs.reset();
}
