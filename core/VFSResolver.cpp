#include "core/VFSResolver.h"

#include "core/Cp1251.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include <dirent.h>

namespace fs = std::filesystem;

namespace
{
std::string Fold(std::string_view name)
{
    std::string folded(name);
    Cp1251::ToLower(folded);
    return folded;
}

bool EqualFolded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return Cp1251::ToLower(x) == Cp1251::ToLower(y); });
}

std::string FoldedPath(const std::vector<std::string>& components)
{
    return Fold(JoinVFSPath(components, components.size()));
}

// Regular files and folders only: the file library does not follow symbolic links,
// so the resolver must not find what the library then refuses to open.
VFSEntryKind DiskKind(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return VFSEntryKind::Missing;
    if (fs::is_regular_file(status))
        return VFSEntryKind::File;
    if (fs::is_directory(status))
        return VFSEntryKind::Folder;
    return VFSEntryKind::Missing;
}

// The regular files and folders in a disk folder.
std::vector<std::string> DiskNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const fs::file_status status = it->symlink_status(error);
        if (!error && (fs::is_regular_file(status) || fs::is_directory(status)))
            names.push_back(it->path().filename().string());
    }
    return names;
}

using EntryVisitor = std::function<bool(const VFSEntry&)>;

// Walks every spelling of the path inside a disk folder, the exact spelling first, and
// hands each match to the visitor until it answers true; true when it did.
bool VisitOnDisk(const std::string& folder, const std::string& relative,
                 const std::vector<std::string>& components, size_t index, VFSEntryKind wanted,
                 const EntryVisitor& visit)
{
    if (index == components.size())
        return visit({relative, VFSEntryKind::Folder});
    const std::string& name = components[index];
    const bool last = index + 1 == components.size();
    const auto tryName = [&](const std::string& actual)
    {
        const std::string native = folder + "/" + actual;
        const VFSEntryKind kind = DiskKind(native);
        const std::string path = relative.empty() ? actual : relative + "/" + actual;
        if (last)
            return kind != VFSEntryKind::Missing && (wanted == VFSEntryKind::Missing || kind == wanted) &&
                   visit({path, kind});
        return kind == VFSEntryKind::Folder &&
               VisitOnDisk(native, path, components, index + 1, wanted, visit);
    };
    if (tryName(name))
        return true;
    // Only the names that match are copied and have their kind looked at.
    std::vector<std::string> matches;
    if (DIR* listing = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(listing))
        {
            if (entry->d_name != name && EqualFolded(entry->d_name, name))
                matches.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    for (const std::string& actual : matches)
    {
        if (tryName(actual))
            return true;
    }
    return false;
}

void MergeNames(const std::vector<std::string>& names, std::map<std::string, std::string>& merged)
{
    for (const std::string& name : names)
        merged.try_emplace(Fold(name), name);
}
} // namespace

bool SplitVFSPath(std::string_view path, std::vector<std::string>& components)
{
    components.clear();
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string_view component = path.substr(start, end - start);
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
        }
        else if (!component.empty() && component != ".")
        {
            components.emplace_back(component);
        }
        start = end + 1;
    }
    return true;
}

std::string JoinVFSPath(const std::vector<std::string>& components, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count && i < components.size(); ++i)
    {
        if (i > 0)
            path += '/';
        path += components[i];
    }
    return path;
}

void VFSArchiveIndex::Add(std::string_view path, bool isFolder)
{
    std::vector<std::string> components;
    if (!SplitVFSPath(path, components) || components.empty())
        return;
    for (size_t count = 1; count <= components.size(); ++count)
    {
        const bool folder = count < components.size() || isFolder;
        const std::string actual = JoinVFSPath(components, count);
        const auto [entry, added] = m_entries.try_emplace(
            Fold(actual), VFSEntry{actual, folder ? VFSEntryKind::Folder : VFSEntryKind::File});
        if (!added)
            continue;
        const std::string parent = Fold(JoinVFSPath(components, count - 1));
        m_names[parent].push_back(components[count - 1]);
    }
}

const VFSEntry* VFSArchiveIndex::Find(const std::string& foldedPath) const
{
    const auto entry = m_entries.find(foldedPath);
    return entry == m_entries.end() ? nullptr : &entry->second;
}

const std::vector<std::string>* VFSArchiveIndex::List(const std::string& foldedFolder) const
{
    const auto names = m_names.find(foldedFolder);
    return names == m_names.end() ? nullptr : &names->second;
}

bool VFSResolver::HasRoot(const std::string& nativePath) const
{
    return std::any_of(m_roots.begin(), m_roots.end(),
                       [&](const Root& root) { return root.nativePath == nativePath; });
}

void VFSResolver::AddFolder(const std::string& nativePath, bool append)
{
    Root root{nativePath, false, {}};
    m_roots.insert(append ? m_roots.end() : m_roots.begin(), std::move(root));
}

void VFSResolver::AddArchive(const std::string& nativePath, VFSArchiveIndex index, bool append)
{
    Root root{nativePath, true, std::move(index)};
    m_roots.insert(append ? m_roots.end() : m_roots.begin(), std::move(root));
}

VFSEntry VFSResolver::Find(const std::vector<std::string>& components, VFSEntryKind wanted) const
{
    const std::string folded = FoldedPath(components);
    for (const Root& root : m_roots)
    {
        if (!root.isArchive)
        {
            const VFSEntry entry = FindInFolder(root.nativePath, components, wanted);
            if (entry.kind != VFSEntryKind::Missing)
                return entry;
            continue;
        }
        if (components.empty())
        {
            if (wanted != VFSEntryKind::File)
                return {"", VFSEntryKind::Folder};
            continue;
        }
        const VFSEntry* entry = root.index.Find(folded);
        if (entry && (wanted == VFSEntryKind::Missing || entry->kind == wanted))
            return *entry;
    }
    return {};
}

std::vector<std::string> VFSResolver::List(const std::vector<std::string>& components) const
{
    const std::string folded = FoldedPath(components);
    std::map<std::string, std::string> merged; // folded name -> first spelling
    for (const Root& root : m_roots)
    {
        if (root.isArchive)
        {
            if (const std::vector<std::string>* names = root.index.List(folded))
                MergeNames(*names, merged);
            continue;
        }
        // A folder may exist in several spellings in one root; all of them are merged.
        VisitOnDisk(root.nativePath, "", components, 0, VFSEntryKind::Folder,
                    [&](const VFSEntry& folder)
                    {
                        MergeNames(DiskNames(root.nativePath + "/" + folder.path), merged);
                        return false;
                    });
    }
    std::vector<std::string> names;
    names.reserve(merged.size());
    for (auto& [key, name] : merged)
        names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

VFSEntry VFSResolver::FindInFolder(const std::string& folder, const std::vector<std::string>& components,
                                   VFSEntryKind wanted)
{
    VFSEntry found;
    VisitOnDisk(folder, "", components, 0, wanted,
                [&](const VFSEntry& entry)
                {
                    found = entry;
                    return true;
                });
    return found;
}

std::string VFSResolver::PathForWriting(const std::string& folder, const std::vector<std::string>& components)
{
    const VFSEntry existing = FindInFolder(folder, components, VFSEntryKind::Missing);
    if (existing.kind != VFSEntryKind::Missing)
        return existing.path;
    for (size_t count = components.size(); count-- > 0;)
    {
        const std::vector<std::string> leading(components.begin(), components.begin() + count);
        const VFSEntry parent = FindInFolder(folder, leading, VFSEntryKind::Folder);
        if (parent.kind == VFSEntryKind::Missing)
            continue;
        std::string path = parent.path;
        for (size_t i = count; i < components.size(); ++i)
            path += (path.empty() ? "" : "/") + components[i];
        return path;
    }
    return JoinVFSPath(components, components.size());
}
