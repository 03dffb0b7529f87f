#pragma once
// The engine's batch records. The first two draw through a shared dynamic vertex ring
// with the shared quad indices. The quad batch holds camera-facing quads (vertex
// format 3): room for 1,000 quads of four vertices each, which the effects fill
// quad by quad, every quad filled since the last flush in one indexed draw under the
// states they were filled under. The symbol batch holds screen quads (vertex format
// 5) with the texture and blend mode of each symbol, one draw per run of symbols
// sharing them. At most one batch of an engine holds undrawn quads at a time, and
// the engine draws them before any state change made through it, so batched quads
// keep their place in the drawing order. The ribbon batch writes ribbons straight into
// a ring of its own, a pair of vertices across each point.

#include "core/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class DynamicVertexBuffer;
class IndexBuffer;
class Engine3D;
class TextureResource;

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
    Vertex* NextQuad()
    {
        if (m_count == 0 || m_first + m_count >= kQuadCapacity)
            Reserve();
        return &m_block[static_cast<size_t>(4 * (m_first + m_count++))];
    }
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

// Camera-facing ribbons (vertex format 3) written in place into a dynamic vertex ring: a ribbon of n
// points is n pairs of vertices, the top one of each pair first, and the piece between two points is
// the quad of their pairs, drawn with the ribbon indices (0 2 1 1 2 3 over every pair: the triangles
// and corner order of a quad batch's quad whose corners are the top and bottom of its start, then of
// its end, as 0 1 2 3 of a quad are there). Ribbons added under unchanged states wait in one draw,
// each joined to the one before by two pairs that make the pieces between them empty: one of the last
// top vertex before it, one of its own first top vertex.
class RibbonBatch final : public PendingBatch
{
public:
    // An empty batch writing into the ring and drawing with the ribbon indices, which hold at least
    // 6 * (capacity / 2 - 1) indices for a ring of capacity vertices. The engine, when given, hears when
    // ribbons start waiting and when they are drawn.
    RibbonBatch(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine);

    // The most points a ribbon may have.
    int32_t GetMaxPoints() const;
    // The pairCount pairs of the next ribbon, locked in the ring for the caller to fill before anything
    // else is drawn or added; null (nothing added) for fewer than two pairs, more than GetMaxPoints or
    // a ring that cannot be locked. Waiting ribbons that the new one would not fit behind are drawn
    // first.
    QuadVertex* Add(int32_t pairCount);
    void Flush() override;

    // The pairs waiting to be drawn, joins included.
    int32_t GetPairCount() const { return m_pairs; }

private:
    // Finishes the ribbon last added: its join pair, its last top vertex, the ring's lock.
    void Close();

    DynamicVertexBuffer* m_vertices;
    IndexBuffer* m_indices;
    Engine3D* m_engine;
    // The ring's number of the first waiting vertex.
    int32_t m_firstVertex = 0;
    int32_t m_pairs = 0;
    // The ribbon last added while the ring is locked for it, its pairs and its join pair to fill.
    QuadVertex* m_open = nullptr;
    int32_t m_openPairs = 0;
    QuadVertex* m_openJoin = nullptr;
    // The top vertex of the last pair of the waiting ribbons.
    QuadVertex m_lastTop;
};

// The rectangle screen quads cover, in back-buffer pixels; endless when a corner is no number.
struct SymbolBounds
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    static SymbolBounds Of(const PlaneSymbolVertex* vertices, int32_t vertexCount);
    // Whether the two share a point; touching edges count.
    bool Overlaps(const SymbolBounds& other) const
    {
        return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
    }
};

// Screen quads kept in groups of one texture and blend mode, drawn group after group. A symbol gets
// a level: the highest level of the symbols added before it that its bounds overlap, one higher
// where such a symbol has other states. The groups draw by level, each level's groups one after
// another, so two overlapping symbols always draw in the order they were added, while symbols
// that do not overlap may draw out of order: on a screen where pictures and captions alternate,
// each texture draws about once per level of stacking instead of once per symbol.
class SymbolBatch final : public PendingBatch
{
public:
    // Quads waiting at most (the engine's symbol ring), and groups at most before everything is drawn.
    static constexpr int32_t kQuadCapacity = 2500;
    static constexpr int32_t kMaxGroups = 64;

    // An empty batch drawing through the ring and the quad indices; the engine, when given, hears when
    // quads start waiting and when they are drawn, and sets each group's states.
    SymbolBatch(DynamicVertexBuffer* vertices, IndexBuffer* indices, Engine3D* engine);

    // Adds quadCount quads (four vertices each, in back-buffer pixels, within the bounds) to be drawn
    // with the texture (null: untextured) and the engine's blend mode; a texture that goes draws the
    // waiting quads first (TextureResource). More than kQuadCapacity quads draw nothing.
    void Add(TextureResource* texture, int32_t blendMode, const PlaneSymbolVertex* vertices,
             int32_t quadCount, const SymbolBounds& bounds);
    // Draws the groups by level, each with its texture and blend mode set through the engine.
    void Flush() override;

    // The quads and the groups (draws) waiting.
    int32_t GetCount() const { return m_count; }
    int32_t GetGroupCount() const { return m_groupCount; }

private:
    struct Group
    {
        int32_t level = 0;
        TextureResource* texture = nullptr;
        int32_t blendMode = 0;
        std::vector<PlaneSymbolVertex> vertices;
    };
    // The bounds, level and states of an added symbol, kept in every cell of the screen grid they touch,
    // so a new symbol meets only the symbols near it.
    struct Placed
    {
        SymbolBounds bounds;
        int32_t level;
        int32_t blendMode;
        const TextureResource* texture;
    };
    // Cells of kCellPixels; the edge cells take everything beyond the grid.
    static constexpr int32_t kCellPixels = 64;
    static constexpr int32_t kGridCells = 32;

    // The level of a symbol of these states with the bounds, from the symbols in the cells given.
    int32_t LevelOf(const TextureResource* texture, int32_t blendMode, const SymbolBounds& bounds,
                    const int32_t (&cells)[4]) const;
    // Drops the waiting quads.
    void Clear();

    std::array<Group, kMaxGroups> m_groups;
    int32_t m_groupCount = 0;
    int32_t m_count = 0;
    std::vector<std::vector<Placed>> m_grid;
    // The cells holding symbols, to empty at the next flush.
    std::vector<int32_t> m_usedCells;
    DynamicVertexBuffer* m_vertices;
    IndexBuffer* m_indices;
    Engine3D* m_engine;
};
