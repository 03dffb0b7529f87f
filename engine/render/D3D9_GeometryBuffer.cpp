/*
 * Creates the vertex buffer and, for a positive index count, an index buffer, both on the same
 * device and with the same flags.
 */
#include "engine/render/D3D9_GeometryBuffer.h"

#include "engine/render/D3D9_IndexBuffer.h"

D3D9_GeometryBuffer::D3D9_GeometryBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags)
    : m_device(device), m_flags(flags)
{
}

bool D3D9_GeometryBuffer::CreateBuffers(int vertexFormat, int primitiveType, int vertexCount, int,
                                        int indexCount, bool use32Bit)
{
    // The vertex buffer takes the stride of its format.
    m_vertexBuffer = std::make_unique<D3D9_VertexBuffer>(m_device, m_flags);
    bool created = m_vertexBuffer->Create(vertexFormat, vertexCount);
    m_d3dPrimitiveType = static_cast<D3DPRIMITIVETYPE>(primitiveType);
    if (indexCount > 0)
    {
        m_indexBuffer = std::make_unique<D3D9_IndexBuffer>(m_device, m_flags);
        // Create stands first so that it runs even after the vertex buffer failed; the result is
        // true only when both succeeded.
        created = m_indexBuffer->Create(indexCount, use32Bit) && created;
    }
    return created;
}
