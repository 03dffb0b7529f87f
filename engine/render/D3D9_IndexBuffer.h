#pragma once
// An index buffer on Direct3D 9, locked like the vertex buffer.

#include "engine/render/D3D9_VertexBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "platform/d3d9/D3D9.h"

class D3D9_IndexBuffer final : public IndexBuffer
{
public:
    D3D9_IndexBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags);
    // Releases the buffer and makes the device forget it was bound.
    ~D3D9_IndexBuffer() override;

    bool Lock(int mode, int first, int count) override;
    bool Unlock() override;

    IDirect3DIndexBuffer9* GetD3DBuffer() const { return m_buffer; }

protected:
    bool CreateIndexBuffer(int indexCount, bool use32Bit) override;

private:
    IDirect3DDevice9* m_device;
    IDirect3DIndexBuffer9* m_buffer = nullptr;
    D3D9_BufferFlags m_flags;
};
