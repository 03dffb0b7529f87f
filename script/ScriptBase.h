#pragma once
// The one Lua state of the program and what the script system needs to talk to
// it: the libraries, native functions and number constants as globals, script
// classes with their tags and method tables, script handles for game objects,
// field readers, chunks run for a truth value and the names the saved script
// state leaves out. Every part of the script system derives from ScriptBase
// virtually, so there is one ScriptBase and one state; the state itself lives
// in this module, not in the object.

#include "core/String.h"
#include "core/UniqID.h"

#include <lua.h>

#include <array>
#include <cstdint>

// The number of script class indices; 0 and 28 are never registered.
inline constexpr int kScriptClassCount = 37;
// Script class indices the game code names.
inline constexpr int kScriptClassTrigger = 1;
inline constexpr int kScriptClassGroup = 19;
inline constexpr int kScriptClassTeam = 20;
inline constexpr int kScriptClassFlight = 21;
inline constexpr int kScriptClassPilot = 22;
inline constexpr int kScriptClassCarcass = 23;
inline constexpr int kScriptClassRadar = 24;
inline constexpr int kScriptClassNavPoint = 25;
inline constexpr int kScriptClassLine = 26;
inline constexpr int kScriptClassPortal = 27;
inline constexpr int kScriptClassVector3 = 35;
inline constexpr int kScriptClassQuaternion = 36;

// A native function and the global name it is registered under.
struct ScriptFunction
{
    const char* name;
    lua_CFunction function;
};

// The Lua tag of each script class index; 0 while the class is not registered.
extern std::array<int32_t, kScriptClassCount> ScriptClassTable;

// The state, null before ScriptBase::InitState and after the ScriptBase is gone; logs when the
// root holds no script dispatcher, and answers the state all the same.
lua_State* GetLuaState();

class ScriptBase
{
public:
    // Fills the method table of a script class at the top of the stack (RegisterScriptMethod).
    using FillFunction = void (*)(lua_State* L);

    // Zeroes the script class table.
    ScriptBase();
    // Closes the state when there is one.
    virtual ~ScriptBase();
    ScriptBase(const ScriptBase&) = delete;
    ScriptBase& operator=(const ScriptBase&) = delete;

    // Creates the state with its libraries, "_CLASS" and the native functions "GetLength", "RAND"
    // and "RANDF"; nothing when the state exists.
    static void InitState();
    // The state without the root's check: for the dispatcher's own construction, before the root
    // holds it.
    static lua_State* GetState();

    // Makes the native function the global of that name; 0 without a state, else 1. Registered
    // functions, and the methods below, are the game's work: their time is not the calling
    // script's (Lua4::PushGameFunction).
    static int RegisterScriptFunction(const char* name, lua_CFunction function);
    // Registers the functions of the table in its order.
    template <size_t N> static void RegisterScriptFunctions(const ScriptFunction (&functions)[N])
    {
        for (const ScriptFunction& entry : functions)
            RegisterScriptFunction(entry.name, entry.function);
    }
    // Puts the name on the no-save list and makes the value a number global of that name.
    static void RegisterScriptConstant(lua_State* L, const char* name, int32_t value);
    // Appends the name to the no-save list; 0 when it is there already, 1 when added.
    static int AddToNoSaveList(const char* name);
    // True for a name the saved script state leaves out and its reset keeps.
    static bool IsUnsavedName(const String& name);
    // Gives the script class a new tag with the method lookup and a method table filled by fill.
    static void RegisterScriptClass(lua_State* L, int classIndex, FillFunction fill);
    // Adds the method to the method table at the top of the stack.
    static void RegisterScriptMethod(lua_State* L, const char* name, lua_CFunction function);

    // Pushes a new handle of the script class whose "id" is the id.
    static void PushScriptHandle(lua_State* L, int classIndex, const UniqID& id);
    // The same on the program's state; nothing without a state.
    static void PushScriptHandle(int classIndex, const UniqID& id);
    // Pushes a new handle of the script class whose "id" is the text.
    static void PushScriptHandle(lua_State* L, int classIndex, const char* id);
    // The id a script gave as a number: its 32-bit unsigned value (-1 is 0xFFFFFFFF); 0 for a
    // value beyond any id or not a number at all.
    static uint32_t ToScriptID(double value);

    // The number field of the table depth places below the top; 0 with a log line when there is
    // no table (the key stays pushed) or the field is no number (the value stays pushed).
    static double GetNumericField(lua_State* L, const char* name, int depth);
    // The number field of the table at the stack position; 0 with a log line when there is no
    // table or the field is no number (the value then stays pushed).
    static double GetNumericField2(lua_State* L, const char* name, int position);
    // The text field of the table depth places below the top, alive while the table holds it (a
    // number field's text stays pushed instead); null with a log line on the paths of
    // GetNumericField, leaving the same values pushed.
    static const char* GetStringField(lua_State* L, const char* name, int depth);
    // Field name of element k of the table at position p as a number (0 when it is none); 1 when
    // there is no table or no table element. The element and the value stay pushed.
    static double GetElementNumericField(lua_State* L, const char* name, int k, int p);
    // The tag of element k of the table at position p; 1 when either is no table. The element
    // stays pushed.
    static int GetElementTag(lua_State* L, int k, int p);

    // Runs the text; true when it ran without error and the value at the top afterwards reads as
    // a number other than 0. One value stays on the stack as the chunk's result, so a chunk
    // returning nothing is judged by the result of the chunk before it.
    static bool ExecuteChunk(const char* text);

protected:
    // Judges what a chunk or call run from base left on the stack as ExecuteChunk does, and keeps
    // the stack from growing: inside a native function its frame goes back to base, elsewhere
    // only the judged value stays.
    static bool JudgeResult(lua_State* L, int base, bool ran);
};
