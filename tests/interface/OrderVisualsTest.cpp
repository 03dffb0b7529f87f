// The order visuals on their own: circles of segments, the timed layer item and the fading rings
// of a target, in a root with only a layer manager.
#include "tests/engine/EngineFixture.h"

#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "interface/OrderVisuals.h"

#include <cmath>

namespace
{
using OrderVisualsTest = EngineFixture;

constexpr float kRingStep = 0.05f;

// Counts its ticks and ends at the last one it is allowed.
class CountingItem final : public TimedLayerItem
{
public:
    explicit CountingItem(int32_t allowed) : m_allowed(allowed) {}
    bool Tick(float step) override
    {
        lastStep = step;
        return ++ticks < m_allowed;
    }
    int32_t ticks = 0;
    float lastStep = 0.0f;

private:
    int32_t m_allowed;
};

bool HoldsItem(LayerManager& layers, const LayerItem* item)
{
    const Layer* layer = layers.GetLayer(LAYER_LINEOBJECTS);
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
        if (link->item == item)
            return true;
    return false;
}

TEST_F(OrderVisualsTest, CirclesHaveTheirSegmentCountAndClose)
{
    struct Case
    {
        float radius;
        int32_t fixed;
        int32_t segments;
    };
    const Case cases[] = {
        {1.0f, -1, 32},  // never under 32
        {0.1f, -1, 32},  //
        {10.0f, -1, 62}, // 2 pi r, truncated
        {10.1f, -1, 63}, //
        {10.0f, 16, 16}, // a fixed count wins
    };
    for (const Case& c : cases)
    {
        CircleLine circle;
        circle.SetRadius(c.radius);
        circle.SetSegmentCount(c.fixed);
        circle.Create();
        const LineObject& line = *circle.GetLine();
        ASSERT_EQ(line.GetSegmentCount(), c.segments) << c.radius;
        // Each segment starts where the one before ended, on the circle, and the last closes it.
        const auto& vertices = line.GetVertices();
        for (int32_t i = 0; i < c.segments; ++i)
        {
            const Vector3& start = vertices[2 * i].position;
            const Vector3& end = vertices[2 * i + 1].position;
            EXPECT_NEAR(start.Length(), c.radius, 1e-4f);
            EXPECT_EQ(start.y, 0.0f);
            const Vector3& next = vertices[(2 * i + 2) % (2 * c.segments)].position;
            EXPECT_NEAR((end - next).Length(), 0.0f, 1e-4f) << c.radius << " segment " << i;
        }
    }
}

TEST_F(OrderVisualsTest, ColoursReachEverySegmentAndAnEmptyLineReadsOpaqueBlack)
{
    const Color black{0.0f, 0.0f, 0.0f, 1.0f};
    const auto same = [](const Color& a, const Color& b)
    { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    CircleLine circle;
    EXPECT_TRUE(same(circle.GetColor(), black)) << "no line yet";
    OrderVisual bare;
    bare.Create();
    ASSERT_NE(bare.GetLine(), nullptr);
    EXPECT_TRUE(same(bare.GetColor(), black)) << "a line without segments";

    circle.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    circle.Create();
    EXPECT_TRUE(same(circle.GetColor(), {1.0f, 0.0f, 0.0f, 1.0f})) << "made in the stored colour";
    circle.SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    circle.SetRadius(20.0f);
    const LineObject& line = *circle.GetLine();
    for (int32_t i = 0; i < line.GetSegmentCount(); ++i)
        EXPECT_EQ(line.GetVertices()[i].color, 0xFF00FF00u) << i;
}

TEST_F(OrderVisualsTest, ALineTheLayersDeleteIsForgottenAndAReleasedOneGoesAtTheSweep)
{
    auto circle = std::make_unique<CircleLine>();
    circle->Create();
    LineObject* line = circle->GetLine();
    ASSERT_TRUE(HoldsItem(Layers(), line));
    // Released while in a layer: emptied at once, deleted by the layer's sweep.
    circle->Release();
    EXPECT_EQ(circle->GetLine(), nullptr);
    EXPECT_EQ(line->GetSegmentCount(), 0);
    EXPECT_EQ(line->GetDeleteFlag(), 1);
    Layers().UpdatePass3(0.1f);
    EXPECT_FALSE(HoldsItem(Layers(), line));

    // A layer that goes first deletes the line: the visual lets go of it instead of deleting it again.
    circle->Create();
    delete Root::Find<LayerManager>()->GetLayer(LAYER_LINEOBJECTS);
    EXPECT_EQ(circle->GetLine(), nullptr);
    circle.reset();
}

TEST_F(OrderVisualsTest, TimedItemsTickOncePerPeriodUntilTheyFinish)
{
    auto* item = new CountingItem(3);
    item->Start();
    EXPECT_FLOAT_EQ(item->GetPeriod(), 0.1f);
    item->UpdatePass2(0.25f);
    EXPECT_EQ(item->ticks, 2) << "two whole periods";
    EXPECT_FLOAT_EQ(item->lastStep, 0.25f) << "each tick is told the step";
    item->UpdatePass2(0.04f);
    EXPECT_EQ(item->ticks, 2);
    item->UpdatePass2(0.02f);
    EXPECT_EQ(item->ticks, 3) << "the remainder counts";
    EXPECT_FLOAT_EQ(item->GetTotalTime(), 0.3f);
    EXPECT_EQ(item->GetDeleteFlag(), 1) << "its last tick finishes it";
    item->UpdatePass2(1.0f);
    EXPECT_EQ(item->ticks, 3) << "a finished item ticks no more";
    Layers().UpdatePass3(0.1f);
    EXPECT_FALSE(HoldsItem(Layers(), item));
}

TEST_F(OrderVisualsTest, ARingMarkerSpawnsThreeRingsThatGrowFadeAndEndIt)
{
    auto* marker = new RingMarker({0.0f, 0.7f, 0.0f, 1.0f});
    marker->Start();
    marker->SetPosition(5.0f, 1.0f, -2.0f);
    std::vector<int32_t> spawnedAt;
    int32_t firstRingTicks = 0;
    int32_t ticks = 0;
    while (HoldsItem(Layers(), marker) && ticks < 100)
    {
        const int32_t before = marker->GetSpawnedCount();
        Layers().UpdatePass2(kRingStep);
        ++ticks;
        if (marker->GetSpawnedCount() > before)
            spawnedAt.push_back(ticks);
        if (CircleLine* first = marker->GetRing(0))
        {
            ++firstRingTicks;
            // A ring grows by 0.5 and loses 13 of 255 of its opacity each tick.
            EXPECT_FLOAT_EQ(first->GetRadius(), 0.1f + 0.5f * static_cast<float>(firstRingTicks));
            EXPECT_NEAR(first->GetColor().a, (255.0f - 13.0f * static_cast<float>(firstRingTicks)) / 255.0f,
                        1e-6f);
            EXPECT_EQ((first->GetLine()->GetWorldPosition() - Vector3(5.0f, 1.0f, -2.0f)).Length(), 0.0f);
        }
        Layers().UpdatePass3(kRingStep);
    }
    // One ring per 0.1 s; each lives 20 ticks of 0.05 s (the tick that fades it deletes it at
    // radius 10.1); the third one's end finishes the marker, whose sweep deletes it.
    EXPECT_EQ(spawnedAt, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(firstRingTicks, 19);
    EXPECT_EQ(ticks, 24);
    EXPECT_EQ(Layers().GetLayer(LAYER_LINEOBJECTS)->GetFirstLink(), nullptr) << "its rings went with it";
}
} // namespace
