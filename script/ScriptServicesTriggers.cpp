#include "script/ScriptServicesTriggers.h"

#include "core/ClassFactory.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "forces/QuestList.h"
#include "forces/ShipFlight.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptConstants.h"
#include "script/ScriptDispatcher.h"
#include "ships/hulls/ShipCarcass.h"
#include "triggers/ObjectTriggers.h"
#include "triggers/VolumeTriggers.h"

#include <iterator>
#include <utility>
#include <vector>

namespace
{
// "ExecuteScriptFile"(path): 1 when the file ran, else nil.
int ExecuteScriptFile(lua_State* L)
{
    const String path(ScriptArgs::Text(L, -1));
    if (lua_gettop(L) > 0)
        lua_pop(L, 1);
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (dispatcher && dispatcher->LoadScriptFile(path.c_str()))
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// The script class of a handle "GetTriggerContext" gives for the event number.
int ContextClassOf(int32_t event)
{
    switch (event)
    {
    case kEventInsideVolume: return 2;
    case kEventInsideObjectVolume: return 4;
    case kEventObjectDied: return 3;
    case kEventTimer: return 5;
    case kEventSideInsideObjectVolume: return 6;
    case kEventSideInsideVolume: return 7;
    case kEventFlightInsideVolume: return 8;
    case kEventFlightInsideObjectVolume: return 9;
    case kEventCameraRotate:
    case kEventCameraReach: return 12;
    case kEventOnFocus: return 13;
    default: return kScriptClassTrigger;
    }
}

// "GetTriggerContext"([id]): a handle of the script trigger of the id, or else of the event
// being dispatched. No such trigger (or no event) gives the class-1 handle with id 0.
int GetTriggerContext(lua_State* L)
{
    const ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    const ScriptTrigger* trigger = nullptr;
    int32_t event = 0;
    if (dispatcher != nullptr && lua_gettop(L) >= 1 && lua_isnumber(L, 1))
    {
        trigger = dispatcher->FindTrigger(ScriptBase::ToScriptID(lua_tonumber(L, 1)));
        event = trigger != nullptr ? trigger->GetEvent().GetValue() : 0;
    }
    else if (dispatcher != nullptr && dispatcher->GetInTrigger() && dispatcher->GetTriggerContext() != nullptr)
    {
        event = dispatcher->GetTriggerContext()->GetValue();
        trigger = dispatcher->FindTriggerByObject(dispatcher->GetTriggerContext()->GetObjectID());
    }
    if (trigger == nullptr)
    {
        LogWarn("[Script System] GetTriggerContext - no valid trigger context!\n");
        ScriptBase::PushScriptHandle(L, kScriptClassTrigger, UniqID());
        return 1;
    }
    ScriptBase::PushScriptHandle(L, ContextClassOf(event), UniqID(trigger->GetID()));
    return 1;
}

// "GetTriggerUnit"(): a value while a trigger is dispatched, else nil.
int GetTriggerUnit(lua_State* L)
{
    const ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (dispatcher && dispatcher->GetInTrigger())
        return Lua4::ReturnNone(L);
    return 0;
}

// The level's quests; null outside a level (and in a root without the game).
QuestList* Quests()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetQuestList() : nullptr;
}

// The localised line of the key with the quest's localised title in place of its first "%s";
// the texts come from data files, so they are never used as a format.
String QuestLine(const char* key, const String& title)
{
    const LocalizationManager* loc = Root::GetLocalizationManager();
    if (loc == nullptr)
        return String();
    const String line = loc->GetString(key);
    const String shown = loc->GetString(title);
    const int32_t at = line.Find("%s");
    if (at < 0)
        return line;
    String text = line.Left(at);
    text += shown;
    text += line.c_str() + at + 2;
    return text;
}

// A quest line on the battle screen's log for the log's own time.
void ShowQuestLine(const char* key, const String& title)
{
    if (GameInterface* face = Root::GetGameInterface())
        face->AddScreenLogLine(QuestLine(key, title), -1.0f);
}

// AddQuest(name, title, description, state): the line is shown whether or not the name was free.
int AddQuest(lua_State* L)
{
    if (lua_gettop(L) != 4)
    {
        LogError("[ScriptSystem] AddQuest Error!! wrong number of args!\n");
        return Lua4::ReturnNone(L);
    }
    QuestList* quests = Quests();
    if (quests == nullptr)
        return Lua4::ReturnNone(L);
    const String title = ScriptArgs::Text(L, 2);
    quests->AddQuest(ScriptArgs::Text(L, 1).c_str(), title.c_str(), ScriptArgs::Text(L, 3).c_str(),
                     ScriptArgs::Int(L, 4));
    ShowQuestLine("#UI_QuestAddedStr", title);
    return Lua4::ReturnNone(L);
}

int RemoveQuest(lua_State* L)
{
    if (lua_gettop(L) != 1)
        LogError("[ScriptSystem] RemoveQuest Error!! wrong number of args!\n");
    else if (QuestList* quests = Quests())
        quests->RemoveQuest(ScriptArgs::Text(L, 1).c_str());
    return Lua4::ReturnNone(L);
}

// SetQuestState(name, state): done and failed are announced, any other state silently kept.
int SetQuestState(lua_State* L)
{
    if (lua_gettop(L) != 2)
    {
        LogError("[ScriptSystem] AddQuest Error!! wrong number of args!\n");
        return Lua4::ReturnNone(L);
    }
    const QuestList* quests = Quests();
    Quest* quest = quests != nullptr ? quests->FindQuest(ScriptArgs::Text(L, 1).c_str()) : nullptr;
    if (quest == nullptr)
        return Lua4::ReturnNone(L);
    quest->state = ScriptArgs::Int(L, 2);
    if (quest->state == Quest::kDone)
        ShowQuestLine("#UI_QuestCompletedStr", quest->title);
    else if (quest->state == Quest::kFailed)
        ShowQuestLine("#UI_QuestFailedStr", quest->title);
    return Lua4::ReturnNone(L);
}

// The exit code goes to the player's mission tree, which comes with the mission descriptions.
int SetMissionExitCode(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

} // namespace

// The trigger API: "CreateTrigger", the three "Attach…" functions and the methods of the script
// trigger classes 1 to 18. A handle's "id" is its script trigger's; the world trigger is found by
// the UniqID of the trigger's attached event. Failures are logged and returned to the script.
namespace
{
constexpr int kFirstEvent = kEventInsideVolume;
constexpr int kLastEvent = kEventOnUseSpecial;

// The world trigger kind an event attaches and the script class the handle then takes.
struct EventKind
{
    int32_t classId;
    int scriptClass;
};
constexpr EventKind kEventKinds[] = {
    {TriggerInsideVolume::kClassId, 2},
    {TriggerInsideObjectVolume::kClassId, 4},
    {TriggerObjectDied::kClassId, 3},
    {TriggerOnTime::kClassId, 5},
    {TriggerSideInsideObjectVolume::kClassId, 6},
    {TriggerSideInsideVolume::kClassId, 7},
    {TriggerFlightInsideVolume::kClassId, 8},
    {TriggerFlightInsideObjectVolume::kClassId, 9},
    {TriggerFlightDied::kClassId, 10},
    {TriggerCameraRotate::kClassId, 11},
    {TriggerCameraReach::kClassId, 12},
    {TriggerOnFocus::kClassId, 13},
    {TriggerOnHealth::kClassId, 14},
    {TriggerOnCameraSwitch::kClassId, 15},
    {TriggerOnEscort::kClassId, 16},
    {TriggerOnPilotIntoBase::kClassId, 17},
    {TriggerOnUseSpecial::kClassId, 18},
};
static_assert(std::size(kEventKinds) == kLastEvent - kFirstEvent + 1);

ScriptDispatcher* Dispatcher()
{
    return Root::Find<ScriptDispatcher>();
}

// The script trigger of the id; null when there is none.
ScriptTrigger* TriggerOf(uint32_t id)
{
    ScriptDispatcher* dispatcher = Dispatcher();
    return dispatcher != nullptr ? dispatcher->FindTrigger(id) : nullptr;
}

// The world trigger a script trigger is attached to, when it lives and is of the kind.
template <class Kind> Kind* WorldTriggerOf(const UniqID& id)
{
    return RTTI_cast<Kind>(FindGameObjectByUID(id));
}

// The live game object of the handle at the index, when it is of the class.
template <class Kind> Kind* ObjectArg(lua_State* L, int index)
{
    return dynamic_cast<Kind*>(ScriptArgs::FindObject(ScriptArgs::HandleID(L, index)));
}

// The common course of a setter: the script trigger of the handle at argument 1 (none: the text
// logged with the id, and no result or, with notFoundGivesNone, none), then the world trigger of
// the kind, to which apply is given; none as the result.
template <class Kind, class Apply>
int ApplyToWorldTrigger(lua_State* L, const char* notFound, Apply apply, bool notFoundGivesNone = false)
{
    const uint32_t id = ScriptArgs::HandleID(L, 1);
    const ScriptTrigger* trigger = TriggerOf(id);
    if (trigger == nullptr)
    {
        LogError(notFound, static_cast<int>(id));
        return notFoundGivesNone ? Lua4::ReturnNone(L) : 0;
    }
    if (Kind* world = WorldTriggerOf<Kind>(trigger->GetEvent().GetObjectID()))
        apply(*world);
    return Lua4::ReturnNone(L);
}

// Logs the text and gives none when the argument count is not the one wanted.
bool WrongCount(lua_State* L, int wanted, const char* text)
{
    if (lua_gettop(L) == wanted)
        return false;
    LogError("%s", text);
    return true;
}

// Logs the text and gives none when the argument lacks the script class's tag.
bool WrongTag(lua_State* L, int index, int classIndex, const char* text)
{
    if (ScriptArgs::HasClassTag(L, index, classIndex))
        return false;
    LogError("%s", text);
    return true;
}

// "CreateTrigger"(): a class-1 handle of a new script trigger.
int CreateTrigger(lua_State* L)
{
    ScriptDispatcher* dispatcher = Dispatcher();
    if (dispatcher == nullptr)
    {
        LogError("ScriptDispatcher::CreateTrigger() : Can't create trigger!\n");
        return 0;
    }
    ScriptBase::PushScriptHandle(L, kScriptClassTrigger, UniqID(dispatcher->CreateTrigger().GetID()));
    return 1;
}

// "AttachEventToTrigger"(handle, event), the method AttachEvent: a new passive world trigger of
// the event's kind; the handle comes back re-tagged with the kind's script class. A world trigger
// attached before stays in the world.
int AttachEvent(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return 0;
    const uint32_t id = ScriptArgs::HandleID(L, 1);
    const int32_t event = ScriptArgs::Int(L, 2);
    ScriptTrigger* trigger = TriggerOf(id);
    if (trigger == nullptr)
    {
        LogError("ScriptDispatcher::AttachEventToTrigger(): trigger by id = %i not found!\n",
                 static_cast<int>(id));
        return 0;
    }
    if (event == 0)
    {
        LogError("[ScriptSystem] Error: EVENTID equal ZERO into AttachEventToTrigger func!\n");
        return Lua4::ReturnNone(L);
    }
    if (event < kFirstEvent || event > kLastEvent)
    {
        LogError("[ScriptSystem] No such EVENTID into AttachEventToTrigger func!\n");
        return Lua4::ReturnNone(L);
    }
    const EventKind& kind = kEventKinds[event - kFirstEvent];
    std::unique_ptr<SerializableObject> object = ClassFactory::Instance().CreateInstance(ClassID(kind.classId));
    if (object == nullptr || !object->IsKindOf(ClassID(kind.classId)))
        return Lua4::ReturnNone(L);
    // The world trigger lives in the layers from now on; its Delete or the level's end kills it.
    auto* world = static_cast<Trigger*>(object.release());
    world->AssignUID();
    trigger->SetEvent(TriggerEvent(event, world->GetUniqID().Get()));
    lua_settop(L, 1);
    Lua4::SetTag(L, ScriptClassTable[kind.scriptClass]);
    return 1;
}

// AttachCondition and AttachAction (handle, function): the global that holds the function
// becomes the condition or the action; a function no global holds empties it, and says so, since a
// trigger calls its functions by their names.
int AttachFunction(lua_State* L, const char* notFunction, const char* notFound, const char* anonymous,
                   void (ScriptTrigger::*set)(const String&))
{
    if (lua_gettop(L) != 2)
        return 0;
    if (!lua_isfunction(L, -1))
    {
        LogError("%s", notFunction);
        return 0;
    }
    const String name = Lua4::GlobalNameOf(L, -1);
    lua_pop(L, 1);
    const uint32_t id = ScriptArgs::HandleID(L, 1);
    ScriptTrigger* trigger = TriggerOf(id);
    if (trigger == nullptr)
    {
        LogError(notFound, static_cast<int>(id));
        return 0;
    }
    if (name.IsEmpty())
        LogError("%s", anonymous);
    (trigger->*set)(name);
    return 1;
}

int AttachCondition(lua_State* L)
{
    return AttachFunction(L, "[ScriptSystem] Trigger:AttachCondition  arg is not function\n",
                          "ScriptDispatcher::AttachConditionToTrigger() : trigger by id = %i not found!\n",
                          "[ScriptSystem] Trigger:AttachCondition  arg is a function no global holds; the "
                          "trigger cannot call it\n",
                          &ScriptTrigger::SetCondition);
}

int AttachAction(lua_State* L)
{
    return AttachFunction(L, "[ScriptSystem] Trigger:AttachAction  arg is not function\n",
                          "ScriptDispatcher::AttachActionToTrigger() : trigger by id = %i not found!\n",
                          "[ScriptSystem] Trigger:AttachAction  arg is a function no global holds; the "
                          "trigger cannot call it\n",
                          &ScriptTrigger::SetAction);
}

// Activate(handle [, flag]): the active flag, and the world trigger passive exactly when the flag
// is 0. Any other argument count names no trigger.
int Activate(lua_State* L)
{
    const int count = lua_gettop(L);
    const uint32_t id = count == 1 || count == 2 ? ScriptArgs::HandleID(L, 1) : 0;
    const int32_t flag = count == 2 ? ScriptArgs::Int(L, 2) : 1;
    ScriptTrigger* trigger = TriggerOf(id);
    if (trigger == nullptr)
    {
        LogError("ScriptDispatcher::Activate() : Trigger by id = %i not found!\n", static_cast<int>(id));
        return 0;
    }
    trigger->SetActive(flag);
    if (Trigger* world = WorldTriggerOf<Trigger>(trigger->GetEvent().GetObjectID()))
        world->SetPassive(flag == 0 ? 1 : 0);
    return Lua4::ReturnNone(L);
}

// AssotiateTrigger(handle, other handle): the other handle's id kept with the world trigger.
int AssotiateTrigger(lua_State* L)
{
    const auto data = static_cast<int32_t>(ScriptArgs::HandleID(L, 2));
    return ApplyToWorldTrigger<Trigger>(
        L, "ScriptDispatcher::AssotiateTrigger() : Trigger by id = %i not found!\n",
        [data](Trigger& world) { world.SetAssociatedData(data); });
}

// GetAssotiatedData(handle): what AssotiateTrigger kept, as an unsigned number; none without a
// world trigger.
int GetAssotiatedData(lua_State* L)
{
    const uint32_t id = ScriptArgs::HandleID(L, 1);
    const ScriptTrigger* trigger = TriggerOf(id);
    if (trigger == nullptr)
    {
        LogError("ScriptDispatcher::GetAssotiatedData() : Trigger by id = %i not found!\n",
                 static_cast<int>(id));
        return 0;
    }
    const Trigger* world = WorldTriggerOf<Trigger>(trigger->GetEvent().GetObjectID());
    if (world == nullptr)
        return Lua4::ReturnNone(L);
    lua_pushnumber(L, static_cast<uint32_t>(world->GetAssociatedData()));
    return 1;
}

// Delete(handle): kills the world trigger and deletes the script trigger; a script trigger
// without a live world trigger stays.
int Delete(lua_State* L)
{
    if (lua_gettop(L) != 1)
        return 0;
    ScriptDispatcher* dispatcher = Dispatcher();
    const ScriptTrigger* trigger = TriggerOf(ScriptArgs::HandleID(L, 1));
    if (trigger == nullptr)
        return 0;
    Trigger* world = WorldTriggerOf<Trigger>(trigger->GetEvent().GetObjectID());
    if (world == nullptr)
        return Lua4::ReturnNone(L);
    world->Kill();
    dispatcher->DeleteTrigger(*trigger);
    return Lua4::ReturnNone(L);
}

// The methods that answer for the trigger context rather than their handle: outside a dispatch
// no result; without a live world trigger of the kind none; else what answer pushes.
template <class Kind, class Answer> int AnswerForContext(lua_State* L, Answer answer)
{
    const ScriptDispatcher* dispatcher = Dispatcher();
    if (dispatcher == nullptr || !dispatcher->GetInTrigger())
        return 0;
    const TriggerEvent* context = dispatcher->GetTriggerContext();
    Kind* world = context != nullptr ? WorldTriggerOf<Kind>(context->GetObjectID()) : nullptr;
    return world != nullptr ? answer(*world) : Lua4::ReturnNone(L);
}

// A handle of the script class for the object; none without one.
int HandleOrNone(lua_State* L, int classIndex, const GameObject* object)
{
    if (object == nullptr)
        return Lua4::ReturnNone(L);
    ScriptBase::PushScriptHandle(L, classIndex, object->GetUniqID());
    return 1;
}

int Vector3Result(lua_State* L, const Vector3& value)
{
    ScriptArgs::PushVector3(L, value);
    return 1;
}

template <class Kind> int TargetHandle(lua_State* L, int classIndex)
{
    return AnswerForContext<Kind>(L, [L, classIndex](Kind& world) {
        return HandleOrNone(L, classIndex, world.GetTargetObject());
    });
}

template <class Kind> int SphereCentre(lua_State* L)
{
    return AnswerForContext<Kind>(L, [L](Kind& world) { return Vector3Result(L, world.GetSphere().centre); });
}

// SetVolume(centre, radius [, inside]) of the kinds with a fixed sphere; inside is 1 unless given.
template <class Kind> int SetFixedVolume(lua_State* L, const char* notFound)
{
    const Vector3 centre = ScriptArgs::Vector(L, 2);
    const float radius = ScriptArgs::Float(L, 3);
    const int32_t inside = lua_gettop(L) == 4 ? ScriptArgs::Int(L, 4) : 1;
    return ApplyToWorldTrigger<Kind>(
        L, notFound, [&](Kind& world) { world.SetVolume(centre, radius, inside); });
}

// SetObject(object) of the kinds that take one object: the tag of argument 2, then set with the
// object when it lives and is of the class.
template <class Object, class Kind>
int SetTaggedObject(lua_State* L, int classIndex, const char* wrongTag, const char* notFound,
                    void (Kind::*set)(GameObject*))
{
    if (WrongTag(L, 2, classIndex, wrongTag))
        return Lua4::ReturnNone(L);
    return ApplyToWorldTrigger<Kind>(L, notFound, [L, set](Kind& world) {
        if (Object* object = ObjectArg<Object>(L, 2))
            (world.*set)(object);
    });
}

// Class 2: a carcass inside a fixed sphere.
int InsideVolume_SetObject(lua_State* L)
{
    return SetTaggedObject<BaseCarcass, TriggerInsideVolume>(
        L, kScriptClassCarcass,
        "[ScriptSystem] SetObject for ObjectInsideVolume param isn't 'carcass' classname\n",
        "ScriptDispatcher::SetObject() : trigger by id = %i not found!\n", &TriggerInsideVolume::SetObject);
}

int InsideVolume_GetTargetObject(lua_State* L)
{
    return TargetHandle<TriggerInsideVolume>(L, kScriptClassCarcass);
}

int InsideVolume_GetDestination(lua_State* L)
{
    return SphereCentre<TriggerInsideVolume>(L);
}

int InsideVolume_SetVolume(lua_State* L)
{
    return SetFixedVolume<TriggerInsideVolume>(
        L, "ScriptDispatcher::SetVolume() : trigger by id = %i not found!\n");
}

int InsideVolume_Test(lua_State* L)
{
    lua_pushstring(L, "TEst string");
    return 1;
}

// Class 3: a carcass's death.
int ObjectDied_SetObject(lua_State* L)
{
    return SetTaggedObject<BaseCarcass, TriggerObjectDied>(
        L, kScriptClassCarcass, "[ScriptSystem] FocusOn() param isn't 'carcass' classname\n",
        "ScriptDispatcher::TriggerObjectDied_SetObject() : Trigger by id = %i not found!\n",
        &TriggerObjectDied::SetObject);
}

int ObjectDied_GetLastPosition(lua_State* L)
{
    const ScriptDispatcher* dispatcher = Dispatcher();
    if (dispatcher == nullptr || !dispatcher->GetInTrigger())
    {
        LogError("[ScriptSystem] TriggerObjectDied:GetLastPosition is invalid! Event is not valid!\n");
        return Lua4::ReturnNone(L);
    }
    return AnswerForContext<TriggerObjectDied>(
        L, [L](TriggerObjectDied& world) { return Vector3Result(L, world.GetLastPosition()); });
}

// Class 4: a carcass inside the sphere another carries.
int InsideObjectVolume_SetObjects(lua_State* L)
{
    if (WrongCount(L, 3,
                   "[ScriptSystem] TriggerInsideObjectVolume_SetObjects() gets invalid number of args!!\n"))
        return Lua4::ReturnNone(L);
    if (!ScriptArgs::HasClassTag(L, 2, kScriptClassCarcass) || !ScriptArgs::HasClassTag(L, 3, kScriptClassCarcass))
    {
        LogError("[ScriptSystem] Error : TriggerInsideObjectVolume_SetObjects() params aren't carcases\n");
        return Lua4::ReturnNone(L);
    }
    return ApplyToWorldTrigger<TriggerInsideObjectVolume>(
        L, "ScriptDispatcher::TriggerInsideObjectVolume_SetObjects() : Trigger by id = %i not found!\n",
        [L](TriggerInsideObjectVolume& world)
        {
            BaseCarcass* object = ObjectArg<BaseCarcass>(L, 2);
            BaseCarcass* owner = ObjectArg<BaseCarcass>(L, 3);
            if (object != nullptr && owner != nullptr)
                world.SetObjects(object, owner, 0.0f);
        });
}

int InsideObjectVolume_SetVolume(lua_State* L)
{
    if (WrongCount(L, 2,
                   "[ScriptSystem] TriggerInsideObjectVolume_SetVolume() gets invalid number of args!!\n"))
        return Lua4::ReturnNone(L);
    const float radius = ScriptArgs::Float(L, 2);
    return ApplyToWorldTrigger<TriggerInsideObjectVolume>(
        L, "ScriptDispatcher::TriggerInsideObjectVolume_SetVolume() : Trigger by id = %i not found!\n",
        [radius](TriggerInsideObjectVolume& world) { world.SetVolume(radius, 1); });
}

// Class 5: a countdown, carrying a flight and a destination for the script.
int Timer_SetTime(lua_State* L)
{
    if (WrongCount(L, 2, "[ScriptSystem] Invalid params into TriggerTimer:SetTime()\n"))
        return Lua4::ReturnNone(L);
    const float seconds = ScriptArgs::Float(L, 2);
    return ApplyToWorldTrigger<TriggerOnTime>(
        L, "ScriptDispatcher::TriggerTimer_SetTime() : Trigger by id = %i not found!\n",
        [seconds](TriggerOnTime& world) { world.SetTime(seconds); });
}

int Timer_SetObject(lua_State* L)
{
    return SetTaggedObject<ShipFlight, TriggerOnTime>(
        L, kScriptClassFlight, "[ScriptSystem] Error : SetObject for Timer param isn't 'flight' classname\n",
        "ScriptDispatcher::TriggerTimer_SetObject() : Trigger by id = %i not found!\n",
        &TriggerOnTime::SetObject);
}

int Timer_GetObject(lua_State* L)
{
    return TargetHandle<TriggerOnTime>(L, kScriptClassFlight);
}

int Timer_SetDestination(lua_State* L)
{
    const Vector3 destination = ScriptArgs::Vector(L, 2);
    return ApplyToWorldTrigger<TriggerOnTime>(
        L, "ScriptDispatcher::TriggerTimer_SetDestination() : Trigger by id = %i not found!\n",
        [&destination](TriggerOnTime& world) { world.SetDestination(destination); });
}

int Timer_GetDestination(lua_State* L)
{
    return AnswerForContext<TriggerOnTime>(
        L, [L](TriggerOnTime& world) { return Vector3Result(L, world.GetDestination()); });
}

// Class 6: a ship of a side inside the sphere an owner carries.
constexpr char kSideObjectVolumeCount[] =
    "[ScriptSystem] TriggerSideInsideObjectVolume_SetSide() gets invalid number of args!!\n";

int SideObjectVolume_SetObject(lua_State* L)
{
    if (WrongTag(L, 2, kScriptClassCarcass,
                 "[ScriptSystem] TriggerSideInsideObjectVolume_SetSide() param isn't 'carcass' classname\n"))
        return Lua4::ReturnNone(L);
    return ApplyToWorldTrigger<TriggerSideInsideObjectVolume>(
        L, "ScriptDispatcher::TriggerSideInsideObjectVolume_SetObject() : Trigger by id = %i not found!\n",
        [L](TriggerSideInsideObjectVolume& world)
        {
            if (BaseCarcass* owner = ObjectArg<BaseCarcass>(L, 2))
                world.SetObject(owner, 0.0f);
        });
}

int SideObjectVolume_SetVolume(lua_State* L)
{
    if (WrongCount(L, 2, kSideObjectVolumeCount))
        return Lua4::ReturnNone(L);
    const float radius = ScriptArgs::Float(L, 2);
    return ApplyToWorldTrigger<TriggerSideInsideObjectVolume>(
        L, "ScriptDispatcher::TriggerSideInsideObjectVolume_SetVolume() : Trigger by id = %i not found!\n",
        [radius](TriggerSideInsideObjectVolume& world) { world.SetRadius(radius); });
}

// SetSide(name) of the two side kinds; an unknown id is logged and still gives none.
template <class Kind> int SetSide(lua_State* L, const char* wrongCount, const char* notFound)
{
    if (WrongCount(L, 2, wrongCount))
        return Lua4::ReturnNone(L);
    const HashString side(ScriptArgs::Text(L, 2).c_str());
    return ApplyToWorldTrigger<Kind>(L, notFound, [&side](Kind& world) { world.SetSide(side); }, true);
}

int SideObjectVolume_SetSide(lua_State* L)
{
    return SetSide<TriggerSideInsideObjectVolume>(
        L, kSideObjectVolumeCount,
        "TriggerSideInsideObjectVolume_SetSide - scriptDispatcher.FindTrigger(scriptTriggerID) returned NULL!\n");
}

// Class 7: a ship of a side inside a fixed sphere.
int SideVolume_SetSide(lua_State* L)
{
    return SetSide<TriggerSideInsideVolume>(
        L, "[ScriptSystem] TriggerSideInsideVolume_SetSide() gets invalid number of args!!\n",
        "TriggerSideInsideVolume_SetSide - scriptDispatcher.FindTrigger(scriptTriggerID) returned NULL!\n");
}

int SideVolume_SetVolume(lua_State* L)
{
    return SetFixedVolume<TriggerSideInsideVolume>(
        L, "ScriptDispatcher::TriggerSideInsideVolume_SetVolume() : Trigger by id = %i not found!\n");
}

// The pilot of the ship that entered; nil without one.
int SideVolume_GetPilot(lua_State* L)
{
    return AnswerForContext<TriggerSideInsideVolume>(L, [L](TriggerSideInsideVolume& world) {
        const ShipCarcass* entrant = world.GetEntrant();
        const GamePilot* pilot = entrant != nullptr ? entrant->GetPilot() : nullptr;
        if (pilot == nullptr)
            return 0;
        ScriptBase::PushScriptHandle(L, kScriptClassPilot, pilot->GetUniqID());
        return 1;
    });
}

// Class 8: a ship of a flight inside a fixed sphere.
int FlightVolume_SetObject(lua_State* L)
{
    return SetTaggedObject<ShipFlight, TriggerFlightInsideVolume>(
        L, kScriptClassFlight,
        "[ScriptSystem]  SetObject for FlightInsideVolume param isn't 'flight' classname\n",
        "ScriptDispatcher::TriggerFlightInsideVolume_SetObject() : Trigger by id = %i not found!\n",
        &TriggerFlightInsideVolume::SetFlight);
}

int FlightVolume_SetVolume(lua_State* L)
{
    return SetFixedVolume<TriggerFlightInsideVolume>(
        L, "ScriptDispatcher::TriggerFlightInsideVolume_SetVolume() : Trigger by id = %i not found!\n");
}

int FlightVolume_GetTargetObject(lua_State* L)
{
    return TargetHandle<TriggerFlightInsideVolume>(L, kScriptClassFlight);
}

int FlightVolume_GetDestination(lua_State* L)
{
    return SphereCentre<TriggerFlightInsideVolume>(L);
}

// Class 9: a ship of a flight inside the sphere an owner carries.
int FlightObjectVolume_SetObjects(lua_State* L)
{
    if (WrongCount(L, 4,
                   "[ScriptSystem] TriggerFlightInsideObjectVolume_SetObjects gets wrong number of args!\n"))
        return Lua4::ReturnNone(L);
    if (WrongTag(
            L, 2, kScriptClassFlight,
            "[ScriptSystem] SetObject for FlightInsideObjectVolume first param isn't 'flight' classname\n"))
        return Lua4::ReturnNone(L);
    return ApplyToWorldTrigger<TriggerFlightInsideObjectVolume>(
        L, "ScriptDispatcher::TriggerFlightInsideObjectVolume_SetObjects() : Trigger by id = %i not found!\n",
        [L](TriggerFlightInsideObjectVolume& world)
        {
            ShipFlight* flight = ObjectArg<ShipFlight>(L, 2);
            BaseCarcass* owner = ObjectArg<BaseCarcass>(L, 3);
            if (flight != nullptr && owner != nullptr)
                world.SetObjects(flight, owner, ScriptArgs::Float(L, 4));
        });
}

int FlightObjectVolume_GetFlight(lua_State* L)
{
    return TargetHandle<TriggerFlightInsideObjectVolume>(L, kScriptClassFlight);
}

// The owner as a portal handle while it lives.
int FlightObjectVolume_GetDestinationObject(lua_State* L)
{
    return AnswerForContext<TriggerFlightInsideObjectVolume>(L, [L](TriggerFlightInsideObjectVolume& world) {
        return HandleOrNone(L, kScriptClassPortal, world.GetOwner());
    });
}

// Class 10: a flight's death.
int FlightDied_SetObject(lua_State* L)
{
    return SetTaggedObject<ShipFlight, TriggerFlightDied>(
        L, kScriptClassFlight,
        "[ScriptSystem] TriggerFlightDied SetObject()' param isn't 'flight' classname\n",
        "ScriptDispatcher::TriggerFlightDied_SetObject() : Trigger by id = %i not found!\n",
        &TriggerFlightDied::SetFlight);
}

// Class 11: the camera turning by a limit from where it looks now.
int CameraRotate_SetParams(lua_State* L)
{
    const float limit = ScriptArgs::Float(L, 2);
    const int32_t axisMode = lua_gettop(L) == 3 ? ScriptArgs::Int(L, 3) : 4;
    return ApplyToWorldTrigger<TriggerCameraRotate>(
        L, "ScriptDispatcher::TriggerCameraRotate_SetParams() : Trigger by id = %i not found!\n",
        [limit, axisMode](TriggerCameraRotate& world)
        { world.SetParams(TriggerCameraRotate::CurrentDirection(), limit, axisMode); });
}

// Class 12: the camera nearing a carcass.
int CameraReach_SetParams(lua_State* L)
{
    BaseCarcass* carcass =
        ScriptArgs::HasClassTag(L, 2, kScriptClassCarcass) ? ObjectArg<BaseCarcass>(L, 2) : nullptr;
    if (carcass == nullptr)
    {
        Log("[ScriptSystem] Error : TriggerCameraReach()::SetParams first param isn't 'carcass' classname\n");
        return Lua4::ReturnNone(L);
    }
    const float distance = ScriptArgs::Float(L, 3);
    const int32_t nearer = lua_gettop(L) == 4 ? ScriptArgs::Int(L, 4) : 1;
    return ApplyToWorldTrigger<TriggerCameraReach>(
        L, "ScriptDispatcher::TriggerCameraReach_SetParams() : Trigger by id = %i not found!\n",
        [=](TriggerCameraReach& world) { world.SetParams(carcass, distance, nearer); });
}


// Class 13: a carcass among the camera's targets.
int OnFocus_SetObject(lua_State* L)
{
    if (WrongCount(L, 2, "[ScriptSystem] TriggerOnfocus_SetObject() gets invalid number of args!!\n"))
        return Lua4::ReturnNone(L);
    return SetTaggedObject<BaseCarcass, TriggerOnFocus>(
        L, kScriptClassCarcass, "[ScriptSystem] TriggerOnfocus_SetObject() param isn't carcass\n",
        "ScriptDispatcher::TriggerOnFocus_SetObject() : Trigger by id = %i not found!\n",
        &TriggerOnFocus::SetObject);
}

// Class 14: a carcass's health.
int OnHealth_SetObject(lua_State* L)
{
    if (WrongCount(L, 2, "[ScriptSystem] TriggerOnHealth_SetObject() gets invalid number of args!!\n"))
        return Lua4::ReturnNone(L);
    return SetTaggedObject<BaseCarcass, TriggerOnHealth>(
        L, kScriptClassCarcass, "[ScriptSystem] Error : TriggerOnHealth_SetObject() param isn't carcass\n",
        "ScriptDispatcher::TriggerOnHealth_SetObject() : Trigger by id = %i not found!\n",
        &TriggerOnHealth::SetObject);
}

int OnHealth_SetHealth(lua_State* L)
{
    if (lua_gettop(L) < 2)
    {
        LogError("[ScriptSystem] TriggerOnHealth_SetHealth() gets invalid number of args!!\n");
        return Lua4::ReturnNone(L);
    }
    const float threshold = ScriptArgs::Float(L, 2);
    const int32_t below = lua_gettop(L) == 3 ? ScriptArgs::Int(L, 3) : 1;
    return ApplyToWorldTrigger<TriggerOnHealth>(
        L, "ScriptDispatcher::TriggerOnHealth_SetHealth() : Trigger by id = %i not found!\n",
        [threshold, below](TriggerOnHealth& world) { world.SetHealth(threshold, below); });
}

// Class 15: the camera switching to a controller type.
int OnCameraSwitch_SetCameraType(lua_State* L)
{
    if (WrongCount(L, 2,
                   "[ScriptSystem] TriggerOnCameraSwitch_SetCameraType() gets invalid number of args!!\n"))
        return Lua4::ReturnNone(L);
    const int32_t type = ScriptArgs::Int(L, 2);
    return ApplyToWorldTrigger<TriggerOnCameraSwitch>(
        L, "ScriptDispatcher::TriggerOnCameraSwitch_SetCameraType() : Trigger by id = %i not found!\n",
        [type](TriggerOnCameraSwitch& world) { world.SetCameraType(type); });
}

// Class 16: the escort kind takes nothing.
int OnEscort_SetObject(lua_State* L)
{
    return Lua4::ReturnNone(L);
}

// Class 17: a pilot coming home.
int OnPilotIntoBase_SetObject(lua_State* L)
{
    return SetTaggedObject<GamePilot, TriggerOnPilotIntoBase>(
        L, kScriptClassPilot,
        "[ScriptSystem] TriggerOnPilotIntoBase_SetObject()' param isn't 'pilot' classname\n",
        "ScriptDispatcher::TriggerOnPilotIntoBase_SetObject() : Trigger by id = %i not found!\n",
        &TriggerOnPilotIntoBase::SetObject);
}

// Class 18: a pilot using a special action.
int OnUseSpecial_SetObject(lua_State* L)
{
    return SetTaggedObject<GamePilot, TriggerOnUseSpecial>(
        L, kScriptClassPilot,
        "[ScriptSystem] TriggerOnUseSpecial_SetObject()' param isn't 'pilot' classname\n",
        "ScriptDispatcher::TriggerOnUseSpecial_SetObject() : Trigger by id = %i not found!\n",
        &TriggerOnUseSpecial::SetObject);
}

// The place of the common methods in a class's list.
constexpr ScriptFunction kCommon{"", nullptr};

constexpr ScriptFunction kCommonMethods[] = {
    {"Activate", Activate},
    {"AttachCondition", AttachCondition},
    {"AttachAction", AttachAction},
    {"AssotiateTrigger", AssotiateTrigger},
    {"GetAssotiatedData", GetAssotiatedData},
    {"Delete", Delete},
};

// The methods of the script trigger classes 1 to 18 in registration order.
const std::vector<ScriptFunction>& MethodsOf(int classIndex)
{
    static const std::vector<ScriptFunction> kClasses[] = {
        {},
        {{"Delete", Delete}, {"AttachEvent", AttachEvent}},
        {{"SetObject", InsideVolume_SetObject},
         {"GetTargetObject", InsideVolume_GetTargetObject},
         {"GetDestination", InsideVolume_GetDestination},
         {"SetVolume", InsideVolume_SetVolume},
         kCommon,
         {"Test", InsideVolume_Test}},
        {kCommon, {"SetObject", ObjectDied_SetObject}, {"GetLastPosition", ObjectDied_GetLastPosition}},
        {{"SetObjects", InsideObjectVolume_SetObjects}, {"SetVolume", InsideObjectVolume_SetVolume}, kCommon},
        {kCommon,
         {"SetTime", Timer_SetTime},
         {"SetObject", Timer_SetObject},
         {"GetObject", Timer_GetObject},
         {"SetDestination", Timer_SetDestination},
         {"GetDestination", Timer_GetDestination}},
        {kCommon,
         {"SetObject", SideObjectVolume_SetObject},
         {"SetVolume", SideObjectVolume_SetVolume},
         {"SetSide", SideObjectVolume_SetSide}},
        {kCommon,
         {"SetSide", SideVolume_SetSide},
         {"SetVolume", SideVolume_SetVolume},
         {"GetPilot", SideVolume_GetPilot}},
        {kCommon,
         {"SetObject", FlightVolume_SetObject},
         {"SetVolume", FlightVolume_SetVolume},
         {"GetTargetObject", FlightVolume_GetTargetObject},
         {"GetDestination", FlightVolume_GetDestination}},
        {kCommon,
         {"SetObjects", FlightObjectVolume_SetObjects},
         {"GetFlight", FlightObjectVolume_GetFlight},
         {"GetDestinationObject", FlightObjectVolume_GetDestinationObject}},
        {kCommon, {"SetObject", FlightDied_SetObject}},
        {kCommon, {"SetParams", CameraRotate_SetParams}},
        {kCommon, {"SetParams", CameraReach_SetParams}},
        {kCommon, {"SetObject", OnFocus_SetObject}},
        {kCommon, {"SetObject", OnHealth_SetObject}, {"SetHealth", OnHealth_SetHealth}},
        {kCommon, {"SetCameraType", OnCameraSwitch_SetCameraType}},
        {kCommon, {"SetObject", OnEscort_SetObject}},
        {kCommon, {"SetObject", OnPilotIntoBase_SetObject}},
        {kCommon, {"SetObject", OnUseSpecial_SetObject}},
    };
    return kClasses[classIndex];
}

template <int ClassIndex> void FillTriggerClass(lua_State* L)
{
    for (const ScriptFunction& method : MethodsOf(ClassIndex))
    {
        if (method.function != nullptr)
            ScriptBase::RegisterScriptMethod(L, method.name, method.function);
        else
        {
            for (const ScriptFunction& common : kCommonMethods)
                ScriptBase::RegisterScriptMethod(L, common.name, common.function);
        }
    }
}

template <int... Offsets> void RegisterTriggerClasses(lua_State* L, std::integer_sequence<int, Offsets...>)
{
    (ScriptBase::RegisterScriptClass(L, kScriptClassTrigger + Offsets, FillTriggerClass<kScriptClassTrigger + Offsets>),
     ...);
}
} // namespace

int ScriptServicesTriggers::Register()
{
    m_inTrigger = 0;
    lua_State* L = GetState();
    if (!L)
        return 1;
    const ScriptFunction kBeforeConstants[] = {
        {"ExecuteScriptFile", ExecuteScriptFile},
        {"GetTriggerContext", GetTriggerContext},
        {"GetTriggerUnit", GetTriggerUnit},
        {"AttachEventToTrigger", AttachEvent},
        {"AttachConditionToTrigger", AttachCondition},
        {"AttachActionToTrigger", AttachAction},
        {"ShowMsgBox", ShowMsgBox},
        {"CreateTrigger", CreateTrigger},
    };
    RegisterScriptFunctions(kBeforeConstants);
    RegisterTriggerClasses(L, std::make_integer_sequence<int, 18>());
    RegisterScriptConstants(L);
    const ScriptFunction kAfterConstants[] = {
        {"AddQuest", AddQuest},
        {"RemoveQuest", RemoveQuest},
        {"SetQuestState", SetQuestState},
        {"SetMissionExitCode", SetMissionExitCode},
    };
    RegisterScriptFunctions(kAfterConstants);
    return 1;
}

// "ShowMsgBox"(caption, text [, first function [, second function]]): a box with a button per
// function given; pressing one runs the global that held the function.
int ScriptServicesTriggers::ShowMsgBox(lua_State* L)
{
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (!dispatcher)
        return Lua4::ReturnNone(L);
    ScriptServicesTriggers& self = *dispatcher;
    self.m_secondBoxFunction = String();
    const int count = lua_gettop(L);
    if (count <= 2)
        return Lua4::ReturnNone(L);
    int32_t kind = 0;
    if (count == 3)
    {
        self.m_firstBoxFunction = Lua4::GlobalNameOf(L, 3);
        kind = 1;
    }
    else if (count == 4)
    {
        self.m_secondBoxFunction = Lua4::GlobalNameOf(L, 4);
        self.m_firstBoxFunction = Lua4::GlobalNameOf(L, 3);
        kind = 2;
    }
    const String caption(ScriptArgs::Text(L, 1));
    const String text(ScriptArgs::Text(L, 2));
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->ShowMessageBox(caption.c_str(), text.c_str(), kind, OnMessageBoxResult, nullptr);
    return Lua4::ReturnNone(L);
}

void ScriptServicesTriggers::OnMessageBoxResult(void*, int32_t code)
{
    // The box may outlive a dispatcher of a test; the game's lives longer than every window.
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    if (!dispatcher)
        return;
    if (code == 1)
        dispatcher->ExecuteScriptFunction(dispatcher->m_firstBoxFunction.c_str());
    else if (code == 2)
        dispatcher->ExecuteScriptFunction(dispatcher->m_secondBoxFunction.c_str());
}
