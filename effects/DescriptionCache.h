#pragma once
// The descriptions of the effect families: plain value objects filled from a
// text file under "data/pfx/", and one cache per family that keeps every
// description read once for the rest of the run, so that effects made at every
// shot cost a look-up and a copy instead of a file read.

#include "core/INIFile.h"
#include "core/Log.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Descriptions by the exact bytes of their names: no case folding, no trimming.
template <class Description> class DescriptionCache
{
public:
    // Copies the entry of that name into out; false (out unchanged) when there is none.
    bool Get(const std::string& name, Description& out) const
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return false;
        out = found->second;
        return true;
    }
    // Keeps a copy under the name; false (the older entry kept) when the name is present.
    bool Add(const std::string& name, const Description& description)
    {
        return m_entries.emplace(name, description).second;
    }
    void Clear() { m_entries.clear(); }
    size_t GetCount() const { return m_entries.size(); }

private:
    // std::string orders its bytes as unsigned characters.
    std::map<std::string, Description> m_entries;
};

// The loader every family's Init shares: the description of that name from the family's cache, or
// read from section Description::kSection of the file Description::kFolder + name and cached.
// A file that cannot be opened logs "<kClassName> init fail: error open file: <path>" at every
// attempt, caches nothing and leaves the description as it was; false then.
template <class Description> bool LoadDescription(Description& description, const char* name)
{
    const std::string key = name ? name : "";
    if (Description::Cache().Get(key, description))
        return true;
    const std::string path = std::string(Description::kFolder) + key;
    INIFile ini;
    if (!ini.Load(path.c_str()))
    {
        LogError("%s init fail: error open file: %s\n", Description::kClassName, path.c_str());
        return false;
    }
    description.Read(ini, Description::kSection);
    Description::Cache().Add(key, description);
    return true;
}

// The largest number of records a count read from a description file may ask for.
inline constexpr int32_t kMaxDescriptionRecords = 65536;

// A record count from a description file, made safe to allocate: a negative or unreadable count
// gives none and a count above most (kMaxDescriptionRecords unless the records are heavier) is cut
// to it with a warning naming what it counts.
inline int32_t LimitDescriptionCount(double count, const char* what, int32_t most = kMaxDescriptionRecords)
{
    if (!(count > 0.0))
        return 0;
    if (count > most)
    {
        LogWarn("%s: %g records asked for, %d made\n", what, count, most);
        return most;
    }
    return static_cast<int32_t>(count);
}
