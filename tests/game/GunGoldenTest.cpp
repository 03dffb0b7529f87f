// Guns as drawn through the world's game camera, offscreen: a demo fighter's
// burst of tracers in flight towards a drifting asteroid; a demo corvette with
// its turret turned and its barrels raised, and its laser's beam ending on a
// raider's hull.
#include "SceneGoldenFixture.h"

#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/LaserGun.h"
#include "ships/weapons/TurretModule.h"

#include <vector>

namespace
{
constexpr float kStep = 1.0f / 30.0f;

class GunGoldenTest : public SceneGoldenFixture
{
protected:
    void SetUp() override
    {
        SceneGoldenFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(true);
    }

    // A ship of the description with a pilot of the demo, placed and turned.
    ShipCarcass* PilotedShip(const char* description, const Vector3& position, const Quaternion& rotation)
    {
        auto* ship = dynamic_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc(description));
        EXPECT_NE(ship, nullptr) << description;
        if (ship == nullptr)
            return nullptr;
        m_hulls.push_back(ship);
        ship->SetPosition(position, true);
        ship->SetOrientation(rotation, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot("Hero"));
        return ship;
    }
    template <class Weapon> std::vector<Weapon*> WeaponsOf(ShipCarcass& ship)
    {
        IndexedList<BaseModule> found;
        ship.CollectModulesOfKind(found, Weapon::GetStaticClassID());
        std::vector<Weapon*> weapons;
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            weapons.push_back(static_cast<Weapon*>(found.GetItem(i)));
            m_weapons.push_back(weapons.back());
        }
        return weapons;
    }
    // One tick of the hulls, the weapons and the shots.
    void Step()
    {
        for (BaseCarcass* hull : m_hulls)
            hull->Update(kStep);
        Root::GetCollisionManager()->Update();
        for (WeaponModule* weapon : m_weapons)
            weapon->Update(kStep);
        m_projectiles->Update(kStep);
    }
};

TEST_F(GunGoldenTest, AFightersBurstOfTracersTowardsADriftingAsteroid)
{
    // Seen from the side: the fighter on the left aims to the right.
    const Quaternion right = Quaternion::FromAxisAngle({0, 1, 0}, 1.5707964f);
    ShipCarcass* fighter = PilotedShip("fighter_std", {-14.0f, -1.0f, 36.0f}, right);
    ASSERT_NE(fighter, nullptr);
    BaseCarcass* rock = Root::GetModuleManager()->CreateCarcass("asteroid_a");
    ASSERT_NE(rock, nullptr);
    m_hulls.push_back(rock);
    rock->SetPosition({24.0f, 2.0f, 55.0f}, true);
    rock->AddImpulse(Vector3(0.0f, 0.0f, -rock->GetImpulseForSpeed(6.0f)), 0);
    for (GunModule* gun : WeaponsOf<GunModule>(*fighter))
        gun->SetTarget(rock, WeaponModule::kAttack, 0);
    for (int tick = 0; tick < 14; ++tick)
        Step();
    ASSERT_GT(m_projectiles->GetCount(), 0);
    EXPECT_TRUE(FrameMatches("guns_fighter_burst"));
}

TEST_F(GunGoldenTest, ACorvettesTurretTurnedAndItsLaserBeamOnAHull)
{
    // Seen from above, nose to the right, the raider ahead of it.
    const Quaternion view =
        Quaternion::FromAxisAngle({0, 0, 1}, 1.2f) * Quaternion::FromAxisAngle({0, 1, 0}, 1.5707964f);
    ShipCarcass* corvette = PilotedShip("corvette_std", {-9.0f, -1.0f, 30.0f}, view);
    ASSERT_NE(corvette, nullptr);
    // The plain hull: the demo raider's cloak would hide it.
    BaseCarcass* raider = Root::GetModuleManager()->CreateCarcass("raider_a");
    ASSERT_NE(raider, nullptr);
    m_hulls.push_back(raider);
    raider->SetPosition(corvette->GetPosition() + view.GetAxisZ() * 22.0f, true);
    raider->SetOrientation(view, true);

    const std::vector<TurretModule*> turrets = WeaponsOf<TurretModule>(*corvette);
    ASSERT_EQ(turrets.size(), 1u);
    turrets[0]->DisableAutoTarget();
    turrets[0]->Update(kStep);
    ASSERT_EQ(turrets[0]->GetBarrelCount(), 3);
    turrets[0]->Rotate(0.9f, 0.6f, 10.0f);

    const std::vector<LaserGun*> lasers = WeaponsOf<LaserGun>(*corvette);
    ASSERT_EQ(lasers.size(), 1u);
    m_weapons = {lasers[0]};
    lasers[0]->SetTarget(raider, WeaponModule::kAttack, 0);
    // A sure shot: no gunnery scatter, so the beam meets the hull.
    corvette->ArmSnipeOut(0.0f);
    for (int tick = 0; tick < 3 && m_projectiles->GetCount() == 0; ++tick)
        Step();
    ASSERT_EQ(m_projectiles->GetCount(), 1);
    EXPECT_TRUE(FrameMatches("guns_turret_and_laser"));
}
} // namespace
