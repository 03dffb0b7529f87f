#pragma once
// A static vertex buffer of one vertex format.

#include <cstdint>

class VertexBuffer
{
public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer() = default;

    // Makes the device buffer for that many vertices; on success records format, stride and
    // count and clears the lock. False when the device buffer cannot be made.
    bool Create(int vertexFormat, int vertexCount);
    // Locks vertices [first, first + count) (the whole buffer when that is all of it);
    // records mode, pointer and count. False on failure.
    virtual bool Lock(int mode, int first, int count) = 0;
    // False when not locked.
    virtual bool Unlock() = 0;

    int GetVertexFormat() const { return m_vertexFormat; }
    int GetStride() const { return m_stride; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetLockMode() const { return m_lockMode; }
    void* GetLockedData() const { return m_lockedData; }
    int GetLockedCount() const { return m_lockedCount; }

protected:
    virtual bool CreateVertexBuffer(int vertexFormat, int vertexCount) = 0;

    int m_vertexFormat = 0;
    int m_stride = 0;
    int m_vertexCount = 0;
    int m_lockMode = 0;
    void* m_lockedData = nullptr;
    int m_lockedCount = 0;
};
