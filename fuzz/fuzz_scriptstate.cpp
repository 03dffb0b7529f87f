// Loads arbitrary bytes as a saved script state into the globals of a state with
// the constants registered, then saves what the globals hold and resets them.

#include "core/MemoryStream.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "script/ScriptConstants.h"
#include "script/Script_LoadSave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptBase base;
    ScriptBase::InitState();
    lua_State* L = ScriptBase::GetState();
    if (!L)
        return 0;
    RegisterScriptConstants(L);
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    Script_LoadSave state(L);
    state.LoadState(in);
    MemoryStream out(0);
    state.SaveState(out);
    state.ResetState();
    return 0;
}
