/*
 * Supplies the Direct3D side of the vertex ring: creating the buffer, locking byte ranges of it
 * and drawing the range described by the m_pending members. A buffer must have been created before
 * a range can be locked. The draw takes the indexed path when m_pendingIndexCount is positive and
 * otherwise uses the vertices in order.
 */
#include "engine/render/D3D9_DynamicVertexBuffer.h"

#include "core/Log.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/D3D9_VertexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTypes.h"


D3D9_DynamicVertexBuffer::D3D9_DynamicVertexBuffer(IDirect3DDevice9* device, RenderDevice* renderDevice)
    : m_device(device), m_renderDevice(renderDevice)
{
}

D3D9_DynamicVertexBuffer::~D3D9_DynamicVertexBuffer()
{
    if (m_buffer)
        m_buffer->Release();
}

bool D3D9_DynamicVertexBuffer::CreateBuffer(int vertexFormat, int capacity)
{
    // Direct3D 9 does not allow dynamic usage in the managed pool, hence the default pool; buffers
    // there must be released before the device can be reset.
    if (!ReplaceD3D9VertexBuffer(m_device, vertexFormat, capacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                 D3DPOOL_DEFAULT, m_buffer, m_fvf))
    {
        LogError("D3D9_DynamicVertexBuffer::CreateBuffer: CreateVertexBuffer error.\n");
        return false;
    }
    return true;
}

void* D3D9_DynamicVertexBuffer::LockRange(int offset, int bytes, bool discard)
{
    void* data = nullptr;
    // Neither flag waits for the GPU: discard gives fresh memory, while no-overwrite is the
    // caller's promise to leave alone vertices that earlier draws may still be reading. Offset and
    // size are in bytes, not vertices.
    if (!m_buffer || FAILED(m_buffer->Lock(static_cast<UINT>(offset), static_cast<UINT>(bytes), &data,
                                           discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
    {
        LogError("D3D9_DynamicVertexBuffer::FillBuffer: cant lock vertex_buffer\n");
        return nullptr;
    }
    return data;
}

bool D3D9_DynamicVertexBuffer::UnlockRange()
{
    if (!m_buffer || FAILED(m_buffer->Unlock()))
    {
        LogError("D3D9_DynamicVertexBuffer::FillBuffer: cant unlock vertex_buffer\n");
        return false;
    }
    return true;
}

bool D3D9_DynamicVertexBuffer::RenderPrepairedVertexes()
{
    // With nothing pending the result is false, as for a failed draw, but no error is logged.
    if (m_pendingCount <= 0)
        return false;
    if (FAILED(m_device->SetStreamSource(0, m_buffer, 0, static_cast<UINT>(m_stride))))
    {
        LogError(
            "D3D9_DynamicVertexBuffer::RenderPrepairedVertexes(): SetStreamSource error - cant set stream "
            "source.\n");
        return false;
    }
    if (FAILED(m_device->SetFVF(m_fvf)))
    {
        LogError(
            "D3D9_DynamicVertexBuffer::RenderPrepairedVertexes(): SetFVF error - cant set vertex format.\n");
        return false;
    }
    const auto type = static_cast<D3DPRIMITIVETYPE>(m_pendingType);
    if (m_pendingIndexCount > 0)
    {
        // Binding through the render device keeps its memory of the bound index buffer in step
        // with the device. Only indexed draws need m_renderDevice.
        if (!m_renderDevice || !m_renderDevice->SetIndexBuffer(m_indexBuffer))
        {
            LogError(
                "D3D9_DynamicVertexBuffer::RenderPrepairedVertexes: SetIndexBuffer error - cant set index "
                "buffer.\n");
            return false;
        }
        // Direct3D adds m_startVertex to each index, so the indices count from the first pending
        // vertex, wherever in the ring it landed.
        if (FAILED(m_device->DrawIndexedPrimitive(
                type, m_startVertex, 0, static_cast<UINT>(m_pendingCount), static_cast<UINT>(m_startIndex),
                PrimitiveCountFromIndices(m_pendingType, static_cast<uint32_t>(m_pendingIndexCount)))))
        {
            LogError("D3D9_DynamicVertexBuffer::RenderPrepairedVertexes: DrawIndexedPrimitive error.\n");
            return false;
        }
        return true;
    }
    if (FAILED(m_device->DrawPrimitive(
            type, static_cast<UINT>(m_startVertex),
            PrimitiveCountFromIndices(m_pendingType, static_cast<uint32_t>(m_pendingCount)))))
    {
        LogError("D3D9_DynamicVertexBuffer::RenderPrepairedVertexes: DrawPrimitive error.\n");
        return false;
    }
    return true;
}
