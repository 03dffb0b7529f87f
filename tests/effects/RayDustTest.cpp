/*
 * Covers two effects: rays, which are textured strips stretched between two anchors, and dust
 * clouds made of sprites in a box. The ray tests write small configuration files, load them by
 * name and pick the rays out of the particle layer, because the loader returns only success or
 * failure. The dust tests build clouds in memory, then compare saved bytes, sprite data or
 * vertices. Clouds also register in a global list that point lookups search. Both fixtures delete
 * what is left of their effects before the scene beneath them is torn down.
 */
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "effects/DustFX.h"
#include "effects/EffectCreation.h"
#include "effects/RayFX.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "tests/effects/ParticleFixture.h"

#include <cmath>
#include <vector>

namespace
{
// The rays of the particle layer.
std::vector<RayFX*> LayerRays()
{
    // The pointers are copied into a vector so that TearDown can delete rays without walking the
    // layer's list while it does so.
    std::vector<RayFX*> rays;
    for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(LAYER_PARTICLES)->GetFirstLink();
         link != nullptr; link = link->next)
        if (auto* ray = dynamic_cast<RayFX*>(link->item))
            rays.push_back(ray);
    return rays;
}

class RayTest : public ParticleFixture
{
protected:
    void TearDown() override
    {
        for (RayFX* ray : LayerRays())
            delete ray;
        ParticleFixture::TearDown();
    }
    void WriteRays(const std::string& name, int count, const std::string& layerKeys)
    {
        // The sections are numbered from 1 and all get the same keys. Writing a name again
        // replaces its file, which the caching test uses.
        std::string text = "[RAYFX]\nCount = " + std::to_string(count) + "\n";
        for (int i = 1; i <= count; ++i)
            text += "[RAYFX_" + std::to_string(i) + "]\n" + layerKeys;
        WritePfx("RayFX/" + name, text);
    }
};

TEST_F(RayTest, CountOutsideOneToTenIsRefusedAndNotCached)
{
    WriteRays("eleven.rfx", 11, "");
    EXPECT_EQ(LoadRayFx("eleven.rfx", nullptr, Vector3::kZero, Vector3(0.0f, 0.0f, 10.0f)), 0);
    EXPECT_EQ(LoadRayFx("gone.rfx", nullptr, Vector3::kZero, Vector3(0.0f, 0.0f, 10.0f)), 0);
    EXPECT_TRUE(LayerRays().empty());
    // The same name now holds a valid count. That it loads shows that the refused file left no
    // entry in the cache.
    WriteRays("eleven.rfx", 10, "LifeTime = 2\n");
    ASSERT_EQ(LoadRayFx("eleven.rfx", nullptr, Vector3::kZero, Vector3(0.0f, 0.0f, 10.0f)), 1);
    EXPECT_EQ(LayerRays().size(), 10u);
    // Read once: a second load of the name reads no file.
    std::filesystem::remove(m_folder.Path() / "data" / "pfx" / "RayFX" / "eleven.rfx");
    ASSERT_EQ(LoadRayFx("eleven.rfx", nullptr, Vector3::kZero, Vector3(0.0f, 0.0f, 10.0f)), 1);
    EXPECT_EQ(LayerRays().size(), 20u);
    const std::string log = LoggedText();
    EXPECT_NE(log.find("LoadRayFx fail: bad Count lines = 11"), std::string::npos);
    EXPECT_NE(log.find("LoadRayFx fail: error open file: data\\pfx\\RayFX\\gone.rfx"), std::string::npos);
}

TEST_F(RayTest, RaysHangOnTheirAnchorsAndFollowThem)
{
    WriteRays("beam.rfx", 1, "AnimationPeriod = 0\nStartColor = 255 255 0 0\nWidthAnimation = 3 3 3\n");
    auto* parent = new SceneObject();
    parent->SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    m_scene->GetWorld().AttachChild(parent, 1);
    ASSERT_EQ(LoadRayFx("beam.rfx", parent, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 5.0f)), 1);
    RayFX* ray = LayerRays().front();
    // The end anchor is a child of the start anchor, so moving the ray's parent carries both. The
    // points were given in the parent's space: (0, 1, 5) under a parent at x = 1 lies at (1, 1, 5)
    // in the world.
    EXPECT_EQ(ray->GetStartAnchor().GetParent(), parent);
    EXPECT_EQ(ray->GetEndAnchor().GetParent(), &ray->GetStartAnchor());
    const Vector3 end = ray->GetEnd(1.0f);
    EXPECT_NEAR(end.x, 1.0f, 1e-5f);
    EXPECT_NEAR(end.y, 1.0f, 1e-5f);
    EXPECT_NEAR(end.z, 5.0f, 1e-5f);
    // A period of 0 runs no cycle: the new line's colour and width stay.
    ray->Update(0.5f);
    EXPECT_EQ(ray->GetColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(ray->GetWidth(), 1.0f);
    // Moving the parent moves the strip's points at the late update.
    parent->SetPosition(Vector3(2.0f, 0.0f, 0.0f));
    ray->FollowAnchors();
    // The qualified calls read the points stored in the strip, which change only when
    // FollowAnchors copies them. The GetStart and GetEnd that take an argument work from the
    // anchors.
    EXPECT_NEAR(ray->LineStripFX::GetStart().x, 2.0f, 1e-5f);
    EXPECT_NEAR(ray->LineStripFX::GetEnd().x, 2.0f, 1e-5f);
    // The anchors outlive their parent, which is not theirs to delete, and keep their place.
    delete parent;
    // On losing their parent the anchors keep their world place, so x stays at 2 and does not fall
    // back to the local 0.
    EXPECT_NEAR(ray->GetStart(1.0f).x, 2.0f, 1e-5f);
    EXPECT_NEAR(ray->GetEnd(1.0f).z, 5.0f, 1e-5f);
}

TEST_F(RayTest, LifeTimeEndsTheStripAndAnEndlessOneStandsStill)
{
    RayStripFX timed;
    timed.SetLifeTime(2.0f, 1.0f);
    // The strip has run 1.9 of its 2 seconds after the loop. The 0.2 that follows goes clearly
    // past the end, so the result does not hang on rounding. The strip only raises its flag;
    // deleting it is left to others.
    for (int i = 0; i < 19; ++i)
        timed.Update(0.1f);
    EXPECT_EQ(timed.GetDeleteFlag(), 0);
    timed.Update(0.2f);
    EXPECT_EQ(timed.GetDeleteFlag(), 1);

    RayStripFX endless;
    endless.SetLifeTime(0.0f, 1.0f);
    endless.SetColorAnimation(0xFF000000, 0xFFFFFFFF, 0xFF0000FF);
    endless.Update(0.3f);
    EXPECT_EQ(endless.GetDeleteFlag(), 0);
    // With a life time of 0 no time is counted, so the colour cycle stays at its first colour.
    EXPECT_EQ(endless.GetElapsed(), 0.0f);
    EXPECT_EQ(endless.GetColor(), 0xFF000000u);
}

TEST_F(RayTest, CyclesRunStartMiddleEndAndASetterStopsThem)
{
    const uint32_t start = 0xFF000000;
    const uint32_t middle = 0xFFFFFFFF;
    const uint32_t end = 0x00FF0000;
    Color c[3];
    c[0].FromARGB(start);
    c[1].FromARGB(middle);
    c[2].FromARGB(end);
    RayStripFX strip;
    strip.SetLifeTime(10.0f, 1.0f);
    strip.SetColorAnimation(start, middle, end);
    strip.SetWidthAnimation(1.0f, 3.0f, 5.0f);
    // The second argument of SetLifeTime is the period of the cycles, here 1 second. Its first
    // half blends start to middle and its second half middle to end. At 0.25 the width is halfway
    // from 1 to 3, at 0.75 halfway from 3 to 5.
    strip.Update(0.25f);
    EXPECT_EQ(strip.GetColor(), c[0].LerpToARGB(c[1], 0.5f));
    EXPECT_FLOAT_EQ(strip.GetWidth(), 2.0f);
    strip.Update(0.5f);
    EXPECT_EQ(strip.GetColor(), c[1].LerpToARGB(c[2], 0.5f));
    EXPECT_FLOAT_EQ(strip.GetWidth(), 4.0f);

    // Setting a fixed colour or width ends that cycle. Otherwise the next update would overwrite
    // the value.
    strip.SetColor(0xFF123456);
    strip.SetWidth(7.0f);
    strip.Update(0.1f);
    EXPECT_EQ(strip.GetColor(), 0xFF123456u);
    EXPECT_FLOAT_EQ(strip.GetWidth(), 7.0f);
}

TEST_F(RayTest, TractorBeamIsEndlessAndScrolls)
{
    // The caller owns the beam that is returned.
    std::unique_ptr<RayStripFX> beam(CreateTractorBeam());
    beam->Update(0.1f);
    EXPECT_EQ(beam->GetDeleteFlag(), 0);
    // The texture moves although an endless strip counts no elapsed time, so scrolling cannot
    // depend on that time.
    EXPECT_NE(beam->GetTexturePhase(), 0.0f);
    EXPECT_EQ(beam->GetColor(), 0xFFFFFFFFu);
}

// A dust cloud whose last draw the test decides.
class DrawnDustFX : public DustFX
{
public:
    // Spinning depends on the result of the last draw, and no drawing happens in these tests, so
    // the protected result is set by hand.
    void SetDrawn(int32_t result) { m_lastDrawResult = result; }
};

class DustTest : public ParticleFixture
{
protected:
    void TearDown() override
    {
        // Deleting a cloud takes it out of the list, so item 0 is a new cloud each time round and
        // the loop ends when the list is empty.
        while (DustFX::GetDustClouds().GetCount() > 0)
            delete DustFX::GetDustClouds().GetItem(0);
        ParticleFixture::TearDown();
    }
    static std::vector<unsigned char> StreamBytes(DustFX& cloud)
    {
        MemoryStream stream(0);
        EXPECT_TRUE(cloud.SaveToStream(stream));
        return Drain(stream);
    }
    // A cloud of every setting, sprite colours and texture cells.
    static void Furnish(DustFX& cloud)
    {
        // Five sprites in a box of 10 by 20 by 30. The values that follow differ from each other,
        // so a setting that is saved in the wrong place shows up in the byte comparisons.
        cloud.Generate(5, Vector3(10.0f, 20.0f, 30.0f), true, false);
        cloud.SetRotation(2, 0.5f);
        cloud.SetSizeRange(3.0f, 1.0f);
        cloud.SetDistanceGrowth(4, 0.01f);
        cloud.SetFade(10.0f, 100.0f, 50.0f);
        cloud.SetParticleTexCoords(1, 0.25f, 0.5f, 0.75f, 1.0f);
    }
};

TEST_F(DustTest, StreamRefusesAnotherIdAndBadCounts)
{
    DustFX cloud;
    // An id is stored as a length of 6 in four bytes, low byte first, and then its letters. Only
    // the last letter is wrong here.
    MemoryStream wrong = StreamOf({6, 0, 0, 0, 'D', 'u', 's', 't', 'F', 'Y'});
    EXPECT_FALSE(cloud.LoadFromStream(wrong));

    // A stream whose sprite count asks for more than its bytes hold, or a negative one.
    for (int32_t count : {-1, 2, 1000000})
    {
        // The layout is the id, seven settings, the length of the texture name, a float, the
        // sprite count and one more integer. No sprite data follows, so even a count of 2 asks for
        // too much, and the cloud has to stay empty.
        MemoryStream stream(0);
        stream.WriteInt32(6);
        stream.Write("DustFX", 6);
        for (int i = 0; i < 7; ++i)
            stream.WriteInt32(0);
        stream.WriteInt32(0);
        stream.WriteFloat(-1.0f);
        stream.WriteInt32(count);
        stream.WriteInt32(0);
        EXPECT_FALSE(cloud.LoadFromStream(stream)) << count;
        EXPECT_EQ(cloud.GetCount(), 0);
    }
    EXPECT_NE(LoggedText().find("Bad dustFx id in stream"), std::string::npos);
}

TEST_F(DustTest, StreamFileAndRecordRoundTripByteForByte)
{
    DustFX cloud;
    Furnish(cloud);
    const std::vector<unsigned char> bytes = StreamBytes(cloud);
    // No texture: a name of length 0 after the id and the seven settings.
    EXPECT_EQ(bytes[10 + 28], 0u);
    DustFX copy;
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(copy.LoadFromStream(in));
    // Saving the copy again and comparing bytes checks the stored settings and sprites in one go,
    // without a getter for each.
    EXPECT_EQ(StreamBytes(copy), bytes);

    // The folder has to exist before SaveToFile can write into it.
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "PFX" / "DustFX");
    ASSERT_TRUE(cloud.SaveToFile("cloud_a"));
    DustFX loaded;
    ASSERT_TRUE(loaded.InitFromFile("cloud_a"));
    EXPECT_STREQ(loaded.GetFileName().c_str(), "cloud_a");
    ASSERT_TRUE(loaded.SaveToFile("cloud_b"));
    EXPECT_EQ(m_folder.ReadFile("DATA/PFX/DustFX/cloud_a"), m_folder.ReadFile("DATA/PFX/DustFX/cloud_b"));

    // The rotation has unit length, 0.36 + 0.64 = 1, so normalising it on the way would not change
    // it. The scale differs on z, which would show a record that kept a single factor.
    Transform placed(Vector3(1.0f, -2.0f, 3.5f), Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
    placed.SetScale(Vector3(2.0f, 2.0f, 0.5f));
    loaded.SetLocalTransform(placed);
    MemoryStream record(0);
    ASSERT_TRUE(loaded.SaveState(record));
    const std::vector<unsigned char> recordBytes = Drain(record);
    // The record holds the cloud's whole stream plus 55 bytes of its own.
    EXPECT_EQ(recordBytes.size(), 4 + 7 + 44 + bytes.size());
    DustFX restored;
    MemoryStream recordIn = StreamOf(recordBytes);
    ASSERT_TRUE(restored.LoadState(recordIn));
    EXPECT_FLOAT_EQ(restored.GetLocalTransform().GetScale().z, 0.5f);
    MemoryStream again(0);
    ASSERT_TRUE(restored.SaveState(again));
    EXPECT_EQ(Drain(again), recordBytes);
}

TEST_F(DustTest, CameraFactorChoosesTheParent)
{
    DustFX cloud;
    Furnish(cloud);
    // The same cloud is saved twice, once hanging on the camera with mode 6 and once on the world
    // with mode 1, so the two streams differ in what they say about the parent.
    m_camera->AttachChild(&cloud, 6);
    cloud.SetInheritFactor(0.5f);
    const std::vector<unsigned char> following = StreamBytes(cloud);
    m_scene->GetWorld().AttachChild(&cloud, 1);
    const std::vector<unsigned char> standing = StreamBytes(cloud);

    DustFX copy;
    MemoryStream in = StreamOf(following);
    ASSERT_TRUE(copy.LoadFromStream(in));
    EXPECT_EQ(copy.GetParent(), m_camera);
    EXPECT_EQ(copy.GetInheritanceMode(), 6);
    EXPECT_FLOAT_EQ(copy.GetInheritanceFactor(), 0.5f);
    // This loads into the copy that already hangs on the camera, so loading has to move it back to
    // the world and not just leave the parent alone.
    MemoryStream back = StreamOf(standing);
    ASSERT_TRUE(copy.LoadFromStream(back));
    EXPECT_EQ(copy.GetParent(), &m_scene->GetWorld());
    EXPECT_EQ(copy.GetInheritanceMode(), 1);
}

TEST_F(DustTest, SpinTurnsEveryStepthSpriteAlternately)
{
    DrawnDustFX cloud;
    cloud.Generate(7, Vector3(10.0f, 10.0f, 10.0f), false, false);
    cloud.SetRotation(3, 1.0f);
    // Generated sprites may start at any angle, so the test compares changes and not the angles
    // themselves.
    std::vector<float> before;
    for (const CloudSprite& sprite : cloud.Sprites())
        before.push_back(sprite.angle);
    // Not drawn in the last frame: no spin.
    cloud.UpdatePass2(0.5f);
    EXPECT_EQ(cloud.Sprites()[0].angle, before[0]);
    cloud.SetDrawn(1);
    cloud.UpdatePass2(0.5f);
    // A step of 3 picks sprites 0, 3 and 6, and the direction changes from one to the next. Over
    // 0.5 seconds at speed 1 the angle changes by 0.65, a rate of 1.3 a second.
    const float expected[7] = {0.65f, 0.0f, 0.0f, -0.65f, 0.0f, 0.0f, 0.65f};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(cloud.Sprites()[i].angle - before[i], expected[i], 1e-5f) << i;
}

TEST_F(DustTest, FadeGivesTheAlphaByDepth)
{
    DustFX cloud;
    cloud.SetParticleCount(4, false);
    const float depths[4] = {50.0f, 500.0f, 1250.0f, 1600.0f};
    // The cloud fades in up to depth 100, is solid to 1000 and fades out over the next 500. Depth
    // 50 gives 50 / 100, and 1250 gives 1 - 250 / 500; both are 0.5, and 127.5 is cut to 127.
    // Depth 1600 is past 1500 and gives 0.
    const uint32_t alphas[4] = {127, 255, 127, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        cloud.Sprites()[i].position = Vector3(0.0f, 0.0f, depths[i]);
        cloud.Sprites()[i].width = 1.0f;
        cloud.Sprites()[i].height = 1.0f;
    }
    cloud.SetFade(100.0f, 1000.0f, 500.0f);
    // With the identity matrix a sprite's z is its depth.
    cloud.FillVertices(Matrix4::kIdentity);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cloud.GetVertices()[4 * i].color >> 24, alphas[i]) << depths[i];
    // Switched off, every vertex is opaque.
    cloud.SetFade(-5.0f, 0.0f, 0.0f);
    EXPECT_EQ(cloud.GetFadeNear(), -1.0f);
    EXPECT_EQ(cloud.GetVertices()[12].color >> 24, 255u);
}

TEST_F(DustTest, ConcentrateLeavesEveryThirdSpriteSpread)
{
    DustFX spread;
    DustFX concentrated;
    // Both clouds start from the same seed, so their sprites can be compared one by one. This
    // holds only while both modes take the same number of random values for each sprite.
    SeedRand(11);
    spread.Generate(9, Vector3(10.0f, 20.0f, 30.0f), false, false);
    SeedRand(11);
    concentrated.Generate(9, Vector3(10.0f, 20.0f, 30.0f), true, false);
    for (size_t i = 0; i < 9; ++i)
    {
        const Vector3& a = spread.Sprites()[i].position;
        const Vector3& b = concentrated.Sprites()[i].position;
        if (i % 3 == 0)
            EXPECT_EQ(a.x, b.x) << i;
        else
            EXPECT_LT(b.Length(), a.Length()) << i;
        // The size given to Generate is that of the whole box, centred on the cloud: 10 wide means
        // x from -5 to 5, and 30 deep means z from -15 to 15.
        EXPECT_LE(std::fabs(a.x), 5.0f);
        EXPECT_LE(std::fabs(a.z), 15.0f);
    }
    EXPECT_TRUE(concentrated.Contains(Vector3(4.0f, -9.0f, 14.0f)));
    EXPECT_FALSE(concentrated.Contains(Vector3(6.0f, 0.0f, 0.0f)));
}

TEST_F(DustTest, LoadedCloudsKnowWhatTheyHoldAndMissingFilesLeaveNothing)
{
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "PFX" / "DustFX");
    {
        DustFX made;
        made.Generate(20, Vector3(100.0f, 100.0f, 100.0f), false, false);
        ASSERT_TRUE(made.SaveToFile("nebula"));
    }
    // The cloud that wrote the file has left its scope and the list with it, so the one found
    // below can only come from the loader.
    EXPECT_EQ(DustFX::GetDustClouds().GetCount(), 0);
    DustFX* cloud = LoadDustFX("nebula");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetParent(), &m_scene->GetWorld());
    cloud->SetPosition(Vector3(1000.0f, 0.0f, 0.0f));
    // The point lies (5, 1, -2) from the moved centre, inside the half size of 50. The origin is
    // 1000 away, so the lookup must follow the cloud's present position.
    EXPECT_EQ(DustFX::FindCloudAt(Vector3(1005.0f, 1.0f, -2.0f)), cloud);
    EXPECT_EQ(DustFX::FindCloudAt(Vector3(0.0f, 0.0f, 0.0f)), nullptr);

    // Counting the children before the failed loads shows whether a half-made cloud was left in
    // the world. The names that climb out of the folder or start at the root give null just like
    // the missing one.
    const size_t children = m_scene->GetWorld().GetChildren().size();
    for (const char* name : {"missing", "../../etc/passwd", "/abs"})
        EXPECT_EQ(LoadDustFX(name), nullptr) << name;
    EXPECT_EQ(DustFX::GetDustClouds().GetCount(), 1);
    EXPECT_EQ(m_scene->GetWorld().GetChildren().size(), children);
    EXPECT_NE(LoggedText().find("DustFX::InitFromFile: cant open file DATA\\PFX\\DustFX\\missing"),
              std::string::npos);
}

TEST(CloudDistribution, KindsGiveTheirCurves)
{
    EXPECT_FLOAT_EQ(ParticleCloudFX::Distribution(1, 0.25f), 0.25f);
    EXPECT_NEAR(ParticleCloudFX::Distribution(2, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(ParticleCloudFX::Distribution(3, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(ParticleCloudFX::Distribution(2, 0.0f), 0.0f, 1e-6f);
    // A kind that is not known gives 0 whatever the input.
    EXPECT_FLOAT_EQ(ParticleCloudFX::Distribution(7, 0.5f), 0.0f);
    // For these kinds only the range from 0 to 1 is checked, not a particular curve.
    for (int kind : {0, 4, 5, 6})
    {
        const float value = ParticleCloudFX::Distribution(kind, 0.5f);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}
} // namespace
