#pragma once
// The project's stand-in for the Direct3D 9 device interfaces, drawn with the
// fixed-function pipeline of an OpenGL 2.1 compatibility context. Names and
// numeric values of the constants are those of the system the game was made
// for, since data and saves can hold them; only what the engine calls exists.
//
// Every object is reference counted: the creator holds one reference, Release
// deletes the object when the count reaches 0. Resources hold a reference to
// their device, so the device (and its GL context) outlives them.

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform
{
class Window;
}

using HRESULT = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using D3DCOLOR = uint32_t;
using HWND = Platform::Window*;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

enum D3DFORMAT : uint32_t
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

enum D3DDEVTYPE : uint32_t
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
};

enum D3DRESOURCETYPE : uint32_t
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DPOOL : uint32_t
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
    D3DPOOL_FORCE_DWORD = 0x7fffffff,
};

enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DSWAPEFFECT : uint32_t
{
    D3DSWAPEFFECT_DISCARD = 1,
};

enum D3DMULTISAMPLE_TYPE : uint32_t
{
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DTRANSFORMSTATETYPE : uint32_t
{
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_DEPTHBIAS = 195,
};
// One past the largest render-state number the device keeps.
constexpr uint32_t kD3DRenderStateCount = 210;

enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};
constexpr uint32_t kD3DTextureStageStateCount = 33;

enum D3DSAMPLERSTATETYPE : uint32_t
{
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
};
constexpr uint32_t kD3DSamplerStateCount = 14;

// The number of texture stages and samplers the device keeps state for.
constexpr uint32_t kD3DStageCount = 16;
// The number of lights the device keeps.
constexpr uint32_t kD3DLightCount = 8;

enum D3DZBUFFERTYPE : uint32_t
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
    D3DZB_USEW = 2,
};
enum D3DFILLMODE : uint32_t
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};
enum D3DSHADEMODE : uint32_t
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
};
enum D3DCULL : uint32_t
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};
enum D3DCMPFUNC : uint32_t
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};
enum D3DFOGMODE : uint32_t
{
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};
enum D3DSTENCILOP : uint32_t
{
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};
enum D3DMATERIALCOLORSOURCE : uint32_t
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};
enum D3DTEXTUREADDRESS : uint32_t
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};
enum D3DTEXTUREFILTERTYPE : uint32_t
{
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};
enum D3DTEXTUREOP : uint32_t
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
};

// Texture-stage argument sources and modifiers.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// Texture-coordinate generation, in the high word of D3DTSS_TEXCOORDINDEX.
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
constexpr DWORD D3DTSS_TCI_SPHEREMAP = 0x40000;

// D3DTSS_TEXTURETRANSFORMFLAGS: the number of coordinates output, and projection.
constexpr DWORD D3DTTFF_DISABLE = 0;
constexpr DWORD D3DTTFF_COUNT2 = 2;
constexpr DWORD D3DTTFF_PROJECTED = 256;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;

constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Capability bits the engine reads.
constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x00000080;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;

enum D3DLIGHTTYPE : uint32_t
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DVECTOR
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct D3DCOLORVALUE
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct D3DLIGHT9
{
    D3DLIGHTTYPE Type = D3DLIGHT_DIRECTIONAL;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range = 0.0f;
    float Falloff = 0.0f;
    float Attenuation0 = 0.0f;
    float Attenuation1 = 0.0f;
    float Attenuation2 = 0.0f;
    float Theta = 0.0f;
    float Phi = 0.0f;
};

struct D3DMATERIAL9
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power = 0.0f;
};

// Row-major, row vectors: element (r, c) at m[r][c], translation in row 3.
struct D3DMATRIX
{
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct D3DVIEWPORT9
{
    DWORD X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0.0f, MaxZ = 1.0f;
};

struct D3DDISPLAYMODE
{
    UINT Width = 0;
    UINT Height = 0;
    UINT RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth = 0;
    UINT BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    UINT BackBufferCount = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    DWORD MultiSampleQuality = 0;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
    HWND hDeviceWindow = nullptr;
    BOOL Windowed = 1;
    BOOL EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    DWORD Flags = 0;
    UINT FullScreen_RefreshRateInHz = 0;
    UINT PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// The capabilities the engine reads; the rest of the platform's record is left out.
struct D3DCAPS9
{
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    DWORD TextureCaps = 0;
    DWORD TextureFilterCaps = 0;
    DWORD SrcBlendCaps = 0;
    DWORD DestBlendCaps = 0;
    DWORD AlphaCmpCaps = 0;
    DWORD MaxActiveLights = 0;
    DWORD MaxSimultaneousTextures = 0;
    DWORD MaxTextureBlendStages = 0;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    DWORD MultiSampleQuality = 0;
    UINT Width = 0;
    UINT Height = 0;
};

struct D3DLOCKED_RECT
{
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

class IDirect3DDevice9;
class DeviceGL;

// The reference count every object of the stand-in shares.
class D3D9Unknown
{
public:
    D3D9Unknown() = default;
    D3D9Unknown(const D3D9Unknown&) = delete;
    D3D9Unknown& operator=(const D3D9Unknown&) = delete;
    // Adds a reference; returns the new count.
    uint32_t AddRef() { return ++m_refCount; }
    // Drops a reference and deletes the object at 0; returns the new count.
    uint32_t Release();

protected:
    virtual ~D3D9Unknown() = default;

private:
    uint32_t m_refCount = 1;
};

// A depth-stencil surface. The GL default framebuffer's depth buffer (24 bits
// with 8 of stencil) does the work; the surface carries the format asked for.
class IDirect3DSurface9 final : public D3D9Unknown
{
public:
    explicit IDirect3DSurface9(const D3DSURFACE_DESC& desc) : m_desc(desc) {}
    // Copies the description; D3D_OK.
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

private:
    D3DSURFACE_DESC m_desc;
};

// What vertex and index buffers share: a CPU copy (read locks need one) mirrored into a GL
// buffer object at unlock.
class D3D9Buffer : public D3D9Unknown
{
public:
    // Locks bytes [offset, offset + size) (size 0: to the end); D3DERR_INVALIDCALL when out of range
    // or already locked.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    // Sends the bytes written since the lock to the GL buffer; D3DERR_INVALIDCALL when not locked.
    HRESULT Unlock();
    // Nothing to do: unlocking already uploads; D3D_OK.
    HRESULT PreLoad() { return D3D_OK; }
    D3DPOOL GetPool() const { return m_pool; }
    DWORD GetUsage() const { return m_usage; }
    UINT GetLength() const { return static_cast<UINT>(m_data.size()); }
    const uint8_t* GetData() const { return m_data.data(); }
    unsigned GetGLBuffer() const { return m_glBuffer; }

protected:
    // glTarget is the GL binding point the buffer object is made for.
    D3D9Buffer(IDirect3DDevice9* device, UINT length, DWORD usage, D3DPOOL pool, unsigned glTarget);
    ~D3D9Buffer() override;

private:
    // The GL usage hint: streamed for dynamic buffers, static otherwise.
    unsigned UsageHint() const;

    IDirect3DDevice9* m_device;
    std::vector<uint8_t> m_data;
    DWORD m_usage;
    D3DPOOL m_pool;
    unsigned m_glTarget;
    unsigned m_glBuffer = 0;
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
};

// A vertex buffer of one flexible vertex format.
class IDirect3DVertexBuffer9 final : public D3D9Buffer
{
public:
    IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    DWORD GetFVF() const { return m_fvf; }

private:
    ~IDirect3DVertexBuffer9() override = default;
    DWORD m_fvf;
};

// An index buffer of 16- or 32-bit indices.
class IDirect3DIndexBuffer9 final : public D3D9Buffer
{
public:
    IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DFORMAT GetFormat() const { return m_format; }

private:
    ~IDirect3DIndexBuffer9() override = default;
    D3DFORMAT m_format;
};

// A 2D texture with its mip chain: a CPU copy of every level, mirrored into a GL texture.
class IDirect3DTexture9 final : public D3D9Unknown
{
public:
    IDirect3DTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool);
    // Locks a whole level (rectangles are not offered); D3DERR_INVALIDCALL for a bad level or a second lock.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const void* rect, DWORD flags);
    // Uploads the level unless it was locked read-only; D3DERR_INVALIDCALL when not locked.
    HRESULT UnlockRect(UINT level);
    // Copies the level's description; D3DERR_INVALIDCALL for a bad level.
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    UINT GetLevelCount() const { return static_cast<UINT>(m_levels.size()); }
    D3DRESOURCETYPE GetType() const { return D3DRTYPE_TEXTURE; }
    HRESULT PreLoad() { return D3D_OK; }
    D3DFORMAT GetFormat() const { return m_format; }
    unsigned GetGLTexture() const { return m_glTexture; }

    // The sampler parameters last given to the GL texture, so unchanged ones are not sent again.
    struct SamplerParams
    {
        int minFilter = -1, magFilter = -1, wrapS = -1, wrapT = -1, baseLevel = -1;
        float lodBias = 0.0f;
        D3DCOLOR border = 0;
        bool borderSet = false;
    };
    SamplerParams& AppliedSampler() { return m_applied; }

private:
    struct Level
    {
        UINT width, height, pitch, rows;
        std::vector<uint8_t> bits;
    };
    ~IDirect3DTexture9() override;
    void Upload(UINT level);
    IDirect3DDevice9* m_device;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::vector<Level> m_levels;
    unsigned m_glTexture = 0;
    int m_lockedLevel = -1;
    DWORD m_lockFlags = 0;
    SamplerParams m_applied;
};

// The device: states kept as Direct3D values and sent to GL at draw time, when changed.
// Unless said otherwise a call returns D3D_OK, or D3DERR_INVALIDCALL for an index out of
// range, a null pointer or a size the device cannot make (creation calls then leave the
// out-pointer untouched).
class IDirect3DDevice9 final : public D3D9Unknown
{
public:
    // Made by IDirect3D9::CreateDevice over a current GL context it owns.
    IDirect3DDevice9(HWND window, std::unique_ptr<DeviceGL> gl, const D3DPRESENT_PARAMETERS& params,
                     D3DDEVTYPE type);

    // D3D_OK, or D3DERR_DEVICELOST / D3DERR_DEVICENOTRESET while a loss is simulated.
    HRESULT TestCooperativeLevel() const;
    // Applies a new size or display mode and fills in what a window decides; ends a simulated
    // loss. States, textures and buffers survive. D3DERR_INVALIDCALL when the mode cannot be set.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    // Shows the back buffer; D3DERR_DEVICELOST while a loss is simulated.
    HRESULT Present(const void* sourceRect, const void* destRect, HWND window, const void* dirtyRegion);
    // The display mode the window is shown in (the desktop mode when windowed).
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;

    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, void* shared);
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
    // Adds a reference for the caller; D3DERR_NOTAVAILABLE when none is set.
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;

    HRESULT BeginScene();
    HRESULT EndScene();
    // Clears colour, depth and stencil within the viewport, whatever the write masks say.
    HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    // Holds a reference to the texture while it is bound.
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material) const;

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* shared);
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared);

    // Holds a reference to the buffer while it is the stream source.
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetFVF(DWORD fvf);
    // Holds a reference to the buffer while it is set.
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride);

    // Test hooks. OpenGL never loses its context; this makes the device report a loss until
    // Reset (TestCooperativeLevel answers DEVICENOTRESET when mayReset, else DEVICELOST).
    void SimulateDeviceLost(bool mayReset);
    // Reads the back buffer as rows of RGBA bytes, top row first; false without a context.
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // The number of render-state writes that reached GL (unchanged values are not sent).
    uint64_t GetGLStateWrites() const;

    DeviceGL& GL() { return *m_gl; }

private:
    ~IDirect3DDevice9() override;
    HWND m_window;
    std::unique_ptr<DeviceGL> m_gl;
    D3DPRESENT_PARAMETERS m_params;
    D3DDEVTYPE m_type;
    IDirect3DSurface9* m_depthSurface = nullptr;
    IDirect3DTexture9* m_boundTextures[kD3DStageCount] = {};
    IDirect3DVertexBuffer9* m_stream = nullptr;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    bool m_inScene = false;
    int m_lost = 0; // 0 none, 1 lost, 2 lost and may be reset
};

// The Direct3D object: adapters, display modes, format checks, device creation.
class IDirect3D9 final : public D3D9Unknown
{
public:
    UINT GetAdapterCount() const { return 1; }
    // The number of display modes in that format; the headless display offers a fixed list.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) const;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const;
    // D3D_OK for the colour formats (and DXT1/3/5 where GL decodes S3TC) as textures and the
    // three depth formats as depth-stencil surfaces; D3DERR_NOTAVAILABLE otherwise.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) const;
    // Makes the GL context on the window; D3DERR_NOTAVAILABLE when it cannot be made.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

private:
    friend IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
    IDirect3D9() = default;
    ~IDirect3D9() override;
};

// Starts the video system; null when it cannot start or the version is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
