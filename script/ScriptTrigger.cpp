/*
 * Decides whether a raised event fires a script trigger, and keeps the trigger's state across
 * saves. The setters build the condition and the action as chunk text, from which NameFunctions
 * takes the bare function names that Test calls. A save holds the chunks and not the names, so
 * whatever changes a chunk must call NameFunctions afterwards, as both setters and LoadState do.
 * One event counter is shared by all triggers and moves on with SetEvent and LoadState.
 */
#include "script/ScriptTrigger.h"

#include "core/Stream.h"
#include "script/ScriptDispatcher.h"

#include <cstring>

namespace
{
constexpr char kConditionHead[] = "return ";
constexpr char kCallTail[] = "();";

// The function a chunk of the form head + NAME + "();" calls; empty for any other text. The
// trigger calls that global itself rather than running the text, so a chunk from a saved game
// can only ever call a global function.
String CalledName(const String& chunk, const char* head)
{
    const int32_t headLength = static_cast<int32_t>(std::strlen(head));
    const int32_t tailLength = static_cast<int32_t>(std::strlen(kCallTail));
    // With the head "return ", the 13 characters of "return Foo();" leave 13 - 7 - 3 = 3 for the
    // name, which starts at 7. A chunk with nothing between head and tail gives 0 and names no
    // function.
    const int32_t nameLength = chunk.GetLength() - headLength - tailLength;
    if (nameLength <= 0 || chunk.Left(headLength) != head ||
        chunk.Mid(headLength + nameLength, tailLength) != kCallTail)
        return String();
    return chunk.Mid(headLength, nameLength);
}

uint64_t& EventGeneration()
{
    static uint64_t generation = 0;
    return generation;
}

String Chunk(const char* head, const String& name)
{
    if (name.IsEmpty())
        return String();
    String chunk(head);
    chunk += name;
    chunk += kCallTail;
    return chunk;
}
} // namespace

ScriptTrigger::ScriptTrigger() : m_id(UniqID::Next().Get()) {}

bool ScriptTrigger::Test(const TriggerEvent& event) const
{
    // The plain comparisons come first, so that no Lua runs for an inactive trigger or another
    // event.
    if (m_active == 0 || !(m_event.GetObjectID() == event.GetObjectID()) || m_event.GetValue() != event.GetValue())
        return false;
    if (m_conditionFunction.IsEmpty() ||
        !ScriptDispatcher::CallScriptFunction(m_conditionFunction.c_str(), true))
        return false;
    // Read after the condition ran, which may have changed the action.
    return !m_actionFunction.IsEmpty() &&
           ScriptDispatcher::CallScriptFunction(m_actionFunction.c_str(), false);
}

void ScriptTrigger::SetEvent(const TriggerEvent& event)
{
    m_event = TriggerEvent(event.GetValue(), event.GetObjectID().Get());
    ++EventGeneration();
}

uint64_t ScriptTrigger::GetEventGeneration()
{
    return EventGeneration();
}

void ScriptTrigger::SetCondition(const String& name)
{
    m_condition = Chunk(kConditionHead, name);
    NameFunctions();
}

void ScriptTrigger::SetAction(const String& name)
{
    m_action = Chunk("", name);
    NameFunctions();
}

void ScriptTrigger::NameFunctions()
{
    m_conditionFunction = CalledName(m_condition, kConditionHead);
    m_actionFunction = CalledName(m_action, "");
}

bool ScriptTrigger::SaveState(StreamOut& out)
{
    return out.WriteUInt32(m_id) && out.WriteInt32(m_active) && m_event.SaveState(out) &&
           out.WriteString(m_condition) && out.WriteString(m_action);
}

bool ScriptTrigger::LoadState(StreamIn& in)
{
    uint32_t id = 0;
    if (!in.ReadUInt32(id))
        return false;
    if (id != 0)
    {
        m_id = id;
        UniqID::RaiseCounter(id);
    }
    const bool loaded = in.ReadInt32(m_active) && m_event.LoadState(in) && in.ReadString(m_condition) &&
                        in.ReadString(m_action);
    // Done even when a read failed: the fields read before the failure are already replaced, and
    // the names must match the chunks.
    ++EventGeneration();
    NameFunctions();
    return loaded;
}
