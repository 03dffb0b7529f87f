#include "script/ScriptDispatcher.h"

#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/VFS.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptParam.h"
#include "script/Script_LoadSave.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace
{
// Pushes the global of that name read raw: the game reads globals outside a script call, where
// an erroring metamethod a script set on the globals would end the program.
void PushRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}
} // namespace

ScriptDispatcher::ScriptDispatcher()
{
    InitState();
    // Straight on the new state: asking the root for it would log that the root holds no
    // dispatcher yet.
    lua_State* L = GetState();
    if (!L)
        return;
    RegisterGeneralFunctions(L);
    RegisterEnvironmentFunctions(L);
    RegisterModuleFunctions(L);
    RegisterMovieFunctions(L);
    // The events go to the root's dispatcher, whichever that is when they are raised.
    Trigger::SetEventReceiver([](std::unique_ptr<TriggerEvent> event) {
        ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
        return dispatcher != nullptr ? dispatcher->OnEvent(std::move(event)) : 0;
    });
}

ScriptDispatcher::~ScriptDispatcher() = default;

int ScriptDispatcher::LoadLevel(const char* name)
{
    lua_State* L = GetState();
    if (!L || !Lua4::CheckStack(L, 2))
        return 0;
    lua_settop(L, 0);
    PushRawGlobal(L, "LoadLevel");
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        LogError("[ScriptSystem] Error LoadLevel! level %s not exist!!!\n", name);
        return 0;
    }
    lua_pushstring(L, name);
    if (Lua4::Call(L, 1, 1) != Lua4::kStatusOk)
        return 0;
    return lua_isnumber(L, -1) ? ScriptArgs::ClampToInt(lua_tonumber(L, -1)) : 0;
}

bool ScriptDispatcher::LoadScriptFile(const char* path)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    ByteBuffer buffer;
    VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->ReadWholeFile(path, buffer))
    {
        LogError("[ScriptSystem] cannot load script file %s\n", path);
        return false;
    }
    if (buffer.GetSize() == 0)
        return false;
    const int top = lua_gettop(L);
    const String chunkName = String("@") + path;
    const bool ran = Lua4::DoBuffer(L, buffer.GetData(), static_cast<size_t>(buffer.GetSize()),
                                    chunkName.c_str()) == Lua4::kStatusOk;
    // What the file returned is nobody's result.
    lua_settop(L, top);
    return ran;
}

bool ScriptDispatcher::ExecuteScriptFunction(const char* name)
{
    return CallScriptFunction(name, true);
}

bool ScriptDispatcher::CallScriptFunction(const char* name, bool judged)
{
    lua_State* L = GetState();
    if (!L || !Lua4::CheckStack(L, 2))
        return false;
    const int base = lua_gettop(L);
    PushRawGlobal(L, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        LogError("[ScriptSystem] ExecuteScriptFunction arg '%s' hasn't into script scope\n", name);
        return false;
    }
    // The function is called as the value it is, not through a chunk built from its name, so a
    // name that is no Lua identifier runs too. The name is not read after the call: it may live in
    // what the function changes (a message box's button).
    const bool ran = Lua4::Call(L, 0, LUA_MULTRET) == Lua4::kStatusOk;
    const bool result = JudgeResult(L, base, ran);
    return judged ? result : ran;
}

int ScriptDispatcher::Reset()
{
    lua_State* L = GetState();
    if (!L)
        return 0;
    for (const ScriptTrigger* trigger : GetTriggers())
        DeleteTrigger(*trigger);
    ScriptParam::ForgetFailures();
    return Script_LoadSave(L).ResetState();
}

bool ScriptDispatcher::Save(StreamOut& out)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    bool saved = Script_LoadSave(L).SaveState(out);
    saved = out.WriteInt32(static_cast<int32_t>(GetTriggers().size())) && saved;
    for (const std::unique_ptr<ScriptTrigger>& trigger : m_triggers)
    {
        if (!IsDeleted(*trigger))
            saved = trigger->SaveState(out) && saved;
    }
    return saved;
}

bool ScriptDispatcher::Load(StreamIn& in)
{
    // The least a script trigger's record takes: four words and two empty chunks' counts.
    constexpr int64_t kMinTriggerBytes = 6 * 4;
    lua_State* L = GetState();
    if (!L || !Script_LoadSave(L).LoadState(in))
        return false;
    int32_t count = 0;
    if (!in.ReadCount(count, kMinTriggerBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptTrigger& trigger = CreateTrigger();
        if (!trigger.LoadState(in))
            return false;
    }
    return true;
}

int32_t ScriptDispatcher::OnEvent(std::unique_ptr<TriggerEvent> event)
{
    if (event == nullptr)
        return 0;
    m_context = std::move(event);
    // The tests go by a copy: an action may dispatch again and replace the context.
    const TriggerEvent raised = *m_context;
    // Only the triggers attached to this very event can fire; the list may change while they run,
    // so they are noted first, above those of the dispatches this one runs inside.
    const size_t first = m_testing.size();
    for (const Attachment& attached : AttachedTo(raised.GetObjectID()))
    {
        const ScriptTrigger* trigger = m_triggers[attached.place].get();
        if (trigger->GetEvent().GetValue() == raised.GetValue())
            m_testing.push_back(trigger);
    }
    const size_t last = m_testing.size();
    ++m_dispatching;
    int32_t fired = 0;
    for (size_t i = first; i < last; ++i)
    {
        // By index: a dispatch an action causes notes its own above, which may move them.
        const ScriptTrigger* trigger = m_testing[i];
        if (IsDeleted(*trigger))
            continue;
        m_inTrigger = 1;
        if (trigger->Test(raised))
        {
            fired = 1;
            break;
        }
        m_inTrigger = 0;
    }
    m_testing.resize(first);
    if (--m_dispatching == 0 && !m_deleted.empty())
        PurgeDeleted();
    return fired;
}

std::span<const ScriptDispatcher::Attachment> ScriptDispatcher::AttachedTo(UniqID object)
{
    if (m_indexStale)
        Reindex();
    else if (m_indexedGeneration != ScriptTrigger::GetEventGeneration())
        ReindexMovedEvents();
    // Sorted by object, then place: the id's entries are one run, in list order. (Not the ranges
    // form of the search: clang 14, which builds the fuzz targets, rejects the library's ranges.)
    struct ByObject
    {
        bool operator()(const Attachment& entry, uint32_t id) const { return entry.object < id; }
        bool operator()(uint32_t id, const Attachment& entry) const { return id < entry.object; }
    };
    const auto [first, last] =
        std::equal_range(m_byObject.begin(), m_byObject.end(), object.Get(), ByObject{});
    return {first, last};
}

void ScriptDispatcher::Reindex()
{
    m_byObject.clear();
    for (size_t place = 0; place < m_triggers.size(); ++place)
        m_byObject.push_back({m_triggers[place]->GetEvent().GetObjectID().Get(), static_cast<uint32_t>(place)});
    std::sort(m_byObject.begin(), m_byObject.end());
    m_indexedGeneration = ScriptTrigger::GetEventGeneration();
    m_indexStale = false;
}

void ScriptDispatcher::ReindexMovedEvents()
{
    // The places stand, so the entries whose world trigger stayed are still in order: only the
    // moved ones are sorted, then merged in.
    m_moved.clear();
    auto kept = m_byObject.begin();
    for (const Attachment& entry : m_byObject)
    {
        const uint32_t now = m_triggers[entry.place]->GetEvent().GetObjectID().Get();
        if (now == entry.object)
            *kept++ = entry;
        else
            m_moved.push_back({now, entry.place});
    }
    m_byObject.erase(kept, m_byObject.end());
    std::sort(m_moved.begin(), m_moved.end());
    const auto stayed = static_cast<std::ptrdiff_t>(m_byObject.size());
    m_byObject.insert(m_byObject.end(), m_moved.begin(), m_moved.end());
    std::inplace_merge(m_byObject.begin(), m_byObject.begin() + stayed, m_byObject.end());
    m_indexedGeneration = ScriptTrigger::GetEventGeneration();
}

ScriptTrigger& ScriptDispatcher::CreateTrigger()
{
    m_triggers.push_back(std::make_unique<ScriptTrigger>());
    m_indexStale = true;
    return *m_triggers.back();
}

ScriptTrigger* ScriptDispatcher::FindTrigger(uint32_t id) const
{
    for (const std::unique_ptr<ScriptTrigger>& trigger : m_triggers)
        if (trigger->GetID() == id && !IsDeleted(*trigger))
            return trigger.get();
    return nullptr;
}

ScriptTrigger* ScriptDispatcher::FindTriggerByObject(UniqID object) const
{
    for (const std::unique_ptr<ScriptTrigger>& trigger : m_triggers)
        if (trigger->GetEvent().GetObjectID() == object && !IsDeleted(*trigger))
            return trigger.get();
    return nullptr;
}

void ScriptDispatcher::DeleteTrigger(const ScriptTrigger& trigger)
{
    if (!IsDeleted(trigger))
        m_deleted.push_back(&trigger);
    if (m_dispatching == 0)
        PurgeDeleted();
}

std::vector<const ScriptTrigger*> ScriptDispatcher::GetTriggers() const
{
    std::vector<const ScriptTrigger*> triggers;
    for (const std::unique_ptr<ScriptTrigger>& trigger : m_triggers)
        if (!IsDeleted(*trigger))
            triggers.push_back(trigger.get());
    return triggers;
}

bool ScriptDispatcher::IsDeleted(const ScriptTrigger& trigger) const
{
    return std::find(m_deleted.begin(), m_deleted.end(), &trigger) != m_deleted.end();
}

void ScriptDispatcher::PurgeDeleted()
{
    std::erase_if(m_triggers, [this](const std::unique_ptr<ScriptTrigger>& trigger) { return IsDeleted(*trigger); });
    m_deleted.clear();
    m_indexStale = true;
}

bool IsScriptFunction(const char* name)
{
    lua_State* L = GetLuaState();
    if (!L || !Lua4::CheckStack(L, 1))
        return false;
    PushRawGlobal(L, name);
    const bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return function;
}
