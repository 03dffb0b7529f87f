// A flight's members: joining, leaving, leaders and their election, tasks and the change reports.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "ai/CommandKinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using FlightMembersTest = FlightFixture;

// The tasks come from the clones that RecordingShip::OnCommand keeps, oldest first. Joining a
// flight already sends such commands, so a test that wants only the later ones calls Forget first.
std::vector<int32_t> TaskSwitches(const RecordingShip& ship)
{
    std::vector<int32_t> tasks;
    for (CommandFlightShipTaskSwitch* command : ship.Received<CommandFlightShipTaskSwitch>())
        tasks.push_back(command->GetTask());
    return tasks;
}

// Counts one kind and skips the rest, because joining and updating report different kinds to the
// same listener.
int CountKind(const RecordingListener& listener, int32_t kind)
{
    int count = 0;
    for (const ForceMessage& message : listener.messages)
        count += message.kind == kind ? 1 : 0;
    return count;
}

// Follows the member list through three joins. The walker joins with task 0 and does not lead, the
// first ship is put in front of him as leader, and the second ship goes to the end with task 2.
TEST_F(FlightMembersTest, TheFirstShipLeadsLaterShipsAttackShiplessPilotsWaitAtTheEnd)
{
    ShipFlight* flight = NewFlight();
    RecordingListener listener;
    listener.AttachToForce(flight);
    // ShiplessPilot marks him as in space. A pilot still at the base would join with kTaskToBase
    // instead of 0.
    GamePilot* walker = ShiplessPilot("walker");
    RecordingShip* lead = Ship("lead");
    RecordingShip* wing = Ship("wing");

    EXPECT_EQ(flight->AddMember(walker), 1);
    EXPECT_EQ(Tasks(*flight), (std::vector<int32_t>{0}));
    EXPECT_FALSE(flight->HasLeader());
    EXPECT_EQ(flight->AddShip(lead), 1);
    EXPECT_EQ(flight->AddShip(wing), 1);
    // Member order, not joining order: the leader took index 0 and pushed the walker to index 1.
    EXPECT_EQ(Tasks(*flight), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_TRUE(flight->HasLeader());
    EXPECT_EQ(flight->GetLeaderShip(), lead);
    EXPECT_EQ(flight->GetLeaderPilot(), lead->GetPilot());
    EXPECT_EQ(lead->GetPilot()->GetFlight(), flight);
    EXPECT_EQ(lead->GetFlight(), flight);
    // The holder is made with task 0 and then given its place; each step tells a ship that does
    // not lead yet.
    EXPECT_EQ(TaskSwitches(*lead), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(TaskSwitches(*wing), (std::vector<int32_t>{0, 2}));
    // One report for each successful join. The ASSERT also keeps the back() calls below from
    // reading an empty list.
    ASSERT_EQ(CountKind(listener, ForceMessage::MSG_MEMBERS_CHANGED), 3);
    EXPECT_EQ(listener.messages.back().object, flight);
    EXPECT_EQ(listener.messages.back().sender, nullptr);

    // Refusals.
    EXPECT_EQ(flight->AddMember(walker), 0);
    EXPECT_EQ(flight->AddMember(nullptr), 0);
    EXPECT_EQ(flight->AddShip(nullptr), 0);
    EXPECT_EQ(flight->RemoveMember(ShiplessPilot("stranger")), 0);

    // Lookups over the three member kinds.
    EXPECT_EQ(flight->GetShipCount(), 2);
    // Ship numbers skip members without a ship: wing is the third member but the second ship,
    // hence 1. Pilot numbers count the walker too, so pilot 1 is the walker while ship 1 is wing.
    EXPECT_EQ(flight->GetShipIndex(wing), 1);
    EXPECT_EQ(flight->GetShipIndex(nullptr), -1);
    EXPECT_EQ(flight->GetShipByNumber(1), wing);
    EXPECT_EQ(flight->GetShipByNumber(2), nullptr);
    EXPECT_EQ(flight->GetPilotByNumber(1), walker);
    EXPECT_EQ(flight->FindHolderByShip(wing), flight->FindHolderByPilot(wing->GetPilot()));
    // Masked, because other flag bits may be set as well. No Update has run yet that could clear
    // this one.
    EXPECT_EQ(flight->GetFlags() & ShipFlight::kMembersChanged, ShipFlight::kMembersChanged);

    // A pilot that loses its ship makes the flight count again.
    wing->SetPilot(nullptr);
    // The pilot is still a member here; only the number of ships falls from 2 to 1.
    EXPECT_EQ(flight->GetShipCount(), 1);
}

// The task depends on where the pilot is when he joins. Having had no task before, he has
// kTaskNone to return to, which RestoreTask turns into leading.
TEST_F(FlightMembersTest, APilotAtTheBaseJoinsOnItsWayHome)
{
    ShipFlight* flight = NewFlight();
    GamePilot* resting = NewPilot("resting");
    ASSERT_EQ(resting->GetLocationState(), GamePilot::kLocationInBase);
    flight->AddMember(resting);
    const PilotHolder* holder = flight->FindHolderByPilot(resting);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetTask(), PilotHolder::kTaskToBase);
    EXPECT_EQ(holder->GetPreviousTask(), PilotHolder::kTaskNone);
}

// Removing the leader leaves the flight without one until Update holds the election. The wingmen
// join in exactly the reverse of the expected order, so an election that took the first member in
// the list would fail in the first round: it would pick task 4 instead of task 2.
TEST_F(FlightMembersTest, AfterTheLeaderGoesTheNextUpdateElectsByTaskOrder)
{
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Ship("lead");
    flight->AddShip(lead);
    // Members with the tasks 4, 7, 6, 5, 3, 2 in this order: elected by 2, 3, 5, 6, 7, 4.
    const int32_t tasks[] = {4, 7, 6, 5, 3, 2};
    std::vector<RecordingShip*> ships;
    for (const int32_t task : tasks)
    {
        RecordingShip* ship = Ship("wing");
        flight->AddShip(ship);
        flight->FindHolderByShip(ship)->SetTask(task);
        ships.push_back(ship);
    }
    // Indices into ships and tasks: 5 has task 2, 4 has task 3, 3 has task 5, 2 has task 6, 1 has
    // task 7 and 0 has task 4.
    const int expectedOrder[] = {5, 4, 3, 2, 1, 0};
    RecordingShip* leaving = lead;
    for (const int next : expectedOrder)
    {
        EXPECT_EQ(flight->RemoveShip(leaving), 1);
        EXPECT_FALSE(flight->HasLeader());
        EXPECT_EQ(flight->GetLeaderShip(), nullptr);
        // Zero elapsed time is enough: the election does not wait for a timer.
        flight->Update(0.0f);
        ASSERT_EQ(flight->GetLeaderShip(), ships[next]) << "task " << tasks[next];
        const PilotHolder* holder = flight->FindHolderByShip(ships[next]);
        // The elected member also moves to the front of the list, so index 0 is the leader again.
        EXPECT_EQ(flight->GetMembers().GetItem(0), holder);
        leaving = ships[next];
    }
    // The last one was on its way home: it leads with "leader" to return to.
    const PilotHolder* last = flight->FindHolderByShip(ships[0]);
    EXPECT_EQ(last->GetTask(), PilotHolder::kTaskToBase);
    EXPECT_EQ(last->GetPreviousTask(), PilotHolder::kTaskLeader);
}

// Task 0 keeps a member out of the election even when it has a ship: idle could fly and lead but
// is passed over like the walker, and the flight stays without a leader after the update.
TEST_F(FlightMembersTest, MembersWithoutTasksElectNobody)
{
    const auto [flight, lead, idle] = LeadAndWing();
    flight->AddMember(ShiplessPilot("walker"));
    flight->FindHolderByShip(idle)->SetTask(PilotHolder::kTaskNone);
    flight->RemoveShip(lead);
    flight->Update(0.0f);
    EXPECT_FALSE(flight->HasLeader());
    EXPECT_EQ(Tasks(*flight), (std::vector<int32_t>{0, 0}));
}

// Leadership belongs to the pilot, not to the ship. Losing the ship starts no election, but orders
// need a leader's ship, so MoveTo returns 0 and is not passed on to the wingman.
TEST_F(FlightMembersTest, ALeaderWithoutItsShipStaysLeader)
{
    const auto [flight, lead, wing] = LeadAndWing();
    GamePilot* leader = lead->GetPilot();
    lead->SetPilot(nullptr);
    flight->Update(0.0f);
    EXPECT_TRUE(flight->HasLeader());
    EXPECT_EQ(flight->GetLeaderPilot(), leader);
    EXPECT_EQ(flight->GetLeaderShip(), nullptr);
    EXPECT_EQ(flight->MoveTo(Vector3(1, 2, 3), 0), 0);
    EXPECT_TRUE(wing->Received<CommandManeuver>().empty());
}

TEST_F(FlightMembersTest, TasksOfTheLeaderAreStoredOthersAreToldToTheShip)
{
    const auto [flight, lead, wing] = LeadAndWing();
    // Drops the task switches sent while joining, 0 and 1 to the leader, 0 and 2 to the wingman,
    // which would otherwise show up in the checks below.
    Forget({lead, wing});
    PilotHolder* leader = flight->FindHolderByShip(lead);
    PilotHolder* wingman = flight->FindHolderByShip(wing);

    // SetTask returns 0 for an ordinary task. Only the homeward calls further down return
    // something else: the task held until then.
    EXPECT_EQ(leader->SetTask(PilotHolder::kTaskDefence), 0);
    EXPECT_EQ(leader->GetTask(), PilotHolder::kTaskDefence);
    EXPECT_TRUE(TaskSwitches(*lead).empty());
    EXPECT_EQ(wingman->SetTask(PilotHolder::kTaskRepair), 0);
    EXPECT_EQ(TaskSwitches(*wing), (std::vector<int32_t>{7}));

    // Homeward twice keeps the first task to return to; no command either time.
    EXPECT_EQ(wingman->SetTask(PilotHolder::kTaskToBase), PilotHolder::kTaskRepair);
    EXPECT_EQ(wingman->SetTask(PilotHolder::kTaskToBase), PilotHolder::kTaskToBase);
    EXPECT_EQ(wingman->GetPreviousTask(), PilotHolder::kTaskRepair);
    EXPECT_EQ(TaskSwitches(*wing), (std::vector<int32_t>{7}));

    // Making it leader keeps it on its way home with "leader" to return to; the old leader attacks.
    flight->SetLeader(wing->GetPilot());
    EXPECT_EQ(flight->GetLeaderShip(), wing);
    EXPECT_EQ(wingman->GetTask(), PilotHolder::kTaskToBase);
    EXPECT_EQ(wingman->GetPreviousTask(), PilotHolder::kTaskLeader);
    EXPECT_EQ(leader->GetTask(), PilotHolder::kTaskAttack);
    // The new leader was moved to the front, so its homeward task 4 comes first and the old
    // leader's attack task 2 second.
    EXPECT_EQ(Tasks(*flight), (std::vector<int32_t>{4, 2}));

    // No pilot: the leader is demoted and nobody leads.
    flight->SetLeaderByShip(nullptr);
    EXPECT_FALSE(flight->HasLeader());
}

// The message names the ship by its unique ID, and the flight finds the member from that. Docking
// stores the present task as the one to return to, and the cancel restores it.
TEST_F(FlightMembersTest, ADockingMessageSendsTheMemberHomeAndACancelGivesTheTaskBack)
{
    const auto [flight, lead, wing] = LeadAndWing();
    PilotHolder* wingman = flight->FindHolderByShip(wing);
    wingman->SetTask(PilotHolder::kTaskDefence);
    flight->Select();
    flight->Update(0.0f);
    // Makes sure the ring is on before docking; otherwise the later check that it is off would
    // prove nothing.
    ASSERT_TRUE(wing->IsRingWanted());
    Forget({wing});

    const int32_t wingID = static_cast<int32_t>(wing->GetUniqID().Get());
    ForceMessage dock(ForceMessage::MSG_CMD_DOCK, wingID, 1);
    EXPECT_EQ(flight->ProcessMessage(&dock), 1);
    EXPECT_EQ(wingman->GetTask(), PilotHolder::kTaskToBase);
    // The ring goes off while the message is handled, with no Update in between.
    EXPECT_FALSE(wing->IsRingWanted());
    ForceMessage cancel(ForceMessage::MSG_CMD_DOCK_CANCEL, wingID);
    flight->ProcessMessage(&cancel);
    EXPECT_EQ(wingman->GetTask(), PilotHolder::kTaskDefence);
    // A single command: going home sent none, and only the return to task 3 was told to the ship.
    EXPECT_EQ(TaskSwitches(*wing), (std::vector<int32_t>{3}));

    // Without the docking flag nothing changes; a ship that is no member is logged.
    ForceMessage undecided(ForceMessage::MSG_CMD_DOCK, wingID, 0);
    flight->ProcessMessage(&undecided);
    EXPECT_EQ(wingman->GetTask(), PilotHolder::kTaskDefence);
    ForceMessage stranger(ForceMessage::MSG_CMD_DOCK_CANCEL, 999999);
    flight->ProcessMessage(&stranger);
    EXPECT_NE(m_folder.ReadFile("LOGfile.txt")
                  .find(" ShipFlight::ProcessMessage MSG_CMD_DOCK_CANCEL: flight = Alpha  shipUID = 999999 - "
                        "ship not found"),
              std::string::npos);
}

// Loading a record sets the task and the previous task directly. That reaches pairs such as 4/4,
// which SetTask does not produce, since a second homeward call keeps the first task to return to.
// A holder with nothing usable to return to becomes leader (1), while task 2 is not homeward and
// stays.
TEST_F(FlightMembersTest, ACancelledDockingWithNothingToReturnToLeads)
{
    struct Case
    {
        int32_t task;
        int32_t previous;
        int32_t restored;
    };
    for (const Case& c : {Case{4, 0, 1}, Case{4, 4, 1}, Case{0, 0, 1}, Case{2, 0, 2}})
    {
        PilotHolder holder(nullptr);
        // Load reads the values in the order written here: the task first, then the task to return
        // to.
        MemoryStream record(0);
        record.WriteInt32(c.task);
        record.WriteInt32(c.previous);
        record.WriteInt32(0);
        MemoryStream in = StreamOf(Drain(record));
        ASSERT_TRUE(holder.Load(in));
        holder.RestoreTask();
        EXPECT_EQ(holder.GetTask(), c.restored) << c.task << "/" << c.previous;
    }
}

TEST_F(FlightMembersTest, AChangeIsReportedOnTwoUpdatesAndNeverWhileClearing)
{
    ShipFlight* flight = NewFlight();
    RecordingListener listener;
    listener.AttachToForce(flight);
    flight->AddShip(Ship("lead"));
    for (int i = 0; i < 4; ++i)
        flight->Update(0.0f);
    // Four updates follow the join but only the first two report, after which the flags are back
    // to 0.
    EXPECT_EQ(CountKind(listener, ForceMessage::MSG_FORCE_CHANGED), 2);
    EXPECT_EQ(flight->GetFlags(), 0);

    // While the members are cleared, an update runs from inside each report: none reports.
    struct Updater final : ForceListener
    {
        ShipFlight* flight = nullptr;
        int reportsWhileClearing = 0;
        void OnMessage(ForceMessage* message) override
        {
            // Joins report too, but only what arrives while kClearing is set counts here.
            if ((flight->GetFlags() & ShipFlight::kClearing) == 0)
                return;
            // Update is called only for the other kinds. Calling it for MSG_FORCE_CHANGED as well
            // could recurse if an update did report.
            if (message->kind == ForceMessage::MSG_FORCE_CHANGED)
                ++reportsWhileClearing;
            else
                flight->Update(0.0f);
        }
        void OnPairDestroyed() override {}
    } updater;
    // Set before attaching, because OnMessage reads flight at the first report.
    updater.flight = flight;
    updater.AttachToForce(flight);
    flight->AddShip(Ship("wing"));
    flight->ClearMembers();
    EXPECT_EQ(updater.reportsWhileClearing, 0);
    EXPECT_EQ(flight->GetMemberCount(), 0);
}

// A dead pilot is taken out by RemoveDeadMembers, here without an Update: three members become
// two. KillAll then empties the flight but leaves the ship objects in place, so IsDead can still
// be asked of them.
TEST_F(FlightMembersTest, DeadPilotsLeaveAndKillAllTakesShipsAndPilots)
{
    const auto [flight, lead, wing] = LeadAndWing();
    GamePilot* walker = ShiplessPilot("walker");
    flight->AddMember(walker);
    walker->Kill();
    flight->RemoveDeadMembers();
    EXPECT_EQ(flight->GetMemberCount(), 2);

    flight->KillAll();
    EXPECT_EQ(flight->GetMemberCount(), 0);
    EXPECT_TRUE(lead->IsDead());
    EXPECT_TRUE(wing->IsDead());
}

// NewFlight gives no group by default, so there is nowhere to move the ships and both stay.
TEST_F(FlightMembersTest, DisbandWithoutAGroupMovesNothing)
{
    ShipFlight* flight = NewFlight();
    flight->AddShip(Ship("lead"));
    flight->AddShip(Ship("wing"));
    flight->Disband();
    EXPECT_EQ(flight->GetShipCount(), 2);
}

TEST_F(FlightMembersTest, AFlightAndItsPilotsMayGoInEitherOrder)
{
    // The pilot first: it leaves the flight as it goes.
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Ship("lead");
    flight->AddShip(lead);
    // Fetched before the delete, since the ship is the only other way to reach the pilot.
    GamePilot* pilot = lead->GetPilot();
    delete pilot;
    EXPECT_EQ(flight->GetMemberCount(), 0);
    // The flight first: its members forget it.
    ShipFlight* second = NewFlight("Beta");
    RecordingShip* wing = Ship("wing");
    second->AddShip(wing);
    delete second;
    EXPECT_EQ(wing->GetPilot()->GetFlight(), nullptr);
}
} // namespace
