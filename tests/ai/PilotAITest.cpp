#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandSamples.h"
#include "ai/HangarStrategies.h"
#include "ai/StandMovePatrol.h"
#include "forces/PlayerFixture.h"
#include "game/DebugKeys.h"
#include "game/Game.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/SpecialTestClasses.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/KinematicCarcass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
using IdMap = std::map<int32_t, int32_t>;
constexpr float kTick = 1.0f / 30.0f;

// The pilot-killing order, which no command class carries.
class KillPilotCommand final : public EmptyCommand
{
public:
    const ClassID& GetClassID() const override
    {
        static const ClassID id(9952);
        return id;
    }
    std::unique_ptr<Command> Clone() const override { return std::make_unique<KillPilotCommand>(); }
    int GetCommandType() const override { return 0x200; }
};

using JinxEffect = TestEffect<9953, kActionJinxed>;

// The AI's record.
std::vector<unsigned char> Record(PilotAI& ai)
{
    MemoryStream out(0);
    EXPECT_TRUE(ai.Save(out));
    return Drain(out);
}

// The record loaded into the AI and its references bound.
void LoadRecord(PilotAI& ai, const std::vector<unsigned char>& record)
{
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record);
    EXPECT_TRUE(ai.Load(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
}

// The record loaded into a new AI, its references bound, and saved again.
std::vector<unsigned char> Resaved(const std::vector<unsigned char>& record)
{
    PilotAI copy;
    LoadRecord(copy, record);
    return Record(copy);
}

using PilotAITest = AIFixture;

// Every kind once, as it arrives at a fresh AI: the answer, what is queued for the strategies, what
// is booked and the strategy it leaves current.
TEST_F(PilotAITest, EachCommandKindIsTakenQueuedOrBookedByItsTypeBit)
{
    struct Expected
    {
        int answer;
        int queued;
        IdMap attackers;
        IdMap chasers;
        bool collided;
        int32_t strategy;
    };
    const IdMap shooter = {{int32_t(kSamplePilot), 1}};
    const Expected taken{1, 0, {}, {}, false, 110};
    const Expected queued{1, 1, {}, {}, false, 110};
    const Expected refused{0, 0, {}, {}, false, 110};
    // Every kind not named here is taken without effect.
    const std::map<int, Expected> expected = {
        {0x1, {1, 0, {}, {}, false, 112}},
        {0x8, {1, 1, {}, {}, false, 111}},
        {0x10, {1, 0, {}, {}, true, 110}},
        {0x80, {1, 0, {}, {}, false, 139}},
        {0x100, {1, 0, {}, {}, false, 119}},
        {0x800, {1, 1, shooter, {}, false, 110}},
        {0x2000, refused},
        {0x4000, refused},
        {0x8000, {1, 0, {}, shooter, false, 110}},
        // The sample's task 5 cloaks the flight.
        {0x10000, {1, 0, {}, {}, false, 115}},
        {0x40000, queued},
        {0x80000, queued},
        {0x100000, {1, 1, {}, {}, false, 138}},
        {0x200000, queued},
        {0x400000, queued},
        {0x800000, queued},
        {0x1000000, queued},
        {0x4000000, {1, 0, {}, {}, false, 121}},
        {0x8000000, refused},
        {0x20000000, {1, 0, {}, {}, false, 141}},
        {0x40000000, queued},
    };
    TestShip* other = MakeShip(Vector3(0.0f, 0.0f, 500.0f));
    for (const CommandSample& sample : kCommandSamples)
    {
        SCOPED_TRACE(sample.name);
        TestShip* ship = PilotedShip("ace");
        PilotAI& ai = AIOf(*ship);
        const std::unique_ptr<Command> command = sample.make(other);
        const auto found = expected.find(sample.typeBit);
        const Expected& want = found != expected.end() ? found->second : taken;
        EXPECT_EQ(ai.OnCommand(command.get()), want.answer);
        EXPECT_EQ(ai.GetCommandQueue()->GetCount(), want.queued);
        if (want.queued == 1)
        {
            EXPECT_NE(ai.GetCommandQueue()->Find(sample.typeBit), nullptr);
        }
        EXPECT_EQ(ai.GetAttackers(), want.attackers);
        EXPECT_EQ(ai.GetChasers(), want.chasers);
        EXPECT_EQ(ai.IsCollided(), want.collided);
        EXPECT_EQ(ai.GetStrategyClassID(), want.strategy);
        ship->GetPilot()->Kill();
        ship->Kill();
    }
    PilotAI ai;
    EXPECT_EQ(ai.OnCommand(nullptr), 1);
}

// A fresh AI stands; orders switch, stopping what ran, and a strategy that is over stands again.
TEST_F(PilotAITest, OrdersSwitchTheStrategyAndWhatIsOverStands)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    ASSERT_EQ(ai.GetStrategyClassID(), 110);
    auto* stand = static_cast<Stand*>(ai.GetStrategy(PilotAI::kStand));
    EXPECT_EQ(stand->GetEngage(), 1);
    EXPECT_STREQ(stand->GetName().c_str(), "Stand\\KeepLevel");
    EXPECT_EQ(ai.GetTime(), 0.0f);
    EXPECT_EQ(ai.GetCommandQueue()->GetCount(), 0);
    // Standing began again on the ship, whose body now comes to rest.
    EXPECT_TRUE(ship->GetBody().IsRestDetectionEnabled());

    DynamicArray<Vector3> route;
    route.SetSize(2);
    route[0] = Vector3(0.0f, 0.0f, 400.0f);
    route[1] = Vector3(0.0f, 0.0f, 800.0f);
    // What each order leaves current (0: what ran goes on) and Stand's engage flag.
    const struct
    {
        const char* what;
        std::unique_ptr<Command> command;
        int32_t strategy;
        int32_t engage;
    } orders[] = {
        {"maneuver", std::make_unique<CommandManeuver>(Vector3(0.0f, 0.0f, 300.0f), 1), 112, 1},
        {"stop 0", std::make_unique<CommandStop>(0), 110, 0},
        {"patrol", std::make_unique<CommandRoundPatrol>(route, 1, 1), 139, 0},
        {"stop 1", std::make_unique<CommandStop>(1), 110, 1},
        {"task 4", std::make_unique<CommandFlightShipTaskSwitch>(4), 0, 1},
        {"stop 0 again", std::make_unique<CommandStop>(0), 110, 0},
        {"task 1", std::make_unique<CommandFlightShipTaskSwitch>(1), 110, 1},
    };
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.what);
        ProbeStrategy& probe = PilotAITestAccess::Place(ai, PilotAI::kRepair);
        EXPECT_EQ(ai.OnCommand(order.command.get()), 1);
        EXPECT_EQ(probe.stopped, order.strategy != 0 ? 1 : 0);
        EXPECT_EQ(ai.GetStrategyClassID(), order.strategy != 0 ? order.strategy : ProbeStrategy::kId);
        EXPECT_EQ(stand->GetEngage(), order.engage);
    }

    // A move to where the ship already is ends in the first update, and the AI stands.
    CommandManeuver here(ship->GetPosition(), 0);
    ai.OnCommand(&here);
    ASSERT_EQ(ai.GetStrategyClassID(), 112);
    ai.Update(kTick);
    EXPECT_EQ(ai.GetStrategyClassID(), 110);
    EXPECT_EQ(stand->GetEngage(), 1);
}

// Sequences of commands and what they leave.
TEST_F(PilotAITest, ReportsBookAndUnbookAndAttacksNeedALiveOtherTarget)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    TestShip* dead = MakeShip(Vector3(0.0f, 0.0f, 300.0f));
    dead->Kill();
    CommandAttack ownShip(ship);
    CommandAttack deadTarget(dead);
    EXPECT_EQ(ai.OnCommand(&ownShip), 1);
    EXPECT_EQ(ai.OnCommand(&deadTarget), 1);
    EXPECT_EQ(ai.GetCommandQueue()->GetCount(), 0);

    CommandIShootYou shot{UniqID(kSamplePilot)};
    ai.OnCommand(&shot);
    ai.OnCommand(&shot);
    EXPECT_TRUE(ai.IsAttacked());
    const std::unique_ptr<Command> leave = LoadedFromWords<CommandILeaveYou>({0x0ABCDEF0, kSamplePilot});
    ai.OnCommand(leave.get());
    EXPECT_FALSE(ai.IsAttacked());

    CommandChaseSwitch on(UniqID(kSamplePilot), 1);
    CommandChaseSwitch off(UniqID(kSamplePilot), 0);
    ai.OnCommand(&on);
    EXPECT_TRUE(ai.IsChasedBy(UniqID(kSamplePilot)));
    ai.OnCommand(&off);
    EXPECT_TRUE(ai.GetChasers().empty());

    // A running strategy is neither stopped nor replaced by task 4.
    ProbeStrategy& probe = PilotAITestAccess::Place(ai, PilotAI::kStand);
    CommandFlightShipTaskSwitch task4(4);
    EXPECT_EQ(ai.OnCommand(&task4), 1);
    EXPECT_EQ(ai.GetCurrentStrategy(), &probe);
    EXPECT_EQ(probe.stopped, 0);

    // The ship's receiver offers orders to its pilot's AI first; a ship's own collisions send none.
    CommandSupportMe support(dead);
    EXPECT_EQ(ship->GetReceiver().OnCommand(&support), 1);
    EXPECT_NE(ai.GetCommandQueue()->Find(0x40000), nullptr);
    EXPECT_EQ(ship->GetReceiver().GetFlags() & 0x10u, 0u);
    CommandCollide collide(Vector3(1.0f, 2.0f, 3.0f));
    ship->GetReceiver().OnCommand(&collide);
    EXPECT_TRUE(ai.IsCollided());
    ai.ClearCollided();
    EXPECT_FALSE(ai.IsCollided());
    // The queued copy counts the dead ship, which the root deletes first at the end.
    ai.GetCommandQueue()->Clear();
}

TEST_F(PilotAITest, TheKillOrderKillsThePilotWhoseAIGoesWithIt)
{
    TestShip* ship = PilotedShip("ace");
    GamePilot* pilot = ship->GetPilot();
    KillPilotCommand kill;
    EXPECT_EQ(ship->OnCommand(&kill), 1);
    EXPECT_TRUE(pilot->IsDead());
    EXPECT_EQ(pilot->GetAI(), nullptr);
    EXPECT_EQ(ship->GetPilot(), nullptr);
}

TEST_F(PilotAITest, AnUpdateRunsTheStrategyOnTheClockAndClearsTheQueue)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    ProbeStrategy& probe = PilotAITestAccess::Place(ai, PilotAI::kRepair);
    bool sawOrder = false;
    probe.onProcess = [&] { sawOrder = ai.GetCommandQueue()->Find(0x800000) != nullptr; };
    CommandAmbush ambush;
    ai.OnCommand(&ambush);
    ai.Update(0.25f);
    EXPECT_TRUE(sawOrder);
    EXPECT_EQ(ai.GetCommandQueue()->GetCount(), 0);
    EXPECT_FLOAT_EQ(probe.lastDt, 0.25f);
    ai.Update(0.5f);
    ai.Update(0.0f);
    EXPECT_FLOAT_EQ(ai.GetTime(), 0.75f);
    EXPECT_EQ(probe.processed, 3);

    // The halt switch leaves only the clock running.
    ai.OnCommand(&ambush);
    g_DebugSwitches[kDebugHaltAI] = 1;
    ai.Update(0.25f);
    g_DebugSwitches[kDebugHaltAI] = 0;
    EXPECT_FLOAT_EQ(ai.GetTime(), 1.0f);
    EXPECT_EQ(probe.processed, 3);
    EXPECT_EQ(ai.GetCommandQueue()->GetCount(), 1);

    // A strategy that is over stops, and the AI stands.
    probe.over = true;
    ai.Update(0.25f);
    EXPECT_EQ(probe.stopped, 1);
    EXPECT_EQ(ai.GetStrategyClassID(), 110);

    // An inactive ship, no pilot and a dead pilot stop the clock.
    ship->SetActive(false, true);
    ai.Update(1.0f);
    EXPECT_FLOAT_EQ(ai.GetTime(), 1.25f);
    PilotAI lone;
    lone.Update(1.0f);
    EXPECT_FLOAT_EQ(lone.GetTime(), 0.0f);
    TestShip* second = PilotedShip("second", Vector3(0.0f, 0.0f, 200.0f));
    PilotAI watcher;
    watcher.OnAttach(second->GetPilot());
    second->GetPilot()->Kill();
    watcher.Update(1.0f);
    EXPECT_FLOAT_EQ(watcher.GetTime(), 0.0f);
    EXPECT_EQ(watcher.GetPilot(), nullptr);
}

// Each update reads ahead into the AIs made after its own: the AIs of ships that go, from the
// middle, the end and the front of those made, leave the others flying on their clocks.
TEST_F(PilotAITest, AIsThatGoInAnyOrderLeaveTheOthersFlying)
{
    std::vector<TestShip*> ships;
    for (int i = 0; i < 5; ++i)
        ships.push_back(PilotedShip("ace", Vector3(0.0f, 0.0f, 100.0f * static_cast<float>(i))));
    std::vector<size_t> flying = {0, 1, 2, 3, 4};
    int ticks = 0;
    for (const size_t gone : {2, 4, 0})
    {
        ships[gone]->GetPilot()->Kill();
        std::erase(flying, gone);
        ++ticks;
        for (const size_t i : flying)
            AIOf(*ships[i]).Update(kTick);
        for (const size_t i : flying)
            EXPECT_FLOAT_EQ(AIOf(*ships[i]).GetTime(), kTick * static_cast<float>(ticks)) << "ship " << i;
    }
    // An AI made after the others died reads none of theirs.
    TestShip* late = PilotedShip("ace", Vector3(0.0f, 0.0f, 600.0f));
    AIOf(*ships[1]).Update(kTick);
    AIOf(*late).Update(kTick);
    EXPECT_FLOAT_EQ(AIOf(*late).GetTime(), kTick);
}

TEST_F(PilotAITest, TheStateLineShowsWhileAskedForAndAStrategyRuns)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    ai.Update(kTick);
    EXPECT_EQ(ship->GetDebugText(), nullptr);
    g_AIShowState = 1;
    ai.Update(kTick);
    EXPECT_NE(ship->GetDebugText(), nullptr);
    g_AIShowState = 0;
    ai.Update(kTick);
    EXPECT_EQ(ship->GetDebugText(), nullptr);
}

// The steering the tasks add along the nose becomes the throttle; small changes stay with the AI.
TEST_F(PilotAITest, SteeringAlongTheNoseSetsTheThrottle)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    ProbeStrategy& probe = PilotAITestAccess::Place(ai, PilotAI::kStand);
    constexpr float kDt = 1.0f / 30.0f;
    const float full = ai.GetFullSpeedForce() * kDt;
    Vector3 steer;
    probe.onProcess = [&] { ai.AddSteering(steer); };
    const struct
    {
        Vector3 steering;
        float dt;
        float throttle;
    } rules[] = {
        {{0.0f, 0.0f, 0.5f * full}, kDt, 0.5f}, {{0.0f, 0.0f, 2.0f * full}, kDt, 1.0f},
        {{0.0f, 0.0f, -full}, kDt, 0.0f},       {{full, 0.0f, 0.0f}, kDt, 0.0f},
        {{0.0f, 0.0f, 1.0f}, 1e-6f, 0.0f},
    };
    for (const auto& rule : rules)
    {
        ship->GetBody().Place(Vector3d(0.0, 0.0, 0.0), Quaternion::kIdentity);
        steer = rule.steering;
        ai.Update(rule.dt);
        EXPECT_NEAR(ai.GetThrottle(), rule.throttle, 1e-4f) << rule.steering.x << " " << rule.steering.z;
    }

    // Each step's throttle and the engine power the ship holds afterwards.
    const struct
    {
        float throttle;
        float power;
    } steps[] = {{0.55f, 0.55f}, {0.5f, 0.55f}, {0.05f, 0.05f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {0.45f, 0.45f}};
    for (const auto& step : steps)
    {
        ship->GetBody().Place(Vector3d(0.0, 0.0, 0.0), Quaternion::kIdentity);
        steer = Vector3(0.0f, 0.0f, step.throttle * full);
        ai.Update(kDt);
        EXPECT_NEAR(ship->GetEnginePower(), step.power, 1e-4f) << step.throttle;
    }
}

TEST_F(PilotAITest, AttachingAddsAndDetachingTakesTheAIsMass)
{
    PilotAI lone;
    lone.OnAttach(nullptr);
    GamePilot* walker = NewPilot("walker");
    lone.OnAttach(walker);
    EXPECT_EQ(lone.GetPilot(), nullptr);
    const std::string log = LoggedText();
    EXPECT_NE(log.find("PilotAI::OnAttach: parentPilot == NULL!!!"), std::string::npos);
    EXPECT_NE(log.find("PilotAI::OnAttach: parentPilot->GetPilotShip() == NULL!!!"), std::string::npos);

    TestShip* ship = MakeShip();
    GamePilot* ace = NewPilot("ace");
    const int32_t references = ace->GetRefCount();
    ship->SetPilot(ace);
    ASSERT_NE(ace->GetAI(), nullptr);
    // The body carries it; the ship's own value, which saves keep, does not.
    EXPECT_FLOAT_EQ(ship->GetMass(), 10.1f);
    EXPECT_FLOAT_EQ(ship->GetMassValue(), 10.0f);
    // The ship and the AI each count the pilot.
    EXPECT_EQ(ace->GetRefCount(), references + 2);

    PilotAI second;
    second.OnAttach(ace);
    EXPECT_EQ(ace->GetRefCount(), references + 3);
    second.OnDetach();
    EXPECT_FLOAT_EQ(ship->GetMass(), 10.0f);
    EXPECT_EQ(second.GetPilot(), ace);
    EXPECT_EQ(ace->GetRefCount(), references + 3);

    // The pilot's own AI goes with the ship.
    ship->SetPilot(nullptr);
    EXPECT_EQ(ace->GetAI(), nullptr);
    EXPECT_FLOAT_EQ(ship->GetMass(), 10.0f);
    EXPECT_FLOAT_EQ(ship->GetMassValue(), 10.0f);
    // A dead pilot is only let go of.
    ship->SetPilot(ace);
    second.OnAttach(ace);
    ace->Kill();
    const float mass = ship->GetMass();
    second.OnDetach();
    EXPECT_EQ(second.GetPilot(), nullptr);
    EXPECT_FLOAT_EQ(ship->GetMass(), mass);
}

// The answers without a pilot, with a dead one and with a pilot who lost the ship.
TEST_F(PilotAITest, ServicesAnswerNeutrallyWithoutAShip)
{
    g_AIParameters->m_chaseDistance = 1200.0f;
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 30.0f));
    TestShip* other = MakeShip(Vector3(0.0f, 0.0f, 60.0f));
    TestShip* ship = MakeShip(Vector3(5.0f, 6.0f, 7.0f));
    GamePilot* dead = NewPilot("dead");
    GamePilot* walker = NewPilot("walker");
    PilotAI none;
    PilotAI ofDead;
    PilotAI ofWalker;
    ship->SetPilot(dead);
    ofDead.OnAttach(dead);
    dead->Kill();
    ship->SetPilot(walker);
    ofWalker.OnAttach(walker);
    ship->SetPilot(nullptr);

    const Vector3 p(1.0f, 2.0f, 3.0f);
    for (PilotAI* ai : {&none, &ofDead, &ofWalker})
    {
        SCOPED_TRACE(ai == &none ? "no pilot" : ai == &ofDead ? "dead pilot" : "shipless pilot");
        EXPECT_EQ(ai->GetMaxSpeed(), 0.0f);
        EXPECT_EQ(ai->GetManeuverability(), 0.0f);
        EXPECT_FALSE(ai->GetShipUID().IsValid());
        EXPECT_EQ(ai->GetPilotUID(), ai == &ofWalker ? walker->GetUniqID() : UniqID());
        const Quaternion q = ai->GetOrientation();
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_TRUE(ai->GetPosition().IsZero());
        EXPECT_TRUE(ai->GetVelocity().IsZero());
        EXPECT_TRUE(ai->GetParticlePosition(3).IsZero());
        EXPECT_TRUE(ai->GetParticleVelocity(3).IsZero());
        EXPECT_EQ(ai->WorldToLocalPoint(p).z, 3.0f);
        EXPECT_EQ(ai->WorldToLocalDirection(p).y, 2.0f);
        EXPECT_EQ(ai->LocalToWorldDirection(p).x, 1.0f);
        EXPECT_EQ(ai->GetForceForSpeed(10.0f), 0.0f);
        EXPECT_EQ(ai->GetSpeedFactor(10.0f), 0.0f);
        EXPECT_EQ(ai->GetMass(), 0.0f);
        EXPECT_EQ(ai->GetSize(), 0.0f);
        EXPECT_EQ(ai->GetFullSpeedForce(), 0.0f);
        EXPECT_EQ(ai->GetSteeringPower(), 0.0f);
        EXPECT_EQ(ai->AddSteering(p), 0);
        EXPECT_EQ(ai->GetSteering().z, 3.0f);
        Vector3 aim = p;
        EXPECT_EQ(ai->GetWeaponAimPoint(&aim), 0.0f);
        EXPECT_EQ(aim.x, 1.0f);
        EXPECT_EQ(ai->FindObstacleOnWay(Vector3(0.0f, 0.0f, 100.0f)), nullptr);
        EXPECT_TRUE(ai->GetSide().IsEmpty());
        IndexedList<BaseCarcass> enemies;
        enemies.Append(other);
        EXPECT_FALSE(ai->CollectVisibleEnemies(enemies, 1000.0f));
        EXPECT_EQ(enemies.GetCount(), 0);
        EXPECT_FALSE(ai->IsEnemy(other));
        EXPECT_FALSE(ai->CanSee(other, 0.0f));
        EXPECT_TRUE(ai->CanSee(rock, 0.0f));
        EXPECT_EQ(ai->GetChaseDistance(), 1200.0f);
        EXPECT_FALSE(ai->DockIntoMothership());
        EXPECT_EQ(ai->GetFlight(), nullptr);
        Vector3 place = p;
        Vector3 velocity = p;
        ai->GetFormationPosition(&place, &velocity);
        EXPECT_TRUE(place.IsZero());
        EXPECT_TRUE(velocity.IsZero());
        EXPECT_FALSE(ai->IsFlightLeader() || ai->IsPlayerMothership() || ai->IsInterceptor() ||
                     ai->IsCorvette() || ai->IsBigShip() || ai->IsStation() || ai->IsFearless());
        EXPECT_TRUE(ai->GetTractorBeamPoint(p).IsZero());
        EXPECT_EQ(ai->GetRepairRate(), 0.0f);
        EXPECT_FALSE(ai->SetFlightFlag(1));
        EXPECT_FALSE(ai->IsSelfDirected());
    }
    EXPECT_EQ(ofDead.GetPilot(), nullptr);
}

TEST_F(PilotAITest, ServicesReadTheShipAndItsBody)
{
    TestShip* ship = PilotedShip("ace", Vector3(0.0f, 0.0f, 0.0f));
    PilotAI& ai = AIOf(*ship);
    EXPECT_FLOAT_EQ(ai.GetMass(), 10.1f);
    EXPECT_NEAR(ai.GetFullSpeedForce(), 10.1 * 120.0 * 0.3558718933676701, 1e-3);
    EXPECT_NEAR(ai.GetSpeedFactor(10.0f), 3.547608946f, 1e-6f);
    EXPECT_EQ(ai.GetShipUID(), ship->GetUniqID());
    EXPECT_EQ(ai.GetSteeringPower(), ship->GetSteeringPower());
    EXPECT_EQ(ai.GetSize(), ship->GetSize());
    EXPECT_TRUE(ai.IsCorvette() == false && ai.IsInterceptor() == false);
    // The ship sees no other ship before it has a group.
    TestShip* other = MakeShip(Vector3(0.0f, 0.0f, 40.0f));
    EXPECT_FALSE(ai.CanSee(other, 0.0f));

    // Repairs stay within 0 and "hit_points".
    other->SetHitPoints(90.0f);
    ai.RepairCarcass(other, 50.0f);
    EXPECT_EQ(other->GetHitPoints(), 100.0f);
    ai.RepairCarcass(other, -500.0f);
    EXPECT_EQ(other->GetHitPoints(), 0.0f);
    other->Kill();

    // Steering pushes the whole body, a force one particle; a Jinxed pilot pushes nothing.
    ai.AddSteering(Vector3(0.0f, 0.0f, 3.0f));
    ai.ApplyForce(Vector3(0.0f, 1.0f, 0.0f), 1);
    Tick(1.0f / 30.0f);
    EXPECT_GT(ai.GetVelocity().z, 0.0f);
    EXPECT_GT(ai.GetParticleVelocity(1).y, 0.0f);

    TestShip* jinxed = PilotedShip("jinxed", Vector3(500.0f, 0.0f, 0.0f));
    PilotAI& blocked = AIOf(*jinxed);
    jinxed->GetPilot()->AddSpecialImplementation(std::make_unique<JinxEffect>(10.0f));
    EXPECT_EQ(blocked.AddSteering(Vector3(0.0f, 0.0f, 3.0f)), 1);
    blocked.ApplyForce(Vector3(0.0f, 5.0f, 0.0f), 1);
    EXPECT_TRUE(blocked.GetSteering().IsZero());
    Tick(1.0f / 30.0f);
    EXPECT_TRUE(blocked.GetVelocity().IsZero());
    EXPECT_TRUE(blocked.GetParticleVelocity(1).IsZero());
}

TEST_F(PilotAITest, TheObstacleOnTheWayIsInTheProbeOrNearestAlongTheCast)
{
    g_AIParameters->m_assumedFlightSize = 5.0f;
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    SpaceCarcass* near = Make(Vector3(0.0f, 0.0f, 50.0f));
    SpaceCarcass* far = Make(Vector3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 0.0f, 0.005f)), nullptr);
    // The own ship is never in the way.
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 0.0f, 2.0f)), nullptr);
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 3.0f, 100.0f)), far);
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 0.0f, 150.0f)), far);
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 0.0f, 75.0f)), near);
    EXPECT_EQ(ai.FindObstacleOnWay(Vector3(0.0f, 0.0f, -150.0f)), nullptr);
}

TEST_F(PilotAITest, AFreshRecordHoldsTheVariablesTheEmptyQueueAndItsStrategies)
{
    PilotAI ai;
    const std::vector<unsigned char> record = Record(ai);
    // 92 bytes of the AI's own and the records of Stand (768), Destruction (656), Move (792),
    // ActLikeMe (632), Cloaking and MissileDefence (44 each), Repair (52), Defend (632), Escort
    // (736), Patrol (868), ComeToHangar (164), DockWingman (24), LongRangeAttack (192) and
    // ComeToPortal (160).
    ASSERT_EQ(record.size(), 5856u);
    // After the separator and 64 bytes of variables: pilot 0, the queue block (length 4, count 0),
    // two empty maps and Stand current.
    EXPECT_EQ(std::vector<unsigned char>(record.begin() + 68, record.begin() + 92),
              WordBytes({0, 4, 0, 0, 0, 110}));
    EXPECT_EQ(std::vector<unsigned char>(record.begin(), record.begin() + 4), WordBytes({0x0ABCDEF0}));
    EXPECT_EQ(Resaved(record), record);

    // Attackers and chasers in ascending id order.
    for (const uint32_t id : {30u, 10u, 20u})
    {
        CommandIShootYou shot{UniqID(id)};
        ai.OnCommand(&shot);
    }
    for (const uint32_t id : {9u, 4u})
    {
        CommandChaseSwitch chase(UniqID(id), 1);
        ai.OnCommand(&chase);
    }
    ai.GetCommandQueue()->Clear();
    const std::vector<unsigned char> booked = Record(ai);
    ASSERT_EQ(booked.size(), 5896u);
    EXPECT_EQ(std::vector<unsigned char>(booked.begin() + 80, booked.begin() + 132),
              WordBytes({3, 10, 1, 20, 1, 30, 1, 2, 4, 1, 9, 1, 110}));
    EXPECT_EQ(Resaved(booked), booked);

    // The current strategy by its id; an id of no strategy there is, or none, loads standing.
    const struct
    {
        uint32_t saved;
        int32_t loaded;
    } ids[] = {{111, 111}, {112, 112}, {113, 113},  {115, 115},       {116, 116}, {117, 117},
               {118, 118}, {119, 119}, {120, 120},  {121, 121},       {138, 138}, {139, 139},
               {141, 141}, {140, 110}, {9999, 110}, {0xFFFFFFFF, 110}};
    for (const auto& id : ids)
    {
        std::vector<unsigned char> bytes = record;
        const std::vector<unsigned char> word = WordBytes({id.saved});
        std::copy(word.begin(), word.end(), bytes.begin() + 88);
        PilotAI copy;
        MemoryStream in = StreamOf(bytes);
        EXPECT_TRUE(copy.Load(in)) << id.saved;
        EXPECT_EQ(copy.GetStrategyClassID(), id.loaded) << id.saved;
    }
}

TEST_F(PilotAITest, RecordsWithExtremeValuesAndQueuesComeBackByteForByte)
{
    TestShip* other = MakeShip(Vector3(0.0f, 0.0f, 500.0f));
    PilotAI ai;
    for (const CommandSample& sample : kCommandSamples)
    {
        if (sample.typeBit == 0x40000 || sample.typeBit == 0x800000 || sample.typeBit == 0x400000 ||
            sample.typeBit == 0x80000 || sample.typeBit == 0x40000000 || sample.typeBit == 0x800)
            ai.OnCommand(sample.make(other).get());
    }
    ASSERT_EQ(ai.GetCommandQueue()->GetCount(), 6);
    const std::vector<unsigned char> queued = Record(ai);
    EXPECT_EQ(Resaved(queued), queued);

    // The variables at the limits of their kinds: collided, time, steering, throttle; then the
    // strategies of a fresh AI.
    std::vector<unsigned char> extreme =
        WordBytes({0x0ABCDEF0, 1,          1,          0, 1, 0x7F7FFFFF, 0xFF7FFFFF, 1,
                   0x7F800000, 0x80000000, 0x00000001, 0, 0, 0,          0,          0x7FC00000,
                   0xFF800000, 0,          4,          0, 0, 0,          112});
    const std::vector<unsigned char> fresh = Record(ai);
    extreme.insert(extreme.end(), fresh.end() - 5764, fresh.end());
    EXPECT_EQ(Resaved(extreme), extreme);
}

TEST_F(PilotAITest, DamagedRecordsFailAndThePilotBindsAfterTheLoad)
{
    PilotAI fresh;
    const std::vector<unsigned char> record = Record(fresh);
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } damaged[] = {
        {"truncated", std::vector<unsigned char>(record.begin(), record.begin() + 90)},
        {"separator",
         [&]
         {
             auto b = record;
             b[0] = 0;
             return b;
         }()},
        {"too many attackers",
         [&]
         {
             auto b = record;
             b[82] = 2;
             return b;
         }()},
        {"negative chasers",
         [&]
         {
             auto b = record;
             b[84] = b[85] = b[86] = b[87] = 0xFF;
             return b;
         }()},
    };
    for (const auto& entry : damaged)
    {
        PilotAI copy;
        MemoryStream in = StreamOf(entry.bytes);
        EXPECT_FALSE(copy.Load(in)) << entry.what;
        EXPECT_TRUE(copy.GetAttackers().empty()) << entry.what;
    }

    TestShip* ship = PilotedShip("ace");
    GamePilot* ace = ship->GetPilot();
    const std::vector<unsigned char> held = Record(AIOf(*ship));
    ObjectLinkResolver resolver;
    PilotAI copy;
    MemoryStream in = StreamOf(held);
    ASSERT_TRUE(copy.Load(in));
    EXPECT_EQ(copy.GetPilot(), nullptr);
    resolver.ResolveAll();
    EXPECT_EQ(copy.GetPilot(), ace);
}

// A pilot's full record carries its AI and makes it again on load.
TEST_F(PilotAITest, APilotsFullRecordHoldsItsAI)
{
    TestShip* ship = PilotedShip("ace");
    GamePilot* ace = ship->GetPilot();
    CommandIShootYou shot{UniqID(kSamplePilot)};
    AIOf(*ship).OnCommand(&shot);
    MemoryStream out(0);
    ASSERT_TRUE(ace->SaveState(out));
    const std::vector<unsigned char> record = Drain(out);
    GamePilot copy;
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy.LoadState(in));
    resolver.ResolveAll();
    ASSERT_NE(copy.GetAI(), nullptr);
    EXPECT_TRUE(copy.GetAI()->IsAttacked());
    MemoryStream again(0);
    ASSERT_TRUE(copy.SaveState(again));
    EXPECT_EQ(Drain(again), record);
}

// Big ships with their hangars beside the test's small ones.
class PilotAIHomeOrdersTest : public PlayerFixture
{
protected:
    void TearDown() override
    {
        // As a world's end does: the pilots let go of their goals before the layers go.
        if (g_Root != nullptr)
            ForEachLive<GamePilot>([](GamePilot& pilot) { pilot.Kill(); });
        PlayerFixture::TearDown();
    }

    // The order of the type bit naming the object, as the flights give it.
    static std::unique_ptr<Command> HomeOrder(int typeBit, BaseCarcass* target)
    {
        if (typeBit == 0x100)
            return std::make_unique<CommandComeToHangar>(target);
        if (typeBit == 0x20000000)
            return std::make_unique<CommandComeToPortal>(target);
        ObjectLinkResolver resolver;
        std::unique_ptr<Command> dock =
            LoadedFromWords<CommandDockWingman>({0x0ABCDEF0, target->GetUniqID().Get()});
        resolver.ResolveAll();
        return dock;
    }
};

// Home orders naming a goal that is gone or the own big ship are taken without effect; the hangar
// order refuses the own small ship too, while docking looks only for the own big ship.
TEST_F(PilotAIHomeOrdersTest, HomeOrdersSwitchUnlessTheyNameTheOwnBigShipOrAGoneGoal)
{
    enum Target
    {
        kCarrier,
        kOwnShip,
        kGoneCarrier,
    };
    const struct
    {
        const char* what;
        bool big;
        int typeBit;
        Target target;
        int32_t strategy;
    } cases[] = {
        {"hangar", false, 0x100, kCarrier, 119},
        {"hangar of a big ship", true, 0x100, kCarrier, 119},
        {"hangar of the own ship", false, 0x100, kOwnShip, 110},
        {"hangar of the own big ship", true, 0x100, kOwnShip, 110},
        {"hangar gone", false, 0x100, kGoneCarrier, 110},
        {"dock", false, 0x2000000, kCarrier, 120},
        {"dock into the own big ship", true, 0x2000000, kOwnShip, 110},
        {"dock into the own small ship", false, 0x2000000, kOwnShip, 120},
        {"dock gone", false, 0x2000000, kGoneCarrier, 110},
        {"portal", false, 0x20000000, kCarrier, 141},
        {"portal gone", false, 0x20000000, kGoneCarrier, 110},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShipCarcass* ship = c.big ? static_cast<ShipCarcass*>(NewBigShip("ace")) : PilotedShip("ace");
        PilotAI& ai = AIOf(*ship);
        BaseCarcass* goal = c.typeBit == 0x20000000
                                ? static_cast<BaseCarcass*>(Make<Portal>(Vector3(0.0f, 0.0f, 3000.0f)))
                                : NewBigShip("captain");
        const std::unique_ptr<Command> order = HomeOrder(c.typeBit, c.target == kOwnShip ? ship : goal);
        if (c.target == kGoneCarrier)
            goal->Kill();
        EXPECT_EQ(ai.OnCommand(order.get()), 1);
        EXPECT_EQ(ai.GetStrategyClassID(), c.strategy);
        ship->GetPilot()->Kill();
        ship->Kill();
        if (c.target != kGoneCarrier)
            goal->Kill();
    }
}

// A second hangar order while the approach runs neither restarts it nor changes its carrier.
TEST_F(PilotAIHomeOrdersTest, AHangarOrderWhileTheApproachRunsKeepsIt)
{
    TestShip* ship = PilotedShip("ace");
    PilotAI& ai = AIOf(*ship);
    BigShip* first = NewBigShip("first");
    BigShip* second = NewBigShip("second");
    CommandComeToHangar toFirst(first);
    ai.OnCommand(&toFirst);
    auto* strategy = static_cast<ComeToHangar*>(ai.GetStrategy(PilotAI::kComeToHangar));
    ASSERT_EQ(ai.GetCurrentStrategy(), strategy);
    ai.Update(kTick);
    ASSERT_EQ(ai.GetCurrentStrategy(), strategy);
    const UniqID ticket = strategy->GetLead().GetTicket();
    const int32_t step = strategy->GetLead().GetStep();
    ASSERT_TRUE(ticket.IsValid());

    for (BigShip* carrier : {first, second})
    {
        CommandComeToHangar again(carrier);
        EXPECT_EQ(ai.OnCommand(&again), 1);
        EXPECT_EQ(ai.GetCurrentStrategy(), strategy);
        EXPECT_EQ(strategy->GetGoal(), first);
        EXPECT_EQ(strategy->GetLead().GetTicket(), ticket);
        EXPECT_EQ(strategy->GetLead().GetStep(), step);
    }
}

// A record with a home strategy current loads with the same strategy current and its task running
// on, and saves the same bytes.
TEST_F(PilotAIHomeOrdersTest, RecordsWithAHomeStrategyCurrentComeBackWithIt)
{
    BigShip* carrier = NewBigShip("captain");
    Portal* portal = Make<Portal>(Vector3(0.0f, 0.0f, 3000.0f));
    for (const PilotAI::StrategySlot slot :
         {PilotAI::kComeToHangar, PilotAI::kDockWingman, PilotAI::kComeToPortal})
    {
        const int32_t id = PilotAI::kStrategyClassIDs[slot];
        SCOPED_TRACE(id);
        TestShip* ship = PilotedShip("ace", Vector3(0.0f, 0.0f, 400.0f));
        PilotAI& ai = AIOf(*ship);
        const int typeBit = slot == PilotAI::kComeToHangar  ? 0x100
                            : slot == PilotAI::kDockWingman ? 0x2000000
                                                            : 0x20000000;
        ai.OnCommand(
            HomeOrder(typeBit, slot == PilotAI::kComeToPortal ? static_cast<BaseCarcass*>(portal) : carrier)
                .get());
        ASSERT_EQ(ai.GetStrategyClassID(), id);
        const std::vector<unsigned char> record = Record(ai);

        PilotAI copy;
        LoadRecord(copy, record);
        EXPECT_EQ(copy.GetStrategyClassID(), id);
        ASSERT_EQ(copy.GetCurrentStrategy(), copy.GetStrategy(slot));
        // Not over: the task it ran came back with it.
        EXPECT_FALSE(copy.GetStrategy(slot)->IsOver());
        EXPECT_EQ(Record(copy), record);
        ship->GetPilot()->Kill();
        ship->Kill();
    }
}
} // namespace
