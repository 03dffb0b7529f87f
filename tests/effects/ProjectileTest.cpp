/*
 * Fires projectiles of several kinds through a manager and follows them over fixed time steps
 * until they hit, expire or lose their gun. Each test writes its own configuration, which
 * Configure loads into descriptor arrays shared by the whole process, then fires from one gun
 * point and calls Update to move the shots. Keys number descriptors from 1, while Fire takes an
 * index from 0. The manager deletes finished projectiles during Update, so a pointer from GetFirst
 * holds only while its shot is alive.
 */
#include "effects/Projectile.h"
#include "effects/ExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ProjectileManager.h"
#include "engine/Camera.h"
#include "engine/RootScene.h"
#include "ships/HullFixture.h"
#include "ships/ModulePoint.h"

#include <memory>
#include <string>

namespace
{
// Seconds for each update. A shot of speed 10 therefore moves 1 unit an update, which the
// distances and update counts below rely on.
constexpr float kStep = 0.1f;

// Hulls in a scene, a projectile manager over the configuration written by each test, and a gun
// point in the world at the origin firing along +z.
class ProjectileTest : public HullFixture
{
protected:
    void SetUp() override
    {
        HullFixture::SetUp();
        // An ASSERT that fails inside the base SetUp only returns from that function, so the
        // failure has to be asked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        m_scene = new RootScene();
        m_scene->GetCamera()->SetPosition(Vector3(0.0f, 0.0f, -20.0f));
        std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / "particlesystem");
        std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / "explosion");
        m_folder.WriteFile("data/pfx/particlesystem/bolt.pst", "[ParticleSystem]\n");
        m_folder.WriteFile("data/pfx/explosion/hit.efl", "[ExplosionFlashes]\n");
        // The caches are keyed by name and outlive a test. Clearing them makes this test read the
        // files it has just written, not entries from an earlier folder.
        ExplosionFXProperties::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
    }
    void TearDown() override
    {
        // The manager goes first because its projectiles can still hold objects that live in the
        // scene.
        m_manager.reset();
        delete m_scene;
        ExplosionFXProperties::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
        HullFixture::TearDown();
    }
    // Writes "data/pfx/projectiles.sfx" with the lines and sets the manager up with it.
    void Configure(const std::string& lines)
    {
        m_folder.WriteFile("data/pfx/projectiles.sfx", "[PROJECTILE_SFX_CFG]\n" + lines);
        m_manager = std::make_unique<ProjectileManager>();
        // The texture and coordinate files do not exist. Init logs that and still returns 1, so
        // the tests run without graphics data.
        ASSERT_EQ(m_manager->Init("none.dds", "none.tuv", "projectiles.sfx"), 1);
    }
    int32_t Fire(int32_t kind, int32_t index, float speed, float range, UniqID owner = UniqID())
    {
        // The 50 is the damage of one hit. A default UniqID means that the shot has no owner to
        // spare.
        return m_manager->CreateProjectile(m_gun, Vector3(0.0f, 0.0f, 1.0f), 1, 50.0f, kind, index, speed,
                                           range, owner);
    }
    void Update(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_manager->Update(kStep);
    }

    RootScene* m_scene = nullptr;
    std::unique_ptr<ProjectileManager> m_manager;
    ModulePoint m_gun;
};

TEST_F(ProjectileTest, ConfigurationFillsTheFamiliesAndFallsBackToTheFirstDescriptor)
{
    Configure("TracerSFXCount = 3\nBigGunSFXCount = 0\nTracerSFX_1_Width = 7\nTracerSFX_2_Width = 8\n"
              "TracerSFX_1_FireSFX = hit.efl\nTracerSFX_1_Color = 128 255 0 0\nLaserSFX_1_LifeTime = 3\n");
    EXPECT_EQ(ProjectileSFXArray<TracerSFX>::Instance().GetCount(), 3);
    // A count below 1 still gives the family its first descriptor.
    EXPECT_EQ(ProjectileSFXArray<BigGunSFX>::Instance().GetCount(), 1);
    // Index 5 is past the three descriptors, so the first one answers: width 7, not the 8 of the
    // second. Its colour is written as alpha, red, green, blue, and 128 255 0 0 becomes
    // 0x80FF0000.
    const auto fallback = ProjectileSFXArray<TracerSFX>::Instance().Get(5);
    EXPECT_FLOAT_EQ(fallback->width, 7.0f);
    EXPECT_EQ(fallback->color, 0x80FF0000u);
    // Effect names are upper-cased, and still recognised by their extension.
    EXPECT_STREQ(fallback->fireSFX.c_str(), "HIT.EFL");
    const auto laser = ProjectileSFXArray<LaserSFX>::Instance().Get(0);
    // No GlowLifeTime was written for this laser, so the glow takes over the LifeTime of 3.
    EXPECT_FLOAT_EQ(laser->glowLifeTime, 3.0f);

    ASSERT_EQ(Fire(1, 5, 10.0f, 100.0f), 1);
    EXPECT_FLOAT_EQ(static_cast<const TracerSFX&>(m_manager->GetFirst()->GetDescriptor()).width, 7.0f);
    int32_t bursts = 0;
    // Firing starts the descriptor's fire effect as a child of the world, and one shot must start
    // exactly one.
    for (SceneObject* child : m_scene->GetWorld().GetChildren())
        bursts += dynamic_cast<ExplosionFX*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(bursts, 1);
    // An unknown kind creates nothing, so the count stays at the one tracer.
    EXPECT_EQ(Fire(9, 0, 10.0f, 100.0f), 0);
    EXPECT_EQ(m_manager->GetCount(), 1);
    EXPECT_EQ(ProjectileManager::GetCurrent(), m_manager.get());
    m_manager.reset();
    EXPECT_EQ(ProjectileManager::GetCurrent(), nullptr);

    ProjectileManager other;
    // The descriptors belong to no manager: the three tracers survive the deletion of the one that
    // read them, and a failed read does not disturb them.
    EXPECT_EQ(other.ReadSFXConfiguration("gone.sfx"), 0);
    EXPECT_EQ(ProjectileSFXArray<TracerSFX>::Instance().GetCount(), 3);
    const std::string log = LoggedText();
    EXPECT_NE(
        log.find("ProjectileManager::Init: error load SFX plain_texture and coods (none.dds, none.tuv)"),
        std::string::npos);
    EXPECT_NE(log.find("ProjectileManager::ReadSFXConfiguration fail: error open file: data/pfx/gone.sfx"),
              std::string::npos);
}

TEST_F(ProjectileTest, AFamilyHoldsNoMoreDescriptorsThanAWeaponCanName)
{
    Configure("LaserSFXCount = 100000\nTracerSFXCount = 256\nLaserSFX_256_Width = 4\n");
    EXPECT_EQ(ProjectileSFXArray<LaserSFX>::Instance().GetCount(), 256);
    EXPECT_EQ(ProjectileSFXArray<TracerSFX>::Instance().GetCount(), 256);
    // Index 255 is the last one and is read from the key numbered 256.
    EXPECT_FLOAT_EQ(ProjectileSFXArray<LaserSFX>::Instance().Get(255)->width, 4.0f);
    EXPECT_NE(
        LoggedText().find("(WARN) ProjectileManager LaserSFXCount: 100000 records asked for, 256 made\n"),
        std::string::npos);
}

TEST_F(ProjectileTest, FireSoundsOfOneGunPointKeepTheirPeriod)
{
    Configure("TracerSFXCount = 2\nTracerSFX_1_PlaySoundPeriod = 0.5\nTracerSFX_2_PlaySoundPeriod = 0\n");
    struct Case
    {
        int32_t index;
        float lastBefore;
        float lastAfter;
    };
    // The game clock stands at 0: a sound plays (and its time is kept) only when 0 - last > period.
    const Case cases[] = {{0, -1.0f, 0.0f}, {0, -0.2f, -0.2f}, {1, -0.1f, 0.0f}, {1, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        m_gun.lastFireSoundTime = c.lastBefore;
        Fire(1, c.index, 10.0f, 100.0f);
        EXPECT_FLOAT_EQ(m_gun.lastFireSoundTime, c.lastAfter) << c.index << " " << c.lastBefore;
    }
}

TEST_F(ProjectileTest, ContinuousTracerShowsOnlyOnceItHasFlownItsLength)
{
    Configure("TracerSFX_1_ShowTime = 0\nTracerSFX_1_Lenght = 3\n");
    ASSERT_EQ(Fire(1, 0, 10.0f, 100.0f), 1);
    const Projectile& tracer = *m_manager->GetFirst();
    // Two updates fly 2 units, short of the length 3; four fly 4 and pass it.
    Update(2);
    EXPECT_FALSE(tracer.IsVisible());
    Update(2);
    EXPECT_TRUE(tracer.IsVisible());
    // At its range it stops and is deleted.
    Update(97);
    EXPECT_EQ(m_manager->GetCount(), 0);
}

TEST_F(ProjectileTest, ShotsHitTheFirstHullButNeverTheirOwner)
{
    Configure("");
    BaseCarcass* owner = Make(Vector3(0.0f, 0.0f, 0.0f));
    BaseCarcass* target = Make(Vector3(0.0f, 0.0f, 10.0f));
    // The shot starts inside its owner's hull and covers 5 units an update, so the second one
    // reaches the target. Without the owner's id the first hull met would be the owner's.
    ASSERT_EQ(Fire(0, 0, 50.0f, 100.0f, owner->GetUniqID()), 1);
    Update(2);
    EXPECT_EQ(m_manager->GetCount(), 0);
    EXPECT_FLOAT_EQ(owner->GetHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(target->GetHitPoints(), 50.0f);
}

TEST_F(ProjectileTest, BigGunShellStopsAtAHitAndFadesItsTail)
{
    Configure("BigGunSFX_1_TailLifeTime = 1\n");
    BaseCarcass* target = Make(Vector3(0.0f, 0.0f, 4.5f));
    ASSERT_EQ(Fire(2, 0, 20.0f, 100.0f), 1);
    auto* shell = static_cast<BigGunProjectile*>(m_manager->GetFirst());
    // The shell moves 2 units an update, and the hull's near side is at 4.5 - 1 = 3.5. The second
    // step, from 2 to 4, crosses it, and the shell is put at the point of the hit, not at the end
    // of the step.
    Update(2);
    EXPECT_FALSE(shell->IsActive());
    EXPECT_FALSE(shell->IsMoving());
    EXPECT_FLOAT_EQ(target->GetHitPoints(), 50.0f);
    EXPECT_NEAR(shell->GetPosition().z, 3.5f, 0.05f);
    // Alive, its tail fading, until TailLifeTime after the shot.
    Update(7);
    EXPECT_EQ(m_manager->GetCount(), 1);
    // Nine updates have passed since the shot, so the phase is 0.9 / 1. It counts from the shot,
    // not from the hit; eleven updates pass the life time and the shell is deleted.
    EXPECT_NEAR(shell->GetTailPhase(), 0.9f, 1e-4f);
    Update(2);
    EXPECT_EQ(m_manager->GetCount(), 0);
}

TEST_F(ProjectileTest, PlasmaBoltCarriesItsSystemWithABackwardTrail)
{
    Configure("PlasmaSFXCount = 2\nPlasmaSFX_1_ParticleSystem = bolt.pst\nPlasmaSFX_1_TailParticleSystem = "
              "bolt.pst\n"
              "PlasmaSFX_2_ParticleSystem = bolt.pst\n");
    ASSERT_EQ(Fire(3, 1, 10.0f, 100.0f), 1);
    EXPECT_EQ(static_cast<PlasmaProjectile*>(m_manager->GetFirst())->GetSystem()->GetChildren().size(), 1u);
    ASSERT_EQ(Fire(3, 0, 10.0f, 100.0f), 1);
    // GetFirst has to give the newest shot here, since the bolt fired before it has no tail system
    // configured.
    auto* bolt = static_cast<PlasmaProjectile*>(m_manager->GetFirst());
    ParticleSystem2* system = bolt->GetSystem();
    ParticleSystem2* trail = nullptr;
    for (SceneObject* child : system->GetChildren())
        if (auto* childSystem = dynamic_cast<ParticleSystem2*>(child))
            trail = childSystem;
    ASSERT_NE(trail, nullptr);
    Vector3 axis(0.0f, 0.0f, 1.0f);
    // Rotate changes the vector in place. Forward turning into -1 on z means that the trail faces
    // back along the flight.
    trail->GetLocalTransform().rotation.Rotate(axis);
    EXPECT_NEAR(axis.z, -1.0f, 1e-5f);
    Update();
    EXPECT_NEAR(system->GetLocalTransform().position.z, 1.0f, 1e-4f);
    // The scene may delete the system first: the bolt forgets it.
    delete system;
    EXPECT_EQ(bolt->GetSystem(), nullptr);
    Update();
    // Index 5 falls back to the first descriptor. The manager is then destroyed with bolts still
    // flying, one of which has already lost its system.
    ASSERT_EQ(Fire(3, 5, 10.0f, 100.0f), 1);
    m_manager.reset();
}

TEST_F(ProjectileTest, LaserDealsItsDamageOnceThenOnePercentAndEndsAtTheHit)
{
    Configure("LaserSFX_1_LifeTime = 1\nLaserSFX_1_GlowLifeTime = 0.5\n");
    BaseCarcass* target = Make(Vector3(0.0f, 0.0f, 20.0f));
    target->SetMaxHitPoints(1000.0f);
    target->SetHitPoints(1000.0f);
    ASSERT_EQ(Fire(4, 0, 0.0f, 50.0f), 1);
    auto* laser = static_cast<LaserProjectile*>(m_manager->GetFirst());
    // Until the first update has looked for a hit, the beam is drawn over its full range. After
    // it, the beam ends on the hull's near side, 20 - 1 = 19.
    EXPECT_NEAR(laser->GetVisibleEnd().z, 50.0f, 1e-4f);
    Update();
    EXPECT_FLOAT_EQ(target->GetHitPoints(), 950.0f);
    EXPECT_NEAR(laser->GetVisibleEnd().z, 19.0f, 0.05f);
    Update(3);
    // One percent of 50 is 0.5 an update, so three updates take 1.5 from 950.
    EXPECT_NEAR(target->GetHitPoints(), 948.5f, 1e-3f);
    // The beam lives for its life time and its glow's.
    Update(6);
    // Ten updates, about 1 second, leave the beam alive, and two more end it. That is before 1 +
    // 0.5 = 1.5 seconds, so the two life times run side by side, not one after the other.
    EXPECT_EQ(m_manager->GetCount(), 1);
    Update(2);
    EXPECT_EQ(m_manager->GetCount(), 0);
}

TEST_F(ProjectileTest, LaserDrawsItsRangeWithoutAHitAndDiesWithItsGun)
{
    Configure("LaserSFX_1_LifeTime = 10\n");
    auto* gun = new SceneObject();
    gun->SetPosition(Vector3(5.0f, 0.0f, 0.0f));
    m_scene->GetWorld().AttachChild(gun, 1);
    // The point sits 1 above a gun at x = 5, so the beam must run from there to (5, 1, 30).
    m_gun.Set(gun, Vector3(0.0f, 1.0f, 0.0f), Quaternion());
    ASSERT_EQ(Fire(4, 0, 0.0f, 30.0f), 1);
    auto* laser = static_cast<LaserProjectile*>(m_manager->GetFirst());
    Update();
    EXPECT_NEAR(laser->GetVisibleEnd().x, 5.0f, 1e-4f);
    EXPECT_NEAR(laser->GetVisibleEnd().y, 1.0f, 1e-4f);
    EXPECT_NEAR(laser->GetVisibleEnd().z, 30.0f, 1e-4f);
    // The life time of 10 seconds is far from over, so it is the loss of the gun that removes the
    // beam at the next update.
    delete gun;
    Update();
    EXPECT_EQ(m_manager->GetCount(), 0);
}

TEST(ProjectileWidth, GrowsWithDepthUpToFourTimes)
{
    // The widths fit a factor of 1 + 0.08 * depth, held between 0 and 4. Depth 10 gives 2 * 1.8 =
    // 3.6; depth 100 would give 9 and is cut to 4, so 8; depth -20 would give -0.6 and becomes 0.
    const std::pair<float, float> cases[] = {{0.0f, 2.0f}, {10.0f, 3.6f}, {100.0f, 8.0f}, {-20.0f, 0.0f}};
    for (const auto& [depth, width] : cases)
        EXPECT_NEAR(ScaleWidthByDepth(2.0f, depth), width, 1e-5f) << depth;
}
} // namespace
