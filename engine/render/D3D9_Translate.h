#pragma once
// The translations between the engine's codes and Direct3D 9's values, shared by
// the kernel, the device, the buffers and the textures.

#include "platform/d3d9/D3D9.h"

// The Direct3D format of a pixel-format code; D3DFMT_UNKNOWN for any other code.
D3DFORMAT PixelFormatToD3D(int code);
// The pixel-format code of a Direct3D format; -1 for any other format.
int PixelFormatFromD3D(D3DFORMAT format);
// The flexible vertex format of a vertex format 0-5; 0 for any other.
DWORD VertexFormatToFVF(int vertexFormat);

// Each value set's Direct3D value for a code; the first entry of the set for a code out of range.
DWORD FillModeToD3D(int code);
DWORD ShadeModeToD3D(int code);
DWORD CullModeToD3D(int code);
DWORD ZBufferModeToD3D(int code);
DWORD CompareFuncToD3D(int code);
DWORD BlendFactorToD3D(int code);
DWORD FogModeToD3D(int code);
DWORD StencilOpToD3D(int code);
DWORD MaterialSourceToD3D(int code);
DWORD TextureAddressToD3D(int code);
DWORD TextureFilterToD3D(int code);
DWORD TextureOpToD3D(int code);
DWORD TextureArgToD3D(int code);
DWORD TexCoordGenToD3D(int code);
