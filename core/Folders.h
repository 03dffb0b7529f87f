#pragma once
// Folders on the disk, for the user profiles and the archive search. Paths may
// end with a separator or not; "\" and "/" both separate.

#include "core/String.h"

class StringArray;

// True when the folder exists and a file can be created in it (a probe file is made and deleted).
bool PathExists(const String& folder);
// Empties names, then lists the entries of the folder that match the mask ("*" and "?", case
// ignored; "*.*" matches all): files when files is set, folders (without "." and "..") when
// folders is set; names only, in case-insensitive order. A symbolic link counts as a file.
// False for an empty folder name or when both flags are clear; true otherwise, even when the
// folder is missing or nothing matched.
bool ListFolder(const String& folder, StringArray& names, const char* mask, bool files, bool folders);
// Deletes the folder with all its files and sub-folders; symbolic links inside are removed
// without touching what they point to. False when the folder is not a real folder or anything
// in it (or the folder itself) cannot be removed; deletion stops at the first failure.
bool DeleteFolderTree(const String& folder);
