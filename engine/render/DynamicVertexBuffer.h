#pragma once
// A ring of vertices refilled every frame and drawn in batches: consecutive
// appends of one primitive type become one draw, and the ring is discarded only
// when it wraps, so writes never wait for the hardware. An appended batch is
// gathered in memory and copied into the ring once, when it is drawn; vertices
// drawn at once are copied straight into the ring, and vertices locked in place are
// written there by the caller, to be drawn later in one call.

#include <cstdint>
#include <vector>

class IndexBuffer;

class DynamicVertexBuffer
{
public:
    DynamicVertexBuffer() = default;
    DynamicVertexBuffer(const DynamicVertexBuffer&) = delete;
    DynamicVertexBuffer& operator=(const DynamicVertexBuffer&) = delete;
    virtual ~DynamicVertexBuffer() = default;

    // Makes the device ring for that many vertices; false on failure.
    bool Create(int vertexFormat, int capacity);
    // Adds vertices to the pending batch, drawing what is pending first when the type
    // changes, an indexed batch waits or the ring wraps; false when the batch is larger
    // than the ring.
    bool Append(int primitiveType, const void* vertices, int count);
    // Copies the pending batch into the ring and draws it; false when nothing is pending or
    // the copy or the draw fails.
    bool Flush();
    // Flushes, then copies the vertices into the ring and draws them at once with the given
    // indices; false when nothing could be drawn.
    bool Draw(int primitiveType, const void* vertices, int count, IndexBuffer* indexBuffer, int indexCount,
              int startIndex);

    // Locks count vertices at the write position for the caller to write in place, drawing what is
    // pending first, and starting the ring over (discarded) when they do not fit behind the written
    // ones; firstVertex is the ring's number of the first. Null when count is not above 0, the ring
    // is smaller or the lock fails. The caller unlocks before anything else is asked of the ring.
    void* Lock(int count, int& firstVertex);
    bool Unlock();
    // Draws count vertices written in place from firstVertex with indexCount of the indices, which
    // number the vertices from the first; false when nothing could be drawn.
    bool DrawWritten(int primitiveType, int firstVertex, int count, IndexBuffer* indexBuffer, int indexCount);
    // The vertices that still fit behind the written ones.
    int GetRoom() const { return m_stride > 0 ? (m_size - m_writePosition) / m_stride : 0; }

    int GetPendingType() const { return m_pendingType; }
    int GetPendingCount() const { return m_pendingCount; }
    int GetPendingIndexCount() const { return m_pendingIndexCount; }
    int GetStartVertex() const { return m_startVertex; }
    int GetWritePosition() const { return m_writePosition; }
    int GetCapacity() const { return m_capacity; }
    int GetVertexFormat() const { return m_vertexFormat; }

protected:
    virtual bool CreateBuffer(int vertexFormat, int capacity) = 0;
    // Draws the pending batch from the ring.
    virtual bool RenderPrepairedVertexes() = 0;
    // Locks bytes of the ring at the byte offset for writing, discarding the ring first when asked;
    // null when the lock fails.
    virtual void* LockRange(int offset, int bytes, bool discard) = 0;
    virtual bool UnlockRange() = 0;

    int m_pendingType = 0;
    IndexBuffer* m_indexBuffer = nullptr;
    int m_vertexFormat = 0;
    int m_stride = 0;
    int m_size = 0;
    int m_capacity = 0;
    int m_writePosition = 0;
    int m_pendingCount = 0;
    int m_pendingIndexCount = 0;
    int m_startVertex = 0;
    int m_startIndex = 0;

private:
    // True when count vertices fit into the ring.
    bool Holds(int count) const;
    // Moves the write position to the start of a ring to be discarded when bytes more do not fit
    // behind it, drawing what is pending first.
    void MakeRoom(int bytes);
    // Copies bytes into the ring at the byte offset, discarding the ring first when asked.
    bool FillBuffer(const void* source, int offset, int bytes, bool discard);
    // Copies the pending batch's vertices into the ring at the offset and draws them; the next
    // batch starts behind them.
    bool FillAndDraw(const void* source, int offset, int bytes);

    // The pending batch's vertices, copied into the ring when it is drawn.
    std::vector<uint8_t> m_staged;
    // The next copy discards the ring (it wrapped).
    bool m_discardOnFill = false;
};
