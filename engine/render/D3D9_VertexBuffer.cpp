/*
 * Creates, locks and unlocks static vertex buffers, with helpers that take the flags, device and
 * buffer from their caller. D3D9_BufferFlags decides usage, pool and lock flags together, since
 * Direct3D accepts only certain combinations. D3D9_VertexBuffer adds the logging and keeps the
 * lock state that Unlock needs to tell a read from a write.
 */
#include "engine/render/D3D9_VertexBuffer.h"

#include "core/Log.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/RenderTypes.h"

DWORD D3D9_BufferFlags::Usage() const
{
    return (dynamic ? D3DUSAGE_DYNAMIC : 0) | (softwareProcessing ? D3DUSAGE_SOFTWAREPROCESSING : 0) |
           (writeOnly ? D3DUSAGE_WRITEONLY : 0);
}

// System memory wins over dynamic. Dynamic buffers cannot be managed in Direct3D 9, so they go to
// the default pool, whose resources must be released before a device reset.
D3DPOOL D3D9_BufferFlags::Pool() const
{
    if (systemMemory)
        return D3DPOOL_SYSTEMMEM;
    return dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

DWORD D3D9_BufferFlags::LockFlags(int mode) const
{
    if (mode == LOCK_READONLY)
        return D3DLOCK_READONLY | (dynamic ? D3DLOCK_NOOVERWRITE : 0);
    // Discard is valid only on dynamic buffers; for a static one the request falls through to an
    // ordinary lock.
    if (mode == LOCK_DISCARD && dynamic)
        return D3DLOCK_DISCARD;
    return 0;
}

bool LockD3D9Buffer(D3D9Buffer* buffer, DWORD flags, int64_t elementSize, int first, int count, int total,
                    void** data)
{
    // Computed in 64 bits so the range check sees the true values. With 24-byte elements, first 10
    // and count 5 give offset 240 and length 120.
    const int64_t offset = elementSize * first;
    // Offset 0 with length 0 is Direct3D's form for the whole buffer.
    const int64_t length = (offset == 0 && count == total) ? 0 : elementSize * count;
    // A range past 32 bits would wrap into a different, valid-looking one.
    return first >= 0 && count >= 0 && offset + length <= UINT32_MAX &&
           !FAILED(buffer->Lock(static_cast<UINT>(offset), static_cast<UINT>(length), data, flags));
}

bool UnlockD3D9Buffer(D3D9Buffer* buffer, int mode)
{
    if (FAILED(buffer->Unlock()))
        return false;
    // Only managed buffers have a separate device copy to bring up to date, and a read changes
    // nothing.
    if (mode != LOCK_READONLY && buffer->GetPool() == D3DPOOL_MANAGED)
        buffer->PreLoad();
    return true;
}

bool ReplaceD3D9VertexBuffer(IDirect3DDevice9* device, int vertexFormat, int count, DWORD usage, D3DPOOL pool,
                             IDirect3DVertexBuffer9*& buffer, DWORD& fvf)
{
    const int64_t bytes = static_cast<int64_t>(GetVertexFormatStride(vertexFormat)) * count;
    IDirect3DVertexBuffer9* made = nullptr;
    // A stride of 0 is caught here too, as it makes the byte count 0.
    if (count <= 0 || bytes <= 0 || bytes > UINT32_MAX ||
        FAILED(device->CreateVertexBuffer(static_cast<UINT>(bytes), usage, VertexFormatToFVF(vertexFormat),
                                          pool, &made, nullptr)))
        return false;
    // The old buffer is released only once the new one exists, so a failure keeps the old one
    // usable.
    if (buffer)
        buffer->Release();
    buffer = made;
    fvf = VertexFormatToFVF(vertexFormat);
    return true;
}

D3D9_VertexBuffer::D3D9_VertexBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags)
    : m_device(device), m_flags(flags)
{
}

D3D9_VertexBuffer::~D3D9_VertexBuffer()
{
    if (m_buffer)
        m_buffer->Release();
}

bool D3D9_VertexBuffer::CreateVertexBuffer(int vertexFormat, int vertexCount)
{
    if (!ReplaceD3D9VertexBuffer(m_device, vertexFormat, vertexCount, m_flags.Usage(), m_flags.Pool(),
                                 m_buffer, m_fvf))
    {
        LogError("D3D9_VertexBuffer::CreateVertexBuffer: CreateVertexBuffer error.\n");
        return false;
    }
    return true;
}

bool D3D9_VertexBuffer::Lock(int mode, int first, int count)
{
    void* data = nullptr;
    if (!m_buffer ||
        !LockD3D9Buffer(m_buffer, m_flags.LockFlags(mode), m_stride, first, count, m_vertexCount, &data))
    {
        LogError("D3D9_VertexBuffer::Lock: cant lock vertex_buffer\n");
        return false;
    }
    // Recorded only after success. Unlock passes this mode on to decide about the preload.
    m_lockMode = mode;
    m_lockedData = data;
    m_lockedCount = count;
    return true;
}

bool D3D9_VertexBuffer::Unlock()
{
    if (m_lockMode == 0)
        return false;
    // On failure the lock state is kept, so Unlock may be called again.
    if (!UnlockD3D9Buffer(m_buffer, m_lockMode))
    {
        LogError("D3D9_VertexBuffer::Unlock: cant unlock vertex_buffer\n");
        return false;
    }
    m_lockMode = 0;
    m_lockedData = nullptr;
    m_lockedCount = 0;
    return true;
}
