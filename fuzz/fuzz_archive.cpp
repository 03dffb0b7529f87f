// Writes arbitrary bytes as the one archive "DATA\FUZZ.DAT" of a scratch program
// folder, mounts the folder through a fresh file system as the game does at
// start, then lists the merged tree and reads from every file it shows.

#include "core/StringArray.h"
#include "core/VFS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::filesystem::path g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// Reads the start and the end of a file; an entry may claim any size, so never all of it.
void ReadSome(VFS& vfs, const char* name)
{
    const std::unique_ptr<VFSFile> file = vfs.OpenRead(name);
    if (!file)
        return;
    std::vector<uint8_t> bytes(4096);
    int32_t got = 0;
    file->Read(bytes.data(), static_cast<int32_t>(bytes.size()), &got);
    if (file->Seek(-16, kSeekEnd))
        file->Read(bytes.data(), 16, &got);
}

void Walk(VFS& vfs, const char* folder)
{
    StringArray names;
    vfs.EnumerateFiles(folder, names, "*");
    for (int i = 0; i < names.GetSize(); ++i)
    {
        const char* name = names[i].c_str();
        vfs.GetLastModTime(name);
        if (vfs.IsDirectory(name))
            Walk(vfs, name);
        else
            ReadSome(vfs, name);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = std::filesystem::temp_directory_path() / ("kestrane-fuzz-archive-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder / "DATA");
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_folder / "DATA" / "FUZZ.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VFS vfs(g_folder.c_str());
    if (vfs.Init(nullptr))
    {
        vfs.Mount("DATA", "DAT");
        Walk(vfs, "");
    }
    return 0;
}
