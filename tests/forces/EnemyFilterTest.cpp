// The filter of enemies over a mixed list: relations stored, derived while it runs, towards the
// group itself, and candidates that are no ships or have no group, with and without a record of
// the filtering group's relations when it starts.
#include "SidesFixture.h"
#include "core/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using EnemyFilterTest = SidesFixture;

TEST_F(EnemyFilterTest, KeepsTheShipsAtWarWhetherStoredOrDerivedInListOrder)
{
    const struct
    {
        const char* name;
        bool storedWar;
    } cases[] = {{"a stored war", true}, {"no record at the start", false}};
    for (const auto& c : cases)
    {
        GameTeam* blue = NewTeam("Blue");
        ShipGroup* ours = blue->GetOrCreateGroup(HashString("ours"));
        ShipFlight* own = FlightOf(ours, "O", {Vector3::kZero});
        ShipFlight* set = FlightOf(NewTeam("Grey")->GetOrCreateGroup(HashString("set")), "S", {Vector3(20, 0, 0)});
        ShipFlight* reds =
            FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("reds")), "R", {Vector3(40, 0, 0), Vector3(60, 0, 0)});
        ShipFlight* greys =
            FlightOf(NewTeam("Grey2")->GetOrCreateGroup(HashString("greys")), "G", {Vector3(80, 0, 0)});
        SetTeams("Blue", "Red", kRelationWar, false);
        if (c.storedWar)
            SetGroupRelation("ours", "set", kRelationWar);
        ASSERT_EQ(m_diplomacy->FindGroupRecord(HashString("ours")) != nullptr, c.storedWar) << c.name;

        BaseCarcass* red1 = reds->GetShipByNumber(0);
        BaseCarcass* red2 = reds->GetShipByNumber(1);
        BaseCarcass* setShip = set->GetLeaderShip();
        IndexedList<BaseCarcass> list;
        for (BaseCarcass* carcass : {red1, static_cast<BaseCarcass*>(own->GetLeaderShip()), setShip,
                                     static_cast<BaseCarcass*>(Make(Vector3(0, 300, 0))),
                                     static_cast<BaseCarcass*>(greys->GetLeaderShip()),
                                     static_cast<BaseCarcass*>(Ship("loner")), red2})
            list.Append(carcass);
        EXPECT_EQ(m_diplomacy->KeepEnemies(list, HashString("ours")), 1) << c.name;
        std::vector<BaseCarcass*> kept;
        for (auto it = list.Begin(); it != list.End(); ++it)
            kept.push_back(*it);
        const std::vector<BaseCarcass*> expected =
            c.storedWar ? std::vector<BaseCarcass*>{red1, setShip, red2} : std::vector<BaseCarcass*>{red1, red2};
        EXPECT_EQ(kept, expected) << c.name;
        // The unset relations were derived once and stored; none towards the group itself.
        EXPECT_EQ(Stored("ours", "reds") + Stored("ours", "greys") + Stored("ours", "ours"), "10-") << c.name;
        EXPECT_EQ(Stored("ours", "set"), c.storedWar ? "1" : "0") << c.name;

        for (GameObjectRef& held : m_kept)
        {
            if (GameObject* object = held.Get())
                object->Kill();
        }
        m_kept.clear();
        m_diplomacy->Clear();
    }
}

// A loaded record may hold an entry towards its own group; the group is still its own friend.
TEST_F(EnemyFilterTest, AGroupsOwnShipsAreNoEnemiesWhateverItsLoadedRecordSays)
{
    ShipFlight* own = FlightOf(NewTeam("Blue")->GetOrCreateGroup(HashString("ours")), "O", {Vector3::kZero});
    ShipFlight* reds = FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("reds")), "R", {Vector3(40, 0, 0)});
    // An empty manager's record with the group records put in by hand.
    MemoryStream empty(0);
    ASSERT_TRUE(DiplomacyManager().Save(empty));
    std::vector<unsigned char> bytes = Drain(empty);
    bytes.resize(bytes.size() - sizeof(int32_t));
    const int32_t war = kRelationWar;
    RelationRecord record(HashString("ours"));
    record.Set(HashString("ours"), &war);
    record.Set(HashString("reds"), &war);
    MemoryStream groups(0);
    ASSERT_TRUE(groups.WriteInt32(1) && record.Save(groups));
    const std::vector<unsigned char> groupBytes = Drain(groups);
    bytes.insert(bytes.end(), groupBytes.begin(), groupBytes.end());
    MemoryStream in = StreamOf(bytes);
    ASSERT_TRUE(m_diplomacy->Load(in));
    ASSERT_EQ(Stored("ours", "ours"), "1");

    IndexedList<BaseCarcass> list;
    list.Append(own->GetLeaderShip());
    list.Append(reds->GetLeaderShip());
    EXPECT_EQ(m_diplomacy->KeepEnemies(list, HashString("ours")), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), reds->GetLeaderShip());
}
} // namespace
