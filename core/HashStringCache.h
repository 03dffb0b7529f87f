#pragma once
// The process-wide cache of interned texts. Each distinct text is stored once,
// with a reference count, in one of 251 buckets chosen by its hash; HashString
// handles point at its entries. The music thread may intern names too, so every
// change of the cache and of an entry's count happens under one lock.

#include "core/String.h"

#include <array>
#include <cstdint>
#include <functional>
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
    int32_t GetRefCount() const { return m_refCount; }

private:
    friend class HashStringCache;

    String m_text;
    uint32_t m_hash;
    int32_t m_bucket;
    int32_t m_refCount = 1;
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
    // Takes one more reference to an entry (null: nothing).
    void AddRef(HashStringEntry* entry);
    // Drops one reference; the entry is removed and deleted when none is left (null: nothing).
    void ReleaseEntry(HashStringEntry* entry);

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

    // Unlinks and deletes an entry whose count has reached 0; the caller holds the lock.
    // Returns false when the entry count fell below 0.
    bool Remove(HashStringEntry* entry);

    std::array<std::vector<HashStringEntry*>, kBucketCount> m_buckets;
    int32_t m_entryCount = 0;
    bool m_closing = false;
};
