#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Platform
{
namespace
{
// A listing read within this many seconds of the folder's last change may miss an entry made in
// the same tick of the file system's clock, so it is read again until the folder has settled.
constexpr time_t kSettleSeconds = 2;
// Past this many cached folders the cache starts afresh, so a long session cannot grow it forever.
constexpr size_t kMaxCachedFolders = 4096;

struct ListedEntry
{
    std::string name;
    PathKind kind;
};

struct FolderState
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};

    bool operator==(const FolderState& other) const
    {
        return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct Listing
{
    FolderState state;
    bool settled = false;
    // Regular files and real folders; other entries can never match.
    std::vector<ListedEntry> entries;
    // The entries by folded name, made for one folding when first asked.
    CaseFold fold = nullptr;
    std::unordered_multimap<std::string, size_t> byFolded;
};

// Recursive: a visitor of VisitPath may ask for a folder's names.
std::recursive_mutex g_listingLock;
std::unordered_map<std::string, Listing> g_listings;

std::string Folded(std::string_view name, CaseFold fold)
{
    std::string folded(name);
    for (char& c : folded)
        c = fold(c);
    return folded;
}

bool ReadFolderState(const std::string& folder, FolderState& state)
{
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    state = {info.st_dev, info.st_ino, info.st_mtim};
    return true;
}

PathKind KindOf(const std::string& folder, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return PathKind::File;
    if (entry.d_type == DT_DIR)
        return PathKind::Folder;
    if (entry.d_type != DT_UNKNOWN)
        return PathKind::Missing;
    struct stat info;
    if (lstat((folder + "/" + entry.d_name).c_str(), &info) != 0)
        return PathKind::Missing;
    return S_ISREG(info.st_mode)   ? PathKind::File
           : S_ISDIR(info.st_mode) ? PathKind::Folder
                                   : PathKind::Missing;
}

// The cached listing of the folder when it is still true, else null (a stale one is dropped).
// The caller holds the lock.
Listing* CachedListing(const std::string& folder)
{
    const auto cached = g_listings.find(folder);
    if (cached == g_listings.end())
        return nullptr;
    FolderState state;
    if (cached->second.settled && ReadFolderState(folder, state) && cached->second.state == state)
        return &cached->second;
    g_listings.erase(cached);
    return nullptr;
}

// Reads the folder's listing into the cache; null when it is no readable folder. The caller
// holds the lock.
Listing* ReadListing(const std::string& folder)
{
    Listing listing;
    if (!ReadFolderState(folder, listing.state))
        return nullptr;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    listing.settled = listing.state.modified.tv_sec + kSettleSeconds < now.tv_sec;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return nullptr;
    while (const dirent* entry = readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const PathKind kind = KindOf(folder, *entry);
        if (kind != PathKind::Missing)
            listing.entries.push_back({std::string(name), kind});
    }
    closedir(dir);
    if (g_listings.size() >= kMaxCachedFolders)
        g_listings.clear();
    return &(g_listings[folder] = std::move(listing));
}

// The kind of a disk entry, without following a symbolic link.
PathKind DiskKind(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return PathKind::Missing;
    return S_ISREG(info.st_mode)   ? PathKind::File
           : S_ISDIR(info.st_mode) ? PathKind::Folder
                                   : PathKind::Missing;
}

// Paths relative to the current folder are kept without a leading "./", so the cache knows a
// folder by the name NativePath gives it.
std::string JoinNative(const std::string& folder, const std::string& name)
{
    if (folder == ".")
        return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The listing's entries whose names fold to the same text as name, in listing order; copies,
// since a deeper step may read the listing again.
std::vector<ListedEntry> Spellings(Listing& listing, const std::string& name, CaseFold fold)
{
    if (listing.fold != fold)
    {
        listing.byFolded.clear();
        for (size_t i = 0; i < listing.entries.size(); ++i)
            listing.byFolded.emplace(Folded(listing.entries[i].name, fold), i);
        listing.fold = fold;
    }
    std::vector<size_t> found;
    const auto [first, last] = listing.byFolded.equal_range(Folded(name, fold));
    for (auto it = first; it != last; ++it)
        found.push_back(it->second);
    std::sort(found.begin(), found.end());
    std::vector<ListedEntry> spellings;
    for (const size_t index : found)
        spellings.push_back(listing.entries[index]);
    return spellings;
}

// VisitPath from the component at index on, inside folder (the native path) at relative; the
// caller holds the lock.
bool VisitFrom(const std::string& folder, const std::string& relative,
               const std::vector<std::string>& components, size_t index, PathKind wanted, CaseFold fold,
               const std::function<bool(const FoundPath&)>& visit)
{
    if (index == components.size())
        return visit({relative, PathKind::Folder});
    const std::string& name = components[index];
    const bool last = index + 1 == components.size();
    const auto tryEntry = [&](const std::string& actual, PathKind kind)
    {
        const std::string path = relative.empty() ? actual : relative + "/" + actual;
        if (last)
            return kind != PathKind::Missing && (wanted == PathKind::Missing || kind == wanted) &&
                   visit({path, kind});
        return kind == PathKind::Folder &&
               VisitFrom(JoinNative(folder, actual), path, components, index + 1, wanted, fold, visit);
    };
    if (name == "." || name == "..")
        return tryEntry(name, PathKind::Folder);
    // A folder listed before answers from its listing after one look at the folder's time; any
    // other is asked for the exact spelling first and listed only when other spellings are needed.
    Listing* listing = CachedListing(folder);
    const bool exactTried = listing == nullptr;
    if (exactTried)
    {
        if (tryEntry(name, DiskKind(JoinNative(folder, name))))
            return true;
        listing = ReadListing(folder);
        if (listing == nullptr)
            return false;
    }
    const std::vector<ListedEntry> spellings = Spellings(*listing, name, fold);
    if (!exactTried)
    {
        const auto exact = std::find_if(spellings.begin(), spellings.end(),
                                        [&](const ListedEntry& entry) { return entry.name == name; });
        if (exact != spellings.end() && tryEntry(name, exact->kind))
            return true;
    }
    for (const ListedEntry& entry : spellings)
    {
        if (entry.name != name && tryEntry(entry.name, entry.kind))
            return true;
    }
    return false;
}

// The folder a path's last part lies in: everything before its last separator, or "." for none.
std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Wildcard match of the whole name: "*" any run of characters, "?" one character.
bool MatchMask(std::string_view mask, std::string_view name, CaseFold fold)
{
    size_t m = 0;
    size_t n = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size())
    {
        if (m < mask.size() && (mask[m] == '?' || fold(mask[m]) == fold(name[n])))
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

char FoldAsciiCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool VisitPath(const std::string& folder, const std::vector<std::string>& components, PathKind wanted,
               CaseFold fold, const std::function<bool(const FoundPath&)>& visit)
{
    const std::lock_guard lock(g_listingLock);
    return VisitFrom(folder, "", components, 0, wanted, fold, visit);
}

FoundPath FindPath(const std::string& folder, const std::vector<std::string>& components, PathKind wanted,
                   CaseFold fold)
{
    FoundPath found;
    VisitPath(folder, components, wanted, fold,
              [&](const FoundPath& each)
              {
                  found = each;
                  return true;
              });
    return found;
}

std::string PathForWriting(const std::string& folder, const std::vector<std::string>& components,
                           CaseFold fold)
{
    const FoundPath existing = FindPath(folder, components, PathKind::Missing, fold);
    if (existing.kind != PathKind::Missing)
        return existing.path;
    for (size_t count = components.size(); count-- > 0;)
    {
        const std::vector<std::string> leading(components.begin(), components.begin() + count);
        const FoundPath parent = FindPath(folder, leading, PathKind::Folder, fold);
        if (parent.kind == PathKind::Missing)
            continue;
        std::string path = parent.path;
        for (size_t i = count; i < components.size(); ++i)
            path += (path.empty() ? "" : "/") + components[i];
        return path;
    }
    std::string path;
    for (const std::string& component : components)
        path += (path.empty() ? "" : "/") + component;
    return path;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    const std::lock_guard lock(g_listingLock);
    std::vector<std::string> names;
    const Listing* listing = CachedListing(folder);
    if (listing == nullptr)
        listing = ReadListing(folder);
    if (listing != nullptr)
    {
        for (const ListedEntry& entry : listing->entries)
            names.push_back(entry.name);
    }
    return names;
}

void ForgetFolderListing(const std::string& folder)
{
    const std::lock_guard lock(g_listingLock);
    g_listings.erase(folder);
}

std::string NativePath(std::string_view path, CaseFold fold)
{
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (end > start)
            components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string result = PathForWriting(absolute ? "/" : ".", components, fold);
    if (absolute)
        result = "/" + result;
    // Keep a trailing separator: it tells a folder from a file to the callers that care.
    if (!path.empty() && (path.back() == '/' || path.back() == '\\') &&
        (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

int OpenFileHandle(std::string_view path, CaseFold fold, FileAccess access, bool createTruncate)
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
    const std::string native = NativePath(path, fold);
    int handle;
    do
        handle = open(native.c_str(), flags, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return -1;
    if (createTruncate)
        ForgetFolderListing(ParentFolder(native));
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

namespace
{
// The process id in the name of a temporary file of ReplaceFileWhole (".<pid>-<n>.tmp"); 0 for
// any other name.
pid_t ReplaceFileOwner(const std::string& name)
{
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() < 7 || name[0] != '.' || !name.ends_with(kEnd))
        return 0;
    const std::string_view middle = std::string_view(name).substr(1, name.size() - 1 - kEnd.size());
    const size_t dash = middle.find('-');
    const auto digits = [](std::string_view text)
    {
        return !text.empty() && text.size() <= 10 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
        return 0;
    const long pid = std::stol(std::string(middle.substr(0, dash)));
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

bool ProcessRuns(pid_t pid)
{
    return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM;
}
} // namespace

int RemoveStaleReplaceFiles(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing))
        names.emplace_back(entry->d_name);
    closedir(listing);
    int removed = 0;
    for (const std::string& name : names)
    {
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            removed += RemoveStaleReplaceFiles(path);
        else if (const pid_t owner = ReplaceFileOwner(name);
                 S_ISREG(info.st_mode) && owner != 0 && !ProcessRuns(owner) && unlink(path.c_str()) == 0)
            ++removed;
    }
    if (removed > 0)
        ForgetFolderListing(folder);
    return removed;
}

bool IsFolder(std::string_view path, CaseFold fold)
{
    std::string native = NativePath(path, fold);
    // With a trailing separator lstat would look through a link.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat info;
    return !native.empty() && lstat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(std::string_view path, CaseFold fold)
{
    const std::string native = NativePath(path, fold);
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || unlink(native.c_str()) != 0)
        return false;
    ForgetFolderListing(ParentFolder(native));
    return true;
}

bool RemoveFolder(std::string_view path, CaseFold fold)
{
    std::string native = NativePath(path, fold);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (rmdir(native.c_str()) != 0)
        return false;
    ForgetFolderListing(native);
    ForgetFolderListing(ParentFolder(native));
    return true;
}

bool ListFolder(std::string_view folder, CaseFold fold, std::string_view mask,
                std::vector<FolderEntry>& entries)
{
    entries.clear();
    std::string native = NativePath(folder, fold);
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
        if (!matchAll && !MatchMask(mask, name, fold))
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
