/*
 * Creates, locks and releases a Direct3D 9 index buffer. Lock records the mode, pointer and count,
 * and Unlock clears them.
 */
#include "engine/render/D3D9_IndexBuffer.h"

#include "core/Log.h"
#include "engine/render/D3D9_RenderDevice.h"
#include "engine/render/RenderTypes.h"

D3D9_IndexBuffer::D3D9_IndexBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags)
    : m_device(device), m_flags(flags)
{
}

D3D9_IndexBuffer::~D3D9_IndexBuffer()
{
    // The render device remembers this object's address; a later index buffer allocated at the
    // same address would otherwise pass for already bound.
    D3D9_RenderDevice::ForgetIndexBuffer(this);
    if (m_buffer)
        m_buffer->Release();
}

bool D3D9_IndexBuffer::CreateIndexBuffer(int indexCount, bool use32Bit)
{
    // Computed in 64 bits so that the check below sees the true size: 1,500,000,000 32-bit indices
    // need 6,000,000,000 bytes and are refused.
    const int64_t bytes = static_cast<int64_t>(indexCount) * (use32Bit ? 4 : 2);
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (indexCount <= 0 || bytes > UINT32_MAX ||
        FAILED(m_device->CreateIndexBuffer(static_cast<UINT>(bytes), m_flags.Usage(),
                                           use32Bit ? D3DFMT_INDEX32 : D3DFMT_INDEX16, m_flags.Pool(),
                                           &buffer, nullptr)))
    {
        LogError("D3D9_IndexBuffer::CreateIndexBuffer: CreateIndexBuffer error.\n");
        return false;
    }
    // The old buffer goes only once the new one exists, so a failure leaves it usable. This object
    // keeps its address, so without forgetting it SetIndexBuffer would skip binding the new
    // buffer.
    if (m_buffer)
    {
        D3D9_RenderDevice::ForgetIndexBuffer(this);
        m_buffer->Release();
    }
    m_buffer = buffer;
    return true;
}

bool D3D9_IndexBuffer::Lock(int mode, int first, int count)
{
    void* data = nullptr;
    if (!m_buffer ||
        !LockD3D9Buffer(m_buffer, m_flags.LockFlags(mode), m_indexSize, first, count, m_indexCount, &data))
    {
        LogError("D3D9_IndexBuffer::Lock: cant lock index_buffer\n");
        return false;
    }
    m_lockMode = mode;
    m_lockedData = data;
    m_lockedCount = count;
    return true;
}

bool D3D9_IndexBuffer::Unlock()
{
    if (m_lockMode == 0)
        return false;
    if (!UnlockD3D9Buffer(m_buffer, m_lockMode))
    {
        LogError("D3D9_IndexBuffer::Unlock: cant unlock index_buffer\n");
        return false;
    }
    m_lockMode = 0;
    m_lockedData = nullptr;
    m_lockedCount = 0;
    return true;
}
