// The environment, map, portal and sound functions. The strategic map comes with
// the game interface's map screen: until then navigation points and lines are
// never found, so the map functions check their arguments and change nothing.

#include "script/ScriptServicesEnvironment.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/FileStream.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/VFS.h"
#include "engine/SceneObject.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/World.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptClassCarcass.h"
#include "script/Script_LoadSave.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BaseCarcass.h"

#include <string>

namespace
{
constexpr const char* kAmbientPlayList = "Ambient";
constexpr const char* kBattlePlayList = "Battle";
constexpr const char* kPortalEffect = "portal.pst";
constexpr const char* kPortalRotateEffect = "portal_rotate.pst";

// The map's navigation points and lines are not built yet: nothing is found, nothing changes.
int NoMapYet(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

int InitEnvironment(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return Lua4::ReturnNone(L);
    const String name(ScriptArgs::Text(L, 1));
    Game* game = Root::GetGame();
    if (World* world = game ? game->GetWorld() : nullptr)
    {
        // The level's objects own their meshes, which clearing the world would delete under them:
        // once there are any, only the sky is built again.
        if (world->GetWorld().GetChildren().empty())
            world->ClearObjects();
        else
            Log("[ScriptSystem] InitEnvironment(%s): the world already holds the level's objects, which stay\n",
                name.c_str());
        world->InitSky(name.c_str());
    }
    return Lua4::ReturnNone(L);
}

// "CreateNavPoint"(name, position [, texture [, colour [, carcass]]]): the point belongs to the map,
// so none is made yet and there is no handle to give.
int CreateNavPoint(lua_State*)
{
    return 0;
}

// "CreateLine"(point 1, point 2, ...): neither point is on a map yet.
int CreateLine(lua_State* L)
{
    Log("[ScriptSystem] Error : CreateLine() nof found one or more points for line\n");
    return Lua4::ReturnNone(L);
}

// "DrawLine"(points, ...): every element must be a navigation point; the lines between them come
// with the map.
int DrawLine(lua_State* L)
{
    if (lua_gettop(L) < 1 || !lua_istable(L, 1))
        return Lua4::ReturnNone(L);
    const int count = Lua4::GetN(L, 1);
    const int top = lua_gettop(L);
    for (int i = 1; count > 1 && i <= count; ++i)
    {
        const bool navPoint = ScriptBase::GetElementTag(L, i, 1) == ScriptClassTable[kScriptClassNavPoint];
        lua_settop(L, top);
        if (!navPoint)
        {
            Log("[ScriptSystem] Error : DrawLine() param isn't 'mapobject' classname\n");
            break;
        }
    }
    return Lua4::ReturnNone(L);
}

int InitMap(lua_State* L)
{
    if (lua_gettop(L) < 2)
        Log("[ScriptSystem] InitMap has invalid params!\n");
    return Lua4::ReturnNone(L);
}

// The bytes of a save, kept for the file that is written whole.
class TextStreamOut final : public StreamOut
{
public:
    bool Write(const void* buffer, unsigned count) override
    {
        m_bytes.append(static_cast<const char*>(buffer), count);
        return true;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// "reload_script"(): the script data through "ScriptFile.SAV" and back. Nothing is cleared unless
// the file was written and opens again.
int ReloadScript(lua_State* L)
{
    TextStreamOut out;
    Script_LoadSave state(L);
    state.SaveState(out);
    const char* file = ScriptServicesEnvironment::kReloadFile;
    VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->WriteWholeFile(file, out.Bytes().data(), out.Bytes().size()))
    {
        LogError("[ScriptSystem] reload_script: cannot write %s\n", file);
        return 0;
    }
    FileStreamIn in(file);
    if (!in.IsOpen())
    {
        LogError("[ScriptSystem] reload_script: cannot open %s\n", file);
        return 0;
    }
    state.ResetState();
    state.LoadState(in);
    return 0;
}

// The hull of the handle at argument 1; null when it is gone or no hull.
BaseCarcass* CarcassOf(lua_State* L)
{
    return dynamic_cast<BaseCarcass*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, 1)));
}

// "CreatePortal"(object name, ignored, position [, direction]): the portal's hull, switched on.
int CreatePortal(lua_State* L)
{
    const int count = lua_gettop(L);
    Vector3 position;
    Quaternion orientation = Quaternion::kIdentity;
    if (count == 3 || count == 4)
        position = ScriptArgs::Vector(L, 3);
    if (count == 4)
        orientation = QuaternionFromDirection(ScriptArgs::Vector(L, 4));
    ModuleManager* modules = Root::GetModuleManager();
    BaseCarcass* carcass = modules ? modules->CreateCarcass(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (!carcass)
        return Lua4::ReturnNone(L);
    carcass->SetPosition(position, true);
    carcass->SetOrientation(orientation, true);
    ScriptBase::PushScriptHandle(L, kScriptClassPortal, carcass->GetUniqID());
    carcass->SetActive(true, false);
    return 1;
}

// Portal:Start(duration [, mode]) or (duration, mode, effect 1, effect 2): the portal's glow, which
// comes with the portal effects.
int PortalStart(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count != 2 && count != 3 && count != 5)
    {
        LogError("Script error: Portal:Start() - erorr params\n");
        return 0;
    }
    return Lua4::ReturnNone(L);
}

int PortalGetPosition(lua_State* L)
{
    const BaseCarcass* carcass = CarcassOf(L);
    if (!carcass)
        return Lua4::ReturnNone(L);
    ScriptArgs::PushVector3(L, carcass->GetPosition());
    return 1;
}

int PortalGetOrientation(lua_State* L)
{
    const BaseCarcass* carcass = CarcassOf(L);
    if (!carcass)
        return Lua4::ReturnNone(L);
    ScriptArgs::PushVector3(L, carcass->GetOrientation().GetAxisZ());
    return 1;
}

// Portal:GetEntryPoint(distance): the point that far in front of the portal.
int PortalGetEntryPoint(lua_State* L)
{
    const BaseCarcass* carcass = CarcassOf(L);
    if (!carcass)
        return Lua4::ReturnNone(L);
    const float distance = ScriptArgs::Float(L, 2);
    ScriptArgs::PushVector3(L, carcass->GetPosition() +
                                   carcass->GetOrientation().GetAxisZ().GetNormalized() * distance);
    return 1;
}

int PortalBlow(lua_State* L)
{
    if (BaseCarcass* carcass = CarcassOf(L))
        carcass->Destroy();
    return Lua4::ReturnNone(L);
}

int PlaySound(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count == 0)
    {
        Log("[ScriptSystem] PlaySound hasn't params!\n");
        return Lua4::ReturnNone(L);
    }
    const float volume = count == 2 ? ScriptArgs::Float(L, 2) : 1.0f;
    if (SoundManager* sound = Root::GetSoundManager())
        sound->PlaySound(ScriptArgs::Text(L, 1).c_str(), volume, 0);
    return Lua4::ReturnNone(L);
}

int PlaySound3D(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count == 0)
    {
        Log("[ScriptSystem] PlaySound hasn't params!\n");
        return Lua4::ReturnNone(L);
    }
    const Vector3 position = ScriptArgs::Vector(L, 2);
    const float volume = count == 3 ? ScriptArgs::Float(L, 3) : 1.0f;
    if (SoundManager* sound = Root::GetSoundManager())
        sound->PlaySound3D(ScriptArgs::Text(L, 1).c_str(), position, volume, 0);
    return Lua4::ReturnNone(L);
}

MusicManager* Music()
{
    const SoundManager* sound = Root::GetSoundManager();
    return sound ? sound->GetMusicManager() : nullptr;
}

int PlayMusic(lua_State* L)
{
    if (MusicManager* music = Music())
        music->PlayMusic(ScriptArgs::Text(L, 1).c_str(), ScriptArgs::Float(L, 2), ScriptArgs::Float(L, 3));
    return Lua4::ReturnNone(L);
}

// Adds the file to the looping play list, made when missing.
void AddToLoopingList(lua_State* L, const char* list)
{
    if (MusicManager* music = Music())
    {
        music->CreatePlayList(list);
        music->SetPlayListLoop(list, 1);
        music->AddToPlayList(list, ScriptArgs::Text(L, 1).c_str());
    }
}

int AddMusicToPlayList(lua_State* L)
{
    AddToLoopingList(L, kAmbientPlayList);
    return Lua4::ReturnNone(L);
}

int AddMusicToBattlePlayList(lua_State* L)
{
    AddToLoopingList(L, kBattlePlayList);
    return Lua4::ReturnNone(L);
}

int StartPlayList(lua_State* L)
{
    if (MusicManager* music = Music())
    {
        music->SelectPlayList(kAmbientPlayList);
        music->SetPlayListLoop(kAmbientPlayList, 1);
        music->PlayPlayList(kAmbientPlayList, -1.0f, -1.0f);
    }
    return Lua4::ReturnNone(L);
}

void FillNavPoint(lua_State* L)
{
    for (const char* method : {"Delete", "FlashOn", "FlashOff"})
        ScriptBase::RegisterScriptMethod(L, method, NoMapYet);
}

// PlayFX, SetHP, AddMeshFX and RemoveMeshFX are the ship class's own.
void FillPortal(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "Start", PortalStart);
    ScriptBase::RegisterScriptMethod(L, "GetPosition", PortalGetPosition);
    ScriptBase::RegisterScriptMethod(L, "GetOrientation", PortalGetOrientation);
    ScriptBase::RegisterScriptMethod(L, "GetEntryPoint", PortalGetEntryPoint);
    ScriptBase::RegisterScriptMethod(L, "PlayFX", ScriptCarcass::PlayFX);
    ScriptBase::RegisterScriptMethod(L, "Blow", PortalBlow);
    ScriptBase::RegisterScriptMethod(L, "SetHP", ScriptCarcass::SetHP);
    ScriptBase::RegisterScriptMethod(L, "AddMeshFX", ScriptCarcass::AddMeshFX);
    ScriptBase::RegisterScriptMethod(L, "RemoveMeshFX", ScriptCarcass::RemoveMeshFX);
}

void FillLine(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "Delete", NoMapYet);
}

} // namespace

void ScriptServicesEnvironment::RegisterEnvironmentFunctions(lua_State* L)
{
    const ScriptFunction kFirst[] = {
        {"InitEnvironment", InitEnvironment},
        {"CreateNavPoint", CreateNavPoint},
        {"CreateLine", CreateLine},
        {"DrawLine", DrawLine},
        {"CreateCloud", NoMapYet},
        {"reload_script", ReloadScript},
    };
    RegisterScriptFunctions(kFirst);
    RegisterScriptClass(L, kScriptClassNavPoint, FillNavPoint);
    RegisterScriptFunction("CreatePortal", CreatePortal);
    RegisterScriptFunction("InitMap", InitMap);
    RegisterScriptClass(L, kScriptClassPortal, FillPortal);
    RegisterScriptClass(L, kScriptClassLine, FillLine);
    const ScriptFunction kLast[] = {
        {"PlaySound3D", PlaySound3D},     {"PlaySound", PlaySound},
        {"PlayMusic", PlayMusic},         {"AddMusicToPlayList", AddMusicToPlayList},
        {"StartPlayList", StartPlayList}, {"AddMusicToBattlePlayList", AddMusicToBattlePlayList},
        {"SwitchToMap", NoMapYet},        {"SwitchToGame", NoMapYet},
    };
    RegisterScriptFunctions(kLast);
}
