// Transforms, viewport, lights and material: kept as set and sent to GL before the next draw.
#include "platform/d3d9/DeviceGL.h"

#include "platform/d3d9/DeviceGLShared.h"

#include <algorithm>

namespace
{
void LoadMatrix(const D3DMATRIX& matrix)
{
    glLoadMatrixf(&matrix.m[0][0]);
}
} // namespace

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
    const Platform::GLTimeSpan glTime;
    m_viewport = viewport;
    // Direct3D counts rows from the top, GL from the bottom.
    glViewport(static_cast<GLint>(viewport.X),
               m_backHeight - static_cast<GLint>(viewport.Y) - static_cast<GLint>(viewport.Height),
               static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    m_transformsDirty = true;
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
