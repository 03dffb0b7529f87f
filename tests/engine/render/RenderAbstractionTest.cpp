/*
 * Checks the parts of the render layer that can run without a graphics device. The table tests
 * compare pixel format rows, primitive counts, texture sizes and format lookups with worked
 * values, using small subclasses that override the device-dependent methods. The ring and batch
 * tests feed vertices to a RecordingRing and read back its events: a drawn batch leaves a fill
 * followed by a draw, so the tests index events in pairs. They clear the events between steps but
 * keep the ring, so later start vertices continue from what was written before.
 */
#include "engine/QuadBatch.h"
#include "engine/render/DynamicVertexBuffer.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFactory.h"
#include "engine/render/VertexBuffer.h"
#include "tests/engine/render/RecordingRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
TEST(PixelFormatTable, RowsDeriveWidthsAndShiftsFromTheMasks)
{
    struct Case
    {
        int code;
        int bits;
        int widths[4];
        int shifts[4];
    };
    // Channels run alpha, red, green, blue. A width is the number of bits in the channel's mask
    // and a shift is its lowest bit, so 1555 gives widths 1, 5, 5, 5 at 15, 10, 5, 0. An absent
    // channel has width and shift 0, the padding of XRGB_4444 still counts towards its 16 bits,
    // and DXT1 reports 0 bits per pixel.
    const Case cases[] = {
        {PIXELFORMAT_ARGB_8888, 32, {8, 8, 8, 8}, {24, 16, 8, 0}},
        {PIXELFORMAT_ARGB_1555, 16, {1, 5, 5, 5}, {15, 10, 5, 0}},
        {PIXELFORMAT_RGB_565, 16, {0, 5, 6, 5}, {0, 11, 5, 0}},
        {PIXELFORMAT_XRGB_4444, 16, {0, 4, 4, 4}, {0, 8, 4, 0}},
        {PIXELFORMAT_DXT1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {PIXELFORMAT_Z24X8, 24, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {PIXELFORMAT_Z24S8, 32, {8, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const PixelFormatDesc& desc = GetPixelFormatDesc(c.code);
        EXPECT_EQ(desc.code, c.code);
        EXPECT_EQ(desc.bitsPerPixel, c.bits) << c.code;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(desc.widths[i], c.widths[i]) << c.code << " channel " << i;
            EXPECT_EQ(desc.shifts[i], c.shifts[i]) << c.code << " channel " << i;
        }
    }
    EXPECT_EQ(GetPixelFormatDesc(15).masks[0], 0xFFu);
    // Codes just past either end, and one far beyond, must give a row with code -1 and 0 bits
    // rather than read outside the table.
    for (const int outside : {-1, 16, 1000})
    {
        EXPECT_EQ(GetPixelFormatDesc(outside).code, -1);
        EXPECT_EQ(GetPixelFormatDesc(outside).bitsPerPixel, 0);
        EXPECT_STREQ(GetPixelFormatName(outside), "PIXELFORMAT_UNKNOWN");
    }
}

// The lookup is case-sensitive and accepts null. The name given for codes outside the table does
// not map back to a format, so -1 is the one answer for anything unknown.
TEST(PixelFormatTable, NamesLookUpExactly)
{
    EXPECT_STREQ(GetPixelFormatName(PIXELFORMAT_Z24X8), "PIXELFORMAT_Z24X8");
    EXPECT_EQ(PixelFormatFromName("PIXELFORMAT_DXT1"), PIXELFORMAT_DXT1);
    EXPECT_EQ(PixelFormatFromName("pixelformat_dxt1"), -1);
    EXPECT_EQ(PixelFormatFromName("PIXELFORMAT_UNKNOWN"), -1);
    EXPECT_EQ(PixelFormatFromName(nullptr), -1);
    // The round trip also proves that the names are distinct: two codes sharing a name could not
    // both come back.
    for (int code = 0; code < kPixelFormatCount; ++code)
        EXPECT_EQ(PixelFormatFromName(GetPixelFormatName(code)), code);
}

TEST(PrimitiveCount, FollowsTheType)
{
    struct Case
    {
        int type;
        uint32_t count, expected;
    };
    // Lists divide and drop an incomplete primitive: 7 / 2 = 3 lines, 8 / 3 = 2 triangles. Strips
    // and fans share vertices: 7 - 1 = 6 lines, 7 - 2 = 5 triangles. Types 0 and 7, on either side
    // of the known ones, give 0.
    const Case cases[] = {{PRIMITIVE_POINTLIST, 7, 7},
                          {PRIMITIVE_LINELIST, 7, 3},
                          {PRIMITIVE_LINESTRIP, 7, 6},
                          {PRIMITIVE_TRIANGLELIST, 8, 2},
                          {PRIMITIVE_TRIANGLESTRIP, 7, 5},
                          {PRIMITIVE_TRIANGLEFAN, 7, 5},
                          {0, 9, 0},
                          {7, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PrimitiveCountFromIndices(c.type, c.count), c.expected) << c.type;
}

// Makes Texture concrete so that its description handling can be tested without a device; locking
// just reports failure.
class PlainTexture final : public Texture
{
public:
    bool Lock(int) override { return false; }
    bool Unlock() override { return false; }
};

TEST(TextureDescription, SizeSumsTheMipLevelsAndIsSetOnce)
{
    PlainTexture texture;
    TextureDesc desc;
    desc.width = desc.height = 256;
    desc.mipLevels = 3;
    desc.format = PIXELFORMAT_ARGB_8888;
    ASSERT_TRUE(texture.SetDescription(desc));
    // At 4 bytes per texel the levels are 256 x 256, 128 x 128 and 64 x 64.
    EXPECT_EQ(texture.GetByteSize(), 262144u + 65536u + 16384u);
    // A second description is refused even though it equals the first, and the byte size reads 0
    // afterwards.
    EXPECT_FALSE(texture.SetDescription(desc));
    EXPECT_EQ(texture.GetByteSize(), 0u);
}

// A kernel whose supported sets are given by the test, for the format lookups.
class SetKernel final : public RenderKernel
{
public:
    // The codes are added after CreateDeviceObjects, so nothing that call does to the sets can
    // replace the ones the test asked for.
    SetKernel(std::initializer_list<int> texture, std::initializer_list<int> depth)
    {
        CreateDeviceObjects();
        for (int code : texture)
            m_textureFormats.Set(code);
        for (int code : depth)
            m_depthFormats.Set(code);
    }
    // These overrides report failure or return null: the lookups work from the two format sets
    // alone, with no window, device or buffers.
    bool CreateDevice(Platform::Window*, bool, int, int, int) override { return false; }
    bool ShowRenderedScene(bool&) override { return false; }
    bool CheckDeviceLost(bool&) override { return false; }
    bool Init() override { return false; }
    bool ReleaseDepthBuffer() override { return true; }
    bool Reset() override { return false; }
    std::unique_ptr<GeometryBuffer> CreateGeometryBuffer(bool, bool) override { return nullptr; }
    std::unique_ptr<DynamicVertexBuffer> CreateDynamicVertexBuffer() override { return nullptr; }
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(bool, bool) override { return nullptr; }
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(bool, bool) override { return nullptr; }

protected:
    std::unique_ptr<TextureFactory> CreateTextureFactory() override { return nullptr; }
    std::unique_ptr<RenderDevice> CreateRenderDevice() override { return nullptr; }
};

TEST(FormatLookup, TriesThePreferredListThenTheOther)
{
    struct Case
    {
        // An initializer_list does not own its elements. The arrays behind these live as long as
        // the local table they initialise, and the kernel's constructor reads the codes out before
        // it returns.
        std::initializer_list<int> supported;
        int asked;
        bool upward;
        int expected;
    };
    // The upward flag decides which candidates come first: with ARGB_8888 and RGB_888 both
    // supported, XRGB_8888 becomes the former when true and the latter when false. A lone
    // XRGB_1555 is still found for RGB_565. DXT1 gets no uncompressed replacement, and codes
    // outside the table give -1.
    const Case cases[] = {
        {{PIXELFORMAT_XRGB_1555}, PIXELFORMAT_RGB_565, true, PIXELFORMAT_XRGB_1555},
        {{PIXELFORMAT_ARGB_4444}, PIXELFORMAT_RGB_565, true, PIXELFORMAT_ARGB_4444},
        {{PIXELFORMAT_RGB_565}, PIXELFORMAT_RGB_565, true, PIXELFORMAT_RGB_565},
        {{PIXELFORMAT_ARGB_8888, PIXELFORMAT_RGB_888}, PIXELFORMAT_XRGB_8888, true, PIXELFORMAT_ARGB_8888},
        {{PIXELFORMAT_ARGB_8888, PIXELFORMAT_RGB_888}, PIXELFORMAT_XRGB_8888, false, PIXELFORMAT_RGB_888},
        {{PIXELFORMAT_ARGB_8888}, PIXELFORMAT_DXT1, true, -1},
        {{PIXELFORMAT_ARGB_8888}, -1, true, -1},
        {{PIXELFORMAT_ARGB_8888}, 16, true, -1},
    };
    for (const Case& c : cases)
    {
        SetKernel kernel(c.supported, {});
        EXPECT_EQ(kernel.FindTextureFormat(c.asked, c.upward), c.expected) << c.asked;
    }
    SetKernel onlyStencil({}, {PIXELFORMAT_Z24S8});
    EXPECT_EQ(onlyStencil.FindDepthFormat(PIXELFORMAT_Z16, true), PIXELFORMAT_Z24S8);
    SetKernel noStencil({}, {PIXELFORMAT_Z24X8, PIXELFORMAT_Z16});
    // Losing the stencil is preferred to losing depth precision: Z24X8 is chosen although Z16 is
    // supported too.
    EXPECT_EQ(noStencil.FindDepthFormat(PIXELFORMAT_Z24S8, true), PIXELFORMAT_Z24X8);
}

// An index buffer that only knows its size.
class SizedIndices final : public IndexBuffer
{
public:
    // A virtual call made while this constructor runs reaches the override below, since this is
    // the most derived class. Locking fails, so a batch tested with this buffer can depend on its
    // index count but not on its contents.
    explicit SizedIndices(int count) { Create(count, true); }
    bool Lock(int, int, int) override { return false; }
    bool Unlock() override { return false; }

protected:
    bool CreateIndexBuffer(int, bool) override { return true; }
};

TEST(DynamicRing, GathersAppendsCopiesThemOnceWhenDrawnAndWrapsWithDiscard)
{
    RecordingRing ring;
    ASSERT_TRUE(ring.Create(2, 100)); // 16-byte vertices
    // Holds 60 vertices, so the first append takes only half of it and the 60-vertex append
    // further down takes it whole.
    const std::vector<uint8_t> ones(16 * 60, 1);
    const std::vector<uint8_t> twos(16 * 30, 2);
    ASSERT_TRUE(ring.Append(PRIMITIVE_TRIANGLELIST, ones.data(), 30));
    ASSERT_TRUE(ring.Append(PRIMITIVE_TRIANGLELIST, twos.data(), 30));
    // Appending only gathers. Two appends of one type then give a single fill and a single draw of
    // 60 vertices when flushed.
    EXPECT_TRUE(ring.events.empty());
    ASSERT_TRUE(ring.Flush());
    ASSERT_EQ(ring.events.size(), 2u);
    EXPECT_EQ(ring.events[0].what, "fill");
    EXPECT_EQ(ring.events[0].a, 0);
    EXPECT_EQ(ring.events[0].c, 0);
    std::vector<uint8_t> both(ones.begin(), ones.begin() + 16 * 30);
    both.insert(both.end(), twos.begin(), twos.end());
    EXPECT_EQ(ring.events[0].bytes, both);
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{0, 60, 0}}));

    // 60 more do not fit behind the 90 written: the 30 pending are drawn, the 60 go to the start
    // of a discarded ring.
    ring.events.clear();
    ASSERT_TRUE(ring.Append(PRIMITIVE_LINELIST, twos.data(), 30));
    ASSERT_TRUE(ring.Append(PRIMITIVE_LINELIST, ones.data(), 60));
    ASSERT_TRUE(ring.Flush());
    // The order is fill, draw, fill, draw: the pending 30 must be drawn before the discard gives
    // up the contents they lie in. Their fill starts at byte 960, behind the first 60 vertices,
    // and does not discard.
    ASSERT_EQ(ring.events.size(), 4u);
    EXPECT_EQ(ring.events[0].a, 16 * 60);
    EXPECT_EQ(ring.events[0].c, 0);
    EXPECT_EQ(ring.events[2].a, 0);
    EXPECT_EQ(ring.events[2].c, 1);
    EXPECT_EQ(ring.events[2].bytes, ones);
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{60, 30, 0}, {0, 60, 0}}));

    // Another type draws what is pending; the next batch starts after it.
    ring.events.clear();
    ASSERT_TRUE(ring.Append(PRIMITIVE_LINELIST, ones.data(), 10));
    ASSERT_TRUE(ring.Append(PRIMITIVE_TRIANGLELIST, ones.data(), 6));
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{60, 10, 0}}));
    // The lines took vertices 60 to 69, so the triangles wait from 70.
    EXPECT_EQ(ring.GetStartVertex(), 70);
    EXPECT_EQ(ring.GetPendingCount(), 6);

    // A batch larger than the ring is refused and leaves the pending one alone.
    const std::vector<uint8_t> tooMany(16 * 101);
    EXPECT_FALSE(ring.Append(PRIMITIVE_LINELIST, tooMany.data(), 101));
    EXPECT_EQ(ring.GetPendingCount(), 6);
    EXPECT_TRUE(ring.Flush());
    // With nothing pending, Flush returns false and has nothing to draw.
    EXPECT_FALSE(ring.Flush());
}

TEST(DynamicRing, DrawFlushesThenDrawsIndexedAtOnce)
{
    RecordingRing ring;
    ASSERT_TRUE(ring.Create(3, 100));
    const std::vector<uint8_t> vertices(24 * 8);
    ASSERT_TRUE(ring.Append(PRIMITIVE_LINELIST, vertices.data(), 4));
    // Unlike Append, Draw leaves nothing waiting. The index buffer can be null here because the
    // recording ring only notes the pointer and the count of 12.
    EXPECT_TRUE(ring.Draw(PRIMITIVE_TRIANGLELIST, vertices.data(), 8, nullptr, 12, 0));
    // The pending lines, then the triangles: start vertex (the indexed draw's base vertex),
    // vertices and indices.
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{0, 4, 0}, {4, 8, 12}}));
    EXPECT_EQ(ring.GetPendingCount(), 0);

    // Vertices that do not fit behind the 12 written go to the start of a discarded ring.
    ring.events.clear();
    const std::vector<uint8_t> many(24 * 90, 7);
    // 12 + 90 = 102 vertices exceed the capacity of 100. Nothing was pending, so only one fill and
    // one draw follow.
    EXPECT_TRUE(ring.Draw(PRIMITIVE_TRIANGLELIST, many.data(), 90, nullptr, 0, 0));
    ASSERT_EQ(ring.events.size(), 2u);
    EXPECT_EQ(ring.events[0].a, 0);
    EXPECT_EQ(ring.events[0].c, 1);
    EXPECT_EQ(ring.events[0].bytes, many);
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{0, 90, 0}}));
}

TEST(BatchRecord, DrawsTheQuadsFilledSinceTheLastFlushAndStartsAgainWhenFull)
{
    RecordingRing ring;
    ASSERT_TRUE(ring.Create(3, 10000));
    // Six indices per quad make 15000 enough for 2500 quads, which is also what 10000 vertices
    // hold at four each.
    SizedIndices indices(15000);
    QuadBatch batch(&ring, &indices, nullptr);
    // Quad q carries q + 1 in its first vertex's colour.
    const auto quads = [](int from, int n)
    {
        std::vector<QuadVertex> vertices(static_cast<size_t>(4 * n));
        for (int q = 0; q < n; ++q)
            vertices[static_cast<size_t>(4 * q)].color = static_cast<uint32_t>(from + q + 1);
        return vertices;
    };
    const auto bytes = [](const std::vector<QuadVertex>& vertices)
    {
        const auto* data = reinterpret_cast<const uint8_t*>(vertices.data());
        return std::vector<uint8_t>(data, data + vertices.size() * sizeof(QuadVertex));
    };

    const std::vector<QuadVertex> two = quads(0, 2);
    // NextQuad hands out room for four vertices inside the batch; filling it sends nothing to the
    // ring until Flush.
    for (int q = 0; q < 2; ++q)
        std::copy(&two[static_cast<size_t>(4 * q)], &two[static_cast<size_t>(4 * q + 4)], batch.NextQuad());
    EXPECT_TRUE(ring.events.empty());
    batch.Flush();
    // The second Flush must add no draw. The first has moved the batch's start on to quad 2 with a
    // count of 0, so quads already drawn are not sent again.
    batch.Flush();
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{0, 8, 12}}));
    EXPECT_EQ(ring.events[0].bytes, bytes(two));
    EXPECT_EQ(batch.GetFirst(), 2);
    EXPECT_EQ(batch.GetCount(), 0);

    // 999 quads more: the 998 that fill the block are drawn, the last starts again at quad 0.
    ring.events.clear();
    const std::vector<QuadVertex> more = quads(2, 999);
    // The block holds 1000 quads and 2 are used, so 998 fit: 3992 vertices and 5988 indices from
    // vertex 8. The last quad restarts the block at 0, but in the ring it follows at vertex 8 +
    // 3992 = 4000, because the ring still has room and does not wrap.
    batch.Append(more.data(), 999);
    EXPECT_EQ(batch.GetFirst(), 0);
    EXPECT_EQ(batch.GetCount(), 1);
    batch.Flush();
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{8, 3992, 5988}, {4000, 4, 6}}));
    EXPECT_EQ(ring.events[0].bytes, bytes({more.begin(), more.end() - 4}));
    EXPECT_EQ(ring.events[2].bytes, bytes({more.end() - 4, more.end()}));
    // The last quad has q = 998, so its colour is 2 + 998 + 1 = 1001. It is still readable at the
    // block's start after the flush.
    EXPECT_EQ(batch.GetQuad(0)[0].color, 1001u);
}

// Ribbons go into the ring as they are added, each joined to the one before by a pair of the last top
// vertex before it and a pair of its own first top vertex, and wait in one draw over all their pairs.
TEST(RibbonBatch, JoinsRibbonsInOneDrawAndDrawsThemBeforeTheRingStartsOver)
{
    RecordingRing ring;
    ASSERT_TRUE(ring.Create(3, 24)); // QuadVertex
    SizedIndices indices(6 * 11);
    RibbonBatch batch(&ring, &indices, nullptr);
    // Ten pairs plus two for a join make 12, which is all 24 vertices; the 11 gaps between 12
    // pairs take the 66 indices at six each.
    ASSERT_EQ(batch.GetMaxPoints(), 10);
    // One pair spans no area and 11 exceed the limit. Both are refused with null and leave the
    // batch empty.
    EXPECT_EQ(batch.Add(1), nullptr);
    EXPECT_EQ(batch.Add(11), nullptr);
    EXPECT_EQ(batch.GetPairCount(), 0);

    // Vertex v of ribbon r carries 10 r + v in its colour.
    const auto add = [&batch](int ribbon, int pairs)
    {
        QuadVertex* vertices = batch.Add(pairs);
        EXPECT_NE(vertices, nullptr);
        for (int v = 0; vertices != nullptr && v < 2 * pairs; ++v)
            vertices[v].color = static_cast<uint32_t>(10 * ribbon + v);
    };
    add(1, 3);
    add(2, 2);
    // 3 + 2 pairs plus the two joining pairs.
    EXPECT_EQ(batch.GetPairCount(), 7);
    // Only draws are checked, because the vertices are written straight into the ring's memory
    // before any draw happens.
    EXPECT_TRUE(ring.Draws().empty());
    batch.Flush();
    batch.Flush();
    // Seven pairs are 14 vertices with six gaps of six indices. The second Flush adds nothing.
    ASSERT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{0, 14, 36}}));
    EXPECT_EQ(ring.events.back().indices, &indices);
    std::vector<uint32_t> colors;
    for (const QuadVertex& vertex : ring.Vertices<QuadVertex>(0, 14))
        colors.push_back(vertex.color);
    // The join is 14, 14, 20, 20: any triangle across it repeats a vertex and covers no area.
    // Colour 20 is written only after Add has returned, so the batch has to copy it into the join
    // later, at the latest when flushing.
    EXPECT_EQ(colors, (std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 14, 14, 20, 20, 20, 21, 22, 23}));

    // Six pairs do not fit behind the 4 waiting with their joins: the waiting ones are drawn, and the
    // new ribbon starts a discarded ring without joins.
    ring.events.clear();
    add(3, 2);
    add(4, 6);
    batch.Flush();
    // Ribbon 3 follows a flush, so it has no join and takes vertices 14 to 17. Ribbon 4 would need
    // 12 vertices and 4 for the join, and 18 + 16 = 34 exceeds 24. It starts at 0 with 12 vertices
    // and five gaps, 30 indices.
    EXPECT_EQ(ring.Draws(), (std::vector<std::vector<int>>{{14, 4, 6}, {0, 12, 30}}));
    EXPECT_EQ(ring.events[2].what, "fill");
    EXPECT_EQ(ring.events[2].a, 0);
    EXPECT_EQ(ring.events[2].c, 1);
    EXPECT_EQ(ring.Vertices<QuadVertex>(0, 1)[0].color, 40u);
}
} // namespace
