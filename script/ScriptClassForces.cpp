/*
 * Lets scripts build and command the forces of a level: a team hands out groups, a group hands out
 * flights, and a flight takes ships and pilots and passes on orders such as attack, patrol or
 * dock. Objects cross into Lua as handles made of a class index and an ID, so a method looks its
 * object up again on each call and keeps nothing between calls. The int a method returns is the
 * number of results it leaves on the Lua stack. SetFormation and SetOrientation also run a script
 * function midway, which may change the ships they are working on.
 */
#include "script/ScriptClassForces.h"

#include "ai/CommandKinds.h"
#include "ai/Formation.h"
#include "core/DynamicArray.h"
#include "core/Log.h"
#include "forces/FlightControls.h"
#include "forces/GamePlayer.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"
#include "script/ScriptDispatcherServices.h"
#include "ships/hulls/BigCarcass.h"

#include <algorithm>

namespace ScriptClassForces
{
namespace
{
// Two methods log each of these three messages, so a change of wording shows in both.
constexpr const char* kFlightAbsentAtFocusOn = "[SriptSystem] Error! Flight is absent at FocusOn command!\n";
constexpr const char* kFlightAbsentAtLeader =
    "[SriptSystem] Error! Flight is absent at Flight_GetPilotLeader command!\n";
constexpr const char* kNoFlightToStop = "ScriptDispatcherServices::Flight_Stop() : flight = NULL!\n";

// The live game object of the handle at the index, of the class; null otherwise.
template <class Object> Object* ObjectAt(lua_State* L, int index)
{
    // dynamic_cast passes a null through, so a handle that finds nothing and a handle to an object
    // of another class both end as null, and callers need a single test.
    return dynamic_cast<Object*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, index)));
}

// The team of the handle at argument 1, as the team manager knows it.
GameTeam* TeamOf(lua_State* L)
{
    // The lookup takes two steps: the handle must find an object, and the team manager must then
    // know a team by that object's ID. The manager is fetched only when there is an object, so the
    // null test on teams also guards the object->GetUniqID() call below it.
    const GameObject* object = ScriptArgs::FindObject(ScriptArgs::HandleID(L, 1));
    TeamManager* teams = object != nullptr ? Root::GetTeamManager() : nullptr;
    return teams != nullptr ? teams->FindTeamByUID(object->GetUniqID()) : nullptr;
}

// Argument 1 is the object a script method is called on, so a method's own arguments start at
// index 2.
ShipGroup* GroupOf(lua_State* L)
{
    return ObjectAt<ShipGroup>(L, 1);
}

ShipFlight* FlightOf(lua_State* L)
{
    return ObjectAt<ShipFlight>(L, 1);
}

// The live object of a team's or group's entry: such lists are read without letting go of their
// dead entries, which their owner purges.
template <class Object> Object* LiveEntry(const GameObjectRef& entry)
{
    GameObject* object = entry.Peek();
    return object != nullptr && !object->IsDead() ? RTTI_cast<Object>(object) : nullptr;
}

// The player's team; null outside a level.
GamePlayer* Player()
{
    TeamManager* teams = Root::GetTeamManager();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// Pushes the one result and returns 1, the result count Lua expects, so that a method can return
// this call directly. The script gets the ID and not a pointer, and can therefore hold the handle
// after the object has gone.
int PushHandle(lua_State* L, int classIndex, const GameObject& object)
{
    ScriptBase::PushScriptHandle(L, classIndex, object.GetUniqID());
    return 1;
}

// Team

int CreateGroup(lua_State* L)
{
    GameTeam* team = TeamOf(L);
    if (team == nullptr)
        return 0;
    // The team gets only the hash of the name, and an existing group is handed back instead of a
    // second one being made. The result is dereferenced at once, so GetOrCreateGroup has to return
    // a group.
    return PushHandle(L, kScriptClassGroup, *team->GetOrCreateGroup(HashString(ScriptArgs::Text(L, 2))));
}

// Team:AddPilot(pilot): the pilot leaves its flight for a new flight of the player's first group.
int TeamAddPilot(lua_State* L)
{
    // The tag test reads the script's own handle and logs a mismatch. A properly tagged handle
    // whose pilot can't be found passes here and is then ignored without a message at the ObjectAt
    // test below.
    if (!ScriptArgs::HasClassTag(L, 2, kScriptClassPilot))
    {
        Log("[ScriptError]Team:AddPilot gets a invalid class! Check it out!\n");
        return Lua4::ReturnNone(L);
    }
    GamePlayer* player = Player();
    const GameTeam* team = TeamOf(L);
    // The player must be tested first: with no team manager both pointers are null, so they would
    // compare equal and the code would go on to call AddPilot on null.
    if (player == nullptr || team != player)
    {
        Log("[ScriptError] Team:AddPilot - team is not GamePlayer class!\n");
        return Lua4::ReturnNone(L);
    }
    if (GamePilot* pilot = ObjectAt<GamePilot>(L, 2))
    {
        // Leaving the old flight comes before joining the new one, so that the pilot is not a
        // member of two flights at once.
        if (ShipFlight* flight = pilot->GetFlight())
            flight->RemoveMember(pilot);
        player->AddPilot(pilot);
    }
    return Lua4::ReturnNone(L);
}

// Every member of every flight of the team hears that its group's relations changed.
int CheckAllegiance(lua_State* L)
{
    GameTeam* team = TeamOf(L);
    if (team == nullptr)
    {
        Log("[ScriptError]CheckAllegiance() - team not found!\n");
        return Lua4::ReturnNone(L);
    }
    for (auto group = team->GroupsBegin(); group != team->GroupsEnd(); ++group)
    {
        auto* shipGroup = LiveEntry<ShipGroup>(**group);
        if (shipGroup == nullptr)
            continue;
        for (auto flight = shipGroup->FlightsBegin(); flight != shipGroup->FlightsEnd(); ++flight)
        {
            if (auto* shipFlight = LiveEntry<ShipFlight>(**flight))
            {
                // Each flight gets a fresh command, so nothing its members might write into it
                // carries over to the next flight. It lives on the stack and is gone after this
                // block, so a receiver must not keep the pointer.
                CommandGroupRelationUpdated command;
                shipFlight->SendCommandToAll(&command, false);
            }
        }
    }
    return Lua4::ReturnNone(L);
}

void FillTeam(lua_State* L)
{
    // Team and flight both offer scripts an AddPilot. As their functions share this namespace, the
    // C++ names carry the class as a prefix while the script names stay the same.
    ScriptBase::RegisterScriptMethod(L, "CreateGroup", CreateGroup);
    ScriptBase::RegisterScriptMethod(L, "AddPilot", TeamAddPilot);
    ScriptBase::RegisterScriptMethod(L, "CheckAllegiance", CheckAllegiance);
}

// Group

int CreateFlight(lua_State* L)
{
    ShipGroup* group = GroupOf(L);
    if (group == nullptr)
        return 0;
    // Works as CreateGroup does one level up: the flight is found or made under the hash of the
    // name, and its handle is the result.
    return PushHandle(L, kScriptClassFlight, *group->GetOrCreateFlight(HashString(ScriptArgs::Text(L, 2))));
}

// CreateRadar(position, number, number): the map radars come with the strategic map; none is made.
int CreateRadar(lua_State*)
{
    return 0;
}

// CreateShipAttachedRadar(carcass): the ship radars come with the strategic map; none is made,
// but a handle that names no hull is still reported.
int CreateShipAttachedRadar(lua_State* L)
{
    if (GroupOf(L) != nullptr && ObjectAt<BaseCarcass>(L, 2) == nullptr)
        LogError("В момент создания 'корабельного' радара ничего не вышло - из скрипта передан UID "
                 "неопознанного космического объекта\n");
    return 0;
}

int DeleteRadar(lua_State* L)
{
    ShipGroup* group = GroupOf(L);
    if (group == nullptr)
        return 0;
    // The radar is identified by the ID in its handle alone. No object is looked up, so the call
    // goes through even when the ID no longer leads to one.
    group->UnregisterRadar(static_cast<int32_t>(ScriptArgs::HandleID(L, 2)));
    return Lua4::ReturnNone(L);
}

int GroupHavePerk(lua_State* L)
{
    ShipGroup* group = GroupOf(L);
    // A missing group gives the same answer as a group without the perk, and the short-circuit
    // keeps HasPilotWithPerk from being called on null.
    return ReturnTruth(L, group != nullptr && group->HasPilotWithPerk(ScriptArgs::Text(L, 2).c_str()));
}

void FillGroup(lua_State* L)
{
    ScriptBase::RegisterScriptMethod(L, "CreateFlight", CreateFlight);
    ScriptBase::RegisterScriptMethod(L, "CreateRadar", CreateRadar);
    ScriptBase::RegisterScriptMethod(L, "CreateShipAttachedRadar", CreateShipAttachedRadar);
    ScriptBase::RegisterScriptMethod(L, "DeleteRadar", DeleteRadar);
    ScriptBase::RegisterScriptMethod(L, "HavePerk", GroupHavePerk);
}

// Flight

// AddShip(carcass): the ship moves from its flight, if any, to this one and takes its colours.
int AddShip(lua_State* L)
{
    if (!ScriptArgs::HasClassTag(L, 2, kScriptClassCarcass))
    {
        Log("[ScriptError]Flight:AddShip gets a invalid class! Check it out!\n");
        return Lua4::ReturnNone(L);
    }
    ShipFlight* flight = FlightOf(L);
    ShipCarcass* ship = ObjectAt<ShipCarcass>(L, 2);
    if (flight == nullptr || ship == nullptr)
        return Lua4::ReturnNone(L);
    // The old flight must let go of the ship before the new one takes it. A ship that is already
    // in this flight goes through the same steps, being removed and then added again.
    if (ShipFlight* old = ship->GetFlight())
        old->RemoveShip(ship);
    flight->AddShip(ship);
    // This has to come after AddShip, since the trail takes its colour from the flight the ship is
    // in by then.
    ship->UpdateTrailColor();
    return Lua4::ReturnNone(L);
}

// AddPilot(pilot): the pilot moves from its flight, if any, to this one; its ship takes the colours.
int FlightAddPilot(lua_State* L)
{
    if (!ScriptArgs::HasClassTag(L, 2, kScriptClassPilot))
    {
        Log("[ScriptError]Flight:AddPilot gets a invalid class! Check it out!\n");
        return Lua4::ReturnNone(L);
    }
    ShipFlight* flight = FlightOf(L);
    GamePilot* pilot = ObjectAt<GamePilot>(L, 2);
    if (flight == nullptr || pilot == nullptr)
        return Lua4::ReturnNone(L);
    if (ShipFlight* old = pilot->GetFlight())
        old->RemoveMember(pilot);
    flight->AddMember(pilot);
    // A pilot without a ship still joins the flight; there is just no trail to recolour.
    if (ShipCarcass* ship = pilot->GetShip())
        ship->UpdateTrailColor();
    return Lua4::ReturnNone(L);
}

// The leader is chosen by ship and not by pilot, so the script passes a carcass handle here,
// although GetLeader answers with a pilot handle.
int SetLeader(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    ShipCarcass* ship = ObjectAt<ShipCarcass>(L, 2);
    if (flight != nullptr && ship != nullptr)
        flight->SetLeaderByShip(ship);
    return Lua4::ReturnNone(L);
}

// Dock([carrier]): into the carrier's hangar, the player's mothership without one.
int Dock(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
        return Lua4::ReturnNone(L);
    BaseCarcass* carrier = nullptr;
    // The count includes the flight itself, so 2 means that a carrier was given. A given carrier
    // that is gone or is no big ship leaves carrier null and no order goes out; the mothership
    // stands in only when the argument is left out.
    if (lua_gettop(L) >= 2)
    {
        BaseCarcass* given = ObjectAt<BaseCarcass>(L, 2);
        carrier = given != nullptr && given->IsKindOf(BigShip::GetStaticClassID()) ? given : nullptr;
    }
    else if (GamePlayer* player = Player())
        carrier = player->GetMothership();
    if (carrier != nullptr)
        flight->ComeToHangar(carrier);
    return Lua4::ReturnNone(L);
}

int Attack(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    BaseCarcass* target = ObjectAt<BaseCarcass>(L, 2);
    if (flight != nullptr && target != nullptr)
        flight->Attack(target);
    return Lua4::ReturnNone(L);
}

// Move(position [, engage flag]).
int Move(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    // The flight is argument 1 and the position argument 2, so a count of 3 means the flag is
    // there; without it 0 is passed.
    if (flight != nullptr)
        flight->MoveTo(ScriptArgs::Vector(L, 2), lua_gettop(L) >= 3 ? ScriptArgs::Int(L, 3) : 0);
    return Lua4::ReturnNone(L);
}

int FocusOn(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
    {
        Log(kFlightAbsentAtFocusOn);
        return Lua4::ReturnNone(L);
    }
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    // The camera takes a list of plain game objects, and a list of ships does not convert to one,
    // so the entries are copied over one by one.
    IndexedList<GameObject> objects;
    for (auto it = ships.Begin(); it != ships.End(); ++it)
        objects.Append(*it);
    ScriptDispatcherServices::FocusCamera(objects);
    return Lua4::ReturnNone(L);
}

// SetFormation(function name): the function gives the offsets from the leader of the first six
// ships for the largest ship size and the ship count; the ships move there at once.
int SetFormation(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
    {
        Log("ScriptDispatcherServices::Flight_SetFormation() : flight = NULL\n");
        return Lua4::ReturnNone(L);
    }
    if (flight->GetMemberCount() == 0)
    {
        Log("[ScriptSystem] Error! Cant setFormation via formation is empty!!\n");
        return Lua4::ReturnNone(L);
    }
    const ShipCarcass* leader = flight->GetLeaderShip();
    if (leader == nullptr)
    {
        Log("[ScriptSystem] Error! Cant setFormation via formation hasn't leader!!\n");
        return Lua4::ReturnNone(L);
    }
    const float size = flight->GetMaxShipSize();
    // The position is copied before the script function runs, because that function may end the
    // leader. The leader pointer is not used after this line.
    const Vector3 origin = leader->GetPosition();
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    const String name = ScriptArgs::Text(L, 2);
    const int base = lua_gettop(L);
    // Makes room for the function, its two arguments and the kSlotCount results before anything is
    // pushed.
    if (!Lua4::CheckStack(L, Formation::kSlotCount + 3))
        return Lua4::ReturnNone(L);
    lua_pushstring(L, name.c_str());
    // The raw read swaps the name on top of the stack for the global's value, which then sits at
    // base + 1. An unknown name gives nil, fails the function test and is dropped by lua_settop.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1))
    {
        lua_settop(L, base);
        Log("[ScriptSystem] Error Flight:SetFormation! param %s not exist in scriptspace!!!\n", name.c_str());
        return Lua4::ReturnNone(L);
    }
    lua_pushnumber(L, size);
    // The function is told the full number of ships, even when there are more of them than the
    // slots it can fill.
    lua_pushnumber(L, ships.GetCount());
    // Asking for a fixed number of results makes Lua pad missing ones with nil and drop extra
    // ones, so every index read below exists. They replace the function and its arguments: with
    // base 2, the offset of ship 0 is at index 3 and that of ship 1 at index 4.
    if (Lua4::Call(L, 2, Formation::kSlotCount) != Lua4::kStatusOk)
        return Lua4::ReturnNone(L);
    // The function may have ended ships: those stay where they died.
    const int moved = std::min(ships.GetCount(), Formation::kSlotCount);
    for (int k = 0; k < moved; ++k)
    {
        const Vector3 offset = ScriptArgs::Vector(L, base + 1 + k);
        if (ShipCarcass* ship = ships.GetItem(k); !ship->IsDead())
            ship->SetPosition(origin + offset, true);
    }
    lua_settop(L, base);
    return Lua4::ReturnNone(L);
}

// Patrol(points [, loop flag]): the leader patrols the points in list order, looping unless a
// third argument says otherwise. A point that is no table is (1, 1, 1).
int Patrol(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    // A missing flight is turned into -1 so that it leaves by the same test as a negative list
    // count. An empty list counts 0, passes the test and is handed on as a patrol without points.
    const int count = flight != nullptr ? ScriptArgs::ListCount(L, 2) : -1;
    if (count < 0 || !Lua4::CheckStack(L, 2))
        return Lua4::ReturnNone(L);
    Lua4::AddInstructions(L, count);
    DynamicArray<Vector3> points;
    points.SetSize(count);
    // Remembers the argument count as well as the stack height. Every read below restores the
    // stack to it, both to stay within the two slots reserved above and to keep argument 3 in
    // place for the loop flag.
    const int top = lua_gettop(L);
    for (int k = 1; k <= count; ++k)
    {
        // Lua lists count from 1 and the array from 0, so list element 1 fills points[0].
        Vector3& point = points[k - 1];
        point.x = static_cast<float>(ScriptBase::GetElementNumericField(L, "x", k, 2));
        lua_settop(L, top);
        point.y = static_cast<float>(ScriptBase::GetElementNumericField(L, "y", k, 2));
        lua_settop(L, top);
        point.z = static_cast<float>(ScriptBase::GetElementNumericField(L, "z", k, 2));
        lua_settop(L, top);
    }
    flight->RoundPatrol(points, top == 3 ? ScriptArgs::Int(L, 3) : 1, 1);
    return Lua4::ReturnNone(L);
}

int Delete(lua_State* L)
{
    if (ShipFlight* flight = FlightOf(L))
        flight->KillAll();
    else
        Log(kFlightAbsentAtFocusOn);
    return Lua4::ReturnNone(L);
}

int GetPosition(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
        Log("[SriptSystem] Error! Flight is absent at Flight_GetPosition command!\n");
    const ShipCarcass* leader = flight != nullptr ? flight->GetLeaderShip() : nullptr;
    if (leader == nullptr)
        return Lua4::ReturnNone(L);
    ScriptArgs::PushVector3(L, leader->GetPosition());
    return 1;
}

// SetOrientation(direction): the flight's ships take the places of its named formation turned to
// the direction around the leader, and face it; a zero direction is the identity.
int SetOrientation(lua_State* L)
{
    const Vector3 direction = ScriptArgs::Vector(L, 2);
    Quaternion rotation = Quaternion::kIdentity;
    // A zero vector has no direction to normalise, so the identity set above stays in force.
    if (direction.LengthSq() > 0.0f)
    {
        rotation = QuaternionFromDirection(direction.GetNormalized());
        rotation.Normalize();
    }
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
    {
        Log(kFlightAbsentAtLeader);
        return Lua4::ReturnNone(L);
    }
    const ShipCarcass* leader = flight->GetLeaderShip();
    if (leader == nullptr)
        return Lua4::ReturnNone(L);
    // The formation used here is the one named in the flight's AI control. SetFormation places
    // ships without storing its function's name there, so calling it is not enough to give this
    // method a formation.
    const FlightAIControl* control = flight->GetAIControl();
    if (control == nullptr || control->GetFormationName().IsEmpty())
    {
        Log("[ScriptSystem] Error! Not set formation for flight!\n");
        return Lua4::ReturnNone(L);
    }
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    Vector3Array places;
    ScriptDrivenFormation(control->GetFormationName().c_str())
        .GetWorldSlots(flight->GetMaxShipSize(), ships.GetCount(), leader->GetPosition(), rotation, places);
    // The formation's function may have ended ships: those stay where they died.
    const int moved = std::min(ships.GetCount(), places.GetCount());
    for (int k = 0; k < moved; ++k)
    {
        ShipCarcass* ship = ships.GetItem(k);
        if (ship->IsDead())
            continue;
        ship->SetPosition(places[k], true);
        ship->SetOrientation(rotation, true);
    }
    return Lua4::ReturnNone(L);
}

int GetLeader(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
        Log(kFlightAbsentAtLeader);
    // Goes from the flight to its leading ship and on to that ship's pilot; a gap at any step
    // gives the script no result.
    const ShipCarcass* leader = flight != nullptr ? flight->GetLeaderShip() : nullptr;
    const GamePilot* pilot = leader != nullptr ? leader->GetPilot() : nullptr;
    if (pilot == nullptr)
        return Lua4::ReturnNone(L);
    return PushHandle(L, kScriptClassPilot, *pilot);
}

int Escort(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    BaseCarcass* target = ObjectAt<BaseCarcass>(L, 2);
    // The order needs a pilot in the lead, so a flight without one ignores the call.
    if (flight != nullptr && target != nullptr && flight->GetLeaderPilot() != nullptr)
        flight->Escort(target);
    return Lua4::ReturnNone(L);
}

int Stop(lua_State* L)
{
    if (ShipFlight* flight = FlightOf(L))
        flight->Stop(1);
    else
        Log(kNoFlightToStop);
    return Lua4::ReturnNone(L);
}

// Blow(): every ship of the flight explodes, each once.
int Blow(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
    {
        Log(kNoFlightToStop);
        return Lua4::ReturnNone(L);
    }
    // The ships are gathered into a list of their own first, so the loop does not depend on the
    // flight's membership staying unchanged while ships are being destroyed.
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    for (auto it = ships.Begin(); it != ships.End(); ++it)
        (*it)->Destroy();
    return Lua4::ReturnNone(L);
}

int FlightIsAlive(lua_State* L)
{
    // Only the flight object counts here, not its ships: a flight that still exists but has no
    // ships left is reported as alive. Scripts that care about ships should ask GetCount.
    return ReturnTruth(L, FlightOf(L) != nullptr);
}

int GetCount(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    // A missing flight counts as 0 instead of giving no result, so a script can always compare the
    // answer as a number. GetPilotCount does the same, but counts members where this counts ships.
    lua_pushnumber(L, flight != nullptr ? flight->GetShipCount() : 0);
    return 1;
}

int GetPilotCount(lua_State* L)
{
    const ShipFlight* flight = FlightOf(L);
    lua_pushnumber(L, flight != nullptr ? flight->GetMemberCount() : 0);
    return 1;
}

// GetPilotByNumber(n): the n-th member with a pilot, counted from 1.
int GetPilotByNumber(lua_State* L)
{
    ShipFlight* flight = FlightOf(L);
    if (flight == nullptr)
    {
        LogInfo("ScriptDispatcherServices::Flight_GetPilotByNumber pFlight = NULL;\n");
        return 0;
    }
    const int number = ScriptArgs::Int(L, 2);
    // Scripts count from 1 and the flight from 0, so 1 asks for index 0. Zero and negative numbers
    // are turned away here and never reach the flight as a negative index.
    const GamePilot* pilot = number >= 1 ? flight->GetPilotByNumber(number - 1) : nullptr;
    if (pilot == nullptr)
    {
        LogInfo("ScriptDispatcherServices::Flight_GetPilotByNumber pPilot = NULL;\n");
        return 0;
    }
    return PushHandle(L, kScriptClassPilot, *pilot);
}

void FillFlight(lua_State* L)
{
    static constexpr ScriptFunction kMethods[] = {
        {"AddShip", AddShip},
        {"AddPilot", FlightAddPilot},
        {"SetLeader", SetLeader},
        {"Dock", Dock},
        {"Attack", Attack},
        {"Move", Move},
        {"FocusOn", FocusOn},
        {"SetFormation", SetFormation},
        {"Patrol", Patrol},
        {"Delete", Delete},
        {"GetPosition", GetPosition},
        {"SetOrientation", SetOrientation},
        {"GetLeader", GetLeader},
        {"Escort", Escort},
        {"Stop", Stop},
        {"Blow", Blow},
        {"IsAlive", FlightIsAlive},
        {"GetCount", GetCount},
        {"GetPilotCount", GetPilotCount},
        {"GetPilotByNumber", GetPilotByNumber},
    };
    RegisterMethods(L, kMethods);
}

// Registering a class takes a fill function, so the radar class passes an empty one: scripts get
// the class, but this function adds no methods to it.
void FillRadar(lua_State*) {}
} // namespace

void RegisterTeamClass(lua_State* L)
{
    // The fill function is passed along and not called here; it is up to RegisterScriptClass to
    // run it.
    ScriptBase::RegisterScriptClass(L, kScriptClassTeam, FillTeam);
}

void RegisterGroupClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassGroup, FillGroup);
}

void RegisterFlightClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassFlight, FillFlight);
}

void RegisterRadarClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassRadar, FillRadar);
}

int ReturnTruth(lua_State* L, bool yes)
{
    // False is given as no result, which a script reads as nil. Pushing 0 would not do, because
    // Lua treats the number 0 as true in a condition.
    if (!yes)
        return 0;
    lua_pushnumber(L, 1);
    return 1;
}
} // namespace ScriptClassForces
