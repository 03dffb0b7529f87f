// The hold: stacking by name, launchers counted in rockets, stripped ships,
// pods, the filters and the kind order, and its three record forms.

#include "ships/InventoryFixture.h"

#include "forces/PilotHolder.h"
#include "game/ObjectLinkResolver.h"
#include "ships/hulls/NullCarcass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using EntryList = std::vector<std::pair<std::string, int32_t>>;

// Fills a hold with modules, rockets, hulls and pods, takes them out again and writes and reads
// its records, checking the entries, the objects handed out and the log. The tests mostly work on
// the one hold of the fixture and compare it as a list of names and counts in stored order; local
// holds serve as copies or as a second, empty start. The record tests build on the same fixture
// with a fixed set of contents. The hold is made with the fixture, before the module database is
// loaded, and has to be destroyed before the base fixture tears down.
class InventoryTest : public InventoryFixture
{
protected:
    // The hold goes before the root, whose layers delete the objects it still holds.
    void TearDown() override
    {
        m_owned.reset();
        InventoryFixture::TearDown();
    }

    // Must stay declared above the reference below, which is bound to it during construction.
    // After the reset in TearDown that reference may no longer be used.
    std::unique_ptr<Inventory> m_owned = std::make_unique<Inventory>();
    Inventory& m_hold = *m_owned;
};

TEST_F(InventoryTest, ModulesOfOneNameStackAndTheLastTakeOutHandsOutTheStoredObject)
{
    // Names are matched without regard to case, so 3 and 2 pieces make one entry of 5, listed
    // under the name "shield".
    ASSERT_TRUE(m_hold.AddModuleWithName("shield", 3));
    ASSERT_TRUE(m_hold.AddModuleWithName("SHIELD", 2));
    EXPECT_EQ(Entries(m_hold), (EntryList{{"shield", 5}}));
    AbstractModule* stored = m_hold.GetItem(0)->GetObject();

    // A take-out returns one module object whatever the count asked for: here a new one stands for
    // two pieces, and the entry drops from 5 to 3.
    AbstractModule* two = m_hold.TakeAt(0, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(two, stored) << "while more remain a new module is made";
    EXPECT_STREQ(two->GetName().c_str(), "shield");
    EXPECT_EQ(Entries(m_hold), (EntryList{{"shield", 3}}));

    // Asking for 5 when 3 remain takes the 3. Nothing is left for the stored object to represent,
    // so it leaves the hold alive and its entry goes; the next take-out finds no entry at index 0
    // and gives null.
    EXPECT_EQ(m_hold.TakeAt(0, 5), stored) << "taking all of them hands out the stored one";
    EXPECT_EQ(m_hold.GetItemCount(), 0);
    EXPECT_FALSE(stored->IsDead());
    EXPECT_EQ(m_hold.TakeAt(0, 1), nullptr);
}

TEST_F(InventoryTest, ALauncherEntryCountsRocketsAndHandsOutFullLaunchersThenTheRest)
{
    // The number is in rockets, not launchers. With ten to a launcher, 25 come out as 10, 10 and
    // 5, although each call asks for a count of 1.
    ASSERT_TRUE(m_hold.AddRocketsWithName("launcher", 25));
    EXPECT_EQ(Entries(m_hold), (EntryList{{"launcher", 25}}));
    auto* stored = static_cast<RocketModule*>(m_hold.GetItem(0)->GetObject());
    const int32_t expected[] = {10, 10, 5};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        auto* launcher = dynamic_cast<RocketModule*>(m_hold.TakeAt(0, 1));
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->GetRocketCount(), expected[i]);
        EXPECT_EQ(launcher == stored, i == 2) << "the stored launcher comes out last";
    }
    EXPECT_EQ(m_hold.GetItemCount(), 0);

    ASSERT_TRUE(m_hold.AddRocketsWithName("launcher", 25));
    // Consuming returns what was really used: 30 wanted with 25 in the hold gives 25.
    EXPECT_EQ(m_hold.ConsumeRocketsWithName("launcher", 30), 25);
    EXPECT_EQ(m_hold.GetItemCount(), 0) << "the last rocket takes the entry with it";
    ASSERT_TRUE(m_hold.AddRocketsWithName("launcher", 8));
    stored = static_cast<RocketModule*>(m_hold.GetItem(0)->GetObject());
    // The entry can also be named by its stored launcher instead of by name; 8 less 3 leaves 5,
    // and the launcher stays in the hold.
    EXPECT_EQ(m_hold.ConsumeRockets(stored, 3), 3);
    EXPECT_EQ(Entries(m_hold), (EntryList{{"launcher", 5}}));
    EXPECT_FALSE(m_hold.AddRocketsWithName("shield", 5)) << "no launcher";
    EXPECT_EQ(m_hold.ConsumeRocketsWithName("shield", 5), 0);

    // A launcher described without rockets counts as one piece per take-out, so the entry runs out.
    Inventory rackless;
    // The capacity here is 0, so taking a launcher's capacity off the count would never lower it.
    // Both take-outs must give a launcher and the second must remove the entry.
    ASSERT_TRUE(rackless.AddModuleWithName("rackless", 1));
    ASSERT_TRUE(rackless.GetItem(0)->AddCount(2));
    EXPECT_NE(rackless.TakeAt(0, 1), nullptr);
    EXPECT_NE(rackless.TakeAt(0, 1), nullptr);
    EXPECT_EQ(rackless.GetItemCount(), 0);
}

TEST_F(InventoryTest, APlacedShipIsStrippedIntoItsHullAndOneEntryPerModuleKind)
{
    // The description lists gun_a twice, a launcher and a shield. The guns become one entry of 2,
    // the launcher counts as its 10 rockets, and the bare hull is an entry of its own.
    ASSERT_TRUE(m_hold.AddCarcassWithName("fighter_std"));
    // Guns (15 and below) before launchers (21) before system modules (25) before the hull's class.
    EXPECT_EQ(Entries(m_hold), (EntryList{{"gun_a", 2}, {"launcher", 10}, {"shield", 1}, {"testship", 1}}));
    auto* hull = dynamic_cast<ShipCarcass*>(m_hold.GetItem(3)->GetObject());
    ASSERT_NE(hull, nullptr);
    // A module left in the hull would be held twice, once by the hull and once by its own entry.
    for (const auto& array : hull->GetModuleArrays())
        EXPECT_EQ(array->GetCount(), 0);
    EXPECT_FALSE(hull->IsActive()) << "a stored hull is put away";

    // A ship's pilot is let go of, and an empty launcher is not stored but killed.
    TestShip* ship = MakeShip();
    // This ship is built by hand rather than from a description, so it can carry a pilot and a
    // launcher with no rockets, which the stripping treats differently from ordinary modules.
    GamePilot* pilot = NewPilot("pilot");
    ship->SetPilot(pilot);
    auto* empty = static_cast<RocketModule*>(Fit(*ship, "launcher"));
    empty->SetRocketCount(0);
    Fit(*ship, "shield");
    Inventory other;
    // The pilot must outlive the stripping: only the link from the ship is cut, while the launcher
    // without rockets dies and gets no entry.
    ASSERT_TRUE(other.PlaceCarcass(ship));
    EXPECT_EQ(Entries(other), (EntryList{{"shield", 1}, {"testship", 1}}));
    EXPECT_TRUE(empty->IsDead());
    EXPECT_EQ(ship->GetPilot(), nullptr);
    EXPECT_FALSE(pilot->IsDead());

    EXPECT_FALSE(m_hold.AddCarcassWithName(""));
    EXPECT_NE(LoggedText().find("Inventory::AddCarcassWithName: cannot create carcass with name = ''\n"),
              std::string::npos);
}

TEST_F(InventoryTest, HullsNeverStack)
{
    // Two hulls of the same name give two entries of count 1, where modules would have given one
    // entry of 2.
    ASSERT_TRUE(m_hold.AddObject(MakeShip(), 1));
    ASSERT_TRUE(m_hold.AddObject(MakeShip(), 1));
    EXPECT_EQ(Entries(m_hold), (EntryList{{"testship", 1}, {"testship", 1}}));
    // The entry itself refuses a higher count, so hulls cannot be stacked by going round the
    // hold's own methods.
    EXPECT_FALSE(m_hold.GetItem(0)->AddCount(1));
    EXPECT_FALSE(m_hold.GetItem(1)->AddCount(1));
    EXPECT_FALSE(m_hold.AddModuleWithName("testship", 1)) << "a name whose entry is a hull";
    AbstractModule* hull = m_hold.GetItem(1)->GetObject();
    // The object is found by its address, not its name. Both entries are called "testship", and a
    // search by name could have handed out the first.
    EXPECT_EQ(m_hold.TakeObject(hull, 1), hull);
    EXPECT_EQ(m_hold.GetItemCount(), 1);
}

TEST_F(InventoryTest, APodOfThePlayersPilotSendsHimHomeAndOthersAreStoredOnePerPilot)
{
    // This script function writes a line to the log when a pod's destruction asks it, so counting
    // "asked" after a mark shows whether the question was put.
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function Case_RescuePodDestruction(p) LOG(\"asked\") "
                                                     "return 1 end"),
              Lua4::kStatusOk);
    // The player's pilot: his pod dies without asking, he is at the base with the task "to base".
    RecordingShip* ship = Ship("wingman");
    ShipFlight* flight = FlightOf(*m_group, "Wing1", {ship});
    GamePilot* own = ship->GetPilot();
    // The pod is made without a pilot and then given the wingman's own, so the hold meets a pilot
    // who belongs to the player's flight.
    RescuePodModule* ownPod = Pod(nullptr);
    ownPod->SetPilot(own);
    size_t mark = MarkLog();
    // True here means the pod was dealt with, not that it was stored: the hold stays empty and the
    // pod is dead.
    ASSERT_TRUE(m_hold.AddObject(ownPod, 1));
    EXPECT_EQ(m_hold.GetItemCount(), 0);
    EXPECT_TRUE(ownPod->IsDead());
    EXPECT_FALSE(own->IsDead());
    EXPECT_EQ(own->GetLocationState(), GamePilot::kLocationInBase);
    ASSERT_NE(flight->FindHolderByPilot(own), nullptr);
    EXPECT_EQ(flight->FindHolderByPilot(own)->GetTask(), PilotHolder::kTaskToBase);
    EXPECT_EQ(CountLogged(mark, "asked"), 0);

    // Raiders: one entry per pilot; a second pod of one of them raises the count and dies, asking.
    RescuePodModule* first = Pod("raider1");
    ASSERT_TRUE(m_hold.AddRescuePod(first));
    ASSERT_TRUE(m_hold.AddRescuePod(Pod("raider2")));
    // This is a separate pod object sharing the pilot of the first, which makes it a duplicate by
    // pilot rather than by address.
    RescuePodModule* again = Pod(nullptr);
    again->SetPilot(first->GetPilot());
    mark = MarkLog();
    ASSERT_TRUE(m_hold.AddRescuePod(again));
    // All three pods have the same name, yet raider2 keeps a separate entry, since pods are
    // matched by pilot. The duplicate only raises raider1's count to 2.
    EXPECT_EQ(Entries(m_hold), (EntryList{{"rescuepod", 2}, {"rescuepod", 1}}));
    EXPECT_TRUE(again->IsDead());
    EXPECT_EQ(CountLogged(mark, "asked"), 1);
    EXPECT_EQ(m_hold.FindPodItemOfPilot(again), nullptr) << "the dead pod let go of its pilot";
    EXPECT_EQ(m_hold.FindPodItemOfPilot(first), m_hold.GetItem(0));
    EXPECT_FALSE(m_hold.AddRescuePod(nullptr));
}

TEST_F(InventoryTest, APickedUpModuleLeavesItsHolderDead)
{
    NullCarcass* holder = m_modules->CreateNullCarcass("shield");
    ASSERT_NE(holder, nullptr);
    // The module is read before the pick-up because the holder is dead afterwards. The hold must
    // end up with this very object, not a new one of the same name.
    BaseModule* module = holder->GetModule();
    ASSERT_TRUE(m_hold.PickUpFloatingModule(holder));
    EXPECT_TRUE(holder->IsDead());
    EXPECT_EQ(m_hold.GetItem(0)->GetObject(), module);
    EXPECT_FALSE(m_hold.PickUpFloatingModule(nullptr));
}

TEST_F(InventoryTest, TheFilterCountsItsKindsAndTheIteratorVisitsThemInStoredOrder)
{
    ASSERT_TRUE(m_hold.AddCarcassWithName("fighter_std"));
    ASSERT_TRUE(m_hold.AddModuleWithName("jammer", 1));
    ASSERT_TRUE(m_hold.AddModuleWithName("crate", 4));
    ASSERT_TRUE(m_hold.AddRescuePod(Pod("raider")));
    ASSERT_TRUE(m_hold.AddModuleWithName("big_scanner", 1));
    // The expected names are in stored order for each filter. The values 6 and -1 name no kind, so
    // they must give an empty result instead of falling back to showing everything.
    const struct
    {
        int32_t filter;
        std::vector<std::string> names;
    } cases[] = {
        {Inventory::kFilterAll,
         {"gun_a", "launcher", "shield", "jammer", "big_scanner", "crate", "rescuepod", "testship"}},
        {Inventory::kFilterCarcasses, {"testship"}},
        {Inventory::kFilterGuns, {"gun_a"}},
        {Inventory::kFilterRocketLaunchers, {"launcher"}},
        {Inventory::kFilterSystemModules, {"shield", "jammer", "big_scanner"}},
        {Inventory::kFilterOther, {"crate", "rescuepod"}},
        {6, {}},
        {-1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        m_hold.SetFilter(c.filter);
        // The filter counts entries, not pieces: the four crates add 1, and so do the two guns.
        EXPECT_EQ(m_hold.GetFilteredCount(), static_cast<int32_t>(c.names.size()));
        std::vector<std::string> forward;
        // Index -2 stands for past the last match and -1 for before the first. Stepping back from
        // -2 lands on the last match, so one iterator can walk both ways; with no matches it
        // starts at -2 and one step back gives -1.
        auto it = m_hold.FilteredBegin();
        for (; it.GetIndex() >= 0; ++it)
            forward.emplace_back((*it)->GetObject()->GetName().c_str());
        EXPECT_EQ(forward, c.names);
        EXPECT_EQ(it.GetIndex(), -2);
        std::vector<std::string> backward;
        for (--it; it.GetIndex() >= 0; --it)
            backward.insert(backward.begin(), (*it)->GetObject()->GetName().c_str());
        EXPECT_EQ(backward, c.names);
        EXPECT_EQ(it.GetIndex(), -1);
    }
    // The count is cached until the filter or the entries change.
    m_hold.SetFilter(Inventory::kFilterSystemModules);
    EXPECT_EQ(m_hold.GetFilteredCount(), 3);
    // Taking out the jammer must drop the cached count, which goes from 3 to 2 with no new call to
    // SetFilter.
    ASSERT_NE(m_hold.RemoveModuleWithName("JAMMER", 1), nullptr);
    EXPECT_EQ(m_hold.GetFilteredCount(), 2);
}

TEST_F(InventoryTest, EntriesGoInKindOrderSystemModulesByAttachTypeNewerAfterOlder)
{
    // System modules: ALL_SHIPS (0), ONLY_FIGHTER (2), ONLY_BIGSHIP (3); the quest object is class 41,
    // the pod 42, the launcher 21, the test gun 9811 (a kind of 16).
    for (const char* name :
         {"big_scanner", "crate", "jammer", "cannon", "scanner", "launcher", "shield", "rescuePod"})
        ASSERT_TRUE(m_hold.AddModuleWithName(name, 1)) << name;
    // The scanner comes before the shield because both are ALL_SHIPS and it was added first. The
    // cannon ends up last since the order uses its own class number 9811, not that of the gun kind
    // it derives from. One launcher added by name shows as 10 rockets.
    EXPECT_EQ(Entries(m_hold), (EntryList{{"launcher", 10},
                                          {"scanner", 1},
                                          {"shield", 1},
                                          {"jammer", 1},
                                          {"big_scanner", 1},
                                          {"crate", 1},
                                          {"rescuepod", 1},
                                          {"cannon", 1}}));
    // Positions count from 0 in the sorted order above, and the search ignores case.
    EXPECT_EQ(m_hold.FindByName("BIG_SCANNER"), 4);
    EXPECT_EQ(m_hold.FindByName("Crate"), 5);
    EXPECT_EQ(m_hold.FindByName("missing"), -1);
    EXPECT_EQ(m_hold.FindByName(""), -1);
    EXPECT_EQ(m_hold.IndexOf(nullptr), -1);
}

TEST_F(InventoryTest, FailuresAreLoggedAndChangeNothing)
{
    EXPECT_FALSE(m_hold.AddModuleWithName("ghost", 1));
    EXPECT_EQ(m_hold.RemoveModuleWithName("ghost", 1), nullptr);
    EXPECT_FALSE(m_hold.AddObject(nullptr, 1));
    // A count of 0 is refused even for a valid object, so no entry without pieces comes into
    // being.
    EXPECT_FALSE(m_hold.AddObject(Module("shield"), 0));
    EXPECT_EQ(m_hold.GetItemCount(), 0);
    // A stored module whose name is no longer in the database cannot be split.
    BaseModule* renamed = Module("crate");
    // The name is changed before the object is stored, so the entry bears a name the database
    // cannot make.
    renamed->SetName("relic");
    ASSERT_TRUE(m_hold.AddObject(renamed, 3));
    // Taking 1 of 3 needs a second object, which is made by name; that fails, and the count must
    // stay 3. Taking the full 3 further down works because it hands out the stored object and
    // makes nothing.
    EXPECT_EQ(m_hold.TakeAt(0, 1), nullptr);
    EXPECT_EQ(Entries(m_hold), (EntryList{{"relic", 3}}));
    EXPECT_EQ(m_hold.TakeAt(0, -1), nullptr) << "no negative take-out";
    EXPECT_EQ(m_hold.TakeObject(renamed, 3), renamed);
    // An object loaded from a record may have no name at all.
    BaseModule* nameless = Module("crate");
    nameless->SetName("");
    ASSERT_TRUE(m_hold.AddObject(nameless, 1));
    EXPECT_EQ(m_hold.FindByName("crate"), -1);
    const std::string log = LoggedText();
    for (const char* text :
         {"Inventory::AddModuleWithName: cannot create module with name = 'ghost'\n",
          "Inventory::RemoveModuleWithName: module with name 'ghost' not found!\n",
          "InventoryItem::RemoveObject(): resultModule is NULL!!! - name='relic' count=3\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

// Every record form of a hold with a module, a launcher, a hull and a pod, at extreme counts.
class InventoryRecordTest : public InventoryTest
{
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Fill()
    {
        // The largest and smallest 32-bit values, here and in the filter, show that the records
        // keep the full range of a count and of the filter.
        ASSERT_TRUE(m_hold.AddModuleWithName("shield", std::numeric_limits<int32_t>::max()));
        ASSERT_TRUE(m_hold.AddRocketsWithName("launcher", 25));
        ASSERT_TRUE(m_hold.AddObject(MakeShip(), 1));
        ASSERT_TRUE(m_hold.AddRescuePod(Pod("raider")));
        m_hold.SetFilter(std::numeric_limits<int32_t>::min());
    }
};

TEST_F(InventoryRecordTest, TheEmbeddedFormRoundTripsByteForByte)
{
    Fill();
    ObjectLinkResolver resolver;
    const std::vector<unsigned char> record = Record([&](StreamOut& out) { return m_hold.Save(out, true); });
    Inventory copy;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy.Load(in, true));
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
    // The lists compare only names and counts; saving the copy again and comparing the bytes also
    // covers whatever else the record holds.
    EXPECT_EQ(Entries(copy), Entries(m_hold));
    EXPECT_NE(copy.GetItem(0)->GetObject(), m_hold.GetItem(0)->GetObject())
        << "the copy holds objects of its own";
    EXPECT_EQ(copy.GetFilter(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Record([&](StreamOut& out) { return copy.Save(out, true); }), record);
}

TEST_F(InventoryRecordTest, TheFormByIdBindsTheSameObjectsAfterTheLoad)
{
    Fill();
    // The record refers to objects by id, so the loaded entries get theirs only when ResolveAll
    // runs. Comparing the addresses before that would be too early.
    ObjectLinkResolver resolver;
    const std::vector<unsigned char> record = Record([&](StreamOut& out) { return m_hold.Save(out, false); });
    Inventory copy;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy.Load(in, false));
    EXPECT_EQ(in.BytesLeft(), 0);
    resolver.ResolveAll();
    for (int i = 0; i < m_hold.GetItemCount(); ++i)
        EXPECT_EQ(copy.GetItem(i)->GetObject(), m_hold.GetItem(i)->GetObject()) << i;
    EXPECT_EQ(Record([&](StreamOut& out) { return copy.Save(out, false); }), record);
}

TEST_F(InventoryRecordTest, TheNameFormRebuildsByNameWithThePodsStringsAndLeavesOutEmptyEntries)
{
    Fill();
    // A dead object's entry is not written, and the count says so.
    ASSERT_TRUE(m_hold.AddModuleWithName("crate", 2));
    const int crate = m_hold.FindByName("crate");
    // Killing the object leaves an entry with nothing to name. Fill makes four entries and the
    // crate is the fifth, so the copy must come back with four.
    m_hold.GetItem(crate)->GetObject()->Kill();
    const std::vector<unsigned char> record = Record([&](StreamOut& out) { return m_hold.SaveNames(out); });
    Inventory copy;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy.LoadNames(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(copy.GetItemCount(), 4);
    const int pod = copy.FindByName("rescuePod");
    ASSERT_GE(pod, 0);
    auto* copyPod = static_cast<RescuePodModule*>(copy.GetItem(pod)->GetObject());
    // The name form carries the pilot's strings but not the pilot, so a rebuilt pod can still show
    // his name and call sign without one.
    EXPECT_EQ(copyPod->GetPilot(), nullptr);
    EXPECT_STREQ(copyPod->GetPilotName().c_str(), "raider");
    EXPECT_STREQ(copyPod->GetCallSign().c_str(), "cs_raider");
    EXPECT_STREQ(copyPod->GetShortName().c_str(), "cs_raider");
    auto* hull = dynamic_cast<ShipCarcass*>(copy.GetItem(copy.FindByName("testship"))->GetObject());
    ASSERT_NE(hull, nullptr);
    EXPECT_FALSE(hull->IsActive()) << "a hull made by name is stored";
    // The bytes match although the first hold still had the crate's entry and the copy never did,
    // because that entry adds nothing to the record.
    EXPECT_EQ(Record([&](StreamOut& out) { return copy.SaveNames(out); }), record);

    // A name that cannot be made leaves an empty entry and the rest of the stream in step.
    std::vector<unsigned char> renamed = record;
    const std::string from = "shield";
    auto at = std::search(renamed.begin(), renamed.end(), from.begin(), from.end());
    ASSERT_NE(at, renamed.end());
    // The replacement has the same six letters in length, so the bytes after it keep their places
    // and any stored length stays right. Only the name becomes unknown.
    std::copy_n("zhield", 6, at);
    Inventory partial;
    MemoryStream renamedIn = StreamOf(renamed);
    // An unknown name is not a failed load: the result is true, and the entry is kept empty, so
    // the count is still 4.
    ASSERT_TRUE(partial.LoadNames(renamedIn));
    EXPECT_EQ(renamedIn.BytesLeft(), 0);
    ASSERT_EQ(partial.GetItemCount(), 4);
    // The index is taken from the first hold but fits this one too: the crate missing here sorts
    // after the shield (41 against 25), so leaving it out shifts nothing before it.
    EXPECT_FALSE(partial.GetItem(m_hold.FindByName("shield"))->HasObject());
    EXPECT_GE(partial.FindByName("rescuepod"), 0);
    EXPECT_NE(LoggedText().find("zhield"), std::string::npos);
}

TEST_F(InventoryRecordTest, DamagedRecordsFailWithoutReadingPastTheStream)
{
    Fill();
    for (const bool names : {false, true})
    {
        for (const bool embed : {false, true})
        {
            // The name form has no embedded variant, so this skips a repeat and leaves three forms
            // to test.
            if (names && embed)
                continue;
            SCOPED_TRACE(testing::Message() << "names " << names << " embed " << embed);
            const std::vector<unsigned char> record = Record(
                [&](StreamOut& out) { return names ? m_hold.SaveNames(out) : m_hold.Save(out, embed); });
            // Every cut short record fails.
            for (size_t length = 0; length < record.size(); length += 1 + length / 16)
            {
                // Each length gets a fresh hold, so nothing read from one cut can help the next.
                // Lengths go up one at a time through the first 16 bytes and in growing steps
                // after that, which keeps long records quick to test.
                Inventory copy;
                MemoryStream in =
                    StreamOf({record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length)});
                EXPECT_FALSE(names ? copy.LoadNames(in) : copy.Load(in, embed)) << length;
            }
            // A count larger than the bytes behind it fails before any entry is made.
            std::vector<unsigned char> huge = record;
            // Bytes 4 to 7 hold the entry count, low byte first, and become 0x0fffffff, or
            // 268435455. That is still a positive number, so a check for negative counts alone
            // would not stop it.
            huge[4] = 0xff;
            huge[5] = 0xff;
            huge[6] = 0xff;
            huge[7] = 0x0f;
            Inventory copy;
            MemoryStream in = StreamOf(huge);
            EXPECT_FALSE(names ? copy.LoadNames(in) : copy.Load(in, embed));
            EXPECT_EQ(copy.GetItemCount(), 0);
        }
    }
    // An embedded object that is no module or hull fails the load.
    MemoryStream pilot(0);
    // This record is written by hand in the embedded form, with an entry count of 1, because a
    // hold would not produce one containing a pilot.
    ASSERT_TRUE(pilot.WriteInt32(0) && pilot.WriteInt32(1));
    StoredInt count(1);
    ASSERT_TRUE(count.Save(pilot));
    ASSERT_TRUE(pilot.WriteInt32(1));
    // The pilot is written complete with his class id, so the record is well formed and it is the
    // kind of object that must make the load fail, leaving no entry behind.
    ASSERT_TRUE(Serializable::SaveWithClassID(*NewPilot("stowaway"), pilot));
    Inventory copy;
    EXPECT_FALSE(copy.Load(pilot, true));
    EXPECT_EQ(copy.GetItemCount(), 0);
}
} // namespace
