/*
 * Turns a path in any letter case and with either separator into the spelling that a disk folder
 * or archive really uses. SplitVFSPath breaks the path into components; the resolver then walks
 * m_roots in order, asking the platform's path functions about a disk folder and the
 * VFSArchiveIndex, keyed by folded path, about an archive. Find stops at the first match, whereas
 * List merges the names of all roots. Written drops cached disk listings after the program has
 * changed something there.
 */
#include "core/VFSResolver.h"

#include "core/Cp1251.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <map>

namespace
{
// A folded name serves as a key for comparing only; the spelling as found is stored beside it.
std::string Fold(std::string_view name)
{
    std::string folded(name);
    Cp1251::ToLower(folded);
    return folded;
}

std::string FoldedPath(const std::vector<std::string>& components)
{
    return Fold(JoinVFSPath(components, components.size()));
}

// The disk side of the resolver is the platform's one path rule, folding CP1251 letters. It
// matches regular files and real folders only: the file library does not follow symbolic links,
// so the resolver must not find what the library then refuses to open.
constexpr Platform::CaseFold kFold = Cp1251::ToLower;

VFSEntryKind ToEntryKind(Platform::PathKind kind)
{
    switch (kind)
    {
    case Platform::PathKind::File:
        return VFSEntryKind::File;
    case Platform::PathKind::Folder:
        return VFSEntryKind::Folder;
    case Platform::PathKind::Missing:
        break;
    }
    return VFSEntryKind::Missing;
}

Platform::PathKind ToPathKind(VFSEntryKind kind)
{
    switch (kind)
    {
    case VFSEntryKind::File:
        return Platform::PathKind::File;
    case VFSEntryKind::Folder:
        return Platform::PathKind::Folder;
    case VFSEntryKind::Missing:
        break;
    }
    return Platform::PathKind::Missing;
}

void MergeNames(const std::vector<std::string>& names, std::map<std::string, std::string>& merged)
{
    // try_emplace leaves an existing key alone, so the root visited first decides the spelling:
    // "Maps" followed by "MAPS" stays "Maps".
    for (const std::string& name : names)
        merged.try_emplace(Fold(name), name);
}
} // namespace

// Works from left to right, so ".." removes the component just before it: "a//b/../c" gives a and
// c, while "a/../../b" fails at the second "..". On failure components is left empty.
bool SplitVFSPath(std::string_view path, std::vector<std::string>& components)
{
    components.clear();
    size_t start = 0;
    while (start <= path.size())
    {
        // Without a further separator find_first_of gives npos, which min turns into the path's
        // length; start then becomes one past it and the loop ends.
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
    // Each leading part is recorded too, so folders are found even if they are not added
    // themselves: "a/b/c.txt" adds a and a/b as folders, then the file.
    for (size_t count = 1; count <= components.size(); ++count)
    {
        const bool folder = count < components.size() || isFolder;
        const std::string actual = JoinVFSPath(components, count);
        const auto [entry, added] = m_entries.try_emplace(
            Fold(actual), VFSEntry{actual, folder ? VFSEntryKind::Folder : VFSEntryKind::File});
        // A known path is already listed under its parent; going on would put its name there
        // twice.
        if (!added)
            continue;
        // For the first component the parent is the empty string, the key under which List finds
        // the names at the archive's top.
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
    // Only folders with at least one entry have a list, so an empty folder gives null as well;
    // VFSResolver::List then has nothing to merge.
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
    // Each root added with append false goes before the earlier ones, so the latest of them is
    // asked first.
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
        // Add never records the empty path, so the archive's own top folder is answered here
        // instead of from the index.
        if (components.empty())
        {
            if (wanted != VFSEntryKind::File)
                return {"", VFSEntryKind::Folder};
            continue;
        }
        const VFSEntry* entry = root.index.Find(folded);
        // As a wanted kind, Missing accepts files and folders alike. Otherwise an entry of the
        // other kind does not end the search, and a later root may still answer.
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
        Platform::VisitPath(root.nativePath, components, Platform::PathKind::Folder, kFold,
                            [&](const Platform::FoundPath& folder)
                            {
                                // An empty path means the root itself, which must not gain a
                                // trailing slash.
                                const std::string native = folder.path.empty()
                                                               ? root.nativePath
                                                               : root.nativePath + "/" + folder.path;
                                MergeNames(Platform::FolderNames(native), merged);
                                return false;
                            });
    }
    std::vector<std::string> names;
    names.reserve(merged.size());
    for (auto& [key, name] : merged)
        names.push_back(std::move(name));
    // The map is ordered by folded name; sorting again gives the byte order of the spellings,
    // where "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

VFSEntry VFSResolver::FindInFolder(const std::string& folder, const std::vector<std::string>& components,
                                   VFSEntryKind wanted)
{
    const Platform::FoundPath found = Platform::FindPath(folder, components, ToPathKind(wanted), kFold);
    return {found.path, ToEntryKind(found.kind)};
}

std::string VFSResolver::PathForWriting(const std::string& folder, const std::vector<std::string>& components)
{
    return Platform::PathForWriting(folder, components, kFold);
}

void VFSResolver::Written(const std::string& folder, const std::string& path)
{
    // Every folder along the path: a new entry may have appeared in any of them.
    std::string native = folder;
    Platform::ForgetFolderListing(native);
    std::vector<std::string> components;
    SplitVFSPath(path, components);
    for (const std::string& component : components)
    {
        // The path grows by one component per turn: for "a/b" under "data", the listings of data/a
        // and data/a/b go, after that of data itself.
        native += "/" + component;
        Platform::ForgetFolderListing(native);
    }
}
