// Hulls as drawn through the world's game camera, offscreen: two demo asteroids
// meeting head on, stopped at contact and pushed apart, beside a floating crate;
// and the same scene after every hull was saved in full and loaded again; the mothership's hull
// burning by its explosion script.
#include "SceneGoldenFixture.h"

#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"

#include <memory>
#include <vector>

namespace
{
constexpr float kHullTick = 1.0f / 30.0f;

class HullGoldenTest : public SceneGoldenFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SceneGoldenFixture::SetUp());
        LoadDatabases(false);
    }
    void TearDown() override
    {
        for (BaseCarcass* hull : Hulls())
            hull->Kill();
        SceneGoldenFixture::TearDown();
    }

    // The hulls of the carcass layer that are alive.
    static std::vector<BaseCarcass*> Hulls()
    {
        std::vector<BaseCarcass*> hulls;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
        for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link != nullptr;
             link = link->next)
        {
            auto* hull = dynamic_cast<BaseCarcass*>(link->item);
            if (hull != nullptr && !hull->IsDead())
                hulls.push_back(hull);
        }
        return hulls;
    }

    // One game tick of the hulls and the collision pass.
    static void Tick()
    {
        for (BaseCarcass* hull : Hulls())
            hull->Update(kHullTick);
        Root::GetCollisionManager()->Update();
    }
};

TEST_F(HullGoldenTest, AsteroidsMeetHeadOnBesideAFloatingCrateAndSurviveASave)
{
    ModuleManager& modules = *Root::GetModuleManager();
    BaseCarcass* left = modules.CreateCarcass("asteroid_a");
    BaseCarcass* right = modules.CreateCarcass("asteroid_a");
    NullCarcass* crate = modules.CreateNullCarcass("salvage_crate");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(crate, nullptr);
    left->SetPosition({-32.0f, -4.0f, 110.0f}, true);
    right->SetPosition({32.0f, 2.0f, 110.0f}, true);
    right->SetOrientation(Quaternion::FromAxisAngle({0, 0, 1}, 2.0f), true);
    crate->SetPosition({0.0f, 18.0f, 80.0f}, true);
    crate->SetOrientation(Quaternion::FromAxisAngle(Vector3(1, 1, 0).GetNormalized(), 0.6f), true);
    left->GetBody().SetVelocity({20.0, 0.0, 0.0});
    right->GetBody().SetVelocity({-20.0, 0.0, 0.0});
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_TRUE(left->HadCollision() || right->HadCollision() || left->GetPosition().x < -12.0f)
        << "the asteroids met";
    EXPECT_FALSE(left->GetMesh()->Overlaps(*right->GetMesh(), true));
    EXPECT_LT(left->GetPosition().x, right->GetPosition().x);
    EXPECT_TRUE(FrameMatches("hulls_asteroids_and_crate"));

    // Every hull and the crate's module in full, then the originals gone and the copies loaded.
    std::vector<std::vector<uint8_t>> records;
    for (SerializableObject* object :
         std::vector<SerializableObject*>{crate->GetModule(), left, right, crate})
    {
        MemoryStream stream(0);
        ASSERT_TRUE(Serializable::SaveWithClassID(*object, stream));
        std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
        ASSERT_TRUE(stream.Read(bytes.data(), static_cast<unsigned>(bytes.size())));
        records.push_back(bytes);
    }
    for (BaseCarcass* hull : Hulls())
        hull->Kill();
    EmptyGameTrash();
    ASSERT_TRUE(Hulls().empty());
    std::unique_ptr<ObjectLinkResolver> resolver;
    if (g_ObjectLinkResolver == nullptr)
        resolver = std::make_unique<ObjectLinkResolver>();
    for (const std::vector<uint8_t>& bytes : records)
    {
        MemoryStream stream(0);
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        std::unique_ptr<SerializableObject> object = Serializable::CreateAndLoad(stream);
        ASSERT_NE(object, nullptr);
        // The game object's own reference keeps it now.
        static_cast<void>(object.release());
    }
    g_ObjectLinkResolver->ResolveAll();
    ASSERT_EQ(Hulls().size(), 3u);
    EXPECT_TRUE(FrameMatches("hulls_asteroids_and_crate"));
}

// A hull of the carrier's mesh dying by the carrier's explosion script, on the stepped clock: after
// the blast it burns with flames spread over its length.
class BurningHullGoldenTest : public SceneGoldenFixture
{
protected:
    void SetUp() override
    {
        StartWorld(320, 240, 1, true);
        LoadDatabases(false);
    }
};

TEST_F(BurningHullGoldenTest, TheCarrierHullBurnsByTheMothershipScript)
{
    auto* hull = new SpaceCarcass();
    m_hulls.push_back(hull);
    hull->SetName("carrier");
    hull->SetMeshName("mothership_a");
    hull->SetExplosionScript("mothership.esc");
    hull->SetMaxHitPoints(1000.0f);
    hull->SetMass(5000.0f);
    ASSERT_TRUE(hull->Init());
    hull->SetPosition({0.0f, -6.0f, 90.0f}, true);
    hull->SetOrientation(
        Quaternion::FromAxisAngle({1, 0, 0}, 0.5f) * Quaternion::FromAxisAngle({0, 1, 0}, 2.3f), true);
    ASSERT_EQ(hull->Destroy(), 1) << "a script with a burning phase keeps the hull";
    for (int i = 0; i < 45; ++i)
        Tick();
    ASSERT_FALSE(hull->IsDead()) << "still burning";
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
    EXPECT_TRUE(FrameMatches("hulls_carrier_burning"));
}
} // namespace
