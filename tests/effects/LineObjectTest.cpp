/*
 * Checks how LineObject keeps segments and vertices in step. AddSegment appends two vertices and a
 * segment that refers to them by index. RemoveSegment drops only the segment, so unused vertex
 * pairs can remain until the next add packs the array and renumbers the segments. Colours are held
 * in the vertices, and a segment reaches them through its indices.
 */
#include "effects/LineObject.h"
#include "engine/LayerId.h"
#include "tests/engine/EngineFixture.h"

namespace
{
using LineObjectTest = EngineFixture;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

TEST_F(LineObjectTest, RemovedSegmentLeavesTheOthersWithTheirColours)
{
    LineObject line;
    EXPECT_TRUE(line.IsInLayer(*Layers().GetLayer(LAYER_LINEOBJECTS)));
    EXPECT_EQ(line.AddSegment({0, 0, 0}, {1, 0, 0}, kRed), 0);
    EXPECT_EQ(line.AddSegment({1, 0, 0}, {1, 1, 0}, kGreen, kBlue), 1);
    EXPECT_EQ(line.AddSegment({1, 1, 0}, {0, 1, 0}, kBlue), 2);
    EXPECT_FALSE(line.RemoveSegment(3));
    EXPECT_FALSE(line.RemoveSegment(-1));
    ASSERT_TRUE(line.RemoveSegment(0));
    ASSERT_EQ(line.GetSegmentCount(), 2);
    // The vertices stay until the next add (or draw) packs them.
    EXPECT_EQ(line.GetVertices().GetCount(), 6);
    // Later segments move down by one on removal, so index 0 now names the green-to-blue segment.
    EXPECT_EQ(line.GetSegment(0)->GetColor(1).ToARGB(), kBlue.ToARGB());

    line.AddSegment({0, 0, 1}, {0, 0, 2}, kRed);
    const SteppedArray<LineObjectVertex>& vertices = line.GetVertices();
    ASSERT_EQ(vertices.GetCount(), 6);
    const uint32_t colors[6] = {kGreen.ToARGB(), kBlue.ToARGB(), kBlue.ToARGB(),
                                kBlue.ToARGB(),  kRed.ToARGB(),  kRed.ToARGB()};
    const float xs[6] = {1, 1, 1, 0, 0, 0};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(vertices[i].color, colors[i]) << i;
        EXPECT_FLOAT_EQ(vertices[i].position.x, xs[i]) << i;
    }
    // Packing moved this segment's pair from vertices 4 and 5 to 2 and 3, so its stored index had
    // to follow.
    EXPECT_EQ(line.GetSegment(1)->first, 2);
    EXPECT_EQ(line.GetSegment(3), nullptr);

    line.SetColor(kGreen);
    EXPECT_EQ(vertices[5].color, kGreen.ToARGB());
}

TEST_F(LineObjectTest, ColourOfAMissingEndIsOpaqueBlack)
{
    LineObject line;
    line.AddSegment({0, 0, 0}, {1, 0, 0}, kRed, kGreen);
    LineSegment* segment = line.GetSegment(0);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->GetColor(0).ToARGB(), kRed.ToARGB());
    EXPECT_EQ(segment->GetColor(2).ToARGB(), 0xFF000000u);
    // An index of -1 marks an end without a vertex: SetColors skips it, so vertex 1 stays green,
    // and GetColor answers black.
    segment->second = -1;
    segment->SetColors(kBlue, kBlue);
    EXPECT_EQ(segment->GetColor(0).ToARGB(), kBlue.ToARGB());
    EXPECT_EQ(segment->GetColor(1).ToARGB(), 0xFF000000u);
    EXPECT_EQ(line.GetVertices()[1].color, kGreen.ToARGB());
}

TEST_F(LineObjectTest, CapacitiesGrowInWholeSteps)
{
    LineObject line;
    EXPECT_EQ(line.GetVertices().GetCapacity(), 160);
    EXPECT_EQ(line.GetSegments().GetCapacity(), 80);
    for (int32_t i = 0; i < 79; ++i)
        line.AddSegment({0, 0, 0}, {1, 1, 1}, kRed);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 160);
    EXPECT_EQ(line.GetSegments().GetCapacity(), 80);
    // The 80th segment brings the counts to exactly 160 and 80, and both arrays already grow, by
    // 32 vertices and 16 segments.
    line.AddSegment({0, 0, 0}, {1, 1, 1}, kRed);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 192);
    EXPECT_EQ(line.GetSegments().GetCapacity(), 96);
    EXPECT_EQ(line.GetVertices().GetCount(), 160);

    // Removing every segment and adding a new one packs the vertices down to its two.
    for (int32_t i = line.GetSegmentCount() - 1; i >= 0; --i)
        line.RemoveSegment(i);
    line.AddSegment({0, 0, 0}, {1, 1, 1}, kBlue);
    EXPECT_EQ(line.GetVertices().GetCount(), 2);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 192);

    // Clear gives up the initial reservation too, so the next add allocates a single step of 32
    // vertices instead of 160.
    line.Clear();
    EXPECT_EQ(line.GetSegmentCount(), 0);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 0);
    line.AddSegment({0, 0, 0}, {1, 1, 1}, kBlue);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 32);
}

} // namespace
