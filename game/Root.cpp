#include "game/Root.h"

#include "ai/AIParameters.h"
#include "audio/SoundControlActive.h"
#include "audio/SoundManager.h"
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
#include "forces/DiplomacyManager.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/SaveManager.h"
#include "game/video/BinkVideoCodec.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "platform/HeapPages.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/physics/CollisionManager.h"

Root* g_Root = nullptr;

namespace
{
void ReportMissing(const char* expression)
{
    LogError("class Root: error in expression: (%s) == FALSE\n", g_Root ? expression : "(g_Root)");
}
} // namespace

Root::Root() = default;

Root::~Root()
{
    DeleteManagers();
}

template <class Manager> Manager* Root::Get()
{
    const auto slot = SlotOf(static_cast<Manager*>(nullptr));
    Manager* manager = g_Root ? Pointer(g_Root->*slot.member) : nullptr;
    if (!manager)
        ReportMissing(slot.expression);
    return manager;
}

template <class Manager> void Root::Create()
{
    Set(std::make_unique<Manager>());
}

template <class Manager> void Root::Delete()
{
    // The member is cleared before the destructor runs, so the manager is gone for whatever its
    // destructor calls.
    (this->*SlotOf(static_cast<Manager*>(nullptr)).member).reset();
}

void Root::RegisterConsoleBuiltins()
{
    g_Console->RegisterBuiltins();
}

void Root::CreateTextureStageFactory()
{
    m_textureStageFactory = std::make_unique<TextureStageFactory>();
}

void Root::CreateCameraManager()
{
    Set(std::make_unique<CameraManager>())->RegisterConsoleVariables();
}

void Root::CreateTeamManager()
{
    Set(std::make_unique<TeamManager>())->RegisterConsoleCommands();
}

void Root::CreateAIParameters()
{
    m_aiParameters = std::make_unique<AIParameters>();
}

void Root::DeleteAIParameters()
{
    m_aiParameters.reset();
}

void Root::ReleaseGUIApplication()
{
    if (g_GUIApplication)
        g_GUIApplication->Release();
    Delete<GUIApplication>();
}

void Root::ReleaseSoundManager()
{
    if (g_SoundManager)
        g_SoundManager->Release();
    Delete<SoundManager>();
}

void Root::CreateScriptDispatcher()
{
    // The trigger part registers once the dispatcher is stored, so that its functions find it.
    Set(std::make_unique<ScriptDispatcher>())->Register();
}

void Root::CreateSpecialsManager()
{
    // The catalogue is read by the level loading, not at start-up.
    Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
}

void Root::InitObjects()
{
    LogInfo("Root::InitObjects()\n");
    InitPerformanceFrequency();
    g_VFS = VFS::GetInstance();
    if (g_WellKnownNames != nullptr)
        g_WellKnownNames->Init();

    // The managers in creation order, each followed by what has to happen right after it; each
    // may reach the ones before it. The console comes first so that everything after it can
    // register console entries; main.ini is read before the managers that consult it; the layer
    // manager exists before the resource managers, which are layers. The comments hold the
    // places of the managers whose subsystems are not built yet.
    static constexpr Step kCreation[] = {
        &Root::Create<Console>,
        &Root::RegisterConsoleBuiltins,
        &Root::Create<MainINI>,
        &Root::Create<TimeManager>,
        &Root::Create<LayerManager>,
        &Root::Create<Engine3D>,
        &Root::Create<TextureManager>,
        &Root::CreateAIParameters,
        &Root::Create<MeshManager>,
        &Root::Create<MaterialManager>,
        &Root::CreateTextureStageFactory,
        &Root::Create<ScreenLog>,
        &Root::Create<Input>,
        &Root::Create<KeyMapTable>,
        &Root::Create<MouseControl>,
        &Root::Create<GUIApplication>,
        &Root::CreateCameraManager,
        &Root::Create<DiplomacyManager>,
        &Root::Create<GameInterface>,
        &Root::Create<Game>,
        &Root::Create<CollisionManager>,
        &Root::Create<SoundManager>,
        &Root::Create<SoundControlActive>,
        &Root::Create<BinkVideoCodec>,
        &Root::CreateTeamManager,
        &Root::Create<ModuleManager>,
        &Root::Create<PilotManager>,
        &Root::CreateScriptDispatcher,
        // ManagerDialog
        &Root::Create<SaveManager>,
        &Root::CreateSpecialsManager,
        &Root::Create<LocalizationManager>,
    };
    for (const Step step : kCreation)
        (this->*step)();

    LogInfo("Root::InitObjects() OK\n");
}

void Root::DeleteManagers()
{
    // The release order is not the reverse of creation: the game goes while the console can
    // still take "default.cfg", the layers go after everything that holds layer items and
    // before the engine and the clock they use, and the console is nearly last.
    static constexpr Step kRelease[] = {
        &Root::Delete<SpecialsManager>,
        &Root::Delete<LocalizationManager>,
        &Root::Delete<SaveManager>,
        // ManagerDialog
        &Root::Delete<PilotManager>,
        &Root::Delete<ModuleManager>,
        &Root::Delete<TeamManager>,
        &Root::Delete<BinkVideoCodec>,
        &Root::Delete<SoundControlActive>,
        &Root::ReleaseSoundManager,
        &Root::Delete<GameInterface>,
        &Root::Delete<DiplomacyManager>,
        &Root::Delete<CameraManager>,
        &Root::Delete<CollisionManager>,
        &Root::Delete<Game>,
        &Root::ReleaseGUIApplication,
        &Root::Delete<MouseControl>,
        &Root::Delete<KeyMapTable>,
        &Root::Delete<Input>,
        &Root::Delete<ScreenLog>,
        &Root::DeleteAIParameters,
        &Root::Delete<MainINI>,
        &Root::DeleteResourceLayers,
        &Root::Delete<Engine3D>,
        &Root::Delete<LayerManager>,
        &Root::Delete<TimeManager>,
        // The console's destructor empties its entries first.
        &Root::Delete<Console>,
        &Root::Delete<ScriptDispatcher>,
    };
    for (const Step step : kRelease)
        (this->*step)();
}

void Root::DeleteResourceLayers()
{
    // The engine's system font holds a texture of the texture manager, so the engine lets its
    // device objects go first.
    if (g_Engine3D)
        g_Engine3D->ReleaseDeviceObjects();
    if (g_LayerManager)
    {
        g_LayerManager->RemoveAllItems();
    }
    else
    {
        delete g_MaterialManager;
        delete g_MeshManager;
        delete g_TextureManager;
    }
    g_MaterialManager = nullptr;
    g_MeshManager = nullptr;
    g_TextureManager = nullptr;
    m_textureStageFactory.reset();
}

void Root::ReleaseObjects()
{
    LogInfo("Root::ReleaseObjects()\n");
    DeleteManagers();
    g_VFS = nullptr;
    if (g_WellKnownNames != nullptr)
        g_WellKnownNames->Release();
    HashStringCache::Release();
    LogInfo("Root::ReleaseObjects() OK\n");
}

Game* Root::GetGame()
{
    return Get<Game>();
}

GameInterface* Root::GetGameInterface()
{
    return Get<GameInterface>();
}

VFS* Root::GetVFS()
{
    return Get<VFS>();
}

ScreenLog* Root::GetScreenLog()
{
    return Get<ScreenLog>();
}

Input* Root::GetInput()
{
    return Get<Input>();
}

MouseControl* Root::GetMouseControl()
{
    return Get<MouseControl>();
}

LayerManager* Root::GetLayerManager()
{
    return Get<LayerManager>();
}

MaterialManager* Root::GetMaterialManager()
{
    return Get<MaterialManager>();
}

MeshManager* Root::GetMeshManager()
{
    return Get<MeshManager>();
}

TextureManager* Root::GetTextureManager()
{
    return Get<TextureManager>();
}

Console* Root::GetConsole()
{
    return Get<Console>();
}

MainINI* Root::GetMainINI()
{
    return Get<MainINI>();
}

GUIApplication* Root::GetGUIApplication()
{
    return Get<GUIApplication>();
}

ModuleManager* Root::GetModuleManager()
{
    return Get<ModuleManager>();
}

ScriptDispatcher* Root::GetScriptDispatcher()
{
    return Get<ScriptDispatcher>();
}

KeyMapTable* Root::GetKeyMapTable()
{
    return Get<KeyMapTable>();
}

TimeManager* Root::GetTimeManager()
{
    return Get<TimeManager>();
}

CameraManager* Root::GetCameraManager()
{
    return Get<CameraManager>();
}

TeamManager* Root::GetTeamManager()
{
    return Get<TeamManager>();
}

SoundManager* Root::GetSoundManager()
{
    return Get<SoundManager>();
}

SoundControlActive* Root::GetSoundControlActive()
{
    return Get<SoundControlActive>();
}

BinkVideoCodec* Root::GetBinkVideoCodec()
{
    return Get<BinkVideoCodec>();
}

CollisionManager* Root::GetCollisionManager()
{
    return Get<CollisionManager>();
}

DiplomacyManager* Root::GetDiplomacyManager()
{
    return Get<DiplomacyManager>();
}

PilotManager* Root::GetPilotManager()
{
    return Get<PilotManager>();
}

ManagerDialog* Root::GetManagerDialog()
{
    ReportMissing("(g_Root->g_ManagerDialog)");
    return nullptr;
}

SaveManager* Root::GetSaveManager()
{
    return Get<SaveManager>();
}

SpecialsManager* Root::GetSpecialsManager()
{
    return Get<SpecialsManager>();
}

LocalizationManager* Root::GetLocalizationManager()
{
    return Get<LocalizationManager>();
}

void CreateRoot()
{
    // Before the game's objects exist, so that they are made on huge pages.
    Platform::UseHugePagesForHeap();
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

std::unique_ptr<VFS> CreateVFS()
{
    auto vfs = std::make_unique<VFS>();
    vfs->Init(nullptr);
    vfs->Mount("DATA", "DAT");
    return vfs;
}
