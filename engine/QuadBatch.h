#pragma once
// The engine's two batch records: room for 1,000 quads of four vertices each, which
// the effects fill quad by quad and which draw through a shared dynamic vertex ring
// with the shared quad indices, every quad filled since the last flush in one
// indexed draw. The quad batch holds camera-facing quads (vertex format 3), the
// symbol batch screen quads (vertex format 5). At most one batch of an engine holds
// undrawn quads at a time, and the engine draws them before any state change made
// through it, so batched quads keep their place in the drawing order and draw with
// the states they were filled under.

#include "core/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DynamicVertexBuffer;
class IndexBuffer;
class Engine3D;

// A vertex of the camera-facing quads (vertex format 3).
struct QuadVertex
{
    Vector3 position;
    uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// A pretransformed vertex (vertex format 5).
struct PlaneSymbolVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 0.5f;
    uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// What the engine needs of a batch holding undrawn quads.
class PendingBatch
{
public:
    PendingBatch() = default;
    PendingBatch(const PendingBatch&) = delete;
    PendingBatch& operator=(const PendingBatch&) = delete;
    virtual ~PendingBatch() = default;
    // Draws the quads filled since the last flush with the current texture and blend mode.
    virtual void Flush() = 0;
};

template <typename Vertex> class BatchRecord : public PendingBatch
{
public:
    static constexpr int32_t kQuadCapacity = 1000;

    // An empty batch drawing through the ring and the quad indices. The engine, when given, hears
    // when quads start waiting and when they are drawn.
    BatchRecord(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine);

    // The four vertices of the next free quad, for the caller to fill. A full batch draws what it
    // holds first and starts again at quad 0.
    Vertex* NextQuad();
    // Copies whole quads (four vertices each) into the batch, as NextQuad would one by one.
    void Append(const Vertex* vertices, int32_t quadCount);
    void Flush() override;

    // The quads filled since the last flush, and the first of them.
    int32_t GetCount() const { return m_count; }
    int32_t GetFirst() const { return m_first; }
    // The vertices of quad i of the block.
    const Vertex* GetQuad(int32_t i) const { return &m_block[static_cast<size_t>(4 * i)]; }

private:
    // Makes room for one quad, drawing a full batch first; tells the engine when quads start waiting.
    void Reserve();

    std::vector<Vertex> m_block;
    int32_t m_count = 0;
    int32_t m_first = 0;
    DynamicVertexBuffer* m_vertices;
    IndexBuffer* m_indices;
    Engine3D* m_engine;
};

class QuadBatch final : public BatchRecord<QuadVertex>
{
public:
    using BatchRecord::BatchRecord;
};

class SymbolBatch final : public BatchRecord<PlaneSymbolVertex>
{
public:
    using BatchRecord::BatchRecord;
};
