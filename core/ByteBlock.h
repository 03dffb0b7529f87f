#pragma once
// A block of bytes with its capacity: the storage under every ByteBuffer. Blocks of
// up to kInlineCapacity bytes (every short String's) live inside the object, so
// making, copying and dropping them allocates nothing; larger ones are on the heap.
// Where the bytes live is not seen from outside: the capacity is the one asked for.

#include <cstdint>
#include <cstring>

// Copies count bytes forwards, one at a time; returns destination + count.
inline char* MemCopy(void* destination, const void* source, int32_t count)
{
    char* to = static_cast<char*>(destination);
    const char* from = static_cast<const char*>(source);
    if (count <= 0)
        return to;
    // A forward copy one byte at a time repeats the source when the target overlaps its tail;
    // in every other case it gives what memmove gives, which copies many bytes at a time.
    const auto target = reinterpret_cast<uintptr_t>(to);
    const auto origin = reinterpret_cast<uintptr_t>(from);
    if (target <= origin || target >= origin + static_cast<uintptr_t>(count))
    {
        std::memmove(to, from, static_cast<size_t>(count));
        return to + count;
    }
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[i];
    return to + count;
}
// Fills count bytes with value; returns destination + count.
char* MemFill(void* destination, uint8_t value, int32_t count);

class ByteBlock
{
public:
    // The largest capacity held inside the object: a String's smallest block.
    static constexpr int32_t kInlineCapacity = 32;

    ByteBlock() = default;
    // Allocates capacity bytes (none for 0 or less); the contents are undefined.
    explicit ByteBlock(int32_t capacity);
    // Deep copy: the copy owns a block of the same capacity and contents.
    ByteBlock(const ByteBlock& other);
    ByteBlock& operator=(const ByteBlock& other);
    virtual ~ByteBlock()
    {
        if (m_capacity > kInlineCapacity)
            delete[] m_heap;
    }

    // Re-allocates to capacity bytes keeping the first min(old, new) bytes; false when unchanged.
    bool Reallocate(int32_t capacity)
    {
        capacity = capacity > 0 ? capacity : 0;
        if (capacity == m_capacity)
            return false;
        // Between inline capacities the bytes stay where they are.
        if (capacity <= kInlineCapacity && m_capacity <= kInlineCapacity)
            m_capacity = capacity;
        else
            Replace(capacity, capacity < m_capacity ? capacity : m_capacity);
        return true;
    }
    // Re-allocates to capacity bytes without keeping the contents; false when unchanged.
    bool Resize(int32_t capacity);

    // The number of bytes allocated.
    int32_t GetCapacity() const { return m_capacity; }
    // The block, or null when the capacity is 0.
    char* GetData() { return DataFor(m_capacity); }
    const char* GetData() const { return const_cast<ByteBlock*>(this)->DataFor(m_capacity); }

private:
    // Where a block of that capacity lives: null, the inline bytes or the heap block.
    char* DataFor(int32_t capacity)
    {
        return capacity > kInlineCapacity ? m_heap : (capacity > 0 ? m_inline : nullptr);
    }
    // Moves to a block of the capacity, copying the first keep bytes of the old one.
    void Replace(int32_t capacity, int32_t keep);

    int32_t m_capacity = 0;
    union
    {
        char* m_heap; // while the capacity exceeds kInlineCapacity
        char m_inline[kInlineCapacity];
    };
};
