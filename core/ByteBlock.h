#pragma once
// A heap block of bytes with its capacity: the storage under every ByteBuffer.

#include <cstdint>
#include <memory>

// Copies count bytes forwards, one at a time; returns destination + count.
char* MemCopy(void* destination, const void* source, int32_t count);
// Fills count bytes with value; returns destination + count.
char* MemFill(void* destination, uint8_t value, int32_t count);

class ByteBlock
{
public:
    ByteBlock() = default;
    // Allocates capacity bytes (none for 0 or less); the contents are undefined.
    explicit ByteBlock(int32_t capacity);
    // Deep copy: the copy owns a block of the same capacity and contents.
    ByteBlock(const ByteBlock& other);
    ByteBlock& operator=(const ByteBlock& other);
    virtual ~ByteBlock();

    // Re-allocates to capacity bytes keeping the first min(old, new) bytes; false when unchanged.
    bool Reallocate(int32_t capacity);
    // Re-allocates to capacity bytes without keeping the contents; false when unchanged.
    bool Resize(int32_t capacity);

    // The number of bytes allocated.
    int32_t GetCapacity() const { return m_capacity; }
    // The block, or null when the capacity is 0.
    char* GetData() { return m_data.get(); }
    const char* GetData() const { return m_data.get(); }

private:
    int32_t m_capacity = 0;
    std::unique_ptr<char[]> m_data;
};
