/*
 * Creates the buffers through the subclass's CreateBuffers, then derives the primitive count and
 * the default draw range from what was made.
 */
#include "engine/render/GeometryBuffer.h"

#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"

// Defined here because the unique_ptr members need the complete buffer types.
GeometryBuffer::GeometryBuffer() = default;

GeometryBuffer::~GeometryBuffer()
{
    m_indexBuffer.reset();
    m_vertexBuffer.reset();
}

bool GeometryBuffer::Create(int vertexFormat, int primitiveType, int vertexCount, int indexCount)
{
    // On failure the primitive type, count and range keep their earlier values.
    if (!CreateBuffers(vertexFormat, primitiveType, vertexCount, GetVertexFormatStride(vertexFormat),
                       indexCount, false))
        return false;
    m_primitiveType = primitiveType;
    // Without indices the vertices are consumed in order, so their count stands in; 36 indices
    // over 24 vertices count as 36.
    m_primitiveCount = static_cast<int>(PrimitiveCountFromIndices(
        primitiveType, static_cast<uint32_t>(indexCount > 0 ? indexCount : vertexCount)));
    GetDrawRange(m_range);
    return true;
}

bool GeometryBuffer::GetDrawRange(DrawRange& range) const
{
    range.primitiveType = m_primitiveType;
    range.primitiveCount = m_primitiveCount;
    range.vertexCount = m_vertexBuffer ? m_vertexBuffer->GetVertexCount() : 0;
    range.startVertex = 0;
    range.startIndex = 0;
    return m_vertexBuffer != nullptr;
}
