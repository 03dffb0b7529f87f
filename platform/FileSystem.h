#pragma once
// Disk files and folders for the game's own paths. Paths may use "\" or "/"
// and any letter case for names that exist. One rule finds a path on disk for
// every caller: each part is matched exactly first, then each other spelling
// that is equal under the caller's letter-case folding, in listing order, the
// first spelling that leads to the whole path winning; a part that matches
// nothing is taken as written (so new files get the name as given).
// Folder listings are cached and read again when a folder's modification time
// or identity changes, or when this layer or a caller changed the folder.
// Symbolic links are never followed when listing, deleting or matching.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
// The letter-case folding of one byte, as the caller's text encoding defines it.
using CaseFold = char (*)(char);
// Folds ASCII letters only, for callers that hand on paths without an encoding of their own.
char FoldAsciiCase(char c);

enum class PathKind
{
    Missing,
    File,
    Folder,
};

struct FoundPath
{
    std::string path; // the spelling found, components joined by "/"; empty for the folder itself
    PathKind kind = PathKind::Missing;
};

// Hands each spelling on disk of the path inside folder to visit, the exact spelling first,
// until visit answers true; true when it did. Only regular files and real folders match;
// with a wanted kind other than Missing, entries of the other kind are passed over.
bool VisitPath(const std::string& folder, const std::vector<std::string>& components, PathKind wanted,
               CaseFold fold, const std::function<bool(const FoundPath&)>& visit);
// The first spelling VisitPath finds; kind Missing when there is none.
FoundPath FindPath(const std::string& folder, const std::vector<std::string>& components, PathKind wanted,
                   CaseFold fold);
// The path to write inside folder: the existing entry in any spelling, else the longest existing
// leading folders in their spelling followed by the rest as written.
std::string PathForWriting(const std::string& folder, const std::vector<std::string>& components,
                           CaseFold fold);
// The regular files and real folders in a folder, in listing order; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
// Drops the cached listing of a folder the caller has changed.
void ForgetFolderListing(const std::string& folder);

// The native form of a game path: "/" separators, existing parts in their on-disk spelling.
std::string NativePath(std::string_view path, CaseFold fold);

enum class FileAccess
{
    Read,
    Write,
    ReadWrite,
};

// The path functions below find their path through NativePath with the given folding.

// Opens a file in binary mode; with createTruncate it is created when missing and emptied.
// Returns the handle, or -1 on failure.
int OpenFileHandle(std::string_view path, CaseFold fold, FileAccess access, bool createTruncate);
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
// Deletes, in the folder and the folders below it (never through a link), the temporary files
// ReplaceFileWhole leaves when its process ends before the rename: files named ".<pid>-<n>.tmp"
// whose process no longer runs. Returns how many were deleted.
int RemoveStaleReplaceFiles(const std::string& folder);
// For tests of the failure paths: from now on ReplaceFileWhole stops with ENOSPC, as on a full
// disk, once it has written this many bytes of a file; a negative count lifts the limit.
void LimitReplaceFileWrites(int64_t bytes);

// True for a real folder; false for anything else, a symbolic link to a folder included.
bool IsFolder(std::string_view path, CaseFold fold);
// Deletes a file or a symbolic link (never a folder); false when it cannot.
bool DeleteFile(std::string_view path, CaseFold fold);
// Removes an empty folder; false when it cannot.
bool RemoveFolder(std::string_view path, CaseFold fold);

struct FolderEntry
{
    std::string name;
    // A real folder; a symbolic link is never a folder here, whatever it points to.
    bool isFolder = false;
};

// The entries of a folder whose names match the mask ("*" and "?" wildcards, ASCII case ignored;
// "*.*" matches every name), without "." and "..", sorted by name without regard to ASCII case.
// False when the folder cannot be read.
bool ListFolder(std::string_view folder, CaseFold fold, std::string_view mask,
                std::vector<FolderEntry>& entries);
} // namespace Platform
