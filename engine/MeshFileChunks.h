#pragma once
// The chunk bodies of ".imd" mesh files read into plain records. Every count read
// from a file is checked against the bytes left in its chunk before anything is
// allocated, and every index against the vertex count, so a damaged file fails
// its chunk instead of reading or writing out of bounds.

#include "core/Vector3.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

class File;

// One vertex as the mesh parts keep it (vertex format 4): position, normal, texture coordinates.
struct MeshVertex
{
    Vector3 position;
    Vector3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// GNFO: the mesh information in front of the nested chunks.
struct MeshInfoChunk
{
    int32_t partCount = 0;

    // Reads the four fields; false when one is missing or the part count is negative.
    bool Read(File& body);
};

// GVTX: one mesh part. The header alone is read first, since a part shared with an
// earlier object of the same mesh needs nothing more.
struct MeshPartChunk
{
    // 16-bit indices reach this many vertices.
    static constexpr int32_t kMaxVertices = 65536;

    int32_t materialIndex = 0;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Vector3> faceNormals;

    // Reads the four header words; false when one is missing, a count is negative, there are more
    // vertices than 16-bit indices reach, or the geometry would not fit in the rest of the chunk.
    bool ReadHeader(File& body);
    // Reads the geometry after the header: positions with texture coordinates, indices, vertex
    // normals, face normals. False when the chunk is cut short or an index is not below the vertex count.
    bool ReadGeometry(File& body);
};

// GBND: reads the outer bounding sphere and the sub-spheres into the set. False when a field is
// missing or the sub-sphere count is negative or passes the chunk's end; what was read stays.
bool ReadMeshBounds(File& body, SphereSet& spheres);

// GELP: the bounding ellipsoid; its radii are kept positive.
struct MeshEllipsoidChunk
{
    Vector3 centre;
    Vector3 radii;

    // Reads what is there; a missing field leaves its zero (the chunk never fails a file).
    void Read(File& body);
};

// Little-endian readers of a chunk body; false (value untouched) when the bytes are not there.
bool ReadMeshInt32(File& body, int32_t& value);
bool ReadMeshFloat(File& body, float& value);
bool ReadMeshVector3(File& body, Vector3& value);
// The bytes of a chunk body not read yet.
int64_t MeshBytesLeft(const File& body);
