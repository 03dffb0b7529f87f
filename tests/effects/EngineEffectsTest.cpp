/*
 * Steps ship trails and engine glows tick by tick and checks their state without drawing a frame.
 * The trail tests move a TailFX and look at which segments it drops, how long they live and how
 * they fade; the glow tests change the power, place and properties of an EngineFX and follow its
 * fade, its size and its exhaust. Descriptions are built in code or written as small files, and
 * the caches are emptied before each test so that no description is left from another.
 */
#include "core/Color.h"
#include "effects/EngineFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/TailFX.h"
#include "tests/effects/ParticleFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kEngineTick = 1.0f / 30.0f;

class EngineEffectsTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        TailParams::Cache().Clear();
        EngineFXProperties::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
    }
    // A started trail at the origin whose segments are dropped beyond 0.3 and live one second.
    static TailParams Trail()
    {
        TailParams params;
        params.segmentLength = 0.3f;
        params.segmentLiveTime = 1.0f;
        params.maxSegmentsCount = 50;
        return params;
    }
    // Moves the trail one unit along z each tick, to z = ticks, and updates it each time.
    static void FlyAlongZ(TailFX& trail, int ticks)
    {
        for (int tick = 1; tick <= ticks; ++tick)
        {
            // The position is set before the update, because the update is what measures the way
            // from the last segment and drops a new one.
            trail.SetPosition(Vector3(0.0f, 0.0f, static_cast<float>(tick)));
            trail.UpdatePass3(kEngineTick);
        }
    }
    // Lets the clock declare a tick of 1/30 s and updates the glow with it.
    void Tick(EngineFX& glow)
    {
        RunClockTick();
        glow.Update(kEngineTick);
    }
};

TEST_F(EngineEffectsTest, TrailDropsBySquaredDistance)
{
    // At 0.5 per tick the trail is 0.5 from its start after the first tick, and 0.25 is too
    // little. After the second it is 1 away and drops a segment, from which the measuring starts
    // again, so the fourth tick drops the next. A plain distance of 0.5 would already exceed 0.3
    // at the first tick.
    struct Case
    {
        float stepPerTick;
        std::vector<int32_t> liveAfterTicks;
    };
    // 1 per tick: 1 > 0.3 every tick. 0.5 per tick: 0.25 is not above 0.3, 1 is.
    const Case cases[] = {{1.0f, {1, 2, 3, 4}}, {0.5f, {0, 1, 1, 2}}};
    for (const Case& c : cases)
    {
        TailFX trail;
        ASSERT_TRUE(trail.Init(Trail(), false));
        trail.Start();
        for (size_t tick = 0; tick < c.liveAfterTicks.size(); ++tick)
        {
            trail.SetPosition(Vector3(0.0f, 0.0f, c.stepPerTick * static_cast<float>(tick + 1)));
            trail.UpdatePass3(kEngineTick);
            EXPECT_EQ(trail.GetLiveCount(), c.liveAfterTicks[tick]) << c.stepPerTick << " tick " << tick;
        }
    }
}

TEST_F(EngineEffectsTest, TrailLivesGrowAfterStartAndRunDownAfterStop)
{
    TailFX trail;
    ASSERT_TRUE(trail.Init(Trail(), false));
    trail.Start();
    // New segments begin with a short life that grows by the tick time while the trail runs, so a
    // trail builds up gradually after its start.
    EXPECT_FLOAT_EQ(trail.GetNewSegmentLife(), 0.2f);
    trail.SetPosition(Vector3(0.0f, 0.0f, 1.0f));
    trail.UpdatePass3(kEngineTick);
    EXPECT_FLOAT_EQ(trail.GetNewSegmentLife(), 0.2f + kEngineTick);
    // The new segment got the new life, then aged with the others by the same tick.
    EXPECT_FLOAT_EQ(trail.GetLiveSegment(0).life, 0.2f);
    // The trail stands still, so nothing new is dropped. From 0.2 to the cap of 1 takes 0.8 s, or
    // 24 ticks, and 60 leave room to spare.
    for (int tick = 0; tick < 60; ++tick)
        trail.UpdatePass3(kEngineTick);
    EXPECT_FLOAT_EQ(trail.GetNewSegmentLife(), 1.0f) << "at most the segment life";

    // Stopped without forgetting it keeps dropping ever shorter segments; forgetting ends at once.
    trail.Stop(false);
    trail.SetPosition(Vector3(0.0f, 0.0f, 2.0f));
    trail.UpdatePass3(kEngineTick);
    // Index 0 is the newest segment, so this one was dropped after the stop.
    EXPECT_FLOAT_EQ(trail.GetLiveSegment(0).position.z, 2.0f);
    trail.Stop(true);
    EXPECT_FLOAT_EQ(trail.GetNewSegmentLife(), 0.0f);
    // The way is long enough for a segment, but with no life left for new ones the newest is still
    // the one at 2.
    trail.SetPosition(Vector3(0.0f, 0.0f, 3.0f));
    trail.UpdatePass3(kEngineTick);
    EXPECT_FLOAT_EQ(trail.GetLiveSegment(0).position.z, 2.0f);

    // Every segment fades out; the last dead one goes once the one before it is dead too.
    for (int tick = 0; tick < 60; ++tick)
        trail.UpdatePass3(kEngineTick);
    EXPECT_EQ(trail.GetLiveCount(), 0);
}

TEST_F(EngineEffectsTest, TrailRecyclesItsOldestSegmentAndTakesRelativeValues)
{
    TailParams params = Trail();
    params.maxSegmentsCount = 3;
    TailFX trail;
    ASSERT_TRUE(trail.Init(params, false));
    trail.Start();
    // Five segments are dropped at z = 1 to 5 and only three fit, so those at 1 and 2 make way.
    // The list runs from the newest at 5 to the oldest at 3.
    FlyAlongZ(trail, 5);
    ASSERT_EQ(trail.GetLiveCount(), 3);
    EXPECT_FLOAT_EQ(trail.GetLiveSegment(0).position.z, 5.0f);
    EXPECT_FLOAT_EQ(trail.GetLiveSegment(2).position.z, 3.0f);

    // Negative width and life are factors of the values before.
    TailParams relative = params;
    // The width of 1 becomes 3 and the life of 1 s becomes 0.5 s. The factors have to be resolved
    // when they are taken over, so GetParams shows the results and not the negative values.
    relative.segmentWidth = -3.0f;
    relative.segmentLiveTime = -0.5f;
    ASSERT_TRUE(trail.Init(relative, false));
    EXPECT_FLOAT_EQ(trail.GetParams().segmentWidth, 3.0f);
    EXPECT_FLOAT_EQ(trail.GetParams().segmentLiveTime, 0.5f);
    EXPECT_EQ(trail.GetLiveCount(), 3) << "the records stay without rebuild";

    TailParams none = params;
    none.maxSegmentsCount = 0;
    TailFX empty;
    // A trail without room for segments is refused, yet starting, moving and updating it
    // afterwards must still do nothing harmful.
    EXPECT_FALSE(empty.Init(none, false));
    empty.Start();
    empty.SetPosition(Vector3(0.0f, 0.0f, 5.0f));
    empty.UpdatePass3(kEngineTick);
    EXPECT_EQ(empty.GetLiveCount(), 0);
}

// A segment's colour fades with its life from the trail's colour to black, by the colour and life time
// the trail had at the last tick: a change of either shows from the next tick on.
TEST_F(EngineEffectsTest, TrailColoursFadeWithLifeByTheLastTick)
{
    // Each channel times the share of the life left, up to whole, truncated; the alpha stays whole.
    const auto faded = [](uint32_t argb, float share)
    {
        Color color;
        color.FromARGB(argb);
        // With half the life left a full channel gives 1 * 0.5 * 255 = 127.5 and is cut to 127.
        // The limit matters when the life time is shortened, as then the share can exceed 1.
        const auto byte = [share](float channel)
        { return static_cast<uint32_t>(std::min(channel * share, 1.0f) * 255.0f); };
        return 0xFF000000u | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
    };
    TailParams params = Trail();
    params.segmentColor = 0xFF80FF40u;
    TailFX trail;
    ASSERT_TRUE(trail.Init(params, false));
    trail.Start();
    // Forty ticks are longer than a segment's life, so the list holds young, half faded and dead
    // segments at once.
    FlyAlongZ(trail, 40);
    const auto colours = [&trail]
    {
        std::vector<uint32_t> all;
        for (int32_t i = 0; i < trail.GetLiveCount(); ++i)
            all.push_back(trail.GetLiveSegment(i).color);
        return all;
    };
    ASSERT_GT(trail.GetLiveCount(), 20);
    for (int32_t i = 0; i < trail.GetLiveCount(); ++i)
    {
        const TailSegment segment = trail.GetLiveSegment(i);
        // The life time is 1 s here, so the life left is itself the share.
        EXPECT_EQ(segment.color, faded(0xFF80FF40u, segment.life)) << "segment " << i;
    }
    // A dead segment stays as the end of the trail while the one before it is alive.
    EXPECT_EQ(trail.GetLiveSegment(trail.GetLiveCount() - 1).color, 0xFF000000u) << "the dead end is black";

    const std::vector<uint32_t> before = colours();
    trail.SetColor(0xFF0000FFu);
    TailParams shorter = params;
    shorter.segmentLiveTime = 0.5f;
    // The shorter parameters still carry the old colour, so the blue is set once more after Init.
    ASSERT_TRUE(trail.Init(shorter, false));
    trail.SetColor(0xFF0000FFu);
    EXPECT_EQ(colours(), before) << "the colours stay as the last tick faded them";
    trail.UpdatePass3(kEngineTick);
    for (int32_t i = 0; i < trail.GetLiveCount(); ++i)
    {
        const TailSegment segment = trail.GetLiveSegment(i);
        // The share now counts against 0.5 s. A segment with 0.8 s left has a share of 1.6 and is
        // drawn in the full colour.
        EXPECT_EQ(segment.color, faded(0xFF0000FFu, segment.life / 0.5f)) << "segment " << i;
    }
}

TEST_F(EngineEffectsTest, TrailDescriptionComesFromItsSection)
{
    // Both sections name a texture, which shows below that the trail takes its values from its own
    // section.
    WritePfx("EngineFX/hull.efx", "[EngineFX]\ntextureName = engine_glow.dds\n"
                                  "[TailFX]\ntextureName = trail.dds\nsegmentColor = 255 255 128 0\n"
                                  "maxSegmentsCount = 5000000\n");
    TailParams params;
    ASSERT_TRUE(params.Init("hull.efx"));
    EXPECT_STREQ(params.textureName.c_str(), "trail.dds");
    // The four numbers are alpha, red, green and blue: 255 255 128 0 gives FF FF 80 00.
    EXPECT_EQ(params.segmentColor, 0xFFFF8000u);
    TailFX trail;
    EXPECT_TRUE(trail.Init(params, false));
    EXPECT_FALSE(TailParams().Init("none.tl"));
    const std::string log = LoggedText();
    EXPECT_NE(log.find("TailParams init fail: error open file: data/pfx/EngineFX/none.tl"),
              std::string::npos);
    EXPECT_NE(log.find("65536"), std::string::npos) << "a huge segment count is cut: " << log;
}

TEST_F(EngineEffectsTest, PowerIsClampedAndIdleEnginesHideWithTheirExhaust)
{
    WritePfx("particlesystem/exhaust.pst", "[ParticleSystem]\nemitFrequency = 60\nstartSpeed = 4\n"
                                           "startSize = 0.5\nspawnArea = 1 1 0\n");
    WritePfx("EngineFX/engine.efx", "[EngineFX]\npartSystemName = exhaust.pst\npowerChangeSpeed = 10\n");
    EngineFXProperties properties;
    ASSERT_TRUE(properties.Init("engine.efx"));
    EngineFX glow;
    glow.SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    ASSERT_TRUE(glow.Init(properties, Vector3(2.0f, 1.0f, 8.0f)));
    ParticleSystem2* exhaust = glow.GetExhaust();
    ASSERT_NE(exhaust, nullptr);
    // The length of 8 divided by the start speed of 4: particles that live 2 s at full power
    // travel just the length of the engine's glow.
    EXPECT_FLOAT_EQ(glow.GetParticleLifePerPower(), 8.0f / 4.0f);
    // The sizes in the description are for a width of 1 and are multiplied by the engine's width
    // of 2.
    EXPECT_FLOAT_EQ(exhaust->GetProperties().startSize, 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(exhaust->GetProperties().spawnArea.x, 2.0f);
    // Without power the particles get no life, so the exhaust starts out empty.
    EXPECT_FLOAT_EQ(exhaust->GetProperties().particleLiveTime, 0.0f);

    glow.SetPower(1.5f, true);
    EXPECT_FLOAT_EQ(glow.GetTargetPower(), 1.0f);
    // The target is cut to 1, and even the immediate change stops just short of it; the ticks
    // below close the gap.
    EXPECT_FLOAT_EQ(glow.GetPower(), 0.999f);
    for (int tick = 0; tick < 10; ++tick)
    {
        Tick(glow);
        // No layer runs in this test, so the exhaust is updated by hand after the glow has given
        // it the new particle life.
        exhaust->UpdatePass2(kEngineTick);
    }
    EXPECT_FLOAT_EQ(glow.GetPower(), 1.0f);
    EXPECT_FLOAT_EQ(glow.GetCrossLength(), 8.0f);
    EXPECT_EQ(glow.GetCrossColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(exhaust->GetProperties().particleLiveTime, 2.0f);
    EXPECT_GT(exhaust->GetCount(), 0);
    // The qualified call reads the layer item's own flag, whatever a derived class makes of
    // GetVisible.
    EXPECT_EQ(glow.LayerItem::GetVisible(), 1);

    // A negative power counts as 0. At a change speed of 10 each tick takes off a third, so five
    // ticks are enough to get from 1 to idle.
    glow.SetPower(-1.0f, false);
    for (int tick = 0; tick < 5; ++tick)
        Tick(glow);
    EXPECT_TRUE(glow.IsIdle());
    EXPECT_EQ(glow.LayerItem::GetVisible(), 0);
    EXPECT_EQ(exhaust->LayerItem::GetVisible(), 0);
    // The particles in flight are dropped with the hiding and do not live out their time.
    EXPECT_EQ(exhaust->GetLiveCount(), 0);

    // Shown again but hidden by its mesh: still invisible.
    glow.SetPower(1.0f, false);
    glow.SetShown(false);
    Tick(glow);
    EXPECT_EQ(glow.LayerItem::GetVisible(), 0);
}

TEST_F(EngineEffectsTest, GlowFadesInOnlyWhileTheCameraLooksIntoAVisibleEngine)
{
    struct Case
    {
        const char* what;
        Vector3 position;
        float turnAboutY;
        float fadeAfterTick;
    };
    // strickFadeK 3: fading in runs at 6 per second, out at 3.
    const Case cases[] = {
        {"facing the camera", {0.0f, 0.0f, 20.0f}, 3.1415927f, 6.0f * kEngineTick},
        {"seen from behind", {0.0f, 0.0f, 20.0f}, 0.0f, 1.0f - 3.0f * kEngineTick},
        {"behind the camera", {0.0f, 0.0f, -20.0f}, 0.0f, 1.0f - 3.0f * kEngineTick},
    };
    WritePfx("EngineFX/fade.efx", "[EngineFX]\nstrickFadeK = 3\nstrickColor = 255 255 0 0\n");
    EngineFXProperties properties;
    ASSERT_TRUE(properties.Init("fade.efx"));
    for (const Case& c : cases)
    {
        EngineFX glow;
        glow.SetPosition(c.position);
        glow.SetRotation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), c.turnAboutY));
        glow.Init(properties, Vector3(1.0f, 1.0f, 2.0f));
        glow.SetPower(1.0f, true);
        // The expected value tells the cases apart: 0.2 is reached from dark, 0.9 only from a full
        // glow, which has to be built up first.
        if (c.fadeAfterTick < 0.5f)
            Tick(glow);
        else
        {
            // Faded in fully first, from the front.
            glow.SetRotation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.1415927f));
            glow.SetPosition(Vector3(0.0f, 0.0f, 20.0f));
            // Five ticks of 0.2 would do; the fade stops at 1.
            for (int tick = 0; tick < 10; ++tick)
                Tick(glow);
            ASSERT_FLOAT_EQ(glow.GetFade(), 1.0f) << c.what;
            glow.SetPosition(c.position);
            glow.SetRotation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), c.turnAboutY));
            Tick(glow);
        }
        EXPECT_NEAR(glow.GetFade(), c.fadeAfterTick, 1e-3f) << c.what;
    }

    // Full power straight into the camera: the glow is as high as the engine is wide.
    EngineFX glow;
    glow.SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    glow.SetRotation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.1415927f));
    glow.Init(properties, Vector3(2.0f, 1.0f, 2.0f));
    glow.SetPower(1.0f, true);
    for (int tick = 0; tick < 10; ++tick)
        Tick(glow);
    // 0.2 + 0.5 + 0.3 make 1, which times the width of 2 gives a glow of 2.
    EXPECT_NEAR(glow.GetGlowSize(), (0.1f * 2.0f + 0.5f + 0.3f) * 2.0f, 1e-4f);
    EXPECT_EQ(glow.GetGlowColor(), 0xFFFF0000u);
}

TEST_F(EngineEffectsTest, ChangedPropertiesReturnToTheFirstOnRestore)
{
    EngineFXProperties first;
    first.strickFadeK = 1.0f;
    EngineFXProperties second;
    second.strickFadeK = 2.0f;
    EngineFXProperties third;
    third.strickFadeK = 3.0f;
    EngineFX glow;
    glow.Init(first, Vector3(1.0f, 1.0f, 1.0f));
    // Nothing has been changed yet, so there is nothing to restore and the properties stay.
    EXPECT_FALSE(glow.RestoreProperties());
    EXPECT_FLOAT_EQ(glow.GetProperties().strickFadeK, 1.0f);

    EXPECT_TRUE(glow.ChangeProperties(second, false));
    // The first description is saved at the first change only. If this second change saved again,
    // the restore would lead back to 2 and not to 1.
    EXPECT_TRUE(glow.ChangeProperties(third, false));
    EXPECT_FLOAT_EQ(glow.GetProperties().strickFadeK, 3.0f);
    EXPECT_TRUE(glow.RestoreProperties());
    EXPECT_FLOAT_EQ(glow.GetProperties().strickFadeK, 1.0f);
    EXPECT_FALSE(glow.HasSavedProperties());

    // Forgetting keeps the description in use at the change instead.
    glow.ChangeProperties(second, false);
    // Here the saved first description is dropped and the second, in use at this moment, takes its
    // place, so the restore leads back to 2.
    glow.ChangeProperties(third, true);
    glow.RestoreProperties();
    EXPECT_FLOAT_EQ(glow.GetProperties().strickFadeK, 2.0f);
}
} // namespace
