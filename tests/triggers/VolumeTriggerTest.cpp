/*
 * Places ships at known distances from trigger spheres, polls the triggers by hand and checks the
 * recorded events together with the state, passive flag and return value. The ship's own sphere
 * counts, so a ship is inside as soon as the two spheres touch. Some kinds fire once on entry, one
 * repeats until a script trigger answers, and the side kinds go passive after firing whatever the
 * answer. The answer member stands for the script side, so tests set it before the poll it should
 * affect. Positions are changed between polls because a trigger notices a move at its next poll.
 */
#include "TriggerFixture.h"

namespace
{
class VolumeTriggerTest : public TriggerFixture
{
protected:
    // The ship's world sphere, as the triggers see it.
    static BoundingSphere SphereOf(ShipCarcass& ship)
    {
        // Read from the mesh, so the distances in the tests follow its real size. The ship must
        // have a mesh.
        BoundingSphere sphere;
        ship.GetMesh()->GetOwnWorldSphere(sphere);
        return sphere;
    }
};

TEST_F(VolumeTriggerTest, ACarcassTouchingTheSphereCountsAsInsideAndAGapDoesNot)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    const BoundingSphere own = SphereOf(*ship);
    // With a radius of zero the cases would test the ship's centre and not its surface.
    ASSERT_GT(own.radius, 0.0f);
    struct Case
    {
        // Space between the two surfaces; negative means overlap. For a ship of radius 5 and a gap
        // of 0.5 the centres are 15.5 apart, more than 5 + 10, so the ship is outside.
        float gap;
        bool inside;
    } cases[] = {{0.0f, true}, {-1.0f, true}, {0.5f, false}};
    for (const Case& c : cases)
    {
        events.clear();
        // A new trigger per case starts with state 0; a reused one would stay silent when the ship
        // is inside twice running.
        auto* trigger = MakeActive<TriggerInsideVolume>();
        trigger->SetObject(ship);
        trigger->SetVolume(own.centre + Vector3(own.radius + 10.0f + c.gap, 0.0f, 0.0f), 10.0f, 1);
        // The poll returns 1 whether or not it fired: it says that the check could be made. The
        // event count and the state tell the outcome.
        EXPECT_EQ(trigger->UpdateTriggerState(3.0f), 1);
        EXPECT_EQ(events.size(), c.inside ? 1u : 0u) << "gap " << c.gap;
        EXPECT_EQ(trigger->GetState(), c.inside ? 1 : 0);
    }
}

TEST_F(VolumeTriggerTest, InsideVolumeFiresOncePerEntryAndStaysArmedWhenNoScriptTriggerFired)
{
    // With radius 5 against 20, the ship is well inside at the origin and well outside at 500, so
    // touching plays no part here.
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    auto* trigger = MakeActive<TriggerInsideVolume>();
    trigger->SetObject(ship);
    trigger->SetVolume(Vector3::kZero, 20.0f, 1);
    // Inside on the first poll (the state starts at 0), still inside, out, in again.
    EXPECT_EQ(PollsThatRaised(*trigger, 2), std::vector<int>{1});
    ship->SetPosition(Vector3(500.0f, 0.0f, 0.0f), true);
    // This outside poll rearms the trigger. Without it the ship would appear never to have left
    // and the return would raise nothing.
    EXPECT_TRUE(PollsThatRaised(*trigger, 1).empty());
    ship->SetPosition(Vector3::kZero, true);
    // Poll numbers start again at 1 in each call, so this means the first poll after the return.
    EXPECT_EQ(PollsThatRaised(*trigger, 2), std::vector<int>{1});
    // The event carries the trigger's own id, not that of the ship.
    EXPECT_EQ(events.back(), (RaisedEvent{kEventInsideVolume, trigger->GetUniqID().Get()}));
    EXPECT_EQ(trigger->GetPassive(), 0);

    // A fired script trigger makes it passive; the poll then does nothing.
    answer = 1;
    ship->SetPosition(Vector3(500.0f, 0.0f, 0.0f), true);
    // Again a poll while outside, so that the next entry counts as new.
    trigger->UpdateTriggerState(3.0f);
    ship->SetPosition(Vector3::kZero, true);
    EXPECT_EQ(PollsThatRaised(*trigger, 1), std::vector<int>{1});
    EXPECT_EQ(trigger->GetPassive(), 1);
    EXPECT_EQ(trigger->UpdateTriggerState(3.0f), 0);

    // Activated again while still inside, it waits for the carcass to leave first.
    trigger->SetPassive(0);
    EXPECT_TRUE(PollsThatRaised(*trigger, 2).empty());
}

TEST_F(VolumeTriggerTest, InsideFlagZeroFiresWhileOutside)
{
    ShipCarcass* ship = BlueShip(Vector3(500.0f, 0.0f, 0.0f));
    auto* trigger = MakeActive<TriggerInsideVolume>();
    trigger->SetObject(ship);
    trigger->SetVolume(Vector3::kZero, 20.0f, 0);
    // The flag turns the condition round: being outside is what fires, and it already holds on the
    // first poll.
    EXPECT_EQ(PollsThatRaised(*trigger, 1), std::vector<int>{1});
}

TEST_F(VolumeTriggerTest, AGoneObjectKeepsInsideVolumeWaitingButMakesInsideObjectVolumePassive)
{
    ShipCarcass* target = BlueShip(Vector3::kZero, "T");
    ShipCarcass* owner = BlueShip(Vector3(5000.0f, 0.0f, 0.0f), "O");
    auto* fixed = MakeActive<TriggerInsideVolume>();
    fixed->SetObject(target);
    fixed->SetVolume(Vector3(5000.0f, 0.0f, 0.0f), 20.0f, 1);
    auto* carried = MakeActive<TriggerInsideObjectVolume>();
    carried->SetObjects(target, owner, 0.0f);
    carried->SetVolume(20.0f, 1);
    // The owner is 5000 away and its sphere with it, so the target at the origin is not touched.
    EXPECT_TRUE(PollsThatRaised(*carried, 1).empty());

    // The owner carries its sphere onto the target.
    owner->SetPosition(Vector3(15.0f, 0.0f, 0.0f), true);
    // The centres are 15 apart, and the radii 20 and 5 reach 25.
    EXPECT_EQ(PollsThatRaised(*carried, 1), std::vector<int>{1});
    // The poll moves the sphere to the owner before testing, so the centre is current after a
    // poll, not after SetPosition.
    ExpectNearVector(carried->GetSphere().centre, owner->GetPosition());
    EXPECT_EQ(events.back().event, kEventInsideObjectVolume);

    // With its owner dead the sphere has no place to be, so the trigger retires itself.
    owner->Kill();
    EXPECT_EQ(carried->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(carried->GetPassive(), 1);
    EXPECT_FALSE(carried->Reset()) << "Reset needs both carcasses";

    // The fixed sphere still has its place, so this kind does no check but stays active.
    target->Kill();
    EXPECT_EQ(fixed->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(fixed->GetPassive(), 0);
}

TEST_F(VolumeTriggerTest, FlightVolumesFireForAnyShipAndTheCarriedOneOnEveryPollUntilAnswered)
{
    // One ship is far off and one at the origin, so a single ship inside must be enough for the
    // flight.
    ShipFlight* flight = FlightOf(LooseGroup("g"), "F", {Vector3(900.0f, 0.0f, 0.0f), Vector3::kZero});
    ShipCarcass* owner = BlueShip(Vector3(12.0f, 0.0f, 0.0f), "O");
    auto* fixed = MakeActive<TriggerFlightInsideVolume>();
    fixed->SetFlight(flight);
    fixed->SetVolume(Vector3::kZero, 10.0f, 1);
    auto* carried = MakeActive<TriggerFlightInsideObjectVolume>();
    carried->SetObjects(flight, owner, 10.0f);

    EXPECT_EQ(PollsThatRaised(*fixed, 3), std::vector<int>{1});
    // The owner is 12 from the near ship, within 10 + 5. This kind does not wait for an exit, so
    // it raises again on each poll as long as the answer is 0.
    EXPECT_EQ(PollsThatRaised(*carried, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(events.back().event, kEventFlightInsideObjectVolume);
    answer = 1;
    // The first answer of 1 makes it passive, which silences the second poll.
    EXPECT_EQ(PollsThatRaised(*carried, 2), std::vector<int>{1});
    EXPECT_EQ(carried->GetPassive(), 1);
    EXPECT_EQ(fixed->GetTargetObject(), flight);

    // Inside flag 0 with the whole flight outside.
    auto* away = MakeActive<TriggerFlightInsideVolume>();
    away->SetFlight(flight);
    away->SetVolume(Vector3(0.0f, 5000.0f, 0.0f), 10.0f, 0);
    EXPECT_EQ(PollsThatRaised(*away, 1), std::vector<int>{1});
}

TEST_F(VolumeTriggerTest, SideKindsCountOnlyLiveActiveShipsOfTheSideAndNeverTheOwner)
{
    // The ships around the origin are 15 from it, within 20 + 5, so distance alone excludes none
    // of them; side, life, activity or being the owner must.
    ShipCarcass* owner = BlueShip(Vector3::kZero, "O");
    ShipCarcass* parked = BlueShip(Vector3(15.0f, 0.0f, 0.0f), "P");
    ShipCarcass* doomed = BlueShip(Vector3(-15.0f, 0.0f, 0.0f), "D");
    FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("red")), "R", {Vector3(0.0f, 15.0f, 0.0f)});
    parked->SetActive(false, false);
    doomed->Kill();

    auto* carried = MakeActive<TriggerSideInsideObjectVolume>();
    carried->SetSide(HashString("Blue"));
    carried->SetObject(owner, 20.0f);
    auto* fixed = MakeActive<TriggerSideInsideVolume>();
    fixed->SetSide(HashString("Blue"));
    fixed->SetVolume(Vector3::kZero, 20.0f, 1);
    // Unlike the inside-volume kind, an active side trigger returns 0 when it finds no ship that
    // counts.
    EXPECT_EQ(carried->UpdateTriggerState(3.0f), 0) << "only the owner, an inactive, a dead and a red ship near";
    // The owner is an ordinary ship of the side for the fixed volume.
    EXPECT_EQ(PollsThatRaised(*fixed, 1), std::vector<int>{1});
    // The owner is the one Blue ship both alive and active here, so it must be the entrant.
    EXPECT_EQ(fixed->GetEntrant(), owner);
    EXPECT_EQ(fixed->GetPassive(), 1) << "passive whatever the dispatcher answered";

    // Nothing moves; becoming active is enough to make this ship count for the carried volume.
    parked->SetActive(true, false);
    EXPECT_EQ(PollsThatRaised(*carried, 1), std::vector<int>{1});
    EXPECT_EQ(events.back(), (RaisedEvent{kEventSideInsideObjectVolume, carried->GetUniqID().Get()}));
    EXPECT_EQ(carried->GetPassive(), 1);
}

TEST_F(VolumeTriggerTest, SideInsideVolumeWithFlagZeroFiresForAnEmptySideAndNeverWithoutASide)
{
    auto* empty = MakeActive<TriggerSideInsideVolume>();
    empty->SetSide(HashString("Nobody"));
    empty->SetVolume(Vector3::kZero, 20.0f, 0);
    // No ship of the side is inside, which is just what flag 0 asks for, even when the side has no
    // ships at all. There is then no entrant to remember.
    EXPECT_EQ(PollsThatRaised(*empty, 1), std::vector<int>{1});
    EXPECT_EQ(empty->GetState(), 1);
    EXPECT_EQ(empty->GetEntrant(), nullptr);

    BlueShip(Vector3::kZero);
    auto* occupied = MakeActive<TriggerSideInsideVolume>();
    occupied->SetSide(HashString("Blue"));
    occupied->SetVolume(Vector3::kZero, 20.0f, 0);
    EXPECT_EQ(occupied->UpdateTriggerState(3.0f), 0);
    // The one event is still that of the empty side, as the list is not cleared in between.
    EXPECT_TRUE(events.size() == 1u);

    auto* unnamed = MakeActive<TriggerSideInsideVolume>();
    unnamed->SetVolume(Vector3::kZero, 20.0f, 0);
    // A missing name is not treated like a side without ships: the trigger never gets as far as
    // testing the flag.
    EXPECT_TRUE(PollsThatRaised(*unnamed, 2).empty());
    EXPECT_FALSE(unnamed->Reset());
}

TEST_F(VolumeTriggerTest, ResetNeedsWhatTheKindWatchesThenClearsTheStateWithANewId)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    auto* trigger = MakeActive<TriggerInsideVolume>();
    trigger->SetObject(ship);
    // The watched ship alone is not enough; the volume must be set as well.
    EXPECT_FALSE(trigger->Reset()) << "no radius yet";
    trigger->SetVolume(Vector3::kZero, 20.0f, 1);
    trigger->UpdateTriggerState(3.0f);
    ASSERT_EQ(trigger->GetState(), 1);
    const uint32_t before = trigger->GetUniqID().Get();
    EXPECT_TRUE(trigger->Reset());
    EXPECT_EQ(trigger->GetState(), 0);
    // Ids come from a rising counter, so events raised after the reset carry a different id from
    // those before it.
    EXPECT_GT(trigger->GetUniqID().Get(), before);
}

TEST_F(VolumeTriggerTest, TheTrashLetsGoOfTheWatchedObjectsExceptForTheSideVolume)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    // Others hold the ship too, so the counts are compared with this starting value.
    const int32_t held = ship->GetRefCount();
    auto* volume = Make<TriggerInsideVolume>();
    volume->SetObject(ship);
    auto* side = Make<TriggerSideInsideVolume>();
    side->SetSide(HashString("Blue"));
    side->SetVolume(Vector3::kZero, 20.0f, 1);
    side->SetPassive(0);
    // This poll is what makes the side trigger take its reference, by remembering the ship as
    // entrant; naming a side takes none.
    side->UpdateTriggerState(3.0f);
    ASSERT_EQ(side->GetEntrant(), ship);
    EXPECT_EQ(ship->GetRefCount(), held + 2);
    volume->MoveToTrash();
    side->MoveToTrash();
    // The volume trigger gave its reference back and the side trigger kept its own, so one of the
    // two remains.
    EXPECT_EQ(ship->GetRefCount(), held + 1);
    EXPECT_EQ(side->GetEntrant(), ship);
}
} // namespace
