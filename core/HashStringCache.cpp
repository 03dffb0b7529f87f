/*
 * Stores interned texts as counted entries, reachable both through the CRC buckets and through an
 * open-addressed index. Interning probes the index under the global lock and either raises the
 * count of the entry found or links a new one whose count starts at 1. Dropping a handle lowers
 * the count without the lock; only the thread that brings it to 0 locks and deletes the entry.
 * Once shut-down has been requested, the removal that leaves no linked entry also deletes the
 * cache.
 */
#include "core/HashStringCache.h"

#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// Constant-initialised, so it is usable by static objects in any order and outlives them all.
std::mutex g_cacheLock;
// Null before the first use and again once the closing cache has gone; read and written only under
// g_cacheLock.
HashStringCache* g_cacheInstance = nullptr;

// The reflected CRC-32 table of the polynomial 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Eight shifts carry the index's bits through the polynomial; index 0 stays 0 throughout,
        // so kCrcTable[0] is 0.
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
    // The flag outlives this call: with entries still held, Remove sees it later and deletes the
    // cache along with the last of them.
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
    // From a hash of 0, one byte gives just its table value: "A" gives kCrcTable[0x41]. Addition
    // stands where CRC-32 has XOR, so a standard CRC routine would give other hashes and other
    // buckets.
    for (int32_t i = 0; i < length; ++i)
        hash = kCrcTable[(static_cast<uint8_t>(text[i]) ^ hash) & 0xFFu] + (hash >> 8);
    return hash;
}

HashStringEntry* HashStringCache::Add(const String& text)
{
    if (text.IsEmpty())
        return nullptr;
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    return AddLocked({text.c_str(), size_t(text.GetLength())});
}

HashStringEntry* HashStringCache::Intern(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return nullptr;
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    // GetInstance takes the same non-recursive lock, so calling it from here would deadlock; the
    // cache is created directly.
    if (!g_cacheInstance)
        g_cacheInstance = new HashStringCache();
    return g_cacheInstance->AddLocked({text, size_t(length)});
}

HashStringEntry* HashStringCache::AddLocked(std::string_view text)
{
    const size_t hash = IndexHash(text);
    if (HashStringEntry* entry = m_index[FindSlot(text, hash)].entry)
    {
        // A count of 0 is never raised again: the thread that dropped the last handle is
        // waiting for the lock to delete the entry.
        int32_t count = entry->m_refCount.load(std::memory_order_relaxed);
        // A failed exchange reloads count, so the loop retries until it has raised a live count or
        // seen it reach 0.
        while (count > 0)
        {
            if (entry->m_refCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
                return entry;
        }
        // It goes now, as the last release would have taken it; that release still deletes it.
        Unlink(entry);
    }
    // Copied byte for byte: a String may hold a NUL before its end.
    String copy;
    copy.Resize(int32_t(text.size()));
    std::memcpy(copy.CharPtrAt(0), text.data(), text.size());
    HashStringEntry* entry = new HashStringEntry(copy, Hash(text.data(), int32_t(text.size())));
    m_buckets[entry->m_bucket].push_back(entry);
    IndexEntry(entry);
    ++m_entryCount;
    return entry;
}

size_t HashStringCache::FindSlot(std::string_view text, size_t hash) const
{
    const size_t mask = m_index.size() - 1;
    size_t slot = hash & mask;
    // The slot count is a power of two, so the mask wraps the probe round to slot 0, and the
    // half-empty table guarantees a free slot to stop at.
    while (m_index[slot].entry && (m_index[slot].hash != hash || m_index[slot].entry->View() != text))
        slot = (slot + 1) & mask;
    return slot;
}

void HashStringCache::IndexEntry(HashStringEntry* entry)
{
    // With 1024 slots and 512 entries, 2 * 513 = 1026 exceeds 1024, so the table doubles before
    // the 513th entry goes in. Old slots are probed afresh because their home depends on the mask.
    if (2 * (m_indexed + 1) > m_index.size())
    {
        std::vector<IndexSlot> old(m_index.size() * 2);
        old.swap(m_index);
        for (const IndexSlot& each : old)
        {
            if (each.entry)
                m_index[FindSlot(each.entry->View(), each.hash)] = each;
        }
    }
    const size_t hash = IndexHash(entry->View());
    m_index[FindSlot(entry->View(), hash)] = {hash, entry};
    ++m_indexed;
}

void HashStringCache::UnindexEntry(HashStringEntry* entry)
{
    const size_t mask = m_index.size() - 1;
    size_t hole = FindSlot(entry->View(), IndexHash(entry->View()));
    if (m_index[hole].entry != entry)
        return;
    m_index[hole] = {};
    --m_indexed;
    // A later slot of the run moves into the hole unless its home lies cyclically in (hole, slot].
    for (size_t slot = (hole + 1) & mask; m_index[slot].entry; slot = (slot + 1) & mask)
    {
        // With the hole at 5 and this slot at 7, a home of 6 gives 1 < 2 and the entry stays; a
        // home of 4 gives 3, so it moves to 5. Left at 7, it would be lost to probes that stop at
        // the empty slot 5.
        const size_t home = m_index[slot].hash & mask;
        if (((slot - home) & mask) < ((slot - hole) & mask))
            continue;
        m_index[hole] = m_index[slot];
        m_index[slot] = {};
        hole = slot;
    }
}

void HashStringCache::ReleaseEntry(HashStringEntry* entry)
{
    // fetch_sub returns the count before the drop, so 1 means this thread let go of the last
    // reference. The acquire-release order makes other threads' earlier use of the entry finish
    // before the delete.
    if (!entry || entry->m_refCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    bool countValid = true;
    {
        const std::lock_guard<std::mutex> lock(g_cacheLock);
        if (g_cacheInstance)
            countValid = g_cacheInstance->Remove(entry);
        else
            delete entry; // unlinked by an interning of its text just before the cache went
    }
    // Logged outside the lock: the log's file may intern names of its own.
    if (!countValid)
        LogError("HashStringCache::Remove - objectCount < 0!\n");
}

void HashStringCache::Unlink(HashStringEntry* entry)
{
    std::vector<HashStringEntry*>& bucket = m_buckets[entry->m_bucket];
    const auto found = std::find(bucket.begin(), bucket.end(), entry);
    if (found != bucket.end())
        bucket.erase(found);
    UnindexEntry(entry);
    entry->m_linked = false;
    // Only linked entries are counted; one that awaits deletion by its last releaser is already
    // out of the total.
    --m_entryCount;
}

bool HashStringCache::Remove(HashStringEntry* entry)
{
    if (!entry)
        return true;
    if (entry->m_linked)
        Unlink(entry);
    delete entry;
    // Read before the cache may delete itself below, since no member can be touched after that.
    // The lock is a global, not a member, so the caller can still unlock it.
    const bool countValid = m_entryCount >= 0;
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
                // A text of 61 or more characters is shown by its first 60 and "...", while the
                // length printed stays the full one.
                const bool cut = text.GetLength() > kShownCharacters;
                line.Format("   %d|(%d)'%s'%s\n", entry->GetRefCount(), text.GetLength(),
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
