/*
 * Turns the chunk bodies of a mesh file into records, built up from one 32-bit word reader to
 * floats, vectors, spheres and whole mesh parts. A part is read in two steps: ReadHeader checks
 * the counts against the bytes left, and only then may ReadGeometry size its vectors by them.
 * Readers report a short body by returning false, except the ellipsoid's, which keeps what it got.
 */
#include "engine/MeshFileChunks.h"

#include "core/ChunkFileReader.h"
#include "core/File.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int64_t kFileVertexSize = 20;
constexpr int64_t kIndexSize = 2;
constexpr int64_t kNormalSize = 12;
constexpr int64_t kSphereSize = 16;
} // namespace

bool ReadMeshInt32(File& body, int32_t& value)
{
    uint32_t word = 0;
    if (!ChunkFileReader::ReadWord(body, word))
        return false;
    value = static_cast<int32_t>(word);
    return true;
}

bool ReadMeshFloat(File& body, float& value)
{
    int32_t bits = 0;
    if (!ReadMeshInt32(body, bits))
        return false;
    // Copies the bit pattern; a cast of the integer would convert its value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ReadMeshVector3(File& body, Vector3& value)
{
    // Read into a local first, so a vector cut short leaves the caller's value as it was.
    Vector3 read;
    if (!ReadMeshFloat(body, read.x) || !ReadMeshFloat(body, read.y) || !ReadMeshFloat(body, read.z))
        return false;
    value = read;
    return true;
}

int64_t MeshBytesLeft(const File& body)
{
    const int64_t left = static_cast<int64_t>(body.Size()) - body.Tell();
    return left > 0 ? left : 0;
}

bool MeshInfoChunk::Read(File& body)
{
    unsigned char unused[28];
    int32_t count = 0;
    int32_t last = 0;
    // The first 28 bytes and the last word only have to be there; their content is dropped.
    if (!body.Read(unused, sizeof unused, nullptr) || !ReadMeshInt32(body, count) ||
        !ReadMeshInt32(body, last))
        return false;
    if (count < 0)
        return false;
    partCount = count;
    return true;
}

bool MeshPartChunk::ReadHeader(File& body)
{
    int32_t reserved = 0;
    if (!ReadMeshInt32(body, materialIndex) || !ReadMeshInt32(body, reserved) ||
        !ReadMeshInt32(body, vertexCount) || !ReadMeshInt32(body, triangleCount))
        return false;
    if (vertexCount < 0 || triangleCount < 0 || vertexCount > kMaxVertices)
        return false;
    // Worked out in 64 bits, so that large counts cannot overflow: 3 vertices and 1 triangle need
    // 3 * 32 + 18 = 114 bytes.
    const int64_t needed = vertexCount * (kFileVertexSize + kNormalSize) +
                           static_cast<int64_t>(triangleCount) * (3 * kIndexSize + kNormalSize);
    return needed <= MeshBytesLeft(body);
}

bool MeshPartChunk::ReadGeometry(File& body)
{
    vertices.assign(static_cast<size_t>(vertexCount), MeshVertex{});
    indices.assign(static_cast<size_t>(triangleCount) * 3, 0);
    faceNormals.assign(static_cast<size_t>(triangleCount), Vector3{});
    // The normals come after the indices in the chunk, so the vertices are gone through twice.
    for (MeshVertex& vertex : vertices)
    {
        if (!ReadMeshVector3(body, vertex.position) || !ReadMeshFloat(body, vertex.u) ||
            !ReadMeshFloat(body, vertex.v))
            return false;
    }
    for (uint16_t& index : indices)
    {
        unsigned char bytes[2];
        if (!body.Read(bytes, sizeof bytes, nullptr))
            return false;
        // Low byte first: 0x34, 0x12 gives 0x1234.
        index = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        if (index >= vertexCount)
            return false;
    }
    for (MeshVertex& vertex : vertices)
    {
        if (!ReadMeshVector3(body, vertex.normal))
            return false;
    }
    for (Vector3& normal : faceNormals)
    {
        if (!ReadMeshVector3(body, normal))
            return false;
    }
    return true;
}

bool ReadMeshBounds(File& body, SphereSet& spheres)
{
    int32_t count = 0;
    if (!ReadMeshVector3(body, spheres.outer.centre) || !ReadMeshFloat(body, spheres.outer.radius) ||
        !ReadMeshInt32(body, count))
        return false;
    // Checked before the allocation below; each sphere takes 16 bytes, so 4 of them need 64 left.
    if (count < 0 || count * kSphereSize > MeshBytesLeft(body))
        return false;
    spheres.subSpheres.assign(static_cast<size_t>(count), BoundingSphere{});
    for (BoundingSphere& sphere : spheres.subSpheres)
    {
        if (!ReadMeshVector3(body, sphere.centre) || !ReadMeshFloat(body, sphere.radius))
            return false;
    }
    return true;
}

void MeshEllipsoidChunk::Read(File& body)
{
    ReadMeshVector3(body, centre);
    ReadMeshVector3(body, radii);
    radii = {std::fabs(radii.x), std::fabs(radii.y), std::fabs(radii.z)};
}
