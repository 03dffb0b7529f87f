#pragma once
// Finds the files of the game's tree the way they were found on a
// case-insensitive system: a path may use either separator and any letter case.
// The roots of the search path are asked in order, and the first root that
// holds the path in any spelling answers with its own spelling, which is the
// one the file library takes. Disk folders are found by the platform's path
// rule, whose cached listings are read again as soon as a folder changes, so
// files written a moment ago are found; archives are indexed once.
//
// Not thread-safe by itself: the virtual file system guards it.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class VFSEntryKind
{
    Missing,
    File,
    Folder,
};

struct VFSEntry
{
    std::string path; // the spelling found, components joined by "/"; empty for a root itself
    VFSEntryKind kind = VFSEntryKind::Missing;
};

// Splits a path on "/" and "\" into its components, dropping empty and "." components and
// taking one back for ".."; false when ".." would climb above the root.
bool SplitVFSPath(std::string_view path, std::vector<std::string>& components);
// The first count components joined by "/".
std::string JoinVFSPath(const std::vector<std::string>& components, size_t count);

// The entries of one archive, by their letter-case-folded paths.
class VFSArchiveIndex final
{
public:
    // Records an entry (and its parent folders); the first spelling of a path stays.
    void Add(std::string_view path, bool isFolder);
    // The entry at a folded path; null when the archive lacks it.
    const VFSEntry* Find(const std::string& foldedPath) const;
    // The names in a folder given by its folded path; null when the archive lacks the folder.
    const std::vector<std::string>* List(const std::string& foldedFolder) const;

private:
    std::unordered_map<std::string, VFSEntry> m_entries;
    std::unordered_map<std::string, std::vector<std::string>> m_names;
};

class VFSResolver final
{
public:
    // True when the disk folder or archive is one of the roots.
    bool HasRoot(const std::string& nativePath) const;
    // Adds a disk folder as a root, last (append) or first.
    void AddFolder(const std::string& nativePath, bool append);
    // Adds an archive with its index as a root, last (append) or first.
    void AddArchive(const std::string& nativePath, VFSArchiveIndex index, bool append);
    // Forgets every root.
    void Clear() { m_roots.clear(); }

    // The first root's spelling of the path; with a wanted kind other than Missing, entries of the
    // other kind are passed over. Kind Missing when no root holds it.
    VFSEntry Find(const std::vector<std::string>& components, VFSEntryKind wanted) const;
    // The names in the folder over all roots, each name once in the spelling of the first root
    // that holds it, in byte order.
    std::vector<std::string> List(const std::vector<std::string>& components) const;

    // The folder's own spelling of the path inside a disk folder, as Find gives it for one root.
    static VFSEntry FindInFolder(const std::string& folder, const std::vector<std::string>& components,
                                 VFSEntryKind wanted);
    // The path to write inside a disk folder: the existing file in any spelling, else the longest
    // existing leading folders in their spelling followed by the rest as written.
    static std::string PathForWriting(const std::string& folder, const std::vector<std::string>& components);
    // Drops the cached listings of the disk folder and of each folder along the path inside it,
    // after the program wrote, made or deleted the entry there.
    static void Written(const std::string& folder, const std::string& path);

private:
    struct Root
    {
        std::string nativePath;
        bool isArchive = false;
        VFSArchiveIndex index;
    };

    std::vector<Root> m_roots;
};
