// The guns: their damage and graph words, the weapon's range, cone and line of
// fire, where shots leave, the burst cycle, the shot's shaping and its records.

#include "ships/WeaponFixture.h"

#include "ai/CommandKinds.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
class GunTest : public WeaponFixture
{
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        LoadWeapons(
            WeaponElement("SmallGun", "gun", "", {}, BulletElement()) +
            WeaponElement("SmallGun", "near_gun", "", {{"min_distance", "10"}, {"max_distance", "100"}},
                          BulletElement()) +
            WeaponElement("SmallGun", "blind_gun", "", {{"viewing_angle", "0"}}, BulletElement()) +
            WeaponElement("SmallGun", "quick_gun", "", {{"rate_of_fire", "0"}}, BulletElement()) +
            WeaponElement("SmallGun", "idle_gun", "", {{"burst_count", "0"}}, BulletElement()) +
            WeaponElement("SmallGun", "wide_gun", "", {{"dispersion", "2"}}, BulletElement()) +
            WeaponElement("SimpleBigGun", "cannon_a", "biggun_a", {}, BulletElement("40", "100", "", "BIG")) +
            WeaponElement("SimpleBigGun", "bare_cannon", "bare_barrel", {}, BulletElement()));
    }

    // A piloted gunship at the origin with the gun on its left point and a rock straight ahead of
    // that point at the distance.
    SmallGun* GunFacingRock(const char* gun, float distance, SpaceCarcass** rock = nullptr)
    {
        auto* module = ArmedShip<SmallGun>(gun, "Left");
        module->Update(0.0f);
        const Vector3 muzzle = module->GetModulePoint().GetWorldPosition();
        SpaceCarcass* target = Rock(muzzle + Vector3(0.0f, 0.0f, distance));
        module->SetTarget(target, WeaponModule::kAttack, 0);
        if (rock != nullptr)
            *rock = target;
        return module;
    }
};

TEST_F(GunTest, DamageAndGraphWordsFollowOneTableAndKeepTheValueForUnlistedWords)
{
    const struct
    {
        const char* damageType;
        const char* graphType;
        int32_t damage, graph;
    } cases[] = {
        {"splash", "Plasma", 2, 3},   {"", "", 1, 0},
        {"LASER", "laser", 4, 4},     {"IMPACT", "ROCKET", 1, 1},
        {"&#x20;LASER", "BIG", 1, 2}, {"Impact", "SMALL&#x20;", 1, 1},
        {"SPLASH", "small", 2, 1},
    };
    std::string elements;
    for (size_t i = 0; i < std::size(cases); ++i)
        elements += WeaponElement("SmallGun", ("typed" + std::to_string(i)).c_str(), "", {},
                                  BulletElement("10", "200", cases[i].damageType, cases[i].graphType));
    LoadWeapons(elements);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(std::string(cases[i].damageType) + "/" + cases[i].graphType);
        auto* gun = dynamic_cast<SmallGun*>(Module(("typed" + std::to_string(i)).c_str()));
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->GetBulletParams().GetDamageType(), cases[i].damage);
        EXPECT_EQ(gun->GetBulletParams().GetGraphType(), cases[i].graph);
        gun->Kill();
    }
    EXPECT_STREQ(GetGunneryHook(GRAPH_NONE), nullptr);
    EXPECT_STREQ(GetGunneryHook(GRAPH_SMALL), "ImproveSmallGun");
    EXPECT_STREQ(GetGunneryHook(GRAPH_BIG), "ImproveBigGun");
    EXPECT_STREQ(GetGunneryHook(GRAPH_PLASMA), "ImproveBigGun");
    EXPECT_STREQ(GetGunneryHook(GRAPH_LASER), "ImproveLaser");
    EXPECT_STREQ(GetGunneryHook(7), nullptr);
}

TEST_F(GunTest, AGunWithoutAKeyOfItsOwnOrOfItsBulletIsNotMade)
{
    const std::string bulletWithoutSpeed = "<BulletParams><damage>1</damage><bullet_length>1</bullet_length>"
                                           "<sfx_index>0</sfx_index></BulletParams>";
    std::string withoutBurst = WeaponElement("SmallGun", "no_burst", "", {}, BulletElement());
    withoutBurst.replace(withoutBurst.find("<burst_count>"), std::strlen("<burst_count>3</burst_count>"), "");
    LoadWeapons(withoutBurst + WeaponElement("SmallGun", "no_speed", "", {}, bulletWithoutSpeed) +
                WeaponElement("SmallGun", "no_bullet", "", {}, ""));
    for (const char* name : {"no_burst", "no_speed", "no_bullet"})
    {
        EXPECT_EQ(Module(name), nullptr) << name;
        EXPECT_NE(LoggedText().find(std::string("CreateModule('") + name + "') - module not created"),
                  std::string::npos)
            << name;
        LogOpen("LOGfile.txt");
    }
}

// The gunship (size 5) at the origin and rocks of size 2 on its axis: hull to hull is z - 3.5.
TEST_F(GunTest, RangeAndConeBoundariesDecideAcceptanceAndFire)
{
    auto* gun = ArmedShip<SmallGun>("near_gun", "Left");
    gun->Update(0.0f);
    const struct
    {
        float z;
        bool acceptable;
        int canFire;
    } cases[] = {
        {103.5f, true, 0},                                       // exactly the greatest distance
        {103.0f, true, 1}, {104.0f, false, 0}, {13.5f, true, 0}, // exactly the least distance
        {14.0f, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.z);
        SpaceCarcass* rock = Rock(Vector3(0.0f, 0.0f, c.z));
        gun->SetTarget(rock, WeaponModule::kAttack, 0);
        EXPECT_FLOAT_EQ(gun->GetDistanceToTarget(), c.z - 3.5f);
        const Vector3 ahead = gun->GetModulePoint().GetWorldPosition() + Vector3(0.0f, 0.0f, 50.0f);
        EXPECT_EQ(gun->IsAimPointAcceptable(ahead), c.acceptable);
        EXPECT_EQ(gun->CanFire(0), c.canFire);
        rock->Kill();
    }
    // No target: distance -1, the range test passes and nothing can be fired at.
    EXPECT_EQ(gun->GetDistanceToTarget(), -1.0f);
    EXPECT_TRUE(gun->IsAimPointAcceptable(Vector3(0.0f, 0.0f, 1000.0f)));
    EXPECT_EQ(gun->CanFire(0), 0);
    // The 30 degree cone around the point's forward axis, its edge included.
    const Vector3 muzzle = gun->GetModulePoint().GetWorldPosition();
    EXPECT_TRUE(gun->IsAimPointAcceptable(muzzle + Vector3(std::tan(0.5f), 0.0f, 1.0f)));
    EXPECT_FALSE(gun->IsAimPointAcceptable(muzzle + Vector3(std::tan(0.53f), 0.0f, 1.0f)));
    EXPECT_FALSE(gun->IsAimPointAcceptable(muzzle + Vector3(0.0f, 0.0f, -1.0f)));

    auto* blind = ArmedShip<SmallGun>("blind_gun", "Left");
    blind->Update(0.0f);
    const Vector3 point = blind->GetModulePoint().GetWorldPosition();
    EXPECT_TRUE(blind->IsAimPointAcceptable(point + Vector3(0.0f, 0.0f, 40.0f)));
    EXPECT_FALSE(blind->IsAimPointAcceptable(point + Vector3(0.1f, 0.0f, 40.0f)));
}

TEST_F(GunTest, TargetsAreHeldCountedAndDroppedWhenDead)
{
    SpaceCarcass* rock = nullptr;
    SmallGun* gun = GunFacingRock("gun", 100.0f, &rock);
    Vector3 aim;
    EXPECT_EQ(gun->GetAimPoint(aim), 1.0f);
    EXPECT_EQ(gun->GetChosenSolution(), 0);
    // A standing rock: the aim point is the rock itself.
    EXPECT_NEAR((aim - rock->GetPosition()).Length(), 0.0f, 1e-3f);

    // Giving the same target again keeps it and forgets the chosen solution.
    gun->SetTarget(rock, WeaponModule::kSilent, 0);
    EXPECT_EQ(gun->GetTarget(), rock);
    EXPECT_EQ(gun->GetChosenSolution(), -1);
    EXPECT_TRUE(gun->IsEngaged());
    EXPECT_EQ(gun->GetMode(), WeaponModule::kSilent);

    gun->ClearTarget();
    EXPECT_FALSE(gun->IsEngaged());
    EXPECT_EQ(gun->GetTarget(), nullptr);
    EXPECT_EQ(gun->GetAimPoint(aim), 0.0f);

    gun->SetTarget(rock, WeaponModule::kAttack, 0);
    rock->Kill();
    EXPECT_EQ(gun->GetAimPoint(aim), 0.0f);
    EXPECT_EQ(gun->GetDistanceToTarget(), -1.0f);
}

TEST_F(GunTest, ShotsLeaveTheShipsSmallGunPointOrTheBigGunsMuzzle)
{
    auto* left = ArmedShip<SmallGun>("gun", "Left");
    left->Update(0.0f);
    // "SMALLGUN:Left" of the fighter's places, on the ship's own mesh.
    EXPECT_EQ(left->GetModulePoint().object, m_ship->GetMesh());
    EXPECT_NEAR((left->GetModulePoint().GetWorldPosition() - Vector3(-1.9f, -0.1f, 0.2f)).Length(), 0.0f,
                1e-5f);

    auto* cannon = ArmedShip<SimpleBigGun>("cannon_a");
    cannon->Update(0.0f);
    const MeshObject* barrel = cannon->GetAttachInfo()->GetModuleMesh();
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(cannon->GetModulePoint().object, barrel);
    // "BIGGUN:Nose" at (0, -0.3, 1.9) and the muzzle 1.8 ahead of it.
    EXPECT_NEAR((cannon->GetModulePoint().GetWorldPosition() - Vector3(0.0f, -0.3f, 3.7f)).Length(), 0.0f,
                1e-5f);

    // A barrel without a muzzle is logged once per resolution and fires from the hull's centre.
    auto* bare = ArmedShip<SimpleBigGun>("bare_cannon", nullptr, Vector3(50.0f, 0.0f, 0.0f));
    bare->Update(0.0f);
    bare->Update(0.0f);
    EXPECT_EQ(bare->GetModulePoint().object, m_ship->GetMesh());
    EXPECT_NEAR((bare->GetModulePoint().GetWorldPosition() - Vector3(50.0f, 0.0f, 0.0f)).Length(), 0.0f,
                1e-5f);
    bare->OnAttach();
    bare->Update(0.0f);
    const std::string log = LoggedText();
    const std::string line =
        "ModuleAttachInfo::UpdateModulePoint() - module=bare_cannon - куда подевали gunpoint?";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    const size_t second = log.find(line, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(log.find(line, second + 1), std::string::npos);
}

// Burst 3 over 1.5 s with ticks of 0.25 s: shots at ticks 1, 3 and 5, the counter full at tick 6,
// recharging until the timer passes 1 s (tick 11), then the next burst at tick 12.
TEST_F(GunTest, ABurstSpreadsItsShotsOverTheRateOfFireThenRecharges)
{
    SmallGun* gun = GunFacingRock("gun", 100.0f);
    std::vector<int> shotTicks;
    std::vector<int32_t> states;
    for (int tick = 1; tick <= 12; ++tick)
    {
        const size_t before = Shots().size();
        Step(*gun, 0.25f);
        if (Shots().size() != before)
            shotTicks.push_back(tick);
        states.push_back(gun->GetFireState());
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{1, 3, 5, 12}));
    EXPECT_EQ(states, (std::vector<int32_t>{2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 2}));

    // A paused game does nothing; no burst count never fires; rate 0 fires on consecutive ticks.
    const float timer = gun->GetFireTimer();
    Step(*gun, 0.0f);
    EXPECT_EQ(gun->GetFireTimer(), timer);
    SmallGun* idle = GunFacingRock("idle_gun", 100.0f);
    SmallGun* quick = GunFacingRock("quick_gun", 100.0f);
    const size_t before = Shots().size();
    for (int tick = 0; tick < 3; ++tick)
    {
        idle->Update(0.1f);
        quick->Update(0.1f);
    }
    EXPECT_EQ(idle->GetFireState(), WeaponModule::kIdle);
    EXPECT_EQ(Shots().size(), before + 3);
}

TEST_F(GunTest, ATargetDyingMidBurstReturnsTheGunToIdleAtOnce)
{
    SpaceCarcass* rock = nullptr;
    SmallGun* gun = GunFacingRock("gun", 100.0f, &rock);
    Step(*gun, 0.25f);
    ASSERT_EQ(gun->GetFireState(), WeaponModule::kFiring);
    rock->Kill();
    gun->Update(0.25f);
    EXPECT_EQ(gun->GetFireState(), WeaponModule::kIdle);
    // A recharging gun keeps recharging.
    SmallGun* other = GunFacingRock("quick_gun", 100.0f, &rock);
    for (int tick = 0; tick < 4; ++tick)
        other->Update(0.1f);
    ASSERT_EQ(other->GetFireState(), WeaponModule::kRecharging);
    rock->Kill();
    other->Update(0.1f);
    EXPECT_EQ(other->GetFireState(), WeaponModule::kRecharging);
}

TEST_F(GunTest, ATargetLeavingTheConeGetsTheRememberedDirectionAtTheGreatestDistance)
{
    SpaceCarcass* rock = nullptr;
    SmallGun* gun = GunFacingRock("gun", 100.0f, &rock);
    Step(*gun, 0.25f);
    ASSERT_EQ(Shots().size(), 1u);
    // Out of the 30 degree cone: the next shots keep the first one's direction relative to the ship.
    rock->SetPosition(Vector3(200.0f, 0.0f, 100.0f), true);
    Step(*gun, 0.5f);
    ASSERT_EQ(Shots().size(), 2u);
    EXPECT_NEAR((gun->GetLastAim() - Vector3(0.0f, 0.0f, 500.0f)).Length(), 0.0f, 1e-2f);
    EXPECT_NEAR((gun->GetLocalFireDirection() - Vector3(0.0f, 0.0f, 500.0f)).Length(), 0.0f, 1e-2f);
}

TEST_F(GunTest, AnAttackTellsTheTargetOncePerBurstAndASilentOneNever)
{
    for (const int32_t mode : {WeaponModule::kAttack, WeaponModule::kSilent})
    {
        SCOPED_TRACE(mode);
        TestShip* target = MakeShip(Vector3(-1.9f, -0.1f, 100.0f), "testship");
        auto* listener = static_cast<TestBigGun*>(Fit(*target, "cannon"));
        listener->GetReceiver().Set(0x800);
        auto* gun = ArmedShip<SmallGun>("gun", "Left");
        gun->SetTarget(target, mode, 0);
        for (int tick = 0; tick < 12; ++tick)
            Step(*gun, 0.25f);
        EXPECT_EQ(listener->commands, mode == WeaponModule::kAttack ? 2 : 0);
        target->Kill();
        m_ship->Kill();
    }
}

TEST_F(GunTest, TheScatterFactorHalvesEveryFivePointsOfSkill)
{
    const struct
    {
        float skill, degrees;
    } cases[] = {{0, 15}, {5, 7.5f}, {10, 3.75f}, {2.5f, 11.25f}, {-3, 15}, {15, 1.875f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GunModule::GunneryScatterFactor(c.skill) * 15.0f, c.degrees, 1e-5f) << c.skill;

    // Every draw stays inside the rule's bounds and comes near them.
    SeedRand(3);
    const Vector3 d(0.0f, 0.0f, 10.0f);
    const float skillAngle = 0.2617994f;
    const float dispersionAngle = 0.0349066f;
    const float bound = 2.0f * 10.0f * (std::tan(skillAngle / 2) + std::tan(dispersionAngle / 2));
    float widest = 0.0f;
    for (int i = 0; i < 500; ++i)
    {
        const Vector3 offset = GunModule::Scatter(d, skillAngle, dispersionAngle) - d * 2.0f;
        for (const float component : {offset.x, offset.y, offset.z})
        {
            EXPECT_LE(std::fabs(component), bound * 1.0001f);
            widest = std::max(widest, std::fabs(component));
        }
    }
    EXPECT_GT(widest, 0.9f * bound);
    // No angles, no scatter: the direction doubled.
    const Vector3 straight = GunModule::Scatter(d, 0.0f, 0.0f);
    EXPECT_EQ(straight.z, 20.0f);
    EXPECT_EQ(straight.x, 0.0f);
}

// The pilot's skill comes from the gunnery hook; each shot's direction stays inside the scatter of
// that skill and the gun's dispersion.
TEST_F(GunTest, ShotsScatterWithinThePilotsSkillAndTheDispersion)
{
    const struct
    {
        const char* skill;
        float skillDegrees;
    } cases[] = {{"0", 15.0f}, {"5", 7.5f}, {"10", 3.75f}};
    SeedRand(11);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.skill);
        DefineHooks((std::string("function ImproveSmallGun(p, s, d) return ") + c.skill + ", d end").c_str());
        SmallGun* gun = GunFacingRock("wide_gun", 100.0f);
        m_shots = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_shots->Init("none.dds", "none.tuv", "projectiles.sfx"), 1);
        for (int tick = 0; tick < 40; ++tick)
            gun->Update(0.75f);
        const auto shots = Shots();
        ASSERT_GE(shots.size(), 20u);
        const float reach = std::tan(c.skillDegrees * 0.0087266f) + std::tan(0.0174533f);
        float widest = 0.0f;
        for (const Projectile* shot : shots)
        {
            // The aim is +z; the scattered direction is (u + v, 2 + u + v) over its length.
            const Vector3 direction = shot->GetDirection();
            const float slope = std::max(std::fabs(direction.x), std::fabs(direction.y)) / direction.z;
            EXPECT_LE(slope, reach / (1.0f - reach) * 1.0001f);
            widest = std::max(widest, slope);
        }
        EXPECT_GT(widest, 0.5f * reach);
        m_ship->Kill();
    }
}

TEST_F(GunTest, ASureShotStrengthensOneShotAndDropsItsSkillScatter)
{
    SmallGun* gun = GunFacingRock("gun", 100.0f);
    m_ship->ArmSnipeOut(50.0f);
    EXPECT_TRUE(gun->IsSureShotArmed());
    EXPECT_EQ(gun->GetSureShotBonus(), 50.0f);
    Step(*gun, 0.5f);
    Step(*gun, 0.5f);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_FLOAT_EQ(shots[0]->GetDamage(), 15.0f);
    EXPECT_NEAR((shots[0]->GetDirection() - Vector3(0.0f, 0.0f, 1.0f)).Length(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(shots[1]->GetDamage(), 10.0f);
    EXPECT_FALSE(gun->IsSureShotArmed());
}

TEST_F(GunTest, TheGraphTypePicksTheHookAndTheProjectileKind)
{
    DefineHooks("function ImproveSmallGun(p, s, d) return 100, d * 2 end\n"
                "function ImproveBigGun(p, s, d) return 100, d * 3 end\n"
                "function ImproveLaser(p, s, d) return 100, d * 5 end\n");
    const struct
    {
        const char* word;
        int32_t kind;
        float damage;
    } cases[] = {{"", 0, 10}, {"SMALL", 1, 20}, {"BIG", 2, 30}, {"PLASMA", 3, 30}, {"LASER", 4, 50}};
    std::string elements;
    for (const auto& c : cases)
        elements += WeaponElement("SmallGun", (std::string("graph_") + c.word).c_str(), "", {},
                                  BulletElement("10", "200", "SPLASH", c.word, "0"));
    LoadWeapons(elements);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.word);
        SmallGun* gun = GunFacingRock((std::string("graph_") + c.word).c_str(), 100.0f);
        const size_t before = Shots().size();
        Step(*gun, 0.5f);
        ASSERT_EQ(Shots().size(), before + 1);
        const Projectile& shot = *m_shots->GetFirst();
        EXPECT_EQ(shot.GetKind(), c.kind);
        EXPECT_FLOAT_EQ(shot.GetDamage(), c.damage);
        EXPECT_EQ(shot.GetDamageKind(), DAMAGE_SPLASH);
        EXPECT_EQ(shot.GetOwner(), m_ship->GetUniqID());
        m_ship->Kill();
    }
}

TEST_F(GunTest, TheRangeIsTheGreatestDistanceRaisedByTheIncrement)
{
    g_AIParameters->m_kinematicGunsRangeIncrement = 10.0f;
    DefineHooks("function ModifyGunMaxDistance(p, v) return v + 100 end");
    SmallGun* gun = GunFacingRock("gun", 100.0f);
    EXPECT_EQ(gun->GetMaxDistance(), 600.0f);
    Step(*gun, 0.5f);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_FLOAT_EQ(Shots()[0]->GetRange(), 660.0f);
    EXPECT_FLOAT_EQ(Shots()[0]->GetSpeed(), 200.0f);
    // Without a pilot the hooks are not asked.
    m_ship->SetPilot(nullptr);
    EXPECT_EQ(gun->GetMaxDistance(), 500.0f);
    g_AIParameters->m_kinematicGunsRangeIncrement = 0.0f;
}

TEST_F(GunTest, AShotWithoutAPilotOrThroughAnotherHullIsNotMade)
{
    SmallGun* gun = GunFacingRock("gun", 100.0f);
    // A rock between the gun and its target blocks the shot, which still counts in the burst.
    SpaceCarcass* wall = Rock(gun->GetModulePoint().GetWorldPosition() + Vector3(0.0f, 0.0f, 40.0f));
    Step(*gun, 0.5f);
    EXPECT_EQ(gun->GetShotCount(), 1);
    EXPECT_TRUE(Shots().empty());
    wall->Kill();
    m_ship->SetPilot(nullptr);
    Step(*gun, 0.5f);
    EXPECT_EQ(gun->GetShotCount(), 2);
    EXPECT_TRUE(Shots().empty());
    // The firing ship itself is in the way of a point behind it.
    EXPECT_FALSE(gun->IsLineOfFireClear(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, -1.0f)));
}

// The record of a gun with a target, both aim solutions and extreme values is read back and
// written again byte for byte; the aim solutions are 40 bytes with zero padding.
TEST_F(GunTest, AGunsRecordRoundTripsWithItsAimSolutions)
{
    SpaceCarcass* rock = nullptr;
    SmallGun* gun = GunFacingRock("gun", 100.0f, &rock);
    Step(*gun, 0.25f);
    gun->ArmSureShot(FLT_MAX);
    MemoryStream stream(0);
    ASSERT_TRUE(gun->SaveState(stream));
    const std::vector<unsigned char> bytes = Drain(stream);

    // The tail: target id, 2 x 20 bytes of solutions, fire state, mode.
    const size_t solutions = bytes.size() - 8 - 40;
    uint32_t targetId = 0;
    std::memcpy(&targetId, bytes.data() + solutions - 4, 4);
    EXPECT_EQ(targetId, rock->GetUniqID().Get());
    for (const size_t flag : {solutions + 16, solutions + 36})
    {
        EXPECT_LE(bytes[flag], 1);
        EXPECT_EQ(bytes[flag + 1], 0);
        EXPECT_EQ(bytes[flag + 2], 0);
        EXPECT_EQ(bytes[flag + 3], 0);
    }
    EXPECT_EQ(bytes[solutions + 16], 1);

    auto* copy = new SmallGun("copy");
    EXPECT_EQ(Resaved(*copy, bytes), bytes);
    EXPECT_EQ(copy->GetTarget(), rock);
    EXPECT_EQ(copy->GetFireState(), WeaponModule::kFiring);
    EXPECT_EQ(copy->GetSureShotBonus(), FLT_MAX);
    EXPECT_EQ(copy->GetBulletParams().GetGraphType(), GRAPH_SMALL);
    copy->ClearTarget();
    copy->Kill();

    // Every cut record is refused without reading past its end.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        auto* damaged = new SmallGun("damaged");
        MemoryStream part =
            StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_FALSE(damaged->LoadState(part)) << cut;
        damaged->Kill();
    }
}
} // namespace
