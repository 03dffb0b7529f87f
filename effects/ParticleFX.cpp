/*
 * Draws textured quads whose corners a derived class computes in camera space. AllocParticles
 * makes room for them; each Render then tests the view, has FillVertices rebuild the corners if
 * they are stale, and draws through Draw and DrawQuads. m_count says how many quads are live,
 * m_capacity bounds what may be drawn, and m_verticesValid tells whether the corners of an earlier
 * frame can be used again.
 */
#include "effects/ParticleFX.h"

#include "engine/Camera.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"
#include "game/DebugKeys.h"
#include "game/Root.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kQuadVertexFormat = 3;
// The two triangles share corners 1 and 2, so a quad takes four vertices and six indices.
constexpr int32_t kQuadIndexPattern[6] = {0, 1, 2, 2, 1, 3};
static_assert(sizeof(QuadVertex) == 24, "the quads are vertex format 3");
} // namespace

Camera* ParticleCamera()
{
    return g_RootScene ? g_RootScene->GetCamera() : nullptr;
}

ParticleFX::ParticleFX(int32_t layerId) : LayerItem(layerId)
{
    SetKind(kSceneKindParticleEffect);
    LayerItem::SetVisible(1);
}

ParticleFX::~ParticleFX() = default;

void ParticleFX::AllocParticles(int32_t n, bool useDeviceBuffer)
{
    n = std::max(n, 0);
    m_deviceBuffer.reset();
    Engine3D* engine = Root::Find<Engine3D>();
    RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
    if (useDeviceBuffer && kernel != nullptr && n > 0)
    {
        m_deviceBuffer = kernel->CreateGeometryBuffer(true, true);
        // If any step fails the buffer is dropped and the effect still works: DrawQuads then takes
        // the shared path with its limit on quads.
        if (m_deviceBuffer == nullptr ||
            !m_deviceBuffer->Create(kQuadVertexFormat, PRIMITIVE_TRIANGLELIST, 4 * n, 6 * n) ||
            m_deviceBuffer->GetIndexBuffer() == nullptr)
            m_deviceBuffer.reset();
        else
            m_deviceBuffer->GetIndexBuffer()->FillRepeated(kQuadIndexPattern, 6, 4);
    }
    // Kept even with a buffer on the device, because UploadVertices copies from here.
    m_vertices.assign(4 * static_cast<size_t>(n), QuadVertex{});
    m_capacity = n;
    m_count = n;
    m_verticesValid = 0;
}

bool ParticleFX::PassesViewTest() const
{
    if (!LayerItem::GetVisible() || m_count <= 0)
        return false;
    if (m_radius == 0.0f)
        return true;
    Camera* camera = ParticleCamera();
    // Without a camera there is no view to test against, and the effect counts as visible.
    return camera == nullptr || camera->IsSphereVisible(GetWorldPosition(), m_radius);
}

void ParticleFX::Render(float t)
{
    if (g_DebugSwitches[kDebugHideParticles])
        return;
    m_lastDrawResult = 0;
    if (!PassesViewTest())
        return;
    const Camera* camera = ParticleCamera();
    // The corners are in camera space, so a moving camera makes them stale even when the effect
    // stands still.
    const bool still = IsUnchangedForTick() && (camera == nullptr || camera->IsUnchangedForTick());
    if (!still || !m_verticesValid)
    {
        Matrix4 toCamera = GetInterpolatedMatrix(t);
        if (camera != nullptr)
            toCamera *= camera->GetViewMatrix();
        // A result of 0 leaves the vertices invalid, so the next frame tries again.
        m_verticesValid = FillVertices(toCamera);
    }
    m_lastDrawResult = Draw();
}

bool ParticleFX::GetSortPosition(float t, Vector3& position, float& radius)
{
    if (!PassesViewTest())
        return false;
    const Matrix4& matrix = GetInterpolatedMatrix(t);
    position = Vector3(matrix.m[12], matrix.m[13], matrix.m[14]);
    radius = m_radius;
    return true;
}

int32_t ParticleFX::Draw()
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return 0;
    engine->SetTexture(m_texture.Get(), 0);
    engine->SetBlendMode(m_blendMode);
    return DrawQuads(m_count, 0);
}

int32_t ParticleFX::DrawQuads(int32_t n, int32_t first)
{
    Engine3D* engine = Root::Find<Engine3D>();
    // A range past the capacity is refused whole: with room for 100, 20 quads from quad 90 draw
    // nothing.
    if (engine == nullptr || n <= 0 || first < 0 || first + n > m_capacity)
        return 0;
    if (m_deviceBuffer != nullptr)
    {
        RenderDevice* device = engine->GetDevice();
        DrawRange& range = m_deviceBuffer->Range();
        // Five quads from quad 10 are 10 triangles over 20 vertices, starting at index 60.
        range.primitiveCount = 2 * n;
        range.vertexCount = 4 * n;
        range.startIndex = 6 * first;
        return device != nullptr && device->Render(m_deviceBuffer.get()) ? 1 : 0;
    }
    DynamicVertexBuffer* shared = engine->GetQuadVertices();
    // Kept as designed: a draw larger than the shared buffers draws nothing rather than a part.
    if (shared == nullptr || n > kSharedBufferQuads)
        return 0;
    // Here the start is chosen by the vertex pointer, not by a start index as in the path above.
    return shared->Draw(PRIMITIVE_TRIANGLELIST, &m_vertices[4 * static_cast<size_t>(first)], 4 * n,
                        engine->GetQuadIndices(), 6 * n, 0)
               ? 1
               : 0;
}

int32_t ParticleFX::UploadVertices()
{
    VertexBuffer* buffer = m_deviceBuffer ? m_deviceBuffer->GetVertexBuffer() : nullptr;
    // The smaller of the two keeps the copy inside m_vertices if a derived class sets a count
    // above the capacity.
    const int32_t vertices = 4 * std::min(m_count, m_capacity);
    if (buffer != nullptr && vertices > 0 && buffer->Lock(LOCK_WRITE, 0, vertices))
    {
        std::memcpy(buffer->GetLockedData(), m_vertices.data(),
                    sizeof(QuadVertex) * static_cast<size_t>(vertices));
        buffer->Unlock();
    }
    return 1;
}
