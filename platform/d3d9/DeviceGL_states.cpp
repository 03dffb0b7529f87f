// Render states: each one sent to GL as it is set, when its GL counterpart exists.
#include "platform/d3d9/DeviceGL.h"

#include "platform/d3d9/DeviceGLShared.h"

namespace
{
using DeviceGLShared::ColorToFloats;
using DeviceGLShared::FloatFromBits;

// Keeps Direct3D render states in m_renderStates and translates them to GL. SetRenderState drops
// repeated values, stores new ones and hands over to ApplyRenderState, which reads the table
// again. States that share one GL call, such as blend factors, stencil and depth bias, go through
// a helper that resends the group from the table. Others, such as fog and lighting, only
// invalidate a remembered value, and PrepareDraw settles them at the next draw. The table must
// therefore be written before anything is applied.
GLenum CompareToGL(DWORD func)
{
    static constexpr GLenum kTable[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Direct3D counts its comparisons from 1, so slot 0 is filler; a value past the table always
    // passes.
    return func < std::size(kTable) ? kTable[func] : GL_ALWAYS;
}

// Maps a blend factor by table; a value past its end becomes GL_ONE. The two "both" factors get
// only their source half here, and ApplyBlendFunc adds the destination.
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

// Maps a stencil operation by table, with keep for values outside it. GL_INCR and GL_DECR stop at
// the limits and match Direct3D's saturating pair; its plain increment and decrement are the
// wrapping ones.
GLenum StencilOpToGL(DWORD op)
{
    static constexpr GLenum kTable[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < std::size(kTable) ? kTable[op] : GL_KEEP;
}
} // namespace

// Skipping equal values is right only while GL agrees with the table. After GL state is changed
// some other way, ApplyRenderState has to be called directly.
void DeviceGL::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (m_renderStates[state] == value)
        return;
    m_renderStates[state] = value;
    ApplyRenderState(state);
}

// Sends one state from the table, whether or not it changed. The counter m_glStateWrites also
// counts states that are only marked for the next draw; the default case takes its count back.
void DeviceGL::ApplyRenderState(D3DRENDERSTATETYPE state)
{
    const Platform::GLTimeSpan glTime;
    const DWORD value = m_renderStates[state];
    ++m_glStateWrites;
    switch (state)
    {
    case D3DRS_ZENABLE:
        // Any value except D3DZB_FALSE, w-buffering included, gives the ordinary depth test.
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
        // In GL this mask also governs glClear: with it off, a depth clear has no effect.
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
            // Culling is given by winding in Direct3D and by face in GL. Counter-clockwise maps to
            // the back face, which relies on the front-face winding set elsewhere.
            glCullFace(value == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(CompareToGL(value));
        break;
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        // GL takes function and reference in one call, so either state resends both. The reference
        // is a byte scaled to 0..1: 128 becomes about 0.502.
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
        // Fog distances and density arrive as float bits in a DWORD: 0x3F800000 is 1.0. A numeric
        // cast would give a huge value.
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
        // Matches neither on nor off, so PrepareDraw sends the lighting switch again.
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
        // No GL call here: the flag makes PrepareDraw run ApplyMaterial at the next lit draw.
        m_materialDirty = true;
        break;
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        // No tracking choice has this value, so the next lit draw decides again, which also has
        // the material sent anew.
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
        // The bits are red 1, green 2, blue 4 and alpha 8: a value of 7 writes colour and leaves
        // the destination alpha alone.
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

// Sends both factors together, as glBlendFunc requires, whichever of the two has changed.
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

// Resends the whole stencil setup when any part changes, since GL takes the function, reference
// and mask in one call and the three operations in another. The write mask is separate and not
// touched.
void DeviceGL::ApplyStencil()
{
    const auto& rs = m_renderStates;
    glStencilFunc(CompareToGL(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                  rs[D3DRS_STENCILMASK]);
    glStencilOp(StencilOpToGL(rs[D3DRS_STENCILFAIL]), StencilOpToGL(rs[D3DRS_STENCILZFAIL]),
                StencilOpToGL(rs[D3DRS_STENCILPASS]));
}

// Combines the constant and the slope bias, both stored as float bits, into one polygon offset.
void DeviceGL::ApplyDepthBias()
{
    const float bias = FloatFromBits(m_renderStates[D3DRS_DEPTHBIAS]);
    const float slope = FloatFromBits(m_renderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
    // The offset is switched off only if both are zero; a slope alone still needs it.
    if (bias == 0.0f && slope == 0.0f)
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    // Direct3D's bias is in depth units of 0..1; GL's is in steps of the 24-bit buffer.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A bias of 0.00001 becomes about 168 steps, 2^24 - 1 being the largest 24-bit depth value.
    // The slope factor needs no scaling, as both sides multiply it by the polygon's depth slope.
    glPolygonOffset(slope, bias * 16777215.0f);
}
