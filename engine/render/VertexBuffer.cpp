/*
 * Makes the device buffer first and records its format, stride and count only on success; a
 * failure returns before that.
 */
#include "engine/render/VertexBuffer.h"

#include "engine/render/RenderTypes.h"

bool VertexBuffer::Create(int vertexFormat, int vertexCount)
{
    if (!CreateVertexBuffer(vertexFormat, vertexCount))
        return false;
    m_vertexFormat = vertexFormat;
    m_stride = GetVertexFormatStride(vertexFormat);
    m_vertexCount = vertexCount;
    m_lockMode = 0;
    m_lockedData = nullptr;
    m_lockedCount = 0;
    return true;
}
