#include "engine/QuadBatch.h"

#include "engine/Engine3D.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/RenderTypes.h"

#include <algorithm>
#include <cstring>

template <typename Vertex>
BatchRecord<Vertex>::BatchRecord(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine)
    : m_block(static_cast<size_t>(4 * kQuadCapacity)), m_vertices(vertices), m_indices(indices),
      m_engine(engine)
{
}

template <typename Vertex> void BatchRecord<Vertex>::Reserve()
{
    if (m_first + m_count >= kQuadCapacity)
    {
        Flush();
        m_first = 0;
    }
    if (m_count == 0 && m_engine != nullptr)
        m_engine->OnBatchStarted(*this);
}

template <typename Vertex> Vertex* BatchRecord<Vertex>::NextQuad()
{
    Reserve();
    return &m_block[static_cast<size_t>(4 * (m_first + m_count++))];
}

template <typename Vertex> void BatchRecord<Vertex>::Append(const Vertex* vertices, int32_t quadCount)
{
    while (quadCount > 0)
    {
        Reserve();
        const int32_t n = std::min(quadCount, kQuadCapacity - m_first - m_count);
        std::memcpy(&m_block[static_cast<size_t>(4 * (m_first + m_count))], vertices,
                    sizeof(Vertex) * static_cast<size_t>(4 * n));
        m_count += n;
        vertices += 4 * n;
        quadCount -= n;
    }
}

template <typename Vertex> void BatchRecord<Vertex>::Flush()
{
    if (m_count == 0)
        return;
    const int32_t count = m_count;
    // The engine forgets the batch before it draws, so nothing the draw does flushes it again.
    m_count = 0;
    if (m_engine != nullptr)
        m_engine->OnBatchDrawn(*this);
    if (m_vertices != nullptr)
        m_vertices->Draw(PRIMITIVE_TRIANGLELIST, &m_block[static_cast<size_t>(4 * m_first)], 4 * count,
                         m_indices, 6 * count, 0);
    m_first += count;
}

template class BatchRecord<QuadVertex>;
template class BatchRecord<PlaneSymbolVertex>;
