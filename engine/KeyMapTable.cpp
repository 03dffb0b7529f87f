/*
 * Turns key releases into console lines, and console lines into triggered actions. EnableGroups
 * has to come before ProcessKeys in a tick, since ProcessKeys runs the lines and then zeroes the
 * group mask. A line with ui_exec_action comes back through the console to ExecAction, which
 * checks the action against that mask. The trigger then waits for TestAndClearAction, at the
 * latest until the next ProcessKeys. The command callbacks find the table through Root and answer
 * 0 while there is none.
 */
#include "engine/KeyMapTable.h"

#include "core/Console.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <iterator>

namespace
{
// Names are looked up as interned texts, trimmed and lower-cased.
HashString ActionName(const String& text)
{
    String name(text);
    name.TrimSpaces();
    name.ToLower();
    return HashString(name);
}

// Text arguments of the key map's commands, by position.
String ArgText(IndexedList<ConsoleArg>& args, int index)
{
    // A missing argument reads as empty text, which each user handles: no key name gives -1, no
    // groups give all groups.
    const ConsoleArg* arg = args.GetItem(index);
    return arg ? arg->ToString() : String();
}

int BindCommand(Console&, IndexedList<ConsoleArg>& args)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    if (!table)
        return 0;
    const ConsoleArg* global = args.GetItem(2);
    // Unknown key names and empty commands are ignored without a message.
    table->SetBinding(KeyNameToCode(ArgText(args, 0)), ArgText(args, 1), global && global->GetBool() ? 1 : 0);
    // Reports 1 even when SetBinding refused the key or the command.
    return 1;
}

int UnbindCommand(Console&, IndexedList<ConsoleArg>& args)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    if (!table)
        return 0;
    const String key = ArgText(args, 0);
    // Tested before the key lookup, as "all" is no key name and would only give -1.
    if (key == "all")
    {
        table->ClearBindings();
        return 1;
    }
    return table->ClearBinding(KeyNameToCode(key)) ? 1 : 0;
}

int AddActionCommand(Console&, IndexedList<ConsoleArg>& args)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    if (!table)
        return 0;
    // The console takes the groups second and the description third; AddAction wants them the
    // other way round.
    return table->AddAction(ArgText(args, 0), ArgText(args, 2), KeyGroupMaskFromText(ArgText(args, 1))) ? 1
                                                                                                        : 0;
}

int RemoveActionCommand(Console&, IndexedList<ConsoleArg>& args)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    if (!table)
        return 0;
    const String name = ArgText(args, 0);
    // The word is taken before any action name, so an action called "all" cannot be removed singly
    // from the console.
    if (name == "all")
    {
        table->ClearActions();
        return 1;
    }
    return table->RemoveAction(name) ? 1 : 0;
}

int ExecActionCommand(Console&, IndexedList<ConsoleArg>& args)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    return table && table->ExecAction(ArgText(args, 0)) ? 1 : 0;
}

// One argument of a command: its kind, name and whether it is required.
struct KeyMapArg
{
    int32_t kind;
    const char* name;
    int32_t required;
};

// Entries left out of args are zeroed, and CommandArgs takes a null name as unused.
struct KeyMapCommand
{
    const char* name;
    ConsoleCallback callback;
    // Unused entries have no name.
    KeyMapArg args[3];
};

// The order of the arguments must match the positions the callbacks read: BindCommand takes its
// global flag from index 2.
constexpr KeyMapCommand kCommands[] = {
    {"ui_bind",
     &BindCommand,
     {{kConsoleString, "key code", 1}, {kConsoleString, "command(s)", 1}, {kConsoleBool, "global flag", 0}}},
    {"ui_unbind", &UnbindCommand, {{kConsoleString, "key code|all", 1}}},
    {"ui_add_action",
     &AddActionCommand,
     {{kConsoleString, "action name", 1},
      {kConsoleString, "action flags", 1},
      {kConsoleString, "action desc", 0}}},
    {"ui_remove_action", &RemoveActionCommand, {{kConsoleString, "action name|all", 1}}},
    {"ui_exec_action", &ExecActionCommand, {{kConsoleString, "action name", 1}}},
};

ConsoleArgList CommandArgs(const KeyMapCommand& command)
{
    ConsoleArgList args;
    for (const KeyMapArg& arg : command.args)
        if (arg.name)
            args.Add(arg.kind, arg.name, arg.required);
    return args;
}

// Control, Alt and Shift: a release while one of them is down belongs to a chord.
constexpr int32_t kModifierKeys[] = {Platform::DIK_LCONTROL, Platform::DIK_RCONTROL, Platform::DIK_LMENU,
                                     Platform::DIK_RMENU,    Platform::DIK_LSHIFT,   Platform::DIK_RSHIFT};
} // namespace

// Commands are registered only if the root's console exists by now; no later call makes up for it.
KeyMapTable::KeyMapTable()
{
    // The size never changes afterwards, so a code checked against 0..255 is a valid index.
    m_bindings.SetSize(kKeyCount);
    if (Console* console = Root::GetConsole())
        for (const KeyMapCommand& command : kCommands)
            console->RegisterCommand(command.name, command.callback, CommandArgs(command));
}

KeyMapTable::~KeyMapTable()
{
    if (Console* console = Root::GetConsole())
        for (const KeyMapCommand& command : kCommands)
            console->UnregisterCommand(command.name);
    ClearActions();
}

// Binding "a" and then "b" to a key leaves "a; b", which ProcessKeys hands to the console as one
// line.
bool KeyMapTable::SetBinding(int32_t code, const String& command, int32_t global)
{
    if (command.IsEmpty() || code < 0 || code >= kKeyCount)
        return false;
    KeyBinding& binding = m_bindings[code];
    if (binding.command.IsEmpty())
        binding.command = command;
    else
        binding.command += String("; ") + command;
    // A zero flag does not take back a global flag set earlier.
    if (global != 0)
        binding.global = global;
    return true;
}

void KeyMapTable::ClearBindings()
{
    for (int32_t code = 0; code < kKeyCount; ++code)
        m_bindings[code].command = "";
}

bool KeyMapTable::ClearBinding(int32_t code)
{
    if (code < 0 || code >= kKeyCount)
        return false;
    m_bindings[code].command = "";
    return true;
}

const KeyBinding* KeyMapTable::GetBinding(int32_t code) const
{
    return code >= 0 && code < kKeyCount ? &m_bindings[code] : nullptr;
}

void KeyMapTable::EnableGroups(int32_t mask)
{
    m_groupMask |= mask;
}

// Runs once per tick, after the input was read, because a release shows for one tick only.
void KeyMapTable::ProcessKeys()
{
    // Triggers nobody took since the last call expire here, before new ones are raised.
    for (int i = 0; i < m_actions.GetCount(); ++i)
        m_actions.GetItem(i)->triggered = 0;

    m_groupMask |= kKeyGroupGlobal;
    // True when a bit above the global one is set: a mask of 5 allows all bindings, a mask of 1
    // only global ones.
    const bool otherGroups = m_groupMask > kKeyGroupGlobal;
    Input* input = Root::GetInput();
    Console* console = Root::GetConsole();
    // Releasing Control itself counts as up, so a binding on Control can still run; Enter released
    // while Alt is held does not.
    const bool modifierDown =
        input && std::any_of(std::begin(kModifierKeys), std::end(kModifierKeys),
                             [input](int32_t key) { return IsKeyStateDown(input->GetKeyState(key)); });

    for (int32_t code = 0; code < kKeyCount; ++code)
    {
        const KeyBinding& binding = m_bindings[code];
        // A binding may silence or restore the others for the rest of the loop.
        const bool allowed = m_silenced ? code == m_silenceException : binding.global != 0 || otherGroups;
        m_ran[code] = input && console && !modifierDown && input->GetKeyState(code) == kKeyWentUp &&
                      !binding.command.IsEmpty() && allowed;
        if (!m_ran[code])
            continue;
        // Lets code called by the line learn its key through GetRunningKey.
        m_runningKey = code;
        console->Execute(binding.command, 1, 0);
        m_runningKey = -1;
    }
    // No one after the key map sees the releases it handled.
    for (int32_t code = 0; code < kKeyCount; ++code)
        if (m_ran[code])
            input->ClearKey(code);
    // Groups last one tick and must be enabled anew for the next.
    m_groupMask = 0;
}

void KeyMapTable::SilenceBindings(int32_t exceptKey)
{
    m_silenced = true;
    m_silenceException = exceptKey;
}

void KeyMapTable::RestoreBindings()
{
    m_silenced = false;
    m_silenceException = -1;
}

bool KeyMapTable::AddAction(const String& name, const String& description, int32_t groups)
{
    const HashString key = ActionName(name);
    // Names are compared after normalising, so " Jump" is refused when "jump" exists.
    if (key.IsEmpty() || FindAction(key) >= 0)
        return false;
    KeyAction* action = new KeyAction();
    action->name = key;
    action->description = description;
    action->groups = groups;
    m_actions.Append(action);
    return true;
}

bool KeyMapTable::RemoveAction(const String& name)
{
    const int32_t index = FindAction(ActionName(name));
    return index >= 0 && m_actions.DeleteAt(index);
}

void KeyMapTable::ClearActions()
{
    m_actions.DeleteAll();
}

bool KeyMapTable::ExecAction(const String& name)
{
    KeyAction* action = m_actions.GetItem(FindAction(ActionName(name)));
    // One shared bit is enough: groups 12 pass with a mask of 5, as both contain 4. Outside a
    // tick's enabled groups the mask is 0 and every action is refused.
    if (!action || (action->groups & m_groupMask) == 0)
        return false;
    action->triggered = 1;
    return true;
}

// Reading consumes the trigger, so of two callers in a tick only the first gets true.
bool KeyMapTable::TestAndClearAction(const String& name)
{
    KeyAction* action = m_actions.GetItem(FindAction(ActionName(name)));
    if (!action)
        return false;
    const bool triggered = action->triggered != 0;
    action->triggered = 0;
    return triggered;
}

bool KeyMapTable::HasAction(const String& name) const
{
    return FindAction(ActionName(name)) >= 0;
}

int32_t KeyMapTable::FindAction(const HashString& name) const
{
    // An empty name means no action, so it must not reach the comparison.
    if (name.IsEmpty())
        return -1;
    for (int i = 0; i < m_actions.GetCount(); ++i)
        if (m_actions.GetItem(i)->name == name)
            return i;
    return -1;
}

// Looks for the group words anywhere in the text, so any separator works: "gui|system" gives 4 + 2
// = 6.
int32_t KeyGroupMaskFromText(const String& text)
{
    String upper(text);
    upper.TrimSpaces();
    upper.ToUpper();
    if (upper.IsEmpty() || upper.Find("ALL") >= 0)
        return kKeyGroupAll;
    int32_t mask = 0;
    if (upper.Find("SYSTEM") >= 0)
        mask |= kKeyGroupSystem;
    if (upper.Find("GUI") >= 0)
        mask |= kKeyGroupGUI;
    if (upper.Find("GAME") >= 0)
        mask |= kKeyGroupGame;
    if (upper.Find("GLOBAL") >= 0)
        mask |= kKeyGroupGlobal;
    // Text without a known word gives 0, and an action with no groups can never be triggered by
    // ExecAction.
    return mask;
}

bool TestAndClearAction(const String& name)
{
    KeyMapTable* table = Root::GetKeyMapTable();
    return table && table->TestAndClearAction(name);
}
