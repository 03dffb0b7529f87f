/*
 * Checks how a light manager shares a limited number of device light slots among lights, using a
 * small offscreen render fixture. The slot tests ask the fixture for a manager of a chosen size,
 * create lights on it and run an update that hands out the slots. They then compare what the
 * lights and the manager report with what the device holds in the slot; a slot of -1 means the
 * light has none. The intensity test skips the update and calls the influence formula directly.
 */
#include "engine/Light.h"
#include "engine/LightManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <array>
#include <memory>

namespace
{
class LightTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_render.Open(64, 64));
    }
    void TearDown() override
    {
        m_manager.reset();
        EngineFixture::TearDown();
    }

    // Replaces the manager of an earlier call, so the returned reference holds until the next call
    // or TearDown.
    LightManager& Manager(int32_t slots)
    {
        m_manager = std::make_unique<LightManager>(&m_render.Device(), slots);
        return *m_manager;
    }
    // Whether the device's light in the slot is on.
    bool DeviceEnabled(int32_t slot)
    {
        LightDesc desc;
        bool enabled = false;
        // Checking the call as well keeps a failed read from passing for a light that is off.
        EXPECT_TRUE(m_render.Device().GetLight(slot, desc, enabled));
        return enabled;
    }
    float DeviceX(int32_t slot)
    {
        LightDesc desc;
        bool enabled = false;
        m_render.Device().GetLight(slot, desc, enabled);
        return desc.position[0];
    }
    // No mesh spheres are passed, so this serves the tests in which importance plays no part.
    void Update() { m_manager->Update({}, {}); }

    // Declared before m_manager and so destroyed after it: the manager is built on this fixture's
    // device.
    RenderFixture m_render;
    std::unique_ptr<LightManager> m_manager;
};

LightDesc PointLight()
{
    LightDesc desc;
    desc.type = LIGHT_POINT;
    desc.range = 10.0f;
    return desc;
}

TEST_F(LightTest, AnEnabledLightTakesAFreeSlotAndFollowsItsMoves)
{
    LightManager& manager = Manager(8);
    Light* light = new Light(manager, PointLight());
    EXPECT_EQ(manager.GetEnabledCount(), 1);
    Update();
    EXPECT_EQ(light->GetSlot(), 0);
    EXPECT_FALSE(light->IsDirty());
    EXPECT_TRUE(DeviceEnabled(0));

    light->SetPosition({3, 0, 0});
    light->GetWorldPosition();
    EXPECT_TRUE(light->IsDirty());
    Update();
    EXPECT_FLOAT_EQ(DeviceX(0), 3.0f);

    // Deleting it switches the hardware light off and frees the slot.
    delete light;
    EXPECT_FALSE(DeviceEnabled(0));
    EXPECT_EQ(manager.GetSlotLight(0), nullptr);
    EXPECT_EQ(manager.GetEnabledCount(), 0);
}

TEST_F(LightTest, DisabledLightsGiveTheirSlotsAway)
{
    LightManager& manager = Manager(1);
    Light* first = new Light(manager, PointLight());
    Update();
    ASSERT_EQ(first->GetSlot(), 0);
    first->SetEnabled(false);
    Update();
    EXPECT_FALSE(DeviceEnabled(0));
    // Disabling turns the device light off but leaves the slot with the light until another one
    // needs it.
    EXPECT_EQ(first->GetSlot(), 0);

    Light* second = new Light(manager, PointLight());
    Update();
    EXPECT_EQ(second->GetSlot(), 0);
    EXPECT_EQ(first->GetSlot(), -1);
    EXPECT_TRUE(DeviceEnabled(0));

    // A disabled light without a slot never takes one.
    Light* third = new Light(manager, PointLight());
    third->SetEnabled(false);
    // This empties the only slot, so the third light goes without because it is disabled and not
    // because the slot is taken.
    delete second;
    Update();
    EXPECT_EQ(third->GetSlot(), -1);
    EXPECT_EQ(manager.GetSlotLight(0), nullptr);

    // A disabled light still holding a slot leaves no dangling entry when deleted.
    Light* fourth = new Light(manager, PointLight());
    Update();
    ASSERT_EQ(fourth->GetSlot(), 0);
    fourth->SetEnabled(false);
    delete fourth;
    EXPECT_EQ(manager.GetSlotLight(0), nullptr);
    EXPECT_EQ(manager.FindFreeSlot(), 0);
    delete first;
    delete third;
}

TEST_F(LightTest, ScarceSlotsGoToTheMostImportantLights)
{
    LightManager& manager = Manager(1);
    // Two point lights near a mesh at the origin; the nearer one matters more.
    Light* far = new Light(manager, PointLight());
    // The farther light is created first, so giving out slots in order of creation would pick the
    // wrong one.
    far->SetPosition({0, 0, -8});
    far->GetWorldPosition();
    Light* nearLight = new Light(manager, PointLight());
    nearLight->SetPosition({0, 0, -2});
    nearLight->GetWorldPosition();
    const std::array<BoundingSphere, 1> meshes = {BoundingSphere{1.0f, {0, 0, 0}}};
    const Vector3 camera{0, 0, -20};
    manager.Update(camera, meshes);
    EXPECT_GT(nearLight->GetImportance(), far->GetImportance());
    // The far light still reaches the mesh: 8 away against a range of 10. It loses the slot on
    // rank alone.
    EXPECT_GT(far->GetImportance(), 0.0f);
    EXPECT_EQ(manager.GetSlotLight(0), nearLight);
    EXPECT_EQ(far->GetSlot(), -1);

    // An equally important light does not evict the holder.
    EXPECT_EQ(manager.FindSlotByImportance(nearLight->GetImportance()), -1);
    // More than a query: finding a slot this way evicts its holder, which is left with slot -1 and
    // marked dirty.
    EXPECT_EQ(manager.FindSlotByImportance(nearLight->GetImportance() * 2.0f), 0);
    EXPECT_EQ(nearLight->GetSlot(), -1);
    EXPECT_TRUE(nearLight->IsDirty());
    delete far;
    delete nearLight;
}

TEST_F(LightTest, IntensityByLightType)
{
    LightManager& manager = Manager(8);
    const BoundingSphere mesh{1.0f, {0, 0, 10}};
    const Vector3 view{0, 0, 1};
    struct Case
    {
        const char* what;
        int32_t type;
        Vector3 position;
        float range;
        float expected;
    };
    // Reach is the range plus the mesh radius of 1, and intensity falls off as (reach - distance)
    // / reach. A point light of range 10 at distance 10 gives 1 / 11; with range 8 the reach of 9
    // falls short and gives 0. At (10, 0, 10) the light shines at right angles to the view, which
    // halves 11 / 21. The last spot has a reach of 51 for a distance of 30, so only its cone rules
    // the mesh out.
    const Case cases[] = {
        {"directional: full", LIGHT_DIRECTIONAL, {0, 0, 0}, 10.0f, 1.0f},
        {"point in reach, straight behind the view", LIGHT_POINT, {0, 0, 0}, 10.0f, (11.0f - 10.0f) / 11.0f},
        {"point out of reach", LIGHT_POINT, {0, 0, 0}, 8.0f, 0.0f},
        {"point facing the camera halves", LIGHT_POINT, {10, 0, 10}, 20.0f, (21.0f - 10.0f) / 21.0f * 0.5f},
        {"spot along its axis", LIGHT_SPOT, {0, 0, 0}, 20.0f, (21.0f - 10.0f) / 21.0f},
        {"spot beside its cone", LIGHT_SPOT, {30, 0, 10}, 50.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        LightDesc desc;
        desc.type = c.type;
        desc.range = c.range;
        desc.phi = 0.5f;
        Light light(manager, desc);
        light.SetPosition(c.position);
        EXPECT_NEAR(LightManager::Influence(light, mesh, view), c.expected, 1e-5f) << c.what;
        // The light lives on the stack, so it leaves its layers before it is destroyed at the end
        // of the pass.
        light.LeaveAllLayers();
    }
}

TEST_F(LightTest, FarObjectsSwitchOffOnlyLightsThatDoNotReachThem)
{
    LightManager& manager = Manager(8);
    Light* lamp = new Light(manager, PointLight());
    Light* sun = new Light(manager, LightDesc());
    sun->SetLightsFarObjects(true);
    Update();
    const int32_t lampSlot = lamp->GetSlot();
    const int32_t sunSlot = sun->GetSlot();
    // Touches the device only for lights not marked as lighting far objects; the lamp is one of
    // these, the sun is not.
    manager.DisableForFarObjects();
    EXPECT_FALSE(DeviceEnabled(lampSlot));
    EXPECT_TRUE(DeviceEnabled(sunSlot));
    manager.RestoreAfterFarObjects();
    EXPECT_TRUE(DeviceEnabled(lampSlot));
    EXPECT_TRUE(lamp->IsEnabled());

    // After a device restore every slotted light is set again.
    manager.MarkAllDirty();
    EXPECT_TRUE(lamp->IsDirty());
    EXPECT_TRUE(sun->IsDirty());
}
} // namespace
