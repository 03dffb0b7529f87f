#include "core/Rand.h"
#include "core/TimeManager.h"
#include "effects/EngineFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ShaderFX.h"
#include "effects/TailFX.h"
#include "engine/Camera.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/QuadBatch.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "tests/effects/EffectsGoldenTest.h"
#include "tests/engine/render/RecordingRing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr float kDrawTick = 1.0f / 30.0f;

class ParticlesDrawTest : public EffectsGoldenTest
{
protected:
    void SetUp() override
    {
        EffectsGoldenTest::SetUp();
        ParticleSystem2Properties::Cache().Clear();
        ShaderFXProperties::Cache().Clear();
        SeedRand(1234);
    }
    // The demo hull the fixture put in the scene.
    MeshObject& Hull()
    {
        for (SceneObject* object : m_scene->GetWorld().GetChildren())
            if (auto* mesh = dynamic_cast<MeshObject*>(object))
                return *mesh;
        throw std::runtime_error("no hull");
    }
    // A particle system of the description's keys at the position, emitting upwards, run for the ticks.
    ParticleSystem2* AddSystem(const std::string& name, const std::string& keys, const Vector3& position,
                               int ticks)
    {
        const std::filesystem::path folder = m_folder.Path() / "DATA" / "pfx" / "particlesystem";
        std::filesystem::create_directories(folder);
        m_folder.WriteFile("DATA/pfx/particlesystem/" + name, "[ParticleSystem]\n" + keys);
        ParticleSystem2Properties description;
        EXPECT_TRUE(description.Init(name.c_str()));
        auto* system = new ParticleSystem2();
        m_scene->GetWorld().AttachChild(system, 1);
        system->SetPosition(position);
        system->SetRotation(Quaternion::FromAxisAngle({1.0f, 0.0f, 0.0f}, -1.5707964f));
        system->Init(description, 0);
        for (int tick = 0; tick < ticks; ++tick)
            system->UpdatePass2(kDrawTick);
        return system;
    }
    // The pieces of the ribbon the trail draws at t = 1, in the order drawn, each as the quad of a quad
    // batch: the top and bottom of its start as corners 0 and 2, of its end as 1 and 3.
    static std::vector<std::array<QuadVertex, 4>> DrawnPieces(TailFX& trail)
    {
        RecordingRing ring;
        ring.Create(3, Engine3D::kRibbonVertexCapacity); // QuadVertex
        RibbonBatch batch(&ring, nullptr, nullptr);
        trail.WriteRibbon(batch, *ParticleCamera(), Root::Find<Engine3D>()->GetNearPlane(), 1.0f);
        batch.Flush();
        std::vector<std::array<QuadVertex, 4>> pieces;
        for (const std::vector<int>& draw : ring.Draws())
        {
            const std::vector<QuadVertex> v = ring.Vertices<QuadVertex>(draw[0], draw[1]);
            for (size_t k = 0; k + 3 < v.size(); k += 2)
                pieces.push_back({v[k], v[k + 2], v[k + 1], v[k + 3]});
        }
        return pieces;
    }
    // The demo effect of that name on the hull, run for the time.
    void AddMaterialEffect(const char* name, float seconds)
    {
        ShaderFXProperties properties;
        ASSERT_TRUE(properties.Init(name));
        auto* effect = new ShaderFX(Hull());
        ASSERT_TRUE(effect->Init(properties));
        Hull().Add(effect);
        for (float t = 0.0f; t < seconds - 1e-4f; t += kDrawTick)
            Hull().UpdatePass2(kDrawTick);
    }
};

// The demo hull flying straight ahead along +z at the engine power for a second, its camera following
// at the offset and looking at it; the game clock runs by hand so the glows fade by whole ticks.
class EngineDrawTest : public ParticlesDrawTest
{
protected:
    void Fly(float power, const Vector3& cameraOffset)
    {
        double clock = 0.0;
        g_Root->Set(std::make_unique<TimeManager>([&clock] { return clock; }))->Init(30.0f);
        MeshObject& hull = Hull();
        hull.SetVisible(true);
        hull.SetEnginePower(power);
        LayerManager& layers = *Root::Find<LayerManager>();
        for (int tick = 1; tick <= 30; ++tick)
        {
            const Vector3 position(0.0f, 0.0f, 0.3f * static_cast<float>(tick));
            hull.SetPosition(position);
            const Vector3 eye = position + cameraOffset;
            const Vector3 d = (position - eye).GetNormalized();
            Quaternion turn =
                Quaternion::FromAxisAngle({1.0f, 0.0f, 0.0f}, std::atan2(-d.y, std::hypot(d.x, d.z)));
            turn *= Quaternion::FromAxisAngle({0.0f, 1.0f, 0.0f}, std::atan2(d.x, d.z));
            m_camera->SetPosition(eye);
            m_camera->SetRotation(turn);
            clock += 1.0 / 30.0 + 1e-5;
            Root::Find<TimeManager>()->Update();
            layers.UpdatePass1(kDrawTick);
            layers.UpdatePass2(kDrawTick);
            layers.UpdatePass3(kDrawTick);
        }
        RenderFrame();
        // The clock goes before the function it reads.
        g_Root->Set(std::make_unique<TimeManager>());
    }
};

TEST_F(EngineDrawTest, FullPowerFromBehindAndLowPowerFromTheSide)
{
    Fly(1.0f, {0.0f, 1.5f, -7.0f});
    for (EngineFX* glow : Hull().GetGlows())
        EXPECT_FLOAT_EQ(glow->GetFade(), 1.0f);
    for (TailFX* trail : Hull().GetTrails())
        EXPECT_TRUE(trail->IsRunning());
    EXPECT_TRUE(FrameMatches("engines_full_power_behind"));
    Fly(0.3f, {7.0f, 0.5f, -3.0f});
    EXPECT_TRUE(FrameMatches("engines_low_power_side"));
}

// Additive smoke cells on the left, alpha-blended ones on the right, stretched sparks in the middle,
// half way through their particles' lives.
TEST_F(ParticlesDrawTest, AdditiveAlphaAndStretchedSystemsMidLife)
{
    const std::string cells = "textureName = smoke.dds\ntextureWidthInFrames = 4\ntextureHeightInFrames = 4\n"
                              "frameCountToSelect = 16\nparticleLiveTime = 1\nemitFrequency = 30\n"
                              "sprayRadiusAngle = 40\nstartSpeed = 1.5\nstartSize = 0.8\nendSizeFactor = 2\n";
    AddSystem("additive.pst",
              cells + "isAdditive = 1\nstartColorMin = 255 255 160 60\nendColor = 0 255 0 0\n",
              {-2.2f, 0.3f, 0.5f}, 15);
    AddSystem("alpha.pst",
              cells + "isAdditive = 0\nstartColorMin = 255 90 200 255\nstartColorMax = 255 90 200 255\n"
                      "middleColor = 200 60 120 255\nendColor = 0 0 0 80\n",
              {2.2f, 0.3f, 0.5f}, 15);
    AddSystem("stretched.pst",
              "textureName = fire.dds\nisAdditive = 1\nparticleLiveTime = 0.8\nemitFrequency = 40\n"
              "sprayRadiusAngle = 70\nstartSpeed = 4\nendSpeedFactor = 0.3\nstretchFactor = 0.15\n"
              "startSize = 0.15\nstartColorMin = 255 255 255 200\nendColor = 0 255 80 0\n",
              {0.0f, 1.0f, 0.0f}, 12);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("particles_additive_alpha_stretched"));
}

// Through the shared buffers one draw holds at most 2,500 quads: a larger effect draws nothing.
TEST_F(ParticlesDrawTest, MoreQuadsThanTheSharedBufferHoldsDrawNothing)
{
    const std::string keys = "particleLiveTime = 10\nstartSpeed = 0.1\nstartSize = 0.05\nemitFrequency = ";
    ParticleSystem2* small = AddSystem("small.pst", keys + "300\n", {-1.0f, 1.0f, 0.0f}, 1);
    ParticleSystem2* large = AddSystem("large.pst", keys + "90000\n", {1.0f, 1.0f, 0.0f}, 1);
    ASSERT_EQ(small->GetCount(), 10);
    ASSERT_EQ(large->GetCount(), 3000);
    RenderFrame();
    EXPECT_EQ(small->GetLastDrawResult(), 1);
    EXPECT_EQ(large->GetLastDrawResult(), 0);
}

// The ribbon through the trail's segments: widened with the camera depth up to six times at 250 and
// more, cut to nothing at -50 and less, its pieces joined, nothing for a single segment.
TEST_F(ParticlesDrawTest, TrailRibbonWidensWithDepth)
{
    m_camera->SetPosition({0.0f, 0.0f, 0.0f});
    m_camera->SetRotation(Quaternion::kIdentity);
    // At t = 1 the view is the camera's current placement.
    m_camera->UpdateView(1.0f);
    struct Case
    {
        float depth;
        float widthFactor;
    };
    // The newest segment, from which the first piece starts, lies at depth + 3.
    for (const Case& c : {Case{247.0f, 6.0f}, Case{300.0f, 6.0f}, Case{97.0f, 3.0f}, Case{-53.0f, 0.0f}})
    {
        TailParams params;
        params.segmentLength = 0.1f;
        params.segmentWidth = 1.0f;
        auto* trail = new TailFX();
        m_scene->GetWorld().AttachChild(trail, 1);
        trail->Init(params, false);
        trail->SetPosition({0.0f, 0.0f, c.depth});
        trail->Start();
        trail->SetPosition({0.0f, 0.0f, c.depth + 1.0f});
        trail->UpdatePass3(kDrawTick);
        EXPECT_TRUE(DrawnPieces(*trail).empty()) << "one segment draws nothing";
        for (float z : {c.depth + 2.0f, c.depth + 3.0f})
        {
            trail->SetPosition({0.0f, 0.0f, z});
            trail->UpdatePass3(kDrawTick);
        }
        trail->Stop(true);
        const std::vector<std::array<QuadVertex, 4>> pieces = DrawnPieces(*trail);
        ASSERT_EQ(pieces.size(), 2u) << c.depth;
        const std::array<QuadVertex, 4>& first = pieces[0];
        const std::array<QuadVertex, 4>& second = pieces[1];
        Vector3 corners[4];
        ComputeStripSegmentCorners({0.0f, 0.0f, c.depth + 3.0f}, {0.0f, 0.0f, c.depth + 2.0f}, c.widthFactor,
                                   corners);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR((first[k].position - corners[k]).Length(), 0.0f, 1e-3f) << c.depth << " corner " << k;
        EXPECT_FLOAT_EQ((second[0].position - first[1].position).Length(), 0.0f) << "joined";
        EXPECT_FLOAT_EQ((second[2].position - first[3].position).Length(), 0.0f) << "joined";
        EXPECT_EQ(second[1].color, 0u) << "the ribbon's end is transparent";
        delete trail;
    }
}

// Every piece of a ribbon lies where the plain band between its two points would: a trail whose ring
// has wrapped, winding round the camera, through points behind it, and along the line of sight, where
// two points land on one spot of the screen. The pieces are built in loops of their own; they must give
// the very same vertices, bit for bit.
TEST_F(ParticlesDrawTest, TrailPiecesAreThePlainBandsBetweenTheirPoints)
{
    m_camera->SetPosition({0.0f, 0.0f, 0.0f});
    m_camera->SetRotation(Quaternion::kIdentity);
    m_camera->UpdateView(1.0f);
    TailParams params;
    params.maxSegmentsCount = 40;
    params.segmentLength = 0.01f;
    params.segmentWidth = 0.5f;
    params.segmentLiveTime = 100.0f;
    params.sizeGrowSpeed = 0.3f;
    auto* trail = new TailFX();
    m_scene->GetWorld().AttachChild(trail, 1);
    trail->Init(params, false);
    trail->Start();
    // 55 drops into 40 records: the live ones run back round the ring's end.
    for (int i = 0; i < 55; ++i)
    {
        const float angle = 0.4f * static_cast<float>(i);
        const Vector3 point = i >= 20 && i < 26
                                  ? Vector3(0.0f, 0.0f, 5.0f + static_cast<float>(i))
                                  : Vector3(20.0f * std::sin(angle), static_cast<float>(i % 7) - 3.0f,
                                            20.0f * std::cos(angle) + 8.0f);
        trail->SetPosition(point);
        trail->UpdatePass3(kDrawTick);
    }
    trail->Stop(false);
    const int32_t pieces = trail->GetLiveCount() - 1;
    ASSERT_EQ(pieces, 39);
    const std::vector<std::array<QuadVertex, 4>> drawn = DrawnPieces(*trail);
    ASSERT_EQ(drawn.size(), 39u);

    const Matrix4& view = m_camera->GetViewMatrix();
    const SegmentProjection projection;
    int behind = 0;
    int onOneSpot = 0;
    for (int32_t i = 0; i < pieces; ++i)
    {
        const TailSegment from = trail->GetLiveSegment(i);
        const Vector3 start = view.TransformPoint(from.position);
        const Vector3 end = view.TransformPoint(trail->GetLiveSegment(i + 1).position);
        behind += start.z < 0.0f ? 1 : 0;
        onOneSpot += (projection.Project(start) - projection.Project(end)).IsZero() ? 1 : 0;
        Vector3 corners[4];
        ComputeStripSegmentCorners(start, end, from.width * std::clamp(1.0f + 0.02f * start.z, 0.0f, 6.0f),
                                   corners);
        const std::array<QuadVertex, 4>& quad = drawn[static_cast<size_t>(i)];
        for (const int k : {0, 1, 2, 3})
        {
            // Later pieces start where the one before ended.
            const Vector3 expected =
                k % 2 == 1 || i == 0 ? corners[k] : drawn[static_cast<size_t>(i - 1)][k + 1].position;
            EXPECT_EQ(quad[k].position.x, expected.x) << "piece " << i << " corner " << k;
            EXPECT_EQ(quad[k].position.y, expected.y) << "piece " << i << " corner " << k;
            EXPECT_EQ(quad[k].position.z, expected.z) << "piece " << i << " corner " << k;
        }
        // A piece ends in the colour of its end segment, the ribbon's last piece in none.
        const uint32_t endColor = i + 1 < pieces ? trail->GetLiveSegment(i + 1).color : 0u;
        EXPECT_EQ(quad[1].color, endColor) << "piece " << i;
        EXPECT_EQ(quad[3].color, endColor) << "piece " << i;
        EXPECT_EQ(quad[0].color, i == 0 ? from.color : drawn[static_cast<size_t>(i - 1)][1].color);
    }
    EXPECT_GT(behind, 5) << "the ribbon passes behind the camera";
    EXPECT_GT(onOneSpot, 2) << "pieces along the line of sight";
    delete trail;
}

// A trail is drawn the same in every frame while the game is paused (its ticks step no game time),
// texture included; a tick of game time moves its texture on.
TEST_F(ParticlesDrawTest, APausedTrailDrawsTheSameRibbonInEveryFrame)
{
    m_camera->SetPosition({0.0f, 0.0f, 0.0f});
    m_camera->SetRotation(Quaternion::kIdentity);
    m_camera->UpdateView(1.0f);
    TailParams params;
    params.segmentLength = 0.01f;
    params.segmentLiveTime = 100.0f;
    auto* trail = new TailFX();
    m_scene->GetWorld().AttachChild(trail, 1);
    trail->Init(params, false);
    trail->Start();
    for (int i = 0; i < 5; ++i)
    {
        trail->SetPosition({static_cast<float>(i), 0.0f, 20.0f});
        trail->UpdatePass3(kDrawTick);
    }
    // The u of every corner of the ribbon in one frame.
    const auto drawnU = [&]
    {
        std::vector<float> u;
        for (const std::array<QuadVertex, 4>& piece : DrawnPieces(*trail))
            for (const QuadVertex& corner : piece)
                u.push_back(corner.u);
        return u;
    };
    std::vector<float> before = drawnU();
    ASSERT_EQ(before.size(), 16u);
    struct Case
    {
        float step;
        bool same;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.0f, true}, Case{kDrawTick, false}})
    {
        trail->UpdatePass3(c.step);
        const std::vector<float> after = drawnU();
        EXPECT_EQ(after == before, c.same) << "a tick of " << c.step << " s";
        before = after;
    }
    delete trail;
}

// The hull under each demo material effect: the cloak faded half way, the repair reflection, and the
// scrolling, turning overlay after half a second.
TEST_F(ParticlesDrawTest, DemoMaterialEffectsOnTheHull)
{
    struct Case
    {
        const char* effect;
        float seconds;
        const char* golden;
    };
    const Case cases[] = {{"Cloaking.shfx", 0.75f, "shaderfx_cloaking_half"},
                          {"RepairerReflection.shfx", 0.5f, "shaderfx_repairer_reflection"},
                          {"test.shfx", 0.5f, "shaderfx_overlay_half_second"}};
    for (const Case& c : cases)
    {
        AddMaterialEffect(c.effect, c.seconds);
        RenderFrame();
        EXPECT_TRUE(FrameMatches(c.golden)) << c.effect;
    }
}
} // namespace
