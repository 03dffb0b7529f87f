// Each method finds its hull by the handle in argument 1 and does nothing (its
// result none, unless the method names another) when the hull is gone, dead or
// of another class. Orders reach a ship as AI commands handed to its receiver.

#include "script/ScriptClassCarcass.h"

#include "ai/CommandKinds.h"
#include "core/ClassID.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "effects/ShaderFX.h"
#include "engine/MeshObject.h"
#include "engine/SceneObjectKind.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"
#include "ships/BaseModule.h"
#include "ships/Inventory.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <cmath>

namespace ScriptCarcass
{
namespace
{
// The key of a plain timed material effect (ShaderFX) in a mesh's effect list.
constexpr int32_t kShaderFXKey = 0;
// The debug flag that draws a mesh's bounding sphere.
constexpr int32_t kBoundSphereFlag = 8;

// The live object of the handle at the index when it is a T; null when it is gone, dead or
// something else.
template <class T> T* Live(lua_State* L, int index)
{
    GameObject* object = ScriptArgs::FindObject(ScriptArgs::HandleID(L, index));
    return object != nullptr && !object->IsDead() ? dynamic_cast<T*>(object) : nullptr;
}

// The same by the class's own test.
GameObject* LiveOfClass(lua_State* L, int index, const ClassID& classId)
{
    GameObject* object = Live<GameObject>(L, index);
    return object != nullptr && object->IsKindOf(classId) ? object : nullptr;
}

int PushTruth(lua_State* L, bool value)
{
    if (!value)
        return 0;
    lua_pushnumber(L, 1);
    return 1;
}

GamePlayer* PlayerTeam()
{
    TeamManager* teams = Root::Find<TeamManager>();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// Hands the order to the ship, which offers it to its pilot's AI and then to its modules.
void Send(ShipCarcass& ship, Command&& command)
{
    ship.GetReceiver().OnCommand(&command);
}

// The rotation argument made of unit length; the identity for one of no length (or none at all).
Quaternion UnitRotation(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    double q[4];
    double lengthSq = 0.0;
    const char* names[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i)
    {
        q[i] = ScriptBase::GetNumericField2(L, names[i], index);
        lengthSq += q[i] * q[i];
    }
    lua_settop(L, top);
    const double length = std::sqrt(lengthSq);
    if (!(length > 0.0) || !std::isfinite(length))
        return Quaternion::kIdentity;
    return Quaternion(static_cast<float>(q[0] / length), static_cast<float>(q[1] / length),
                      static_cast<float>(q[2] / length), static_cast<float>(q[3] / length));
}

int SetName(lua_State* L)
{
    if (BaseCarcass* carcass = Live<BaseCarcass>(L, 1))
        carcass->SetName(ScriptArgs::Text(L, 2).c_str());
    return Lua4::ReturnNone(L);
}

// Dock([carrier]): into the hangar of the carrier, a big ship, or of the player's mothership.
int Dock(lua_State* L)
{
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    if (ship == nullptr)
        return Lua4::ReturnNone(L);
    GameObject* carrier = nullptr;
    if (lua_gettop(L) == 2)
        carrier = LiveOfClass(L, 2, BigShip::GetStaticClassID());
    else if (GamePlayer* player = PlayerTeam())
        carrier = player->GetMothership();
    if (carrier != nullptr)
        Send(*ship, CommandComeToHangar(carrier));
    return Lua4::ReturnNone(L);
}

int Attack(lua_State* L)
{
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    BaseCarcass* target = Live<BaseCarcass>(L, 2);
    if (ship != nullptr && target != nullptr)
        Send(*ship, CommandAttack(target));
    return Lua4::ReturnNone(L);
}

// Move(position [, engage]).
int Move(lua_State* L)
{
    const int count = lua_gettop(L);
    ShipCarcass* ship = count == 2 || count == 3 ? Live<ShipCarcass>(L, 1) : nullptr;
    if (ship != nullptr)
        Send(*ship, CommandManeuver(ScriptArgs::Vector(L, 2), count == 3 ? ScriptArgs::Int(L, 3) : 0));
    return Lua4::ReturnNone(L);
}

// AddModule(name): the module fitted where the ship first takes it.
int AddModule(lua_State* L)
{
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    if (ship == nullptr)
    {
        LogError("ScriptDispatcherServices::Carcass_AddModule: ship is not a GameModules::ShipCarcass!!!\n");
        return 0;
    }
    ModuleManager* modules = Root::GetModuleManager();
    BaseModule* module = modules != nullptr ? modules->CreateModule(ScriptArgs::Text(L, 2).c_str()) : nullptr;
    if (module != nullptr && !ship->AttachModule(module, nullptr, true))
    {
        LogError("ScriptDispatcherServices::Carcass_AddModule: cannot attach module!\n");
        module->Kill();
    }
    return Lua4::ReturnNone(L);
}

int IsAlive(lua_State* L)
{
    return PushTruth(L, Live<BaseCarcass>(L, 1) != nullptr);
}

// Delete(): a ship's pilot leaves its flight and dies with it.
int Delete(lua_State* L)
{
    BaseCarcass* carcass = Live<BaseCarcass>(L, 1);
    if (carcass == nullptr)
        return Lua4::ReturnNone(L);
    auto* ship = dynamic_cast<ShipCarcass*>(carcass);
    if (GamePilot* pilot = ship != nullptr ? ship->GetPilot() : nullptr)
    {
        if (ShipFlight* flight = pilot->GetFlight())
            flight->RemoveMember(pilot);
        pilot->Kill();
    }
    carcass->Kill();
    return Lua4::ReturnNone(L);
}

int Blow(lua_State* L)
{
    if (BaseCarcass* carcass = Live<BaseCarcass>(L, 1))
        carcass->Destroy();
    return Lua4::ReturnNone(L);
}

int SetOrientation(lua_State* L)
{
    if (BaseCarcass* carcass = Live<BaseCarcass>(L, 1))
        carcass->SetOrientation(UnitRotation(L, 2), true);
    return Lua4::ReturnNone(L);
}

// SetRole(role): the task of the ship's member of its flight.
int SetRole(lua_State* L)
{
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
    if (PilotHolder* member = flight != nullptr ? flight->FindHolderByShip(ship) : nullptr)
        member->SetTask(ScriptArgs::Int(L, 2));
    return Lua4::ReturnNone(L);
}

// AssignPilot(pilot): the checks run in the order count, own tag, pilot's tag.
int AssignPilot(lua_State* L)
{
    if (lua_gettop(L) != 2)
        Log("[ScriptSystem] Warning! Carcass_AssignPilot() gets a wrong number of arguments\n");
    else if (!ScriptArgs::HasClassTag(L, 1, kScriptClassCarcass))
        Log("[ScriptSystem] Error! First arg in Carcass_AssignPilot() isn't a 'carcass' class\n");
    else if (!ScriptArgs::HasClassTag(L, 2, kScriptClassPilot))
        Log("[ScriptSystem] Error! Second arg in AssignPilotToShip() isn't a 'pilot' class\n");
    else if (ShipCarcass* ship = Live<ShipCarcass>(L, 1))
    {
        if (GamePilot* pilot = Live<GamePilot>(L, 2))
            ship->SetPilot(pilot);
    }
    return Lua4::ReturnNone(L);
}

int GetPosition(lua_State* L)
{
    const BaseCarcass* carcass = Live<BaseCarcass>(L, 1);
    if (carcass == nullptr)
        return Lua4::ReturnNone(L);
    ScriptArgs::PushVector3(L, carcass->GetPosition());
    return 1;
}

int GetPilot(lua_State* L)
{
    const ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    const GamePilot* pilot = ship != nullptr ? ship->GetPilot() : nullptr;
    if (pilot == nullptr)
        return 0;
    ScriptBase::PushScriptHandle(L, kScriptClassPilot, pilot->GetUniqID());
    return 1;
}

int SetPosition(lua_State* L)
{
    ShipCarcass* ship = lua_gettop(L) == 2 ? Live<ShipCarcass>(L, 1) : nullptr;
    if (ship != nullptr)
        ship->SetPosition(ScriptArgs::Vector(L, 2), true);
    return Lua4::ReturnNone(L);
}

// The hold of the live big hull of argument 1 when argument 2 is a name; null otherwise.
Inventory* HoldFor(lua_State* L, String& name)
{
    BigCarcass* hull = Live<BigCarcass>(L, 1);
    if (hull == nullptr || lua_gettop(L) < 2 || !lua_isstring(L, 2))
        return nullptr;
    name = ScriptArgs::Text(L, 2);
    return hull->GetInventory();
}

// AddModuleToInventory(name, count): a count below 1 adds nothing, as the hold would keep an entry
// it never hands out.
int AddModuleToInventory(lua_State* L)
{
    String name;
    Inventory* hold = HoldFor(L, name);
    const int count = ScriptArgs::Int(L, 3);
    if (hold != nullptr && count >= 1)
        hold->AddModuleWithName(name.c_str(), count);
    return Lua4::ReturnNone(L);
}

// AddShipToInventory(name, count): one stripped ship of that description whatever the count, as
// a hull never stacks.
int AddShipToInventory(lua_State* L)
{
    String name;
    if (Inventory* hold = HoldFor(L, name))
        hold->AddCarcassWithName(name.c_str());
    return Lua4::ReturnNone(L);
}

int GetManeurability(lua_State* L)
{
    const ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    lua_pushnumber(L, ship != nullptr ? ship->GetManeuverability() : 0.0f);
    return 1;
}

int ImBigShip(lua_State* L)
{
    const BaseCarcass* carcass = Live<BaseCarcass>(L, 1);
    if (carcass == nullptr)
        return Lua4::ReturnNone(L);
    return PushTruth(L, carcass->IsKindOf(BigShip::GetStaticClassID()));
}

// The mesh of the live hull of argument 1; null without one.
MeshObject* MeshOf(lua_State* L)
{
    const BaseCarcass* carcass = Live<BaseCarcass>(L, 1);
    return carcass != nullptr ? carcass->GetMesh() : nullptr;
}

// ResetFX(): the mesh's first plain material effect goes.
int ResetFX(lua_State* L)
{
    MeshObject* mesh = MeshOf(L);
    MeshEffect* effect = mesh != nullptr ? mesh->FindByKey(kShaderFXKey) : nullptr;
    if (effect != nullptr)
    {
        mesh->Remove(effect);
        delete effect;
    }
    return Lua4::ReturnNone(L);
}

// Rotate([degrees]): the mesh turns on by these angles per second.
int Rotate(lua_State* L)
{
    if (MeshObject* mesh = MeshOf(L))
    {
        const Vector3 speed =
            (lua_gettop(L) >= 2 ? ScriptArgs::Vector(L, 2) : Vector3::kZero) * kDegreesToRadians;
        mesh->StartSpin(speed.x, speed.y, speed.z);
    }
    return Lua4::ReturnNone(L);
}

int RotateOff(lua_State* L)
{
    if (MeshObject* mesh = MeshOf(L))
        mesh->StopSpin();
    return Lua4::ReturnNone(L);
}

int SetOverVisibleForPlayer(lua_State* L)
{
    BaseCarcass* carcass = lua_gettop(L) >= 2 ? Live<BaseCarcass>(L, 1) : nullptr;
    if (carcass != nullptr)
        carcass->SetAlwaysVisible(ScriptArgs::Int(L, 2) != 0);
    return Lua4::ReturnNone(L);
}

int IsCanPlaceTo(lua_State* L)
{
    BaseCarcass* carcass = Live<BaseCarcass>(L, 1);
    if (carcass == nullptr)
        return Lua4::ReturnNone(L);
    CollisionManager* collisions = Root::GetCollisionManager();
    return PushTruth(L, collisions != nullptr && collisions->IsPlaceFree(*carcass, ScriptArgs::Vector(L, 2)));
}

int DrawBoundSphere(lua_State* L)
{
    MeshObject* mesh = MeshOf(L);
    if (mesh == nullptr)
        return Lua4::ReturnNone(L);
    IndexedList<SceneObject> meshes;
    mesh->CollectByKind(kSceneKindMesh, meshes);
    for (auto it = meshes.Begin(); it != meshes.End(); ++it)
        (*it)->SetDebugFlags((*it)->GetDebugFlags() | kBoundSphereFlag);
    return Lua4::ReturnNone(L);
}

int ComeToPortal(lua_State* L)
{
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    Portal* portal = Live<Portal>(L, 2);
    if (ship != nullptr && portal != nullptr)
        Send(*ship, CommandComeToPortal(portal));
    return Lua4::ReturnNone(L);
}

// ApplyImpulse(strength [, direction]): strength times the mass, along the ship's own forward
// axis unless a direction is given.
int ApplyImpulse(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count < 2)
        LogError("ScriptDispatcherServices::Carcass_ApplyImpulse: argc < 2!\n");
    ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    if (ship == nullptr)
        return Lua4::ReturnNone(L);
    const Vector3 direction = count == 3 ? ScriptArgs::Vector(L, 3) : ship->GetOrientation().GetAxisZ();
    const Vector3 impulse = direction * (ScriptArgs::Float(L, 2) * ship->GetMass());
    // An immovable body or a strength beyond the floats would leave the ship nowhere.
    if (std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z))
        ship->PushWholeBody(impulse);
    return Lua4::ReturnNone(L);
}

int GetName(lua_State* L)
{
    const ShipCarcass* ship = Live<ShipCarcass>(L, 1);
    if (ship == nullptr)
        return 0;
    lua_pushstring(L, ship->GetName().c_str());
    return 1;
}

void FillCarcass(lua_State* L)
{
    const ScriptFunction methods[] = {
        {"SetName", SetName},
        {"Dock", Dock},
        {"Attack", Attack},
        {"Move", Move},
        {"AddModule", AddModule},
        {"IsAlive", IsAlive},
        {"Delete", Delete},
        {"Blow", Blow},
        // Looked up and tested as a ship, with nothing more to do.
        {"ToHangar", [](lua_State* state) { return Lua4::ReturnNone(state); }},
        {"SetOrientation", SetOrientation},
        {"SetRole", SetRole},
        {"AssignPilot", AssignPilot},
        {"GetPosition", GetPosition},
        {"GetPilot", GetPilot},
        {"SetPosition", SetPosition},
        {"AddModuleToInventory", AddModuleToInventory},
        {"AddShipToInventory", AddShipToInventory},
        {"GetManeurability", GetManeurability},
        {"ImBigShip", ImBigShip},
        {"PlayFX", PlayFX},
        {"ResetFX", ResetFX},
        {"Rotate", Rotate},
        {"RotateOff", RotateOff},
        {"SetHP", SetHP},
        {"SetOverVisibleForPlayer", SetOverVisibleForPlayer},
        {"AddMeshFX", AddMeshFX},
        {"RemoveMeshFX", RemoveMeshFX},
        {"IsCanPlaceTo", IsCanPlaceTo},
        {"DrawBoundSphere", DrawBoundSphere},
        {"ComeToPortal", ComeToPortal},
        {"ApplyImpulse", ApplyImpulse},
        {"GetName", GetName},
    };
    for (const ScriptFunction& method : methods)
        ScriptBase::RegisterScriptMethod(L, method.name, method.function);
}
} // namespace

// PlayFX(name): the timed material effect of that description on the mesh.
int PlayFX(lua_State* L)
{
    MeshObject* mesh = MeshOf(L);
    if (mesh == nullptr)
        return Lua4::ReturnNone(L);
    ShaderFXProperties properties;
    properties.Init(ScriptArgs::Text(L, 2).c_str());
    auto* effect = new ShaderFX(*mesh);
    effect->Init(properties);
    mesh->Add(effect);
    return Lua4::ReturnNone(L);
}

int SetHP(lua_State* L)
{
    if (BaseCarcass* carcass = Live<BaseCarcass>(L, 1))
        carcass->SetHitPoints(ScriptArgs::Float(L, 2));
    return Lua4::ReturnNone(L);
}

// AddMeshFX(kind, name [, position]): the position on the mesh only with exactly four arguments.
int AddMeshFX(lua_State* L)
{
    const int count = lua_gettop(L);
    BaseCarcass* carcass = count > 2 ? Live<BaseCarcass>(L, 1) : nullptr;
    if (carcass != nullptr)
        carcass->AddMeshFX(ScriptArgs::Text(L, 2), ScriptArgs::Text(L, 3),
                           count == 4 ? ScriptArgs::Vector(L, 4) : Vector3::kZero);
    return Lua4::ReturnNone(L);
}

// RemoveMeshFX(text): every script effect whose name holds the text ("@" holds them all).
int RemoveMeshFX(lua_State* L)
{
    BaseCarcass* carcass = lua_gettop(L) == 2 ? Live<BaseCarcass>(L, 1) : nullptr;
    if (carcass != nullptr)
        carcass->RemoveMeshFX(ScriptArgs::Text(L, 2).c_str());
    return Lua4::ReturnNone(L);
}

void RegisterCarcassClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassCarcass, FillCarcass);
}
} // namespace ScriptCarcass
