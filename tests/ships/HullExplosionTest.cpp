/*
 * Destroys hulls that name an explosion script or a plain explosion and counts the effect objects
 * this leaves in the scene. SetUp builds on HullFixture, adds a scene and writes small effect
 * files that name one another: a script names an explosion, which names a flash. Hulls then take
 * their script through MakeScripted and are destroyed, hit, or saved and loaded. The results are
 * read from the scene tree, under the world node for free explosions and under the hull's mesh for
 * those that ride on it. The description caches outlive a test, so they are emptied at both ends.
 */
#include "core/MemoryStream.h"
#include "effects/CarcassExplosionParams.h"
#include "effects/CompositeExplosion.h"
#include "effects/ExplosionFX.h"
#include "effects/MeshExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "ships/HullFixture.h"

#include <filesystem>
#include <string>

namespace
{
// Hulls in a scene with the effect descriptions their destruction and scripts name.
class HullExplosionTest : public HullFixture
{
protected:
    void SetUp() override
    {
        HullFixture::SetUp();
        // A fatal assertion inside HullFixture::SetUp returns from that function alone, so it is
        // checked again here before the scene is built on a half-made root.
        ASSERT_FALSE(HasFatalFailure());
        m_scene = new RootScene();
        ClearCaches();
        for (const char* folder : {"explosion", "explosionscript", "particlesystem"})
            std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / folder);
        m_folder.WriteFile("data/pfx/explosion/flame.efl", "[ExplosionFlashes]\nflashCount = 2\n");
        // One boom.exp holds a single part, flame.efl, so each explosion made from it adds exactly
        // one to the counts below.
        m_folder.WriteFile("data/pfx/explosion/boom.exp", "[ExplosionFX]\nFX1 = flame.efl\n");
        m_folder.WriteFile("data/pfx/particlesystem/smoke.pst", "[ParticleSystem]\n");
        m_folder.WriteFile("data/pfx/particlesystem/heavy_damage.pst", "[ParticleSystem]\n");
        // With a random addition of 0 the fire time is exactly 2, which the burning test relies on
        // when it counts ticks.
        m_folder.WriteFile(
            "data/pfx/explosionscript/burn.esc",
            "[ExplosionScript]\nstart_exp_name = boom.exp\nfire_time_lenght = 2\n"
            "fire_time_rand_time_add = 0\nfire_flame_efl_name = flame.efl\nfire_flame_count = 3\n"
            "end_exp_name = boom.exp\n");
        // Without the fire keys the script has a start explosion and no fire phase.
        m_folder.WriteFile("data/pfx/explosionscript/quick.esc",
                           "[ExplosionScript]\nstart_exp_name = boom.exp\n");
    }
    void TearDown() override
    {
        // The scene goes first, while the engine and root still stand; HullFixture::TearDown
        // releases both.
        delete m_scene;
        ClearCaches();
        HullFixture::TearDown();
    }
    static void ClearCaches()
    {
        ExplosionFXProperties::Cache().Clear();
        ExplosionDescription::Cache().Clear();
        CarcassExplosionParams::Cache().Clear();
        ParticleSystem2Properties::Cache().Clear();
    }
    // Make calls Init itself, so a hull with a script is put together here, with the script named
    // before Init. The hull is not placed anywhere. EXPECT is used because ASSERT cannot return
    // from a function with a result.
    SpaceCarcass* MakeScripted(const char* script)
    {
        auto* hull = new SpaceCarcass();
        hull->SetName("rock");
        hull->SetMeshName("rock");
        hull->SetMaxHitPoints(100.0f);
        hull->SetMass(10.0f);
        hull->SetExplosionScript(script);
        EXPECT_TRUE(hull->Init());
        return hull;
    }
    // The explosion parts under the world node.
    int32_t WorldExplosions() const
    {
        // Direct children of the world node are counted, so an explosion riding on a hull's mesh
        // is left out.
        int32_t count = 0;
        for (SceneObject* child : m_scene->GetWorld().GetChildren())
            count += dynamic_cast<ExplosionFX*>(child) != nullptr ? 1 : 0;
        return count;
    }

    RootScene* m_scene = nullptr;
};

TEST_F(HullExplosionTest, ScriptWithoutFirePhaseEndsTheHullAfterItsStartExplosion)
{
    SpaceCarcass* hull = MakeScripted("quick");
    // The answer is 1 because a script took over the destruction, even though the hull is already
    // dead when Destroy returns.
    EXPECT_EQ(hull->Destroy(), 1);
    EXPECT_TRUE(hull->IsDead());
    EXPECT_EQ(WorldExplosions(), 1);
    // The name was given without an extension; the hull reports it with ".esc" added.
    EXPECT_STREQ(hull->GetExplosionParamsName().c_str(), "quick.esc");

    // A plain explosion name makes that explosion; a script that does not load ends the hull bare.
    SpaceCarcass* plain = MakeScripted("BOOM.exp");
    // The name's case differs from the file boom.exp, and the count rising from 1 to 2 shows that
    // it is found all the same.
    EXPECT_EQ(plain->Destroy(), 0);
    EXPECT_EQ(WorldExplosions(), 2);
    SpaceCarcass* missing = MakeScripted("none");
    EXPECT_EQ(missing->Destroy(), 0);
    EXPECT_TRUE(missing->IsDead());
    // A script without a file still leaves a parameter object on the hull, one with no fire phase.
    ASSERT_NE(missing->GetExplosionParams(), nullptr);
    EXPECT_FALSE(missing->GetExplosionParams()->HasFirePhase());
}

TEST_F(HullExplosionTest, BurningHullSavedInItsFirePhaseBurnsOnWhenLoaded)
{
    SpaceCarcass* hull = MakeScripted("burn");
    EXPECT_EQ(hull->Destroy(), 1);
    EXPECT_TRUE(hull->IsDying());
    EXPECT_FALSE(hull->IsDead());
    EXPECT_FLOAT_EQ(hull->GetDyingTime(), 2.0f);
    // The start explosion rides on the hull, and the flames cover it.
    int32_t onMesh = 0;
    int32_t flames = 0;
    for (SceneObject* child : hull->GetMesh()->GetChildren())
    {
        // The start explosion is a direct child of the mesh, while the flames sit one level
        // deeper, as children of the MeshExplosionFX.
        onMesh += dynamic_cast<ExplosionFX*>(child) != nullptr ? 1 : 0;
        if (auto* cover = dynamic_cast<MeshExplosionFX*>(child))
            flames += static_cast<int32_t>(cover->GetChildren().size());
    }
    EXPECT_EQ(onMesh, 1);
    EXPECT_EQ(flames, 3);

    // Saved before any tick, so the record carries the whole 2 seconds of burning.
    const std::vector<unsigned char> record = FullRecord(*hull);
    auto* copy = new SpaceCarcass();
    MemoryStream stream = StreamOf(record);
    ASSERT_TRUE(copy->LoadState(stream));
    EXPECT_TRUE(copy->IsDying());
    EXPECT_FALSE(copy->IsDead());
    // Tick updates both hulls. 38 steps of 0.05 make 1.9 seconds, short of the 2; four more make
    // 2.1. The margin of 0.1 on both sides keeps float rounding from deciding the test.
    for (int i = 0; i < 38; ++i)
        Tick(0.05f);
    EXPECT_FALSE(copy->IsDead());
    for (int i = 0; i < 4; ++i)
        Tick(0.05f);
    EXPECT_TRUE(copy->IsDead());
    EXPECT_TRUE(hull->IsDead());
    // The end explosions stand where the hulls died.
    EXPECT_EQ(WorldExplosions(), 2);
}

TEST_F(HullExplosionTest, HitsOnABurningHullFlareWhereTheyLand)
{
    SpaceCarcass* hull = MakeScripted("burn");
    CollisionHit hit;
    hit.other = hull;
    hit.otherPart = hull->GetMesh();
    hit.contact = Vector3(1.0f, 0.0f, 0.0f);
    // The flashes on the mesh, and those of them at the hit point.
    const auto flashes = [hull](bool atHit)
    {
        int32_t count = 0;
        // The start explosion is counted too, but does not lie at x = 1, the contact's x. That is
        // why the count after Destroy serves as the base for the next hit.
        for (SceneObject* child : hull->GetMesh()->GetChildren())
            if (dynamic_cast<ExplosionFX*>(child) != nullptr)
                count += !atHit || child->GetLocalTransform().position.x == 1.0f ? 1 : 0;
        return count;
    };
    hull->TakeDamage(1.0f, 1, nullptr, &hit, nullptr);
    EXPECT_EQ(flashes(false), 0) << "no flame before the hull burns";

    ASSERT_EQ(hull->Destroy(), 1);
    const int32_t burning = flashes(false);
    hull->TakeDamage(5.0f, 1, nullptr, &hit, nullptr);
    EXPECT_EQ(flashes(false), burning + 1);
    EXPECT_EQ(flashes(true), 1) << "the flame stands at the hit point on the part that was hit";
    hull->TakeSplashDamage(5.0f, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(flashes(false), burning + 1) << "a hit without a part shows nothing";
}

TEST_F(HullExplosionTest, ScriptEffectsOfEveryKindHangOnTheHull)
{
    SpaceCarcass* hull = Make({0, 0, 0});
    struct Case
    {
        const char* kind;
        const char* name;
        bool made;
    };
    // The answers differ by kind: a particle system without a file fails, while a flash whose file
    // is not written here still answers true.
    const Case cases[] = {{"PARTICLESYSTEM", "smoke.pst", true},   {"PARTICLESYSTEM", "none.pst", false},
                          {"EXPLOSION", "boom.exp", true},         {"FLASHFX", "none.flsh", true},
                          {"BOUNDELLIPSEFX", "shield.bfx", false}, {"SOMETHING", "x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(hull->AddMeshFX(String(c.kind), String(c.name), Vector3(0.0f, 1.0f, 0.0f)), c.made)
            << c.kind;
    IndexedList<SceneObject> named;
    // The attached node is named from the kind and the file name, which is how it can be found
    // again under the mesh.
    hull->GetMesh()->FindByName("@Script@PARTICLESYSTEM@smoke.pst", named);
    ASSERT_EQ(named.GetCount(), 1);
    EXPECT_FLOAT_EQ(named.GetItem(0)->GetLocalTransform().position.y, 1.0f);

    // A hit below half strength that crosses a 5 % step leaves smoke on the part that was hit.
    hull->SetHitPoints(40.0f);
    CollisionHit hit;
    hit.other = hull;
    hit.otherPart = hull->GetMesh();
    hit.contact = Vector3(1.0f, 0.0f, 0.0f);
    // Taken after the effects above were attached, so the difference is the smoke alone. Going
    // from 40 to 30 of 100 spans two 5 % steps, yet one hit adds one child.
    const size_t before = hull->GetMesh()->GetChildren().size();
    hull->TakeDamage(10.0f, 1, nullptr, &hit, nullptr);
    EXPECT_EQ(hull->GetMesh()->GetChildren().size(), before + 1);
}
} // namespace
