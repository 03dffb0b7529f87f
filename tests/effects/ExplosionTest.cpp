/*
 * Checks explosion effects from their text descriptions to the objects they leave in the scene:
 * single bursts of flashes, composites of several bursts with particle systems, and explosions
 * spread over a hull. Burst tests fill the properties in memory and step the burst by hand with
 * Update, so ages and delays can be compared as numbers. Creation tests write description files
 * into the test folder, call a creation function by file name and then search the world node, a
 * parent or a layer for the result. Parsed descriptions stay in caches that outlive a test, so the
 * fixture empties them on both sides of it.
 */
#include "effects/CarcassExplosionParams.h"
#include "effects/CompositeExplosion.h"
#include "effects/EffectCreation.h"
#include "effects/ExplosionFX.h"
#include "effects/FlashFX.h"
#include "effects/MeshExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "tests/effects/ParticleFixture.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
// A burst whose vertices-valid flag the test can raise.
class OpenExplosionFX : public ExplosionFX
{
public:
    void MarkVerticesValid() { m_verticesValid = 1; }
};

// Several tests write different text under the same name, such as a.efl. Without the clearing, a
// later test would get the description parsed for an earlier one.
class ExplosionTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        ClearCaches();
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp, so the caches are emptied while the base fixture is
        // still up.
        ClearCaches();
        ParticleFixture::TearDown();
    }
    static void ClearCaches()
    {
        ExplosionFXProperties::Cache().Clear();
        ExplosionDescription::Cache().Clear();
        CarcassExplosionParams::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
        FlashFXProperties::Cache().Clear();
    }
    // The burst is attached to no scene: the test owns it through the pointer, and time passes for
    // it only when the test calls Update.
    std::unique_ptr<OpenExplosionFX> MakeBurst(const ExplosionFXProperties& properties)
    {
        auto burst = std::make_unique<OpenExplosionFX>();
        burst->Init(properties);
        return burst;
    }
    // The objects under the world node made by the calls of the test, of the class asked for.
    template <class T> std::vector<T*> WorldChildren()
    {
        // Looks at direct children only and keeps their order, which lets tests index the parts in
        // the order they were created. The cast also accepts derived classes, so a
        // PlanarExplosionFX is found when ExplosionFX is asked for.
        std::vector<T*> found;
        for (SceneObject* child : m_scene->GetWorld().GetChildren())
            if (auto* object = dynamic_cast<T*>(child))
                found.push_back(object);
        return found;
    }
    // Flashes made by CreateFlashFX are not handed back to the caller, so the tests count them
    // through the layer that holds them.
    int32_t LayerCount(int32_t id) { return Root::Find<LayerManager>()->GetLayer(id)->GetCount(); }
};

TEST_F(ExplosionTest, FlashDescriptionReadsKeysAndTakesTheMiddleColourFromTheEnds)
{
    // Colours are written as alpha, red, green, blue. The file gives no middleColor, so each
    // channel is the halved sum of the ends, rounded down: alpha (255 + 0) / 2 = 127, red 127,
    // green 0, blue 127, which is 0x7F7F007F. It names no texture either, so the texture takes the
    // file's own name with the extension replaced, even when that is in upper case.
    WritePfx("explosion/fire.EFL", "[ExplosionFlashes]\nflashCount = 4\nrotateAngle = 90\n"
                                   "startColor = 255 255 0 0\nendColor = 0 0 0 255\nsoundName = s_boom\n");
    ExplosionFXProperties fire;
    ASSERT_TRUE(fire.Init("fire.EFL"));
    EXPECT_EQ(fire.flashCount, 4);
    EXPECT_FLOAT_EQ(fire.rotateAngle, 90.0f);
    EXPECT_EQ(fire.startColor.ToARGB(), 0xFFFF0000u);
    EXPECT_EQ(fire.endColor.ToARGB(), 0x000000FFu);
    EXPECT_EQ(fire.middleColor.ToARGB(), 0x7F7F007Fu);
    EXPECT_STREQ(fire.soundName.c_str(), "s_boom");
    EXPECT_STREQ(fire.textureName.c_str(), "fire.dds");

    // A fresh description's middle colour is 127 in every channel; a missing file keeps the values.
    ExplosionFXProperties missing;
    EXPECT_EQ(missing.middleColor.ToARGB(), 0x7F7F7F7Fu);
    // A value set by hand shows that the failed Init leaves the object as it was instead of
    // resetting it.
    missing.flashCount = 9;
    EXPECT_FALSE(missing.Init("none.efl"));
    EXPECT_EQ(missing.flashCount, 9);
    EXPECT_NE(
        LoggedText().find("ExplosionFXProperties init fail: error open file: data/pfx/explosion/none.efl"),
        std::string::npos);
}

// With a delay of 0.5 s the first step leaves 0.25 s, so nothing happens. The second step of 0.3 s
// passes the end of the delay, and the same update starts the sound and raises the delete flag,
// because there is no flash to wait for.
TEST_F(ExplosionTest, ZeroFlashesDeleteAtTheFirstUpdateAfterTheDelayAndTheSound)
{
    ExplosionFXProperties p;
    p.flashCount = 0;
    p.explosionGlobalDelay = 0.5f;
    auto burst = MakeBurst(p);
    burst->Update(0.25f);
    EXPECT_FALSE(burst->IsSoundStarted());
    EXPECT_EQ(burst->GetDeleteFlag(), 0);
    burst->Update(0.3f);
    EXPECT_TRUE(burst->IsSoundStarted());
    EXPECT_EQ(burst->GetDeleteFlag(), 1);
}

// The expected flashes are those whose index leaves 1 when divided by the step: 1, 3 and 5 for
// step 2, and 1 and 4 for step 3. Step 1 never leaves a remainder of 1, and step 0 must be handled
// without dividing by it, so in both cases no flash waits.
TEST_F(ExplosionTest, StartDelayStepPicksTheFlashesThatWait)
{
    struct Case
    {
        int32_t step;
        std::vector<bool> waits;
    };
    const Case cases[] = {{0, {false, false, false, false, false, false}},
                          {1, {false, false, false, false, false, false}},
                          {2, {false, true, false, true, false, true}},
                          {3, {false, true, false, false, true, false}}};
    for (const Case& c : cases)
    {
        ExplosionFXProperties p;
        p.flashCount = 6;
        p.startFlashDelayChangeStep = c.step;
        // The maximum has to be above 0, since a delay greater than 0 is how the test tells a
        // waiting flash from the others.
        p.maxStartFlashDelay = 5.0f;
        auto burst = MakeBurst(p);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(burst->GetFlashes()[i].delay > 0.0f, c.waits[i]) << "step " << c.step << " flash " << i;
    }
}

TEST_F(ExplosionTest, ColourRunsThroughItsPeriodsAndStopsShortOfTheEnd)
{
    const Color start(1.0f, 0.0f, 0.0f, 1.0f);
    const Color middle(0.0f, 1.0f, 0.0f, 1.0f);
    const Color end(0.0f, 0.0f, 1.0f, 0.0f);
    struct Step
    {
        float dt;
        uint32_t expected;
    };
    struct Case
    {
        float periods;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {1.0f,
         {{0.25f, start.LerpToARGB(middle, 0.5f)},
          {0.5f, middle.LerpToARGB(end, 0.5f)},
          // The age stops at 0.999: 0.998 of the way to the end colour.
          {0.25f, middle.LerpToARGB(end, 2.0f * 0.999f - 1.0f)}}},
        {2.0f,
         {{0.25f, start.LerpToARGB(middle, 1.0f)},
          // At age 0.5 the phase is 2: the end colour; right after it the colour starts again.
          {0.25f, middle.LerpToARGB(end, 1.0f)},
          {0.01f, start.LerpToARGB(middle, 2.0f * (2.0f * 0.51f - 1.0f))}}},
    };
    for (const Case& c : cases)
    {
        ExplosionFXProperties p;
        p.flashCount = 1;
        // The burst must not outlive its flash here. Otherwise the flash could start again when
        // its life is used up, and the last step would show the colour of a new flash instead of
        // the held age of 0.999.
        p.explosionGlobalLiveTime = 0.0f;
        p.changeColorPeriods = c.periods;
        p.startColor = start;
        p.middleColor = middle;
        p.endColor = end;
        auto burst = MakeBurst(p);
        for (const Step& s : c.steps)
        {
            burst->Update(s.dt);
            EXPECT_EQ(burst->GetFlashes()[0].color, s.expected) << "periods " << c.periods;
        }
    }
}

// Two bursts show the two ends of the rule: with no live time a flash that burns out stays out and
// the burst asks to be deleted, while within the live time the flash starts again at another
// place.
TEST_F(ExplosionTest, BurntOutFlashesRestartWhileTheBurstLivesAndThenDie)
{
    ExplosionFXProperties p;
    p.flashCount = 2;
    p.flashLiveTime = 0.0f;
    p.explosionGlobalLiveTime = 0.0f;
    auto dead = MakeBurst(p);
    dead->Update(0.1f);
    EXPECT_EQ(dead->GetDeleteFlag(), 1);
    EXPECT_EQ(dead->GetFlashes()[0].size, 0.0f);

    p.flashLiveTime = 0.2f;
    p.explosionGlobalLiveTime = 0.5f;
    auto living = MakeBurst(p);
    const Vector3 firstPlace = living->GetFlashes()[0].offset;
    living->Update(0.2f);
    living->Update(0.1f);
    // The first step uses up the life of 0.2 s. The second restarts the flash, and the step of 0.1
    // s is not taken from the new life, so the full 0.2 s is left.
    EXPECT_FLOAT_EQ(living->GetFlashes()[0].lifeLeft, 0.2f);
    EXPECT_NE(living->GetFlashes()[0].offset.x, firstPlace.x);
    // Six more steps bring the total to 0.9 s. That is 0.4 s past the live time of 0.5 s and
    // longer than one flash life, so a flash restarted just before the end has burnt out too.
    for (int i = 0; i < 6; ++i)
        living->Update(0.1f);
    EXPECT_EQ(living->GetDeleteFlag(), 1);
}

TEST_F(ExplosionTest, RotateAngleZeroIsUprightAndNegativeIsRandom)
{
    ExplosionFXProperties p;
    p.flashCount = 5;
    p.rotateAngle = 0.0f;
    const auto upright = MakeBurst(p);
    for (const ExplosionFlash& flash : upright->GetFlashes())
        EXPECT_EQ(flash.angle, 0.0f);
    // A negative angle asks for a random one. The result is in radians, so the upper bound below
    // is one full turn.
    p.rotateAngle = -1.0f;
    std::set<float> angles;
    const auto random = MakeBurst(p);
    for (const ExplosionFlash& flash : random->GetFlashes())
    {
        EXPECT_GE(flash.angle, 0.0f);
        EXPECT_LE(flash.angle, 6.2831855f);
        angles.insert(flash.angle);
    }
    // Two different angles among the five flashes are enough to show that the angle is drawn for
    // each flash and not once for the burst.
    EXPECT_GT(angles.size(), 1u);
}

TEST_F(ExplosionTest, StepOfZeroChangesNothing)
{
    ExplosionFXProperties p;
    p.flashCount = 3;
    auto burst = MakeBurst(p);
    // Raised by hand so that an update which invalidates the vertices would be seen lowering it. A
    // step of 0 moves nothing, so the filled vertices may be kept.
    burst->MarkVerticesValid();
    // A copy taken before the update, so the comparison below is not made between the burst's
    // flashes and themselves.
    const std::vector<ExplosionFlash> before = burst->GetFlashes();
    burst->Update(0.0f);
    EXPECT_EQ(burst->GetVerticesValid(), 1);
    EXPECT_FALSE(burst->IsSoundStarted());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(burst->GetFlashes()[i].lifeLeft, before[i].lifeLeft);
}

TEST_F(ExplosionTest, GlobalDelayHidesEverythingUntilItEnds)
{
    ExplosionFXProperties p;
    p.flashCount = 4;
    p.explosionGlobalDelay = 1.0f;
    p.flashLiveTime = 0.3f;
    // Step 2 makes flashes 1 and 3 wait. Flash 0 then shows that the burst has begun, while flash
    // 1 shows that a flash's own delay still holds after the global one is over.
    p.startFlashDelayChangeStep = 2;
    p.maxStartFlashDelay = 10.0f;
    auto burst = MakeBurst(p);
    burst->Update(0.6f);
    for (const ExplosionFlash& flash : burst->GetFlashes())
        EXPECT_EQ(flash.size, 0.0f);
    EXPECT_FALSE(burst->IsSoundStarted());
    // The step in which the delay runs out goes on with the whole step.
    burst->Update(0.5f);
    EXPECT_TRUE(burst->IsSoundStarted());
    EXPECT_GT(burst->GetFlashes()[0].size, 0.0f);
    // Flash 1 waits for its own start delay with size 0.
    EXPECT_EQ(burst->GetFlashes()[1].size, 0.0f);
}

TEST_F(ExplosionTest, AnimationCellsComeFromTheGridAndSizesAreLimited)
{
    ExplosionFXProperties p;
    p.textureWidthInFrames = 4;
    p.textureHeightInFrames = 4;
    // The grid of 4 by 4 has cells 0 to 15, and the three frames ask for 14, 15 and 16. Cell 14 is
    // row 3, column 2, so its corner is at u = 2/4 and v = 3/4; cell 15 is one column further at u
    // = 3/4; 16 is outside the grid.
    p.startFrameInTexture = 14;
    p.frameCountInOneFlame = 3;
    auto burst = MakeBurst(p);
    ASSERT_EQ(burst->GetCells().size(), 3u);
    EXPECT_FLOAT_EQ(burst->GetCells()[0].u1, 0.5f);
    EXPECT_FLOAT_EQ(burst->GetCells()[0].v1, 0.75f);
    EXPECT_FLOAT_EQ(burst->GetCells()[1].u1, 0.75f);
    // A grid index past the last cell shows the whole texture.
    EXPECT_FLOAT_EQ(burst->GetCells()[2].u1, 0.0f);
    EXPECT_FLOAT_EQ(burst->GetCells()[2].u4, 1.0f);

    // No cells, or a negative count, is one cell of the whole texture, and the quads still fill.
    for (int32_t frames : {0, -4})
    {
        p.frameCountInOneFlame = frames;
        p.flashCount = 2;
        auto empty = MakeBurst(p);
        ASSERT_EQ(empty->GetCells().size(), 1u);
        empty->Update(0.5f);
        EXPECT_EQ(empty->FillVertices(Matrix4::kIdentity), 1);
    }
    // Counts are limited at both ends: a negative one makes no flashes, and one above 65536 is cut
    // to that number and logged.
    p.flashCount = -3;
    EXPECT_TRUE(MakeBurst(p)->GetFlashes().empty());
    p.flashCount = 70000;
    EXPECT_EQ(MakeBurst(p)->GetFlashes().size(), 65536u);
    EXPECT_NE(LoggedText().find("ExplosionFX flashCount: 70000 records asked for, 65536 made"),
              std::string::npos);
}

// The numbers in the file join FXn, PARTSYSn and the FXn_ overrides, but the parts are packed
// without gaps. FX1 is empty and FX5 names a missing file, so both drop out with their particle
// systems; FX2 becomes parts[0] and FX3 becomes parts[1]. An override written for FX2 must
// therefore land in parts[0].
TEST_F(ExplosionTest, CompositePacksPartsAppliesOverridesAndAddsTheDelay)
{
    WritePfx("explosion/a.efl",
             "[ExplosionFlashes]\nflashCount = 3\nexplosionGlobalDelay = 0.5\n"
             "startColor = 255 0 0 0\nendColor = 255 255 255 255\nmiddleColor = 255 1 2 3\n");
    WritePfx("explosion/b.efl", "[ExplosionFlashes]\nflashCount = 2\n");
    WritePfx("particlesystem/p.pst", "[ParticleSystem]\n");
    WritePfx("explosion/two.exp",
             "[ExplosionFX]\nFX1 =\nPARTSYS1 = p.pst\nFX2 = a.efl\nPARTSYS2 = p.pst\n"
             "FX2_flashCount = 5\nFX2_startColor = 255 9 9 9\nFX3 = b.efl\nFX3_Planar = 1\n"
             "FX3_soundName = s_x\nPARTSYS4 = p.pst\nFX5 = missing.efl\nPARTSYS5 = p.pst\n");
    ASSERT_EQ(CreateExplosion("two.exp", Vector3::kZero, nullptr, 2, 2.0f, 0), 1);

    ExplosionDescription cached;
    ASSERT_TRUE(ExplosionDescription::Cache().Get("two.exp", cached));
    ASSERT_EQ(cached.count, 2);
    EXPECT_EQ(cached.parts[0].flashCount, 5);
    EXPECT_EQ(cached.parts[0].startColor.ToARGB(), 0xFF090909u);
    // The overridden middle colour keeps the part file's, not the midpoint of the overrides.
    EXPECT_EQ(cached.parts[0].middleColor.ToARGB(), 0xFF010203u);
    // The cached part keeps the file's 0.5 s although the call added 2 s. If the caller's delay
    // were written into the cache, every later explosion of that name would start later.
    EXPECT_FLOAT_EQ(cached.parts[0].explosionGlobalDelay, 0.5f);
    EXPECT_STREQ(cached.particleSystems[0].c_str(), "p.pst");
    EXPECT_EQ(cached.planar[0], 0);
    EXPECT_EQ(cached.planar[1], 1);
    EXPECT_STREQ(cached.parts[1].soundName.c_str(), "s_x");
    EXPECT_TRUE(cached.particleSystems[1].IsEmpty());

    const std::vector<ExplosionFX*> parts = WorldChildren<ExplosionFX>();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(dynamic_cast<PlanarExplosionFX*>(parts[0]), nullptr);
    EXPECT_NE(dynamic_cast<PlanarExplosionFX*>(parts[1]), nullptr);
    // The part's own 0.5 s and the 2 s of the call add up to 2.5 s.
    EXPECT_FLOAT_EQ(parts[0]->GetGlobalDelayLeft(), 2.5f);
    EXPECT_EQ(parts[0]->GetFlashes().size(), 5u);
    for (ExplosionFX* part : parts)
    {
        // Without a parent the parts hang under the world node, with inheritance mode 1 and not
        // owned by it; the next test shows mode 2 and ownership under a parent.
        EXPECT_EQ(part->GetInheritanceMode(), 1);
        EXPECT_FALSE(part->IsOwnedByParent());
    }
    // One particle system: PARTSYS2 with the first part; PARTSYS1 and PARTSYS4 name parts that are not there.
    const std::vector<ParticleSystem2*> systems = WorldChildren<ParticleSystem2>();
    ASSERT_EQ(systems.size(), 1u);
    // Turning the z axis by the system's rotation shows where the system points. Without a parent
    // that is straight up, along y.
    Vector3 up(0.0f, 0.0f, 1.0f);
    systems[0]->GetWorldRotation().Rotate(up);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    EXPECT_NE(
        LoggedText().find("ExplosionFXProperties init fail: error open file: data/pfx/explosion/missing.efl"),
        std::string::npos);
}

// Under a parent the particle system points along the position given, scaled to length 1: (3, 0,
// 0) becomes (1, 0, 0). A position of zero has no direction, so there the system points up along
// y.
TEST_F(ExplosionTest, CompositeWithParentPointsItsParticlesOutwards)
{
    WritePfx("explosion/a.efl", "[ExplosionFlashes]\n");
    WritePfx("particlesystem/p.pst", "[ParticleSystem]\n");
    WritePfx("explosion/one.exp", "[ExplosionFX]\nFX1 = a.efl\nPARTSYS1 = p.pst\n");
    SceneObject* parent = new SceneObject();
    m_scene->GetWorld().AttachChild(parent, 1);
    struct Case
    {
        Vector3 position;
        Vector3 direction;
    };
    const Case cases[] = {{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
                          {Vector3(3.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(CreateExplosion("one.exp", c.position, parent, 2, 0.0f, 1), 1);
        const std::vector<SceneObject*>& children = parent->GetChildren();
        ASSERT_GE(children.size(), 2u);
        // A part is attached first and its particle system after it, so they are the last two
        // children. Counting from the end is needed because the parent still holds the pair from
        // the previous case.
        auto* part = dynamic_cast<ExplosionFX*>(children[children.size() - 2]);
        auto* system = dynamic_cast<ParticleSystem2*>(children.back());
        ASSERT_NE(part, nullptr);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(part->GetInheritanceMode(), 2);
        EXPECT_TRUE(part->IsOwnedByParent());
        EXPECT_EQ(system->GetInheritanceMode(), 2);
        Vector3 axis(0.0f, 0.0f, 1.0f);
        system->GetLocalTransform().rotation.Rotate(axis);
        EXPECT_NEAR(axis.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(axis.y, c.direction.y, 1e-5f);
    }
}

TEST_F(ExplosionTest, CompositeIsReadOnceAndAMissingFileIsNeverCached)
{
    // A failed read must leave no entry, or the name would go on giving an empty composite after
    // the file had appeared.
    EXPECT_EQ(CreateExplosion("gone.exp", Vector3::kZero, nullptr, 1, 0.0f, 0), 0);
    EXPECT_EQ(ExplosionDescription::Cache().GetCount(), 0u);

    WritePfx("explosion/a.efl", "[ExplosionFlashes]\n");
    // A visibleRadius of -1 switches culling off, so the flash is made wherever the camera looks
    // and can be counted.
    WritePfx("FlashFX/boom.flsh", "[FLASHFX]\nvisibleRadius = -1\n");
    WritePfx("explosion/once.exp", "[ExplosionFX]\nFLASHFX = boom.flsh\nFX1 = a.efl\n");
    ASSERT_EQ(CreateExplosion("once.exp", Vector3::kZero, nullptr, 1, 0.0f, 0), 1);
    // With the file gone, the second call can only succeed from the cache. Each call makes one
    // burst and one flash, hence two of both below.
    std::filesystem::remove(m_folder.Path() / "data" / "pfx" / "explosion" / "once.exp");
    ASSERT_EQ(CreateExplosion("once.exp", Vector3::kZero, nullptr, 1, 0.0f, 0), 1);
    EXPECT_EQ(WorldChildren<ExplosionFX>().size(), 2u);
    EXPECT_EQ(LayerCount(LAYER_FLATSYM), 2);
    const std::string log = LoggedText();
    EXPECT_NE(log.find("CreateExplosion fail: error open file: data/pfx/explosion/gone.exp"),
              std::string::npos);
    // The log does not name once.exp, so the second call did not even try to open the deleted
    // file.
    EXPECT_EQ(log.find("once.exp"), std::string::npos);
}

TEST(ExplosionNames, OnlyTheLastThreeLettersDecide)
{
    // The dot is not looked at and case does not matter, so "hullexp" counts as a composite and
    // "exp.efl" does not. Names shorter than three letters must give false without reading before
    // their start.
    const std::pair<const char*, bool> cases[] = {{"big.exp", true},  {"BIG.EXP", true}, {"hullexp", true},
                                                  {"exp.efl", false}, {"ex", false},     {"", false},
                                                  {"exp", true}};
    for (const auto& [name, composite] : cases)
        EXPECT_EQ(NamesCompositeExplosion(name), composite) << name;
}

// A hull of kind mesh with the given outer radius, and sub-meshes with theirs.
SceneObject* MakeHull(float radius, std::initializer_list<float> subRadii)
{
    auto* hull = new SceneObject();
    hull->SetKind(kSceneKindMesh);
    // No mesh file is loaded, so the bounds are set by hand. The single sub-sphere equals the
    // outer sphere, which lets a test expect explosions at exactly that radius.
    hull->GetBounds().outer.radius = radius;
    hull->GetBounds().subSpheres.push_back(BoundingSphere{radius, Vector3::kZero});
    for (float r : subRadii)
    {
        auto* sub = new SceneObject();
        sub->SetKind(kSceneKindMesh);
        sub->GetBounds().outer.radius = r;
        hull->AttachChild(sub, 1);
    }
    // The hull comes back unattached: the caller either holds it in a unique_ptr or attaches it to
    // the world.
    return hull;
}

TEST_F(ExplosionTest, ShareOutRoundsToEvenDropsSmallSharesAndDealsTheRestAtRandom)
{
    struct Case
    {
        float hull;
        float sub;
        int32_t count;
        int32_t total;
        int32_t hullAtLeast;
        int32_t subAtMost;
    };
    // Shares go by radius. For 112 and 16 with 4 explosions they are 4 * 112 / 128 = 3.5, rounded
    // to the even 4, and 0.5, rounded to the even 0. With 5 the hull gets 4.375, so 4, and the
    // bounds let the fifth fall on either mesh. Radii that add up to 0 give no proportion, so all
    // 3 are dealt at random and only the total is certain.
    const Case cases[] = {{112.0f, 16.0f, 4, 4, 4, 0},
                          {112.0f, 16.0f, 5, 5, 4, 1},
                          {80.0f, 48.0f, 10, 10, 6, 4},
                          {0.0f, 0.0f, 3, 3, 0, 3}};
    for (const Case& c : cases)
    {
        std::unique_ptr<SceneObject> hull(MakeHull(c.hull, {c.sub}));
        const std::vector<MeshExplosionFX::Share> shares = MeshExplosionFX::ShareOut(*hull, c.count);
        ASSERT_EQ(shares.size(), 2u);
        EXPECT_EQ(shares[0].count + shares[1].count, c.total) << c.hull << "/" << c.sub << " " << c.count;
        EXPECT_GE(shares[0].count, c.hullAtLeast);
        EXPECT_LE(shares[1].count, c.subAtMost);
    }
    // Here 6.25 and 3.75 round to 6 and 4, which already make 10. Nothing is left to deal at
    // random, so exact counts can be expected from two separate calls.
    std::unique_ptr<SceneObject> exact(MakeHull(80.0f, {48.0f}));
    EXPECT_EQ(MeshExplosionFX::ShareOut(*exact, 10)[0].count, 6);
    EXPECT_EQ(MeshExplosionFX::ShareOut(*exact, 10)[1].count, 4);
}

TEST_F(ExplosionTest, HullExplosionsCountAndSizeFollowTheHull)
{
    SceneObject* hull = MakeHull(10.0f, {});
    m_scene->GetWorld().AttachChild(hull, 1);
    auto* cover = new MeshExplosionFX();
    // A count of -1 takes the number from the hull's size and the time: 32 for radius 10 over 1 s.
    // The description file is missing, and the explosions are still made from default properties.
    EXPECT_EQ(cover->Start(hull, "missing.efl", -1, 1.0f, 0.0f, 1), 1);
    EXPECT_EQ(cover->GetParent(), hull);
    ASSERT_EQ(cover->GetChildren().size(), 32u);
    auto* first = dynamic_cast<ExplosionFX*>(cover->GetChildren().front());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsOwnedByParent());
    EXPECT_FLOAT_EQ(first->GetProperties().baseFlashSize, 1.0f);
    EXPECT_FLOAT_EQ(first->GetGlobalDelayLeft(), 0.0f);
    // Every flash sits on the sphere of the hull.
    for (const SceneObject* flash : cover->GetChildren())
        EXPECT_NEAR(flash->GetLocalTransform().position.Length(), 10.0f, 1e-3f);

    WritePfx("explosion/flame.efl", "[ExplosionFlashes]\nbaseFlashSize = 2\nflashSizeSpread = 1\n");
    SceneObject* big = MakeHull(30.0f, {});
    m_scene->GetWorld().AttachChild(big, 1);
    auto* flames = new MeshExplosionFX();
    EXPECT_EQ(flames->Start(big, "flame.efl", 3, 0.0f, -1.0f, 0), 1);
    ASSERT_GE(flames->GetChildren().size(), 3u);
    auto* flame = dynamic_cast<ExplosionFX*>(flames->GetChildren()[0]);
    ASSERT_NE(flame, nullptr);
    EXPECT_TRUE(flame->IsOwnedByParent());
    // Base size and spread grow by the same factor, here 5 for a hull of radius 30: 2 becomes 10
    // and 1 becomes 5. Scaling only one would change the look of the flames and not just their
    // size.
    EXPECT_FLOAT_EQ(flame->GetProperties().baseFlashSize, 10.0f);
    EXPECT_FLOAT_EQ(flame->GetProperties().flashSizeSpread, 5.0f);
    // Even explosions evenly over the time (0 or less is 1 s), odd ones at random within it.
    const std::vector<float> evenDelays = {0.0f, 2.0f / 3.0f};
    // Explosion i of 3 starts at i / 3 of the second, so explosion 0 at once and explosion 2 after
    // 2/3 s. Explosion 1 is odd and has a random delay, so it is left out.
    EXPECT_FLOAT_EQ(flame->GetGlobalDelayLeft(), evenDelays[0]);
    EXPECT_FLOAT_EQ(dynamic_cast<ExplosionFX*>(flames->GetChildren()[2])->GetGlobalDelayLeft(),
                    evenDelays[1]);
    // A count of 0 starts nothing and reports it with 0, unlike -1, which asks for a count from
    // the hull's size.
    EXPECT_EQ(flames->Start(big, "flame.efl", 0, 1.0f, 0.0f, 0), 0);
}

TEST_F(ExplosionTest, HullExplosionsOfAnExpNameAreCompositesUnderTheSubMeshes)
{
    WritePfx("explosion/a.efl", "[ExplosionFlashes]\n");
    // The composite has a single part, so the number of ExplosionFX objects found equals the
    // number of explosions asked for.
    WritePfx("explosion/hull.EXP", "[ExplosionFX]\nFX1 = a.efl\n");
    SceneObject* hull = MakeHull(10.0f, {});
    m_scene->GetWorld().AttachChild(hull, 1);
    auto* cover = new MeshExplosionFX();
    EXPECT_EQ(cover->Start(hull, "hull.EXP", 4, 2.0f, 0.0f, 1), 1);
    // The composites hang under the hull itself, translation only, owned by it.
    int32_t composites = 0;
    for (SceneObject* child : hull->GetChildren())
        if (auto* part = dynamic_cast<ExplosionFX*>(child))
        {
            ++composites;
            EXPECT_EQ(part->GetInheritanceMode(), 2);
            EXPECT_TRUE(part->IsOwnedByParent());
        }
    EXPECT_EQ(composites, 4);
    EXPECT_TRUE(cover->GetChildren().empty());
}

TEST_F(ExplosionTest, ExplosionScriptsReadTheirDefaultsAndAreCached)
{
    WritePfx("explosionscript/burn.esc",
             "[ExplosionScript]\nstart_exp_name = big.exp\nfire_time_lenght = 10\n"
             "fire_time_rand_time_add = 5\nfire_flame_efl_name = flame.efl\n");
    WritePfx("explosionscript/quick.esc", "[ExplosionScript]\nstart_exp_name = big.exp\n");
    // An object that was never read has other values than one read from a script lacking the same
    // keys: start_splinter_mesh_count is -1 here and 0 in quick, end_trash_mesh_fire_lenght is 1
    // here and -1 there. Init therefore also writes the fields whose keys are absent.
    CarcassExplosionParams never;
    EXPECT_FALSE(never.HasFirePhase());
    EXPECT_EQ(never.start_splinter_mesh_count, -1);
    EXPECT_FLOAT_EQ(never.end_trash_mesh_fire_lenght, 1.0f);

    CarcassExplosionParams quick;
    ASSERT_TRUE(quick.Init("quick.esc"));
    EXPECT_FALSE(quick.HasFirePhase());
    EXPECT_EQ(quick.start_splinter_mesh_count, 0);
    EXPECT_EQ(quick.fire_flame_count, 0);
    EXPECT_FLOAT_EQ(quick.end_splinter_max_life_time, -1.0f);
    EXPECT_FLOAT_EQ(quick.end_trash_mesh_fire_lenght, -1.0f);
    EXPECT_FLOAT_EQ(quick.end_trash_mesh_fire_rand_time_add, 1.0f);

    CarcassExplosionParams burn;
    ASSERT_TRUE(burn.Init("burn.esc"));
    EXPECT_TRUE(burn.HasFirePhase());
    EXPECT_FLOAT_EQ(burn.fire_time_lenght, 10.0f);
    EXPECT_FLOAT_EQ(burn.fire_time_rand_time_add, 5.0f);
    // Deleting the script proves that the next Init of the same name is served from the cache.
    std::filesystem::remove(m_folder.Path() / "data" / "pfx" / "explosionscript" / "burn.esc");
    CarcassExplosionParams second;
    ASSERT_TRUE(second.Init("burn.esc"));
    EXPECT_STREQ(second.fire_flame_efl_name.c_str(), "flame.efl");

    CarcassExplosionParams missing;
    EXPECT_FALSE(missing.Init("none.esc"));
    EXPECT_FALSE(missing.HasFirePhase());
    EXPECT_NE(LoggedText().find("CarcassExplosionParams init fail: error open file: "
                                "data/pfx/explosionscript/none.esc"),
              std::string::npos);
}

TEST_F(ExplosionTest, CountsFromDescriptionsAreCutToWhatAHullCanShow)
{
    // Each flame and each debris piece is an object of its own: a damaged script or a burning time
    // of ages would otherwise make millions of them.
    WritePfx("explosionscript/flood.esc", "[ExplosionScript]\nstart_splinter_max_trow_count = 2000000000\n"
                                          "end_splinter_max_trow_count = 300\nfire_flame_count = -1\n");
    CarcassExplosionParams flood;
    ASSERT_TRUE(flood.Init("flood.esc"));
    EXPECT_EQ(flood.start_splinter_max_trow_count, 256);
    EXPECT_EQ(flood.end_splinter_max_trow_count, 256);
    EXPECT_EQ(flood.fire_flame_count, -1) << "a count from the hull's size stays";

    struct Case
    {
        int32_t count;
        float time;
        size_t flames;
    } cases[] = {{100000, 1.0f, 256}, {-1, 1.0e30f, 256}, {-1, 1.0f, 32}, {256, 1.0f, 256}};
    // The first case cuts a count given outright, the second a count that grows with the burning
    // time. The last two show that 32 passes unchanged and that 256 itself is still allowed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " over " << c.time << " s");
        SceneObject* hull = MakeHull(10.0f, {});
        m_scene->GetWorld().AttachChild(hull, 1);
        auto* cover = new MeshExplosionFX();
        EXPECT_EQ(cover->Start(hull, "missing.efl", c.count, c.time, 0.0f, 1), 1);
        EXPECT_EQ(cover->GetChildren().size(), c.flames);
    }
    // The number asked for is logged in the short form of printf's %g: 2000000000 appears as
    // 2e+09, while 100000 still fits in six digits and is written out.
    const std::string log = LoggedText();
    EXPECT_NE(log.find("start_splinter_max_trow_count: 2e+09 records asked for, 256 made\n"),
              std::string::npos);
    EXPECT_NE(log.find("MeshExplosionFX flames: 100000 records asked for, 256 made\n"), std::string::npos);
}

TEST_F(ExplosionTest, FlashCreationCullsByItsRadiusAndDimsWithDistance)
{
    WritePfx("FlashFX/none.flsh", "[FLASHFX]\nvisibleRadius = -1\n");
    WritePfx("FlashFX/zero.flsh", "[FLASHFX]\nvisibleRadius = 0\n");
    // The camera looks along +z: a point behind it is out of the view.
    const Vector3 behind(0.0f, 0.0f, -50.0f);
    struct Case
    {
        const char* name;
        float radius;
        int32_t result;
    };
    // A negative radius, in the call or in the file, switches culling off. Otherwise the radius
    // must reach the view from a point 50 behind the camera: 0 and 5 fall short, 60 reaches it.
    const Case cases[] = {{"zero.flsh", -1.0f, 1},
                          {"none.flsh", 0.0f, 1},
                          {"zero.flsh", 0.0f, 0},
                          {"zero.flsh", 5.0f, 0},
                          {"zero.flsh", 60.0f, 1}};
    // Running total of flashes made so far. Comparing the layer with it after each case also shows
    // that a culled flash leaves nothing behind in the layer.
    int32_t made = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateFlashFX(c.name, c.radius, behind), c.result) << c.name << " " << c.radius;
        made += c.result;
        EXPECT_EQ(LayerCount(LAYER_FLATSYM), made);
    }
}

TEST_F(ExplosionTest, FlashCreationDimsBeyondTheMaximumDistance)
{
    WritePfx("FlashFX/far.flsh",
             "[FLASHFX]\nvisibleRadius = -1\nmaxDistance = 10\nstartColor = 255 255 255 255\n");
    ASSERT_EQ(CreateFlashFX("far.flsh", -1.0f, Vector3(0.0f, 0.0f, 30.0f)), 1);
    FlashFX* flash = nullptr;
    // CreateFlashFX returns only success or failure, so the flash is fetched from its layer. It is
    // the only one there, so the last link visited is the right one.
    for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(LAYER_FLATSYM)->GetFirstLink();
         link != nullptr; link = link->next)
        flash = dynamic_cast<FlashFX*>(link->item);
    ASSERT_NE(flash, nullptr);
    // Three times the distance: a third of the way from opaque black to white.
    flash->Update(0.01f);
    EXPECT_EQ(flash->GetCornerColor(0, 0),
              Color(0.0f, 0.0f, 0.0f, 1.0f).LerpToARGB(Color(1, 1, 1, 1), 1.0f / 3.0f));
}

TEST_F(ExplosionTest, ParticleSystemCreationHangsUnderTheWorldWithoutAParent)
{
    WritePfx("particlesystem/p.pst", "[ParticleSystem]\n");
    EXPECT_EQ(CreateParticleSystem("none.pst", Vector3::kZero, Vector3(0.0f, 0.0f, 1.0f), nullptr, 2),
              nullptr);
    ParticleSystem2* system =
        CreateParticleSystem("p.pst", Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, -4.0f), nullptr, 2);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetParent(), &m_scene->GetWorld());
    EXPECT_EQ(system->GetInheritanceMode(), 1);
    Vector3 axis(0.0f, 0.0f, 1.0f);
    system->GetLocalTransform().rotation.Rotate(axis);
    EXPECT_NEAR(axis.z, -1.0f, 1e-5f);
}
} // namespace
