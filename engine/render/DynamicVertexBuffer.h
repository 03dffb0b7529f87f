#pragma once
// A ring of vertices refilled every frame and drawn in batches: consecutive
// appends of one primitive type become one draw, and the ring is discarded only
// when it wraps, so writes never wait for the hardware.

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
    // changes, an index buffer waits or the ring wraps; false when the batch is larger
    // than the ring or the copy fails.
    bool Append(int primitiveType, const void* vertices, int count);
    // Draws the pending batch; false when nothing is pending or the draw fails.
    bool Flush();
    // Flushes, appends and draws the vertices at once with the given indices; false when
    // nothing could be drawn.
    bool Draw(int primitiveType, const void* vertices, int count, IndexBuffer* indexBuffer, int indexCount,
              int startIndex);

    int GetPendingType() const { return m_pendingType; }
    int GetPendingCount() const { return m_pendingCount; }
    int GetStartVertex() const { return m_startVertex; }
    int GetWritePosition() const { return m_writePosition; }
    int GetCapacity() const { return m_capacity; }
    int GetVertexFormat() const { return m_vertexFormat; }

protected:
    virtual bool CreateBuffer(int vertexFormat, int capacity) = 0;
    // Draws the pending batch from the ring.
    virtual bool RenderPrepairedVertexes() = 0;
    // Copies bytes into the ring at the byte offset, discarding the ring first when asked.
    virtual bool FillBuffer(const void* source, int offset, int bytes, bool discard) = 0;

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
};
