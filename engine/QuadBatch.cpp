/*
 * Collects quads, ribbons and screen symbols so that many of them go out in few indexed draws.
 * Each batch tells the engine when its first item starts waiting and again just before it draws,
 * so the engine knows which batch to flush ahead of a state change. The quad batch fills a block
 * in memory from m_first onward, the ribbon batch writes into ring memory that stays locked until
 * Close, and the symbol batch sorts copies into groups by level. In each Flush the engine is told
 * before anything is drawn.
 */
#include "engine/QuadBatch.h"

#include "engine/Engine3D.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/RenderTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

template <typename Vertex>
BatchRecord<Vertex>::BatchRecord(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine)
    : m_block(static_cast<size_t>(4 * kQuadCapacity)), m_vertices(vertices), m_indices(indices),
      m_engine(engine)
{
}

template <typename Vertex> void BatchRecord<Vertex>::Reserve()
{
    // The block is used up when drawn and waiting quads together reach its end, so 990 drawn and
    // 10 waiting also count as full. Flush moves m_first past the waiting quads, so it goes back
    // to 0 only afterwards.
    if (m_first + m_count >= kQuadCapacity)
    {
        Flush();
        m_first = 0;
    }
    if (m_count == 0 && m_engine != nullptr)
        m_engine->OnBatchStarted(*this);
}

template <typename Vertex> void BatchRecord<Vertex>::Append(const Vertex* vertices, int32_t quadCount)
{
    // Each pass copies what fits before the end of the block. Into an empty batch at quad 0, 1,500
    // quads go as 1,000, then Reserve draws those, then the other 500 follow from quad 0.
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
    // Later quads go behind the drawn ones until Reserve wraps back to quad 0.
    m_first += count;
}

// The member definitions are in this source file, so a batch of another vertex type needs its own
// instantiation here.
template class BatchRecord<QuadVertex>;

RibbonBatch::RibbonBatch(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine)
    : m_vertices(vertices), m_indices(indices), m_engine(engine)
{
}

int32_t RibbonBatch::GetMaxPoints() const
{
    // Room for a ribbon's pairs behind the two joining it to the one before.
    return m_vertices != nullptr ? m_vertices->GetCapacity() / 2 - 2 : 0;
}

// Runs once the caller has filled the ribbon, since only then is its first top vertex known for
// the second join pair. The last top vertex is copied out for the next join while the ring is
// still locked; with 3 pairs that is vertex 4.
void RibbonBatch::Close()
{
    if (m_open == nullptr)
        return;
    if (m_openJoin != nullptr)
        m_openJoin[0] = m_openJoin[1] = m_open[0];
    m_lastTop = m_open[2 * (m_openPairs - 1)];
    m_open = nullptr;
    m_openJoin = nullptr;
    m_vertices->Unlock();
}

QuadVertex* RibbonBatch::Add(int32_t pairCount)
{
    // Without a ring GetMaxPoints is 0, so every ribbon is refused here and the lines below can
    // use m_vertices unchecked.
    if (pairCount < 2 || pairCount > GetMaxPoints())
        return nullptr;
    Close();
    // One draw covers the waiting ribbons as a single run of vertices, so a new one has to fit
    // behind them with its two join pairs: 10 points need room for 24 vertices.
    if (m_pairs > 0 && 2 * (pairCount + 2) > m_vertices->GetRoom())
        Flush();
    // Counted after the possible flush, because a ribbon that starts a new draw has nothing to
    // join.
    const int32_t joins = m_pairs > 0 ? 2 : 0;
    if (m_pairs == 0 && m_engine != nullptr)
        m_engine->OnBatchStarted(*this);
    int32_t first = 0;
    auto* vertices = static_cast<QuadVertex*>(m_vertices->Lock(2 * (pairCount + joins), first));
    if (vertices == nullptr)
    {
        // Takes back the announcement made above when nothing is waiting. Ribbons added earlier
        // stay in the batch and can still be drawn.
        if (m_pairs == 0 && m_engine != nullptr)
            m_engine->OnBatchDrawn(*this);
        return nullptr;
    }
    if (m_pairs == 0)
        m_firstVertex = first;
    if (joins > 0)
    {
        // The first join pair is written now and the second is left to Close. The three pieces
        // from the old ribbon's end to the new one's start then have only triangles with repeated
        // corners, which cover nothing.
        vertices[0] = vertices[1] = m_lastTop;
        m_openJoin = vertices + 2;
        vertices += 4;
    }
    m_open = vertices;
    m_openPairs = pairCount;
    m_pairs += pairCount + joins;
    return vertices;
}

void RibbonBatch::Flush()
{
    Close();
    if (m_pairs == 0)
        return;
    const int32_t pairs = m_pairs;
    // The engine forgets the batch before it draws, so nothing the draw does flushes it again.
    m_pairs = 0;
    if (m_engine != nullptr)
        m_engine->OnBatchDrawn(*this);
    // Neighbouring pairs share a piece, so there is one piece fewer than pairs. Ribbons of 3 and 4
    // points make 3 + 2 + 4 = 9 pairs, which is 18 vertices and 48 indices.
    m_vertices->DrawWritten(PRIMITIVE_TRIANGLELIST, m_firstVertex, 2 * pairs, m_indices, 6 * (pairs - 1));
}

SymbolBatch::SymbolBatch(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine)
    : m_grid(static_cast<size_t>(kGridCells * kGridCells)), m_vertices(vertices), m_indices(indices),
      m_engine(engine)
{
}

SymbolBounds SymbolBounds::Of(const PlaneSymbolVertex* vertices, int32_t vertexCount)
{
    // Starts inside out so that the first vertex sets all four sides; with no vertices it stays
    // that way.
    SymbolBounds bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        const PlaneSymbolVertex& vertex = vertices[i];
        // std::min and std::max would pass over a NaN here and leave the corner out of the bounds,
        // so the symbol is treated as covering everything and keeps its order against the others.
        if (std::isnan(vertex.x) || std::isnan(vertex.y))
            return {-INFINITY, -INFINITY, INFINITY, INFINITY};
        bounds.x0 = std::min(bounds.x0, vertex.x);
        bounds.y0 = std::min(bounds.y0, vertex.y);
        bounds.x1 = std::max(bounds.x1, vertex.x);
        bounds.y1 = std::max(bounds.y1, vertex.y);
    }
    return bounds;
}

int32_t SymbolBatch::LevelOf(const TextureResource* texture, int32_t blendMode, const SymbolBounds& bounds,
                             const int32_t (&cells)[4]) const
{
    int32_t level = 0;
    for (int32_t y = cells[1]; y <= cells[3]; ++y)
        for (int32_t x = cells[0]; x <= cells[2]; ++x)
            for (const Placed& placed : m_grid[static_cast<size_t>(y * kGridCells + x)])
                if (placed.level >= level && placed.bounds.Overlaps(bounds))
                {
                    const bool sameStates = placed.texture == texture && placed.blendMode == blendMode;
                    level = placed.level + (sameStates ? 0 : 1);
                }
    return level;
}

void SymbolBatch::Add(TextureResource* texture, int32_t blendMode, const PlaneSymbolVertex* vertices,
                      int32_t quadCount, const SymbolBounds& bounds)
{
    if (quadCount <= 0 || quadCount > kQuadCapacity)
        return;
    // Comes before the level is found, so that only symbols still waiting are compared.
    if (m_count + quadCount > kQuadCapacity)
        Flush();
    const auto cell = [](float pixel)
    {
        // Written as a negated test so that NaN goes to cell 0 along with negative pixels.
        if (!(pixel > 0.0f))
            return 0;
        const float cells = pixel / static_cast<float>(kCellPixels);
        // The limit is checked before the cast, as converting an infinite or huge float to an
        // integer is undefined. Pixel 200 gives cell 3, pixel 5000 gives cell 31.
        return cells >= static_cast<float>(kGridCells - 1) ? kGridCells - 1 : static_cast<int32_t>(cells);
    };
    const int32_t cells[4] = {cell(bounds.x0), cell(bounds.y0), cell(bounds.x1), cell(bounds.y1)};

    int32_t level = LevelOf(texture, blendMode, bounds, cells);
    int32_t group = 0;
    // The level is part of the match, so one texture may have several groups at different levels.
    while (group < m_groupCount && (m_groups[static_cast<size_t>(group)].level != level ||
                                    m_groups[static_cast<size_t>(group)].texture != texture ||
                                    m_groups[static_cast<size_t>(group)].blendMode != blendMode))
        ++group;
    if (group == m_groupCount)
    {
        // With every group taken the waiting quads are drawn: the symbol starts the batch anew.
        if (m_groupCount == kMaxGroups)
        {
            Flush();
            // The flush emptied the grid, so nothing is left for the symbol to lie over.
            level = 0;
        }
        group = m_groupCount++;
        Group& fresh = m_groups[static_cast<size_t>(group)];
        fresh.level = level;
        fresh.texture = texture;
        fresh.blendMode = blendMode;
    }
    if (m_count == 0 && m_engine != nullptr)
        m_engine->OnBatchStarted(*this);
    std::vector<PlaneSymbolVertex>& target = m_groups[static_cast<size_t>(group)].vertices;
    const size_t at = target.size();
    target.resize(at + static_cast<size_t>(4 * quadCount));
    std::memcpy(&target[at], vertices, sizeof(PlaneSymbolVertex) * static_cast<size_t>(4 * quadCount));
    m_count += quadCount;
    const Placed placed{bounds, level, blendMode, texture};
    for (int32_t y = cells[1]; y <= cells[3]; ++y)
        for (int32_t x = cells[0]; x <= cells[2]; ++x)
        {
            const int32_t index = y * kGridCells + x;
            std::vector<Placed>& entries = m_grid[static_cast<size_t>(index)];
            // An index is noted only when its cell gets its first entry, so Clear visits each used
            // cell once and skips the rest of the grid.
            if (entries.empty())
                m_usedCells.push_back(index);
            entries.push_back(placed);
        }
}

void SymbolBatch::Flush()
{
    if (m_count == 0)
        return;
    // The engine forgets the batch before it draws, so setting the groups' states flushes nothing.
    if (m_engine != nullptr)
        m_engine->OnBatchDrawn(*this);
    // Levels are few: a pass per level keeps each level's groups in the order they were made.
    int32_t drawn = 0;
    for (int32_t level = 0; drawn < m_groupCount; ++level)
        for (int32_t i = 0; i < m_groupCount; ++i)
        {
            const Group& group = m_groups[static_cast<size_t>(i)];
            if (group.level != level)
                continue;
            ++drawn;
            const int32_t quads = static_cast<int32_t>(group.vertices.size() / 4);
            if (m_engine != nullptr)
            {
                m_engine->SetBlendMode(group.blendMode);
                m_engine->SetTexture(group.texture, 0);
            }
            if (m_vertices != nullptr && quads > 0)
                m_vertices->Draw(PRIMITIVE_TRIANGLELIST, group.vertices.data(), 4 * quads, m_indices,
                                 6 * quads, 0);
        }
    // Has to follow the loop, which draws straight from the groups' vertices.
    Clear();
}

// Clearing the vectors keeps their memory for the next batch, and no group or cell holds on to a
// texture pointer.
void SymbolBatch::Clear()
{
    for (int32_t i = 0; i < m_groupCount; ++i)
    {
        Group& group = m_groups[static_cast<size_t>(i)];
        group.texture = nullptr;
        group.vertices.clear();
    }
    m_groupCount = 0;
    m_count = 0;
    for (int32_t index : m_usedCells)
        m_grid[static_cast<size_t>(index)].clear();
    m_usedCells.clear();
}
