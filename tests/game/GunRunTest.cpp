// The demo's guns in a run of the game on the built DATA tree with its hooks
// script: a piloted "fighter_std" given an asteroid and then a "raider_std" as
// target fires; its shots fly as projectiles, hit, and take the raider's energy
// before its hit points; no shot hits the ship that fired it.
#include "ShipWorldFixture.h"

#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/GunModule.h"

#include <algorithm>
#include <string>

namespace
{
class GunRunTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 9, true);
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(true);
    }
    ShipCarcass* Ship(const char* description, const Vector3& position)
    {
        auto* ship = dynamic_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc(description));
        EXPECT_NE(ship, nullptr) << description;
        if (ship != nullptr)
        {
            ship->SetPosition(position, true);
            m_hulls.push_back(ship);
        }
        return ship;
    }
    void Target(BaseCarcass* target)
    {
        for (WeaponModule* gun : m_weapons)
            gun->SetTarget(target, WeaponModule::kAttack, 0);
    }
};

TEST_F(GunRunTest, AFighterShootsAnAsteroidThenARaiderWhoseShieldsTakeTheHitsFirst)
{
    ShipCarcass* fighter = Ship("fighter_std", Vector3::kZero);
    ASSERT_NE(fighter, nullptr);
    GamePilot* hero = Root::GetPilotManager()->CreatePilot("Hero");
    ASSERT_NE(hero, nullptr);
    fighter->SetPilot(hero);
    IndexedList<BaseModule> guns;
    fighter->CollectModulesOfKind(guns, GunModule::GetStaticClassID());
    ASSERT_EQ(guns.GetCount(), 2);
    for (int32_t i = 0; i < guns.GetCount(); ++i)
        m_weapons.push_back(static_cast<GunModule*>(guns.GetItem(i)));

    BaseCarcass* rock = Root::GetModuleManager()->CreateCarcass("asteroid_a");
    ASSERT_NE(rock, nullptr);
    m_hulls.push_back(rock);
    rock->SetPosition({0.0f, 0.0f, 120.0f}, true);
    Target(rock);
    int shots = 0;
    for (int tick = 0; tick < 90; ++tick)
    {
        const int32_t before = m_projectiles->GetCount();
        Tick();
        shots += m_projectiles->GetCount() > before ? 1 : 0;
    }
    EXPECT_GT(shots, 0);
    EXPECT_LT(rock->GetHitPoints(), rock->GetMaxHitPoints());

    ShipCarcass* raider = Ship("raider_std", {0.0f, 0.0f, 60.0f});
    ASSERT_NE(raider, nullptr);
    rock->SetPosition({400.0f, 0.0f, 0.0f}, true);
    Target(raider);
    const float fullEnergy = raider->GetEnergy();
    const float fullHull = raider->GetHitPoints();
    float lowestEnergy = fullEnergy;
    for (int tick = 0; tick < 150 && raider->GetHitPoints() == fullHull; ++tick)
    {
        Tick();
        lowestEnergy = std::min(lowestEnergy, raider->GetEnergy());
        // While the shields hold, the hull takes nothing.
        if (raider->GetEnergy() > 6.0f)
        {
            ASSERT_EQ(raider->GetHitPoints(), fullHull) << tick;
        }
    }
    EXPECT_LT(lowestEnergy, fullEnergy - 5.0f);
    EXPECT_EQ(fighter->GetHitPoints(), fighter->GetMaxHitPoints());

    const std::string log = Entries();
    for (const char* bad : {"gunpoint", "TurretModule(", "module not created", "ScriptParam"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
}
} // namespace
