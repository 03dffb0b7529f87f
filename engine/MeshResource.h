#pragma once
// The shared geometry of one mesh part: a device geometry buffer of 32-byte
// vertices (position, normal, texture coordinates) with 16-bit indices, and the
// copies of positions, indices and face normals that collision and picking read.

#include "core/String.h"
#include "core/Vector3.h"
#include "engine/Resource.h"

#include <cstdint>
#include <memory>
#include <vector>

class GeometryBuffer;
struct MeshPartChunk;

class MeshResource final : public Resource
{
public:
    // An empty resource in "LAYER_RES_MESHES".
    MeshResource();
    ~MeshResource() override;

    // Stores name and flag and makes the geometry buffer for the counts; false when the kernel or the
    // buffer cannot be had.
    bool Create(const String& name, int32_t vertexCount, int32_t indexCount, int32_t autoRelease);
    // Writes the part read from a mesh file into the buffers and the face normals, then computes the
    // box; false when the counts differ from the buffer's or a lock fails.
    bool Fill(const MeshPartChunk& part);
    // Copies positions and indices back from the buffers; false when a lock fails.
    bool ReadBackGeometry();
    // Sizes the face normals to the triangle count; true when it is positive.
    bool SizeFaceNormals();
    // The box of the positions.
    void ComputeBoundingBox();
    // The distance along the unit ray to the nearest front face ahead, or -1.
    float IntersectRay(const Vector3& origin, const Vector3& direction);

    // The name given to Create, and the device buffers (null before Create or after a failed one).
    const String& GetName() const { return m_name; }
    GeometryBuffer* GetGeometry() const { return m_geometry.get(); }
    // The CPU copies the ray tests use: positions, one normal per triangle, and the indices.
    const std::vector<Vector3>& GetPositions() const { return m_positions; }
    const std::vector<Vector3>& GetFaceNormals() const { return m_faceNormals; }
    const std::vector<int32_t>& GetIndices() const { return m_indices; }
    // The box of the positions: centre and half-extents.
    const Vector3& GetBoxCentre() const { return m_boxCentre; }
    const Vector3& GetBoxHalfExtents() const { return m_boxHalfExtents; }
    // The sizes of the device buffers; 0 without them.
    int32_t GetVertexCount() const;
    int32_t GetIndexCount() const;

private:
    // Reads the geometry back when any copy is empty.
    bool EnsureCopies();

    String m_name;
    std::vector<Vector3> m_faceNormals;
    std::vector<int32_t> m_indices;
    std::vector<Vector3> m_positions;
    std::unique_ptr<GeometryBuffer> m_geometry;
    Vector3 m_boxCentre;
    Vector3 m_boxHalfExtents;
};
