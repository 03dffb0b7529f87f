#pragma once
// Keeps loaded INI files by name, so each description is read once.

#include "core/HashString.h"
#include "core/IndexedList.h"

class INIFile;

class INIFileCache
{
public:
    INIFileCache() = default;
    virtual ~INIFileCache();
    INIFileCache(const INIFileCache&) = delete;
    INIFileCache& operator=(const INIFileCache&) = delete;

    // The cached file of that name (in any letter case), loading and caching it on the
    // first request and again after the file was closed; null for a null or empty name or a file
    // that cannot be loaded.
    // The cache keeps the file: callers must not delete it.
    INIFile* GetFile(const char* fileName);
    // Deletes every cached file.
    void Clear();

private:
    struct Entry;

    IndexedList<Entry> m_files;
};
