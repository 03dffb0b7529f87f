// Flight orders turned into commands for the leader or every ship, and formation places.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "ai/CommandKinds.h"
#include "script/Lua4.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using FlightOrdersTest = FlightFixture;

// Each order runs on three controls: one without a flight, one whose flight has no leader, and one
// with a leader and a wingman. Only the last may produce commands, and the order itself must reach
// the leader alone.
TEST_F(FlightOrdersTest, OrdersReachTheLeaderAloneAndNeedOne)
{
    RecordingShip* target = Ship("target", Vector3(0, 0, 500));
    DynamicArray<Vector3> points;
    points.SetSize(2);
    points[1] = Vector3(5, 0, 5);
    IndexedList<BaseCarcass> targets;
    // The same target twice: the list order does not merge duplicates, so the leader gets two
    // commands.
    targets.Append(target);
    targets.Append(target);
    IndexedList<BaseCarcass> none;
    struct Case
    {
        const char* name;
        // Takes the control as a parameter so that the same order can be given to the three
        // controls in turn.
        std::function<int(FlightAIControl&)> order;
        // What the order returns when the flight has no leader. The list orders and ComeToHangar
        // answer 1 even then, the others 0, so a result of 1 does not prove that a command was
        // sent.
        int withoutLeader;
        // The class ID expected of each command the leader receives.
        int classId;
        // The number of commands expected at the leader: one for each list entry, so 0 for the
        // empty list, although that order still returns 1.
        int count;
        // Looks at the first command only; null where the class and the count say enough.
        std::function<void(Command&)> check;
    };
    const Case cases[] = {
        {"MoveTo", [](FlightAIControl& c) { return c.MoveTo(Vector3(1, 2, 3), 1); }, 0, 99, 1,
         [](Command& c)
         {
             auto& maneuver = static_cast<CommandManeuver&>(c);
             ExpectNearVector(maneuver.GetPosition(), Vector3(1, 2, 3));
             EXPECT_EQ(maneuver.GetEngage(), 1);
         }},
        {"Stop", [](FlightAIControl& c) { return c.Stop(0); }, 0, 101, 1,
         [](Command& c) { EXPECT_EQ(static_cast<CommandStop&>(c).GetEngage(), 0); }},
        {"RoundPatrol", [&](FlightAIControl& c) { return c.RoundPatrol(points, 1, 0); }, 0, 100, 1,
         [](Command& c)
         {
             auto& patrol = static_cast<CommandRoundPatrol&>(c);
             EXPECT_EQ(patrol.GetPoints().GetSize(), 2);
             EXPECT_EQ(patrol.GetLoop(), 1);
             EXPECT_EQ(patrol.GetEngage(), 0);
         }},
        {"Attack", [&](FlightAIControl& c) { return c.Attack(target); }, 0, 83, 1,
         [&](Command& c) { EXPECT_EQ(static_cast<TargetCommand&>(c).GetTarget(), target); }},
        {"AttackList", [&](FlightAIControl& c) { return c.AttackList(targets); }, 1, 83, 2, nullptr},
        {"AttackList empty", [&](FlightAIControl& c) { return c.AttackList(none); }, 1, 83, 0, nullptr},
        {"AttackMissile", [&](FlightAIControl& c) { return c.AttackMissile(target); }, 0, 87, 1,
         [&](Command& c) { EXPECT_EQ(static_cast<TargetCommand&>(c).GetTarget(), target); }},
        {"AttackMissileList", [&](FlightAIControl& c) { return c.AttackMissileList(targets); }, 1, 87, 2,
         nullptr},
        {"Escort null", [](FlightAIControl& c) { return c.Escort(nullptr); }, 0, 95, 1,
         [](Command& c) { EXPECT_EQ(static_cast<TargetCommand&>(c).GetTarget(), nullptr); }},
        {"ComeToHangar", [&](FlightAIControl& c) { return c.ComeToHangar(target); }, 1, 92, 1,
         [&](Command& c) { EXPECT_EQ(static_cast<TargetCommand&>(c).GetTarget(), target); }},
        // A leader that is no big ship flies to the portal.
        {"ComeToPortal", [&](FlightAIControl& c) { return c.ComeToPortal(target); }, 0, 99, 1,
         [](Command& c) { EXPECT_GT(static_cast<CommandManeuver&>(c).GetPosition().z, 400.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A control without a flight returns 0 for each case, including the list orders that
        // return 1 for a flight without a leader.
        FlightAIControl orphan;
        EXPECT_EQ(c.order(orphan), 0);

        // A member without a ship: no leader.
        ShipFlight* leaderless = NewFlight("Leaderless");
        leaderless->AddMember(ShiplessPilot("walker"));
        EXPECT_EQ(c.order(*leaderless->GetAIControl()), c.withoutLeader);

        ShipFlight* flight = NewFlight();
        RecordingShip* lead = Ship("lead");
        RecordingShip* wing = Ship("wing", Vector3(30, 0, 0));
        flight->AddShip(lead);
        flight->AddShip(wing);
        // Joining has already sent task switches, which would spoil the count and the class check.
        Forget({lead, wing});
        EXPECT_EQ(c.order(*flight->GetAIControl()), 1);
        // Stops the test on a wrong count, so that received[0] below exists whenever count is
        // above 0.
        ASSERT_EQ(static_cast<int>(lead->received.size()), c.count);
        // The wingman may hear from its leader's AI (an attack calls it in), never the order itself.
        for (const std::unique_ptr<Command>& command : wing->received)
            EXPECT_NE(command->GetClassID().GetID(), c.classId);
        for (const std::unique_ptr<Command>& command : lead->received)
            EXPECT_EQ(command->GetClassID().GetID(), c.classId);
        if (c.check && c.count > 0)
            c.check(*lead->received[0]);
        // RecordingShip passes each command on to the ship after copying it, so the pilot's AI may
        // still hold orders that point at the shared target. They are dropped before the next
        // case.
        lead->GetPilot()->GetAI()->GetCommandQueue()->Clear();
    }
    EXPECT_EQ(FlightAIControl().ComeToHangar(nullptr), 0);
}

// A big ship leader is told to go through the portal itself.
TEST_F(FlightOrdersTest, ABigShipLeaderGoesThroughThePortalItself)
{
    RecordingShip* portal = Ship("portal", Vector3(0, 0, 500));
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Ship("lead");
    // Changes only how the ship answers IsKindOf, and has to be set before the order, which
    // chooses its command by that answer.
    lead->bigShip = true;
    flight->AddShip(lead);
    Forget({lead});
    EXPECT_EQ(flight->GetAIControl()->ComeToPortal(portal), 1);
    const std::vector<CommandComeToPortal*> orders = lead->Received<CommandComeToPortal>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->GetTarget(), portal);
    // The portal order replaces the flight to the portal; it is not sent in addition to it.
    EXPECT_TRUE(lead->Received<CommandManeuver>().empty());
    // The recorded order holds the portal, which the layers may delete first.
    Forget({lead});
    lead->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

// The leader is sent to a point on the line to the target, short of it by a distance that depends
// on the sizes. For far that is 100 - 75.5 = 24.5. near is only 20 away, less than that distance,
// so the leader is sent to the origin, where it already is. same lies at distance 0, which gives
// no direction, so no order is sent and the result is 0.
TEST_F(FlightOrdersTest, MoveToObjectStopsShortByTheSizes)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Ship("lead");
    flight->AddShip(lead);
    RecordingShip* far = Ship("far", Vector3(0, 0, 100), "ship20");
    RecordingShip* near = Ship("near", Vector3(0, 0, 20), "ship20");
    RecordingShip* same = Ship("same", Vector3(0, 0, 0), "ship20");
    // The expected 75.5 holds only for a leader of this size.
    ASSERT_EQ(lead->GetSize(), 10.0f);
    struct Case
    {
        RecordingShip* target;
        int result;
        Vector3 position;
    };
    for (const Case& c :
         {Case{far, 1, Vector3(0, 0, 75.5f)}, Case{near, 1, Vector3()}, Case{same, 0, Vector3()}})
    {
        Forget({lead});
        EXPECT_EQ(flight->MoveToObject(c.target), c.result);
        const std::vector<CommandManeuver*> sent = lead->Received<CommandManeuver>();
        // result serves twice: as the value returned and as the number of maneuvers sent.
        ASSERT_EQ(static_cast<int>(sent.size()), c.result);
        if (c.result == 1)
        {
            ExpectNearVector(sent[0]->GetPosition(), c.position);
            EXPECT_EQ(sent[0]->GetEngage(), 0);
        }
    }
    EXPECT_EQ(flight->MoveToObject(nullptr), 0);
    lead->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

// The flag set to true leaves the leader out. A flight of one ship then has nobody to tell, but
// the call still returns 1.
TEST_F(FlightOrdersTest, SendCommandToAllReachesEveryShipOrAllButTheLeader)
{
    ShipFlight* single = NewFlight("Single");
    RecordingShip* alone = Ship("alone");
    single->AddShip(alone);
    Forget({alone});
    // One command on the stack serves all the calls, so it must remain the caller's: the flight
    // may not delete it. The ships record clones.
    CommandStop stop(1);
    EXPECT_EQ(single->SendCommandToAll(&stop, true), 1);
    EXPECT_TRUE(alone->received.empty());

    ShipFlight* flight = NewFlight();
    RecordingShip* ships[] = {Ship("a"), Ship("b"), Ship("c")};
    for (RecordingShip* ship : ships)
        flight->AddShip(ship);
    // Has no ship to receive the command; the call must pass over him and still return 1.
    flight->AddMember(ShiplessPilot("walker"));
    for (RecordingShip* ship : ships)
        ship->received.clear();
    EXPECT_EQ(flight->SendCommandToAll(&stop, false), 1);
    for (RecordingShip* ship : ships)
        EXPECT_EQ(ship->Received<CommandStop>().size(), 1u);
    EXPECT_EQ(FlightAIControl().SendCommandToAll(&stop, false), 0);
    for (RecordingShip* ship : ships)
        ship->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

// The log shows when a formation object is made anew: each creation of a script-driven one adds a
// warning, so counting warnings tells a kept formation from a remade one even when the name is the
// same.
TEST_F(FlightOrdersTest, SetFormationKeepsRemakesOrDropsTheFormation)
{
    ShipFlight* flight = NewFlight();
    FlightAIControl& ai = *flight->GetAIControl();
    const std::string warning = "results in creation of ScriptDrivenFormation";
    // Reads the log afresh at each call, so the count covers everything logged so far.
    auto warnings = [&]
    {
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        int count = 0;
        for (size_t at = log.find(warning); at != std::string::npos; at = log.find(warning, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(ai.GetFormationName(), String("DefaultShipFormation"));
    Formation* made = ai.GetFormation();
    ASSERT_NE(dynamic_cast<DefaultShipFormation*>(made), nullptr);
    EXPECT_EQ(ai.SetFormation("DefaultShipFormation", false, false), 1);
    // Same name and last argument false: the very same object stays. The address is compared
    // before the next call, which may replace the object.
    EXPECT_EQ(ai.GetFormation(), made);
    EXPECT_EQ(ai.SetFormation("shipFormation", false, false), 1);
    EXPECT_NE(dynamic_cast<DefaultShipFormation*>(ai.GetFormation()), nullptr);
    // Both names so far lead to the built-in formation, without a warning.
    EXPECT_EQ(warnings(), 0);

    // A name that is not built in becomes a script-driven formation, even though no script
    // function of that name is defined here.
    EXPECT_EQ(ai.SetFormation("Wedge", false, false), 1);
    EXPECT_NE(dynamic_cast<ScriptDrivenFormation*>(ai.GetFormation()), nullptr);
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(ai.SetFormation("Wedge", false, false), 1);
    EXPECT_EQ(warnings(), 1);
    // The last argument true forces a new object although the name has not changed, hence the
    // second warning.
    EXPECT_EQ(ai.SetFormation("Wedge", false, true), 1);
    EXPECT_EQ(warnings(), 2);

    // The call returns 0 and leaves no formation object, while the name still reads as the last
    // one made.
    EXPECT_EQ(ai.SetFormation("", false, true), 0);
    EXPECT_EQ(ai.GetFormation(), nullptr);
    EXPECT_EQ(ai.GetFormationName(), String("Wedge"));
}

// Keeps the ships in joining order, so that while the first ship leads, the index in m_ships is
// also the number of the place in the formation.
class FlightFormationTest : public FlightFixture
{
protected:
    // A flight of the count of size-10 ships, the leader at the position.
    ShipFlight* Flight(int count, const Vector3& leaderAt = Vector3())
    {
        ShipFlight* flight = NewFlight();
        for (int i = 0; i < count; ++i)
        {
            // The ships after the leader start at x = 50 * i and z = 300, away from their places,
            // so a place that matches cannot simply be where the ship already was.
            RecordingShip* ship =
                Ship("pilot", i == 0 ? leaderAt : Vector3(static_cast<float>(50 * i), 0, 300));
            flight->AddShip(ship);
            ship->received.clear();
            m_ships.push_back(ship);
        }
        return flight;
    }
    // The queues are emptied while the ships and pilots still exist; the base TearDown comes
    // afterwards.
    void TearDown() override
    {
        for (RecordingShip* ship : m_ships)
            ship->GetPilot()->GetAI()->GetCommandQueue()->Clear();
        FlightFixture::TearDown();
    }
    // Not owned. A test that adds a ship of its own appends it here too, so that TearDown clears
    // its queue.
    std::vector<RecordingShip*> m_ships;
};

TEST_F(FlightFormationTest, UpdateFormationMovesTheFirstSixShipsToTheirPlaces)
{
    ShipFlight* flight = Flight(8, Vector3(100, 0, 50));
    // The leader faces +X.
    m_ships[0]->SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisY, 0.5f * 3.14159265f), true);
    flight->GetAIControl()->UpdateFormation();
    // Relative to a leader at (100, 0, 50) facing +X, behind is -X and right is -Z. Place 1 is 30
    // behind and 20 to the right: (100 - 30, 0, 50 - 20) = (70, 0, 30). Place 2 is 40 behind and
    // 20 to the left, place 3 is 60 behind and 20 up, place 4 is 70 behind and 10 down, and place
    // 5 is 100 behind.
    const Vector3 places[6] = {{100, 0, 50}, {70, 0, 30},   {60, 0, 70},
                               {40, 20, 50}, {30, -10, 50}, {0, 0, 50}};
    for (int i = 0; i < 8; ++i)
    {
        const std::vector<CommandManeuver*> sent =
            m_ships[static_cast<size_t>(i)]->Received<CommandManeuver>();
        // The seventh and eighth ships get no order, though WhereIsMyPosition does have places for
        // them. The leader, index 0, is ordered to its own position.
        if (i >= 6)
        {
            EXPECT_TRUE(sent.empty()) << i;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << i;
        ExpectNearVector(sent[0]->GetPosition(), places[i], "ship " + std::to_string(i));
        EXPECT_EQ(sent[0]->GetEngage(), 0);
        // WhereIsMyPosition agrees, with the leader's velocity.
        Vector3 place;
        // Filled with values the leader does not have, so that an output left unwritten is
        // noticed.
        Vector3 velocity(9, 9, 9);
        flight->WhereIsMyPosition(m_ships[static_cast<size_t>(i)], &place, &velocity);
        ExpectNearVector(place, places[i], "where " + std::to_string(i));
        ExpectNearVector(velocity, m_ships[0]->GetPhysicsVelocity());
    }
}

// The largest ship affects the spacing. No numbers are fixed here: the place ordered by
// UpdateFormation and the one answered by WhereIsMyPosition must agree for both ships behind the
// leader.
TEST_F(FlightFormationTest, AWingmanAheadOfTheLargestShipIsPlacedForItsSize)
{
    ShipFlight* flight = Flight(2);
    RecordingShip* big = Ship("big", Vector3(0, 0, 400), "ship20");
    flight->AddShip(big);
    m_ships.push_back(big);
    flight->GetAIControl()->UpdateFormation();
    for (size_t i = 1; i < m_ships.size(); ++i)
    {
        const std::vector<CommandManeuver*> sent = m_ships[i]->Received<CommandManeuver>();
        ASSERT_EQ(sent.size(), 1u) << i;
        Vector3 place;
        Vector3 velocity;
        flight->WhereIsMyPosition(m_ships[i], &place, &velocity);
        ExpectNearVector(place, sent[0]->GetPosition(), "ship " + std::to_string(i));
    }
}

// The second row repeats the first, 120 further back: the seventh ship is at (0, 0, -120), and the
// eighth has the offset of place 1 added, 20 to the right and 30 behind, which gives z = -120 - 30
// = -150.
TEST_F(FlightFormationTest, ShipsBeyondSixFlyFurtherRowsAndStrangersTheLeadersPlace)
{
    ShipFlight* flight = Flight(8);
    Vector3 place;
    Vector3 velocity;
    flight->WhereIsMyPosition(m_ships[6], &place, &velocity);
    ExpectNearVector(place, Vector3(0, 0, -120), "seventh");
    flight->WhereIsMyPosition(m_ships[7], &place, &velocity);
    ExpectNearVector(place, Vector3(20, 0, -150), "eighth");
    RecordingShip* stranger = Ship("stranger", Vector3(500, 0, 0));
    flight->WhereIsMyPosition(stranger, &place, &velocity);
    // A ship outside the flight is given the leader's position, not its own at x = 500.
    ExpectNearVector(place, Vector3(), "stranger");
    // Without a formation object the built-in places serve.
    flight->GetAIControl()->SetFormation("", false, true);
    flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
    ExpectNearVector(place, Vector3(20, 0, -30), "no formation");
    // Without a formation object UpdateFormation sends nothing, although the question above was
    // still answered.
    flight->GetAIControl()->UpdateFormation();
    EXPECT_TRUE(m_ships[1]->Received<CommandManeuver>().empty());
}

// Places are laid out along a level forward axis, which is hard to find when the leader points
// almost straight up. UpdateFormation scales up the small level part: (0.0003, 0.0004) has length
// 0.0005 and becomes (0.6, 0.8). WhereIsMyPosition takes +X instead. For a level leader both
// agree.
TEST_F(FlightFormationTest, TheFramesTwoRulesForALeaderFacingAlmostStraightUp)
{
    ShipFlight* flight = Flight(2);
    struct Case
    {
        Vector3 axis;
        Vector3 updateForward;
        Vector3 whereForward;
    };
    const Case cases[] = {
        {Vector3(0.0003f, 0.99999f, 0.0004f), Vector3(0.6f, 0, 0.8f), Vector3(1, 0, 0)},
        {Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        m_ships[0]->SetOrientation(Quaternion::FromZAxisTo(c.axis), true);
        // The commands of the previous case would break the check for exactly one.
        m_ships[1]->received.clear();
        flight->GetAIControl()->UpdateFormation();
        // Place 5 lies 100 behind the leader along the forward axis.
        const std::vector<CommandManeuver*> sent = m_ships[1]->Received<CommandManeuver>();
        ASSERT_EQ(sent.size(), 1u);
        // Right is forward turned a quarter in the level plane. For (0.6, 0, 0.8) it is (0.8, 0,
        // -0.6), so the order goes to (16 - 18, 0, -12 - 24) = (-2, 0, -36). With +X as forward
        // the answer below is (-30, 0, -20).
        const Vector3 right(c.updateForward.z, 0, -c.updateForward.x);
        ExpectNearVector(sent[0]->GetPosition(), right * 20.0f - c.updateForward * 30.0f, "update");
        Vector3 place;
        Vector3 velocity;
        flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
        const Vector3 whereRight(c.whereForward.z, 0, -c.whereForward.x);
        ExpectNearVector(place, whereRight * 20.0f - c.whereForward * 30.0f, "where");
    }
}

TEST_F(FlightFormationTest, PlacesKeptBetweenQuestionsAreThePlacesWorkedOutAfresh)
{
    // Seven ships (a second row), the last of size 20. Each step changes what the places follow
    // from; every member's place, asked before and after an update order (whose frame differs for
    // a leader facing almost straight up), is bit for bit the place a formation made anew gives.
    ShipFlight* flight = Flight(6, Vector3(100, 0, 50));
    RecordingShip* big = Ship("big", Vector3(0, 0, 400), "ship20");
    flight->AddShip(big);
    m_ships.push_back(big);
    using Bits = std::vector<std::array<uint32_t, 3>>;
    // Compares the stored bits rather than the float values, so even 0 and -0 count as different.
    // It copies the first twelve bytes of the vector, which have to be its three floats.
    const auto add = [](Bits& bits, const Vector3& place)
    {
        std::array<uint32_t, 3> words;
        std::memcpy(words.data(), &place, sizeof(words));
        bits.push_back(words);
    };
    // Goes through m_ships, not the member list. The big ship stays in m_ships after it leaves the
    // flight, so from then on it is asked about as a stranger.
    const auto places = [&]
    {
        Bits bits;
        for (RecordingShip* ship : m_ships)
        {
            Vector3 place;
            Vector3 velocity;
            flight->WhereIsMyPosition(ship, &place, &velocity);
            add(bits, place);
        }
        return bits;
    };
    // The places an update order sends the ships to.
    const auto orders = [&]
    {
        for (RecordingShip* ship : m_ships)
            ship->received.clear();
        flight->GetAIControl()->UpdateFormation();
        Bits bits;
        // A ship that got no order adds nothing, so this list can be shorter than the one from
        // places().
        for (RecordingShip* ship : m_ships)
        {
            for (CommandManeuver* sent : ship->Received<CommandManeuver>())
                add(bits, sent->GetPosition());
        }
        return bits;
    };
    const auto join = [&](const char* kind)
    {
        RecordingShip* ship = Ship("joining", Vector3(-40, 0, 200), kind);
        flight->AddShip(ship);
        m_ships.push_back(ship);
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other: the new leader, for instance, takes over after the old one
    // was moved and turned and the big ship was replaced.
    const Step steps[] = {
        {"as made", [] {}},
        {"leader moved", [&] { m_ships[0]->SetPosition(Vector3(130, 5, 50), true); }},
        {"leader turned", [&] { m_ships[0]->SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisY, 1.0f), true); }},
        {"leader almost straight up",
         [&] { m_ships[0]->SetOrientation(Quaternion::FromZAxisTo(Vector3(0.0003f, 0.99999f, 0.0004f)), true); }},
        {"largest ship replaced by a small one",
         [&]
         {
             // The size of the largest ship and the membership change together, while the number
             // of ships stays the same, so a check of the count alone would miss it.
             flight->RemoveShip(big);
             join("ship10");
         }},
        {"one ship more", [&] { join("ship10"); }},
        {"new leader", [&] { flight->SetLeaderByShip(m_ships[3]); }},
    };
    // The order matters: ask twice, give the update order, ask again, and only then remake the
    // formation for comparison. An answer that wrongly reused the frame of the order would show in
    // askedAfterOrder.
    for (const Step& step : steps)
    {
        step.change();
        const Bits asked = places();
        EXPECT_EQ(places(), asked) << step.what;
        const Bits ordered = orders();
        const Bits askedAfterOrder = places();
        flight->GetAIControl()->SetFormation("DefaultShipFormation", false, true);
        EXPECT_EQ(ordered, orders()) << step.what;
        // Remade a second time because the orders() call just above has already used the new
        // formation, and fresh must come from one that nothing has used.
        flight->GetAIControl()->SetFormation("DefaultShipFormation", false, true);
        const Bits fresh = places();
        EXPECT_EQ(asked, fresh) << step.what;
        EXPECT_EQ(askedAfterOrder, fresh) << step.what;
    }
}

// A script may answer differently each time, so its places cannot be kept: two identical questions
// with nothing changed between them must make two calls.
TEST_F(FlightFormationTest, AScriptsFormationIsAskedAtEveryQuestion)
{
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "calls = 0\n"
                                                     "function Counting(size, count) calls = calls + 1 end\n"),
              Lua4::kStatusOk);
    // Pops the value it pushed, so repeated calls leave the Lua stack as it was.
    const auto calls = []
    {
        lua_State* state = ScriptBase::GetState();
        lua_getglobal(state, "calls");
        const auto count = static_cast<int>(lua_tonumber(state, -1));
        lua_pop(state, 1);
        return count;
    };
    ShipFlight* flight = Flight(2);
    // The name differs from the present one, so the formation changes without being forced.
    flight->GetAIControl()->SetFormation("Counting", false, false);
    Vector3 place;
    Vector3 velocity;
    flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
    flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
    EXPECT_EQ(calls(), 2);
    // The built-in formation again: the script is asked no more.
    flight->GetAIControl()->SetFormation("DefaultShipFormation", false, false);
    flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
    EXPECT_EQ(calls(), 2);
    // The built-in place 1 is back: 20 to the right of and 30 behind a leader at the origin.
    ExpectNearVector(place, Vector3(20, 0, -30));
}

// No Update follows the removal, so no new leader has been elected when the question is asked. The
// remaining ship is measured from itself and gets its own position, (50, 0, 300), and the call
// leaves a line in the log.
TEST_F(FlightFormationTest, WithoutALeaderAShipIsItsOwnLeaderAndTheLogSaysSo)
{
    ShipFlight* flight = Flight(2);
    flight->RemoveShip(m_ships[0]);
    Vector3 place;
    Vector3 velocity;
    flight->WhereIsMyPosition(m_ships[1], &place, &velocity);
    // The only ship left is place 0 around itself.
    ExpectNearVector(place, m_ships[1]->GetPosition());
    EXPECT_NE(m_folder.ReadFile("LOGfile.txt").find("FlightAIControl(flight=Alpha)::WhereIsMyPosition("),
              std::string::npos);
}
} // namespace
