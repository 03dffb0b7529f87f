/*
 * Drives a particle effect tick by tick and compares its live particles, quads and flags with
 * numbers worked out by hand. A helper writes a small description file, loads it and initialises a
 * system from it. The tests then step the system, mostly by a thirtieth of a second, and read the
 * live list, which runs newest first and gives the quads their order. Results therefore depend on
 * emission rate times tick, with the fraction carried over in an accumulator. The last test uses a
 * counting subclass to check when the base class culls, draws and rebuilds its vertices.
 */
#include "effects/ParticleSystem2.h"
#include "engine/LayerId.h"
#include "tests/effects/ParticleFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Expected births per tick follow from this step: 90 a second gives 3, 300 gives 10 and 3000 gives
// 100. Changing it breaks those counts.
constexpr float kSystemTick = 1.0f / 30.0f;

// A particle effect of n quads that counts its vertex builds.
class CountingFX : public ParticleFX
{
public:
    // After this allocation the base class counts all n quads as present, so an effect made with 0
    // has nothing to draw or sort.
    explicit CountingFX(int32_t n) : ParticleFX(LAYER_PARTICLES) { AllocParticles(n, false); }
    int32_t FillVertices(const Matrix4&) override
    {
        ++fills;
        return 1;
    }
    // The base class culls only with a radius above zero, so a test must set one to see an effect
    // rejected.
    void SetRadius(float radius) { m_radius = radius; }
    int32_t fills = 0;
};

class ParticleSystemTest : public ParticleFixture
{
protected:
    // A system made from the keys of a description written for the test.
    std::unique_ptr<ParticleSystem2> MakeSystem(const std::string& keys)
    {
        // The section header is added here, so callers pass bare key lines, each ending in a line
        // break.
        WritePfx("particlesystem/test.pst", "[ParticleSystem]\n" + keys);
        // Every call writes the same file name. Without clearing the cache, a second system in one
        // test could be given the keys of the first.
        ParticleSystem2Properties::Cache().Clear();
        ParticleSystem2Properties description;
        // A fatal ASSERT_TRUE returns without a value and so compiles only in void functions; a
        // failed load is reported here and the helper carries on.
        EXPECT_TRUE(description.Init("test.pst"));
        auto system = std::make_unique<ParticleSystem2>();
        system->Init(description, 0);
        return system;
    }
    // The live particles, newest first.
    static std::vector<const SpriteParticle*> Live(const ParticleSystem2& system)
    {
        // The pointers refer to the system's own records, which are reused after a particle dies,
        // so take a new list after each update.
        std::vector<const SpriteParticle*> live;
        for (int32_t i = 0; i < system.GetLiveCount(); ++i)
            live.push_back(&system.GetLiveParticle(i));
        return live;
    }
};

TEST_F(ParticleSystemTest, DescriptionReadsKeysInRadiansAndColoursAlphaFirst)
{
    WritePfx("particlesystem/smoke.pst", "[ParticleSystem]\ntextureName = smoke.dds\nrotateSpeed = 180\n"
                                         "sprayRadiusAngle = 90\nendColor = 128 255 0 0\nspawnArea = 2 0 1\n"
                                         "frameCountToSelect = 3\n");
    ParticleSystem2Properties smoke;
    ASSERT_TRUE(smoke.Init("smoke.pst"));
    EXPECT_STREQ(smoke.textureName.c_str(), "smoke.dds");
    EXPECT_NEAR(smoke.rotateSpeed, 3.1415927f, 1e-5f);
    EXPECT_NEAR(smoke.sprayRadiusAngle, 1.5707964f, 1e-5f);
    // The first number is the alpha: 128 becomes 0x80, followed by red 255 as 0xFF and two zeros.
    EXPECT_EQ(smoke.endColor.ToARGB(), 0x80FF0000u);
    EXPECT_FLOAT_EQ(smoke.spawnArea.x, 2.0f);
    EXPECT_EQ(smoke.frameCountToSelect, 3);
    // A missing key keeps the fresh value; the spray angle's default is read as degrees too.
    ParticleSystem2Properties bare;
    WritePfx("particlesystem/bare.pst", "[ParticleSystem]\n");
    ASSERT_TRUE(bare.Init("bare.pst"));
    EXPECT_STREQ(bare.textureName.c_str(), "fire.dds");
    // The default of 1.5707964 goes through the same degree conversion as a written value, giving
    // about 0.0274 radians.
    EXPECT_NEAR(bare.sprayRadiusAngle, 1.5707964f * 0.017453292f, 1e-7f);
    EXPECT_FLOAT_EQ(bare.emiterLiveTime, -1.0f);

    ParticleSystem2Properties missing;
    EXPECT_FALSE(missing.Init("none.pst"));
    // The second try must fail and log again, which shows that a failed load is not remembered as
    // a success.
    EXPECT_FALSE(missing.Init("none.pst"));
    const std::string log = LoggedText();
    const std::string message =
        "ParticleSystem2Properties init fail: error open file: data/pfx/particlesystem/none.pst";
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // The search starts one past the first hit, so it finds only a second message. If there was no
    // first hit, npos + 1 wraps to 0 and the search fails again, as it should.
    EXPECT_NE(log.find(message, log.find(message) + 1), std::string::npos) << "logged at every attempt";
}

TEST_F(ParticleSystemTest, PoolHoldsTheParticlesOfOneLifePlusOne)
{
    struct Case
    {
        const char* keys;
        // Frequency times life, cut to a whole number, plus one: 25 * 0.5 = 12.5 gives 12 + 1 =
        // 13. A negative product gives 0 and a huge one stops at the limit.
        int32_t records;
    };
    const Case cases[] = {
        {"emitFrequency = 10\nparticleLiveTime = 2\n", 21},
        {"emitFrequency = 25\nparticleLiveTime = 0.5\n", 13},
        {"emitFrequency = -10\nparticleLiveTime = 2\n", 0},
        {"emitFrequency = 1000000\nparticleLiveTime = 1000\n", kMaxDescriptionRecords},
    };
    for (const Case& c : cases)
    {
        auto system = MakeSystem(c.keys);
        EXPECT_EQ(system->GetCapacity(), c.records) << c.keys;
        EXPECT_EQ(system->GetCount(), 0) << c.keys;
        // Vertices are sized for the whole pool, four to a record, even while no particle is
        // alive.
        EXPECT_EQ(static_cast<int32_t>(system->GetVertices().size()), 4 * c.records) << c.keys;
        // An empty pool never runs.
        system->UpdatePass2(kSystemTick);
    }
}

TEST_F(ParticleSystemTest, AccumulatorSpreadsEmissionOverTheTicks)
{
    // Each tick adds 25 / 30 = 0.83 to the accumulator, so some ticks emit nothing. The life of 10
    // seconds keeps deaths out of the one-second run, so a change in the count is purely births.
    auto system = MakeSystem("emitFrequency = 25\nparticleLiveTime = 10\n");
    int32_t total = 0;
    for (int tick = 0; tick < 30; ++tick)
    {
        const int32_t before = system->GetCount();
        system->UpdatePass2(kSystemTick);
        const int32_t emitted = system->GetCount() - before;
        EXPECT_LE(emitted, 1) << "tick " << tick;
        total += emitted;
    }
    // Thirty ticks make one second and so 25 births; one either way is allowed for the fraction
    // still carried and for float rounding.
    EXPECT_GE(total, 24);
    EXPECT_LE(total, 26);

    // Three in one tick are aged by 0, 1 and 2 thirds of the tick.
    auto burst = MakeSystem("emitFrequency = 90\nparticleLiveTime = 1\nstartSpeed = 3\n");
    burst->UpdatePass2(kSystemTick);
    const std::vector<const SpriteParticle*> live = Live(*burst);
    ASSERT_EQ(live.size(), 3u);
    // Newest first: the last one emitted was aged most.
    EXPECT_NEAR(live[0]->age, 2.0f * kSystemTick / 3.0f, 1e-6f);
    EXPECT_NEAR(live[1]->age, kSystemTick / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(live[2]->age, 0.0f);
}

TEST_F(ParticleSystemTest, EmitterLifeDecidesWhenTheSystemDeletesItself)
{
    auto endless = MakeSystem("emitFrequency = 30\nparticleLiveTime = 0.1\nemiterLiveTime = -1\n");
    // A hundred ticks are over three seconds, many times the particle life of 0.1, so the
    // particles still present must be recent births.
    for (int tick = 0; tick < 100; ++tick)
        endless->UpdatePass2(kSystemTick);
    EXPECT_EQ(endless->GetDeleteFlag(), 0);
    EXPECT_GT(endless->GetCount(), 0);

    auto none = MakeSystem("emitFrequency = 30\nemiterLiveTime = 0\nemitterDelayTime = 0.1\n");
    none->UpdatePass2(0.05f);
    EXPECT_EQ(none->GetDeleteFlag(), 0) << "still waiting for its delay";
    // The two steps of 0.05 add up to the delay of 0.1. Only then does the emitter life of 0 count
    // as over, and the system flags itself without having emitted.
    none->UpdatePass2(0.05f);
    EXPECT_EQ(none->GetDeleteFlag(), 1);
    EXPECT_EQ(none->GetCount(), 0);

    // A short emitter deletes itself once its last particle has died.
    auto shortLived = MakeSystem("emitFrequency = 30\nparticleLiveTime = 0.2\nemiterLiveTime = 0.1\n");
    int ticks = 0;
    // The limit of 100 ends the loop even if the flag is never set; the upper bound below then
    // fails the test.
    while (shortLived->GetDeleteFlag() == 0 && ticks < 100)
    {
        shortLived->UpdatePass2(kSystemTick);
        ++ticks;
    }
    // Emission lasts 0.1 s, or 3 ticks, and a particle lives 0.2 s, or 6 more, so the flag is due
    // at about 9 ticks. More than 6 shows that the system outlives its emitter.
    EXPECT_GT(ticks, 6);
    EXPECT_LT(ticks, 15);

    auto lifeless = MakeSystem("emitFrequency = 30\nparticleLiveTime = 0\n");
    for (int tick = 0; tick < 10; ++tick)
        lifeless->UpdatePass2(kSystemTick);
    EXPECT_EQ(lifeless->GetCount(), 0);
}

TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldAndBoundParticlesMoveWithTheEmitter)
{
    // 60 per second: two particles every tick (an accumulator of 2 gives 2).
    auto free = MakeSystem("emitFrequency = 60\nstartSpeed = 0\n");
    free->SetPosition(Vector3(5.0f, 0.0f, 50.0f));
    free->UpdatePass2(kSystemTick);
    free->SetPosition(Vector3(100.0f, 0.0f, 50.0f));
    free->UpdatePass2(kSystemTick);
    const std::vector<const SpriteParticle*> live = Live(*free);
    ASSERT_EQ(live.size(), 4u);
    // The list is newest first, so index 0 was born after the second move and index 3 before it.
    EXPECT_FLOAT_EQ(live[0]->position.x, 100.0f);
    EXPECT_FLOAT_EQ(live[3]->position.x, 5.0f) << "the older particles stayed behind";
    // Free particles can be far from the emitter, so no bound is given; a radius of 0 also means
    // the base class never culls the effect.
    EXPECT_FLOAT_EQ(free->GetRadius(), 0.0f);

    auto bound = MakeSystem("isParticleFreeFromEmmiter = 0\nemitFrequency = 60\nstartSpeed = 2\n"
                            "startSize = 1\nparticleLiveTime = 3\n");
    bound->SetPosition(Vector3(5.0f, 0.0f, 50.0f));
    bound->UpdatePass2(kSystemTick);
    // The last entry is the oldest, emitted first in the tick and aged by 0, so its speed has not
    // yet moved it from the emitter's origin.
    EXPECT_FLOAT_EQ(Live(*bound).back()->position.x, 0.0f) << "in the emitter's own space";
    // The bound is start size plus the farthest travel, life times speed: 1 + 3 * 2 = 7.
    EXPECT_FLOAT_EQ(bound->GetRadius(), 1.0f + 3.0f * 2.0f);
}

TEST_F(ParticleSystemTest, ParticlesDyingOutOfOrderLeaveTheRestNewestFirst)
{
    // Still particles, about one a tick (two when the accumulator carries), from an emitter stepping
    // along x, living 3 to 27 ticks: particles die out of their birth order while the pool of 16
    // records is reused over and over.
    auto system = MakeSystem("emitFrequency = 30\nstartSpeed = 0\nparticleLiveTime = 0.5\n"
                             "particleLiveTimeSpread = 0.4\n");
    int32_t mostLive = 0;
    for (int tick = 0; tick < 200; ++tick)
    {
        // Particles keep the x at which they were born, so x doubles as the birth tick and lets
        // the order be checked without extra bookkeeping.
        system->SetPosition(Vector3(static_cast<float>(tick), 0.0f, 20.0f));
        system->UpdatePass2(kSystemTick);
        const std::vector<const SpriteParticle*> live = Live(*system);
        ASSERT_EQ(system->GetCount(), static_cast<int32_t>(live.size()));
        mostLive = std::max(mostLive, system->GetCount());
        for (size_t i = 0; i < live.size(); ++i)
        {
            EXPECT_GT(live[i]->life, 0.0f) << "tick " << tick;
            if (i > 0)
            {
                // Equal values are allowed because two particles born in the same tick share one
                // x.
                EXPECT_LE(live[i]->position.x, live[i - 1]->position.x)
                    << "tick " << tick << " particle " << i;
            }
        }
        // The quads follow the same order.
        system->FillVertices(Matrix4::kIdentity);
        const std::vector<QuadVertex>& v = system->GetVertices();
        for (size_t i = 0; i < live.size(); ++i)
            EXPECT_NEAR((v[4 * i].position.x + v[4 * i + 3].position.x) / 2.0f, live[i]->position.x, 1e-3f);
    }
    // Guards against an empty pass: the order checks mean little unless many particles were alive
    // at once.
    EXPECT_GT(mostLive, 8);
}

TEST_F(ParticleSystemTest, SpawnAreaSpreadsBirthsAlongTheEmittersAxes)
{
    // 3000 a second gives 100 births in a single tick, enough to sample the area. With no speed,
    // each particle stays where it was born.
    auto system =
        MakeSystem("emitFrequency = 3000\nparticleLiveTime = 1\nstartSpeed = 0\nspawnArea = 2 0 0\n");
    system->UpdatePass2(kSystemTick);
    // Each extreme starts at the opposite end of the range, so the first particle seen can replace
    // both.
    float lowest = 1.0f;
    float highest = -1.0f;
    for (const SpriteParticle* p : Live(*system))
    {
        EXPECT_GE(p->position.x, -1.0f);
        EXPECT_LE(p->position.x, 1.0f);
        EXPECT_FLOAT_EQ(p->position.y, 0.0f);
        EXPECT_FLOAT_EQ(p->position.z, 0.0f);
        lowest = std::min(lowest, p->position.x);
        highest = std::max(highest, p->position.x);
    }
    // An area of 2 is the full width, so births lie from -1 to 1. Spread evenly, about five of the
    // 100 fall in the last 0.1 at each end.
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

TEST_F(ParticleSystemTest, FrameCellsComeFromTheTextureGrid)
{
    struct Case
    {
        const char* keys;
        std::vector<TexRect> cells;
    };
    auto cell = [](float l, float t, float r, float b)
    {
        TexRect rect;
        rect.Set(l, t, r, b);
        return rect;
    };
    const TexRect whole = cell(0.0f, 0.0f, 1.0f, 1.0f);
    // Cells are counted along a row and then on to the next. In a 4 by 4 grid, frames 2 and 3 end
    // the first row, and frame 4 starts the second at u 0, v 0.25.
    const Case cases[] = {
        {"textureWidthInFrames = 4\ntextureHeightInFrames = 4\nstartFrameInTexture = 2\nframeCountToSelect = "
         "3\n",
         {cell(0.5f, 0.0f, 0.75f, 0.25f), cell(0.75f, 0.0f, 1.0f, 0.25f), cell(0.0f, 0.25f, 0.25f, 0.5f)}},
        // Fewer than one cell to choose from: one; cells past the grid show the whole texture.
        {"textureWidthInFrames = 2\ntextureHeightInFrames = 1\nframeCountToSelect = 0\n",
         {cell(0, 0, 0.5f, 1)}},
        {"textureWidthInFrames = 2\ntextureHeightInFrames = 1\nstartFrameInTexture = 1\nframeCountToSelect = "
         "2\n",
         {cell(0.5f, 0, 1, 1), whole}},
        {"textureWidthInFrames = 0\nframeCountToSelect = -4\n", {whole}},
    };
    for (const Case& c : cases)
    {
        auto system = MakeSystem(std::string("emitFrequency = 300\n") + c.keys);
        const std::vector<TexRect>& cells = system->GetFrameCells();
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(cells.size(), c.cells.size()) << c.keys;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_FLOAT_EQ(cells[i].u1, c.cells[i].u1) << c.keys << " cell " << i;
            EXPECT_FLOAT_EQ(cells[i].v1, c.cells[i].v1) << c.keys << " cell " << i;
            EXPECT_FLOAT_EQ(cells[i].u4, c.cells[i].u4) << c.keys << " cell " << i;
            EXPECT_FLOAT_EQ(cells[i].v4, c.cells[i].v4) << c.keys << " cell " << i;
        }
        system->UpdatePass2(kSystemTick);
        // A particle's frame is an index into the cells, so it has to stay below their number even
        // when the description asks for 0 or fewer.
        for (const SpriteParticle* p : Live(*system))
            EXPECT_LT(p->frame, static_cast<int32_t>(cells.size()));
    }
}

TEST_F(ParticleSystemTest, CurvesRunThroughTheirMiddlePoint)
{
    struct Case
    {
        // Given as a fraction of life. With 0.5, age 0.25 is half way from 1 to 3, giving 2, and
        // age 0.75 is half way from 3 to 5, giving 4. With 1.5, age 1 has covered 1 / 1.5 of the
        // first piece, giving 2.33. With 0, only the second piece is left.
        float middlePoint;
        float age;
        float size;
    };
    // Sizes 1, 3, 5; a middle point of 1 or more keeps to the first piece.
    const Case cases[] = {{0.5f, 0.25f, 2.0f},
                          {0.5f, 0.75f, 4.0f},
                          {0.5f, 1.0f, 5.0f},
                          {1.0f, 1.0f, 3.0f},
                          {1.5f, 1.0f, 1.0f + 2.0f / 1.5f},
                          {0.0f, 0.5f, 4.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem2Properties description;
        description.middleSizeFactor = 3.0f;
        description.endSizeFactor = 5.0f;
        // The description holds middle points in percent, so a fraction of 0.5 is written as 50.
        description.sizeMiddlePointPos = c.middlePoint * 100.0f;
        description.speedMiddlePointPos = c.middlePoint * 100.0f;
        description.colorMiddlePointPos = c.middlePoint * 100.0f;
        description.middleColor = Color(1, 1, 1, 1);
        description.endColor = Color(0, 0, 0, 0);
        ParticleSystem2 system;
        system.Init(description, 1);
        SpriteParticle p;
        // With a life of 1, the step passed to AdvanceParticle is also the fraction of life
        // reached. The particle is a local one and needs no pool.
        p.life = 1.0f;
        p.startSize = 1.0f;
        p.startColor = Color(0, 0, 0, 1);
        system.AdvanceParticle(p, c.age);
        EXPECT_FLOAT_EQ(p.size, c.size) << c.middlePoint << " at " << c.age;
        // A middle point of 0 or 1 leaves one piece without length, where dividing by that length
        // could give NaN.
        EXPECT_FALSE(std::isnan(p.speed));
    }
    SpriteParticle old;
    old.life = 1.0f;
    old.age = 1.0f;
    ParticleSystem2().AdvanceParticle(old, kSystemTick);
    // A life of 0 is how a dead particle is marked; the live ones are checked elsewhere to have
    // more.
    EXPECT_FLOAT_EQ(old.life, 0.0f) << "a particle at the end of its life dies at its next step";
}

TEST_F(ParticleSystemTest, VerticesAreSquareOrStretchedInCameraSpace)
{
    // 45 a second adds 1.5 in a tick, so exactly one particle is born. Start and middle colours
    // are the same red and the middle point is at the end of life, so the colour is known at any
    // age.
    auto square =
        MakeSystem("emitFrequency = 45\nstartSpeed = 0\nstartSize = 2\ncolorMiddlePointPos = 100\n"
                   "startColorMin = 255 255 0 0\nstartColorMax = 255 255 0 0\nmiddleColor = 255 255 0 0\n");
    square->SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    square->UpdatePass2(kSystemTick);
    ASSERT_EQ(square->GetCount(), 1);
    square->FillVertices(Matrix4::kIdentity);
    const std::vector<QuadVertex>& v = square->GetVertices();
    for (int k = 0; k < 4; ++k)
    {
        // A square of side 2 has its corners sqrt(2) from the centre however it is turned, so the
        // check needs no rotation. The identity view makes camera space equal to world space.
        EXPECT_NEAR((v[k].position - Vector3(0.0f, 0.0f, 20.0f)).Length(), std::sqrt(2.0f), 1e-4f);
        EXPECT_EQ(v[k].color, 0xFFFF0000u);
    }

    // A spray angle of 0 sends the particle straight along +z. With the negative factor the strip
    // is 4 long in spite of the speed of 10, so the speed does not scale it.
    auto stretched =
        MakeSystem("emitFrequency = 45\nstartSpeed = 10\nstretchFactor = -4\nsprayRadiusAngle = 0\n"
                   "startSize = 1\n");
    stretched->SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    stretched->UpdatePass2(kSystemTick);
    stretched->FillVertices(Matrix4::kIdentity);
    const std::vector<QuadVertex>& s = stretched->GetVertices();
    // Taking the extremes over all four corners avoids relying on which corner is at which end of
    // the strip.
    float nearest = 1e9f;
    float farthest = -1e9f;
    for (int k = 0; k < 4; ++k)
    {
        nearest = std::min(nearest, s[k].position.z);
        farthest = std::max(farthest, s[k].position.z);
    }
    // A strip of 4 along +z.
    EXPECT_NEAR(farthest - nearest, 4.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, ClearingReturnsEveryParticleToThePool)
{
    auto system = MakeSystem("emitFrequency = 300\nparticleLiveTime = 1\n");
    system->UpdatePass2(kSystemTick);
    ASSERT_EQ(system->GetCount(), 10);
    system->ClearParticles();
    EXPECT_EQ(system->GetLiveCount(), 0);
    EXPECT_FLOAT_EQ(system->GetAccumulator(), 0.0f);
    // The whole pool can be emitted again.
    for (int tick = 0; tick < 35; ++tick)
        system->UpdatePass2(kSystemTick);
    EXPECT_EQ(system->GetCount(), system->GetCapacity());
}

TEST_F(ParticleSystemTest, BaseDrawsAndSortsOnlyWhatCanBeSeen)
{
    CountingFX empty(0);
    empty.Render(0.0f);
    Vector3 position;
    float radius = 0.0f;
    EXPECT_EQ(empty.fills, 0);
    EXPECT_FALSE(empty.GetSortPosition(0.0f, position, radius));

    // Behind the camera: culled with a radius, never culled without one.
    CountingFX behind(2);
    behind.SetPosition(Vector3(0.0f, 0.0f, -50.0f));
    // This effect has no radius, so it is still offered for sorting although it lies 50 behind the
    // camera.
    EXPECT_TRUE(behind.GetSortPosition(0.0f, position, radius));
    EXPECT_FLOAT_EQ(position.z, -50.0f);
    behind.Render(0.0f);
    EXPECT_EQ(behind.fills, 1);
    CountingFX culled(2);
    culled.SetPosition(Vector3(0.0f, 0.0f, -50.0f));
    culled.SetRadius(1.0f);
    EXPECT_FALSE(culled.GetSortPosition(0.0f, position, radius));
    culled.Render(0.0f);
    EXPECT_EQ(culled.fills, 0);

    // Still effect, still camera: one build until the vertices are invalidated.
    CountingFX still(2);
    still.SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    for (int tick = 0; tick < 3; ++tick)
    {
        // Both the effect and the camera must have previous transforms equal to the current ones;
        // otherwise either could count as moving and its vertices would be built again.
        still.RecordPreviousTransforms();
        m_camera->RecordPreviousTransforms();
        still.Render(0.0f);
    }
    EXPECT_EQ(still.fills, 1);
    still.InvalidateVertices();
    still.Render(0.0f);
    EXPECT_EQ(still.fills, 2);

    // A second allocation resizes and asks for a rebuild.
    still.AllocParticles(7, false);
    EXPECT_EQ(still.GetCapacity(), 7);
    // In the base class an allocation makes every quad count at once, unlike a particle system,
    // which starts at 0 and fills by emitting.
    EXPECT_EQ(still.GetCount(), 7);
    EXPECT_EQ(still.GetVertices().size(), 28u);
    EXPECT_EQ(still.GetVerticesValid(), 0);
}
} // namespace
