// Ship groups: their flights, the visible list with its timers and radars, the messages that
// climb through group and team, the relation to the player, the group effects and the dump.
#include "GroupFixture.h"
#include "core/Console.h"
#include "forces/TeamManager.h"
#include "pilots/BaseSpecialAction.h"
#include "tests/core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A group effect of the type given; a Lucky one nullifies every damage.
class TestEffect final : public BaseSpecialImplementation
{
public:
    // The 10 is how long the effect lasts. The effects test relies on it when an update of 11 ends
    // every effect at once.
    explicit TestEffect(SpecialActionType type) : BaseSpecialImplementation(10.0f), m_type(type) {}
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    SpecialActionType GetType() const override { return m_type; }
    float FilterDamage(float) override { return 0.0f; }

private:
    SpecialActionType m_type;
};

class GroupTest : public GroupFixture
{
protected:
    // The count runs on for the whole collision system, so tests take a value beforehand and
    // compare differences.
    int64_t Queries() const { return m_collision->GetQueryCount(); }
};

TEST_F(GroupTest, TheForcesReceiversAnswerTheirKindAndThePairs)
{
    GameTeam* team = NewTeam("Blue");
    ShipGroup* group = team->GetOrCreateGroup(HashString("Wing"));
    ShipFlight* flight = group->GetOrCreateFlight(HashString("Alpha"));
    struct Case
    {
        const ControlPair* receiver;
        int32_t kind;
    };
    // A receiver answers to its own kind and to kind 1, which all three share. Team and flight
    // both have kind 3, so the kind alone does not tell them apart.
    for (const Case& c : {Case{team, 3}, Case{group, 5}, Case{flight, 3}})
    {
        EXPECT_EQ(c.receiver->GetKind(), c.kind);
        // The conditional binds last: the two comparisons are joined first, and the result is
        // turned into 1 or 0.
        for (int32_t k = 0; k <= 11; ++k)
            EXPECT_EQ(c.receiver->IsKind(k), k == c.kind || k == 1 ? 1 : 0) << c.kind << " asked " << k;
    }
    EXPECT_EQ(group->GetAIControl()->GetOwner(), static_cast<ControlPair*>(group));
    EXPECT_EQ(team->GetUIControl()->GetOwner(), static_cast<ControlPair*>(team));
}

// Name and colour are picked independently. "Flight3" is the second flight made and takes colour
// 1, and the later "Flight2" takes colour 2.
TEST_F(GroupTest, NewFlightsTakeTheFirstFreeNameAndColourAndNamesAreFoundOnce)
{
    ShipGroup* group = LooseGroup("Wing");
    ShipFlight* first = group->GetOrCreateFlight(HashString("Flight1"));
    ShipFlight* third = group->GetOrCreateFlight(HashString("Flight3"));
    EXPECT_EQ(first->GetColorIndex(), 0);
    EXPECT_EQ(third->GetColorIndex(), 1);
    EXPECT_EQ(first->GetGroup(), group);

    // An empty name asks the group to choose one. With 1 and 3 taken, the first free number is 2.
    ShipFlight* second = group->GetOrCreateFlight(HashString());
    EXPECT_STREQ(second->GetName().GetString().c_str(), "Flight2");
    EXPECT_EQ(second->GetColorIndex(), 2);
    EXPECT_TRUE(second->GetUniqID().IsValid());
    // The index follows the order of making, not the number in the name; a flight that is not
    // there gives -1.
    EXPECT_EQ(group->GetFlightIndex(second), 2);
    EXPECT_EQ(group->GetFlightIndex(nullptr), -1);

    // An existing name makes nothing.
    EXPECT_EQ(group->GetOrCreateFlight(HashString("Flight3")), third);
    EXPECT_EQ(group->GetFlightCount(), 3);
    // Looking up an empty name finds nothing, unlike GetOrCreateFlight, where the empty name makes
    // a new flight.
    EXPECT_EQ(group->FindFlight(HashString()), nullptr);
    EXPECT_EQ(group->FindFlight(HashString("Flight9")), nullptr);
    // Counting starts at the number given and passes 1, 2 and 3, which are in use by now.
    EXPECT_STREQ(group->MakeChildName("Flight%d", 1).c_str(), "Flight4");
    EXPECT_EQ(first->GetFullName(), String("Wing/Flight1"));
}

TEST_F(GroupTest, AFlightWithoutMembersIsGoneAfterTheNextUpdateAndLetsGoOfTheGroup)
{
    ShipGroup* group = LooseGroup("Wing");
    ShipFlight* alpha = FlightOf(group, "Alpha", {Vector3::kZero});
    ShipFlight* beta = FlightOf(group, "Beta", {Vector3(50, 0, 0)});
    // Each flight holds a reference to its group. Taken while both flights live, this count must
    // drop by exactly one when Alpha goes.
    const int32_t groupRefs = group->GetRefCount();
    GamePilot* pilot = alpha->GetLeaderPilot();
    alpha->RemovePilot(pilot);
    // Removing the last member does not remove the flight. It stays in the group's list until the
    // group's next Update, so code between the two can still meet an empty flight.
    EXPECT_EQ(group->GetFlightCount(), 2);
    group->Update(0.01f);
    EXPECT_EQ(group->GetFlightCount(), 1);
    EXPECT_TRUE(alpha->IsDead());
    EXPECT_EQ(group->GetRefCount(), groupRefs - 1);
    EXPECT_EQ(group->FindFlight(HashString("Beta")), beta);
    // The change is seen by that update and cleared by the next.
    EXPECT_EQ(group->GetFlags(), ShipGroup::kChanged | ShipGroup::kChangeSeen);
    // A change lasts through two updates: the first adds the seen bit to the changed bit, the
    // second clears both.
    group->Update(0.01f);
    EXPECT_EQ(group->GetFlags(), 0);

    IndexedList<ShipFlight> flights;
    group->CollectFlights(flights);
    ASSERT_EQ(flights.GetCount(), 1);
    EXPECT_EQ(flights.GetItem(0), beta);
}

TEST_F(GroupTest, DisbandingThreeShipsMakesThreeFlightsOfOneShip)
{
    ShipGroup* group = LooseGroup("Wing");
    ShipFlight* alpha = FlightOf(group, "Alpha", {Vector3::kZero, Vector3(30, 0, 0), Vector3(60, 0, 0)});
    // The ship is looked up before disbanding, because afterwards Alpha has no ships left to
    // number.
    ShipCarcass* last = alpha->GetShipByNumber(2);
    alpha->Disband();
    EXPECT_EQ(alpha->GetShipCount(), 0);
    // Disbanding leaves Alpha empty beside the three new flights. This update removes it, which is
    // why three flights are counted below and not four.
    group->Update(0.01f);
    IndexedList<ShipFlight> flights;
    group->CollectFlights(flights);
    ASSERT_EQ(flights.GetCount(), 3);
    for (auto it = flights.Begin(); it != flights.End(); ++it)
        EXPECT_EQ((*it)->GetShipCount(), 1) << (*it)->GetName().GetString().c_str();
    // The last ship leaves first, into the first free name.
    EXPECT_EQ(group->FindFlight(HashString("Flight1"))->GetShipByNumber(0), last);
}

TEST_F(GroupTest, TheVisibleListIsRebuiltOnlyWhenDirtyAndHoldsFlightsOfEverySide)
{
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    ShipFlight* own = FlightOf(ours, "Own", {Vector3::kZero, Vector3(40, 0, 0)});
    ShipFlight* near = FlightOf(theirs, "Near", {Vector3(200, 0, 0)});
    ShipFlight* far = FlightOf(theirs, "Far", {Vector3(5000, 0, 0)});

    // The difference from this value counts sweeps: one for the first question although the group
    // has two ships, and none for the questions that follow while the list is clean.
    const int64_t before = Queries();
    // In the order the sensors found them (the newest hull first).
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"Near", "Own"}));
    EXPECT_EQ(Queries() - before, 1); // one sensor sweep for all own ships
    EXPECT_TRUE(ours->SeesObject(near));
    // A ship is judged by its flight, so it is seen when its flight is in the list.
    EXPECT_TRUE(ours->SeesObject(near->GetLeaderShip()));
    EXPECT_FALSE(ours->SeesObject(far));
    EXPECT_FALSE(ours->SeesObject(far->GetLeaderShip()));
    EXPECT_FALSE(ours->SeesObject(nullptr));

    // Clean: ships move, nothing is asked again.
    far->GetLeaderShip()->SetPosition(Vector3(100, 0, 0), true);
    // Far is now well within reach, yet the list still holds two flights, because moving a ship
    // does not make the list dirty.
    IndexedList<ShipFlight> seen;
    ours->CollectVisible(seen);
    EXPECT_EQ(seen.GetCount(), 2);
    EXPECT_EQ(Queries() - before, 1);

    // After the period the list is dirty; the next question rebuilds it once.
    ours->Update(0.5f);
    // The update only marks the list dirty. The query count stays at 1 until someone asks.
    EXPECT_TRUE(ours->GetAIControl()->IsDirty());
    EXPECT_EQ(Queries() - before, 1);
    EXPECT_TRUE(ours->SeesObject(far));
    // This second question finds the list clean again, so both together cost one sweep.
    EXPECT_TRUE(ours->SeesObject(own));
    EXPECT_EQ(Queries() - before, 2);
}

// The list as each live member's own sensor sweep makes it, member after member: the flights in
// the order they are first found.
std::vector<std::string> SeenMemberByMember(ShipGroup& group)
{
    // This is the plain reference the group's own list is checked against. It keeps each flight's
    // name where it is first found, so both the content and the order must match.
    std::vector<std::string> names;
    IndexedList<BaseCarcass> seen;
    for (auto it = group.FlightsBegin(); it != group.FlightsEnd(); ++it)
    {
        // The pointer is used unchecked, so the group passed in must hold live flights only.
        auto* flight = static_cast<ShipFlight*>((*it)->Peek());
        for (auto member = flight->ShipsBegin(); member != flight->ShipsEnd(); ++member)
        {
            seen.Clear();
            (*member)->GetShip()->FilterVisibleShips(seen);
            for (auto ship = seen.Begin(); ship != seen.End(); ++ship)
            {
                const ShipFlight* found = static_cast<ShipCarcass*>(*ship)->GetFlight();
                // A ship without a flight gives an empty name and is skipped, since the visible
                // list holds flights and not ships.
                const std::string name = found != nullptr ? found->GetName().GetString().c_str() : "";
                // Flights are told apart by name alone, so the tests must give every flight a
                // different one, across groups too.
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
    }
    return names;
}

TEST_F(GroupTest, TheVisibleListHoldsWhatEachMembersSweepFindsInTheOrderTheMembersFindIt)
{
    // Sensors reach 1000 units, a ship of this signature is made out within about 570: members
    // far apart see different ships, and some ships in reach are seen by none.
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    // The two scouts are 1500 apart, so their sweeps overlap in the middle, where "Between" at 750
    // lies inside both reaches but beyond the 570 at which it is made out.
    FlightOf(ours, "Scouts", {Vector3::kZero, Vector3(1500, 0, 0)});
    ShipFlight* idle = FlightOf(ours, "Idle", {Vector3(3000, 0, 0)});
    // Found by the second scout alone, though made before (listed after) the others.
    FlightOf(theirs, "East", {Vector3(1700, 0, 0)});
    // Its older ship only the second scout sees, its newer one the first.
    FlightOf(theirs, "Split", {Vector3(1600, 0, 0), Vector3(100, 0, 0)});
    FlightOf(theirs, "West", {Vector3(-300, 0, 0), Vector3(1300, 0, 0)});
    FlightOf(theirs, "Between", {Vector3(750, 0, 0)});   // in both sweeps, made out by neither
    FlightOf(theirs, "ByIdle", {Vector3(3100, 0, 0)});   // only the inactive member is near
    FlightOf(theirs, "Lost", {Vector3(9000, 0, 0)});
    // This ship is close to the first scout and is surely found, but has no flight to list.
    Ship("flightless", Vector3(50, 0, 0));
    // Inactive, the member must not sweep. If it did, "ByIdle", only 100 away from it, would
    // appear in the list.
    idle->GetLeaderShip()->SetActive(false, true);

    // The newest hull first within a sweep.
    const std::vector<std::string> expected = {"West", "Split", "Scouts", "East"};
    // The first scout finds West at -300, Split at 100 and its own flight. The second finds West
    // and Split again and adds only East. Both ways of searching must give this same order.
    for (const bool broadPhase : {true, false})
    {
        m_collision->SetBroadPhase(broadPhase);
        // Switching the broad phase does not touch the list. Without this the second round would
        // compare the list built in the first.
        ours->GetAIControl()->SetDirty();
        EXPECT_EQ(NamesOf(ours->GetVisibleList()), expected) << "broad phase " << broadPhase;
        EXPECT_EQ(SeenMemberByMember(*ours), expected) << "broad phase " << broadPhase;
    }
    // Moved, the second scout finds nothing new and East is lost.
    ours->FindFlight(HashString("Scouts"))->GetShipByNumber(1)->SetPosition(Vector3(-100, 0, 0), true);
    ours->GetAIControl()->SetDirty();
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), SeenMemberByMember(*ours));
    // West and Split each have a ship near the first scout, so only East depended on the second
    // scout's old position.
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"West", "Split", "Scouts"}));
}

TEST_F(GroupTest, ManyFlightsAreEachListedOnceInTheOrderTheMembersFindThem)
{
    // More flights than the rebuild's table of listed flights first holds, some seen by one member
    // alone, each of two ships the sweeps meet far apart: the second ships joined after every first.
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    FlightOf(ours, "Scouts", {Vector3::kZero, Vector3(1500, 0, 0)});
    std::vector<std::string> names;
    std::vector<std::pair<ShipFlight*, float>> flights;
    // Even numbers stand around the first scout, from -200 to 4, and odd ones around the second,
    // from 1303 to 1507, so each flight is seen by one scout only.
    for (int i = 0; i < 70; ++i)
    {
        names.push_back("F" + std::to_string(i));
        const float x = static_cast<float>(i % 2 == 0 ? -200 + 3 * i : 1300 + 3 * i);
        flights.emplace_back(FlightOf(theirs, names.back().c_str(), {Vector3(x, 50, 0)}), x);
    }
    // The second ships join after all 70 first ones. The two hulls of a flight are thus far apart
    // in a sweep, and a flight must be recognised as listed long after it was entered.
    for (const auto& [flight, x] : flights)
        flight->AddShip(Ship((std::string(flight->GetName().c_str()) + "-2").c_str(), Vector3(x, -50, 0)));
    // The scouts see their own flight too, so 71 names are expected.
    names.push_back("Scouts");
    std::sort(names.begin(), names.end());
    for (const bool broadPhase : {true, false})
    {
        m_collision->SetBroadPhase(broadPhase);
        ours->GetAIControl()->SetDirty();
        const std::vector<std::string> listed = NamesOf(ours->GetVisibleList());
        EXPECT_EQ(listed, SeenMemberByMember(*ours)) << "broad phase " << broadPhase;
        // The comparison above fixes the order. Sorted, the list must equal the 71 names exactly,
        // so a flight missing or listed twice fails here.
        std::vector<std::string> sorted = listed;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, names) << "broad phase " << broadPhase;
    }
}

TEST_F(GroupTest, ARebuildReadsTheSignatureOfEveryShipAMembersSweepReaches)
{
    // A ship keeps the signature it works out first until its next update, so the ships a rebuild
    // reads keep the signature of that moment, even those of a flight already listed.
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    ShipFlight* own = FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* pair = FlightOf(theirs, "Pair", {Vector3(100, 0, 0), Vector3(200, 0, 0)});
    ShipFlight* far = FlightOf(theirs, "Far", {Vector3(5000, 0, 0)});
    struct Case
    {
        RecordingShip* ship;
        bool read;
    };
    // The cast holds because every ship in these flights comes from the fixture's Ship, which
    // makes recording ships.
    const auto recording = [](ShipFlight* flight, int number)
    { return static_cast<RecordingShip*>(flight->GetShipByNumber(number)); };
    const Case cases[] = {
        {recording(own, 0), true},
        {recording(pair, 0), true},
        {recording(pair, 1), true},
        {recording(far, 0), false},
    };
    // With the signatures forgotten, a ship that keeps one afterwards must have been read by the
    // rebuild.
    for (const Case& c : cases)
        c.ship->ForgetSignature();
    ours->GetAIControl()->SetDirty();
    // The newest hull comes first, so Pair is listed through its second ship. Its first ship is
    // met when the flight is already in the list and must be read all the same. Skipping it would
    // let it work out a different signature later.
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"Pair", "Own"}));
    for (const Case& c : cases)
        EXPECT_EQ(c.ship->KeepsSignature(), c.read) << c.ship->GetPilot()->GetName().GetString().c_str();
}

TEST_F(GroupTest, ATeamSeesAFlightThroughTheVisibleListsOfItsLiveGroups)
{
    GameTeam* blue = NewTeam("Blue");
    // Made first, this group comes before the seeing one in the team. Once dead it must be passed
    // over without ending the search.
    ShipGroup* gone = blue->GetOrCreateGroup(HashString("Gone"));
    ShipGroup* ours = blue->GetOrCreateGroup(HashString("Ours"));
    FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* near = FlightOf(LooseGroup("Theirs"), "Near", {Vector3(200, 0, 0)});
    ShipFlight* far = FlightOf(LooseGroup("Far"), "Far", {Vector3(5000, 0, 0)});
    gone->Kill();
    EXPECT_TRUE(near->GetAIControl()->IsSeenByTeam(blue));
    EXPECT_FALSE(far->GetAIControl()->IsSeenByTeam(blue));
    // A team without groups sees nothing, and no team at all gives the same answer.
    EXPECT_FALSE(near->GetAIControl()->IsSeenByTeam(NewTeam("Empty")));
    EXPECT_FALSE(near->GetAIControl()->IsSeenByTeam(nullptr));
}

TEST_F(GroupTest, ThePlayerSeesTheFlightsTheGroupsOfItsTeamSee)
{
    TeamManager* teams = Root::GetTeamManager();
    ASSERT_NE(teams, nullptr);
    ShipFlight* near = FlightOf(LooseGroup("Theirs"), "Near", {Vector3(200, 0, 0)});
    ShipFlight* far = FlightOf(LooseGroup("Far"), "Far", {Vector3(5000, 0, 0)});
    // No player team exists yet, so nothing can be visible to the player.
    EXPECT_FALSE(near->IsVisibleToPlayer());
    ASSERT_EQ(teams->InitPlayerTeam(), 1);
    // InitPlayerTeam makes both the team and the group looked up here, so it has to succeed first.
    ShipGroup* player = teams->FindTeam(HashString("Player"))->FindGroup(HashString("PlayerGroup"));
    ASSERT_NE(player, nullptr);
    // The group sees through its ships' sensors, so the player needs one of its own near the
    // flight.
    FlightOf(player, "Own", {Vector3::kZero});
    EXPECT_TRUE(near->IsVisibleToPlayer());
    EXPECT_FALSE(far->IsVisibleToPlayer());
}

TEST_F(GroupTest, TheTimersPostTheChangeEveryPeriodAndPurgeDeadFlightsEveryCheckTime)
{
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* near = FlightOf(theirs, "Near", {Vector3(200, 0, 0)});
    RecordingListener listener;
    listener.AttachToForce(ours);
    // Asking for the list builds it and leaves it clean. The period runs only from a clean list,
    // so this must come before the timed updates.
    ASSERT_EQ(ours->GetVisibleList().GetCount(), 2);

    // The listener records other kinds as well, so only the change of the visible list is counted.
    auto visibleMessages = [&listener]
    {
        int count = 0;
        for (const ForceMessage& message : listener.messages)
            count += message.kind == ForceMessage::MSG_VISIBLE_CHANGED ? 1 : 0;
        return count;
    };
    ours->Update(0.3f);
    EXPECT_EQ(visibleMessages(), 0);
    // 0.3 and 0.2 add up to the period of 0.5, and the message goes out once.
    ours->Update(0.2f);
    EXPECT_EQ(visibleMessages(), 1);
    // While dirty the period does not run.
    ours->Update(0.6f);
    EXPECT_EQ(visibleMessages(), 1);

    // The purge lets go of a dead flight after the check time from the last rebuild.
    ASSERT_EQ(ours->GetVisibleList().GetCount(), 2);
    // KillAll empties the flight; the flight itself dies only with the update of its group.
    near->KillAll();
    theirs->Update(0.01f); // the empty flight dies
    ASSERT_TRUE(near->IsDead());
    // This count still includes the link from our visible list, which a flight's death does not
    // remove.
    const int32_t held = near->GetRefCount();
    // After 0.8 the link is still held, and the step to 1.0 lets go of it. The list must not be
    // asked in between, as a rebuild would drop the dead flight by itself and hide whether the
    // purge works.
    ours->Update(0.4f);
    ours->Update(0.4f);
    EXPECT_EQ(near->GetRefCount(), held);
    ours->Update(0.2f);
    EXPECT_EQ(near->GetRefCount(), held - 1);
}

TEST_F(GroupTest, RadarsAddWhatTheyDetectAndTakeIdsNoObjectHas)
{
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* theirs = LooseGroup("Theirs");
    FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* far = FlightOf(theirs, "Far", {Vector3(9000, 0, 0)});
    auto radar = std::make_unique<TestRadar>();
    // The second carcass has no pilot and so no flight. The radar reports it, but it adds nothing
    // to the list.
    radar->detected = {far->GetLeaderShip(), m_modules->CreateCarcass("testship")};
    // The group takes ownership of the radar and returns the id by which it can be removed later.
    const int32_t first = ours->RegisterRadar(std::move(radar));
    // The pilot takes an id between the two radars, so all three must differ if radars draw from
    // the same counter as objects.
    auto* pilot = new GamePilot("between");
    pilot->AssignUID();
    const int32_t second = ours->RegisterRadar(std::make_unique<TestRadar>());
    EXPECT_GT(static_cast<uint32_t>(first), 0u);
    EXPECT_GT(second, first);
    EXPECT_NE(static_cast<uint32_t>(first), pilot->GetUniqID().Get());
    EXPECT_NE(static_cast<uint32_t>(second), pilot->GetUniqID().Get());
    // The counter has moved past the second radar's id, so no later object can receive it.
    EXPECT_GT(UniqID::Next().Get(), static_cast<uint32_t>(second));

    // What the ships' sensors find comes first; the radar's flight follows, though it lies 9000
    // away.
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"Own", "Far"}));
    // An id that belongs to no radar is ignored and both stay registered.
    ours->UnregisterRadar(second + 1000);
    EXPECT_EQ(ours->GetAIControl()->GetRadars().size(), 2u);
    ours->UnregisterRadar(first);
    EXPECT_EQ(ours->GetAIControl()->GetRadars().size(), 1u);
    // Marking the list dirty makes the next question rebuild it at once, without waiting for the
    // period.
    ours->GetAIControl()->SetDirty();
    EXPECT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"Own"}));
    ours->ClearRadars();
    EXPECT_TRUE(ours->GetAIControl()->GetRadars().empty());
}

TEST_F(GroupTest, MessagesClimbFromAFlightThroughItsGroupToItsTeam)
{
    StageLog log;
    GameTeam* team = NewTeam("Blue");
    ShipGroup* group = team->GetOrCreateGroup(HashString("Wing"));
    ShipFlight* flight = group->GetOrCreateFlight(HashString("Alpha"));
    flight->AddShip(Ship("lead"));
    // Three listeners write to one log under different names, so the log shows the order across
    // flight, group and team.
    RecordingListener flightListener(&log, "flight");
    RecordingListener groupListener(&log, "group");
    RecordingListener teamListener(&log, "team");
    flightListener.AttachToForce(flight);
    groupListener.AttachToForce(group);
    teamListener.AttachToForce(team);
    EXPECT_EQ(flight->GetFullName(), String("Blue/Wing/Alpha"));

    ForceMessage message(ForceMessage::MSG_SHIP_GONE);
    EXPECT_EQ(flight->ProcessMessage(&message), 1);
    EXPECT_EQ(log.stages, (std::vector<std::string>{"flight:9", "group:9", "team:9"}));
    // The sender is replaced at each step, so the group sees the flight and the team sees the
    // group. Each listener stores a copy of the message, which keeps the sender of that moment.
    EXPECT_EQ(groupListener.messages[0].sender, static_cast<ControlPair*>(flight));
    EXPECT_EQ(teamListener.messages[0].sender, static_cast<ControlPair*>(group));

    // What a control of the flight dispatches reaches the group and the team twice.
    log.stages.clear();
    flight->Select();
    flight->GetUIControl()->UpdateSelection();
    // The flight hears it once. The way from group to team is taken twice: by the flight's own
    // handling and again by the control's dispatch.
    EXPECT_EQ(log.stages, (std::vector<std::string>{"flight:2", "group:2", "team:2", "group:2", "team:2"}));

    // A dead group ends the climb at the flight.
    log.stages.clear();
    // The links are undone in both directions, flight from group and group from team, before the
    // group is killed.
    group->ForgetFlight(flight);
    team->ForgetGroup(group);
    group->ForgetTeam();
    group->Kill();
    ForceMessage last(ForceMessage::MSG_SHIP_GONE);
    EXPECT_EQ(flight->DispatchMessage(&last), 0);
    EXPECT_EQ(flight->GetFullName(), String("Alpha"));
    // The group no longer lists this flight, so the fixture's clean-up would not reach it and the
    // test ends it here.
    flight->Kill();
}

TEST_F(GroupTest, ForceChangesSetTheChangedBitAndTheRelationReachesEveryFlight)
{
    ShipGroup* group = LooseGroup("Raiders");
    ShipFlight* alpha = FlightOf(group, "Alpha", {Vector3::kZero});
    ShipFlight* beta = FlightOf(group, "Beta", {Vector3(50, 0, 0)});
    group->Update(0.01f);
    ASSERT_EQ(group->GetFlags(), ShipGroup::kChanged | ShipGroup::kChangeSeen);
    ForceMessage changed(ForceMessage::MSG_FORCE_CHANGED);
    // A new change removes the seen bit, so it lasts through two more updates and is not cleared
    // by the next one along with the old change.
    group->ProcessMessage(&changed);
    EXPECT_EQ(group->GetFlags(), ShipGroup::kChanged);

    // The mirror flag sets the relation in both directions.
    SetGroupRelation("Raiders", "PlayerGroup", kRelationWar, true);
    RecordingListener alphaListener;
    RecordingListener betaListener;
    alphaListener.AttachToForce(alpha);
    betaListener.AttachToForce(beta);
    // The relation is worked out for the group and sent to every flight in it, with the value as
    // the first word.
    group->UpdatePlayerRelation();
    for (RecordingListener* listener : {&alphaListener, &betaListener})
    {
        ASSERT_EQ(listener->messages.size(), 1u);
        EXPECT_EQ(listener->messages[0].kind, ForceMessage::MSG_RELATION_CHANGED);
        EXPECT_EQ(listener->messages[0].words[0], kRelationWar);
    }
    // The ships take their flight's relation colour.
    EXPECT_EQ(alpha->GetRelationColor().ToARGB(), Color(1.0f, 0.0f, 0.0f, 1.0f).ToARGB());
}

TEST_F(GroupTest, EnemiesSeenAndShipsJudgedByTheRelationOfTheirGroups)
{
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* neutral = LooseGroup("Neutral");
    ShipGroup* hostile = LooseGroup("Hostile");
    FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* calm = FlightOf(neutral, "Calm", {Vector3(100, 0, 0)});
    ShipFlight* raid = FlightOf(hostile, "Raid", {Vector3(5000, 0, 0)});
    SetGroupRelation("Neutral", "Ours", kRelationNeutral);
    SetGroupRelation("Hostile", "Ours", kRelationWar);

    // Calm is in sight but neutral, and Raid is hostile but 5000 away, so neither counts as a
    // visible enemy.
    EXPECT_FALSE(ours->SeesEnemy());
    EXPECT_EQ(ours->FindVisibleEnemy(), nullptr);
    raid->GetLeaderShip()->SetPosition(Vector3(150, 0, 0), true);
    // The move alone would go unnoticed until the next rebuild.
    ours->GetAIControl()->SetDirty();
    EXPECT_TRUE(ours->SeesEnemy());
    EXPECT_EQ(ours->FindVisibleEnemy(), raid);

    struct Case
    {
        ShipCarcass* ship;
        bool neutral;
        bool enemy;
    };
    // The way from a ship to its group goes through pilot and flight, and this ship lacks the
    // first link.
    RecordingShip* pilotless = Ship("gone", Vector3(10, 0, 0));
    pilotless->SetPilot(nullptr);
    const Case cases[] = {
        {calm->GetLeaderShip(), true, false},
        {raid->GetLeaderShip(), false, true},
        {pilotless, false, false},
        {Ship("loner"), false, false}, // a pilot without a flight has no group
        {nullptr, false, false},
    };
    // Neutral is not the opposite of enemy: a ship whose group cannot be found is neither.
    for (const Case& c : cases)
    {
        EXPECT_EQ(ours->IsNeutralShip(c.ship), c.neutral);
        EXPECT_EQ(ours->IsEnemyShip(c.ship), c.enemy);
    }
}

TEST_F(GroupTest, GroupEffectsFilterDamageMakePilotsFearlessAndAddTheInspireBonus)
{
    ShipGroup* group = LooseGroup("Wing");
    ShipFlight* flight = FlightOf(group, "Alpha", {Vector3::kZero});
    GamePilot* pilot = flight->GetLeaderPilot();
    // The value before any effect is kept, because the pilot's gunnery changes as soon as the
    // group is inspired.
    const float gunnery = pilot->GetGunnery();
    EXPECT_EQ(group->ApplyLucky(12.0f), 12.0f);
    EXPECT_FALSE(group->IsFearless());
    EXPECT_EQ(group->AddInspireBonus(3.0f), 3.0f);

    group->SetGroupEffect(std::make_unique<TestEffect>(kActionLucky));
    // Inspire does two things: it makes the pilots fearless and adds 5, turning 3 into 8 and
    // raising gunnery by the same 5.
    group->SetGroupEffect(std::make_unique<TestEffect>(kActionInspire));
    EXPECT_EQ(group->ApplyLucky(12.0f), 0.0f);
    EXPECT_TRUE(group->IsFearless());
    EXPECT_TRUE(pilot->IsFearless());
    EXPECT_EQ(group->AddInspireBonus(3.0f), 8.0f);
    EXPECT_EQ(pilot->GetGunnery(), gunnery + 5.0f);

    // One effect per type; the expired ones go with the group's update.
    group->SetGroupEffect(std::make_unique<TestEffect>(kActionInspire));
    // The second Inspire took the place of the first, so Lucky and Inspire make two entries and
    // not three.
    EXPECT_EQ(group->GetGroupEffects().GetImplementations().size(), 2u);
    // 11 is more than the 10 both effects last, so damage passes unchanged again and the pilots
    // lose their fearlessness.
    group->Update(11.0f);
    EXPECT_FALSE(group->IsFearless());
    EXPECT_EQ(group->ApplyLucky(12.0f), 12.0f);
}

TEST_F(GroupTest, LookupsByIdAndTheTeamOfAGroupName)
{
    GameTeam* team = NewTeam("Blue");
    ShipGroup* group = team->GetOrCreateGroup(HashString("Wing"));
    ShipFlight* flight = group->GetOrCreateFlight(HashString("Alpha"));
    flight->AddShip(Ship("lead"));
    EXPECT_EQ(ShipGroup::FindByUID(group->GetUniqID()), group);
    // Ids are shared by all kinds of objects, so a lookup must also check the type. A flight's id
    // gives no group, and a group's id gives no flight.
    EXPECT_EQ(ShipGroup::FindByUID(flight->GetUniqID()), nullptr);
    EXPECT_EQ(ShipFlight::FindByUID(flight->GetUniqID()), flight);
    EXPECT_EQ(ShipFlight::FindByUID(group->GetUniqID()), nullptr);
    EXPECT_EQ(AsShipGroup(group), group);
    EXPECT_EQ(AsShipGroup(flight), nullptr);
    EXPECT_EQ(AsShipFlight(flight), flight);
    EXPECT_EQ(ShipGroup::GetTeamNameOfGroup(HashString("Wing")), HashString("Blue"));
    // Only group names are searched: a flight's name finds no team and gives the empty name, as an
    // unknown one does.
    EXPECT_EQ(ShipGroup::GetTeamNameOfGroup(HashString("Alpha")), HashString());
    EXPECT_EQ(ShipGroup::GetTeamNameOfGroup(HashString("Nobody")), HashString());
    EXPECT_EQ(flight->GetTeamName(), HashString("Blue"));
    // Pilot and ship hold these names through their flight, so the side is the team's name and the
    // group name is the group's.
    EXPECT_EQ(flight->GetLeaderPilot()->GetSide(), HashString("Blue"));
    EXPECT_EQ(flight->GetLeaderShip()->GetGroupName(), HashString("Wing"));
    EXPECT_EQ(flight->GetGroupColor().ToARGB(), 0xFFFFFFFFu);
    // A group whose team is gone is known by its own name.
    EXPECT_EQ(LooseGroup("Stray")->GetFullName(), String("Stray"));
}

TEST_F(GroupTest, TheDumpListsTheTeamItsGroupsTheirFlightsAndMembers)
{
    ConsoleRecorder recorder;
    Root::GetConsole()->SetWindow(&recorder);
    GameTeam* team = NewTeam("Blue");
    ShipGroup* group = team->GetOrCreateGroup(HashString("Wing"));
    ShipFlight* flight = group->GetOrCreateFlight(HashString("Alpha"));
    // A pilot without a ship keeps the member part of the dump to one line between the holder's
    // two.
    GamePilot* walker = ShiplessPilot("walker");
    flight->AddMember(walker);
    // Making the team and its members may write to the console too, so recording starts afresh
    // here.
    recorder.lines.clear();
    team->Dump();
    Root::GetConsole()->SetWindow(nullptr);
    const std::string teamId = std::to_string(team->GetUniqID().Get());
    const std::string groupId = std::to_string(group->GetUniqID().Get());
    const std::string flightId = std::to_string(flight->GetUniqID().Get());
    // Each level is one tab deeper, from the team at one to the pilot at five, and closes only
    // after everything inside it. The counts are of direct children. The group's closing line ends
    // with a line break where team and flight end with two bars.
    const std::vector<std::string> expected = {
        "@tab@</color: 1 1 .1/>* team '</color: 1 1 1/>Blue</color: 1 1 .1/>' UID(" + teamId + ") *",
        "@tab@@tab@</color: 1 1 .1/>** group '</color: 1 1 1/>Wing</color: 1 1 .1/>' UID(" + groupId + ") **",
        "@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>Alpha</color: 1 1 .1/>' UID(" +
            flightId + ") ***",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/>--- begin pilot_holder --->",
        "@tab@@tab@@tab@@tab@@tab@</color: .8 .8 .8/><pilot '</color: 1 1 1/>walker</color: .8 .8 .8/>' "
        "UID(" +
            std::to_string(walker->GetUniqID().Get()) + ")>",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/><--- end pilot_holder ---||",
        "@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>Alpha</color: 1 1 .1/>' UID(" +
            flightId + ") finished (1 items) ***||",
        "@tab@@tab@</color: 1 1 .1/>** group '</color: 1 1 1/>Wing</color: 1 1 .1/>' UID(" + groupId +
            ") finished (1 items) **\n",
        "@tab@</color: 1 1 .1/>* team '</color: 1 1 1/>Blue</color: 1 1 .1/>' UID(" + teamId +
            ") finished (1 items) *||",
    };
    EXPECT_EQ(recorder.lines, expected);
}
} // namespace
