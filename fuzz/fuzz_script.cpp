// Runs arbitrary bytes as a chunk of script text through the runtime's protected
// entry, on a fresh state per input with the layer's libraries, the runtime's
// native functions and the script constants. The limits are lower than the
// game's so that endless loops and memory hogs end quickly; they take the same
// paths. A scratch program folder is the root's virtual file system, so dofile
// reads only there.

#include "core/VFS.h"
#include "fuzz/ScratchRoot.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "script/ScriptConstants.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
constexpr int kFuzzInstructionBudget = 1'000'000;
constexpr size_t kFuzzMemoryLimit = size_t{8} << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder("script");
    std::ofstream(folder / "DATA" / "Common.script") << "Included = (Included or 0) + 1\nreturn Included\n";
    ScratchRoot::Mount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptBase base;
    ScriptBase::InitState();
    lua_State* L = GetLuaState();
    if (!L)
        return 0;
    Lua4::SetInstructionBudget(L, kFuzzInstructionBudget);
    Lua4::SetMemoryLimit(L, kFuzzMemoryLimit);
    RegisterScriptConstants(L);
    Lua4::DoBuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz");
    lua_settop(L, 0);
    return 0;
}
