// The demo's guns in a run of the game on the built DATA tree with its hooks
// script: a piloted "fighter_std" given an asteroid and then a "raider_std" as
// target fires; its shots fly as projectiles, hit, and take the raider's energy
// before its hit points; no shot hits the ship that fired it.
#include "GameFixture.h"

#include "core/Rand.h"
#include "effects/Projectile.h"
#include "effects/ProjectileManager.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "game/GameSession.h"
#include "game/World.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/weapons/GunModule.h"

#include <memory>
#include <vector>

namespace
{
constexpr float kGunTick = 1.0f / 30.0f;

class GunRunTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
        g_Root->Set(std::make_unique<TimeManager>([this] { return m_now += m_step; }))->Init(30.0f);
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(160, 120, 32);
        ASSERT_EQ(engine.Init(), 0);
        if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
            cursor->Hide();
        SeedRand(9);
        m_world = std::make_unique<World>();
        m_world->InitScene();
        TheGame().LoadModuleDatabases();
        LoadPilotDatabases();
        ASSERT_TRUE(Root::GetModuleManager()->IsLoaded());
        ASSERT_TRUE(Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
        m_projectiles = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_projectiles->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx"), 1);
    }
    void TearDown() override
    {
        for (GunModule* gun : m_guns)
            gun->ClearTarget();
        for (BaseCarcass* hull : m_hulls)
            hull->Kill();
        m_projectiles.reset();
        EmptyGameTrash();
        m_world.reset();
        GameFixture::TearDown();
    }
    static void Tick()
    {
        Root::Find<TimeManager>()->Update();
        LayerManager* layers = Root::Find<LayerManager>();
        layers->UpdatePass1(kGunTick);
        layers->UpdatePass2(kGunTick);
        layers->UpdatePass3(kGunTick);
        Root::GetCollisionManager()->Update();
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
        for (GunModule* gun : m_guns)
            gun->SetTarget(target, WeaponModule::kAttack, 0);
    }

    std::unique_ptr<World> m_world;
    std::unique_ptr<ProjectileManager> m_projectiles;
    std::vector<BaseCarcass*> m_hulls;
    std::vector<GunModule*> m_guns;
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
        m_guns.push_back(static_cast<GunModule*>(guns.GetItem(i)));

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
