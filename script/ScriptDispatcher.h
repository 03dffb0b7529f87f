#pragma once
// The script system as the game sees it: the one Lua state with the whole
// script API registered by the service parts, and the game's ways into it:
// running script files and global script functions, the level's loader, the
// script triggers with the dispatch of the world triggers' events to them,
// saving and loading the script state with its triggers, and clearing both
// between levels.

#include "script/ScriptDispatcherServices.h"
#include "script/ScriptServiceModule.h"
#include "script/ScriptServicesEnvironment.h"
#include "script/ScriptServicesMovie.h"
#include "script/ScriptServicesTriggers.h"
#include "script/ScriptTrigger.h"

#include <cstdint>
#include <compare>
#include <memory>
#include <span>
#include <vector>

class StreamIn;
class StreamOut;

class ScriptDispatcher final : public ScriptServicesTriggers,
                               public ScriptDispatcherServices,
                               public ScriptServicesEnvironment,
                               public ScriptServiceModule,
                               public ScriptServicesMovie
{
public:
    // Creates the state and registers the general, vector, environment, map, sound, module, hold and
    // movie API on it, and takes the world triggers' events. The root then calls
    // ScriptServicesTriggers::Register.
    ScriptDispatcher();
    ~ScriptDispatcher() override;

    // Calls the script's global "LoadLevel" with the level's script folder after emptying the Lua
    // stack; its result as an int, 0 when it is not a number, when "LoadLevel" failed (logged with
    // its traceback) or is not a function (logged with the name).
    int LoadLevel(const char* name);
    // Runs a script file of the virtual file system; false without a state, for a file that
    // cannot be read (logged), an empty file (silently) or a script error (logged).
    bool LoadScriptFile(const char* path);
    // Runs the global function for a truth value: true when it returned a number other than 0;
    // false with a log entry when the global is not a function, false on a script error.
    bool ExecuteScriptFunction(const char* name);
    // Calls the global function: judged, true when it returned a number other than 0; not judged,
    // true when it ran without a Lua error. False with a log entry when the global is not a function.
    static bool CallScriptFunction(const char* name, bool judged);
    // Deletes every script trigger, clears the script data (functions and constants stay) and
    // forgets the hooks' failures of the level (ScriptParam); 0 without a state, else 1. The
    // trigger context stays.
    int Reset();

    // Writes the script state, then the number of script triggers and each one; false when a
    // part failed or without a state.
    bool Save(StreamOut& out);
    // Reads what Save wrote, appending the triggers to those held; false at the first part that
    // fails (what was read so far stays) or without a state.
    bool Load(StreamIn& in);

    // Takes a world trigger's event as the trigger context and tests the script triggers in list
    // order; 1 when one fired (the in-trigger flag then stays 1), else 0. Triggers deleted while
    // it runs are not tested and go when it ends; triggers made while it runs wait for the next
    // event.
    int32_t OnEvent(std::unique_ptr<TriggerEvent> event);
    // The event dispatched last; null before the first.
    const TriggerEvent* GetTriggerContext() const { return m_context.get(); }

    // A new inactive script trigger without an event at the end of the list.
    ScriptTrigger& CreateTrigger();
    // The first script trigger in list order with the id, or attached to the world trigger of
    // the UniqID; null when there is none (a deleted one counts as none).
    ScriptTrigger* FindTrigger(uint32_t id) const;
    ScriptTrigger* FindTriggerByObject(UniqID object) const;
    // Takes the script trigger out of the list and deletes it, once no dispatch runs.
    void DeleteTrigger(const ScriptTrigger& trigger);
    // The script triggers in list order.
    std::vector<const ScriptTrigger*> GetTriggers() const;

private:
    bool IsDeleted(const ScriptTrigger& trigger) const;
    void PurgeDeleted();
    // A script trigger's attached world trigger id and its place in the list.
    struct Attachment
    {
        uint32_t object;
        uint32_t place;
        auto operator<=>(const Attachment&) const = default;
    };
    // The script triggers attached to the world trigger of that id, in list order (deleted ones
    // included); the index is brought up to date first when the list or an attached event changed
    // since.
    std::span<const Attachment> AttachedTo(UniqID object);
    // The index made afresh from the list.
    void Reindex();
    // The index after attached events changed while the list stayed.
    void ReindexMovedEvents();

    std::vector<std::unique_ptr<ScriptTrigger>> m_triggers;
    // The index by world trigger id (sorted, so one id's triggers lie together in list order;
    // a script re-attaching events between polls brings it up to date often, and only the moved
    // entries are sorted then), the event generation it was built at, and whether the list
    // changed since.
    std::vector<Attachment> m_byObject;
    // The entries whose world trigger changed, while the index is brought up to date.
    std::vector<Attachment> m_moved;
    uint64_t m_indexedGeneration = 0;
    bool m_indexStale = true;
    // The triggers the running dispatches test, each dispatch's above those of the one it runs
    // inside.
    std::vector<const ScriptTrigger*> m_testing;
    // Deleted while a dispatch ran, still in m_triggers.
    std::vector<const ScriptTrigger*> m_deleted;
    std::unique_ptr<TriggerEvent> m_context;
    // Dispatches running (an action may cause another).
    int32_t m_dispatching = 0;
};

// True when the Lua global of that name is a function; false without a state.
bool IsScriptFunction(const char* name);
