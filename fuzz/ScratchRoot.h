// A scratch program folder for the fuzz targets that read or write files: the folder, its own file
// system and a partial root holding it, all removed when the process ends.
#pragma once

#include "core/Log.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ScratchRoot
{
inline std::filesystem::path g_folder;
inline std::unique_ptr<VFS> g_vfs;

inline void Remove()
{
    // A reader may have opened the log (a duplicate INI section does); its file goes before the
    // file system does.
    LogClose();
    delete g_Root;
    g_Root = nullptr;
    g_vfs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// Makes "kestrane-fuzz-<target>-<pid>" with an empty "DATA" folder; files put there before Mount
// are found through the file system.
inline const std::filesystem::path& MakeFolder(const char* target)
{
    g_folder = std::filesystem::temp_directory_path() /
               ("kestrane-fuzz-" + std::string(target) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder / "DATA");
    return g_folder;
}

// Mounts the folder, with the archives of its "DATA", as the root's file system and write folder.
inline void Mount()
{
    g_vfs = std::make_unique<VFS>(g_folder.c_str());
    g_vfs->Init(nullptr);
    g_vfs->Mount("DATA", "DAT");
    g_Root = new Root;
    g_Root->SetVFS(g_vfs.get());
    std::atexit(Remove);
}
} // namespace ScratchRoot
