/*
 * Maps the engine's small integer codes to Direct3D 9 constants by using each code as an index
 * into a table, so the order of a table's entries is part of the engine's data format. The
 * render-state functions share Lookup, which falls back to a table's first entry. Pixel and vertex
 * formats have their own bounds checks, because a wrong code there must give \"unknown\" or 0 and
 * not a usable format. Only pixel formats are also translated back.
 */
#include "engine/render/D3D9_Translate.h"

#include "engine/render/RenderTypes.h"

#include <iterator>

namespace
{
// The DXT formats sit together at 8 to 12; D3D9_Texture::SetDescription tests them as one range of
// codes, so they must stay adjacent.
constexpr D3DFORMAT kPixelFormats[kPixelFormatCount] = {
    D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8,
    D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT2,   D3DFMT_DXT3,   D3DFMT_DXT4,
    D3DFMT_DXT5,     D3DFMT_D16,      D3DFMT_D24X8,    D3DFMT_D24S8};

// Each layout must agree with GetVertexFormatStride, which sizes the buffers. Entry 3, for
// instance, is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all. Entry 5
// holds positions already transformed to the screen.
constexpr DWORD kFVF[kVertexFormatCount] = {0,
                                            D3DFVF_XYZ | D3DFVF_TEX1,
                                            D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                            D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                            D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                            D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1};

// N is taken from the table itself, so adding an entry widens the valid range. Code 2 in kCull
// gives D3DCULL_CCW; codes 3 and -1 both give D3DCULL_NONE.
template <size_t N> DWORD Lookup(const DWORD (&table)[N], int code)
{
    return code >= 0 && static_cast<size_t>(code) < N ? table[code] : table[0];
}

constexpr DWORD kFill[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
constexpr DWORD kShade[] = {D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
constexpr DWORD kCull[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
constexpr DWORD kZBuffer[] = {D3DZB_FALSE, D3DZB_TRUE, D3DZB_USEW};
// The fallback here is D3DCMP_NEVER, so a bad code makes the test reject everything.
constexpr DWORD kCompare[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                              D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
constexpr DWORD kBlend[] = {D3DBLEND_ZERO,
                            D3DBLEND_ONE,
                            D3DBLEND_SRCCOLOR,
                            D3DBLEND_INVSRCCOLOR,
                            D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA,
                            D3DBLEND_DESTALPHA,
                            D3DBLEND_INVDESTALPHA,
                            D3DBLEND_DESTCOLOR,
                            D3DBLEND_INVDESTCOLOR,
                            D3DBLEND_SRCALPHASAT,
                            D3DBLEND_BOTHSRCALPHA,
                            D3DBLEND_BOTHINVSRCALPHA,
                            D3DBLEND_BLENDFACTOR,
                            D3DBLEND_INVBLENDFACTOR};
// Not Direct3D's numeric order, where linear fog comes last as 3; here it is code 1, so a plain
// cast would choose the wrong mode.
constexpr DWORD kFog[] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
constexpr DWORD kStencil[] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                              D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                              D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};
constexpr DWORD kMaterialSource[] = {D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR2};
constexpr DWORD kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER};
// Direct3D leaves a gap after anisotropic (3): codes 4 and 5 become 6 and 7.
constexpr DWORD kFilter[] = {D3DTEXF_NONE,        D3DTEXF_POINT,         D3DTEXF_LINEAR,
                             D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD};
// The order differs from Direct3D's from code 4 on: that code is D3DTOP_MODULATECOLOR_ADDALPHA,
// and D3DTOP_MODULATE2X is code 6.
constexpr DWORD kTextureOp[] = {D3DTOP_DISABLE,
                                D3DTOP_SELECTARG1,
                                D3DTOP_SELECTARG2,
                                D3DTOP_MODULATE,
                                D3DTOP_MODULATECOLOR_ADDALPHA,
                                D3DTOP_MODULATEALPHA_ADDCOLOR,
                                D3DTOP_MODULATE2X,
                                D3DTOP_MODULATE4X,
                                D3DTOP_ADD,
                                D3DTOP_ADDSIGNED,
                                D3DTOP_ADDSMOOTH,
                                D3DTOP_SUBTRACT,
                                D3DTOP_BLENDDIFFUSEALPHA,
                                D3DTOP_BLENDTEXTUREALPHA,
                                D3DTOP_BLENDCURRENTALPHA,
                                D3DTOP_BLENDFACTORALPHA};
// Three groups of the same five sources: plain at 0 to 4, complemented at 5 to 9, alpha replicated
// at 10 to 14. Code 6 is 5 + 1, the complemented texture colour.
constexpr DWORD kTextureArg[] = {
    D3DTA_CURRENT,
    D3DTA_TEXTURE,
    D3DTA_DIFFUSE,
    D3DTA_SPECULAR,
    D3DTA_TFACTOR,
    D3DTA_CURRENT | D3DTA_COMPLEMENT,
    D3DTA_TEXTURE | D3DTA_COMPLEMENT,
    D3DTA_DIFFUSE | D3DTA_COMPLEMENT,
    D3DTA_SPECULAR | D3DTA_COMPLEMENT,
    D3DTA_TFACTOR | D3DTA_COMPLEMENT,
    D3DTA_CURRENT | D3DTA_ALPHAREPLICATE,
    D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
    D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE,
    D3DTA_SPECULAR | D3DTA_ALPHAREPLICATE,
    D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE,
};
// These flags use the upper 16 bits, which leaves the lower ones free for a texture coordinate set
// index.
constexpr DWORD kTexCoordGen[] = {D3DTSS_TCI_PASSTHRU, D3DTSS_TCI_CAMERASPACENORMAL,
                                  D3DTSS_TCI_CAMERASPACEPOSITION, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR,
                                  D3DTSS_TCI_SPHEREMAP};
} // namespace

// The -1 of a failed format search ends here as D3DFMT_UNKNOWN, which the texture factory tests
// for or passes to D3DX as \"the file's own\".
D3DFORMAT PixelFormatToD3D(int code)
{
    return code >= 0 && code < kPixelFormatCount ? kPixelFormats[code] : D3DFMT_UNKNOWN;
}

// Searches the forward table, so the two directions cannot drift apart.
int PixelFormatFromD3D(D3DFORMAT format)
{
    for (int code = 0; code < kPixelFormatCount; ++code)
        if (kPixelFormats[code] == format)
            return code;
    return -1;
}

DWORD VertexFormatToFVF(int vertexFormat)
{
    // Format 0 also yields 0, so the result does not tell it from an invalid format.
    return vertexFormat >= 0 && vertexFormat < kVertexFormatCount ? kFVF[vertexFormat] : 0;
}

DWORD FillModeToD3D(int code)
{
    return Lookup(kFill, code);
}
DWORD ShadeModeToD3D(int code)
{
    return Lookup(kShade, code);
}
DWORD CullModeToD3D(int code)
{
    return Lookup(kCull, code);
}
DWORD ZBufferModeToD3D(int code)
{
    return Lookup(kZBuffer, code);
}
DWORD CompareFuncToD3D(int code)
{
    return Lookup(kCompare, code);
}
DWORD BlendFactorToD3D(int code)
{
    return Lookup(kBlend, code);
}
DWORD FogModeToD3D(int code)
{
    return Lookup(kFog, code);
}
DWORD StencilOpToD3D(int code)
{
    return Lookup(kStencil, code);
}
DWORD MaterialSourceToD3D(int code)
{
    return Lookup(kMaterialSource, code);
}
DWORD TextureAddressToD3D(int code)
{
    return Lookup(kAddress, code);
}
DWORD TextureFilterToD3D(int code)
{
    return Lookup(kFilter, code);
}
// A code out of range gives D3DTOP_DISABLE, which switches the texture stage off.
DWORD TextureOpToD3D(int code)
{
    return Lookup(kTextureOp, code);
}
DWORD TextureArgToD3D(int code)
{
    return Lookup(kTextureArg, code);
}
DWORD TexCoordGenToD3D(int code)
{
    return Lookup(kTexCoordGen, code);
}
