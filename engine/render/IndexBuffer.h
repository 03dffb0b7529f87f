#pragma once
// An index buffer of 16- or 32-bit indices.

#include <cstdint>

class IndexBuffer
{
public:
    IndexBuffer() = default;
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    virtual ~IndexBuffer() = default;

    // Makes the device buffer; on success records the width flag, count and index size and
    // clears the lock. False when the device buffer cannot be made.
    bool Create(int indexCount, bool use32Bit);
    // Locks indices [first, first + count) (the whole buffer when that is all of it). False on failure.
    virtual bool Lock(int mode, int first, int count) = 0;
    // False when not locked.
    virtual bool Unlock() = 0;
    // Writes index i = step * (i / n) + pattern[i % n] into every index (a 16-bit buffer keeps
    // the low 16 bits) under a whole-buffer write lock; true (also when the lock fails, which
    // the buffer logs).
    bool FillRepeated(const int32_t* pattern, int n, int step);

    bool Is32Bit() const { return m_is32Bit; }
    int GetIndexSize() const { return m_indexSize; }
    int GetIndexCount() const { return m_indexCount; }
    int GetLockMode() const { return m_lockMode; }
    void* GetLockedData() const { return m_lockedData; }
    int GetLockedCount() const { return m_lockedCount; }

protected:
    virtual bool CreateIndexBuffer(int indexCount, bool use32Bit) = 0;

    bool m_is32Bit = false;
    int m_indexSize = 2;
    int m_indexCount = 0;
    int m_lockMode = 0;
    void* m_lockedData = nullptr;
    int m_lockedCount = 0;
};
