#include "core/HashStringCache.h"

#include "core/Log.h"

#include <algorithm>
#include <mutex>

namespace
{
// Constant-initialised, so it is usable by static objects in any order and outlives them all.
std::mutex g_cacheLock;
HashStringCache* g_cacheInstance = nullptr;

// The reflected CRC-32 table of the polynomial 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

constexpr int32_t kShownCharacters = 60;
} // namespace

HashStringEntry::HashStringEntry(const String& text, uint32_t hash)
    : m_text(text), m_hash(hash), m_bucket(static_cast<int32_t>(hash % HashStringCache::kBucketCount))
{
}

HashStringCache& HashStringCache::GetInstance()
{
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    if (!g_cacheInstance)
        g_cacheInstance = new HashStringCache();
    return *g_cacheInstance;
}

bool HashStringCache::HasInstance()
{
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    return g_cacheInstance != nullptr;
}

void HashStringCache::Release()
{
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    if (!g_cacheInstance)
        return;
    g_cacheInstance->m_closing = true;
    if (g_cacheInstance->m_entryCount == 0)
    {
        delete g_cacheInstance;
        g_cacheInstance = nullptr;
    }
}

HashStringCache::~HashStringCache()
{
    for (std::vector<HashStringEntry*>& bucket : m_buckets)
        for (HashStringEntry* entry : bucket)
            delete entry;
}

uint32_t HashStringCache::Hash(const char* text, int32_t length)
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < length; ++i)
        hash = kCrcTable[(static_cast<uint8_t>(text[i]) ^ hash) & 0xFFu] + (hash >> 8);
    return hash;
}

HashStringEntry* HashStringCache::Add(const String& text)
{
    if (text.IsEmpty())
        return nullptr;
    const uint32_t hash = Hash(text.c_str(), text.GetLength());
    std::vector<HashStringEntry*>& bucket = m_buckets[hash % kBucketCount];

    const std::lock_guard<std::mutex> lock(g_cacheLock);
    for (HashStringEntry* entry : bucket)
    {
        if (entry->m_text == text)
        {
            ++entry->m_refCount;
            return entry;
        }
    }
    HashStringEntry* entry = new HashStringEntry(text, hash);
    bucket.push_back(entry);
    ++m_entryCount;
    return entry;
}

void HashStringCache::AddRef(HashStringEntry* entry)
{
    if (!entry)
        return;
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    ++entry->m_refCount;
}

void HashStringCache::ReleaseEntry(HashStringEntry* entry)
{
    if (!entry)
        return;
    bool countValid = true;
    {
        const std::lock_guard<std::mutex> lock(g_cacheLock);
        if (--entry->m_refCount <= 0)
            countValid = Remove(entry);
    }
    // Logged outside the lock: the log's file may intern names of its own.
    if (!countValid)
        LogError("HashStringCache::Remove - objectCount < 0!\n");
}

bool HashStringCache::Remove(HashStringEntry* entry)
{
    if (!entry)
        return true;
    std::vector<HashStringEntry*>& bucket = m_buckets[entry->m_bucket];
    const auto found = std::find(bucket.begin(), bucket.end(), entry);
    if (found != bucket.end())
    {
        bucket.erase(found);
        delete entry;
    }
    const bool countValid = --m_entryCount >= 0;
    if (m_closing && m_entryCount == 0 && g_cacheInstance == this)
    {
        g_cacheInstance = nullptr;
        delete this;
    }
    return countValid;
}

int32_t HashStringCache::GetEntryCount() const
{
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    return m_entryCount;
}

void HashStringCache::DumpStatus() const
{
    WriteStatus([](const String& line) { Log("%s", line.c_str()); });
}

void HashStringCache::WriteStatus(const std::function<void(const String& line)>& writeLine) const
{
    // Lines are gathered under the lock and written after it, so the writer may intern names.
    std::vector<String> lines;
    {
        const std::lock_guard<std::mutex> lock(g_cacheLock);
        lines.emplace_back("---------------------------\n");
        lines.emplace_back("String cache status:\n");
        String line;
        line.Format("Strings: node count=%d\n", m_entryCount);
        lines.push_back(line);
        lines.emplace_back("---Contents--- output format: <ref_count>|(<len>)<str_data>\n");
        for (int32_t index = 0; index < kBucketCount; ++index)
        {
            if (m_buckets[index].empty())
                continue;
            line.Format("---bucket %d\n", index);
            lines.push_back(line);
            for (const HashStringEntry* entry : m_buckets[index])
            {
                const String& text = entry->m_text;
                const bool cut = text.GetLength() > kShownCharacters;
                line.Format("   %d|(%d)'%s'%s\n", entry->m_refCount, text.GetLength(),
                            cut ? text.Left(kShownCharacters).c_str() : text.c_str(), cut ? "..." : "");
                lines.push_back(line);
            }
            lines.emplace_back("\n");
        }
        lines.emplace_back("---------------------------\n");
    }
    for (const String& each : lines)
        writeLine(each);
}
