#pragma once
// A static vertex buffer on Direct3D 9. Read locks see what was written: the
// device keeps a copy of every buffer.

#include "engine/render/VertexBuffer.h"
#include "platform/d3d9/D3D9.h"

// The creation flags of the static buffers, fixed when the kernel makes them.
struct D3D9_BufferFlags
{
    bool dynamic = false;
    bool softwareProcessing = false;
    bool writeOnly = false;
    bool systemMemory = false;

    DWORD Usage() const;
    D3DPOOL Pool() const;
};

class D3D9_VertexBuffer final : public VertexBuffer
{
public:
    D3D9_VertexBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags);
    ~D3D9_VertexBuffer() override;

    bool Lock(int mode, int first, int count) override;
    bool Unlock() override;

    IDirect3DVertexBuffer9* GetD3DBuffer() const { return m_buffer; }
    DWORD GetFVF() const { return m_fvf; }

protected:
    bool CreateVertexBuffer(int vertexFormat, int vertexCount) override;

private:
    IDirect3DDevice9* m_device;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
    DWORD m_fvf = 0;
    D3DPOOL m_pool = D3DPOOL_FORCE_DWORD;
    DWORD m_usage = 0;
    D3D9_BufferFlags m_flags;
};
