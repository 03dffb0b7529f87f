#pragma once
// The process-wide cache of interned texts. Each distinct text is stored once,
// with a reference count, in one of 251 buckets chosen by its hash; HashString
// handles point at its entries. The music thread may intern names too, so the
// cache changes under one lock; reference counts are atomic, so copying and
// dropping a handle takes no lock unless it drops the entry's last reference.
// Lookups go through an index by a fast hash of the text; the buckets keep the
// entries in the order the status report shows.

#include "core/String.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class HashStringEntry
{
public:
    HashStringEntry(const String& text, uint32_t hash);

    // The interned text.
    const String& GetString() const { return m_text; }
    // The hash of the text, computed once when the entry was made.
    uint32_t GetHash() const { return m_hash; }
    // The index of the bucket the entry is linked into.
    int32_t GetBucket() const { return m_bucket; }
    // The number of handles that refer to the entry.
    int32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

private:
    friend class HashStringCache;

    std::string_view View() const { return {m_text.c_str(), size_t(m_text.GetLength())}; }

    String m_text;
    uint32_t m_hash;
    int32_t m_bucket;
    std::atomic<int32_t> m_refCount = 1;
    // False once the entry left the buckets and the index (its count reached 0).
    bool m_linked = true;
};

class HashStringCache
{
public:
    static constexpr int32_t kBucketCount = 251;

    // The cache, created with its empty buckets on first use.
    static HashStringCache& GetInstance();
    // True while a cache exists (it goes away after Release once its last entry is released).
    static bool HasInstance();
    // Shut-down: the cache deletes itself now when empty, else when its last entry is released.
    static void Release();

    // The hash of the text's bytes: the CRC-32 table combined by addition, wrapping at 32 bits; 0 for "".
    static uint32_t Hash(const char* text, int32_t length);

    // The entry of the text with its count raised by one, created when absent; null for the empty text.
    HashStringEntry* Add(const String& text);
    // Add on the cache, created when missing, for length bytes of text, under one lock.
    static HashStringEntry* Intern(const char* text, int32_t length);
    // Takes one more reference to an entry (null: nothing); takes no lock.
    static void AddRef(HashStringEntry* entry)
    {
        if (entry)
            entry->m_refCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one reference; the entry is removed and deleted when none is left (null: nothing).
    // Takes the lock only for that last reference.
    static void ReleaseEntry(HashStringEntry* entry);

    // The number of live entries.
    int32_t GetEntryCount() const;
    // Writes the cache's contents to the log.
    void DumpStatus() const;
    // Hands the status report to writeLine one line at a time (DumpStatus sends it to the log).
    void WriteStatus(const std::function<void(const String& line)>& writeLine) const;

    HashStringCache(const HashStringCache&) = delete;
    HashStringCache& operator=(const HashStringCache&) = delete;

private:
    HashStringCache() = default;
    ~HashStringCache();

    // One slot of the lookup index: the text's fast hash and its entry (null: free).
    struct IndexSlot
    {
        size_t hash = 0;
        HashStringEntry* entry = nullptr;
    };

    // The fast hash the lookup index uses; the stored CRC hash is for the buckets and the maps.
    static size_t IndexHash(std::string_view text) { return std::hash<std::string_view>()(text); }
    // The slot of the text in the index, or of the free slot where it would go.
    size_t FindSlot(std::string_view text, size_t hash) const;
    // Puts a new entry into the index, growing it to stay at most half full.
    void IndexEntry(HashStringEntry* entry);
    // Takes an entry out of the index, moving later slots of its run back.
    void UnindexEntry(HashStringEntry* entry);

    // Add for a text that is not empty; the caller holds the lock.
    HashStringEntry* AddLocked(std::string_view text);
    // Takes an entry out of the buckets and the index and lowers the entry count; the caller
    // holds the lock.
    void Unlink(HashStringEntry* entry);
    // Unlinks (when still linked) and deletes an entry whose count has reached 0; the caller
    // holds the lock. Returns false when the entry count fell below 0.
    bool Remove(HashStringEntry* entry);

    std::array<std::vector<HashStringEntry*>, kBucketCount> m_buckets;
    // Open addressing with linear probing over a power-of-two number of slots.
    std::vector<IndexSlot> m_index = std::vector<IndexSlot>(1024);
    size_t m_indexed = 0;
    int32_t m_entryCount = 0;
    bool m_closing = false;
};
