#pragma once
// Disk files and folders for the game's own paths. Paths may use "\" or "/"
// and any letter case for names that exist: each part of a path is matched
// exactly first, then without regard to ASCII case; a part that matches
// nothing is taken as written (so new files get the name as given).
// Symbolic links are never followed when listing or deleting.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
// The native form of a game path: "/" separators, existing parts in their on-disk spelling.
std::string NativePath(std::string_view path);

enum class FileAccess
{
    Read,
    Write,
    ReadWrite,
};

// Opens a file in binary mode; with createTruncate it is created when missing and emptied.
// Returns the handle, or -1 on failure.
int OpenFileHandle(std::string_view path, FileAccess access, bool createTruncate);
// Closes the handle; false when the system reports an error.
bool CloseFileHandle(int handle);
// Moves to an absolute offset; returns the new offset, or -1 on failure.
int64_t SeekFileHandle(int handle, int64_t offset);
// Reads up to count bytes; returns the bytes read (less only at the end), or -1 on failure.
int64_t ReadFileHandle(int handle, void* buffer, int64_t count);
// Writes count bytes; returns the bytes written, or -1 on failure.
int64_t WriteFileHandle(int handle, const void* buffer, int64_t count);
// The length of the open file, or -1 on failure.
int64_t FileHandleLength(int handle);
// Commits the file's data to the disk; false on failure.
bool CommitFileHandle(int handle);

// Replaces the file at the native path (in a folder that exists) with size bytes of data. They go
// to a temporary file in the same folder, which is synced and then renamed over the file, so the
// path names the old or the new file whole at every moment, a crash or power loss included. An
// existing file keeps its permissions. Returns 0, or the system's error number of the step that
// failed; the old file is then untouched and the temporary file is gone.
int ReplaceFileWhole(const std::string& nativePath, const void* data, size_t size);
// For tests of the failure paths: from now on ReplaceFileWhole stops with ENOSPC, as on a full
// disk, once it has written this many bytes of a file; a negative count lifts the limit.
void LimitReplaceFileWrites(int64_t bytes);

// True for a real folder; false for anything else, a symbolic link to a folder included.
bool IsFolder(std::string_view path);
// Deletes a file or a symbolic link (never a folder); false when it cannot.
bool DeleteFile(std::string_view path);
// Removes an empty folder; false when it cannot.
bool RemoveFolder(std::string_view path);

struct FolderEntry
{
    std::string name;
    // A real folder; a symbolic link is never a folder here, whatever it points to.
    bool isFolder = false;
};

// The entries of a folder whose names match the mask ("*" and "?" wildcards, ASCII case ignored;
// "*.*" matches every name), without "." and "..", sorted by name without regard to ASCII case.
// False when the folder cannot be read.
bool ListFolder(std::string_view folder, std::string_view mask, std::vector<FolderEntry>& entries);
} // namespace Platform
