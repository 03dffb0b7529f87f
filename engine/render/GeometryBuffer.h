#pragma once
// A vertex buffer, an optional index buffer and how to draw them.

#include <memory>

class VertexBuffer;
class IndexBuffer;

// What RenderDevice::Render draws; callers may narrow it to draw part of the geometry.
struct DrawRange
{
    int primitiveType = 0;
    int primitiveCount = 0;
    int vertexCount = 0;
    int startVertex = 0;
    int startIndex = 0;
};

class GeometryBuffer
{
public:
    GeometryBuffer();
    GeometryBuffer(const GeometryBuffer&) = delete;
    GeometryBuffer& operator=(const GeometryBuffer&) = delete;
    // Deletes the index buffer, then the vertex buffer.
    virtual ~GeometryBuffer();

    // Makes the buffers (16-bit indices when indexCount > 0) and fills the draw range with
    // the whole geometry; false when a buffer cannot be made.
    bool Create(int vertexFormat, int primitiveType, int vertexCount, int indexCount);
    // The whole geometry's range; false without a vertex buffer.
    bool GetDrawRange(DrawRange& range) const;

    DrawRange& Range() { return m_range; }
    const DrawRange& Range() const { return m_range; }
    VertexBuffer* GetVertexBuffer() const { return m_vertexBuffer.get(); }
    IndexBuffer* GetIndexBuffer() const { return m_indexBuffer.get(); }
    int GetPrimitiveType() const { return m_primitiveType; }
    int GetPrimitiveCount() const { return m_primitiveCount; }

protected:
    virtual bool CreateBuffers(int vertexFormat, int primitiveType, int vertexCount, int stride,
                               int indexCount, bool use32Bit) = 0;

    DrawRange m_range;
    std::unique_ptr<VertexBuffer> m_vertexBuffer;
    std::unique_ptr<IndexBuffer> m_indexBuffer;
    int m_primitiveType = 0;
    int m_primitiveCount = 0;
};
