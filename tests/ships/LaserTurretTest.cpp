// The laser (no lead, speed 0, its own scatter scales) and the turret (its
// meshes, angles, turning, targets, barrels and own-hull test) with their records.

#include "ships/WeaponFixture.h"

#include "core/ClassFactory.h"
#include "core/MathUtil.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"
#include "forces/DiplomacyManager.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "script/ScriptBase.h"
#include "script/ScriptParam.h"
#include "ships/weapons/LaserGun.h"
#include "ships/weapons/TurretModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A turret base whose "TURRETGUNS" point carries the parameters.
ImdWriter::Mesh TurretBase(const char* parameters)
{
    // Starts from the usual turret mesh but drops its points, so the mount point added here is the
    // only one. Null parameters leave the mesh without a mount point, as the turret_none case
    // needs.
    ImdWriter::Mesh mesh = ImdWriter::TurretModuleMesh();
    mesh.refPoints.clear();
    if (parameters != nullptr)
        mesh.refPoints.push_back(
            ImdWriter::At((std::string("TURRETGUNS:Guns|") + parameters).c_str(), 0, 0.2f, 0));
    return mesh;
}

// Adds to the base fixture the meshes and weapons that the tests name. The turrets differ in the
// parameters of their mount point, the lasers in their dispersion and graph word.
class LaserTurretTest : public WeaponFixture
{
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function alone, so the failure is
        // looked up here before anything is built on it.
        ASSERT_FALSE(HasFatalFailure());
        WriteMesh("laser_a", ImdWriter::LaserMesh());
        WriteMesh("barrels_a", ImdWriter::BarrelsMesh());
        WriteMesh("turret_t", TurretBase("MinRiseAngle=-10 MaxRiseAngle=80 BarrelsMeshName=barrels_a"));
        WriteMesh("turret_open", TurretBase("BarrelsMeshName=barrels_a"));
        WriteMesh("turret_bad", TurretBase("MinRiseAngle=low MaxRiseAngle=x BarrelsMeshName=nothing"));
        WriteMesh("turret_plain", TurretBase("MaxRiseAngle=60 BarrelsMeshName=rock"));
        WriteMesh("turret_none", TurretBase(nullptr));
        // At 360 degrees a second a half turn takes half a second, so the tests hardly wait for
        // these turrets. The test of the turning speed uses slow_turret, with 10 degrees a second.
        const std::map<std::string, std::string> fast = {{"azimuth_rotation_speed", "360"},
                                                         {"rise_angle_rotation_speed", "360"},
                                                         {"rate_of_fire", "0"},
                                                         {"burst_count", "4"},
                                                         {"viewing_angle", "5"}};
        std::string turrets;
        for (const char* mesh : {"turret_t", "turret_open", "turret_bad", "turret_plain", "turret_none"})
            turrets += WeaponElement("TurretModule", mesh, mesh, fast, BulletElement("10", "300", "", ""));
        const auto laser = [](const char* name, const char* dispersion, const char* graph)
        {
            std::string own = Child("damage", "25") + Child("sfx_index", "0") + Child("damage_type", "LASER");
            if (*graph != '\0')
                own += Child("graph_type", graph);
            return WeaponElement("LaserGun", name, "laser_a", {{"dispersion", dispersion}}, own);
        };
        LoadWeapons(turrets + laser("laser", "0", "LASER") + laser("wide_laser", "10", "LASER") +
                    laser("plain_laser", "0", "") +
                    WeaponElement("TurretModule", "slow_turret", "turret_t",
                                  {{"azimuth_rotation_speed", "10"}, {"rise_angle_rotation_speed", "10"}},
                                  BulletElement()));
    }

    // The short update lets the turret set up its meshes, so that a test can ask for its barrels
    // and angles straight away.
    TurretModule* Turret(const char* name = "turret_t")
    {
        auto* turret = ArmedShip<TurretModule>(name);
        turret->Update(0.01f);
        return turret;
    }
    // The widest sideways slope of the shots (the aim is +z).
    float WidestSlope() const
    {
        // Divides by the forward part, so the shots must fly towards +z. A slope of 0.1 puts a
        // shot 20 units off at a distance of 200. Without shots the answer is 0, so a test has to
        // check the count itself.
        float widest = 0.0f;
        for (const Projectile* shot : Shots())
        {
            const Vector3 d = shot->GetDirection();
            widest = std::max(widest, std::max(std::fabs(d.x), std::fabs(d.y)) / d.z);
        }
        return widest;
    }
    // The laser on the gunship's nose, a rock straight ahead, fired for ticks of 0.75 s.
    LaserGun* FireLaser(const char* name, int ticks)
    {
        // The update of 0 seconds comes before the target is given, so no firing time has passed
        // when the counted ticks begin.
        auto* laser = ArmedShip<LaserGun>(name);
        laser->Update(0.0f);
        laser->SetTarget(Rock(Vector3(0.0f, 0.0f, 200.0f)), WeaponModule::kAttack, 0);
        for (int tick = 0; tick < ticks; ++tick)
            laser->Update(0.75f);
        return laser;
    }
};

// The weapons are loaded afresh, one of each class, and asked for their kind of mount point and
// whether they bring a mesh. Of these four the small gun alone has none.
TEST_F(LaserTurretTest, EachWeaponClassHangsOnItsKindOfPoint)
{
    const struct
    {
        const char* module;
        const char* type;
        int32_t hasMesh;
    } cases[] = {
        {"gun", "SMALLGUN", 0}, {"cannon_a", "BIGGUN", 1}, {"laser", "BIGGUN", 1}, {"turret_t", "TURRET", 1}};
    LoadWeapons(
        WeaponElement("SmallGun", "gun", "", {}, BulletElement()) +
        WeaponElement("SimpleBigGun", "cannon_a", "biggun_a", {}, BulletElement()) +
        WeaponElement("LaserGun", "laser", "laser_a", {}, Child("damage", "1") + Child("sfx_index", "0")) +
        WeaponElement("TurretModule", "turret_t", "turret_t",
                      {{"azimuth_rotation_speed", "10"}, {"rise_angle_rotation_speed", "10"}},
                      BulletElement()));
    for (const auto& c : cases)
    {
        auto* weapon = dynamic_cast<WeaponModule*>(Module(c.module));
        ASSERT_NE(weapon, nullptr) << c.module;
        EXPECT_STREQ(AbstractModule::GetRefPointType(weapon).c_str(), c.type) << c.module;
        EXPECT_EQ(weapon->HasAttachMesh(), c.hasMesh) << c.module;
        weapon->Kill();
    }
}

TEST_F(LaserTurretTest, ALaserAimsWithoutLeadAndFiresAtSpeedZero)
{
    // A laser that no weapon element has set up starts with impact damage and no graph; the loaded
    // one below must have changed both.
    auto* fresh = new LaserGun();
    EXPECT_EQ(fresh->GetDamageType(), DAMAGE_IMPACT);
    EXPECT_EQ(fresh->GetGraphType(), GRAPH_NONE);
    fresh->Kill();

    auto* laser = ArmedShip<LaserGun>("laser");
    laser->Update(0.0f);
    EXPECT_EQ(laser->GetDamageType(), DAMAGE_LASER);
    EXPECT_EQ(laser->GetGraphType(), GRAPH_LASER);
    SpaceCarcass* rock = Rock(Vector3(30.0f, 0.0f, 200.0f));
    laser->SetTarget(rock, WeaponModule::kAttack, 0);
    Vector3 aim;
    ASSERT_EQ(laser->GetAimPoint(aim), 1.0f);
    // The target's place shifted by the gun point's offset from the ship's centre.
    EXPECT_NEAR((aim - (rock->GetPosition() + laser->GetModulePoint().GetWorldPosition())).Length(), 0.0f,
                1e-3f);
    // A shot of speed 0 gives no flight time to lead by, so the time stays 0 and the aim is at the
    // target's present place.
    EXPECT_EQ(laser->GetSolution(0).time, 0.0f);

    laser->SetTarget(Rock(Vector3(0.0f, 0.0f, 200.0f)), WeaponModule::kAttack, 0);
    laser->Update(0.75f);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0]->GetSpeed(), 0.0f);
    EXPECT_EQ(Shots()[0]->GetKind(), GRAPH_LASER);
    EXPECT_EQ(Shots()[0]->GetDamageKind(), DAMAGE_LASER);
    EXPECT_FLOAT_EQ(Shots()[0]->GetDamage(), 25.0f);
}

// A pilot of skill 100 scatters nothing, unless the laser's gunnery scale is 0; a sure shot drops the
// skill scatter, leaving the dispersion times its scale.
TEST_F(LaserTurretTest, TheLaserParametersScaleTheSkillAndTheDispersion)
{
    // Returns skill 100 whatever the pilot has and passes the damage through, so the cases below
    // differ in the scales alone.
    DefineHooks("function ImproveLaser(p, s, d) return 100, d end");
    // The bounds are slopes from WidestSlope. The first case has no scatter left. The second
    // scales skill 100 down to 0, which opens the skill scatter. The third shuts off both parts,
    // and the fourth leaves the dispersion of 10 by itself.
    const struct
    {
        const char* laser;
        float gunnery, dispersion;
        bool sureShots;
        float least, most;
    } cases[] = {
        {"laser", 1.0f, 1.0f, false, 0.0f, 1e-3f},
        {"laser", 0.0f, 1.0f, false, 0.05f, 0.16f},
        {"wide_laser", 1.0f, 0.0f, true, 0.0f, 1e-6f},
        {"wide_laser", 1.0f, 1.0f, true, 0.03f, 0.2f},
    };
    // A fixed seed makes the random scatter, and so the measured slopes, repeat from run to run.
    SeedRand(5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.laser) + " " + std::to_string(c.gunnery) + " " +
                     std::to_string(c.dispersion));
        g_AIParameters->m_laserGunneryParam = c.gunnery;
        g_AIParameters->m_laserDispersion = c.dispersion;
        // A new manager starts without shots, so WidestSlope does not see those of the case
        // before.
        m_shots = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_shots->Init("none.dds", "none.tuv", "projectiles.sfx"), 1);
        auto* laser = ArmedShip<LaserGun>(c.laser);
        laser->Update(0.0f);
        laser->SetTarget(Rock(Vector3(0.0f, 0.0f, 200.0f)), WeaponModule::kAttack, 0);
        for (int tick = 0; tick < 30; ++tick)
        {
            // Armed again ahead of each tick, so that later shots count as sure ones too and not
            // just the first.
            if (c.sureShots)
                m_ship->ArmSnipeOut(0.0f);
            laser->Update(0.75f);
        }
        // With no shots at all the upper bound would hold by itself, so a fair number must have
        // flown first.
        ASSERT_GE(Shots().size(), 15u);
        EXPECT_GE(WidestSlope(), c.least);
        EXPECT_LE(WidestSlope(), c.most);
        m_ship->Kill();
    }
}

// The hook would turn the damage of 25 into 125 if it were asked. The shot keeps 25, so
// ImproveLaser has no say over a laser without a graph word.
TEST_F(LaserTurretTest, ALaserWithoutGraphWordFiresPlainShotsWithoutHook)
{
    DefineHooks("function ImproveLaser(p, s, d) return s, d * 5 end");
    LaserGun* laser = FireLaser("plain_laser", 1);
    EXPECT_EQ(laser->GetGraphType(), GRAPH_NONE);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0]->GetKind(), 0);
    EXPECT_FLOAT_EQ(Shots()[0]->GetDamage(), 25.0f);
}

// The rise limits are read from the mount point even when the barrels fail: turret_plain has its
// 60 degrees but no barrels. A limit left out of a mount point is 0 below and 90 degrees above,
// while one that is not a number becomes 0. Without barrels the barrel index is -1.
TEST_F(LaserTurretTest, TheTurretBuildsItsBarrelsFromItsMountPoint)
{
    const struct
    {
        const char* turret;
        float minRise, maxRise;
        int barrels;
        const char* log;
    } cases[] = {
        {"turret_t", -10 * kDegreesToRadians, 80 * kDegreesToRadians, 3, nullptr},
        {"turret_open", 0.0f, 1.5707964f, 3, nullptr},
        {"turret_bad", 0.0f, 0.0f, 0, "TurretModule('turret_bad')::SetupMeshes(): No barrels mesh loaded!"},
        {"turret_plain", 0.0f, 60 * kDegreesToRadians, 0, "On mesh for burrels not found GunPoints!"},
        {"turret_none", 0.0f, 0.0f, 0,
         "TurretModule('turret_none')::SetupMeshes(): No refpoints found for barrels on turret mesh "
         "'turret_none'!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.turret);
        TurretModule* turret = Turret(c.turret);
        EXPECT_FLOAT_EQ(turret->GetMinRise(), c.minRise);
        EXPECT_FLOAT_EQ(turret->GetMaxRise(), c.maxRise);
        EXPECT_EQ(turret->GetBarrelCount(), c.barrels);
        EXPECT_EQ(turret->GetBarrelIndex(), c.barrels > 0 ? 0 : -1);
        if (c.barrels == 0)
        {
            // Without barrels the turret fires from its own gun point.
            EXPECT_EQ(&turret->GetModulePoint(), &turret->WeaponModule::GetModulePoint());
            EXPECT_NE(LoggedText().find(c.log), std::string::npos);
            LogOpen("LOGfile.txt");
        }
        m_ship->Kill();
    }
    // Set up again after a load, the turret hangs new barrels in place of the old.
    TurretModule* turret = Turret();
    MeshObject* first = turret->GetBarrelsMesh();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), turret->GetAttachInfo()->GetModuleMesh());
    turret->OnStateLoaded();
    turret->Update(0.01f);
    ASSERT_NE(turret->GetBarrelsMesh(), nullptr);
    // One child means that the old barrels are gone. A comparison with the first pointer would not
    // prove it, since new barrels may be given a freed address.
    EXPECT_EQ(turret->GetAttachInfo()->GetModuleMesh()->GetChildren().size(), 1u);
}

// Azimuth runs from +z towards +x within one full turn, so -x is 270 degrees and not -90. Rise is
// the angle above the x-z plane: (0, 1, 1) gives 45 degrees and (0, -1, 1) gives -45. The zero
// vector answers 0 for both.
TEST_F(LaserTurretTest, AnglesInTheTurretFrame)
{
    const struct
    {
        Vector3 v;
        float azimuth, rise;
    } cases[] = {
        {{0, 0, 1}, 0, 0},
        {{1, 0, 0}, kHalfPi, 0},
        {{-1, 0, 0}, 3 * kHalfPi, 0},
        {{0, 0, -1}, 0, 0}, // straight behind: the sign of 0 is 0
        {{1, 0, 1}, kHalfPi / 2, 0},
        {{0, 1, 0}, 0, kHalfPi},
        {{0, 1, 1}, 0, kHalfPi / 2},
        {{0, -1, 1}, 0, -kHalfPi / 2},
        {{0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(TurretModule::AzimuthOf(c.v), c.azimuth, 1e-5f) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_NEAR(TurretModule::RiseOf(c.v), c.rise, 1e-5f) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

TEST_F(LaserTurretTest, TheTurretTurnsAtItsSpeedTheShorterWayAndPointsItsBarrelsAtTheAim)
{
    TurretModule* turret = Turret("slow_turret");
    // 270 degrees is 90 the other way: one second turns 10 degrees towards it.
    turret->Rotate(3 * kHalfPi, kHalfPi, 1.0f);
    const float azimuth = turret->GetCurrentAzimuth();
    // The azimuth may be held as 350 or as -10 degrees. Adding 10 and taking the remainder of a
    // full turn gives about 0 in both cases.
    EXPECT_NEAR(std::remainder(azimuth + 10 * kDegreesToRadians, kTwoPi), 0.0f, 1e-4f);
    EXPECT_NEAR(turret->GetCurrentRise(), 10 * kDegreesToRadians, 1e-4f);
    turret->Rotate(0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(std::remainder(turret->GetCurrentAzimuth() + 5 * kDegreesToRadians, kTwoPi), 0.0f, 1e-4f);
    EXPECT_NEAR(turret->GetCurrentRise(), 5 * kDegreesToRadians, 1e-4f);

    // A fast turret aims in one step: each barrel's forward axis points at the point.
    TurretModule* fast = Turret();
    // The points are set off from where the barrels stand before the turn. The tolerance of 0.02
    // radians, about 1.1 degrees, leaves room for the barrels shifting as they turn.
    const Vector3 barrels = fast->GetBarrelsTransform().position;
    for (const Vector3& offset : {Vector3(30, 20, 40), Vector3(-50, 10, -20), Vector3(5, 40, 30)})
    {
        fast->AimAt(barrels + offset, 1.0f);
        const Vector3 forward = fast->GetModulePoint().GetWorldOrientation().GetAxisZ();
        EXPECT_LT(AngleBetweenVectors(forward, offset), 0.02f)
            << offset.x << " " << offset.y << " " << offset.z;
    }
    // The rise stops at its limits.
    fast->AimAt(barrels + Vector3(0, -50, 10), 1.0f);
    // The point lies about 79 degrees down, so the turret stops at -10. Its mirror image, 79
    // degrees up, is just inside the limit of 80.
    EXPECT_NEAR(fast->GetCurrentRise(), -10 * kDegreesToRadians, 1e-4f);
    EXPECT_FALSE(fast->IsRiseInRange(barrels + Vector3(0, -50, 10)));
    EXPECT_TRUE(fast->IsRiseInRange(barrels + Vector3(0, 50, 10)));
}

// SetTarget in silent mode notes the target as preferred, and the next Update decides. The first
// rock lies about 80 degrees below the barrels, past the limit of -10, so it stays preferred but
// is not engaged. The second is about 33 degrees up and is taken, in attack mode although it was
// given as silent.
TEST_F(LaserTurretTest, ADesignatedTargetIsEngagedAtTheNextUpdateWhenReachable)
{
    TurretModule* turret = Turret();
    const Vector3 barrels = turret->GetBarrelsTransform().position;
    SpaceCarcass* below = Rock(barrels + Vector3(0, -60, 10));
    turret->SetTarget(below, WeaponModule::kSilent, 0);
    EXPECT_EQ(turret->GetPreferredTarget(), below);
    EXPECT_EQ(turret->GetTarget(), nullptr);
    turret->Update(0.01f);
    EXPECT_EQ(turret->GetTarget(), nullptr);

    SpaceCarcass* above = Rock(barrels + Vector3(10, 40, 60));
    turret->SetTarget(above, WeaponModule::kSilent, 0);
    EXPECT_EQ(turret->GetTarget(), nullptr);
    turret->Update(0.01f);
    EXPECT_EQ(turret->GetTarget(), above);
    EXPECT_EQ(turret->GetMode(), WeaponModule::kAttack);

    // Off, the turret lets go and chooses nothing, whatever it is given.
    turret->DisableAutoTarget();
    EXPECT_EQ(turret->GetTarget(), nullptr);
    turret->SetTarget(above, WeaponModule::kAttack, 0);
    for (int tick = 0; tick < 5; ++tick)
        turret->Update(0.5f);
    EXPECT_EQ(turret->GetTarget(), nullptr);
    // The target given while the turret was off has been remembered, and switching on engages it
    // within the call, with no update in between.
    EXPECT_EQ(turret->EnableAutoTarget(), 0);
    EXPECT_EQ(turret->GetTarget(), above);
}

// A ship's side comes from its group, and it joins a group through a flight, so both ships are
// placed in flights first. The relation starts as neutral; the war has to come from the turret.
TEST_F(LaserTurretTest, TheSidesDecideWarOnAGivenShipAndWhichTargetsStay)
{
    TurretModule* turret = Turret();
    const Vector3 barrels = turret->GetBarrelsTransform().position;
    TestShip* target = MakeShip(barrels + Vector3(10, 40, 60));
    auto* pilot = new GamePilot("target");
    pilot->AssignUID();
    target->SetPilot(pilot);
    // The turret's ship flies in the player's group, the target in another.
    auto* own = new ShipGroup();
    own->SetName("PlayerGroup");
    auto* other = new ShipGroup();
    other->SetName("Raiders");
    own->GetOrCreateFlight(HashString("Guns"))->AddShip(m_ship);
    other->GetOrCreateFlight(HashString("Prey"))->AddShip(target);
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    const HashString player("PlayerGroup");
    const HashString raiders("Raiders");
    const int32_t neutral = kRelationNeutral;
    diplomacy->SetRelation(player, raiders, &neutral, true);

    // Engaging the given ship declares war, both ways with the player's group.
    turret->SetTarget(target, WeaponModule::kSilent, 0);
    turret->Update(0.01f);
    ASSERT_EQ(turret->GetTarget(), target);
    EXPECT_EQ(diplomacy->GetRelation(player, raiders), kRelationWar);
    EXPECT_EQ(diplomacy->GetRelation(raiders, player), kRelationWar);

    // Told that relations changed, it keeps an enemy and drops one that is no longer hostile.
    turret->RecheckTarget();
    EXPECT_EQ(turret->GetTarget(), target);
    diplomacy->SetRelation(player, raiders, &neutral, false);
    // The recheck acts at once: with the relation back at neutral the target is dropped without an
    // update.
    turret->RecheckTarget();
    EXPECT_EQ(turret->GetTarget(), nullptr);
    own->Kill();
    other->Kill();
}

// The six enemies stand about 27 to 34 degrees above the barrels, within the rise limits. The hook
// counts its calls in a Lua global and returns the range unchanged; a count of 1 shows that the
// range is worked out once for the whole choice and not per enemy.
TEST_F(LaserTurretTest, AChoiceAmongManyEnemiesAsksTheRangeHookOnce)
{
    TurretModule* turret = Turret();
    const Vector3 barrels = turret->GetBarrelsTransform().position;
    auto* own = new ShipGroup();
    own->SetName("PlayerGroup");
    auto* other = new ShipGroup();
    other->SetName("Raiders");
    own->GetOrCreateFlight(HashString("Guns"))->AddShip(m_ship);
    ShipFlight* prey = other->GetOrCreateFlight(HashString("Prey"));
    std::vector<BaseCarcass*> enemies;
    for (int i = 0; i < 6; ++i)
    {
        TestShip* enemy = MakeShip(barrels + Vector3(10.0f * static_cast<float>(i), 40.0f, 60.0f));
        auto* pilot = new GamePilot("enemy");
        pilot->AssignUID();
        enemy->SetPilot(pilot);
        prey->AddShip(enemy);
        enemies.push_back(enemy);
    }
    const int32_t war = kRelationWar;
    Root::GetDiplomacyManager()->SetRelation(HashString("PlayerGroup"), HashString("Raiders"), &war, true);
    DefineHooks("range_asked = 0\n"
                "function ModifyGunMaxDistance(p, v) range_asked = range_asked + 1 return v end");

    EXPECT_EQ(turret->ChooseTarget(), 1);
    EXPECT_NE(std::find(enemies.begin(), enemies.end(), turret->GetTarget()), enemies.end());
    lua_getglobal(ScriptBase::GetState(), "range_asked");
    EXPECT_EQ(lua_tonumber(ScriptBase::GetState(), -1), 1.0);
    // Takes the value that lua_getglobal pushed off the stack again, so the shared Lua state stays
    // balanced.
    lua_pop(ScriptBase::GetState(), 1);
    own->Kill();
    other->Kill();
}

// The barrel index is read before the update, because a shot advances it; the shot count then
// tells whether that barrel fired. Three barrels give 0, 1, 2 and then 0 again.
TEST_F(LaserTurretTest, BarrelsFireInTurnAndAdvanceOnlyWithAShot)
{
    TurretModule* turret = Turret();
    turret->SetTarget(Rock(turret->GetBarrelsTransform().position + Vector3(0, 30, 80)),
                      WeaponModule::kAttack, 0);
    std::vector<int32_t> order;
    for (int tick = 0; tick < 30 && order.size() < 4; ++tick)
    {
        const int32_t barrel = turret->GetBarrelIndex();
        const size_t before = Shots().size();
        turret->Update(0.1f);
        if (Shots().size() != before)
            order.push_back(barrel);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 0}));
    // Each shot left its own barrel's muzzle.
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_GT((shots[0]->GetPosition() - shots[1]->GetPosition()).Length(), 0.1f);

    // No manager, no shot: the barrel stays.
    m_shots.reset();
    const int32_t barrel = turret->GetBarrelIndex();
    for (int tick = 0; tick < 10; ++tick)
        turret->Update(0.1f);
    // A value above 0 shows that the turret was busy firing, so the barrel did not stay the same
    // out of idleness.
    EXPECT_GT(turret->GetShotCount() + static_cast<int32_t>(turret->GetFireState()), 0);
    EXPECT_EQ(turret->GetBarrelIndex(), barrel);
}

TEST_F(LaserTurretTest, ItsOwnHullInTheWayStopsTheShot)
{
    TurretModule* turret = Turret();
    // Turned to the left wing at rise 0 the barrels point across the hull; raised they clear it.
    turret->Rotate(3 * kHalfPi, 0.0f, 1.0f);
    EXPECT_FALSE(turret->IsClearOfOwnHull());
    turret->Rotate(3 * kHalfPi, kHalfPi / 2, 1.0f);
    EXPECT_TRUE(turret->IsClearOfOwnHull());

    turret->Rotate(0.0f, 0.0f, 1.0f);
    // The rock lies far to the left at a low height, so aiming at it brings the barrels back to
    // the blocked direction. In two seconds nothing is fired, and the held shots are not counted
    // either.
    turret->SetTarget(Rock(Vector3(-80.0f, 0.65f, -0.6f)), WeaponModule::kAttack, 0);
    for (int tick = 0; tick < 20; ++tick)
        turret->Update(0.1f);
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(turret->GetShotCount(), 0);
}

// A record is loaded into a new object made from the class id and saved again; equal bytes mean
// that nothing the record holds was lost or changed.
TEST_F(LaserTurretTest, LaserAndTurretRecordsRoundTrip)
{
    LaserGun* laser = FireLaser("laser", 2);
    TurretModule* turret = Turret();
    turret->SetTarget(Rock(Vector3(0, 40, 80)), WeaponModule::kAttack, 0);
    turret->Update(0.01f);
    for (WeaponModule* weapon : {static_cast<WeaponModule*>(laser), static_cast<WeaponModule*>(turret)})
    {
        SCOPED_TRACE(weapon->GetName().c_str());
        MemoryStream stream(0);
        ASSERT_TRUE(weapon->SaveState(stream));
        const std::vector<unsigned char> bytes = Drain(stream);
        // release takes the object out of its smart pointer, because it is ended by Kill below and
        // must not be deleted a second time.
        auto* copy = dynamic_cast<WeaponModule*>(
            ClassFactory::Instance().CreateInstance(weapon->GetClassID()).release());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Resaved(*copy, bytes), bytes);
        copy->ClearTarget();
        copy->Kill();
        // The cuts at 0, 5, 10 and so on stay below the full size, so each leaves an incomplete
        // record that LoadState must refuse. The partly loaded object must still survive Kill.
        for (size_t cut = 0; cut < bytes.size(); cut += 5)
        {
            auto* damaged = dynamic_cast<WeaponModule*>(
                ClassFactory::Instance().CreateInstance(weapon->GetClassID()).release());
            MemoryStream part = StreamOf(
                std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
            EXPECT_FALSE(damaged->LoadState(part)) << cut;
            damaged->Kill();
        }
    }
    // The laser's two words and the turret's preferred target end the records.
    MemoryStream laserRecord(0);
    ASSERT_TRUE(laser->SaveState(laserRecord));
    const std::vector<unsigned char> laserBytes = Drain(laserRecord);
    // The two words take the last 8 bytes, the damage kind first and the graph kind after it. Just
    // the lowest byte of each, which is stored first, is compared.
    EXPECT_EQ(laserBytes[laserBytes.size() - 8], DAMAGE_LASER);
    EXPECT_EQ(laserBytes[laserBytes.size() - 4], GRAPH_LASER);
    MemoryStream turretRecord(0);
    ASSERT_TRUE(turret->SaveState(turretRecord));
    const std::vector<unsigned char> turretBytes = Drain(turretRecord);
    uint32_t preferred = 0;
    // The target is saved as its unique id and not as a pointer, which would mean nothing after a
    // load.
    std::memcpy(&preferred, turretBytes.data() + turretBytes.size() - 4, 4);
    EXPECT_EQ(preferred, turret->GetPreferredTarget()->GetUniqID().Get());
}
} // namespace
