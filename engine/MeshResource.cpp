/*
 * Keeps one mesh part in a device geometry buffer, together with CPU copies that box and ray
 * computations read. Create allocates the buffer and drops old copies, then Fill writes the loaded
 * part into it, so Fill needs a successful Create with the same counts. Fill empties the position
 * and index copies, and EnsureCopies refills them from the device when ComputeBoundingBox or
 * IntersectRay next needs them. Face normals are not in the buffers, so they come from the part
 * itself.
 */
#include "engine/MeshResource.h"

#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/MeshCollision.h"
#include "engine/MeshFileChunks.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/VertexBuffer.h"
#include "game/Root.h"

#include <cstring>

namespace
{
// Fill depends on this format giving a stride of sizeof(MeshVertex) and tests that before it
// copies.
constexpr int32_t kVertexFormatMesh = 4;
} // namespace

MeshResource::MeshResource() : Resource(LAYER_RES_MESHES) {}

MeshResource::~MeshResource() = default;

int32_t MeshResource::GetVertexCount() const
{
    return m_geometry && m_geometry->GetVertexBuffer() ? m_geometry->GetVertexBuffer()->GetVertexCount() : 0;
}

int32_t MeshResource::GetIndexCount() const
{
    return m_geometry && m_geometry->GetIndexBuffer() ? m_geometry->GetIndexBuffer()->GetIndexCount() : 0;
}

bool MeshResource::Create(const String& name, int32_t vertexCount, int32_t indexCount, int32_t autoRelease)
{
    m_name = name;
    SetAutoRelease(autoRelease);
    m_faceNormals.clear();
    m_indices.clear();
    m_positions.clear();
    const Engine3D* engine = Root::Find<Engine3D>();
    RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
    if (kernel == nullptr)
        return false;
    m_geometry = kernel->CreateGeometryBuffer(false, false);
    // The geometry object can exist while its own Create has failed, so the other methods test the
    // vertex and index buffers as well as m_geometry.
    return m_geometry &&
           m_geometry->Create(kVertexFormatMesh, PRIMITIVE_TRIANGLELIST, vertexCount, indexCount);
}

bool MeshResource::Fill(const MeshPartChunk& part)
{
    VertexBuffer* vertices = m_geometry ? m_geometry->GetVertexBuffer() : nullptr;
    IndexBuffer* indices = m_geometry ? m_geometry->GetIndexBuffer() : nullptr;
    // Each array is copied as one block, so the buffer must match the part exactly: the same
    // counts and no padding between vertices.
    if (vertices == nullptr || indices == nullptr || vertices->GetVertexCount() != part.vertexCount ||
        indices->GetIndexCount() != static_cast<int32_t>(part.indices.size()) ||
        vertices->GetStride() != static_cast<int32_t>(sizeof(MeshVertex)))
        return false;
    if (!vertices->Lock(LOCK_WRITE, 0, part.vertexCount))
        return false;
    std::memcpy(vertices->GetLockedData(), part.vertices.data(), part.vertices.size() * sizeof(MeshVertex));
    vertices->Unlock();
    if (!indices->Lock(LOCK_WRITE, 0, indices->GetIndexCount()))
        return false;
    std::memcpy(indices->GetLockedData(), part.indices.data(), part.indices.size() * sizeof(uint16_t));
    indices->Unlock();

    // Emptying the copies makes ComputeBoundingBox read the new geometry back; otherwise the box
    // would be computed from the positions of the previous fill.
    m_positions.clear();
    m_indices.clear();
    SizeFaceNormals();
    m_faceNormals = part.faceNormals;
    // Has to come after both Unlock calls, because the read-back locks the same buffers again.
    ComputeBoundingBox();
    return true;
}

bool MeshResource::ReadBackGeometry()
{
    VertexBuffer* vertices = m_geometry ? m_geometry->GetVertexBuffer() : nullptr;
    IndexBuffer* indices = m_geometry ? m_geometry->GetIndexBuffer() : nullptr;
    if (vertices == nullptr || indices == nullptr)
        return false;
    const int32_t vertexCount = vertices->GetVertexCount();
    const int32_t indexCount = indices->GetIndexCount();
    if (!vertices->Lock(LOCK_READONLY, 0, vertexCount))
        return false;
    m_positions.resize(static_cast<size_t>(vertexCount));
    const auto* bytes = static_cast<const uint8_t*>(vertices->GetLockedData());
    // Steps by the buffer's stride and takes only the position, which leads each vertex: with
    // 32-byte vertices, vertex 2 is read from byte 64.
    for (int32_t i = 0; i < vertexCount; ++i)
        std::memcpy(&m_positions[static_cast<size_t>(i)],
                    bytes + static_cast<size_t>(i) * vertices->GetStride(), sizeof(Vector3));
    vertices->Unlock();
    if (!indices->Lock(LOCK_READONLY, 0, indexCount))
        return false;
    // The 16-bit device indices are widened to 32 bits; the unsigned source keeps values above
    // 32767 positive.
    m_indices.resize(static_cast<size_t>(indexCount));
    const auto* source = static_cast<const uint16_t*>(indices->GetLockedData());
    for (int32_t i = 0; i < indexCount; ++i)
        m_indices[static_cast<size_t>(i)] = source[i];
    indices->Unlock();
    return true;
}

bool MeshResource::SizeFaceNormals()
{
    // Three indices make a triangle and a remainder is dropped, so 7 indices give 2 normals.
    const int32_t triangles = GetIndexCount() / 3;
    m_faceNormals.assign(static_cast<size_t>(triangles), Vector3{});
    return triangles > 0;
}

bool MeshResource::EnsureCopies()
{
    // While all three copies are filled, no device buffer is locked.
    if (m_positions.empty() || m_indices.empty() || m_faceNormals.empty())
        return ReadBackGeometry();
    return true;
}

void MeshResource::ComputeBoundingBox()
{
    m_boxCentre = {};
    m_boxHalfExtents = {};
    EnsureCopies();
    ComputeBox(m_positions, m_boxCentre, m_boxHalfExtents);
}

float MeshResource::IntersectRay(const Vector3& origin, const Vector3& direction)
{
    // Fewer than three indices hold no triangle, so this gives the same -1 as a ray that misses.
    if (!m_geometry || !EnsureCopies() || m_indices.size() < 3)
        return -1.0f;
    return RayTrianglesDistance(m_positions, m_indices, m_faceNormals, origin, direction);
}
