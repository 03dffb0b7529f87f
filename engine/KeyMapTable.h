#pragma once
// Key bindings and named actions. A key that went up in a tick, with no Control,
// Alt or Shift down, runs its bound console line; a bound line usually raises an
// action, which the code owning the action tests and clears. Bindings and actions
// come from console lines ("DATA\GUI\controls.cfg"); nothing is written back.

#include "core/DynamicArray.h"
#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

// Action groups: the bits of a group mask.
constexpr int32_t kKeyGroupGlobal = 1;
constexpr int32_t kKeyGroupSystem = 2;
constexpr int32_t kKeyGroupGUI = 4;
constexpr int32_t kKeyGroupGame = 8;
constexpr int32_t kKeyGroupAll = 15;

struct KeyBinding
{
    String command; // empty when unbound
    int32_t global = 0;
};

struct KeyAction
{
    HashString name; // trimmed and lower-cased
    String description;
    int32_t triggered = 0;
    int32_t groups = 0;
};

class KeyMapTable
{
public:
    static constexpr int32_t kKeyCount = 256;

    // 256 empty bindings and no actions; registers the key map's console commands.
    KeyMapTable();
    // Unregisters the console commands.
    ~KeyMapTable();
    KeyMapTable(const KeyMapTable&) = delete;
    KeyMapTable& operator=(const KeyMapTable&) = delete;

    // Binds a command to a key, appending it after "; " when the key is bound already;
    // a non-zero flag makes the binding global. False for an empty command or a code
    // outside 0..255.
    bool SetBinding(int32_t code, const String& command, int32_t global);
    // Empties every binding's command; the global flags stay.
    void ClearBindings();
    // Empties one binding's command; false for a code outside 0..255.
    bool ClearBinding(int32_t code);
    // The binding of a key; null for a code outside 0..255.
    const KeyBinding* GetBinding(int32_t code) const;
    // Adds groups to those enabled in this tick.
    void EnableGroups(int32_t mask);
    // Runs the bound lines of the keys released in this tick and clears the groups.
    void ProcessKeys();
    // The key whose bound line runs at this moment; -1 outside the run of a binding.
    int32_t GetRunningKey() const { return m_runningKey; }
    // While the console window is open the bindings stay silent, all but the one of the
    // key given (-1 for none), which runs whatever groups are enabled: the key that
    // opened the console closes it.
    void SilenceBindings(int32_t exceptKey);
    // Every binding runs again.
    void RestoreBindings();
    // Adds an action at the end; false when one of that name exists or the name is empty.
    bool AddAction(const String& name, const String& description, int32_t groups);
    // Deletes the action; false when there is none.
    bool RemoveAction(const String& name);
    // Deletes every action.
    void ClearActions();
    // Triggers the action when one of its groups is enabled in this tick; false otherwise.
    bool ExecAction(const String& name);
    // True when the action exists and was triggered; clears the trigger.
    bool TestAndClearAction(const String& name);
    // True when an action of that name exists.
    bool HasAction(const String& name) const;
    // The index of the action of that (normalised) name; -1 when none or empty.
    int32_t FindAction(const HashString& name) const;
    // The actions in creation order.
    const IndexedList<KeyAction>& GetActions() const { return m_actions; }

private:
    DynamicArray<KeyBinding> m_bindings;
    IndexedList<KeyAction> m_actions;
    int32_t m_groupMask = 0;
    bool m_ran[kKeyCount] = {};
    bool m_silenced = false;
    int32_t m_silenceException = -1;
    int32_t m_runningKey = -1;
};

// The group mask a text names ("GUI GAME" gives 12; empty or "ALL" gives 15).
int32_t KeyGroupMaskFromText(const String& text);
// TestAndClearAction of the root's key map; false without one.
bool TestAndClearAction(const String& name);
