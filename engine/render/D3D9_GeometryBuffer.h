/*
 * Keeps the device and buffer flags given at construction so that CreateBuffers can pass them to
 * each buffer it makes.
 */
#pragma once
// A geometry buffer whose vertex and index buffers live on Direct3D 9.

#include "engine/render/D3D9_VertexBuffer.h"
#include "engine/render/GeometryBuffer.h"

class D3D9_GeometryBuffer final : public GeometryBuffer
{
public:
    D3D9_GeometryBuffer(IDirect3DDevice9* device, const D3D9_BufferFlags& flags);

protected:
    bool CreateBuffers(int vertexFormat, int primitiveType, int vertexCount, int stride, int indexCount,
                       bool use32Bit) override;

private:
    // Stored without adding a reference, so the device must outlive its use here.
    IDirect3DDevice9* m_device;
    D3DPRIMITIVETYPE m_d3dPrimitiveType = static_cast<D3DPRIMITIVETYPE>(0);
    D3D9_BufferFlags m_flags;
};
