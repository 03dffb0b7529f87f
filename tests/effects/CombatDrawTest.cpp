/*
 * Plays explosions, flames, shots, beams and dust for a few fixed ticks over the golden scene and
 * draws one frame. Some tests compare that frame with a golden image, others ask only that the
 * effect starts and can be drawn. The pictures repeat because the random seed is fixed and game
 * time comes from a clock that Run moves in step with the layers.
 */
#include "core/Rand.h"
#include "core/TimeManager.h"
#include "effects/CompositeExplosion.h"
#include "effects/DustFX.h"
#include "effects/EffectCreation.h"
#include "effects/ExplosionFX.h"
#include "effects/MeshExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ProjectileManager.h"
#include "effects/RayFX.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "ships/ModulePoint.h"
#include "ships/hulls/SpaceCarcass.h"
#include "tests/effects/EffectsGoldenTest.h"

#include <stdexcept>

namespace
{
// The same step as the rate of 30 given to the TimeManager in SetUp.
constexpr float kCombatTick = 1.0f / 30.0f;

// The explosions, shots, beams and dust of the demo data over the golden scene, the effects'
// descriptions read from the built DATA tree.
class CombatDrawTest : public EffectsGoldenTest
{
protected:
    void SetUp() override
    {
        // Comes first because it creates the root that the clock is put into below.
        EffectsGoldenTest::SetUp();
        // The caches are static and outlast a test, so they are emptied to have the descriptions
        // read again from this test's own folder.
        ExplosionFXProperties::Cache().Clear();
        ExplosionDescription::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
        // The same seed before each test makes the random parts of the effects repeat, without
        // which no golden image could match.
        SeedRand(4321);
        // The particle layer steps by game time: a clock the test moves one tick at a time.
        g_Root->Set(std::make_unique<TimeManager>([this] { return m_clock; }))->Init(30.0f);
    }
    void TearDown() override
    {
        // The member itself is destroyed only after TearDown, when the engine and root are gone,
        // so the manager is released here while they still exist.
        m_projectiles.reset();
        EffectsGoldenTest::TearDown();
    }
    // The first mesh in the world, which is the hull attached by the base SetUp. A reference
    // cannot report a miss, so a missing hull throws and fails the test.
    MeshObject& Hull()
    {
        for (SceneObject* object : m_scene->GetWorld().GetChildren())
            if (auto* mesh = dynamic_cast<MeshObject*>(object))
                return *mesh;
        throw std::runtime_error("no hull");
    }
    // Ticks of the clock and the layers.
    void Run(int ticks)
    {
        LayerManager* layers = Root::Find<LayerManager>();
        for (int i = 0; i < ticks; ++i)
        {
            // The extra 1e-5 keeps rounding from leaving the clock just short of a tick. Over ten
            // ticks it adds up to 0.0001 s, far too little for an additional one.
            m_clock += 1.0 / 30.0 + 1e-5;
            // The time has to move before the layers update, since the particle layer reads it.
            Root::Find<TimeManager>()->Update();
            layers->UpdatePass1(kCombatTick);
            layers->UpdatePass2(kCombatTick);
            layers->UpdatePass3(kCombatTick);
        }
    }

    std::unique_ptr<ProjectileManager> m_projectiles;
    double m_clock = 0.0;
};

TEST_F(CombatDrawTest, FlashBurstMidLife)
{
    ExplosionFXProperties fire;
    ASSERT_TRUE(fire.Init("small_flash.efl"));
    auto* burst = new ExplosionFX();
    burst->SetPosition({0.0f, 1.2f, 0.0f});
    m_scene->GetWorld().AttachChild(burst, 1);
    burst->Init(fire);
    // Six ticks are 0.2 s of the burst's life.
    Run(6);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("explosion_flash_burst"));
}

TEST_F(CombatDrawTest, CompositeExplosionWithItsFlatRing)
{
    ASSERT_EQ(CreateExplosion("asteroid.exp", {0.0f, 0.8f, 1.0f}, nullptr, 1, 0.0f, 0), 1);
    // After 0.3 s the frame is drawn but not compared.
    Run(9);
    RenderFrame();
}

TEST_F(CombatDrawTest, HullCoveredWithFlames)
{
    auto* flames = new MeshExplosionFX();
    ASSERT_EQ(flames->Start(&Hull(), "hull_flame.efl", 14, 0.3f, -1.0f, 1), 1);
    Run(10);
    RenderFrame();
    EXPECT_TRUE(FrameMatches("explosion_hull_flames"));
}

TEST_F(CombatDrawTest, ShotsOfEveryKindInFlightAndALaserOnARock)
{
    LayerManager* layers = Root::Find<LayerManager>();
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers->CreateLayer(id, nullptr, nullptr, false, false, false);
    auto* rock = new SpaceCarcass();
    rock->SetName("rock");
    rock->SetMeshName("asteroid_a");
    rock->SetMaxHitPoints(100000.0f);
    rock->SetMass(10.0f);
    ASSERT_TRUE(rock->Init());
    rock->SetPosition({2.5f, 1.5f, 6.0f}, true);

    m_projectiles = std::make_unique<ProjectileManager>();
    ASSERT_EQ(m_projectiles->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx"), 1);
    ModulePoint gun;
    // The fourth shot has no speed and is the laser. From (-1, 1.5, 0), 3.5 times its direction
    // leads to (2.5, 1.5, 5.95), almost the centre of the rock at (2.5, 1.5, 6) and well within
    // its range of 30.
    const struct
    {
        int32_t kind;
        Vector3 from;
        Vector3 direction;
        float speed;
        float range;
    } shots[] = {{1, {-3.0f, 0.2f, -2.0f}, {0.3f, 0.1f, 1.0f}, 30.0f, 60.0f},
                 {2, {-2.0f, 2.5f, -2.0f}, {0.5f, -0.1f, 1.0f}, 20.0f, 60.0f},
                 {3, {2.5f, -0.5f, -1.0f}, {-0.6f, 0.2f, 1.0f}, 12.0f, 60.0f},
                 {4, {-1.0f, 1.5f, 0.0f}, {1.0f, 0.0f, 1.7f}, 0.0f, 30.0f}};
    for (const auto& shot : shots)
    {
        gun.Set(nullptr, shot.from, Quaternion());
        // The directions in the table are not of unit length, so they are normalized here.
        ASSERT_EQ(m_projectiles->CreateProjectile(gun, shot.direction.GetNormalized(), 1, 1.0f, shot.kind, 0,
                                                  shot.speed, shot.range, UniqID()),
                  1);
    }
    for (int i = 0; i < 6; ++i)
    {
        // Recorded before anything moves, so that the previous transforms are those of the tick
        // before. The projectile manager is updated by hand because Run moves only the clock and
        // the layers.
        m_scene->RecordPreviousTransforms();
        m_projectiles->Update(kCombatTick);
        Run(1);
    }
    RenderFrame();
    // In 0.2 s the fastest shot covers 30 * 0.2 = 6 of its 60 units, so none has run out of range.
    EXPECT_EQ(m_projectiles->GetCount(), 4);
}

TEST_F(CombatDrawTest, TwoLayerRayBeam)
{
    ASSERT_EQ(LoadRayFx("test.rfx", nullptr, {-3.0f, 0.5f, 0.0f}, {3.0f, 1.5f, 2.0f}), 1);
    Run(5);
    RenderFrame();
}

TEST_F(CombatDrawTest, NebulaFadesNearAndFar)
{
    DustFX* nebula = LoadDustFX("nebula_a");
    ASSERT_NE(nebula, nullptr);
    // The camera sits inside the near end of the cloud, which reaches far beyond the fade range.
    nebula->SetPosition({0.0f, 0.0f, 60.0f});
    RenderFrame();
    EXPECT_TRUE(FrameMatches("dust_nebula_a"));
    // Cells of 256 / 3 pixels on a 256-pixel sheet.
    DustFX* cloud = CreateDustFX("dust", 3, 10, {4.0f, 4.0f, 4.0f}, 1);
    ASSERT_NE(cloud->GetTexture(), nullptr);
    // 256 / 3 is 85.33, and the cell is cut to whole pixels.
    EXPECT_FLOAT_EQ(dynamic_cast<SymbolTexture*>(cloud->GetTexture())->GetCellWidth(0), 85.0f);
    delete cloud;
}
} // namespace
