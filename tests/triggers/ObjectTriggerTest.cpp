/*
 * Drives triggers for timers, ships, flights, pilots and the battle camera one at a time, bringing
 * about a trigger's condition by hand and then polling it directly, without the game's own poll. A
 * poll can show its outcome in four places: the raised events, the return value, the state and the
 * passive flag. PollsThatRaised gives the numbers of the polls that raised something, counted from
 * 1, so {1} after two polls also proves the second was silent. Raised events gather in the shared
 * events list, which table-driven tests clear before a row so that the count belongs to that row
 * alone. Make leaves a trigger passive, while MakeActive hands out one that is already armed.
 */
#include "TriggerFixture.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "game/CameraController.h"
#include "game/CameraManager.h"
#include "interface/CameraModeController.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotFixture.h"
#include "pilots/SpecialTestClasses.h"

#include <cmath>
#include <string>

namespace
{
class ObjectTriggerTest : public TriggerFixture
{
protected:
    // The controller is detached before the base teardown, while the manager can still be looked
    // up; without a manager there is nothing to detach.
    void TearDown() override
    {
        if (CameraManager* cameras = Root::Find<CameraManager>())
            cameras->DetachController();
        TriggerFixture::TearDown();
    }
    // The battle camera at the position looking along the direction, under a free controller.
    static void PlaceCamera(const Vector3& position, const Vector3& forward)
    {
        // The zero blend time puts the camera in place at once. A longer one would leave a blend
        // running, during which the rotation trigger counts nothing.
        Root::Find<CameraManager>()->AttachController(
            CameraManager::CreateFreeController(position, Quaternion::FromZAxisTo(forward)), 0.0f);
    }
};

TEST_F(ObjectTriggerTest, OnTimeCountsDownByThePollAndFiresAgainOnTheNextPollWhenReactivated)
{
    auto* timer = Make<TriggerOnTime>();
    timer->SetTime(7.0f);
    // Polls of a passive timer must not use up its time: two steps of 3 would leave 1 of the 7,
    // and the armed timer would then fire on its first poll instead of its third.
    EXPECT_TRUE(PollsThatRaised(*timer, 2).empty()) << "a fresh trigger is passive";
    timer->SetPassive(0);
    // 7, 4, 1, -2.
    EXPECT_EQ(PollsThatRaised(*timer, 4), std::vector<int>{3});
    EXPECT_EQ(events.back(), (RaisedEvent{kEventTimer, timer->GetUniqID().Get()}));
    EXPECT_EQ(timer->GetState(), 0) << "the countdown leaves the state alone";
    EXPECT_EQ(timer->GetPassive(), 1);
    // Arming again does not restore the 7: the count is still below zero, so the very next poll
    // fires. A fresh countdown would need another SetTime.
    timer->SetPassive(0);
    EXPECT_EQ(PollsThatRaised(*timer, 1), std::vector<int>{1});
}

TEST_F(ObjectTriggerTest, ObjectDiedFiresOnceWithTheLastPositionAndCannotBeArmedAfterTheDeath)
{
    ShipCarcass* ship = BlueShip(Vector3(30.0f, 0.0f, 0.0f));
    auto* unset = Make<TriggerObjectDied>();
    unset->SetPassive(0);
    EXPECT_EQ(unset->GetPassive(), 1) << "activated before its object was set";

    auto* died = Make<TriggerObjectDied>();
    died->SetObject(ship);
    died->SetPassive(0);
    ASSERT_EQ(died->GetPassive(), 0);
    EXPECT_EQ(PollsThatRaised(*died, 1), std::vector<int>{});
    ship->SetPosition(Vector3(40.0f, 0.0f, 0.0f), true);
    // This poll comes after the move and before the death, so the trigger has had the chance to
    // see the ship at 40 and not just at the 30 of the poll before.
    died->UpdateTriggerState(3.0f);
    ship->Kill();
    EXPECT_EQ(PollsThatRaised(*died, 3), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventObjectDied);
    ExpectNearVector(died->GetLastPosition(), Vector3(40.0f, 0.0f, 0.0f));
    // Arming needs a carcass that still exists, so the flag springs back to 1 and the death cannot
    // be reported twice.
    died->SetPassive(0);
    EXPECT_EQ(died->GetPassive(), 1) << "its carcass is gone";

    // Unlike the trigger above, this one gets its ship after the death and has never seen it
    // alive; it stays passive and silent.
    auto* late = Make<TriggerObjectDied>();
    late->SetObject(ship);
    late->SetPassive(0);
    EXPECT_EQ(late->GetPassive(), 1);
    EXPECT_TRUE(PollsThatRaised(*late, 2).empty());
}

TEST_F(ObjectTriggerTest, ObjectAliveRaisesOnEveryPollOnceItsCarcassIsGone)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    auto* alive = Make<TriggerObjectAlive>();
    alive->SetObject(ship);
    EXPECT_TRUE(PollsThatRaised(*alive, 1).empty());
    ship->Kill();
    // The trigger came from Make and was never armed, yet both polls raise: this kind neither
    // heeds the passive flag nor stops after its first event.
    EXPECT_EQ(PollsThatRaised(*alive, 2), (std::vector<int>{1, 2})) << "passive or not";
    EXPECT_EQ(alive->GetState(), 2);
}

TEST_F(ObjectTriggerTest, FlightDiedFiresWhenTheLastPilotDiesWhileTheShipsRemain)
{
    ShipFlight* flight = FlightOf(LooseGroup("g"), "F", {Vector3::kZero, Vector3(50.0f, 0.0f, 0.0f)});
    std::vector<ShipCarcass*> ships;
    // The ships are collected while both pilots live, so that each pilot can be reached through
    // its ship later without walking the flight's members after a death.
    for (auto it = flight->MembersBegin(); it != flight->MembersEnd(); ++it)
        ships.push_back((*it)->GetShip());
    auto* died = Make<TriggerFlightDied>();
    died->SetFlight(flight);
    died->SetFlight(nullptr);
    EXPECT_EQ(died->GetTargetObject(), flight) << "null is ignored";
    died->SetPassive(0);
    ships[0]->GetPilot()->Kill();
    EXPECT_TRUE(PollsThatRaised(*died, 1).empty());
    // The second death empties the flight of living pilots. The ship itself is checked to be
    // alive, which shows that pilots decide here and not hulls.
    ships[1]->GetPilot()->Kill();
    EXPECT_FALSE(ships[1]->IsDead());
    EXPECT_EQ(PollsThatRaised(*died, 2), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventFlightDied);
    EXPECT_EQ(died->GetState(), 1);
}

TEST_F(ObjectTriggerTest, OnHealthFiresAtTheThresholdOrOnDestructionAndGoesQuietWhenWatchingForMore)
{
    // Both directions include the threshold itself: 0 hit points against a threshold of 0 fires
    // with below set to 1 and to 0 alike. Destruction counts as falling below, so it can never
    // satisfy a watch for "at least".
    struct Case
    {
        const char* what;
        float threshold;
        int32_t below;
        bool kill;
        bool fires;
        // Kept apart from fires because the last row goes passive without an event: a destroyed
        // ship can no longer reach the threshold, so the watch ends quietly.
        int32_t passiveAfter;
    } cases[] = {
        {"below, above the threshold", 50.0f, 1, false, false, 0},
        {"below, at the threshold", 0.0f, 1, false, true, 1},
        {"below, destroyed", 1.0f, 1, true, true, 1},
        {"at least, reached", 0.0f, 0, false, true, 1},
        {"at least, destroyed", 0.0f, 0, true, false, 1},
    };
    for (const Case& c : cases)
    {
        events.clear();
        ShipCarcass* ship = BlueShip(Vector3::kZero, c.what);
        // The row with threshold 50 gets 80 hit points and stays above it; the other rows get 0,
        // which meets a threshold of 0 exactly.
        ship->SetHitPoints(c.threshold == 50.0f ? 80.0f : 0.0f);
        auto* health = MakeActive<TriggerOnHealth>();
        health->SetObject(ship);
        health->SetHealth(c.threshold, c.below);
        if (c.kill)
            ship->Kill();
        health->UpdateTriggerState(3.0f);
        EXPECT_EQ(events.size(), c.fires ? 1u : 0u) << c.what;
        EXPECT_EQ(health->GetPassive(), c.passiveAfter) << c.what;
    }
}

TEST_F(ObjectTriggerTest, CameraReachComparesTheDistanceStrictly)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    struct Case
    {
        // The ship is at the origin, so this is also the distance. At exactly 100 neither
        // direction fires; 99 is nearer and 101 is farther.
        float cameraX;
        int32_t nearer;
        bool fires;
    } cases[] = {{100.0f, 1, false}, {99.0f, 1, true}, {100.0f, 0, false}, {101.0f, 0, true}};
    for (const Case& c : cases)
    {
        events.clear();
        PlaceCamera(Vector3(c.cameraX, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f));
        auto* reach = MakeActive<TriggerCameraReach>();
        reach->SetParams(ship, 100.0f, c.nearer);
        reach->UpdateTriggerState(3.0f);
        EXPECT_EQ(events.size(), c.fires ? 1u : 0u) << c.cameraX << " nearer " << c.nearer;
    }
}

TEST_F(ObjectTriggerTest, CameraRotateSumsTheTurnInDegreesOutsideTheMapAndBlends)
{
    CameraManager* cameras = Root::Find<CameraManager>();
    auto* rotate = MakeActive<TriggerCameraRotate>();
    // The first vector is the direction the turn is measured from: a camera looking along x is 90
    // degrees away from z, still short of the 100 asked for.
    rotate->SetParams(Vector3(0.0f, 0.0f, 1.0f), 100.0f, 4);
    PlaceCamera(Vector3::kZero, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(PollsThatRaised(*rotate, 1).empty());
    EXPECT_NEAR(rotate->GetTurned(), 90.0f, 1e-3f);
    // Setting the parameters again changes the starting direction but keeps the 90 degrees already
    // summed; otherwise the next quarter turn alone would not reach 100.
    rotate->SetParams(Vector3(1.0f, 0.0f, 0.0f), 100.0f, 4);
    PlaceCamera(Vector3::kZero, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(PollsThatRaised(*rotate, 1), std::vector<int>{1}) << "90 + 90 reaches 100";
    EXPECT_EQ(events.back().event, kEventCameraRotate);

    // Mode 1 drops the pitch: looking up and down from the same heading counts nothing.
    auto* level = MakeActive<TriggerCameraRotate>();
    // With the pitch counted, the two views below would add 45 and then 90 degrees, far over the
    // limit of 10. With it dropped, both head along z and add nothing.
    level->SetParams(Vector3(0.0f, 0.0f, 1.0f), 10.0f, TriggerCameraRotate::kRotateByY);
    PlaceCamera(Vector3::kZero, Vector3(0.0f, 1.0f, 1.0f));
    level->UpdateTriggerState(3.0f);
    PlaceCamera(Vector3::kZero, Vector3(0.0f, -1.0f, 1.0f));
    level->UpdateTriggerState(3.0f);
    EXPECT_NEAR(level->GetTurned(), 0.0f, 0.1f);

    // Under the strategic map's controller, and during a blend, nothing is counted.
    auto* paused = MakeActive<TriggerCameraRotate>();
    // Both cameras below look along x, 90 degrees from this start, so a single counted poll would
    // show in the sum and pass the limit of 10.
    paused->SetParams(Vector3(0.0f, 0.0f, 1.0f), 10.0f, 4);
    cameras->AttachController(
        CameraManager::CreateMapController(Vector3::kZero, Quaternion::FromZAxisTo(Vector3(1.0f, 0.0f, 0.0f))),
        0.0f);
    EXPECT_EQ(paused->UpdateTriggerState(3.0f), 0);
    cameras->AttachController(
        CameraManager::CreateFreeController(Vector3(500.0f, 0.0f, 0.0f),
                                            Quaternion::FromZAxisTo(Vector3(1.0f, 0.0f, 0.0f))),
        5.0f);
    // No time passes after the attach, so the blend of 5 is still running; the check makes sure
    // the next poll really meets one.
    ASSERT_TRUE(cameras->IsBlending());
    EXPECT_EQ(paused->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(paused->GetTurned(), 0.0f);
}

TEST_F(ObjectTriggerTest, CameraSwitchAndFocusFollowTheBattleCamera)
{
    auto* chase = MakeActive<TriggerOnCameraSwitch>();
    chase->SetCameraType(CameraController::kChase);
    auto* free = MakeActive<TriggerOnCameraSwitch>();
    free->SetCameraType(CameraController::kFree);
    PlaceCamera(Vector3::kZero, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(PollsThatRaised(*chase, 1).empty());
    EXPECT_EQ(PollsThatRaised(*free, 2), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventOnCameraSwitch);

    ShipCarcass* ship = BlueShip(Vector3::kZero);
    auto* focus = MakeActive<TriggerOnFocus>();
    focus->SetObject(ship);
    EXPECT_TRUE(PollsThatRaised(*focus, 1).empty());
    CameraModeController& modes = Root::Find<GameInterface>()->GetCameraModes();
    modes.SetTarget(ship, 0.0f, false, Quaternion::kIdentity);
    ASSERT_TRUE(modes.HasTarget(ship));
    EXPECT_EQ(PollsThatRaised(*focus, 1), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventOnFocus);
    // The camera lets go of the ship before it is killed below, so the last case starts without a
    // target.
    modes.ClearTargets();

    // A watched ship that dies ends the watch: the state becomes 2, as for the object alive
    // trigger, and the trigger turns passive.
    auto* lost = MakeActive<TriggerOnFocus>();
    lost->SetObject(ship);
    ship->Kill();
    EXPECT_EQ(lost->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(lost->GetState(), 2);
    EXPECT_EQ(lost->GetPassive(), 1);
}

TEST_F(ObjectTriggerTest, PilotKindsWatchTheBaseAndTheRechargingSpecials)
{
    GamePilot* pilot = ShiplessPilot("ace");
    auto* home = MakeActive<TriggerOnPilotIntoBase>();
    home->SetObject(pilot);
    EXPECT_TRUE(PollsThatRaised(*home, 1).empty());
    pilot->SetLocationState(GamePilot::kLocationInBase);
    EXPECT_EQ(PollsThatRaised(*home, 2), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventOnPilotIntoBase);

    XML::XMLDocument document;
    const std::string xml = "<TestBoost>" + ActionParams("slow", 1, 2, "4", "") + "<boost>1</boost></TestBoost>";
    ASSERT_NE(document.Parse(xml.c_str(), xml.c_str() + xml.size()), nullptr);
    auto boost = std::make_unique<TestBoost>();
    ASSERT_TRUE(boost->InitParams(document.FirstChildElement()));
    // The plain pointer is taken before the move below empties boost; the action then belongs to
    // the pilot's specials and is still needed here to be used.
    TestBoost* action = boost.get();
    pilot->GetSpecialActions().Insert(std::move(boost));
    auto* special = MakeActive<TriggerOnUseSpecial>();
    special->SetObject(pilot);
    // Owning an unused special is not enough; the event comes with the first poll after Use and is
    // not repeated on the second.
    EXPECT_TRUE(PollsThatRaised(*special, 1).empty());
    ASSERT_TRUE(action->Use());
    EXPECT_EQ(PollsThatRaised(*special, 2), std::vector<int>{1});
    EXPECT_EQ(events.back().event, kEventOnUseSpecial);

    pilot->Kill();
    auto* orphan = MakeActive<TriggerOnUseSpecial>();
    EXPECT_EQ(orphan->UpdateTriggerState(3.0f), 1) << "a gone pilot answers 1";
}

TEST_F(ObjectTriggerTest, EscortAndTheItemKindsRaiseNothing)
{
    auto* escort = Make<TriggerOnEscort>();
    EXPECT_EQ(escort->UpdateTriggerState(3.0f), 0);
    escort->SetPassive(0);
    EXPECT_EQ(escort->UpdateTriggerState(3.0f), 1);

    // With no mothership to search, the hold test answers 0 and leaves its state and passive flag
    // alone, so it stays armed for later polls. The hangar test below turns passive instead.
    auto* inventory = MakeActive<TriggerItemInInventory>();
    EXPECT_FALSE(inventory->Reset()) << "no item name";
    inventory->SetItem(HashString("Shield"), 1);
    EXPECT_EQ(inventory->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(inventory->GetState(), 0);
    EXPECT_EQ(inventory->GetPassive(), 0);

    auto* hangar = MakeActive<TriggerItemInHungar>();
    hangar->SetItem(HashString("Fighter"), 1);
    EXPECT_TRUE(hangar->Reset());
    EXPECT_EQ(hangar->UpdateTriggerState(3.0f), 0);
    EXPECT_EQ(hangar->GetPassive(), 1) << "no hangar to look in";
    EXPECT_TRUE(events.empty());
}
} // namespace
