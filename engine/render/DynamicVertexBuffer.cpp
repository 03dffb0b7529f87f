#include "engine/render/DynamicVertexBuffer.h"

#include "engine/render/RenderTypes.h"

#include <cstdint>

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

bool DynamicVertexBuffer::Append(int primitiveType, const void* vertices, int count)
{
    const int64_t bytes = static_cast<int64_t>(m_stride) * count;
    if (count < 0 || bytes > m_size)
        return false;
    const bool wrap = m_writePosition + bytes > m_size;
    if (m_pendingCount > 0 && (primitiveType != m_pendingType || m_indexBuffer || wrap))
        Flush();
    m_pendingType = primitiveType;
    if (wrap)
    {
        m_writePosition = 0;
        m_startVertex = 0;
    }
    if (!FillBuffer(vertices, m_writePosition, static_cast<int>(bytes), wrap))
        return false;
    m_writePosition += static_cast<int>(bytes);
    m_pendingCount += count;
    return true;
}

bool DynamicVertexBuffer::Flush()
{
    if (m_pendingCount <= 0)
        return false;
    const bool drawn = RenderPrepairedVertexes();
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
    Flush();
    if (!Append(primitiveType, vertices, count))
        return false;
    m_indexBuffer = indexBuffer;
    m_pendingIndexCount = indexCount;
    m_startIndex = startIndex;
    return Flush();
}
