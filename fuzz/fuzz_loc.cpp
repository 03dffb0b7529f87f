// Feeds arbitrary bytes to the localisation loader as a ".loc" file of a scratch
// program folder, then looks up a few keys the input may well define.

#include "core/LocalizationManager.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
std::filesystem::path g_folder;
std::unique_ptr<VFS> g_fuzzVFS;

void IgnoreMessage(const char*, const char*) {}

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
    g_folder = std::filesystem::temp_directory_path() / ("kestrane-fuzz-loc-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder);
    g_fuzzVFS = std::make_unique<VFS>(g_folder.c_str());
    g_fuzzVFS->Init(nullptr);
    g_fuzzVFS->Mount("DATA", "DAT");
    g_Root = new Root;
    g_Root->SetVFS(g_fuzzVFS.get());
    LocalizationManager::SetFatalMessageSink(IgnoreMessage);
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_folder / "t.loc", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LocalizationManager manager;
    manager.LoadLOCFile("t.loc");
    for (const char* key : {"#", "#A", "#K", "MBT_EXIT"})
        manager.GetString(key);
    for (int i = 0; i < LocalizationManager::kSystemStringCount; ++i)
        manager.GetSystemString(i);
    return 0;
}
