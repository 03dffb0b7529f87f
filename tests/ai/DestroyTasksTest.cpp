// DestroyTarget's choice, the duels of two fighters decided by the mission's
// hooks, a fighter's runs at a large target and a big ship's fight, on
// scripted ships.

#include "ai/DestroyTasks.h"
#include "ai/FightFixture.h"
#include "script/ScriptParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Adds scripted answers to the fight fixture. A test picks what the mission's hooks say by
// assigning their globals, which the hooks read at each call, and can ask afterwards how often
// they ran.
class DestroyTasksTest : public FightFixture
{
protected:
    // The hooks answer the globals "attack" and "frontal" and count their calls in "calls".
    void SetUp() override
    {
        FightFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the hooks are defined.
        ASSERT_FALSE(HasFatalFailure());
        DefineHooks("calls = 0\n"
                    "attack = 1\n"
                    "frontal = 1\n"
                    "function Case_Attack(a, b) calls = calls + 1 return attack end\n"
                    "function Case_AttackFrontal(a, b) calls = calls + 1 return frontal end\n"
                    "function HookCalls() return calls end\n");
    }
    static double HookCalls()
    {
        // The call passes no arguments and takes one result, which is read back at index 1.
        ScriptParam call("HookCalls", 0, 1);
        call.Execute();
        return call.GetNumber(1);
    }
    // A duel of the own ship against an opponent ship flown by a pilot of its own: the own
    // ship's pilot is the one the services name.
    DuelShip* Duel(DestroyFighterWithFighter& task, bool piloted = true)
    {
        DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 200.0f), piloted);
        // The opponent stands 200 away, well inside 1000, so the chase ends on the first step that
        // has time and the next task is chosen. A test that wants other events to decide sets this
        // distance to 0.
        own.closeCombatDistance = 1000.0f;
        task.Attach(&own);
        task.Start(target);
        return target;
    }
};

TEST_F(DestroyTasksTest, TheTaskFitsTheTwoShips)
{
    // Fighters and corvettes are fought as a duel, 128; the other targets, ships or not, get 129.
    // A big ship fights both of its targets with 130.
    const struct
    {
        bool bigShip;
        const char* target;
        int32_t task;
    } cases[] = {
        {false, "fighter", 128}, {false, "corvette", 128}, {false, "testship", 129}, {false, "rock", 129},
        {false, "portal", 129},  {true, "fighter", 130},   {true, "rock", 130},
    };
    for (const auto& c : cases)
    {
        own.bigShip = c.bigShip;
        BaseCarcass* target = nullptr;
        if (std::string(c.target) == "rock")
            target = Make(Vector3(0.0f, 0.0f, 1500.0f));
        else if (std::string(c.target) == "portal")
            target = Make<Portal>(Vector3(0.0f, 0.0f, 1500.0f));
        else
            target = MakeShip(Vector3(0.0f, 0.0f, 1500.0f), c.target);
        // A new task for each row, so the choice cannot lean on the subtask of the row before.
        DestroyTarget task;
        task.Attach(&own);
        task.Start(target);
        EXPECT_EQ(IdOf(task.GetCurrentTask()), c.task) << c.target << (c.bigShip ? " by a big ship" : "");
        EXPECT_FALSE(task.IsOver()) << c.target;
        task.Stop();
    }
}

TEST_F(DestroyTasksTest, DeadOwnAndFriendlyTargetsEndTheTask)
{
    DestroyTarget task;
    task.Attach(&own);

    TestShip* dead = MakeShip(Vector3(0.0f, 0.0f, 500.0f));
    dead->Kill();
    task.Start(dead);
    // A dead target is refused in Start itself: no subtask is chosen and the task is over without
    // a single step.
    EXPECT_EQ(task.GetCurrentTask(), nullptr);
    EXPECT_TRUE(task.IsOver());

    // A ship without a pilot is a target; one flown by this very pilot is none.
    TestShip* empty = MakeShip(Vector3(0.0f, 0.0f, 500.0f));
    task.Start(empty);
    EXPECT_FALSE(task.IsOver());
    TestShip* mine = PilotedShip("me", Vector3(0.0f, 0.0f, 500.0f));
    // The own ship takes on the id of the target's pilot, which is what makes the target count as
    // its own.
    own.pilotUID = mine->GetPilot()->GetUniqID();
    task.Start(mine);
    EXPECT_TRUE(task.IsOver());

    // Relations are asked only when a change of them is queued.
    own.pilotUID = UniqID::Next();
    task.Start(empty);
    task.Process(0.1f);
    // An ordinary step asks nothing, so the task goes on although the own ship would not call this
    // target an enemy.
    EXPECT_EQ(own.enemyQuestions, 0);
    EXPECT_FALSE(task.IsOver());
    Queue(own, CommandGroupRelationUpdated());
    // A step without time still looks at the queue: one question is asked, the target proves to be
    // no enemy, and the task ends.
    task.Process(0.0f);
    EXPECT_EQ(own.enemyQuestions, 1);
    EXPECT_TRUE(task.IsOver());
    task.Stop();
}

// After the chase: a target that chases back duels head-on ("Case_AttackFrontal"), any other is
// attacked or feinted at ("Case_Attack"); the answer goes to the opponent.
TEST_F(DestroyTasksTest, TheHooksDecideWhatFollowsTheChase)
{
    // Each row expects another command for the opponent, so a right choice told wrongly fails as
    // well.
    const struct
    {
        bool chasedBack;
        int answer;
        int32_t next;
        int told; // the command the opponent hears last, 0 for none after the notices
    } cases[] = {
        {true, 1, kAttackId, 0x2000},
        {true, 0, kUnderAttackId, 0x4000},
        {false, 1, kAttackId, 0x20000},
        {false, 0, kFalseAttackId, 0x8000},
    };
    for (const auto& c : cases)
    {
        DestroyFighterWithFighter task;
        DuelShip* target = Duel(task);
        // The own ship is shared by the rows, and a chaser left from an earlier one would turn the
        // plain case into a head-on duel.
        own.chasers.clear();
        if (c.chasedBack)
            own.chasers.push_back(target->GetPilot()->GetUniqID().Get());
        // Both hooks give the same answer, so which of them was asked shows in what follows: a
        // refusal leads to kUnderAttackId from the head-on hook and to kFalseAttackId from the
        // other.
        DefineHooks(
            ("attack = " + std::to_string(c.answer) + " frontal = " + std::to_string(c.answer)).c_str());
        ASSERT_EQ(IdOf(task.GetCurrentTask()), kChaseId);
        task.Process(0.1f);
        EXPECT_EQ(IdOf(task.GetCurrentTask()), c.next) << c.chasedBack << " " << c.answer;
        ASSERT_FALSE(target->received.empty());
        EXPECT_EQ(target->received.back()->GetCommandType(), c.told) << c.chasedBack << " " << c.answer;
        task.Stop();
    }
}

TEST_F(DestroyTasksTest, AnUnpilotedTargetIsAttackedWithoutAskingTheScript)
{
    DestroyFighterWithFighter task;
    Duel(task, false);
    // If the script were asked, this answer would lead to a feint. The attack and the call count
    // of 0 together show that it was not.
    DefineHooks("attack = 0");
    task.Process(0.1f);
    EXPECT_EQ(IdOf(task.GetCurrentTask()), kAttackId);
    EXPECT_EQ(HookCalls(), 0.0);
    task.Stop();
}

TEST_F(DestroyTasksTest, TheFrontalResultsTurnTheOpponentUnlessItFearsNothing)
{
    DestroyFighterWithFighter task;
    DuelShip* target = Duel(task);
    // With no close combat distance the chase does not end by nearness, so the queued results
    // alone move the task on.
    own.closeCombatDistance = 0.0f;
    const CommandAttackFrontalWin win(target->GetPilot()->GetUniqID());
    const CommandAttackFrontalFail fail(target->GetPilot()->GetUniqID());

    Queue(own, win);
    task.Process(0.1f);
    EXPECT_EQ(IdOf(task.GetCurrentTask()), kAttackId);
    // The queue is emptied by hand between the steps, so that an old result is not seen again
    // beside the next one.
    own.GetCommandQueue()->Clear();

    own.fearless = true;
    Queue(own, fail);
    task.Process(0.1f);
    // The lost pass changes nothing for a fearless pilot; the same command turns him below, once
    // the flag is off.
    EXPECT_EQ(IdOf(task.GetCurrentTask()), kAttackId);
    own.GetCommandQueue()->Clear();

    own.fearless = false;
    Queue(own, fail);
    task.Process(0.1f);
    EXPECT_EQ(IdOf(task.GetCurrentTask()), kUnderAttackId);
    own.GetCommandQueue()->Clear();

    // Every end chases again.
    for (int tick = 0; tick < 100 && IdOf(task.GetCurrentTask()) == kUnderAttackId; ++tick)
        task.Process(0.1f);
    // The loop above gives the evasion at most 100 steps of 0.1, so a task that never ends fails
    // here instead of hanging the test.
    EXPECT_EQ(IdOf(task.GetCurrentTask()), kChaseId);
    task.Stop();
}

TEST_F(DestroyTasksTest, AFighterAttacksALargeTargetInRuns)
{
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 1500.0f));
    // Gaps are measured from hull to hull, so half of each size is taken off the distance between
    // the centres in the positions below.
    const float rockRadius = 0.5f * rock->GetSize();
    const float ownRadius = 0.5f * own.size;
    DestroyBigShipWithFighter task;
    task.Attach(&own);
    task.Start(rock);
    ASSERT_EQ(own.weaponOrders.size(), 1u);
    EXPECT_EQ(own.weaponOrders[0].mode, 1);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kApproach);
    // The name lists the running tasks from the outermost inwards, which shows that the approach
    // itself runs a further task.
    EXPECT_EQ(task.GetName(), String("Destroy big ship with fighter\\ApproachingShip\\ComeTo"));

    // Closer than the least gap: away inside the 40 degree cone.
    own.position = Vector3(0.0f, 0.0f, 1500.0f - rockRadius - ownRadius - 149.0f);
    // The hulls are 149 apart now, and a single step is enough to turn the approach into a
    // retreat.
    task.Process(0.1f);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kRetreat);

    // Past the greatest gap: in again.
    own.position = Vector3(0.0f, 0.0f, 1500.0f - rockRadius - ownRadius - 601.0f);
    // At a gap of 601 the retreat is over. Between the two limits the fighter keeps to the run it
    // is on.
    task.Process(0.1f);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kApproach);

    // Shot at, the pilot evades, then approaches again.
    Queue(own, CommandIShootYou(UniqID::Next()));
    task.Process(0.1f);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kEvade);
    // The shot is taken out of the queue so that it cannot start another evasion while this one is
    // timed.
    own.GetCommandQueue()->Clear();
    for (int tick = 0; tick < 100 && task.GetMode() == DestroyBigShipWithFighter::kEvade; ++tick)
        task.Process(0.1f);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kApproach);

    // A pilot who fears nothing is not turned by fire.
    own.fearless = true;
    Queue(own, CommandIShootYou(UniqID::Next()));
    task.Process(0.1f);
    EXPECT_EQ(task.GetMode(), DestroyBigShipWithFighter::kApproach);

    task.Stop();
    // The evasion and the changes of run in between must not have stopped the weapons: the one
    // stop comes from Stop.
    EXPECT_EQ(own.weaponStops, 1);
}

// The big ship's fight step, with "keepDistance" 500.
TEST_F(DestroyTasksTest, ABigShipHoldsTurnsClosesInAndDetours)
{
    own.bigShip = true;
    own.maxSpeed = 20.0f;
    // Half a radian about the z axis, which points at the target: the ship is rolled but its bow
    // is still on the target.
    const Quaternion rolled = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 0.5f);
    const struct
    {
        const char* what;
        float gap;
        float offBow; // degrees
        Quaternion orientation;
        Vector3 velocity;
        // Whether the step called for steering and whether it pushed the ship. Either can happen
        // alone, and the drifting ship needs both.
        bool steers, pushes;
    } cases[] = {
        {"at the standing gap, rolled", 500.0f, 0.0f, rolled, {}, false, true},
        {"far and 12 degrees off", 2000.0f, 12.0f, Quaternion(), {}, false, true},
        {"far and on the bow, still", 2000.0f, 5.0f, Quaternion(), {}, true, false},
        {"far and on the bow, drifting", 2000.0f, 5.0f, Quaternion(), {5.0f, 0.0f, 0.0f}, true, true},
    };
    for (const auto& c : cases)
    {
        own.orientation = c.orientation;
        own.velocity = c.velocity;
        // The counters belong to the shared ship and are reset, so that each row sees its own step
        // only.
        own.steeringCalls = 0;
        own.pushes.clear();
        SpaceCarcass* rock = Make(Vector3());
        // The gap is between the hulls, so both radii are added to place the centre. The rock is
        // made first because its size is needed for this.
        const float centre = c.gap + 0.5f * (own.size + rock->GetSize());
        const float angle = c.offBow * kDegreesToRadians;
        // The angle is turned from the z axis towards x: at 5 degrees the rock lies about 0.087 of
        // the distance to the side and 0.996 ahead.
        rock->SetPosition(Vector3(centre * std::sin(angle), 0.0f, centre * std::cos(angle)), true);
        DestroyAnythingWithBigShip task;
        task.Attach(&own);
        task.Start(rock);
        task.Process(0.1f);
        EXPECT_EQ(own.steeringCalls > 0, c.steers) << c.what;
        EXPECT_EQ(!own.pushes.empty(), c.pushes) << c.what;
        EXPECT_FALSE(task.IsAvoiding()) << c.what;
        task.Stop();
    }

    // Another hull in the way starts the detour; the target itself does not.
    own.orientation = Quaternion();
    // The last row left the ship drifting; it starts the detour cases at rest and unrotated.
    own.velocity = Vector3();
    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 3000.0f));
    for (BaseCarcass* obstacle :
         {static_cast<BaseCarcass*>(rock), static_cast<BaseCarcass*>(Make(Vector3(0, 0, 50), 100.0f))})
    {
        // The ship reports this hull as being in its way, first the target and then another one
        // only 50 ahead.
        own.obstacle = obstacle;
        DestroyAnythingWithBigShip task;
        task.Attach(&own);
        task.Start(rock);
        task.Process(0.1f);
        EXPECT_EQ(task.IsAvoiding(), obstacle != rock);
        EXPECT_EQ(task.GetName(), String(obstacle != rock ? "Destroy anything with big ship\\AvoidCollision"
                                                          : "Destroy anything with big ship"));
        task.Stop();
    }
}

TEST_F(DestroyTasksTest, RecordsComeBackByteForByteAndMapTheirRunningTasks)
{
    DuelShip* target = Opponent(Vector3(0.0f, 0.0f, 300.0f));
    DestroyTarget destroy;
    destroy.Attach(&own);
    destroy.Start(target);
    destroy.Process(0.2f);
    DestroyTarget destroyCopy;
    // Saves the running task, loads the copy and compares the records; 588 is the size in bytes,
    // so a field added or dropped shows here.
    ExpectRoundTrip(destroy, destroyCopy, 588);
    // The record holds the running task as an id, which the copy has to turn back into its own
    // subtask.
    EXPECT_EQ(IdOf(destroyCopy.GetCurrentTask()), 128);

    DestroyFighterWithFighter fighter;
    Duel(fighter);
    DestroyFighterWithFighter fighterCopy;
    ExpectRoundTrip(fighter, fighterCopy, 128);

    SpaceCarcass* rock = Make(Vector3(0.0f, 0.0f, 2000.0f));
    DestroyBigShipWithFighter runs;
    runs.Attach(&own);
    runs.Start(rock);
    DestroyBigShipWithFighter runsCopy;
    ExpectRoundTrip(runs, runsCopy, 368);

    own.obstacle = Make(Vector3(0, 0, 50), 100.0f);
    DestroyAnythingWithBigShip big;
    big.Attach(&own);
    big.Start(rock);
    // The detour starts in a step, not in Start, so this one is needed for the record to hold a
    // running detour.
    big.Process(0.1f);
    ASSERT_TRUE(big.IsAvoiding());
    DestroyAnythingWithBigShip bigCopy;
    ExpectRoundTrip(big, bigCopy, 80);
    EXPECT_TRUE(bigCopy.IsAvoiding());

    // The big ship's running-task id: -1 none, 136 the detour, anything else leaves it.
    MemoryStream out(0);
    ASSERT_TRUE(big.SaveState(out));
    std::vector<unsigned char> record = Drain(out);
    // Returns a copy of the record with the running-task id, the word at byte 8, replaced; the
    // original stays intact for the next row.
    const auto withCurrent = [&record](int32_t id)
    {
        std::vector<unsigned char> bytes = record;
        std::memcpy(bytes.data() + 8, &id, 4);
        return bytes;
    };
    // Two rows use 999 because one would not tell leaving the state alone from setting or clearing
    // it.
    const struct
    {
        int32_t id;
        bool before, after;
    } mappings[] = {{-1, true, false}, {136, false, true}, {999, true, true}, {999, false, false}};
    for (const auto& m : mappings)
    {
        DestroyAnythingWithBigShip copy;
        // The first load only brings the copy into the starting state; the second carries the id
        // under test.
        MemoryStream first = StreamOf(withCurrent(m.before ? 136 : -1));
        ASSERT_TRUE(copy.LoadState(first));
        MemoryStream second = StreamOf(withCurrent(m.id));
        ASSERT_TRUE(copy.LoadState(second));
        EXPECT_EQ(copy.IsAvoiding(), m.after) << m.id;
    }

    // A mode none of the four tasks has is a damaged record.
    MemoryStream runsOut(0);
    ASSERT_TRUE(runs.SaveState(runsOut));
    std::vector<unsigned char> runsRecord = Drain(runsOut);
    const int32_t badMode = 4;
    // The mode is the word at byte 4. The rest of the record is as saved, so the refusal can only
    // come from the mode.
    std::memcpy(runsRecord.data() + 4, &badMode, 4);
    MemoryStream badIn = StreamOf(runsRecord);
    EXPECT_FALSE(runsCopy.LoadState(badIn));

    destroy.Stop();
    fighter.Stop();
    runs.Stop();
    big.Stop();
}
} // namespace
