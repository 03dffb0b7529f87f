// The demo's guns in a run of the game on the built DATA tree with its hooks
// script: a piloted "fighter_std" given an asteroid and then a "raider_std" as
// target fires; its shots fly as projectiles, hit, and take the raider's energy
// before its hit points; no shot hits the ship that fired it. A fighter behind a
// raider that stands, flies straight or turns lands its shots on it.
#include "ShipWorldFixture.h"

#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/GunModule.h"

#include "script/Lua4.h"
#include "ships/physics/KinematicCarcass.h"

#include <algorithm>
#include <cmath>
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
        UseTheGamesLayers();
        LoadDatabases(true);
        for (const int32_t id : {LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
            Root::GetLayerManager()->CreateLayer(id, nullptr, nullptr, false, false, false);
        Root::GetLayerManager()->CreateLayer(LAYER_GAMEOBJECT, nullptr, nullptr, false, true, true);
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
    // A "fighter_std" flown by the pilot, its guns kept.
    ShipCarcass* ArmedFighter(const char* pilot, const Vector3& position)
    {
        ShipCarcass* fighter = Ship("fighter_std", position);
        if (fighter == nullptr)
            return nullptr;
        fighter->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        IndexedList<BaseModule> guns;
        fighter->CollectModulesOfKind(guns, GunModule::GetStaticClassID());
        for (int32_t i = 0; i < guns.GetCount(); ++i)
            m_weapons.push_back(static_cast<GunModule*>(guns.GetItem(i)));
        return fighter;
    }
};

TEST_F(GunRunTest, AFighterShootsAnAsteroidThenARaiderWhoseShieldsTakeTheHitsFirst)
{
    ShipCarcass* fighter = ArmedFighter("Hero", Vector3::kZero);
    ASSERT_NE(fighter, nullptr);
    ASSERT_NE(fighter->GetPilot(), nullptr);
    ASSERT_EQ(m_weapons.size(), 2u);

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

TEST_F(GunRunTest, AShooterBehindItsTargetLandsItsShotsOnItStillFlyingStraightOrTurning)
{
    // A crack shot (the gunnery hook answers 30, a scatter of 0.23 degrees) keeps 100 behind a
    // raider with its nose on it, at the raider's own velocity, for ten seconds. Straight behind a
    // moving target the shot runs along its path, where the aim must still be found.
    ASSERT_EQ(Lua4::DoString(GetLuaState(), "function ImproveSmallGun(pilot, skill, damage) return 30, damage end"),
              Lua4::kStatusOk);
    struct Course
    {
        const char* name;
        float speed;
        float turnRate; // radians per second
        float leastShare;
    };
    const Course courses[] = {
        {"standing", 0.0f, 0.0f, 0.35f},
        {"flying straight", 120.0f, 0.0f, 0.35f},
        {"turning", 120.0f, 0.4f, 0.1f},
    };
    float x = 0.0f;
    for (const Course& course : courses)
    {
        // Each pair far from the others.
        x += 5000.0f;
        ShipCarcass* raider = Ship("raider_std", {x, 0.0f, 100.0f});
        ShipCarcass* fighter = ArmedFighter("Hero", {x, 0.0f, 0.0f});
        ASSERT_TRUE(raider != nullptr && fighter != nullptr);
        Target(raider);
        int shots = 0;
        int hits = 0;
        float heading = 0.0f;
        for (int tick = 0; tick < 30 * 10; ++tick)
        {
            heading += course.turnRate / 30.0f;
            const Vector3 ahead(std::sin(heading), 0.0f, std::cos(heading));
            const Vector3 velocity = ahead * course.speed;
            raider->GetBody().SetVelocity(Vector3d(velocity));
            raider->SetOrientation(Quaternion::FromZAxisTo(ahead), false);
            fighter->SetPosition(raider->GetPosition() - ahead * 100.0f, false);
            fighter->GetBody().SetVelocity(Vector3d(velocity));
            fighter->SetOrientation(Quaternion::FromZAxisTo(ahead), false);
            // Below the shields' top, so that every hit shows as a fall.
            raider->SetEnergy(40.0f);
            const int32_t before = m_projectiles->GetCount();
            Tick();
            shots += std::max(0, m_projectiles->GetCount() - before);
            hits += raider->GetEnergy() < 39.0f ? 1 : 0;
        }
        EXPECT_GT(shots, 25) << course.name;
        EXPECT_GE(static_cast<float>(hits), course.leastShare * static_cast<float>(shots))
            << course.name << ": " << hits << " of " << shots;
        for (WeaponModule* gun : m_weapons)
            gun->ClearTarget();
        m_weapons.clear();
    }
}
} // namespace
