#pragma once
// The renderer-independent values every drawing part of the engine uses: pixel
// formats and their sets, display modes, vertex formats, primitive types, the
// codes of the device settings and the records of textures, lights and materials.

#include "core/Color.h"

#include <cstdint>

// Pixel-format codes 0-15; -1 is none.
constexpr int PIXELFORMAT_ARGB_8888 = 0;
constexpr int PIXELFORMAT_ARGB_1555 = 1;
constexpr int PIXELFORMAT_ARGB_4444 = 2;
constexpr int PIXELFORMAT_RGB_888 = 3;
constexpr int PIXELFORMAT_RGB_565 = 4;
constexpr int PIXELFORMAT_XRGB_8888 = 5;
constexpr int PIXELFORMAT_XRGB_1555 = 6;
constexpr int PIXELFORMAT_XRGB_4444 = 7;
constexpr int PIXELFORMAT_DXT1 = 8;
constexpr int PIXELFORMAT_DXT2 = 9;
constexpr int PIXELFORMAT_DXT3 = 10;
constexpr int PIXELFORMAT_DXT4 = 11;
constexpr int PIXELFORMAT_DXT5 = 12;
constexpr int PIXELFORMAT_Z16 = 13;
constexpr int PIXELFORMAT_Z24X8 = 14;
constexpr int PIXELFORMAT_Z24S8 = 15;
constexpr int kPixelFormatCount = 16;

// One flag per pixel-format code: 1 when the device supports it for the set's use.
struct PixelFormatSet
{
    int32_t flags[kPixelFormatCount] = {};

    // True when the code is 0-15 and flagged.
    bool Has(int code) const { return code >= 0 && code < kPixelFormatCount && flags[code] != 0; }
    // Flags a code 0-15; other codes are ignored.
    void Set(int code)
    {
        if (code >= 0 && code < kPixelFormatCount)
            flags[code] = 1;
    }
};

struct DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = -1;
    int32_t refreshRate = 0;
};

// Vertex formats and their fixed strides.
constexpr int kVertexFormatCount = 6;
constexpr int kVertexFormatStride[kVertexFormatCount] = {0, 20, 16, 24, 32, 28};
// The stride of a vertex format; 0 for an unknown one.
constexpr int GetVertexFormatStride(int format)
{
    return format >= 0 && format < kVertexFormatCount ? kVertexFormatStride[format] : 0;
}

// Primitive types.
constexpr int PRIMITIVE_POINTLIST = 1;
constexpr int PRIMITIVE_LINELIST = 2;
constexpr int PRIMITIVE_LINESTRIP = 3;
constexpr int PRIMITIVE_TRIANGLELIST = 4;
constexpr int PRIMITIVE_TRIANGLESTRIP = 5;
constexpr int PRIMITIVE_TRIANGLEFAN = 6;

// The primitives that many indices (or vertices, when not indexed) make; 0 for an unknown type.
constexpr uint32_t PrimitiveCountFromIndices(int type, uint32_t count)
{
    switch (type)
    {
    case PRIMITIVE_POINTLIST:
        return count;
    case PRIMITIVE_LINELIST:
        return count / 2;
    case PRIMITIVE_LINESTRIP:
        return count - 1;
    case PRIMITIVE_TRIANGLELIST:
        return count / 3;
    case PRIMITIVE_TRIANGLESTRIP:
    case PRIMITIVE_TRIANGLEFAN:
        return count - 2;
    default:
        return 0;
    }
}

// Buffer lock modes.
constexpr int LOCK_READONLY = 2;
constexpr int LOCK_WRITE = 3;
constexpr int LOCK_DISCARD = 4;

// Texture pool kinds.
constexpr int POOL_DEFAULT = 0;
constexpr int POOL_SYSTEMMEM = 1;
constexpr int POOL_MANAGED = 2;

struct TextureDesc
{
    int32_t width = -1;
    int32_t height = -1;
    int32_t mipLevels = 1;
    int32_t renderTarget = 0;
    int32_t format = -1;
    int32_t pool = POOL_MANAGED;
};

// Light types.
constexpr int LIGHT_POINT = 0;
constexpr int LIGHT_SPOT = 1;
constexpr int LIGHT_DIRECTIONAL = 2;

struct LightDesc
{
    int32_t type = LIGHT_DIRECTIONAL;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    float range = 1000000.0f;
    float falloff = 1.0f;
    float theta = 1.5707964f;
    float phi = 1.5707964f;
    float attenuation0 = 0.0f;
    float attenuation1 = 1.0f;
    float attenuation2 = 0.0f;
};

struct MaterialRecord
{
    Color ambient;
    Color diffuse;
    Color specular;
    Color emissive;
    float power = 0.0f;
};

// The settings of the device: codes of each value set.
enum FillMode : int
{
    FILL_POINT,
    FILL_WIREFRAME,
    FILL_SOLID
};
enum ShadeMode : int
{
    SHADE_FLAT,
    SHADE_GOURAUD,
    SHADE_PHONG
};
enum CullMode : int
{
    CULL_NONE,
    CULL_CW,
    CULL_CCW
};
enum ZBufferMode : int
{
    ZB_OFF,
    ZB_ON,
    ZB_USEW
};
enum CompareFunc : int
{
    CMP_NEVER,
    CMP_LESS,
    CMP_EQUAL,
    CMP_LESSEQUAL,
    CMP_GREATER,
    CMP_NOTEQUAL,
    CMP_GREATEREQUAL,
    CMP_ALWAYS
};
enum BlendFactor : int
{
    BLEND_ZERO,
    BLEND_ONE,
    BLEND_SRCCOLOR,
    BLEND_INVSRCCOLOR,
    BLEND_SRCALPHA,
    BLEND_INVSRCALPHA,
    BLEND_DESTALPHA,
    BLEND_INVDESTALPHA,
    BLEND_DESTCOLOR,
    BLEND_INVDESTCOLOR,
    BLEND_SRCALPHASAT,
    BLEND_BOTHSRCALPHA,
    BLEND_BOTHINVSRCALPHA,
    BLEND_BLENDFACTOR,
    BLEND_INVBLENDFACTOR
};
enum FogMode : int
{
    FOG_NONE,
    FOG_LINEAR,
    FOG_EXP,
    FOG_EXP2
};
enum StencilOp : int
{
    STENCILOP_KEEP,
    STENCILOP_ZERO,
    STENCILOP_REPLACE,
    STENCILOP_INCRSAT,
    STENCILOP_DECRSAT,
    STENCILOP_INVERT,
    STENCILOP_INCR,
    STENCILOP_DECR
};
enum MaterialSource : int
{
    MCS_MATERIAL,
    MCS_COLOR1,
    MCS_COLOR2
};
enum TextureAddress : int
{
    TADDRESS_WRAP,
    TADDRESS_MIRROR,
    TADDRESS_CLAMP,
    TADDRESS_BORDER
};
enum TextureFilter : int
{
    TEXF_NONE,
    TEXF_POINT,
    TEXF_LINEAR,
    TEXF_ANISOTROPIC,
    TEXF_PYRAMIDALQUAD,
    TEXF_GAUSSIANQUAD
};
enum TextureOp : int
{
    TOP_DISABLE,
    TOP_SELECTARG1,
    TOP_SELECTARG2,
    TOP_MODULATE,
    TOP_MODULATECOLOR_ADDALPHA,
    TOP_MODULATEALPHA_ADDCOLOR,
    TOP_MODULATE2X,
    TOP_MODULATE4X,
    TOP_ADD,
    TOP_ADDSIGNED,
    TOP_ADDSMOOTH,
    TOP_SUBTRACT,
    TOP_BLENDDIFFUSEALPHA,
    TOP_BLENDTEXTUREALPHA,
    TOP_BLENDCURRENTALPHA,
    TOP_BLENDFACTORALPHA
};
// Texture-stage arguments: five sources, then complemented (+5), then alpha replicated (+10).
enum TextureArg : int
{
    TA_CURRENT,
    TA_TEXTURE,
    TA_DIFFUSE,
    TA_SPECULAR,
    TA_TFACTOR,
    TA_COMPLEMENT = 5,
    TA_ALPHAREPLICATE = 10
};
enum TexCoordGen : int
{
    TCI_PASSTHRU,
    TCI_CAMERASPACENORMAL,
    TCI_CAMERASPACEPOSITION,
    TCI_CAMERASPACEREFLECTIONVECTOR,
    TCI_SPHEREMAP
};

// The display and device choices read from main.ini's "GRAPH" section by the engine.
struct RenderSettings
{
    bool needRefDev = false;      // "NeedRefDev"
    bool syncVRefresh = false;    // "SyncVRefresh"
    int zBufferBPP = 16;          // "ZBufferBPP"
    float mipMapBias = -1.4f;     // "MipMapBias"
    bool logPixelFormats = false; // "LogPixelFormats"
    bool forceTexture16 = false;  // "ForceTexture16"
};
