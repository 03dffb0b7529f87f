// The big hulls and the hangar: wreck names, the hold thrown out at destruction,
// the pilot's death, docking into slots, re-arming from the hold, and the
// records of big ships, stations and hangars with their damaged forms.

#include "ships/ShipFixture.h"

#include "ai/AIParameters.h"
#include "ai/HangarImplementation.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/LayerManager.h"
#include "pilots/GamePilot.h"
#include "ships/Inventory.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/weapons/RocketModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace
{
class BigHullTest : public ShipFixture
{
protected:
    void SetUp() override
    {
        // The folder and both meshes are made before the base set-up has run. create_directories
        // also makes missing parents and accepts a folder that is already there.
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMesh("mothership_a", BallMesh(40.0f));
        WriteMesh("station_a", BallMesh(60.0f));
        ShipFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here, or the rest would run on a half-made fixture.
        ASSERT_FALSE(HasFatalFailure());
        ShipValues big;
        big.values["mesh_name"] = "mothership_a";
        big.values["mass"] = "400";
        // No guns or rockets, three systems and two turrets.
        const int bigPlaces[5] = {0, 0, 0, 3, 2};
        std::copy(std::begin(bigPlaces), std::end(bigPlaces), big.holder);
        ShipValues station;
        station.values["mesh_name"] = "station_a";
        station.values["mass"] = "0";
        for (int& places : station.holder)
            places = 0;
        // The last two numbers are the hangar's counts. carrier6 asks for 6 places where there are
        // 4 slots, which the test of the slots beyond the array needs. The mothership names no
        // wreck mesh, while the station names its own.
        WriteCarcasses(ShipElement("Interceptor", "fighter", ShipValues()) +
                       ShipElement("Corvette", "corvette", ShipValues()) +
                       BigHullElement("BigShip", "mothership", big, "", 4, 4) +
                       BigHullElement("BigShip", "carrier6", big, "", 6, 4) +
                       BigHullElement("Station", "station_a", station, "station_a_wreck"));
    }

    // Gathers the pointers first, so that the caller can compare two moments without walking the
    // live objects again. They are plain pointers and stay usable only while the objects live.
    template <class Object> static std::vector<Object*> AllLive()
    {
        std::vector<Object*> found;
        ForEachLive<Object>([&found](Object& object) { found.push_back(&object); });
        return found;
    }
    BigShip* Carrier(const char* name = "mothership") { return MakeHull<BigShip>(name); }
    // An interceptor, with a pilot of the name when one is given.
    Interceptor* Fighter(const char* pilotName = nullptr)
    {
        auto* fighter = MakeHull<Interceptor>("fighter");
        if (pilotName != nullptr)
        {
            auto* pilot = new GamePilot(pilotName);
            pilot->AssignUID();
            fighter->SetPilot(pilot);
        }
        return fighter;
    }
    // The fighter's one launcher, fitted with the rockets left.
    RocketModule* FitLauncher(Interceptor& fighter, int32_t rockets)
    {
        // The cast is unchecked: it relies on "pod" being described as a rocket launcher.
        auto* launcher = static_cast<RocketModule*>(Fit(fighter, "pod"));
        launcher->SetRocketCount(rockets);
        return launcher;
    }
};

TEST_F(BigHullTest, TheWreckMeshDefaultsToTheMeshNameAndAStationsWreckStaysWhole)
{
    BigShip* carrier = Carrier();
    Station* station = MakeHull<Station>("station_a");
    // The carrier's description leaves the wreck name empty, so it is built from the mesh name:
    // mothership_a plus _destroyed.
    EXPECT_EQ(std::string(carrier->GetWreckMeshName().c_str()), "mothership_a_destroyed");
    EXPECT_EQ(std::string(station->GetWreckMeshName().c_str()), "station_a_wreck");
    EXPECT_TRUE(carrier->SplitWreck());
    EXPECT_FALSE(station->SplitWreck());
    ASSERT_NE(carrier->GetHangar()->GetImplementation(), nullptr) << "each hangar owns its machinery";
    EXPECT_TRUE(carrier->GetHangar()->GetImplementation()->IsQueueEmpty());
    EXPECT_EQ(carrier->GetInventory()->GetItemCount(), 0) << "a big hull begins with an empty hold";
}

// A missing key of a big hull, or the hangar's maximum, fails the hull's creation, as does a
// hangar larger than any carrier's.
TEST_F(BigHullTest, ADescriptionWithoutItsKeysMakesNoHull)
{
    const ShipValues values;
    std::string noMax = BigHullElement("BigShip", "nomax", values, "", 2, 2);
    const std::string max = Child("max_hangar_count", "2");
    // If the text built by Child were not found, find would give npos and erase would throw, so
    // the test cannot go on with the key still in place.
    noMax.erase(noMax.find(max), max.size());
    // Each description lacks or breaks one thing: nohangar is a big ship without hangar counts,
    // nowreck a station written as an ordinary ship, and the last two have 257 as one of their two
    // counts. Only "whole" is complete, since a station needs no hangar.
    WriteCarcasses(noMax + BigHullElement("BigShip", "nohangar", values) + ShipElement("Station", "nowreck", values) +
                   BigHullElement("Station", "whole", values) + BigHullElement("BigShip", "toomany", values, "", 2, 257) +
                   BigHullElement("BigShip", "toomanyused", values, "", 257, 2));
    // The valid hull comes first as a control: it shows that the descriptions are read at all, so
    // the nulls below come from their own faults.
    EXPECT_NE(m_modules->CreateCarcass("whole"), nullptr);
    for (const char* name : {"nomax", "nowreck", "nohangar", "toomany", "toomanyused"})
        EXPECT_EQ(m_modules->CreateCarcass(name), nullptr) << name;
}

TEST_F(BigHullTest, TheHoldIsKilledOrThrownOutByThePercentAndThePilotDiesWithTheHull)
{
    // The parameter is a global that other code reads too, so its value is kept here and put back
    // after the loop.
    const float kept = g_AIParameters->m_percentToExcludeInventory;
    // Both ends of the range are used because the outcome is fixed there: at 1 the whole hold is
    // killed, at 0 all of it is thrown out.
    for (const float percent : {1.0f, 0.0f})
    {
        SCOPED_TRACE(percent);
        g_AIParameters->m_percentToExcludeInventory = percent;
        BigShip* carrier = Carrier();
        // Away from the origin, so that the distances below prove that things are thrown out
        // around the hull and not around the world's centre.
        carrier->SetPosition(Vector3(0.0f, 0.0f, 500.0f), true);
        auto* pilot = new GamePilot("captain");
        pilot->AssignUID();
        carrier->SetPilot(pilot);
        Inventory* hold = carrier->GetInventory();
        ASSERT_TRUE(hold->AddModuleWithName("cannon", 2));
        ASSERT_TRUE(hold->AddModuleWithName("scanner", 1));
        Interceptor* stored = Fighter();
        ASSERT_TRUE(hold->AddObject(stored, 1));
        // The reference answers null once the ship is gone, so it can be asked after the
        // destruction, when the plain pointer may no longer be used.
        GameObjectRef storedRef(stored);
        // Holders that are alive already must not be counted as thrown out, so they are noted now
        // and taken off the list after the destruction.
        const std::vector<NullCarcass*> holdersBefore = AllLive<NullCarcass>();

        // The size before the hull goes, with its mesh.
        const float size = carrier->GetSize();
        carrier->Destroy();
        EXPECT_TRUE(pilot->IsDead()) << "the pilot never ejects from a big hull";
        EXPECT_EQ(carrier->GetPilot(), nullptr);
        std::vector<NullCarcass*> holders = AllLive<NullCarcass>();
        std::erase_if(holders, [&](NullCarcass* holder)
                      { return std::find(holdersBefore.begin(), holdersBefore.end(), holder) != holdersBefore.end(); });
        if (percent == 1.0f)
        {
            EXPECT_TRUE(holders.empty());
            EXPECT_EQ(storedRef.Get(), nullptr);
            // At 1 the stored ship is dead, and the checks below would reach through its dangling
            // pointer.
            continue;
        }
        // Three modules in holders and the hull, each one size away, at rest: the carrier stood still.
        ASSERT_EQ(holders.size(), 3u);
        for (NullCarcass* holder : holders)
        {
            EXPECT_NEAR((holder->GetPosition() - Vector3(0.0f, 0.0f, 500.0f)).Length(), size, 0.01f);
            EXPECT_EQ(holder->GetPhysicsVelocity().LengthSq(), 0.0f);
        }
        // This has to be a fatal check, because the lines below use the plain pointer, which is
        // valid only while the reference is.
        ASSERT_NE(storedRef.Get(), nullptr);
        EXPECT_TRUE(stored->IsActive());
        EXPECT_NEAR((stored->GetPosition() - Vector3(0.0f, 0.0f, 500.0f)).Length(), size, 0.01f);
        EXPECT_EQ(stored->GetPhysicsVelocity().LengthSq(), 0.0f);
        // A ship that was thrown out has outlived its carrier, so the test ends it itself.
        storedRef.KillAndRelease();
    }
    g_AIParameters->m_percentToExcludeInventory = kept;
}

TEST_F(BigHullTest, ShipsDockIntoTheFirstFreeSlotAndWhatIsRefusedChangesNothing)
{
    BigShip* carrier = Carrier();
    BigShipHangar& hangar = *carrier->GetHangar();
    Interceptor* first = Fighter("one");
    Interceptor* second = Fighter("two");
    // The carrier has the slots 0 to 3, and docking fills the lowest free one: the first ship gets
    // 0, the second 1.
    EXPECT_EQ(hangar.DockShip(first, 1), 1);
    EXPECT_EQ(hangar.DockShip(second, 1), 1);
    EXPECT_EQ(hangar.IndexOf(first), 0);
    EXPECT_EQ(hangar.IndexOf(second), 1);
    EXPECT_EQ(first->GetCarrier(), carrier);
    EXPECT_FALSE(first->IsActive()) << "docked ships are out of play";
    EXPECT_EQ(first->GetPilot()->GetLocationState(), GamePilot::kLocationInBase);

    // Refused: null, docked already, no interceptor, a slot taken or outside the counts.
    Corvette* corvette = MakeHull<Corvette>("corvette");
    EXPECT_EQ(hangar.DockShip(nullptr, 1), 0);
    EXPECT_EQ(hangar.DockShip(second, 1), 0);
    EXPECT_EQ(hangar.DockShip(corvette, 1), 0);
    EXPECT_TRUE(corvette->IsActive());
    Interceptor* third = Fighter("three");
    // Slot 1 holds the second ship, 4 is one past the last slot and -1 lies before the first. The
    // check of IndexOf afterwards shows that no refusal moved the ship already there.
    EXPECT_EQ(hangar.SetSlot(1, third, 1), 0);
    EXPECT_EQ(hangar.SetSlot(4, third, 1), 0);
    EXPECT_EQ(hangar.SetSlot(-1, third, 1), 0);
    EXPECT_EQ(hangar.IndexOf(second), 1);

    // A dead ship's slot is free again.
    first->Kill();
    // Slots 0, 2 and 3 are free now, and the third ship takes 0, so a dead ship's slot is reused
    // before later ones.
    EXPECT_EQ(hangar.DockShip(third, 1), 1);
    EXPECT_EQ(hangar.IndexOf(third), 0);
    // The name asked for is the hull's, "fighter", not the pilot's. An empty name matches nothing,
    // although there are free slots.
    EXPECT_EQ(hangar.HasShipNamed("fighter"), 1);
    EXPECT_EQ(hangar.HasShipNamed(""), 0);
    // Slot 3 is free, so a swap with an empty slot is simply a move and leaves slot 0 empty. Index
    // 4 is outside and the swap is refused.
    EXPECT_EQ(hangar.SwapSlots(0, 3), 1);
    EXPECT_EQ(hangar.GetShip(3), third);
    EXPECT_EQ(hangar.SwapSlots(0, 4), 0);

    // A piloted ship leaves its slot for the launch queue; a pilotless one and a free slot stay.
    Interceptor* pilotless = Fighter();
    // The pilotless ship takes the slot the swap has freed. The slots are now 0 pilotless, 1
    // second, 2 free and 3 third, which the launches below rely on.
    EXPECT_EQ(hangar.DockShip(pilotless, 1), 1);
    const int pilotlessSlot = hangar.IndexOf(pilotless);
    EXPECT_EQ(hangar.LaunchShip(pilotlessSlot), 0);
    EXPECT_EQ(hangar.GetShip(pilotlessSlot), pilotless);
    EXPECT_EQ(hangar.LaunchShip(2), 0);
    EXPECT_EQ(hangar.LaunchShip(3), 1);
    EXPECT_EQ(hangar.GetShip(3), nullptr);
    EXPECT_EQ(hangar.GetImplementation()->GetLaunchQueueLength(), 1);
    // The pilot counts as in space as soon as the ship is queued, before it has left the carrier.
    EXPECT_EQ(third->GetPilot()->GetLocationState(), GamePilot::kLocationInSpace);
    // Taking a ship hands it back and empties its slot without a launch; an index outside the
    // slots gives null.
    EXPECT_EQ(hangar.TakeShip(1), second);
    EXPECT_EQ(hangar.GetShip(1), nullptr);
    EXPECT_EQ(hangar.TakeShip(9), nullptr);
}

// A full hangar with no player's hold to move a pilotless ship into refuses the ship.
TEST_F(BigHullTest, AFullHangarWithoutThePlayersHoldRefusesTheShip)
{
    BigShip* carrier = Carrier();
    BigShipHangar& hangar = *carrier->GetHangar();
    std::vector<Interceptor*> docked;
    for (int i = 0; i < 4; ++i)
    {
        // The third ship has no pilot, which makes it the one that could be moved out to make
        // room.
        docked.push_back(Fighter(i == 2 ? nullptr : "pilot"));
        ASSERT_EQ(hangar.DockShip(docked.back(), 1), 1);
    }
    EXPECT_EQ(hangar.HasFreeSlot(), 0);
    Interceptor* late = Fighter("late");
    EXPECT_EQ(hangar.DockShip(late, 1), 0);
    EXPECT_EQ(hangar.GetShip(2), docked[2]) << "the pilotless ship stays";
    // The refused ship must stay in play: a docking that put it out of play before it looked for a
    // slot would fail here.
    EXPECT_TRUE(late->IsActive());
}

TEST_F(BigHullTest, SlotsBeyondTheArrayAreNeverUsed)
{
    BigShip* carrier = Carrier("carrier6");
    BigShipHangar& hangar = *carrier->GetHangar();
    // The two counts differ on purpose: 6 is what the description asks for, 4 is how many slots
    // exist.
    EXPECT_EQ(hangar.GetHangarCount(), 6);
    EXPECT_EQ(hangar.GetSlotCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hangar.DockShip(Fighter("pilot"), 1), 1);
    Interceptor* fifth = Fighter("pilot");
    EXPECT_EQ(hangar.DockShip(fifth, 1), 0);
    EXPECT_EQ(hangar.SetSlot(4, fifth, 1), 0);
    // Index 5 is below the hangar count of 6 but beyond the four slots, so the slot count has to
    // be the limit for writing and for reading alike.
    EXPECT_EQ(hangar.SetSlot(5, fifth, 1), 0);
    EXPECT_EQ(hangar.GetShip(4), nullptr);
    EXPECT_EQ(hangar.GetShip(5), nullptr);
}

// Docking fills the launchers from the hold; a launcher left empty goes.
TEST_F(BigHullTest, DockingReArmsFromTheHoldAndDropsEmptyLaunchers)
{
    BigShip* carrier = Carrier();
    Inventory* hold = carrier->GetInventory();
    ASSERT_TRUE(hold->AddRocketsWithName("pod", 8));
    Interceptor* fighter = Fighter("ace");
    RocketModule* launcher = FitLauncher(*fighter, 1);
    ASSERT_EQ(launcher->GetMaxRocketCount(), 4);
    ASSERT_EQ(carrier->GetHangar()->DockShip(fighter, 1), 1);
    // The launcher had 1 of 4 rockets and takes 3, so 5 of the 8 stay in the hold as one stack.
    EXPECT_EQ(launcher->GetRocketCount(), 4);
    ASSERT_EQ(hold->GetItemCount(), 1);
    EXPECT_EQ(hold->GetItem(0)->GetCount(), 5);

    Interceptor* empty = Fighter("rookie");
    RocketModule* spent = FitLauncher(*empty, 0);
    GameObjectRef spentRef(spent);
    // A second carrier is needed because the first still has 5 rockets, which would fill the
    // launcher instead of leaving it empty.
    BigShip* bare = Carrier();
    ASSERT_EQ(bare->GetHangar()->DockShip(empty, 1), 1);
    EXPECT_EQ(spentRef.Get(), nullptr) << "the empty launcher was taken off and went";
    EXPECT_EQ(empty->CountRockets(), 0);
    EXPECT_FALSE(empty->HasReadyLauncher());
}

// Ships waiting to be launched are still inside: they go with the docked ones.
TEST_F(BigHullTest, ABigShipReachingTheTrashKillsItsDockedShips)
{
    BigShip* carrier = Carrier();
    Interceptor* docked = Fighter("ace");
    Interceptor* leaving = Fighter("leaving");
    GameObjectRef dockedRef(docked);
    GameObjectRef leavingRef(leaving);
    ASSERT_EQ(carrier->GetHangar()->DockShip(docked, 1), 1);
    ASSERT_EQ(carrier->GetHangar()->DockShip(leaving, 1), 1);
    // The launch takes this ship out of its slot and into the queue, so a carrier that killed only
    // the ships in its slots would miss it.
    ASSERT_EQ(carrier->GetHangar()->LaunchShip(carrier->GetHangar()->IndexOf(leaving)), 1);
    carrier->Kill();
    EXPECT_EQ(dockedRef.Get(), nullptr);
    EXPECT_EQ(leavingRef.Get(), nullptr);
}

// The big ship's and the station's records, full and minimal, come back byte for byte with
// extreme values; the hangar's minimal record makes its pilotless ship again by name.
TEST_F(BigHullTest, RecordsRoundTripByteForByte)
{
    BigShip* carrier = Carrier();
    carrier->SetEnergy(FLT_MAX);
    carrier->GetHangar()->SetHangarCount(4);
    ASSERT_TRUE(carrier->GetInventory()->AddModuleWithName("cannon", INT_MAX - 1));
    ASSERT_TRUE(carrier->GetInventory()->AddRocketsWithName("pod", 7));
    Interceptor* piloted = Fighter("ace");
    Interceptor* pilotless = Fighter();
    // The ships go into slots 0 and 3 with two free ones between them, so the record must keep
    // each ship's place and not just their order.
    ASSERT_EQ(carrier->GetHangar()->SetSlot(0, piloted, 1), 1);
    ASSERT_EQ(carrier->GetHangar()->SetSlot(3, pilotless, 1), 1);
    Station* station = MakeHull<Station>("station_a");
    station->SetHitPoints(-FLT_MAX);
    ASSERT_TRUE(station->GetInventory()->AddModuleWithName("scanner", 3));
    // The casts give both pointers one type, without which the list in braces could not be
    // deduced.
    for (BigCarcass* hull : {static_cast<BigCarcass*>(carrier), static_cast<BigCarcass*>(station)})
    {
        for (const bool minimal : {true, false})
        {
            SCOPED_TRACE(testing::Message() << hull->GetName().c_str() << (minimal ? " minimal" : " full"));
            const std::vector<unsigned char> bytes = minimal ? MinimalRecord(*hull) : FullRecord(*hull);
            // The copy is made from the same description by name, so what the record restores is
            // only the state on top of it.
            auto* copy = static_cast<BigCarcass*>(m_modules->CreateCarcass(hull->GetName().c_str()));
            ASSERT_TRUE(LoadLinked(*copy, bytes, minimal));
            // Saving the copy again and comparing bytes covers every stored value at once, also
            // those that no getter here shows.
            EXPECT_EQ(minimal ? MinimalRecord(*copy) : FullRecord(*copy), bytes);
            // The cast gives null for the station, which has no hangar to look into.
            if (auto* big = dynamic_cast<BigShip*>(copy))
            {
                // The piloted ship is the original itself in both forms of the record; only the
                // pilotless one depends on the form.
                EXPECT_EQ(big->GetHangar()->GetShip(0), piloted);
                // The minimal record makes the pilotless ship anew, docked in its slot.
                ShipCarcass* remade = big->GetHangar()->GetShip(3);
                ASSERT_NE(remade, nullptr);
                EXPECT_EQ(remade == pilotless, !minimal);
                EXPECT_FALSE(remade->IsActive());
                // The copy lets go of the original's ships, which its end would kill.
                for (int i = 0; i < big->GetHangar()->GetSlotCount(); ++i)
                {
                    if (big->GetHangar()->GetShip(i) == piloted || big->GetHangar()->GetShip(i) == pilotless)
                        big->GetHangar()->TakeShip(i);
                }
            }
            // A hold loaded by id holds the original's objects: they are handed out, not killed.
            for (Inventory* hold = copy->GetInventory(); !minimal && hold->GetItemCount() > 0;)
                hold->TakeAt(0, hold->GetItem(0)->GetCount());
            copy->Kill();
        }
    }
}

// A record cut short, a hangar count the record cannot hold, a pilotless slot naming no
// interceptor: each load answers false and reads no further than the stream.
TEST_F(BigHullTest, DamagedRecordsFail)
{
    BigShip* carrier = Carrier();
    ASSERT_TRUE(carrier->GetInventory()->AddModuleWithName("cannon", 2));
    // The pilotless ship makes the hangar's part of the record hold more than empty slots when the
    // record is cut.
    ASSERT_EQ(carrier->GetHangar()->SetSlot(1, Fighter(), 1), 1);
    for (const bool minimal : {false, true})
    {
        SCOPED_TRACE(minimal ? "minimal" : "full");
        const std::vector<unsigned char> bytes = minimal ? MinimalRecord(*carrier) : FullRecord(*carrier);
        // Cuts off 60 bytes down to 1, so the end falls at each place in the record's tail. The
        // record must be at least 60 bytes long: otherwise the unsigned subtraction wraps to a
        // huge number and the loop does not run at all.
        for (size_t length = bytes.size() - 60; length < bytes.size(); ++length)
        {
            // Each cut gets a new carrier, because a failed load may have filled part of the last
            // one.
            BigShip* cut = Carrier();
            MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
            EXPECT_FALSE(minimal ? cut->MinimalLoadState(part) : cut->LoadState(part)) << length;
            cut->Kill();
        }
    }

    // The hangar alone: a huge slot count, and a pilotless slot made of a corvette or of nothing.
    BigShipHangar& hangar = *Carrier()->GetHangar();
    // Writes a hangar record by hand: the slot count, then one slot's flag and ship name. With a
    // count of 1 and a flag of 1 this describes a single slot with a pilotless ship.
    const auto hangarRecord = [](int32_t count, int32_t flag, const char* name)
    {
        MemoryStream out(0);
        StoredInt slots{count};
        EXPECT_TRUE(slots.Save(out));
        EXPECT_TRUE(out.WriteInt32(flag));
        EXPECT_TRUE(out.WriteString(String(name)));
        return Drain(out);
    };
    for (const bool minimal : {false, true})
    {
        // The record claims INT_MAX slots but has data for one, so the load must refuse the count
        // instead of trying to fill that many.
        MemoryStream huge = StreamOf(hangarRecord(INT_MAX, 0, ""));
        EXPECT_FALSE(minimal ? hangar.MinimalLoad(huge) : hangar.Load(huge));
    }
    for (const char* name : {"corvette", "no_such_ship", ""})
    {
        SCOPED_TRACE(name);
        std::vector<unsigned char> bytes = hangarRecord(1, 1, name);
        // The corvette's real minimal record is added, so that the load cannot fail merely for
        // want of data: what is left to refuse is a ship that is no interceptor. The other two
        // names make no ship, so they need no record.
        if (std::string(name) == "corvette")
        {
            Corvette* corvette = MakeHull<Corvette>("corvette");
            MemoryStream minimalOut(0);
            ASSERT_TRUE(corvette->MinimalSaveState(minimalOut));
            const std::vector<unsigned char> tail = Drain(minimalOut);
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            corvette->Kill();
        }
        // Counted after the corvette that supplied the bytes was killed, so a higher number after
        // the load could only be a ship the load made and left behind.
        const int corvettes = CountLive<Corvette>();
        MemoryStream in = StreamOf(bytes);
        EXPECT_FALSE(hangar.MinimalLoad(in));
        EXPECT_EQ(hangar.GetShip(0), nullptr);
        EXPECT_EQ(CountLive<Corvette>(), corvettes) << "a ship made and not used goes";
    }
}
} // namespace
