// Runs arbitrary bytes as a chunk of script text through the runtime's protected
// entry, on a fresh state per input with the layer's libraries, the runtime's
// native functions and the script constants. The limits are lower than the
// game's so that endless loops and memory hogs end quickly; they take the same
// paths. A scratch program folder is the root's virtual file system, so dofile
// reads only there.

#include "core/VFS.h"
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

std::filesystem::path g_folder;
std::unique_ptr<VFS> g_fuzzVFS;

void RemoveFolder()
{
    delete g_Root;
    g_Root = nullptr;
    g_fuzzVFS.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = std::filesystem::temp_directory_path() / ("kestrane-fuzz-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder / "DATA");
    std::ofstream(g_folder / "DATA" / "Common.script") << "Included = (Included or 0) + 1\nreturn Included\n";
    g_fuzzVFS = std::make_unique<VFS>(g_folder.c_str());
    g_fuzzVFS->Init(nullptr);
    g_fuzzVFS->Mount("DATA", "DAT");
    g_Root = new Root;
    g_Root->SetVFS(g_fuzzVFS.get());
    std::atexit(RemoveFolder);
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
