// Runs arbitrary bytes as a level script the way a level load does: the file
// through the dispatcher's LoadScriptFile, then the script's "LoadLevel" and
// "OnStartGame" when it defines them, then the reset of the script state. The
// whole script API is registered over a root made without a window, in a scratch
// program folder. The limits are lower than the game's so that endless loops and
// memory hogs end quickly; they take the same paths. A script may write only
// "ScriptFile.SAV" (through "reload_script"): any other new file in the folder
// ends the run.

#include "fuzz/ScratchRoot.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
constexpr int kFuzzInstructionBudget = 1'000'000;
constexpr size_t kFuzzMemoryLimit = size_t{8} << 20;
constexpr const char* kLevelFolder = "DATA/Scripts/fuzz/";
constexpr const char* kLevelScript = "DATA/Scripts/fuzz/level.script";

std::set<std::filesystem::path> g_allowed;

std::set<std::filesystem::path> FilesOf(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), folder));
    return files;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder("script");
    std::filesystem::create_directories(folder / kLevelFolder);
    std::ofstream(folder / "DATA" / "Common.script") << "Included = (Included or 0) + 1\nreturn Included\n";
    std::ofstream(folder / kLevelFolder / "level.lst") << "return { \"level.script\" }\n";
    std::ofstream(folder / kLevelScript);
    ScratchRoot::Mount();
    g_Root->InitObjects();
    g_allowed = FilesOf(folder);
    g_allowed.insert("ScriptFile.SAV");
    g_allowed.insert("LOGfile.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    lua_State* L = GetLuaState();
    if (!dispatcher || !L)
        return 0;
    Lua4::SetInstructionBudget(L, kFuzzInstructionBudget);
    Lua4::SetMemoryLimit(L, kFuzzMemoryLimit);
    std::ofstream(ScratchRoot::g_folder / kLevelScript, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    dispatcher->LoadScriptFile(kLevelScript);
    if (IsScriptFunction("LoadLevel"))
        dispatcher->LoadLevel(kLevelFolder);
    if (IsScriptFunction("OnStartGame"))
        dispatcher->ExecuteScriptFunction("OnStartGame");
    dispatcher->Reset();
    // A script's globals of one input must not decide how the next one runs.
    lua_settop(L, 0);
    for (const char* name : {"LoadLevel", "OnStartGame"})
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }

    for (const std::filesystem::path& file : FilesOf(ScratchRoot::g_folder))
        if (!g_allowed.count(file))
        {
            std::fprintf(stderr, "a script wrote %s\n", file.c_str());
            std::abort();
        }
    return 0;
}
