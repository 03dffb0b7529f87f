#include "effects/LineEffects.h"
#include "effects/FlareLayer.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "tests/engine/EngineFixture.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
// A scene whose camera stands at the origin looking along +z, so camera space is world space.
class LineEffectsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        g_Root->Set(std::make_unique<Engine3D>())->SetProjection(60.0f, 0.1f, 1000.0f);
        m_scene = std::make_unique<RootScene>();
        m_camera = m_scene->GetCamera();
        m_camera->SetPosition(Vector3::kZero);
        m_camera->SetRotation(Quaternion());
        m_camera->UpdateView(0.0f);
    }
    void TearDown() override
    {
        m_scene.reset();
        EngineFixture::TearDown();
    }
    // A texture that exists without a device: enough for the texture-coordinate work.
    static TextureResource* AnyTexture()
    {
        if (Root::Find<TextureManager>() == nullptr)
            g_Root->Set(std::make_unique<TextureManager>());
        return Root::Find<TextureManager>()->GetTexture("lines.dds", 0, -1, 0);
    }
    // The along-the-line extents of the band's quads (after the caps), as [from, to] in x.
    static std::vector<std::pair<float, float>> QuadSpans(const LineStripFX& strip, int32_t caps)
    {
        std::vector<std::pair<float, float>> spans;
        const VertexArray<QuadVertex>& v = strip.GetVertices();
        for (int32_t i = 4 * caps; i + 3 < v.GetLength(); i += 4)
            spans.emplace_back(v[i].position.x, v[i + 1].position.x);
        return spans;
    }

    std::unique_ptr<RootScene> m_scene;
    Camera* m_camera = nullptr;
};

void ExpectSpans(const std::vector<std::pair<float, float>>& actual,
                 const std::vector<std::pair<float, float>>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-4f) << "quad " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-4f) << "quad " << i;
    }
}

TEST_F(LineEffectsTest, SegmentsAndCellsFollowThePhase)
{
    SegmentedLineFX line;
    EXPECT_TRUE(line.IsInLayer(*Layers().GetLayer(LAYER_PARTICLES)));
    line.SetStart({0, 0, 10});
    line.SetEnd({10, 0, 10});
    line.SetSegments(1.0f, 1.0f);
    ASSERT_TRUE(line.Rebuild(0.0f));
    ExpectSpans(QuadSpans(line, 0), {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}});

    // Offset 1.5: a leading half segment, whole ones from 1.5 every 2, a trailing half.
    EXPECT_EQ(line.SetTexturePhase(0.75f), 0);
    line.SetTextureSegments(8, 4, 4);
    ASSERT_TRUE(line.Rebuild(0.0f));
    ExpectSpans(QuadSpans(line, 0),
                {{0, 0.5f}, {1.5f, 2.5f}, {3.5f, 4.5f}, {5.5f, 6.5f}, {7.5f, 8.5f}, {9.5f, 10}});

    // Cell i covers strips 4 + i of 8; the leading quad shows the tail of the cell before the first.
    struct Uv
    {
        float u0, v0, u1, v1;
    };
    const auto uvs = [&line]
    {
        std::vector<Uv> out;
        const VertexArray<QuadVertex>& v = line.GetVertices();
        for (int32_t i = 0; i < v.GetLength(); i += 4)
            out.push_back({v[i].u, v[i].v, v[i + 3].u, v[i + 3].v});
        return out;
    };
    const std::vector<Uv> wrap0 = {{0.5f, 7 / 8.0f, 1, 1},     {0, 4 / 8.0f, 1, 5 / 8.0f},
                                   {0, 5 / 8.0f, 1, 6 / 8.0f}, {0, 6 / 8.0f, 1, 7 / 8.0f},
                                   {0, 7 / 8.0f, 1, 1},        {0, 4 / 8.0f, 0.5f, 5 / 8.0f}};
    std::vector<Uv> actual = uvs();
    ASSERT_EQ(actual.size(), wrap0.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_FLOAT_EQ(actual[i].u0, wrap0[i].u0) << i;
        EXPECT_FLOAT_EQ(actual[i].v0, wrap0[i].v0) << i;
        EXPECT_FLOAT_EQ(actual[i].u1, wrap0[i].u1) << i;
        EXPECT_FLOAT_EQ(actual[i].v1, wrap0[i].v1) << i;
    }

    // One more period: the pattern moved along with the segments, so the segment now at 3.5 keeps
    // the cell the one at 1.5 had.
    EXPECT_EQ(line.SetTexturePhase(1.75f), 1);
    EXPECT_FLOAT_EQ(line.GetTexturePhase(), 0.75f);
    ASSERT_TRUE(line.Rebuild(0.0f));
    actual = uvs();
    EXPECT_FLOAT_EQ(actual[2].v0, wrap0[1].v0);
    EXPECT_FLOAT_EQ(actual[1].v0, 7 / 8.0f);
}

TEST_F(LineEffectsTest, ArrowheadsTakeTheCapTextureArea)
{
    PlainLineFX line;
    line.SetTexture(AnyTexture());
    line.SetStart({0, 0, 10});
    line.SetEnd({10, 0, 10});
    line.SetCaps(true, true);
    line.SetCapTexRect(0.0f, 0.0f, 1.0f, 0.25f);
    line.SetTexRect(0.0f, 0.25f, 1.0f, 0.5f);
    ASSERT_TRUE(line.Rebuild(0.0f));
    const VertexArray<QuadVertex>& v = line.GetVertices();
    ASSERT_EQ(v.GetLength(), 12);
    struct Corner
    {
        float x, u, v;
    };
    // End cap (tip at 10, base at 7), start cap (tip at 0, base at 3), then the band from 3 to 7.
    const Corner expected[12] = {
        {10, 1, 0.125f}, {7, 0, 0},     {10, 1, 0.125f}, {7, 0, 0.25f}, {0, 1, 0.125f}, {3, 0, 0},
        {0, 1, 0.125f},  {3, 0, 0.25f}, {3, 0, 0.25f},   {7, 1, 0.25f}, {3, 0, 0.5f},   {7, 1, 0.5f},
    };
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(v[i].position.x, expected[i].x, 1e-4f) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    }
    // The arrowhead's base is three band widths across; the band one.
    EXPECT_NEAR(std::fabs(v[1].position.y - v[3].position.y), 3.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(v[8].position.y - v[10].position.y), 1.0f, 1e-4f);
    bool start = false;
    bool end = false;
    line.GetCaps(start, end);
    EXPECT_TRUE(start && end);
}

TEST_F(LineEffectsTest, VertexStorageGrowsBy40AndShrinksBy80)
{
    SegmentedLineFX line;
    line.SetStart({0, 0, 10});
    line.SetSegments(1.0f, 1.0f);
    // Lengths giving 10, 11, 30, 2 and 29 whole segments, then one the offsets use up.
    struct Step
    {
        float length;
        int32_t used;
        int32_t capacity;
    };
    const Step steps[] = {
        {20, 40, 80}, {22, 44, 80}, {60, 120, 160}, {4, 8, 80}, {58, 116, 120},
    };
    for (const Step& step : steps)
    {
        line.SetEnd({step.length, 0, 10});
        ASSERT_TRUE(line.Rebuild(0.0f));
        EXPECT_EQ(line.GetVertices().GetLength(), step.used) << step.length;
        EXPECT_EQ(line.GetVertices().GetCapacity(), step.capacity) << step.length;
    }
    line.SetStartOffset(30.0f);
    line.SetEndOffset(28.0f);
    EXPECT_FALSE(line.Rebuild(0.0f));
    EXPECT_FALSE(line.IsBuilt());
    EXPECT_EQ(line.GetVertices().GetLength(), 0);
    EXPECT_EQ(line.GetVertices().GetCapacity(), 40);
}

TEST_F(LineEffectsTest, MovingOnlyTheCameraRebuildsTheVisibleStrips)
{
    PlainLineFX shown;
    PlainLineFX hidden;
    for (PlainLineFX* line : {&shown, &hidden})
    {
        line->SetStart({0, 0, 10});
        line->SetEnd({5, 0, 10});
        line->Render(0.0f);
    }
    hidden.SetVisible(0);
    m_scene->RecordPreviousTransforms();
    m_scene->RecordPreviousTransforms();
    EXPECT_FALSE(shown.NeedsRebuild());

    m_camera->SetPosition({0, 0, -10});
    m_scene->RecordPreviousTransforms();
    m_camera->UpdateView(1.0f);
    EXPECT_TRUE(shown.NeedsRebuild());
    shown.Render(1.0f);
    hidden.Render(1.0f);
    EXPECT_NEAR(shown.GetVertices()[0].position.z, 20.0f, 1e-4f);
    EXPECT_NEAR(hidden.GetVertices()[0].position.z, 10.0f, 1e-4f);
}

TEST_F(LineEffectsTest, PointerFadesAndIsDeletedWhenItsTimeRunsOut)
{
    auto* pointer = new PointerLineFX();
    pointer->SetStart({0, 0, 10});
    pointer->SetEnd({10, 0, 10});
    pointer->SetCaps(false, true);
    pointer->SetScrollSpeed(0.0f);
    pointer->SetColors(0xFFFF0000, 0x8000FF00);
    pointer->SetCapColor(0xFF0000FF);
    ASSERT_TRUE(pointer->Rebuild(0.0f));
    // One quad at phase 0, laid over the whole band: the start side red, the end side green.
    const VertexArray<QuadVertex>& v = pointer->GetVertices();
    ASSERT_EQ(v.GetLength(), 8);
    const uint32_t colors[8] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
                                0xFFFF0000, 0x8000FF00, 0xFFFF0000, 0x8000FF00};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(v[i].color, colors[i]) << i;

    pointer->StartFade(2.0f);
    pointer->UpdatePass2(1.0f);
    EXPECT_EQ(pointer->GetStartColor(), 0x7FFF0000u);
    pointer->Rebuild(0.0f);
    EXPECT_EQ(v[5].color, 0x4000FF00u);
    EXPECT_EQ(v[0].color, 0x7F0000FFu);

    // Exactly used up it stays; the next step below 0 deletes it at the end of the layers' passes.
    pointer->UpdatePass2(1.0f);
    EXPECT_EQ(pointer->GetDeleteFlag(), 0);
    EXPECT_EQ(pointer->GetStartColor(), 0x00FF0000u);
    RunTick();
    Layers().UpdatePass2(0.1f);
    Layers().UpdatePass3(0.1f);
    // Only the scene's glow-flare layer stays.
    const LayerLink* first = Layers().GetLayer(LAYER_PARTICLES)->GetFirstLink();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->item, m_scene->GetFlareLayer());
    EXPECT_EQ(first->next, nullptr);
}

TEST_F(LineEffectsTest, StoppedFadeBringsTheColoursBackAndStays)
{
    PointerLineFX pointer;
    pointer.SetScrollSpeed(0.5f);
    pointer.SetColors(0xFF102030, 0xFF405060);
    pointer.StartFade(1.0f);
    pointer.UpdatePass2(0.5f);
    EXPECT_FLOAT_EQ(pointer.GetTexturePhase(), 0.25f);
    pointer.StopFade();
    EXPECT_EQ(pointer.GetStartColor(), 0xFF102030u);
    pointer.UpdatePass2(5.0f);
    EXPECT_EQ(pointer.GetStartColor(), 0xFF102030u);
    EXPECT_EQ(pointer.GetDeleteFlag(), 0);
}

} // namespace
