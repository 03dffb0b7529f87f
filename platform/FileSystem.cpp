#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The on-disk spelling of name inside folder, matched without regard to ASCII case; name itself when none.
std::string FindSpelling(const std::string& folder, std::string_view name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    std::string found(name);
    if (dir == nullptr)
        return found;
    while (const dirent* entry = readdir(dir))
    {
        if (EqualNoCase(entry->d_name, name))
        {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Wildcard match of the whole name: "*" any run of characters, "?" one character.
bool MatchMask(std::string_view mask, std::string_view name)
{
    size_t m = 0;
    size_t n = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size())
    {
        if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n])))
        {
            ++m;
            ++n;
        }
        else if (m < mask.size() && mask[m] == '*')
        {
            starMask = m++;
            starName = n;
        }
        else if (starMask != std::string_view::npos)
        {
            m = starMask + 1;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::atomic<int64_t> g_replaceWriteLimit{-1};
std::atomic<unsigned> g_replaceCount{0};

// Writes the bytes up to the test limit; 0 or the error number.
int WriteUpToLimit(int handle, const void* data, size_t size)
{
    const int64_t limit = g_replaceWriteLimit.load();
    const size_t allowed = limit < 0 ? size : std::min(size, size_t(limit));
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < allowed;)
    {
        const ssize_t put = write(handle, bytes + done, allowed - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += size_t(put);
    }
    return allowed == size ? 0 : ENOSPC;
}

// Makes a rename in the folder last through a power loss; the rename has happened either way.
void SyncFolder(const std::string& folder)
{
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    fsync(handle);
    close(handle);
}

bool LessNoCase(const FolderEntry& a, const FolderEntry& b)
{
    const int order = strcasecmp(a.name.c_str(), b.name.c_str());
    return order != 0 ? order < 0 : a.name < b.name;
}
} // namespace

std::string NativePath(std::string_view path)
{
    std::string result;
    size_t start = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
    {
        result = "/";
        start = 1;
    }
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty())
        {
            if (!result.empty() && result.back() != '/')
                result += '/';
            const std::string exact = result + std::string(part);
            if (part == "." || part == ".." || Exists(exact))
                result = exact;
            else
                result += FindSpelling(result, part);
        }
        start = end + 1;
    }
    // Keep a trailing separator: it tells a folder from a file to the callers that care.
    if (!path.empty() && (path.back() == '/' || path.back() == '\\') &&
        (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

int OpenFileHandle(std::string_view path, FileAccess access, bool createTruncate)
{
    int flags = O_CLOEXEC;
    switch (access)
    {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    if (createTruncate)
        flags |= O_CREAT | O_TRUNC;
    const std::string native = NativePath(path);
    int handle;
    do
        handle = open(native.c_str(), flags, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return -1;
    // Only regular files: a folder opens for reading on Linux but reads nothing.
    struct stat info;
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(handle);
        return -1;
    }
    return handle;
}

bool CloseFileHandle(int handle)
{
    return close(handle) == 0;
}

int64_t SeekFileHandle(int handle, int64_t offset)
{
    return lseek(handle, off_t(offset), SEEK_SET);
}

int64_t ReadFileHandle(int handle, void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t got = read(handle, static_cast<char*>(buffer) + done, size_t(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int64_t WriteFileHandle(int handle, const void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t put = write(handle, static_cast<const char*>(buffer) + done, size_t(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return -1;
        done += put;
    }
    return done;
}

int64_t FileHandleLength(int handle)
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return -1;
    return info.st_size;
}

bool CommitFileHandle(int handle)
{
    return fsync(handle) == 0;
}

int ReplaceFileWhole(const std::string& nativePath, const void* data, size_t size)
{
    const size_t slash = nativePath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : nativePath.substr(0, std::max<size_t>(slash, 1));
    // Hidden, short whatever the file's name, and never the name of another write of this process.
    const std::string temporary =
        folder + "/." + std::to_string(getpid()) + "-" + std::to_string(g_replaceCount.fetch_add(1)) + ".tmp";
    unlink(temporary.c_str());
    const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0)
        return errno;
    struct stat old;
    if (stat(nativePath.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(handle, old.st_mode & 07777);
    int error = WriteUpToLimit(handle, data, size);
    if (error == 0 && fsync(handle) != 0)
        error = errno;
    if (close(handle) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), nativePath.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        unlink(temporary.c_str());
        return error;
    }
    SyncFolder(folder);
    return 0;
}

void LimitReplaceFileWrites(int64_t bytes)
{
    g_replaceWriteLimit = bytes;
}

bool IsFolder(std::string_view path)
{
    std::string native = NativePath(path);
    // With a trailing separator lstat would look through a link.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat info;
    return !native.empty() && lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(std::string_view path)
{
    const std::string native = NativePath(path);
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return unlink(native.c_str()) == 0;
}

bool RemoveFolder(std::string_view path)
{
    return rmdir(NativePath(path).c_str()) == 0;
}

bool ListFolder(std::string_view folder, std::string_view mask, std::vector<FolderEntry>& entries)
{
    entries.clear();
    std::string native = NativePath(folder);
    if (native.empty())
        native = ".";
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr)
        return false;
    if (native.back() != '/')
        native += '/';
    const bool matchAll = mask == "*.*" || mask == "*";
    while (const dirent* entry = readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!matchAll && !MatchMask(mask, name))
            continue;
        struct stat info;
        if (lstat((native + entry->d_name).c_str(), &info) != 0)
            continue;
        entries.push_back({std::string(name), S_ISDIR(info.st_mode)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), LessNoCase);
    return true;
}
} // namespace Platform
