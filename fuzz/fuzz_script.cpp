// Runs arbitrary bytes as a level script the way a level load does: the file
// through the dispatcher's LoadScriptFile, then the script's "LoadLevel" and
// "OnStartGame" when it defines them. Then the level lives on for 30 ticks of
// layer updates and collision, so the ships the script made fly their orders, and
// for four trigger polls, so the triggers it armed run their conditions and
// actions; what it killed goes to the trash, which is emptied; the level is released and
// set up again for the next input. The whole script API is registered over a root
// made without a window, in a scratch program folder holding a copy of the built
// demo data (the build's "DATA", beside the folder of this program), so the team
// manager, the diplomacy, the pilot and module managers work over the demo
// databases and the level's movie manager is there. The limits are lower than the
// game's so that endless loops and memory hogs end quickly; they take the same
// paths. A script may write only "ScriptFile.SAV" (through "reload_script"): any
// other new file in the folder ends the run.

#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "game/Game.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"
#include "ships/physics/CollisionManager.h"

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
constexpr int kTicks = 30;
constexpr float kTickStep = 1.0f / 30.0f;
constexpr int kTriggerPolls = 4;
constexpr float kTriggerPeriod = 3.0f;

std::set<std::filesystem::path> g_allowed;

std::set<std::filesystem::path> FilesOf(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), folder));
    return files;
}

// The level's game time: every layer's three passes, then the hulls' moves.
void RunTicks()
{
    LayerManager* layers = Root::Find<LayerManager>();
    CollisionManager* collision = Root::Find<CollisionManager>();
    for (int tick = 0; tick < kTicks; ++tick)
    {
        layers->UpdatePass1(kTickStep);
        layers->UpdatePass2(kTickStep);
        layers->UpdatePass3(kTickStep);
        collision->Update();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder("script");
    const std::filesystem::path demo =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "DATA";
    if (!std::filesystem::is_directory(demo / "GAME"))
    {
        std::fprintf(stderr, "no demo data at %s: build the target demo_data\n", demo.c_str());
        std::abort();
    }
    std::filesystem::copy(demo, folder / "DATA",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(folder / kLevelFolder);
    std::ofstream(folder / "DATA" / "Common.script") << "Included = (Included or 0) + 1\nreturn Included\n";
    std::ofstream(folder / kLevelFolder / "level.lst") << "return { \"level.script\" }\n";
    std::ofstream(folder / kLevelScript);
    ScratchRoot::Mount();
    g_Root->InitObjects();
    if (Root::GetGame()->InitGame() == 0)
    {
        std::fprintf(stderr, "the level could not be set up\n");
        std::abort();
    }
    g_allowed = FilesOf(folder);
    g_allowed.insert("ScriptFile.SAV");
    g_allowed.insert("LOGfile.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptDispatcher* dispatcher = Root::Find<ScriptDispatcher>();
    Game* game = Root::Find<Game>();
    lua_State* L = GetLuaState();
    if (!dispatcher || !game || !L)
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
    RunTicks();
    for (int poll = 0; poll < kTriggerPolls; ++poll)
        game->PollTriggers(kTriggerPeriod);
    EmptyGameTrash();
    // The next input starts on a fresh level; the release resets the script state too.
    game->ReleaseLevel();
    game->InitGame();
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
