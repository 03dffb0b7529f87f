/*
 * Locks the vertex buffer and then the index buffer for reading, copies their contents into the
 * caller's arrays and unlocks each. A failure at any step, unlocking included, fails the whole
 * read.
 */
#include "engine/GeometryBufferReadBack.h"

#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"

#include <cstring>

namespace
{
bool ReadPositions(VertexBuffer& vertices, std::vector<Vector3>& positions)
{
    const int count = vertices.GetVertexCount();
    // The stride is checked before the lock, so a vertex too short for three floats fails with
    // nothing locked.
    if (vertices.GetStride() < static_cast<int>(3 * sizeof(float)) || !vertices.Lock(LOCK_READONLY, 0, count))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(vertices.GetLockedData());
    positions.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        float xyz[3];
        // Positions sit at the start of each vertex: with a stride of 32, vertex 2 is read from
        // byte 64. memcpy makes no demand on alignment.
        std::memcpy(xyz, bytes + static_cast<size_t>(i) * static_cast<size_t>(vertices.GetStride()),
                    sizeof(xyz));
        positions[static_cast<size_t>(i)] = Vector3(xyz[0], xyz[1], xyz[2]);
    }
    return vertices.Unlock();
}

bool ReadIndices(IndexBuffer& buffer, std::vector<int32_t>& indices)
{
    const int count = buffer.GetIndexCount();
    if (!buffer.Lock(LOCK_READONLY, 0, count))
        return false;
    const void* data = buffer.GetLockedData();
    indices.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // 16-bit indices are read as unsigned, so 65535 stays 65535 and does not become -1.
        if (buffer.Is32Bit())
            indices[static_cast<size_t>(i)] = static_cast<const int32_t*>(data)[i];
        else
            indices[static_cast<size_t>(i)] = static_cast<const uint16_t*>(data)[i];
    }
    return buffer.Unlock();
}
} // namespace

bool ReadBackGeometry(const GeometryBuffer& buffer, std::vector<Vector3>& positions,
                      std::vector<int32_t>& indices)
{
    positions.clear();
    indices.clear();
    VertexBuffer* vertices = buffer.GetVertexBuffer();
    IndexBuffer* indexBuffer = buffer.GetIndexBuffer();
    if (vertices == nullptr || indexBuffer == nullptr || !ReadPositions(*vertices, positions) ||
        !ReadIndices(*indexBuffer, indices))
    {
        // Positions may already be filled when the indices fail, so both are emptied.
        positions.clear();
        indices.clear();
        return false;
    }
    return true;
}
