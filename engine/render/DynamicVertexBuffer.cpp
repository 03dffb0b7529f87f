/*
 * Streams short-lived vertices through one buffer used as a ring, drawing them in batches. Append
 * gathers vertices in memory until the primitive type changes, room runs out or another call
 * flushes them; Draw sends its vertices at once; Lock, Unlock and DrawWritten let the caller write
 * in place and draw later. All share one write position, and with nothing pending the start vertex
 * matches it. Derived classes supply the locking and the drawing.
 */
#include "engine/render/DynamicVertexBuffer.h"

#include "engine/render/RenderTypes.h"

#include <cstring>

bool DynamicVertexBuffer::Create(int vertexFormat, int capacity)
{
    if (!CreateBuffer(vertexFormat, capacity))
        return false;
    m_vertexFormat = vertexFormat;
    m_stride = GetVertexFormatStride(vertexFormat);
    m_capacity = capacity;
    m_size = m_stride * capacity;
    return true;
}

bool DynamicVertexBuffer::Holds(int count) const
{
    // The product is taken in 64 bits, so a huge count cannot wrap and seem to fit.
    return count >= 0 && static_cast<int64_t>(m_stride) * count <= m_size;
}

void DynamicVertexBuffer::MakeRoom(int bytes)
{
    // In a 1000-byte buffer at position 900, 100 more bytes still fit, while 200 restart at 0.
    if (m_writePosition + bytes <= m_size)
        return;
    // Must precede the reset, because Flush finds the staged vertices' place by counting back from
    // the write position.
    Flush();
    m_writePosition = 0;
    m_startVertex = 0;
    // The next fill or lock asks for fresh storage, since earlier draws may still be reading the
    // old contents.
    m_discardOnFill = true;
}

bool DynamicVertexBuffer::Append(int primitiveType, const void* vertices, int count)
{
    if (!Holds(count))
        return false;
    // One draw call takes one primitive type, so a change closes the batch.
    if (m_pendingCount > 0 && primitiveType != m_pendingType)
        Flush();
    const int bytes = m_stride * count;
    MakeRoom(bytes);
    m_pendingType = primitiveType;
    const size_t at = m_staged.size();
    m_staged.resize(at + static_cast<size_t>(bytes));
    if (vertices != nullptr && bytes > 0)
        std::memcpy(m_staged.data() + at, vertices, static_cast<size_t>(bytes));
    m_writePosition += bytes;
    m_pendingCount += count;
    return true;
}

bool DynamicVertexBuffer::FillBuffer(const void* source, int offset, int bytes, bool discard)
{
    void* data = LockRange(offset, bytes, discard);
    if (data == nullptr)
        return false;
    if (source != nullptr && bytes > 0)
        std::memcpy(data, source, static_cast<size_t>(bytes));
    return UnlockRange();
}

bool DynamicVertexBuffer::FillAndDraw(const void* source, int offset, int bytes)
{
    // The pending fields must be set beforehand, as the derived draw takes no arguments.
    const bool drawn = FillBuffer(source, offset, bytes, m_discardOnFill) && RenderPrepairedVertexes();
    m_discardOnFill = false;
    // Advances even after a failed draw, keeping step with the write position; the batch is
    // dropped, not retried.
    m_startVertex += m_pendingCount;
    m_pendingCount = 0;
    m_pendingIndexCount = 0;
    m_indexBuffer = nullptr;
    m_startIndex = 0;
    m_pendingType = 0;
    return drawn;
}

bool DynamicVertexBuffer::Flush()
{
    if (m_pendingCount <= 0)
        return false;
    const int bytes = static_cast<int>(m_staged.size());
    // Append has already moved the write position past the staged bytes, so their start lies that
    // many bytes back.
    const bool drawn = FillAndDraw(m_staged.data(), m_writePosition - bytes, bytes);
    m_staged.clear();
    return drawn;
}

bool DynamicVertexBuffer::Draw(int primitiveType, const void* vertices, int count, IndexBuffer* indexBuffer,
                               int indexCount, int startIndex)
{
    if (!Holds(count))
        return false;
    // Earlier appended vertices are drawn first to keep the order, even when this call has a count
    // of 0.
    Flush();
    if (count == 0)
        return false;
    const int bytes = m_stride * count;
    MakeRoom(bytes);
    m_pendingType = primitiveType;
    m_pendingCount = count;
    m_indexBuffer = indexBuffer;
    m_pendingIndexCount = indexCount;
    m_startIndex = startIndex;
    m_writePosition += bytes;
    return FillAndDraw(vertices, m_writePosition - bytes, bytes);
}

void* DynamicVertexBuffer::Lock(int count, int& firstVertex)
{
    if (count <= 0 || !Holds(count))
        return nullptr;
    Flush();
    const int bytes = m_stride * count;
    MakeRoom(bytes);
    void* data = LockRange(m_writePosition, bytes, m_discardOnFill);
    if (data == nullptr)
        return nullptr;
    m_discardOnFill = false;
    // The vertex index to hand to DrawWritten later. It stays valid until the buffer wraps and its
    // contents are discarded.
    firstVertex = m_writePosition / m_stride;
    m_writePosition += bytes;
    m_startVertex = m_writePosition / m_stride;
    return data;
}

bool DynamicVertexBuffer::Unlock()
{
    return UnlockRange();
}

bool DynamicVertexBuffer::DrawWritten(int primitiveType, int firstVertex, int count, IndexBuffer* indexBuffer,
                                      int indexCount)
{
    if (count <= 0)
        return false;
    Flush();
    m_pendingType = primitiveType;
    m_startVertex = firstVertex;
    m_pendingCount = count;
    m_indexBuffer = indexBuffer;
    m_pendingIndexCount = indexCount;
    m_startIndex = 0;
    const bool drawn = RenderPrepairedVertexes();
    // The draw may have pointed at older vertices, so the start returns to the write position for
    // the next batch.
    m_startVertex = m_writePosition / m_stride;
    m_pendingCount = 0;
    m_pendingIndexCount = 0;
    m_indexBuffer = nullptr;
    m_pendingType = 0;
    return drawn;
}
