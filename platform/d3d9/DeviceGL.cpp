#include "platform/d3d9/DeviceGL.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifndef GL_MODULATE_ADD_ATI
#define GL_MODULATE_ADD_ATI 0x8744
#endif

namespace
{
float FloatFromBits(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ColorToFloats(D3DCOLOR color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

GLenum CompareToGL(DWORD func)
{
    static constexpr GLenum kTable[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < std::size(kTable) ? kTable[func] : GL_ALWAYS;
}

GLenum BlendToGL(DWORD factor)
{
    static constexpr GLenum kTable[] = {GL_ONE,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_CONSTANT_COLOR,
                                        GL_ONE_MINUS_CONSTANT_COLOR};
    return factor < std::size(kTable) ? kTable[factor] : GL_ONE;
}

GLenum StencilOpToGL(DWORD op)
{
    static constexpr GLenum kTable[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < std::size(kTable) ? kTable[op] : GL_KEEP;
}

GLenum AddressToGL(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveToGL(D3DPRIMITIVETYPE type)
{
    static constexpr GLenum kTable[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                        GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    return kTable[type];
}

// Vertices a primitive count covers; 0 for an unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives == 0 ? 0 : primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives == 0 ? 0 : primitives + 2;
    }
    return 0;
}

// The byte offsets of a flexible vertex format's components; -1 where absent.
struct VertexLayout
{
    int position = 0, positionSize = 3, normal = -1, diffuse = -1, texCoord0 = -1, texCoordSets = 0, size = 0;
};

VertexLayout LayoutOf(DWORD fvf)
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

bool StageArgUsesTexture(DWORD arg)
{
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// Which of the two arguments an operation reads: bit 0 the first, bit 1 the second.
int ArgsRead(DWORD op)
{
    switch (op)
    {
    case D3DTOP_DISABLE:
        return 0;
    case D3DTOP_SELECTARG1:
        return 1;
    case D3DTOP_SELECTARG2:
        return 2;
    default:
        return 3;
    }
}

GLenum SourceToGL(DWORD arg)
{
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_CURRENT:
        return GL_PREVIOUS;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        // Diffuse, and specular, which the combiners cannot reach on its own.
        return GL_PRIMARY_COLOR;
    }
}

GLenum OperandToGL(DWORD arg, bool alpha, bool flip = false)
{
    const bool complement = ((arg & D3DTA_COMPLEMENT) != 0) != flip;
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

void LoadMatrix(const D3DMATRIX& matrix)
{
    glLoadMatrixf(&matrix.m[0][0]);
}

// Drawing straight into the window keeps the window system's size for the frame; said once.
void ReportDirectDrawing(const char* why)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "DeviceGL: drawing straight into the window, %s\n", why);
}
} // namespace

std::unique_ptr<DeviceGL> DeviceGL::Create(SDL_Window* window)
{
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return nullptr;
    if (SDL_GL_MakeCurrent(window, context) != 0)
    {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    std::unique_ptr<DeviceGL> device(new DeviceGL(window, context));
    device->InitDefaults();
    return device;
}

DeviceGL::DeviceGL(SDL_Window* window, void* context) : m_window(window), m_context(context) {}

DeviceGL::~DeviceGL()
{
    if (m_whiteTexture)
        glDeleteTextures(1, &m_whiteTexture);
    DeleteFramebuffer();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

void DeviceGL::SetBackBufferSize(int width, int height)
{
    const bool resized = width != m_backWidth || height != m_backHeight;
    m_backWidth = width;
    m_backHeight = height;
    m_transformsDirty = true;
    if (m_framebuffer && resized)
        SizeFramebuffer();
}

void DeviceGL::CreateFramebuffer()
{
    if (!SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
    {
        ReportDirectDrawing("the driver has no framebuffer objects");
        return;
    }
    // The same formats as the window's buffers, so that blending with the destination's alpha
    // reads what it read there.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_colorFormat = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
    glGenFramebuffers(1, &m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
    glGenRenderbuffers(1, &m_depthStencilBuffer);
    // Rows stored top down as in a window, so that edges and texel choices that fall exactly on a
    // pixel centre go the same way as they do there. Mesa refuses the extension's own entry point
    // in this context but takes the flag through the core one.
    const auto flipY = SDL_GL_ExtensionSupported("GL_MESA_framebuffer_flip_y")
                           ? reinterpret_cast<PFNGLFRAMEBUFFERPARAMETERIPROC>(
                                 SDL_GL_GetProcAddress("glFramebufferParameteri"))
                           : nullptr;
    if (flipY)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        flipY(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    }
    SizeFramebuffer();
}

void DeviceGL::SizeFramebuffer()
{
    // A window with no area keeps the buffers it has until it gets one again.
    if (m_backWidth <= 0 || m_backHeight <= 0)
        return;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    bool ok = m_backWidth <= maxSize && m_backHeight <= maxSize;
    if (ok)
    {
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(m_colorFormat), m_backWidth, m_backHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_backWidth, m_backHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthStencilBuffer);
        ok = glGetError() == GL_NO_ERROR &&
             glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok)
    {
        ReportDirectDrawing("the driver refuses a back buffer of that size");
        DeleteFramebuffer();
    }
}

void DeviceGL::DeleteFramebuffer()
{
    if (!m_framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colorBuffer);
    glDeleteRenderbuffers(1, &m_depthStencilBuffer);
    m_framebuffer = m_colorBuffer = m_depthStencilBuffer = 0;
}

void DeviceGL::SetSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}

void DeviceGL::Swap()
{
    if (!m_framebuffer)
    {
        SDL_GL_SwapWindow(m_window);
        return;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Some drivers mask the copy with the colour write mask.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize = width == m_backWidth && height == m_backHeight;
    glBlitFramebuffer(0, 0, m_backWidth, m_backHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(m_window);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    --m_glStateWrites;
}

bool DeviceGL::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    width = m_backWidth;
    height = m_backHeight;
    if (width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (!m_framebuffer)
        glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom up; images run top down.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* a = rgba.data() + row * y;
        uint8_t* b = rgba.data() + row * (height - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

void DeviceGL::InitDefaults()
{
    SDL_GL_GetDrawableSize(m_window, &m_backWidth, &m_backHeight);
    CreateFramebuffer();
    m_hasS3TC = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc");
    m_hasCombine3 = SDL_GL_ExtensionSupported("GL_ATI_texture_env_combine3");
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    m_textureUnits = std::clamp(units, 1, 8);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    m_maxLights = std::clamp(lights, 1, static_cast<int>(kD3DLightCount));

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Direct3D's front faces are the clockwise ones.
    glFrontFace(GL_CW);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 0);

    // A stage without a texture that still combines (texture factor, diffuse) runs on this.
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Direct3D's documented defaults.
    auto& rs = m_renderStates;
    rs.fill(0);
    rs[D3DRS_ZENABLE] = D3DZB_FALSE; // no automatic depth buffer
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = 0;
    rs[D3DRS_FOGEND] = 0x3F800000;     // 1.0
    rs[D3DRS_FOGDENSITY] = 0x3F800000; // 1.0
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    for (DWORD stage = 0; stage < kD3DStageCount; ++stage)
    {
        DWORD* ts = m_stageStates[stage];
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        DWORD* ss = m_samplerStates[stage];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    for (auto& light : m_lights)
    {
        light = D3DLIGHT9{};
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
    }
    m_viewport.Width = static_cast<DWORD>(m_backWidth);
    m_viewport.Height = static_cast<DWORD>(m_backHeight);
    SetViewport(m_viewport);
    static constexpr D3DRENDERSTATETYPE kSentAtStart[] = {
        D3DRS_ZENABLE,          D3DRS_FILLMODE,         D3DRS_SHADEMODE,
        D3DRS_ZWRITEENABLE,     D3DRS_CULLMODE,         D3DRS_ZFUNC,
        D3DRS_ALPHAFUNC,        D3DRS_ALPHATESTENABLE,  D3DRS_DITHERENABLE,
        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,         D3DRS_STENCILENABLE,
        D3DRS_STENCILFUNC,      D3DRS_STENCILWRITEMASK, D3DRS_AMBIENT,
        D3DRS_LOCALVIEWER,      D3DRS_NORMALIZENORMALS, D3DRS_COLORWRITEENABLE,
        D3DRS_BLENDFACTOR,      D3DRS_FOGCOLOR,         D3DRS_DEPTHBIAS};
    for (const auto state : kSentAtStart)
        ApplyRenderState(state);
}

void DeviceGL::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (m_renderStates[state] == value)
        return;
    m_renderStates[state] = value;
    ApplyRenderState(state);
}

void DeviceGL::ApplyRenderState(D3DRENDERSTATETYPE state)
{
    const DWORD value = m_renderStates[state];
    ++m_glStateWrites;
    switch (state)
    {
    case D3DRS_ZENABLE:
        if (value != D3DZB_FALSE)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                         : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                      : GL_FILL);
        break;
    case D3DRS_SHADEMODE:
        glShadeModel(value == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case D3DRS_ZWRITEENABLE:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_ALPHATESTENABLE:
        if (value)
            glEnable(GL_ALPHA_TEST);
        else
            glDisable(GL_ALPHA_TEST);
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        ApplyBlendFunc();
        break;
    case D3DRS_CULLMODE:
        if (value == D3DCULL_NONE)
            glDisable(GL_CULL_FACE);
        else
        {
            glEnable(GL_CULL_FACE);
            glCullFace(value == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(CompareToGL(value));
        break;
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        glAlphaFunc(CompareToGL(m_renderStates[D3DRS_ALPHAFUNC]),
                    static_cast<float>(m_renderStates[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        break;
    case D3DRS_DITHERENABLE:
        if (value)
            glEnable(GL_DITHER);
        else
            glDisable(GL_DITHER);
        break;
    case D3DRS_ALPHABLENDENABLE:
        if (value)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        break;
    case D3DRS_FOGCOLOR:
    {
        float color[4];
        ColorToFloats(value, color);
        glFogfv(GL_FOG_COLOR, color);
        break;
    }
    case D3DRS_FOGSTART:
        glFogf(GL_FOG_START, FloatFromBits(value));
        break;
    case D3DRS_FOGEND:
        glFogf(GL_FOG_END, FloatFromBits(value));
        break;
    case D3DRS_FOGDENSITY:
        glFogf(GL_FOG_DENSITY, FloatFromBits(value));
        break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
        m_glFog = -1; // decided per draw: pretransformed vertices are never fogged
        break;
    case D3DRS_STENCILENABLE:
        if (value)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
        ApplyStencil();
        break;
    case D3DRS_STENCILWRITEMASK:
        glStencilMask(value);
        break;
    case D3DRS_TEXTUREFACTOR:
        break; // every unit's constant colour, sent with the unit
    case D3DRS_LIGHTING:
        m_glLighting = -1;
        break;
    case D3DRS_AMBIENT:
    {
        float color[4];
        ColorToFloats(value, color);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
        break;
    }
    case D3DRS_SPECULARENABLE:
        m_materialDirty = true;
        break;
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        m_glColorMaterial = -2;
        break;
    case D3DRS_LOCALVIEWER:
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_NORMALIZENORMALS:
        if (value)
            glEnable(GL_NORMALIZE);
        else
            glDisable(GL_NORMALIZE);
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case D3DRS_BLENDFACTOR:
    {
        float color[4];
        ColorToFloats(value, color);
        glBlendColor(color[0], color[1], color[2], color[3]);
        break;
    }
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
        ApplyDepthBias();
        break;
    default:
        // Clipping, user clip planes and cylindrical wrapping have no fixed-function GL
        // counterpart: the values are kept for GetRenderState only.
        --m_glStateWrites;
        break;
    }
}

void DeviceGL::ApplyBlendFunc()
{
    const DWORD src = m_renderStates[D3DRS_SRCBLEND];
    GLenum glSrc = BlendToGL(src);
    GLenum glDst = BlendToGL(m_renderStates[D3DRS_DESTBLEND]);
    // The "both" factors set the destination from the source.
    if (src == D3DBLEND_BOTHSRCALPHA)
        glDst = GL_ONE_MINUS_SRC_ALPHA;
    else if (src == D3DBLEND_BOTHINVSRCALPHA)
    {
        glSrc = GL_ONE_MINUS_SRC_ALPHA;
        glDst = GL_SRC_ALPHA;
    }
    glBlendFunc(glSrc, glDst);
}

void DeviceGL::ApplyStencil()
{
    const auto& rs = m_renderStates;
    glStencilFunc(CompareToGL(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOpToGL(rs[D3DRS_STENCILFAIL]), StencilOpToGL(rs[D3DRS_STENCILZFAIL]),
                StencilOpToGL(rs[D3DRS_STENCILPASS]));
}

void DeviceGL::ApplyDepthBias()
{
    const float bias = FloatFromBits(m_renderStates[D3DRS_DEPTHBIAS]);
    const float slope = FloatFromBits(m_renderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias == 0.0f && slope == 0.0f)
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    // Direct3D's bias is in depth units of 0..1; GL's is in steps of the 24-bit buffer.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(slope, bias * 16777215.0f);
}

void DeviceGL::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_stageStates[stage][type] = value;
    if (stage < 8 && (type == D3DTSS_TEXTURETRANSFORMFLAGS || type == D3DTSS_TEXCOORDINDEX))
        m_textureMatrixDirty[stage] = true;
}

void DeviceGL::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    m_textures[stage] = texture;
}

void DeviceGL::ForgetTexture(const IDirect3DTexture9* texture)
{
    for (auto& bound : m_textures)
        if (bound == texture)
            bound = nullptr;
    const unsigned name = texture->GetGLTexture();
    for (auto& unit : m_units)
        if (unit.texture == name)
        {
            // Unknown to GL now: the next draw sends the unit in full.
            unit = UnitState{};
            unit.enabled = true;
            unit.texture = ~0u;
        }
}

void DeviceGL::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    switch (state)
    {
    case D3DTS_WORLD:
        m_world = matrix;
        break;
    case D3DTS_VIEW:
        m_view = matrix;
        m_lightsDirty = true; // lights are given in world space
        break;
    case D3DTS_PROJECTION:
        m_projection = matrix;
        break;
    default:
        if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8)
        {
            m_textureMatrices[state - D3DTS_TEXTURE0] = matrix;
            m_textureMatrixDirty[state - D3DTS_TEXTURE0] = true;
        }
        return;
    }
    m_transformsDirty = true;
}

bool DeviceGL::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX& matrix) const
{
    switch (state)
    {
    case D3DTS_WORLD:
        matrix = m_world;
        return true;
    case D3DTS_VIEW:
        matrix = m_view;
        return true;
    case D3DTS_PROJECTION:
        matrix = m_projection;
        return true;
    default:
        if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8)
        {
            matrix = m_textureMatrices[state - D3DTS_TEXTURE0];
            return true;
        }
        return false;
    }
}

void DeviceGL::SetLight(DWORD index, const D3DLIGHT9& light)
{
    m_lights[index] = light;
    m_lightsDirty = true;
}

void DeviceGL::LightEnable(DWORD index, bool enable)
{
    m_lightOn[index] = enable;
    m_lightsDirty = true;
}

void DeviceGL::SetMaterial(const D3DMATERIAL9& material)
{
    m_material = material;
    m_materialDirty = true;
}

void DeviceGL::SetViewport(const D3DVIEWPORT9& viewport)
{
    m_viewport = viewport;
    // Direct3D counts rows from the top, GL from the bottom.
    glViewport(static_cast<GLint>(viewport.X),
               m_backHeight - static_cast<GLint>(viewport.Y) - static_cast<GLint>(viewport.Height),
               static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    m_transformsDirty = true;
}

void DeviceGL::SetStreamSource(IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
}

void DeviceGL::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    m_indices = buffer;
}

void DeviceGL::Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Direct3D clears whatever the write masks say; GL obeys them, so open them for the clear.
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        float c[4];
        ColorToFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL)
    {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFFFFFFFF);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Direct3D clears the viewport only.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(m_viewport.X),
              m_backHeight - static_cast<GLint>(m_viewport.Y) - static_cast<GLint>(m_viewport.Height),
              static_cast<GLsizei>(m_viewport.Width), static_cast<GLsizei>(m_viewport.Height));
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    ApplyRenderState(D3DRS_ZWRITEENABLE);
    ApplyRenderState(D3DRS_STENCILWRITEMASK);
    m_glStateWrites -= 3;
}

void DeviceGL::ApplyMaterial()
{
    const D3DMATERIAL9& m = m_material;
    const float ambient[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
    const float diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
    const float emissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
    float specular[4] = {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a};
    if (!m_renderStates[D3DRS_SPECULARENABLE])
        specular[0] = specular[1] = specular[2] = specular[3] = 0.0f;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
    // GL caps the exponent at 128; Direct3D does not, but beyond it the highlight is a point.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    m_materialDirty = false;
}

void DeviceGL::ApplyLights()
{
    // Direct3D gives positions and directions in world space; GL takes them through the
    // modelview at the time they are given, so give them under the view alone.
    glMatrixMode(GL_MODELVIEW);
    LoadMatrix(m_view);
    for (int i = 0; i < m_maxLights; ++i)
    {
        const GLenum id = GL_LIGHT0 + i;
        if (!m_lightOn[i])
        {
            glDisable(id);
            continue;
        }
        const D3DLIGHT9& l = m_lights[i];
        const float diffuse[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
        const float specular[4] = {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a};
        const float ambient[4] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
        glLightfv(id, GL_DIFFUSE, diffuse);
        glLightfv(id, GL_SPECULAR, specular);
        glLightfv(id, GL_AMBIENT, ambient);
        if (l.Type == D3DLIGHT_DIRECTIONAL)
        {
            // Direct3D names where the light travels, GL where it comes from.
            const float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(id, GL_POSITION, position);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        }
        else
        {
            const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(id, GL_POSITION, position);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT)
            {
                const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                // The outer cone bounds the light; the falloff power stands in for the
                // inner-to-outer blend, which fixed-function GL cannot express.
                const float cutoff = std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f);
                glLightf(id, GL_SPOT_CUTOFF, cutoff);
                glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
            }
            else
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        glEnable(id);
    }
    m_lightsDirty = false;
    m_transformMode = -1; // the modelview was replaced
}

void DeviceGL::PrepareTransforms(bool pretransformed)
{
    const int mode = pretransformed ? 1 : 0;
    if (mode == m_transformMode && !m_transformsDirty)
        return;
    const float w = static_cast<float>(m_viewport.Width ? m_viewport.Width : 1);
    const float h = static_cast<float>(m_viewport.Height ? m_viewport.Height : 1);
    glMatrixMode(GL_PROJECTION);
    if (pretransformed)
    {
        // Screen pixels (y down, pixel centres at whole numbers) to GL clip space; the
        // vertices arrive as (x, y, z, 1) / rhw, z already the depth 0..1.
        const float vx = static_cast<float>(m_viewport.X);
        const float vy = static_cast<float>(m_viewport.Y);
        const float m[16] = {2.0f / w,
                             0,
                             0,
                             0,
                             0,
                             -2.0f / h,
                             0,
                             0,
                             0,
                             0,
                             2.0f,
                             0,
                             (2.0f * (0.5f - vx)) / w - 1.0f,
                             1.0f - (2.0f * (0.5f - vy)) / h,
                             -1.0f,
                             1.0f};
        glLoadMatrixf(m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    else
    {
        // Direct3D's clip z runs 0..w, GL's -w..w; and Direct3D puts pixel centres where
        // GL puts pixel corners, half a pixel up and left.
        const float fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1.0f / w, -1.0f / h, -1, 1};
        glLoadMatrixf(fix);
        glMultMatrixf(&m_projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        LoadMatrix(m_view);
        glMultMatrixf(&m_world.m[0][0]);
    }
    m_transformMode = mode;
    m_transformsDirty = false;
}

bool DeviceGL::BuildCombine(DWORD op, DWORD arg1, DWORD arg2, bool alpha, Combine& out) const
{
    out = Combine{};
    out.source = {static_cast<int>(SourceToGL(arg1)), static_cast<int>(SourceToGL(arg2)), GL_PREVIOUS};
    out.operand = {static_cast<int>(OperandToGL(arg1, alpha)), static_cast<int>(OperandToGL(arg2, alpha)),
                   alpha ? GL_SRC_ALPHA : GL_SRC_COLOR};
    auto blendBy = [&](GLenum source)
    {
        out.mode = GL_INTERPOLATE;
        out.source[2] = static_cast<int>(source);
        out.operand[2] = GL_SRC_ALPHA;
    };
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        out.mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        out.mode = GL_REPLACE;
        out.source[0] = out.source[1];
        out.operand[0] = out.operand[1];
        break;
    case D3DTOP_MODULATE:
        out.mode = GL_MODULATE;
        break;
    case D3DTOP_MODULATE2X:
        out.mode = GL_MODULATE;
        out.scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        out.mode = GL_MODULATE;
        out.scale = 4.0f;
        break;
    case D3DTOP_ADD:
        out.mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        out.mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_SUBTRACT:
        out.mode = GL_SUBTRACT;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
        blendBy(GL_PRIMARY_COLOR);
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        blendBy(GL_TEXTURE);
        break;
    case D3DTOP_BLENDFACTORALPHA:
        blendBy(GL_CONSTANT);
        break;
    case D3DTOP_BLENDCURRENTALPHA:
        blendBy(GL_PREVIOUS);
        break;
    case D3DTOP_ADDSMOOTH:
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
    case D3DTOP_MODULATECOLOR_ADDALPHA:
    {
        if (!m_hasCombine3)
        {
            out.mode = GL_MODULATE;
            break;
        }
        // GL_MODULATE_ADD_ATI computes source0 * source2 + source1.
        const int source1 = static_cast<int>(SourceToGL(arg1));
        const int source2 = static_cast<int>(SourceToGL(arg2));
        out.mode = GL_MODULATE_ADD_ATI;
        if (op == D3DTOP_ADDSMOOTH) // arg1 + arg2 * (1 - arg1)
        {
            out.source = {source2, source1, source1};
            out.operand = {static_cast<int>(OperandToGL(arg2, alpha)),
                           static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg1, alpha, true))};
        }
        else if (op == D3DTOP_MODULATEALPHA_ADDCOLOR) // arg1.rgb + arg1.a * arg2.rgb
        {
            out.source = {source1, source1, source2};
            out.operand = {static_cast<int>(OperandToGL(arg1, true)),
                           static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg2, alpha))};
        }
        else // arg1.rgb * arg2.rgb + arg1.a
        {
            out.source = {source1, source1, source2};
            out.operand = {static_cast<int>(OperandToGL(arg1, alpha)),
                           static_cast<int>(OperandToGL(arg1, true)),
                           static_cast<int>(OperandToGL(arg2, alpha))};
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

void DeviceGL::PrepareSampler(int unit, IDirect3DTexture9* texture)
{
    const DWORD* ss = m_samplerStates[unit];
    auto& applied = texture->AppliedSampler();
    const DWORD mip = ss[D3DSAMP_MIPFILTER];
    const bool linearMin = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= D3DTEXF_LINEAR)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const int magFilter = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    const int wrapS = static_cast<int>(AddressToGL(ss[D3DSAMP_ADDRESSU]));
    const int wrapT = static_cast<int>(AddressToGL(ss[D3DSAMP_ADDRESSV]));
    const float lodBias = FloatFromBits(ss[D3DSAMP_MIPMAPLODBIAS]);
    const int baseLevel =
        static_cast<int>(std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL], texture->GetLevelCount() - 1));
    if (applied.minFilter != static_cast<int>(minFilter))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        applied.minFilter = static_cast<int>(minFilter));
    if (applied.magFilter != magFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, applied.magFilter = magFilter);
    if (applied.wrapS != wrapS)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, applied.wrapS = wrapS);
    if (applied.wrapT != wrapT)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, applied.wrapT = wrapT);
    if (applied.lodBias != lodBias)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, applied.lodBias = lodBias);
    if (applied.baseLevel != baseLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, applied.baseLevel = baseLevel);
    if (!applied.borderSet || applied.border != ss[D3DSAMP_BORDERCOLOR])
    {
        float color[4];
        ColorToFloats(ss[D3DSAMP_BORDERCOLOR], color);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
        applied.border = ss[D3DSAMP_BORDERCOLOR];
        applied.borderSet = true;
    }
}

void DeviceGL::PrepareTextureMatrix(int unit, bool generated)
{
    const DWORD flags = m_stageStates[unit][D3DTSS_TEXTURETRANSFORMFLAGS];
    std::array<float, 16> gl{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const DWORD count = flags & 0xFF;
    if (count != D3DTTFF_DISABLE)
    {
        const D3DMATRIX& d = m_textureMatrices[unit];
        // Direct3D multiplies the row (u, v, 1) for two given coordinates, so a 2D matrix
        // keeps its translation in the third row; GL's coordinates are (s, t, 0, 1).
        const int translationRow = generated ? 3 : 2;
        const int depthRow = generated ? 2 : 3;
        for (int c = 0; c < 4; ++c)
        {
            gl[0 * 4 + c] = d.m[0][c];
            gl[1 * 4 + c] = d.m[1][c];
            gl[2 * 4 + c] = d.m[depthRow][c];
            gl[3 * 4 + c] = d.m[translationRow][c];
        }
        if (!(flags & D3DTTFF_PROJECTED))
        {
            // Without projection the fourth output is not a divisor.
            gl[3] = gl[7] = gl[11] = 0.0f;
            gl[15] = 1.0f;
        }
    }
    if (gl != m_glTextureMatrices[unit])
    {
        m_glTextureMatrices[unit] = gl;
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(gl.data());
        glMatrixMode(GL_MODELVIEW);
    }
    m_textureMatrixDirty[unit] = false;
}

void DeviceGL::PrepareUnits(DWORD fvf, bool pretransformed)
{
    const VertexLayout layout = LayoutOf(fvf);
    bool ended = false;
    for (int unit = 0; unit < m_textureUnits; ++unit)
    {
        UnitState want;
        const DWORD* ts = m_stageStates[unit];
        IDirect3DTexture9* texture = m_textures[unit];
        const DWORD colorOp = ts[D3DTSS_COLOROP];
        DWORD alphaOp = ts[D3DTSS_ALPHAOP];
        if (!ended && colorOp == D3DTOP_DISABLE)
            ended = true;
        if (!ended)
        {
            const int colorArgs = ArgsRead(colorOp);
            const int alphaArgs = ArgsRead(alphaOp);
            const bool readsTexture = ((colorArgs & 1) && StageArgUsesTexture(ts[D3DTSS_COLORARG1])) ||
                                      ((colorArgs & 2) && StageArgUsesTexture(ts[D3DTSS_COLORARG2])) ||
                                      ((alphaArgs & 1) && StageArgUsesTexture(ts[D3DTSS_ALPHAARG1])) ||
                                      ((alphaArgs & 2) && StageArgUsesTexture(ts[D3DTSS_ALPHAARG2]));
            // A stage that samples a texture nobody bound ends the cascade: what came before
            // (the diffuse colour and alpha at the first stage) is the result.
            if (readsTexture && !texture)
                ended = true;
        }
        if (!ended)
        {
            Combine rgb, alpha;
            if (!BuildCombine(colorOp, ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false, rgb))
                BuildCombine(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, false, rgb);
            // A disabled alpha operation under a working colour operation passes the alpha on.
            if (alphaOp == D3DTOP_DISABLE ||
                !BuildCombine(alphaOp, ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true, alpha))
                BuildCombine(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, true, alpha);
            want.enabled = true;
            want.texture = texture ? texture->GetGLTexture() : m_whiteTexture;
            want.combineRgb = rgb.mode;
            want.sourceRgb = rgb.source;
            want.operandRgb = rgb.operand;
            want.scaleRgb = rgb.scale;
            want.combineAlpha = alpha.mode;
            want.sourceAlpha = alpha.source;
            want.operandAlpha = alpha.operand;
            want.factor = m_renderStates[D3DRS_TEXTUREFACTOR];
            const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
            const DWORD generation = index & 0xFFFF0000u;
            if (!pretransformed && generation != D3DTSS_TCI_PASSTHRU)
                want.texGen = static_cast<int>(generation >> 16);
            else if (static_cast<int>(index & 0xFFFF) < layout.texCoordSets)
                want.coordSet = static_cast<int>(index & 0xFFFF);
        }
        UnitState& have = m_units[unit];
        if (want.enabled && want.texture != m_whiteTexture && texture)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            if (have.texture != want.texture)
                glBindTexture(GL_TEXTURE_2D, want.texture);
            have.texture = want.texture;
            PrepareSampler(unit, texture);
        }
        if (want.enabled && (m_textureMatrixDirty[unit] || have.texGen != want.texGen))
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            PrepareTextureMatrix(unit, want.texGen != 0);
        }
        if (want == have)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        if (!want.enabled)
        {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            have = want;
            have.texture = 0;
            glBindTexture(GL_TEXTURE_2D, 0);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        if (have.texture != want.texture)
            glBindTexture(GL_TEXTURE_2D, want.texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, want.combineRgb);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, want.combineAlpha);
        static constexpr GLenum kSourceRgb[] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
        static constexpr GLenum kOperandRgb[] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
        static constexpr GLenum kSourceAlpha[] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
        static constexpr GLenum kOperandAlpha[] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
        for (int i = 0; i < 3; ++i)
        {
            glTexEnvi(GL_TEXTURE_ENV, kSourceRgb[i], want.sourceRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, kOperandRgb[i], want.operandRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, kSourceAlpha[i], want.sourceAlpha[i]);
            glTexEnvi(GL_TEXTURE_ENV, kOperandAlpha[i], want.operandAlpha[i]);
        }
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, want.scaleRgb);
        float factor[4];
        ColorToFloats(want.factor, factor);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        if (want.texGen != 0)
        {
            GLenum mode = GL_REFLECTION_MAP;
            switch (want.texGen << 16)
            {
            case D3DTSS_TCI_CAMERASPACENORMAL:
                mode = GL_NORMAL_MAP;
                break;
            case D3DTSS_TCI_CAMERASPACEPOSITION:
                mode = GL_EYE_LINEAR;
                break;
            case D3DTSS_TCI_SPHEREMAP:
                mode = GL_SPHERE_MAP;
                break;
            default:
                break;
            }
            if (mode == GL_EYE_LINEAR)
            {
                // Eye planes are taken through the modelview when given: give them under
                // the identity so the coordinates are the camera-space position.
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                static constexpr float kPlanes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
                glTexGenfv(GL_S, GL_EYE_PLANE, kPlanes[0]);
                glTexGenfv(GL_T, GL_EYE_PLANE, kPlanes[1]);
                glTexGenfv(GL_R, GL_EYE_PLANE, kPlanes[2]);
                glPopMatrix();
            }
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            if (mode != GL_SPHERE_MAP)
            {
                glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, static_cast<GLint>(mode));
                glEnable(GL_TEXTURE_GEN_R);
            }
            else
                glDisable(GL_TEXTURE_GEN_R);
        }
        else
        {
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
        }
        have = want;
    }
}

void DeviceGL::PrepareDraw(DWORD fvf)
{
    const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    if (m_lightsDirty && !pretransformed)
        ApplyLights();
    PrepareTransforms(pretransformed);

    const int lighting = (!pretransformed && m_renderStates[D3DRS_LIGHTING]) ? 1 : 0;
    if (lighting != m_glLighting)
    {
        if (lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        m_glLighting = lighting;
    }
    if (lighting)
    {
        // With vertex colours on, a material colour whose source is the vertex's diffuse
        // colour follows it; a vertex without one leaves the material's own.
        int colorMaterial = 0;
        if (m_renderStates[D3DRS_COLORVERTEX] && (fvf & D3DFVF_DIFFUSE))
        {
            const bool diffuse = m_renderStates[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
            const bool ambient = m_renderStates[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
            if (diffuse && ambient)
                colorMaterial = GL_AMBIENT_AND_DIFFUSE;
            else if (diffuse)
                colorMaterial = GL_DIFFUSE;
            else if (ambient)
                colorMaterial = GL_AMBIENT;
            else if (m_renderStates[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
                colorMaterial = GL_EMISSION;
            else if (m_renderStates[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
                colorMaterial = GL_SPECULAR;
        }
        if (colorMaterial != m_glColorMaterial)
        {
            // Tracking leaves the tracked colour in the material: give the material again.
            if (colorMaterial)
            {
                glColorMaterial(GL_FRONT_AND_BACK, static_cast<GLenum>(colorMaterial));
                glEnable(GL_COLOR_MATERIAL);
            }
            else
                glDisable(GL_COLOR_MATERIAL);
            m_glColorMaterial = colorMaterial;
            m_materialDirty = true;
        }
        if (m_materialDirty)
            ApplyMaterial();
    }

    int fog = 0;
    if (!pretransformed && m_renderStates[D3DRS_FOGENABLE])
    {
        const DWORD table = m_renderStates[D3DRS_FOGTABLEMODE];
        fog = static_cast<int>(table != D3DFOG_NONE ? table : m_renderStates[D3DRS_FOGVERTEXMODE]);
    }
    if (fog != m_glFog)
    {
        if (fog == D3DFOG_NONE)
            glDisable(GL_FOG);
        else
        {
            glFogi(GL_FOG_MODE, fog == D3DFOG_LINEAR ? GL_LINEAR : fog == D3DFOG_EXP ? GL_EXP : GL_EXP2);
            glEnable(GL_FOG);
        }
        m_glFog = fog;
    }
    PrepareUnits(fvf, pretransformed);
}

void DeviceGL::SetupArrays(DWORD fvf, const uint8_t* base, UINT stride)
{
    const VertexLayout layout = LayoutOf(fvf);
    const GLsizei glStride = static_cast<GLsizei>(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(layout.positionSize, GL_FLOAT, glStride, base + layout.position);
    if (layout.normal >= 0)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, glStride, base + layout.normal);
    }
    else
    {
        // With no normal Direct3D lights with a zero normal: ambient and emissive only.
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0, 0, 0);
    }
    if (layout.diffuse >= 0)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, glStride, base + layout.diffuse);
    }
    else
    {
        // A vertex without a colour is white.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
    }
    for (int unit = 0; unit < m_textureUnits; ++unit)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        const UnitState& state = m_units[unit];
        if (state.enabled && state.coordSet >= 0 && layout.texCoord0 >= 0)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, glStride, base + layout.texCoord0 + 8 * state.coordSet);
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0, 0, 0, 1);
        }
    }
}

bool DeviceGL::DrawArrays(D3DPRIMITIVETYPE type, UINT primitiveCount, DWORD fvf, const uint8_t* vertexData,
                          unsigned vertexBuffer, UINT stride, UINT firstVertex, UINT vertexCount,
                          const void* indices, unsigned indexBuffer, bool index32, UINT indexCount)
{
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || stride == 0)
        return false;
    if (primitiveCount == 0)
        return true;
    PrepareDraw(fvf);
    const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const uint8_t* base = vertexData;
    GLint first = static_cast<GLint>(firstVertex);
    if (pretransformed)
    {
        // GL takes (x, y, z, 1) / rhw, which interpolates texture coordinates as Direct3D does.
        m_scratch.assign(vertexData + static_cast<size_t>(firstVertex) * stride,
                         vertexData + static_cast<size_t>(firstVertex + vertexCount) * stride);
        for (UINT i = 0; i < vertexCount; ++i)
        {
            float p[4];
            std::memcpy(p, m_scratch.data() + static_cast<size_t>(i) * stride, sizeof(p));
            const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
            const float q[4] = {p[0] * w, p[1] * w, p[2] * w, w};
            std::memcpy(m_scratch.data() + static_cast<size_t>(i) * stride, q, sizeof(q));
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        base = m_scratch.data();
        first = 0;
    }
    else
    {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    }
    SetupArrays(fvf, base, stride);
    const GLenum mode = PrimitiveToGL(type);
    if (indexCount == 0)
    {
        glDrawArrays(mode, first, static_cast<GLsizei>(vertexCount));
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(mode, static_cast<GLsizei>(indexCount), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool DeviceGL::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (!m_stream || m_streamStride == 0)
        return false;
    const UINT count = VertexCountOf(type, primitiveCount);
    const uint64_t end = m_streamOffset + static_cast<uint64_t>(startVertex + count) * m_streamStride;
    if (end > m_stream->GetLength())
        return false;
    // Offsets into a buffer object travel as pointers.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(m_streamOffset));
    if ((m_fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW)
        base = m_stream->GetData() + m_streamOffset;
    return DrawArrays(type, primitiveCount, m_fvf, base, m_stream->GetGLBuffer(), m_streamStride, startVertex,
                      count, nullptr, 0, false, 0);
}

bool DeviceGL::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex,
                                    UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    if (!m_stream || !m_indices || m_streamStride == 0 || baseVertex < 0)
        return false;
    const bool index32 = m_indices->GetFormat() == D3DFMT_INDEX32;
    const UINT indexSize = index32 ? 4 : 2;
    const UINT count = VertexCountOf(type, primitiveCount);
    if (static_cast<uint64_t>(startIndex + count) * indexSize > m_indices->GetLength())
        return false;
    const uint64_t baseOffset = m_streamOffset + static_cast<uint64_t>(baseVertex) * m_streamStride;
    const uint64_t available =
        baseOffset < m_stream->GetLength() ? (m_stream->GetLength() - baseOffset) / m_streamStride : 0;
    if (static_cast<uint64_t>(minIndex) + vertexCount > available)
        return false;
    const void* indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(baseOffset));
    if ((m_fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW)
    {
        // The pretransformed path draws from memory.
        base = m_stream->GetData() + baseOffset;
        indices = m_indices->GetData() + static_cast<size_t>(startIndex) * indexSize;
        return DrawArrays(type, primitiveCount, m_fvf, base, 0, m_streamStride, 0, minIndex + vertexCount,
                          indices, 0, index32, count);
    }
    return DrawArrays(type, primitiveCount, m_fvf, base, m_stream->GetGLBuffer(), m_streamStride, 0,
                      minIndex + vertexCount, indices, m_indices->GetGLBuffer(), index32, count);
}

bool DeviceGL::DrawUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                      UINT vertexCount, const void* indices, D3DFORMAT indexFormat)
{
    if (!vertices)
        return false;
    const UINT count = VertexCountOf(type, primitiveCount);
    const bool ok = DrawArrays(type, primitiveCount, m_fvf, static_cast<const uint8_t*>(vertices), 0, stride,
                               0, indices ? vertexCount : count, indices, 0, indexFormat == D3DFMT_INDEX32,
                               indices ? count : 0);
    return ok;
}
