#include "engine/render/D3D9_VertexBuffer.h"

#include "core/Log.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/RenderTypes.h"

DWORD D3D9_BufferFlags::Usage() const
{
    return (dynamic ? D3DUSAGE_DYNAMIC : 0) | (softwareProcessing ? D3DUSAGE_SOFTWAREPROCESSING : 0) |
           (writeOnly ? D3DUSAGE_WRITEONLY : 0);
}

D3DPOOL D3D9_BufferFlags::Pool() const
{
    if (systemMemory)
        return D3DPOOL_SYSTEMMEM;
    return dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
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
    const int64_t bytes = static_cast<int64_t>(GetVertexFormatStride(vertexFormat)) * vertexCount;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (vertexCount <= 0 || bytes <= 0 || bytes > UINT32_MAX ||
        FAILED(m_device->CreateVertexBuffer(static_cast<UINT>(bytes), m_flags.Usage(),
                                            VertexFormatToFVF(vertexFormat), m_flags.Pool(), &buffer,
                                            nullptr)))
    {
        LogError("D3D9_VertexBuffer::CreateVertexBuffer: CreateVertexBuffer error.\n");
        return false;
    }
    if (m_buffer)
        m_buffer->Release();
    m_buffer = buffer;
    m_fvf = VertexFormatToFVF(vertexFormat);
    m_pool = m_flags.Pool();
    m_usage = m_flags.Usage();
    return true;
}

bool D3D9_VertexBuffer::Lock(int mode, int first, int count)
{
    const int64_t offset = static_cast<int64_t>(m_stride) * first;
    int64_t length = static_cast<int64_t>(m_stride) * count;
    if (offset == 0 && count == m_vertexCount)
        length = 0;
    DWORD flags = 0;
    if (mode == LOCK_READONLY)
        flags = D3DLOCK_READONLY | (m_flags.dynamic ? D3DLOCK_NOOVERWRITE : 0);
    else if (mode == LOCK_DISCARD && m_flags.dynamic)
        flags = D3DLOCK_DISCARD;
    void* data = nullptr;
    if (!m_buffer || first < 0 || count < 0 ||
        FAILED(m_buffer->Lock(static_cast<UINT>(offset), static_cast<UINT>(length), &data, flags)))
    {
        LogError("D3D9_VertexBuffer::Lock: cant lock vertex_buffer\n");
        return false;
    }
    m_lockMode = mode;
    m_lockedData = data;
    m_lockedCount = count;
    return true;
}

bool D3D9_VertexBuffer::Unlock()
{
    if (m_lockMode == 0)
        return false;
    if (FAILED(m_buffer->Unlock()))
    {
        LogError("D3D9_VertexBuffer::Unlock: cant unlock vertex_buffer\n");
        return false;
    }
    if (m_lockMode != LOCK_READONLY && m_pool == D3DPOOL_MANAGED)
        m_buffer->PreLoad();
    m_lockMode = 0;
    m_lockedData = nullptr;
    m_lockedCount = 0;
    return true;
}
