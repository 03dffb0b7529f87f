#include "engine/render/DynamicVertexBuffer.h"

#include "engine/render/IndexBuffer.h"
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
    return count >= 0 && static_cast<int64_t>(m_stride) * count <= m_size;
}

void DynamicVertexBuffer::Stage(int primitiveType, const void* vertices, int count)
{
    const int bytes = m_stride * count;
    if (m_writePosition + bytes > m_size)
    {
        Flush();
        m_writePosition = 0;
        m_startVertex = 0;
        m_discardOnFill = true;
    }
    m_pendingType = primitiveType;
    const size_t at = m_staged.size();
    m_staged.resize(at + static_cast<size_t>(bytes));
    if (vertices != nullptr && bytes > 0)
        std::memcpy(m_staged.data() + at, vertices, static_cast<size_t>(bytes));
    m_writePosition += bytes;
    m_pendingCount += count;
}

bool DynamicVertexBuffer::Append(int primitiveType, const void* vertices, int count)
{
    if (!Holds(count))
        return false;
    if (m_pendingCount > 0 && (primitiveType != m_pendingType || m_pendingIndexCount > 0))
        Flush();
    Stage(primitiveType, vertices, count);
    return true;
}

bool DynamicVertexBuffer::AppendIndexed(int primitiveType, const void* vertices, int count,
                                        IndexBuffer* indexBuffer, int indexCount)
{
    const int available = indexBuffer != nullptr ? indexBuffer->GetIndexCount() : 0;
    if (!Holds(count) || indexCount < 0 || indexCount > available)
        return false;
    const bool joins = m_pendingIndexCount > 0 && primitiveType == m_pendingType &&
                       indexBuffer == m_indexBuffer &&
                       m_startIndex + m_pendingIndexCount + indexCount <= available;
    if (m_pendingCount > 0 && !joins)
        Flush();
    Stage(primitiveType, vertices, count);
    m_indexBuffer = indexBuffer;
    m_pendingIndexCount += indexCount;
    return true;
}

bool DynamicVertexBuffer::Flush()
{
    if (m_pendingCount <= 0)
        return false;
    const int bytes = static_cast<int>(m_staged.size());
    const bool drawn = FillBuffer(m_staged.data(), m_writePosition - bytes, bytes, m_discardOnFill) &&
                       RenderPrepairedVertexes();
    m_staged.clear();
    m_discardOnFill = false;
    m_startVertex += m_pendingCount;
    m_pendingCount = 0;
    m_pendingIndexCount = 0;
    m_indexBuffer = nullptr;
    m_startIndex = 0;
    m_pendingType = 0;
    return drawn;
}

bool DynamicVertexBuffer::Draw(int primitiveType, const void* vertices, int count, IndexBuffer* indexBuffer,
                               int indexCount, int startIndex)
{
    if (!Holds(count))
        return false;
    Flush();
    Stage(primitiveType, vertices, count);
    m_indexBuffer = indexBuffer;
    m_pendingIndexCount = indexCount;
    m_startIndex = startIndex;
    return Flush();
}
