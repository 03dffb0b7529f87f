/*
 * Tests, lists and deletes folders through the Platform layer, passing Cp1251::ToLower along with
 * the names. WithSeparator ends a folder path with a separator so that an entry's name can be
 * appended directly. DeleteFolderTree builds on ListFolder and calls itself for sub-folders before
 * it removes the folder itself.
 */
#include "core/Folders.h"

#include "core/Cp1251.h"
#include "core/DiskFile.h"
#include "core/StringArray.h"
#include "platform/FileSystem.h"

#include <vector>

namespace
{
constexpr char kProbeFileName[] = "check_file_for_DiskFile.PathExists.TMP";

String WithSeparator(const String& folder)
{
    String result = folder;
    // An empty name has no last character to test, and a lone separator would name the root
    // instead.
    if (result.IsEmpty())
        return result;
    const char last = *result.CharPtrAt(-1);
    if (last != '\\' && last != '/')
        result += "\\";
    return result;
}
} // namespace

bool PathExists(const String& folder)
{
    if (folder.IsEmpty())
        return false;
    const String probe = WithSeparator(folder) + kProbeFileName;
    DiskFile file;
    // kFileCreate replaces a probe left over from an earlier call, so a stale one does not get in
    // the way.
    if (!file.Open(probe.c_str(), kFileRead | kFileWrite | kFileCreate))
        return false;
    file.Close();
    Platform::DeleteFile(probe.c_str(), Cp1251::ToLower);
    return true;
}

bool ListFolder(const String& folder, StringArray& names, const char* mask, bool files, bool folders)
{
    names.Clear();
    if (folder.IsEmpty() || (!files && !folders) || mask == nullptr)
        return false;
    std::vector<Platform::FolderEntry> entries;
    Platform::ListFolder(WithSeparator(folder).c_str(), Cp1251::ToLower, mask, entries);
    for (const Platform::FolderEntry& entry : entries)
    {
        if (entry.isFolder ? folders : files)
            names.Insert(String(entry.name.c_str()), -1);
    }
    return true;
}

bool DeleteFolderTree(const String& folder)
{
    // Never descend through a link: it may lead out of the tree being deleted.
    if (!Platform::IsFolder(folder.c_str(), Cp1251::ToLower))
        return false;
    const String path = WithSeparator(folder);
    StringArray names;
    // Sub-folders go first, then files, so that the folder is empty when RemoveFolder is reached.
    // ListFolder empties names, so one array serves both passes.
    ListFolder(path, names, "*.*", false, true);
    for (int i = 0; i < names.GetSize(); ++i)
    {
        if (!DeleteFolderTree(path + names[i]))
            return false;
    }
    ListFolder(path, names, "*.*", true, false);
    for (int i = 0; i < names.GetSize(); ++i)
    {
        if (!Platform::DeleteFile((path + names[i]).c_str(), Cp1251::ToLower))
            return false;
    }
    return Platform::RemoveFolder(path.c_str(), Cp1251::ToLower);
}
