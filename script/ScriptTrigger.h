#pragma once
// The script side of a mission trigger: a world trigger's event tied to a
// condition and an action, each a global function of the mission script. The
// dispatcher tests its script triggers in order when a world trigger raises its
// event; the first whose test passes has fired.
//
// Record (little-endian): the id (u32), the active flag (i32), the attached
// event (event number i32, world trigger's UniqID u32), then the condition and
// the action chunks, each an i32 count of characters and the characters.

#include "core/Serializable.h"
#include "core/String.h"
#include "triggers/Trigger.h"

#include <cstdint>

class ScriptTrigger final : public Serializable
{
public:
    // Inactive, without an event, condition or action; its id is the next of the UniqID counter,
    // so script triggers and game objects never share an id.
    ScriptTrigger();

    // True when the trigger is active, attached to this very event, its condition's function
    // returned a number other than 0 (true counts as 1) and its action's function then ran
    // without a Lua error.
    bool Test(const TriggerEvent& event) const;
    // Attaches the event (its number and the world trigger's id, which raises the id counter).
    void SetEvent(const TriggerEvent& event);
    // A number that changes whenever any script trigger's attached event changes (set or loaded),
    // so that what is kept by event can tell it is out of date.
    static uint64_t GetEventGeneration();
    // The condition "return NAME();" and the action "NAME();"; an empty name empties the chunk,
    // and the trigger never fires.
    void SetCondition(const String& name);
    void SetAction(const String& name);

    bool SaveState(StreamOut& out) override;
    // A saved id other than 0 replaces the id and raises the counter past it. False on a record
    // cut short or a chunk longer than the bytes left.
    bool LoadState(StreamIn& in) override;

    uint32_t GetID() const { return m_id; }
    int32_t GetActive() const { return m_active; }
    void SetActive(int32_t active) { m_active = active; }
    const TriggerEvent& GetEvent() const { return m_event; }
    const String& GetCondition() const { return m_condition; }
    const String& GetAction() const { return m_action; }

private:
    // The global functions the chunks call, read from them once: a test calls them by name.
    void NameFunctions();

    // What a test reads comes first, so that it lies on the object's first cache lines.
    int32_t m_active = 0;
    TriggerEvent m_event;
    String m_conditionFunction;
    String m_actionFunction;
    String m_condition;
    String m_action;
    uint32_t m_id;
};
