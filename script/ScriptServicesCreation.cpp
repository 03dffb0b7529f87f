#include "script/ScriptServicesCreation.h"

#include "core/Log.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

namespace
{
// How many carcass sizes a new hull may be pushed along its forward axis to find room.
constexpr int kFreePlaceSteps = 512;

// The player's team of the level; null outside one.
GamePlayer* CurrentPlayer()
{
    TeamManager* teams = Root::GetTeamManager();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// The rotation facing the direction argument at the index; a zero direction faces +X.
Quaternion FacingOf(lua_State* L, int index)
{
    Vector3 direction = ScriptArgs::Vector(L, index);
    if (direction.IsZero())
        direction = Vector3::kAxisX;
    return QuaternionFromDirection(direction);
}

// Whether the hull touches no other at the position; without the collision manager no test.
bool Fits(BaseCarcass& carcass, const Vector3& position)
{
    CollisionManager* collisions = Root::GetCollisionManager();
    return collisions == nullptr || collisions->IsPlaceFree(carcass, position);
}

// The texts of one side argument of a relation function: a wrong kind of value, and a handle
// whose object is not found.
struct SideTexts
{
    const char* notSide;
    const char* notFound;
};

// The name a relation argument stands for: a text, or the name of the live object of a handle of
// the class; false (after the side's text) otherwise.
template <class Side>
bool ReadSideName(lua_State* L, int index, int classIndex, const SideTexts& texts, HashString& name)
{
    if (lua_isstring(L, index))
    {
        name = HashString(ScriptArgs::Text(L, index).c_str());
        return true;
    }
    if (!ScriptArgs::HasClassTag(L, index, classIndex))
    {
        LogError("%s", texts.notSide);
        return false;
    }
    const Side* side = dynamic_cast<Side*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, index)));
    if (side == nullptr)
    {
        LogError("%s", texts.notFound);
        return false;
    }
    name = side->GetName();
    return true;
}

// The two side names of a relation function's first arguments; false after the first failure.
template <class Side>
bool ReadSidePair(lua_State* L, int classIndex, const SideTexts (&texts)[2], HashString& a, HashString& b)
{
    return ReadSideName<Side>(L, 1, classIndex, texts[0], a) && ReadSideName<Side>(L, 2, classIndex, texts[1], b);
}

constexpr SideTexts kTeamRelationTexts[2] = {
    {"[ScriptSystem] SetInitTeamRelation() - первый аргумент - это не строка и не класс GameTeam!\n",
     "[ScriptSystem] SetInitTeamRelation() - первый аргумент - класс GameTeam не найден в игре!\n"},
    {"[ScriptSystem] SetInitTeamRelation() - второй аргумент - это не строка и не класс GameTeam!\n",
     "[ScriptSystem] SetInitTeamRelation() - второй аргумент - класс GameTeam не найден в игре!\n"},
};
// SetGroupRelation logs under SetInitTeamRelation's name, as it always has.
constexpr SideTexts kSetGroupRelationTexts[2] = {
    {"[ScriptSystem] SetInitTeamRelation() - первый аргумент - это не строка и не класс ShipGroup!\n",
     "[ScriptSystem] SetInitTeamRelation() - первый аргумент - класс ShipGroup не найден в игре!\n"},
    {"[ScriptSystem] SetInitTeamRelation() - второй аргумент - это не строка и не класс ShipGroup!\n",
     "[ScriptSystem] SetInitTeamRelation() - второй аргумент - класс ShipGroup не найден в игре!\n"},
};
constexpr SideTexts kGetGroupRelationTexts[2] = {
    {"[ScriptSystem] GetGroupRelation() - первый аргумент - это не строка и не класс ShipGroup!\n",
     "[ScriptSystem] GetGroupRelation() - первый аргумент - класс ShipGroup не найден в игре!\n"},
    {"[ScriptSystem] GetGroupRelation() - второй аргумент - это не строка и не класс ShipGroup!\n",
     "[ScriptSystem] GetGroupRelation() - второй аргумент - класс ShipGroup не найден в игре!\n"},
};

// The group of that name, when one lives as a game object, takes its new relation to the player.
void UpdatePlayerRelationOf(const HashString& name)
{
    if (ShipGroup* group = dynamic_cast<ShipGroup*>(FindGameObjectByName(name)))
        group->UpdatePlayerRelation();
}
} // namespace

namespace ScriptServicesCreation
{
int CreatePilot(lua_State* L)
{
    PilotManager* pilots = Root::GetPilotManager();
    GamePilot* pilot = pilots != nullptr ? pilots->CreatePilot(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (pilot == nullptr)
    {
        LogError("[ScriptSystem] Warning! No such pilot in CreatePilot() function\n");
        return Lua4::ReturnNone(L);
    }
    ScriptBase::PushScriptHandle(L, kScriptClassPilot, pilot->GetUniqID());
    return 1;
}

int AssignPilotToShip(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

int CreateTeam(lua_State* L)
{
    TeamManager* teams = Root::GetTeamManager();
    GameTeam* team = teams != nullptr ? teams->GetOrCreateTeam(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (team == nullptr)
        return Lua4::ReturnNone(L);
    ScriptBase::PushScriptHandle(L, kScriptClassTeam, team->GetUniqID());
    return 1;
}

// CreateCarcass(name [, position [, direction]]): the hull where it touches no other, pushed whole
// sizes along its forward axis when the place is taken; nil (the hull gone) when no room is found.
int CreateCarcass(lua_State* L)
{
    const int count = lua_gettop(L);
    const String name = ScriptArgs::Text(L, 1);
    const Vector3 position = count >= 2 ? ScriptArgs::Vector(L, 2) : Vector3::kZero;
    const Quaternion rotation = count >= 3 ? FacingOf(L, 3) : Quaternion::kIdentity;
    ModuleManager* modules = Root::GetModuleManager();
    BaseCarcass* carcass = modules != nullptr ? modules->CreateCarcass(name.c_str()) : nullptr;
    if (carcass == nullptr)
    {
        LogError("ScriptDispatcherServices::CreateCarcass('%s') - carcass not created!\n", name.c_str());
        return Lua4::ReturnNone(L);
    }
    carcass->SetPosition(position, false);
    carcass->SetOrientation(rotation, false);
    Vector3 place = position;
    bool free = Fits(*carcass, place);
    const Vector3 step = rotation.GetAxisZ() * carcass->GetSize();
    int steps = 0;
    while (!free && steps < kFreePlaceSteps)
    {
        ++steps;
        place += step;
        free = Fits(*carcass, place);
    }
    if (!free)
    {
        LogError("ScriptDispatcherServices::CreateCarcass(name='%s' pos=(%.2f, %.2f, %.2f)) - место занято, "
                 "невозможно разместить корабль!!!\n",
                 name.c_str(), static_cast<double>(position.x), static_cast<double>(position.y),
                 static_cast<double>(position.z));
        carcass->Kill();
        lua_pushnil(L);
        return 1;
    }
    if (steps > 0)
        carcass->SetPosition(place, true);
    ScriptBase::PushScriptHandle(L, kScriptClassCarcass, carcass->GetUniqID());
    carcass->SetActive(true, false);
    carcass->Show();
    return 1;
}

int SetPlayerMotherShip(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

int AddPilotToPlayer(lua_State* L)
{
    if (!ScriptArgs::HasClassTag(L, 1, kScriptClassPilot))
    {
        Log("[ScriptSystem] Error! First arg in AddPilotToPlayer() isn't a 'pilot' class\n");
        return Lua4::ReturnNone(L);
    }
    auto* pilot = dynamic_cast<GamePilot*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, 1)));
    GamePlayer* player = CurrentPlayer();
    if (player == nullptr || player->AddPilot(pilot) == 0)
        LogWarn("ScriptDispatcherServices::AddPilotToPlayer - pilot not added!\n");
    return Lua4::ReturnNone(L);
}

// PlaceModule(name [, position [, direction]]): the module floating in space in a holder of its own.
int PlaceModule(lua_State* L)
{
    const int count = lua_gettop(L);
    const String name = ScriptArgs::Text(L, 1);
    ModuleManager* modules = Root::GetModuleManager();
    NullCarcass* holder = modules != nullptr ? modules->CreateNullCarcass(name.c_str()) : nullptr;
    if (holder == nullptr)
    {
        LogError("ScriptDispatcherServices::PlaceModule: module not created - '%s'\n", name.c_str());
        return Lua4::ReturnNone(L);
    }
    holder->SetPosition(count >= 2 ? ScriptArgs::Vector(L, 2) : Vector3::kZero, true);
    holder->SetOrientation(count >= 3 ? QuaternionFromDirection(ScriptArgs::Vector(L, 3)) : Quaternion::kIdentity,
                           true);
    return Lua4::ReturnNone(L);
}

int GetPlayerMotherShip(lua_State* L)
{
    GamePlayer* player = CurrentPlayer();
    ShipCarcass* mothership = player != nullptr ? player->GetMothership() : nullptr;
    if (mothership == nullptr)
        return Lua4::ReturnNone(L);
    ScriptBase::PushScriptHandle(L, kScriptClassCarcass, mothership->GetUniqID());
    return 1;
}

int PlacePlayerShipsToHangar(lua_State* L)
{
    if (GamePlayer* player = CurrentPlayer())
        player->PlaceAllShipsIntoHangar();
    return Lua4::ReturnNone(L);
}

// SetInitTeamRelation(team a, team b, relation): both ways when one side is the player's team.
int SetInitTeamRelation(lua_State* L)
{
    HashString a;
    HashString b;
    if (!ReadSidePair<GameTeam>(L, kScriptClassTeam, kTeamRelationTexts, a, b))
        return Lua4::ReturnNone(L);
    const int32_t relation = ScriptArgs::Int(L, 3);
    if (DiplomacyManager* diplomacy = Root::GetDiplomacyManager())
        diplomacy->SetTeamRelation(a, b, &relation, true);
    return Lua4::ReturnNone(L);
}

// SetGroupRelation(group a, group b, relation): stored for the names whether or not such groups
// exist; those that do show their new relation to the player.
int SetGroupRelation(lua_State* L)
{
    HashString a;
    HashString b;
    if (!ReadSidePair<ShipGroup>(L, kScriptClassGroup, kSetGroupRelationTexts, a, b))
        return Lua4::ReturnNone(L);
    const int32_t relation = ScriptArgs::Int(L, 3);
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (diplomacy == nullptr)
        return Lua4::ReturnNone(L);
    diplomacy->SetRelation(a, b, &relation, true);
    UpdatePlayerRelationOf(a);
    UpdatePlayerRelationOf(b);
    return Lua4::ReturnNone(L);
}

int GetGroupRelation(lua_State* L)
{
    HashString a;
    HashString b;
    if (!ReadSidePair<ShipGroup>(L, kScriptClassGroup, kGetGroupRelationTexts, a, b))
        return Lua4::ReturnNone(L);
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (diplomacy == nullptr)
        return Lua4::ReturnNone(L);
    lua_pushnumber(L, diplomacy->GetRelation(a, b));
    return 1;
}

// CreatePlayerTeam([position [, direction]]): the player's forces at the place, then every ship of
// the player's flights (the mothership's aside) in a flight of its own.
int CreatePlayerTeam(lua_State* L)
{
    const int count = lua_gettop(L);
    Vector3 position = Vector3::kZero;
    Quaternion rotation = Quaternion::kIdentity;
    if (count == 1 || count == 2)
        position = ScriptArgs::Vector(L, 1);
    if (count == 2)
        rotation = FacingOf(L, 2);
    TeamManager* teams = Root::GetTeamManager();
    if (teams == nullptr)
        return Lua4::ReturnNone(L);
    teams->PlacePlayerTeam(position, rotation);
    GamePlayer* player = teams->GetGamePlayer();
    IndexedList<GamePilot> pilots;
    if (player == nullptr || !player->CollectPilots(pilots))
        return Lua4::ReturnNone(L);
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
        if (ShipFlight* flight = (*it)->GetFlight())
            flight->Disband();
    return Lua4::ReturnNone(L);
}
} // namespace ScriptServicesCreation
