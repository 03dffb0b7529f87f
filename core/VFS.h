#pragma once
// The virtual file system: the program folder, the archives of its "DATA" folder
// and the language folder, presented as one read-only tree, with the program
// folder as the one place files are written. Paths are relative, may use "\" or
// "/" and any letter case; the first root of the search path that holds a path
// in any spelling answers, and a written name that exists in another letter case
// writes that file. All operations may be called from any thread.

#include "core/VFSFile.h"
#include "core/VFSResolver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ByteBuffer;
class StringArray;

class VFS final
{
public:
    // An uninitialised file system whose program folder is the executable's folder.
    VFS();
    // The same with another program folder (an absolute path).
    explicit VFS(const char* programFolder);
    // Closes the log when it writes through this file system, then deinitialises the file library
    // (which refuses while files are open).
    ~VFS();
    VFS(const VFS&) = delete;
    VFS& operator=(const VFS&) = delete;

    // The one VFS of the program; null while none exists.
    static VFS* GetInstance();

    // Initialises the file library; false when already initialised or on failure.
    bool Init(const char* argv0);
    // Makes the program folder the write folder and the first root, then appends the archives
    // "<folder>/*.<extension>" (extension in any letter case), the one sorting last first. False
    // when any step failed; the archives that could be attached stay attached.
    bool Mount(const char* folder, const char* extension);
    // Logs once each archive that Mount could not attach: the program mounts before its log
    // opens, so the entries Mount writes then go nowhere.
    void LogRefusedArchives();
    // Adds a folder or an archive (relative to the program folder unless absolute) to the search
    // path, last when append is set, else first; true also when it is already there.
    bool AddToSearchPath(const char* path, bool append);
    // The write folder, or null when none is set.
    const char* GetWriteDir() const;
    // Makes the folder in the write folder, with missing parent folders; false on failure.
    bool MakeDir(const char* path);
    // Deletes a file or empty folder of the write folder; false on failure.
    bool Delete(const char* path);
    // True when a root of the search path holds the path.
    bool Exists(const char* path);
    // True when the path names a folder of the merged tree.
    bool IsDirectory(const char* path);
    // The modification time in seconds; -1 when unknown.
    int64_t GetLastModTime(const char* path);
    // The file opened for reading; null when no root holds it.
    std::unique_ptr<VFSFile> OpenRead(const char* name);
    // The file of the write folder created or truncated for writing; null on failure.
    std::unique_ptr<VFSFile> OpenWrite(const char* name);
    // The file of the write folder opened for appending (created when missing); null on failure.
    std::unique_ptr<VFSFile> OpenAppend(const char* name);
    // Replaces the file of the write folder (an existing file in any letter case, else a new one)
    // with size bytes of data, so that it holds the old or the new content whole at every moment,
    // a crash included. Every file the game writes whole (settings, INI files, saves, profiles) is
    // written this way. False, with a log entry naming the reason, when it failed; the old file is
    // then untouched.
    bool WriteWholeFile(const char* name, const void* data, size_t size);
    // How many whole-file writes have failed so far; the program's end compares it to tell
    // whether what it writes as it ends (settings, profiles) was lost.
    int32_t GetFailedWrites() const { return m_failedWrites; }
    // Deletes the temporary files that whole-file writes of earlier runs, ended part-way, left
    // anywhere in the write folder; those of a process still running stay.
    void RemoveStaleTemporaryFiles();
    // Reads a whole file into the buffer; false when it cannot be opened, its size is unknown
    // or a byte is missing (the buffer is unchanged when it cannot be opened).
    bool ReadWholeFile(const char* name, ByteBuffer& buffer);
    // Appends "<folder>/<name>" for each entry of the folder in the merged tree (each name once,
    // in byte order) whose text holds "." + extension, or every entry for the extension "*";
    // returns the array's count.
    int EnumerateFiles(const char* folder, StringArray& out, const char* extension);

private:
    enum class WriteKind
    {
        Truncate,
        Append,
    };

    // "<folder>/<name>" of the archives in the folder of the program folder, appended to out.
    int FindArchives(const char* folder, std::vector<std::string>& out, const char* extension);
    // Appends each archive to the search path in the order given, logging each and remembering
    // those refused; false when any was refused. Called without the lock held, since the log
    // writes through the VFS.
    bool AttachArchives(const std::vector<std::string>& list);
    // The absolute disk path of a path relative to the program folder, in its spelling on disk.
    std::string NativePath(const char* path) const;
    std::unique_ptr<VFSFile> OpenForWriting(const char* name, WriteKind kind);

    std::recursive_mutex m_mutex;
    bool m_initialised = false;
    std::string m_programFolder;
    VFSResolver m_resolver;
    // The archives refused by Mount and not yet logged by LogRefusedArchives.
    std::vector<std::string> m_refusedArchives;
    std::atomic<int32_t> m_failedWrites{0};
};

// The root's file system opens the file for reading; null (and the root's log entry) without it.
std::unique_ptr<VFSFile> OpenFileForRead(const char* name);
// The root's file system opens the file for writing; null (and the root's log entry) without it.
// A file written whole goes through WriteWholeFile instead.
std::unique_ptr<VFSFile> OpenFileForWrite(const char* name);
// The root's file system replaces the file whole; false (and the root's log entry) without it.
bool WriteWholeFile(const char* name, const void* data, size_t size);
