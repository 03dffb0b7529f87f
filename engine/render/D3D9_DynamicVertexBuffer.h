#pragma once
// The dynamic vertex ring on Direct3D 9: appended with no-overwrite locks,
// discarded when it wraps.

#include "engine/render/DynamicVertexBuffer.h"
#include "platform/d3d9/D3D9.h"

class RenderDevice;

class D3D9_DynamicVertexBuffer final : public DynamicVertexBuffer
{
public:
    // The render device binds the index buffers of indexed draws.
    D3D9_DynamicVertexBuffer(IDirect3DDevice9* device, RenderDevice* renderDevice);
    ~D3D9_DynamicVertexBuffer() override;

protected:
    bool CreateBuffer(int vertexFormat, int capacity) override;
    bool RenderPrepairedVertexes() override;
    void* LockRange(int offset, int bytes, bool discard) override;
    bool UnlockRange() override;

private:
    IDirect3DDevice9* m_device;
    RenderDevice* m_renderDevice;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
    DWORD m_fvf = 0;
};
