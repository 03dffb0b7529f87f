#include "core/VFS.h"

#include "core/ByteBuffer.h"
#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/StringArray.h"
#include "game/Root.h"
#include "platform/FileSystem.h"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
VFS* g_instance = nullptr;

// An archive is mounted here for a moment while its entries are listed, so that
// the listing shows that archive alone.
constexpr const char* kIndexMountPoint = "__vfs_archive_index__";

std::string ToSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string WithoutEndSeparators(std::string path)
{
    path = ToSlashes(std::move(path));
    const size_t first = path.find_first_not_of('/');
    if (first == std::string::npos)
        return {};
    return path.substr(first, path.find_last_not_of('/') - first + 1);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool EndsWithFolded(const std::string& name, const std::string& ending)
{
    if (name.size() < ending.size())
        return false;
    std::string tail = name.substr(name.size() - ending.size());
    Cp1251::ToLower(tail);
    return tail == ending;
}

void IndexArchiveFolder(const std::string& mountedFolder, const std::string& relative, VFSArchiveIndex& index)
{
    char** names = PHYSFS_enumerateFiles(mountedFolder.c_str());
    if (!names)
        return;
    for (char** name = names; *name; ++name)
    {
        // An entry named after its folder alone ("a/") lists as a child without a name, which
        // is the folder itself again.
        if (**name == '\0')
            continue;
        const std::string mounted = mountedFolder + "/" + *name;
        const std::string path = relative.empty() ? std::string(*name) : relative + "/" + *name;
        PHYSFS_Stat stat;
        if (!PHYSFS_stat(mounted.c_str(), &stat))
            continue;
        const bool isFolder = stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
        index.Add(path, isFolder);
        if (isFolder)
            IndexArchiveFolder(mounted, path, index);
    }
    PHYSFS_freeList(names);
}

// True when a part of the path inside the folder is a symbolic link: writing through it could
// reach outside the write folder. Parts that do not exist yet end the check.
bool PassesThroughLink(const std::string& folder, const std::string& path)
{
    std::vector<std::string> components;
    SplitVFSPath(path, components);
    std::string native = folder;
    for (const std::string& component : components)
    {
        native += "/" + component;
        struct stat info;
        if (lstat(native.c_str(), &info) != 0)
            return false;
        if (S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

// Lists an archive's entries; false when the library cannot read it.
bool IndexArchive(const std::string& nativePath, VFSArchiveIndex& index)
{
    if (!PHYSFS_mount(nativePath.c_str(), kIndexMountPoint, 1))
        return false;
    IndexArchiveFolder(kIndexMountPoint, "", index);
    PHYSFS_unmount(nativePath.c_str());
    return true;
}
} // namespace

VFS::VFS() : VFS(nullptr) {}

VFS::VFS(const char* programFolder)
    : m_programFolder(programFolder ? WithoutTrailingSlash(programFolder) : "")
{
    g_instance = this;
}

VFS::~VFS()
{
    // The log writes through the program's file system: a log still open when that goes would
    // write through a freed handle, so it is closed first.
    if (g_instance == this)
        LogClose();
    if (m_initialised)
        PHYSFS_deinit();
    if (g_instance == this)
        g_instance = nullptr;
}

VFS* VFS::GetInstance()
{
    return g_instance;
}

bool VFS::Init(const char* argv0)
{
    const std::lock_guard lock(m_mutex);
    if (m_initialised || !PHYSFS_init(argv0))
        return false;
    // The resolver hands the library only paths it found without symbolic links, and writes
    // check theirs below, so the library's own check (two system calls per path part) goes.
    PHYSFS_permitSymbolicLinks(1);
    m_initialised = true;
    if (m_programFolder.empty())
        m_programFolder = WithoutTrailingSlash(PHYSFS_getBaseDir());
    return true;
}

bool VFS::Mount(const char* folder, const char* extension)
{
    bool result = false;
    std::vector<std::string> archives;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_initialised)
            return false;
        result = PHYSFS_setWriteDir(m_programFolder.c_str()) != 0;
        result = AddToSearchPath(m_programFolder.c_str(), true) && result;
        FindArchives(folder, archives, extension);
    }
    // Of two archives holding one file, the one whose name sorts last is read.
    std::sort(archives.begin(), archives.end(), std::greater<>());
    // Attached without holding the lock: attaching logs, and the log writes through the VFS.
    return AttachArchives(archives) && result;
}

int VFS::FindArchives(const char* folder, std::vector<std::string>& out, const char* extension)
{
    const std::string name = WithoutEndSeparators(folder ? folder : "");
    std::vector<std::string> components;
    if (!SplitVFSPath(name, components))
        return 0;
    const VFSEntry found = VFSResolver::FindInFolder(m_programFolder, components, VFSEntryKind::Folder);
    if (found.kind == VFSEntryKind::Missing)
        return 0;
    std::string ending = std::string(".") + (extension ? extension : "");
    Cp1251::ToLower(ending);
    int count = 0;
    std::error_code error;
    const fs::path diskFolder = fs::path(m_programFolder) / found.path;
    for (fs::directory_iterator it(diskFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string fileName = it->path().filename().string();
        if (it->is_regular_file(error) && EndsWithFolded(fileName, ending))
        {
            out.push_back(name + "/" + fileName);
            ++count;
        }
    }
    return count;
}

bool VFS::AttachArchives(const std::vector<std::string>& list)
{
    bool result = true;
    for (const std::string& path : list)
    {
        if (AddToSearchPath(path.c_str(), true))
        {
            LogInfo("VFS: found and attach archive %s\n", path.c_str());
        }
        else
        {
            LogError("VFS: cannot attach path %s\n", path.c_str());
            const std::lock_guard lock(m_mutex);
            m_refusedArchives.push_back(path);
            result = false;
        }
    }
    return result;
}

void VFS::LogRefusedArchives()
{
    std::vector<std::string> refused;
    {
        const std::lock_guard lock(m_mutex);
        refused.swap(m_refusedArchives);
    }
    for (const std::string& path : refused)
        LogError("VFS: cannot attach path %s\n", path.c_str());
}

std::string VFS::NativePath(const char* path) const
{
    const std::string slashed = ToSlashes(path ? path : "");
    if (!slashed.empty() && slashed.front() == '/')
        return WithoutTrailingSlash(slashed);
    std::vector<std::string> components;
    if (!SplitVFSPath(slashed, components))
        return {};
    const VFSEntry found = VFSResolver::FindInFolder(m_programFolder, components, VFSEntryKind::Missing);
    const std::string relative =
        found.kind == VFSEntryKind::Missing ? JoinVFSPath(components, components.size()) : found.path;
    return relative.empty() ? m_programFolder : m_programFolder + "/" + relative;
}

bool VFS::AddToSearchPath(const char* path, bool append)
{
    const std::lock_guard lock(m_mutex);
    if (!m_initialised)
        return false;
    const std::string native = NativePath(path);
    if (native.empty())
        return false;
    if (m_resolver.HasRoot(native))
        return true;
    std::error_code error;
    if (fs::is_directory(native, error))
    {
        if (!PHYSFS_mount(native.c_str(), nullptr, append))
            return false;
        m_resolver.AddFolder(native, append);
        return true;
    }
    VFSArchiveIndex index;
    if (!IndexArchive(native, index) || !PHYSFS_mount(native.c_str(), nullptr, append))
        return false;
    m_resolver.AddArchive(native, std::move(index), append);
    return true;
}

const char* VFS::GetWriteDir() const
{
    return PHYSFS_getWriteDir();
}

bool VFS::MakeDir(const char* path)
{
    const std::lock_guard lock(m_mutex);
    const char* writeDir = PHYSFS_getWriteDir();
    std::vector<std::string> components;
    if (!writeDir || !SplitVFSPath(path ? path : "", components) || components.empty())
        return false;
    const std::string folder = WithoutTrailingSlash(writeDir);
    const std::string made = VFSResolver::PathForWriting(folder, components);
    if (PassesThroughLink(folder, made) || !PHYSFS_mkdir(made.c_str()))
        return false;
    VFSResolver::Written(folder, made);
    return true;
}

bool VFS::Delete(const char* path)
{
    const std::lock_guard lock(m_mutex);
    const char* writeDir = PHYSFS_getWriteDir();
    std::vector<std::string> components;
    if (!writeDir || !SplitVFSPath(path ? path : "", components) || components.empty())
        return false;
    const std::string folder = WithoutTrailingSlash(writeDir);
    const VFSEntry found = VFSResolver::FindInFolder(folder, components, VFSEntryKind::Missing);
    if (found.kind == VFSEntryKind::Missing || !PHYSFS_delete(found.path.c_str()))
        return false;
    VFSResolver::Written(folder, found.path);
    return true;
}

bool VFS::Exists(const char* path)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> components;
    return SplitVFSPath(path ? path : "", components) &&
           m_resolver.Find(components, VFSEntryKind::Missing).kind != VFSEntryKind::Missing;
}

bool VFS::IsDirectory(const char* path)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> components;
    return SplitVFSPath(path ? path : "", components) &&
           m_resolver.Find(components, VFSEntryKind::Missing).kind == VFSEntryKind::Folder;
}

int64_t VFS::GetLastModTime(const char* path)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> components;
    if (!SplitVFSPath(path ? path : "", components))
        return -1;
    const VFSEntry found = m_resolver.Find(components, VFSEntryKind::Missing);
    PHYSFS_Stat stat;
    if (found.kind == VFSEntryKind::Missing || !PHYSFS_stat(found.path.c_str(), &stat))
        return -1;
    return stat.modtime;
}

std::unique_ptr<VFSFile> VFS::OpenRead(const char* name)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> components;
    if (!SplitVFSPath(name ? name : "", components))
        return nullptr;
    const VFSEntry found = m_resolver.Find(components, VFSEntryKind::File);
    if (found.kind == VFSEntryKind::Missing)
        return nullptr;
    PHYSFS_File* handle = PHYSFS_openRead(found.path.c_str());
    if (!handle)
        return nullptr;
    return std::make_unique<VFSFile>(name, handle, kFileRead);
}

std::unique_ptr<VFSFile> VFS::OpenWrite(const char* name)
{
    return OpenForWriting(name, WriteKind::Truncate);
}

std::unique_ptr<VFSFile> VFS::OpenAppend(const char* name)
{
    return OpenForWriting(name, WriteKind::Append);
}

std::unique_ptr<VFSFile> VFS::OpenForWriting(const char* name, WriteKind kind)
{
    const std::lock_guard lock(m_mutex);
    const char* writeDir = PHYSFS_getWriteDir();
    std::vector<std::string> components;
    if (!writeDir || !SplitVFSPath(name ? name : "", components) || components.empty())
        return nullptr;
    const std::string folder = WithoutTrailingSlash(writeDir);
    const std::string path = VFSResolver::PathForWriting(folder, components);
    if (PassesThroughLink(folder, path))
        return nullptr;
    PHYSFS_File* handle =
        kind == WriteKind::Append ? PHYSFS_openAppend(path.c_str()) : PHYSFS_openWrite(path.c_str());
    if (!handle)
        return nullptr;
    VFSResolver::Written(folder, path);
    return std::make_unique<VFSFile>(name, handle, kFileWrite);
}

bool VFS::WriteWholeFile(const char* name, const void* data, size_t size)
{
    int error = ENOENT;
    {
        const std::lock_guard lock(m_mutex);
        const char* writeDir = PHYSFS_getWriteDir();
        std::vector<std::string> components;
        if (writeDir && SplitVFSPath(name ? name : "", components) && !components.empty())
        {
            // The file library refuses to write through links; so does this.
            const std::string folder = WithoutTrailingSlash(writeDir);
            const std::string path = VFSResolver::PathForWriting(folder, components);
            error = PassesThroughLink(folder, path)
                        ? ELOOP
                        : Platform::ReplaceFileWhole(folder + "/" + path, data, size);
            if (error == 0)
                VFSResolver::Written(folder, path);
        }
    }
    if (error == 0)
        return true;
    // What was to be kept is lost, so the player hears of it even without the log (a read-only
    // program folder has none). Logged without the lock: opening the log takes this lock under
    // the log's own.
    ++m_failedWrites;
    LogErrorToStderr("VFS: cannot write file %s: %s\n", name ? name : "",
                     std::generic_category().message(error).c_str());
    return false;
}

void VFS::RemoveStaleTemporaryFiles()
{
    const char* writeDir = GetWriteDir();
    if (writeDir)
        Platform::RemoveStaleReplaceFiles(WithoutTrailingSlash(writeDir));
}

bool VFS::ReadWholeFile(const char* name, ByteBuffer& buffer)
{
    const std::unique_ptr<VFSFile> file = OpenRead(name);
    if (!file)
        return false;
    // A size the library cannot tell is a failure, never a buffer of -1 bytes.
    const int32_t size = file->Size();
    if (size < 0)
        return false;
    buffer.SetSize(size);
    return file->Read(buffer.GetData(), size, nullptr);
}

int VFS::EnumerateFiles(const char* folder, StringArray& out, const char* extension)
{
    const std::string name = WithoutEndSeparators(folder ? folder : "");
    std::vector<std::string> names;
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> components;
        if (SplitVFSPath(name, components))
            names = m_resolver.List(components);
    }
    const std::string pattern = std::string(".") + (extension ? extension : "");
    const bool everyEntry = pattern.size() > 1 && pattern[1] == '*';
    for (const std::string& entry : names)
    {
        const std::string text = name + "/" + entry;
        if (everyEntry || text.find(pattern) != std::string::npos)
            out.Insert(String(text.c_str()), -1);
    }
    return out.GetSize();
}

std::unique_ptr<VFSFile> OpenFileForRead(const char* name)
{
    VFS* vfs = Root::GetVFS();
    return vfs ? vfs->OpenRead(name) : nullptr;
}

std::unique_ptr<VFSFile> OpenFileForWrite(const char* name)
{
    VFS* vfs = Root::GetVFS();
    return vfs ? vfs->OpenWrite(name) : nullptr;
}

bool WriteWholeFile(const char* name, const void* data, size_t size)
{
    VFS* vfs = Root::GetVFS();
    return vfs && vfs->WriteWholeFile(name, data, size);
}
