#pragma once
// A static vertex buffer on Direct3D 9. Read locks see what was written: the
// device keeps a copy of every buffer.

#include "engine/render/VertexBuffer.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

// The creation flags of the static buffers, fixed when the kernel makes them.
struct D3D9_BufferFlags
{
    bool dynamic = false;
    bool softwareProcessing = false;
    bool writeOnly = false;
    bool systemMemory = false;

    // The Direct3D usage bits of these flags.
    DWORD Usage() const;
    // The pool the buffers are made in: system memory when asked, default for dynamic, else managed.
    D3DPOOL Pool() const;
    // The Direct3D lock flags for one of the lock modes.
    DWORD LockFlags(int mode) const;
};

// Locks `count` elements of `elementSize` bytes from `first` in a buffer of `total` elements (the
// whole buffer when that is all of it) and stores the pointer in `data`; false when the range is
// negative or too large or the device refuses (the caller logs).
bool LockD3D9Buffer(D3D9Buffer* buffer, DWORD flags, int64_t elementSize, int first, int count, int total,
                    void** data);
// Unlocks; after a write, preloads a managed buffer. False when the device refuses (the caller logs).
bool UnlockD3D9Buffer(D3D9Buffer* buffer, int mode);

// Makes a vertex buffer of `count` vertices in the format with the usage and pool, and on success
// puts it in place of `buffer` (releasing the old one) and its FVF code in `fvf`; false when the
// count or size is out of range or the device refuses, leaving both as they were (the caller logs).
bool ReplaceD3D9VertexBuffer(IDirect3DDevice9* device, int vertexFormat, int count, DWORD usage, D3DPOOL pool,
                             IDirect3DVertexBuffer9*& buffer, DWORD& fvf);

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
    D3D9_BufferFlags m_flags;
};
