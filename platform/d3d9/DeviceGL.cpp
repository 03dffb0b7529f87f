// The device's creation, its back buffer (an own framebuffer object where the driver has
// them), clearing and presenting.
#include "platform/d3d9/DeviceGL.h"

#include "platform/d3d9/DeviceGLShared.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
using DeviceGLShared::ColorToFloats;

// Drawing straight into the window keeps the window system's size for the frame; said once.
void ReportDirectDrawing(const char* why)
{
    // One flag for the whole process, so only the first reason is printed, even if a second device
    // is made later.
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "DeviceGL: drawing straight into the window, %s\n", why);
}
} // namespace

std::unique_ptr<DeviceGL> DeviceGL::Create(SDL_Window* window)
{
    const Platform::GLTimeSpan glTime;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return nullptr;
    // InitDefaults calls GL at once, so the context has to be current before the device is built.
    // Until the device owns it, a failure has to delete the context here.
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
    const Platform::GLTimeSpan glTime;
    if (m_whiteTexture)
        glDeleteTextures(1, &m_whiteTexture);
    // The GL objects go first, while the context that holds them still exists.
    DeleteFramebuffer();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

void DeviceGL::SetBackBufferSize(int width, int height)
{
    const Platform::GLTimeSpan glTime;
    // Compared before the members are overwritten. An unchanged size keeps the framebuffer's
    // storage, and with it the picture.
    const bool resized = width != m_backWidth || height != m_backHeight;
    m_backWidth = width;
    m_backHeight = height;
    m_transformsDirty = true;
    if (m_framebuffer && resized)
        SizeFramebuffer();
}

// Leaves m_framebuffer at 0 when the driver lacks support, which sends all drawing to the window.
// Expects the back buffer's size to be set already.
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
    // Asks about the framebuffer bound now, which is still the window's, so this has to precede
    // the first bind of the new one.
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // Without alpha bits in the window, RGB8 makes destination alpha read as 1 here too.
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
        // The flag belongs to the framebuffer object bound at the time, and stays with it when its
        // buffers are resized.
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
    // Storage beyond the driver's limit is an error, so such a size goes straight to the fallback.
    bool ok = m_backWidth <= maxSize && m_backHeight <= maxSize;
    if (ok)
    {
        // Errors left by earlier calls would otherwise be blamed on the allocation below and cost
        // a working framebuffer.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(m_colorFormat), m_backWidth, m_backHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_backWidth, m_backHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Stays bound on success, which makes it the target of the drawing that follows.
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
        // One packed buffer serves both depth and stencil, so it is attached at both points.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthStencilBuffer);
        // Both tests are needed: running out of memory shows up as a GL error, an unsupported
        // combination of formats as an incomplete framebuffer.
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
    // Also keeps the framebuffer calls from being made on a driver that has none.
    if (!m_framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colorBuffer);
    glDeleteRenderbuffers(1, &m_depthStencilBuffer);
    // A zero m_framebuffer is what Swap, ReadBackBuffer and SetBackBufferSize take as drawing
    // straight into the window.
    m_framebuffer = m_colorBuffer = m_depthStencilBuffer = 0;
}

void DeviceGL::SetSwapInterval(int interval)
{
    const Platform::GLTimeSpan glTime;
    SDL_GL_SetSwapInterval(interval);
}

// With a framebuffer object the picture is copied into the window's back buffer and then shown;
// without one the window already holds it. The copy reads from m_framebuffer through the read
// binding, which the frame must have left in place.
void DeviceGL::Swap()
{
    if (Platform::IsGLRecording())
        return;
    const Platform::GLTimeSpan glTime;
    if (!m_framebuffer)
    {
        SDL_GL_SwapWindow(m_window);
        return;
    }
    int width = 0, height = 0;
    // Asked for every time, as the window can change size without the back buffer following.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // Only the draw side moves to the window; the read side remains on the framebuffer object as
    // the source.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Some drivers mask the copy with the colour write mask.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // An 800x600 back buffer in an 800x600 window is copied pixel for pixel, while in a 1600x1200
    // window it is stretched with filtering.
    const bool sameSize = width == m_backWidth && height == m_backHeight;
    glBlitFramebuffer(0, 0, m_backWidth, m_backHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(m_window);
    // Binds both sides again, so the next frame's drawing and ReadBackBuffer find the back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Brings back the write mask held in m_renderStates, which the copy opened.
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    // Putting the mask back is not a change the caller asked for, so it is taken out of the count.
    --m_glStateWrites;
}

// Gives tightly packed RGBA rows, top row first. False means the back buffer has no area; width
// and height are set even then.
bool DeviceGL::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    const Platform::GLTimeSpan glTime;
    width = m_backWidth;
    height = m_backHeight;
    if (width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // A framebuffer object is read from its colour attachment by default; the window needs its
    // back buffer named.
    if (!m_framebuffer)
        glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom up; images run top down.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and the
    // middle row stays.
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
    // Has to come first: CreateFramebuffer allocates with this size, and the viewport below starts
    // from it.
    SDL_GL_GetDrawableSize(m_window, &m_backWidth, &m_backHeight);
    CreateFramebuffer();
    m_hasS3TC = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc");
    m_hasCombine3 = SDL_GL_ExtensionSupported("GL_ATI_texture_env_combine3");
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // The per-unit arrays hold 8 entries, so more units than that must not be reported.
    m_textureUnits = std::clamp(units, 1, 8);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    // Keeps the light count within m_lights as well as within what GL offers.
    m_maxLights = std::clamp(lights, 1, static_cast<int>(kD3DLightCount));

    // Texture rows are stored without padding. A 5 pixel wide R8G8B8 level has 15-byte rows, and
    // GL's default alignment of 4 would step 16 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Direct3D's front faces are the clockwise ones.
    glFrontFace(GL_CW);
    // Adds the specular colour after texturing, as Direct3D does, rather than letting the texture
    // darken it.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1, 1, 1, 1);
    // Vertices without a normal use this one; a zero normal gets no diffuse or specular light.
    glNormal3f(0, 0, 0);

    // A stage without a texture that still combines (texture factor, diffuse) runs on this.
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // GL's default minifying filter wants mipmaps, and with its single level this texture would
    // count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Direct3D's documented defaults.
    auto& rs = m_renderStates;
    // States are kept as raw DWORDs, so the float ones hold the bit pattern of the float.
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
        // Only stage 0 starts active, multiplying its texture with the current colour, which at
        // the first stage is the diffuse one.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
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
    // Starts as the whole back buffer; Clear is limited to this rectangle as well.
    m_viewport.Width = static_cast<DWORD>(m_backWidth);
    m_viewport.Height = static_cast<DWORD>(m_backHeight);
    SetViewport(m_viewport);
    // Brings GL in line with the values stored above, since GL's own defaults differ in places. It
    // names the source blend but not the destination blend, as GL takes both factors in one call.
    static constexpr D3DRENDERSTATETYPE kSentAtStart[] = {
        D3DRS_ZENABLE,          D3DRS_FILLMODE,         D3DRS_SHADEMODE,
        D3DRS_ZWRITEENABLE,     D3DRS_CULLMODE,         D3DRS_ZFUNC,
        D3DRS_ALPHAFUNC,        D3DRS_ALPHATESTENABLE,  D3DRS_DITHERENABLE,
        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,         D3DRS_STENCILENABLE,
        D3DRS_STENCILFUNC,      D3DRS_STENCILWRITEMASK, D3DRS_AMBIENT,
        D3DRS_LOCALVIEWER,      D3DRS_NORMALIZENORMALS, D3DRS_COLORWRITEENABLE,
        D3DRS_BLENDFACTOR,      D3DRS_FOGCOLOR,         D3DRS_DEPTHBIAS};
    // Passes no value, so m_renderStates has to be filled before this loop.
    for (const auto state : kSentAtStart)
        ApplyRenderState(state);
}

void DeviceGL::Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (Platform::IsGLRecording())
        return;
    const Platform::GLTimeSpan glTime;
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
    // Direct3D measures Y from the top, GL from the bottom. In a back buffer 600 high, a viewport
    // at Y 100 with height 200 starts at 600 - 100 - 200 = 300.
    glScissor(static_cast<GLint>(m_viewport.X),
              m_backHeight - static_cast<GLint>(m_viewport.Y) - static_cast<GLint>(m_viewport.Height),
              static_cast<GLsizei>(m_viewport.Width), static_cast<GLsizei>(m_viewport.Height));
    glClear(bits);
    // Scissoring would also cut later draws and the copy in Swap.
    glDisable(GL_SCISSOR_TEST);
    // The masks opened above go back to the stored states. All three are sent whichever flags were
    // given, which is harmless for a mask that was not touched.
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    ApplyRenderState(D3DRS_ZWRITEENABLE);
    ApplyRenderState(D3DRS_STENCILWRITEMASK);
    // Matches the three restores above, keeping them out of the count as in Swap.
    m_glStateWrites -= 3;
}
