// Drawing: vertex streams and indices, the states a draw needs, and the draw calls from
// buffers and from memory.
#include "platform/d3d9/DeviceGL.h"

#include "platform/d3d9/DeviceGLShared.h"

#include <cstring>

namespace
{
using DeviceGLShared::LayoutOf;
using DeviceGLShared::VertexLayout;

// Turns Direct3D draw calls into GL ones. DrawPrimitive and DrawIndexedPrimitive check their
// ranges against the current buffers, DrawUP takes caller memory, and all three end in DrawArrays.
// There PrepareDraw first settles lighting, material, fog and texture units, then a vertex source
// is bound, SetupArrays describes it and GL draws. Pretransformed vertices take another way: they
// are rewritten in m_scratch and drawn from memory. The m_gl members remember what was last sent,
// so unchanged states cost no GL call.
GLenum PrimitiveToGL(D3DPRIMITIVETYPE type)
{
    static constexpr GLenum kTable[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                        GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    // The type is not checked here; DrawArrays turns away anything outside the point list to
    // triangle fan range before calling.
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
        // Strips share vertices: four lines need five. Zero primitives need none, not one.
        return primitives == 0 ? 0 : primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // The first triangle takes three vertices and each further one adds one, so two triangles
        // need four.
        return primitives == 0 ? 0 : primitives + 2;
    }
    return 0;
}
// The address of an attribute at the byte offset: in client memory, or, with a bound buffer and a
// null base, the offset into the buffer that GL expects as a pointer. Counted as a number, since
// an offset added to a null pointer is undefined.
const void* AttributeAddress(const uint8_t* base, int offset)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset));
}
} // namespace

// Only stores the stream; the buffer is bound and its range checked when a draw uses it.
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

// Brings the GL state up to date for one draw with the given vertex format. What depends on the
// format, such as lighting and fog, is decided here and not when the render state is set, because
// pretransformed vertices switch both off.
void DeviceGL::PrepareDraw(DWORD fvf)
{
    const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    // A pretransformed draw leaves the flag set, so the lights are still sent at the next draw
    // that can use them.
    if (m_lightsDirty && !pretransformed)
        ApplyLights();
    PrepareTransforms(pretransformed);

    const int lighting = (!pretransformed && m_renderStates[D3DRS_LIGHTING]) ? 1 : 0;
    // m_glLighting is set to -1 when the render state changes; that matches neither 0 nor 1 and
    // forces the call.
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
            // GL tracks the vertex colour with a single choice of material property, so the
            // sources are tried in order and the first match wins. Ambient and diffuse are the one
            // pair GL offers together.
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
                // The property is chosen before tracking is enabled, because enabling copies the
                // current colour into whatever property is selected at that moment.
                glColorMaterial(GL_FRONT_AND_BACK, static_cast<GLenum>(colorMaterial));
                glEnable(GL_COLOR_MATERIAL);
            }
            else
                glDisable(GL_COLOR_MATERIAL);
            m_glColorMaterial = colorMaterial;
            m_materialDirty = true;
        }
        // Comes after the tracking change, which may just have marked the material. GL ignores
        // glMaterial for a property being tracked, so the order matters.
        if (m_materialDirty)
            ApplyMaterial();
    }

    int fog = 0;
    if (!pretransformed && m_renderStates[D3DRS_FOGENABLE])
    {
        const DWORD table = m_renderStates[D3DRS_FOGTABLEMODE];
        // A table mode takes precedence over the vertex mode; if both are none, the fog stays off
        // even though it is enabled.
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
    // Comes before SetupArrays, which takes each unit's coordinate set from the result.
    PrepareUnits(fvf, pretransformed);
}

// Points GL at the components of a vertex. GL reads the array buffer binding at each pointer call,
// so the buffer must be bound beforehand, or unbound when base is a memory address.
void DeviceGL::SetupArrays(DWORD fvf, const uint8_t* base, UINT stride)
{
    const VertexLayout layout = LayoutOf(fvf);
    const GLsizei glStride = static_cast<GLsizei>(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(layout.positionSize, GL_FLOAT, glStride, AttributeAddress(base, layout.position));
    if (layout.normal >= 0)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, glStride, AttributeAddress(base, layout.normal));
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
        // A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA as the size makes GL read
        // it in that order without a conversion.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, glStride, AttributeAddress(base, layout.diffuse));
    }
    else
    {
        // A vertex without a colour is white.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
    }
    for (int unit = 0; unit < m_textureUnits; ++unit)
    {
        // Coordinate arrays have their own unit selector, separate from the glActiveTexture used
        // in PrepareUnits.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        const UnitState& state = m_units[unit];
        if (state.enabled && state.coordSet >= 0 && layout.texCoord0 >= 0)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, glStride,
                              AttributeAddress(base, layout.texCoord0 + 8 * state.coordSet));
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0, 0, 0, 1);
        }
    }
}

// The common end of all draws. A null vertexBuffer or indexBuffer name (0) means the matching
// pointer is a memory address, otherwise it is an offset into that buffer. For pretransformed
// vertices vertexData must be readable memory in any case. An indexCount of 0 selects a draw
// without indices.
bool DeviceGL::DrawArrays(D3DPRIMITIVETYPE type, UINT primitiveCount, DWORD fvf, const uint8_t* vertexData,
                          unsigned vertexBuffer, UINT stride, UINT firstVertex, UINT vertexCount,
                          const void* indices, unsigned indexBuffer, bool index32, UINT indexCount)
{
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || stride == 0)
        return false;
    // Nothing to draw counts as success, and so does a draw for which RecordGLDraw returns true;
    // neither touches GL state.
    if (primitiveCount == 0 || Platform::RecordGLDraw())
        return true;
    const Platform::GLTimeSpan glTime;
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
            // For x = 100 and rhw = 0.5, w is 2 and x becomes 200; GL's divide by w gives 100
            // again. An rhw of 0 would divide by zero and is taken as w = 1.
            const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
            const float q[4] = {p[0] * w, p[1] * w, p[2] * w, w};
            std::memcpy(m_scratch.data() + static_cast<size_t>(i) * stride, q, sizeof(q));
        }
        // With a buffer still bound GL would take the scratch address for an offset.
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
        // Both bindings are cleared so that a later draw from memory does not have its pointers
        // read as offsets.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Draws from the current stream without indices. Returns false when no stream is set or the range
// runs past its end.
bool DeviceGL::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (!m_stream || m_streamStride == 0)
        return false;
    const UINT count = VertexCountOf(type, primitiveCount);
    // One past the last byte needed: two triangles of a list from vertex 4 with a stride of 32 end
    // at (4 + 6) * 32 = 320, plus the stream offset.
    const uint64_t end = m_streamOffset + static_cast<uint64_t>(startVertex + count) * m_streamStride;
    if (end > m_stream->GetLength())
        return false;
    // Offsets into a buffer object travel as pointers.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(m_streamOffset));
    // Pretransformed vertices are rewritten on the CPU, so they need the buffer's memory copy and
    // not an offset.
    if ((m_fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW)
        base = m_stream->GetData() + m_streamOffset;
    return DrawArrays(type, primitiveCount, m_fvf, base, m_stream->GetGLBuffer(), m_streamStride, startVertex,
                      count, nullptr, 0, false, 0);
}

// Draws from the current stream and index buffer. minIndex and vertexCount state the range of
// vertices the indices use, counted from baseVertex.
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
    // glDrawElements has no base vertex, so baseVertex is folded into the address of the arrays
    // and the indices stay as they are.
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
        // The range starts at vertex 0 and not at minIndex, so that the indices need no shifting
        // in the copy.
        return DrawArrays(type, primitiveCount, m_fvf, base, 0, m_streamStride, 0, minIndex + vertexCount,
                          indices, 0, index32, count);
    }
    return DrawArrays(type, primitiveCount, m_fvf, base, m_stream->GetGLBuffer(), m_streamStride, 0,
                      minIndex + vertexCount, indices, m_indices->GetGLBuffer(), index32, count);
}

// Draws from caller memory, whose size is unknown here: the caller answers for its length. Without
// indices vertexCount is ignored and the count follows from the primitives.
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
