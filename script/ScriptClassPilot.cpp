#include "script/ScriptClassPilot.h"

#include "core/Log.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBase.h"
#include "script/ScriptClassForces.h"
#include "ships/hulls/ShipCarcass.h"

namespace ScriptClassPilot
{
namespace
{
// The first-rocket focus values a script leaves out.
constexpr float kFocusDefaults[] = {0.0f, 1.2566371f, 4.0f};

// The pilot of the handle at argument 1; null when it is gone or no pilot.
GamePilot* PilotOf(lua_State* L)
{
    return dynamic_cast<GamePilot*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, 1)));
}

// The pilot's member entry in its flight; null without a pilot, a flight or an entry.
PilotHolder* HolderOf(GamePilot* pilot)
{
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    return flight != nullptr ? flight->FindHolderByPilot(pilot) : nullptr;
}

// The handle of the object, or nil with the method's text when there is none.
int HandleOrNil(lua_State* L, int classIndex, const GameObject* object, const char* method)
{
    if (object == nullptr)
    {
        Log("[ScriptError] Can't get ship or flight into Pilot_%s func!\n", method);
        return 0;
    }
    ScriptBase::PushScriptHandle(L, classIndex, object->GetUniqID());
    return 1;
}

// A skill's value, nil without a pilot.
template <class Skill> int SkillOf(lua_State* L, Skill skill)
{
    GamePilot* pilot = PilotOf(L);
    if (pilot == nullptr)
        return 0;
    lua_pushnumber(L, (pilot->*skill)());
    return 1;
}

// Message(text, time [, function name]): a radio message of the pilot unless it has ejected; the
// function runs when the message ends, given only as the fourth argument.
int Message(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    if (pilot == nullptr || pilot->GetLocationState() == GamePilot::kLocationEjected)
        return Lua4::ReturnNone(L);
    const String endFunction = lua_gettop(L) == 4 ? ScriptArgs::Text(L, 4) : String();
    if (GameInterface* face = Root::GetGameInterface())
        face->ShowPilotMessage(pilot->GetUniqID(), ScriptArgs::Text(L, 2), ScriptArgs::Float(L, 3), endFunction);
    return Lua4::ReturnNone(L);
}

int GetSide(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    lua_pushstring(L, pilot != nullptr ? pilot->GetSide().GetString().c_str() : "No such pilot!");
    return 1;
}

int HavePerk(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    return ScriptClassForces::ReturnTruth(
        L, pilot != nullptr && pilot->GetPerkDefines().HasActivePerk(HashString(ScriptArgs::Text(L, 2).c_str())));
}

int Kill(lua_State* L)
{
    if (GamePilot* pilot = PilotOf(L))
        pilot->Kill();
    return Lua4::ReturnNone(L);
}

int GetPiloting(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    if (pilot == nullptr)
    {
        LogError("No pilot uid(%d) found\n", static_cast<int>(ScriptArgs::HandleID(L, 1)));
        return 0;
    }
    lua_pushnumber(L, pilot->GetPiloting());
    return 1;
}

int GetGunnery(lua_State* L)
{
    return SkillOf(L, &GamePilot::GetGunnery);
}

int GetMissiles(lua_State* L)
{
    return SkillOf(L, &GamePilot::GetMissiles);
}

int GetElectronicsOperation(lua_State* L)
{
    return SkillOf(L, &GamePilot::GetElectronicsOperation);
}

int GetFlight(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    return HandleOrNil(L, kScriptClassFlight, pilot != nullptr ? pilot->GetFlight() : nullptr, "GetFlight");
}

int GetFlightRole(lua_State* L)
{
    const PilotHolder* holder = HolderOf(PilotOf(L));
    if (holder == nullptr)
    {
        Log("[ScriptError] Can't get ship or flight into Pilot_GetFlightRole func!\n");
        return 0;
    }
    lua_pushnumber(L, holder->GetTask());
    return 1;
}

// The ship of the pilot's member entry: a pilot outside every flight has none here, even in a ship.
int GetShip(lua_State* L)
{
    PilotHolder* holder = HolderOf(PilotOf(L));
    return HandleOrNil(L, kScriptClassCarcass, holder != nullptr ? holder->GetShip() : nullptr, "GetShip");
}

// FocusOnFirstRocket([p1 [, p2 [, p3]]]): the values given, the defaults for the rest.
int FocusOnFirstRocket(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    if (pilot == nullptr)
        return Lua4::ReturnNone(L);
    float values[3];
    for (int i = 0; i < 3; ++i)
        values[i] = lua_gettop(L) >= i + 2 ? ScriptArgs::Float(L, i + 2) : kFocusDefaults[i];
    pilot->SetFocusOnFirstRocket(values[0], values[1], values[2]);
    return Lua4::ReturnNone(L);
}

int GetGroup(lua_State* L)
{
    GamePilot* pilot = PilotOf(L);
    const ShipGroup* group = pilot != nullptr ? pilot->GetGroup() : nullptr;
    if (group == nullptr)
        return Lua4::ReturnNone(L);
    ScriptBase::PushScriptHandle(L, kScriptClassGroup, group->GetUniqID());
    return 1;
}

int HasProperty(lua_State* L)
{
    const GamePilot* pilot = PilotOf(L);
    return ScriptClassForces::ReturnTruth(L, pilot != nullptr && pilot->HasProperty(ScriptArgs::Text(L, 2).c_str()));
}

int IsAlive(lua_State* L)
{
    return ScriptClassForces::ReturnTruth(L, PilotOf(L) != nullptr);
}

// The pilot's place: in space, at the base or ejected; nil without a pilot.
int IsInPlace(lua_State* L, bool wanted, int32_t state)
{
    GamePilot* pilot = PilotOf(L);
    return ScriptClassForces::ReturnTruth(L, pilot != nullptr && (pilot->GetLocationState() == state) == wanted);
}

int IsInBase(lua_State* L)
{
    return IsInPlace(L, true, GamePilot::kLocationInBase);
}

int IsCanSayReplica(lua_State* L)
{
    return IsInPlace(L, false, GamePilot::kLocationEjected);
}

// Whether the flight's leader escorts, asked of any member; none without a flight or a leader.
int IsEscort(lua_State* L)
{
    // The leader AI's strategy kind while it runs the escort strategy.
    constexpr int32_t kEscorting = 12;
    GamePilot* pilot = PilotOf(L);
    if (pilot == nullptr)
        return 0;
    ShipFlight* flight = pilot->GetFlight();
    const GamePilot* leader = flight != nullptr ? flight->GetLeaderPilot() : nullptr;
    if (leader == nullptr)
        return Lua4::ReturnNone(L);
    return ScriptClassForces::ReturnTruth(L, leader->GetAIStrategyKind() == kEscorting);
}

void FillPilot(lua_State* L)
{
    static constexpr ScriptFunction kMethods[] = {
        {"Message", Message},
        {"GetSide", GetSide},
        {"HavePerk", HavePerk},
        {"Kill", Kill},
        {"GetPiloting", GetPiloting},
        {"GetGunnery", GetGunnery},
        {"GetMissiles", GetMissiles},
        {"GetElectronicsOperation", GetElectronicsOperation},
        {"GetFlight", GetFlight},
        {"GetFlightRole", GetFlightRole},
        {"GetShip", GetShip},
        {"FocusOnFirstRocket", FocusOnFirstRocket},
        {"GetGroup", GetGroup},
        {"HasProperty", HasProperty},
        {"IsAlive", IsAlive},
        {"IsInBase", IsInBase},
        {"IsEscort", IsEscort},
        {"IsCanSayReplica", IsCanSayReplica},
    };
    ScriptClassForces::RegisterMethods(L, kMethods);
}
} // namespace

void RegisterPilotClass(lua_State* L)
{
    ScriptBase::RegisterScriptClass(L, kScriptClassPilot, FillPilot);
}
} // namespace ScriptClassPilot
