#pragma once
// What the files of DeviceGL share: the GL declarations (with the extension prototypes) and
// the conversions more than one of them needs. Internal to platform/d3d9.

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/GLTime.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace DeviceGLShared
{
inline float FloatFromBits(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void ColorToFloats(D3DCOLOR color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

// The byte offsets of a flexible vertex format's components; -1 where absent.
struct VertexLayout
{
    int position = 0, positionSize = 3, normal = -1, diffuse = -1, texCoord0 = -1, texCoordSets = 0, size = 0;
};

inline VertexLayout LayoutOf(DWORD fvf)
{
    VertexLayout layout;
    int offset = 0;
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW)
    {
        layout.positionSize = 4;
        offset = 16;
    }
    else
        offset = 12;
    if (fvf & D3DFVF_NORMAL)
    {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE)
    {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    layout.texCoordSets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (layout.texCoordSets > 0)
        layout.texCoord0 = offset;
    offset += 8 * layout.texCoordSets;
    layout.size = offset;
    return layout;
}
} // namespace DeviceGLShared
