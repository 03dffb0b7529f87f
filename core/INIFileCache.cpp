#include "core/INIFileCache.h"

#include <memory>

#include "core/INIFile.h"
#include "core/String.h"

struct INIFileCache::Entry
{
    HashString key;
    std::unique_ptr<INIFile> file;
};

INIFileCache::~INIFileCache()
{
    Clear();
}

INIFile* INIFileCache::GetFile(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    // Kept under the lower-cased name, so a request in another case finds it.
    String lowered(fileName);
    lowered.ToLower();
    const HashString key(lowered);
    for (int32_t i = 0; i < m_files.GetCount(); ++i)
    {
        Entry* entry = m_files.GetItem(i);
        if (entry->key != key)
            continue;
        // A cached file that was closed is parsed again at its next use.
        INIFile* cached = entry->file.get();
        if (!cached->IsLoaded() && !cached->Load(fileName))
            return nullptr;
        return cached;
    }
    auto file = std::make_unique<INIFile>();
    if (!file->Load(fileName))
        return nullptr;
    INIFile* loaded = file.get();
    m_files.InsertAfter(m_files.GetCount() - 1, new Entry{key, std::move(file)});
    return loaded;
}

void INIFileCache::Clear()
{
    m_files.DeleteAll();
}
