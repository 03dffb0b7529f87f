// Teams: their groups, the ships and pilots they own or judge, the trash step, and the records
// of teams, groups and the group's AI control with damaged ones.
#include "GroupFixture.h"
#include "core/StreamBytes.h"
#include "forces/TeamManager.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/PilotFixture.h"
#include "pilots/PilotManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

namespace
{
using Bytes = std::vector<unsigned char>;

// Little-endian words appended to a record.
struct Record
{
    // Grows only at its end, so the offset of a word is the total size of the words added before
    // it. The damaged-record tests patch words at offsets worked out this way.
    Bytes bytes;
    // Returns the record itself so that calls can be chained in the order the words are stored.
    Record& Int(int32_t value)
    {
        // The word is copied in the byte order of the host, so the record is little-endian only
        // where the host is.
        unsigned char word[4];
        std::memcpy(word, &value, 4);
        bytes.insert(bytes.end(), word, word + 4);
        return *this;
    }
    // Stores the bit pattern rather than a converted number: -0.0f keeps its sign bit and FLT_MAX
    // comes through exactly, which the byte comparisons need.
    Record& Float(float value)
    {
        int32_t word = 0;
        std::memcpy(&word, &value, 4);
        return Int(word);
    }
    Record& Separator() { return Int(static_cast<int32_t>(Serializable::kSeparator)); }
    // A stored variable: has-default flag, value, default.
    Record& FloatVariable(float value) { return Int(0).Float(value).Float(0.0f); }
    // The bool takes a whole word, so this variable is 12 bytes long like the float one, and the
    // offsets in the tests count on that. The flag is 0, yet the default word is still written
    // after the value.
    Record& BoolVariable(bool value) { return Int(0).Int(value ? 1 : 0).Int(1); }
};

// Takes any callable that writes to a stream and returns success, so one helper serves Save,
// SaveState and MinimalSaveState. A failed save marks the test as failed but does not stop it; the
// bytes drained are then whatever had been written.
template <class Saving> Bytes Saved(Saving save)
{
    MemoryStream out(0);
    EXPECT_TRUE(save(out));
    return Drain(out);
}

// Builds control records word by word instead of through GroupAIControl::Save, so a round trip is
// compared with bytes that the code under test did not make.
class TeamTest : public GroupFixture
{
protected:
    // A group's AI control record with the timers and flags, the visible ids and the radars.
    static Record ControlRecord(float visibility, bool dirty, float purge,
                                std::initializer_list<int32_t> visible,
                                std::initializer_list<std::pair<int32_t, float>> radars)
    {
        Record record;
        // Two separators around three 12-byte variables: 4 + 36 + 4 = 44 bytes, so the count of
        // visible ids starts at offset 44.
        record.Separator().FloatVariable(visibility).BoolVariable(dirty).FloatVariable(purge).Separator();
        record.Int(static_cast<int32_t>(visible.size()));
        for (int32_t id : visible)
            record.Int(id);
        // With n visible ids this separator lies at 44 + 4 + 4n, for example at 52 with one id and
        // at 48 with none.
        record.Separator().Int(static_cast<int32_t>(radars.size()));
        // A radar takes 12 bytes here: its id, the id of its class, which tells the loader what to
        // create, and the single value of a TestRadar.
        for (const auto& [id, value] : radars)
            record.Int(id).Int(TestRadar::kId).Float(value);
        record.Separator();
        return record;
    }
};

TEST_F(TeamTest, GroupsAreMadeOnceAndFoundByNameAndId)
{
    GameTeam* team = NewTeam("Blue");
    ShipGroup* first = team->GetOrCreateGroup(HashString("Group1"));
    // An empty name asks the team to make one. "Group1" is taken, so the next free number gives
    // "Group2".
    ShipGroup* made = team->GetOrCreateGroup(HashString());
    EXPECT_STREQ(made->GetName().GetString().c_str(), "Group2");
    EXPECT_EQ(made->GetTeam(), team);
    EXPECT_EQ(team->GetOrCreateGroup(HashString("Group1")), first);
    // The count is still 2 after "Group1" was asked for twice: the second call returned the
    // existing group.
    EXPECT_EQ(team->GetGroupCount(), 2);
    EXPECT_EQ(team->FindGroup(HashString("Group2")), made);
    // Unlike GetOrCreateGroup, a search with an empty name neither makes a group nor matches one.
    EXPECT_EQ(team->FindGroup(HashString()), nullptr);
    EXPECT_EQ(team->FindGroupByUID(made->GetUniqID()), made);
    EXPECT_EQ(team->FindGroupByUID(UniqID()), nullptr);
    EXPECT_EQ(made->GetFullName(), String("Blue/Group2"));
    EXPECT_EQ(team->GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(made->GetTeamColor().ToARGB(), 0xFFFFFFFFu);
}

TEST_F(TeamTest, MadeGroupNamesAreFreeOverEveryTeamOfTheManager)
{
    TeamManager* teams = Root::GetTeamManager();
    ASSERT_NE(teams, nullptr);
    // "Group1" exists only in team A, yet it makes team B skip that number: a free name is looked
    // for over all the managed teams, not just in the team that asks.
    teams->GetOrCreateTeam("A")->GetOrCreateGroup(HashString("Group1"));
    GameTeam* b = teams->GetOrCreateTeam("B");
    EXPECT_STREQ(b->GetOrCreateGroup(HashString())->GetName().GetString().c_str(), "Group2");
    // A team of no manager still sees the managed teams' names.
    EXPECT_STREQ(NewTeam("Loose")->GetOrCreateGroup(HashString())->GetName().GetString().c_str(), "Group3");
}

TEST_F(TeamTest, PilotsOfAnotherSideJoinANewFlightOfTheFirstLiveGroup)
{
    GameTeam* team = NewTeam("Blue");
    GameTeam* empty = NewTeam("Empty");
    GamePilot* stranger = ShiplessPilot("stranger");
    // AddPilot returns 0 when nothing was done: here there is no group to join, and below the
    // pilot is null.
    EXPECT_EQ(empty->AddPilot(stranger), 0);
    EXPECT_EQ(team->AddPilot(nullptr), 0);

    // Made before "Wing" so that it comes first in the team. Once it is killed, AddPilot has to
    // step over it instead of taking the first group blindly.
    ShipGroup* gone = team->GetOrCreateGroup(HashString("Gone"));
    ShipGroup* wing = team->GetOrCreateGroup(HashString("Wing"));
    // Takes the name "Flight1", which is why the flight made for the stranger is expected to be
    // "Flight2".
    FlightOf(wing, "Flight1", {Vector3::kZero});
    gone->Kill();
    EXPECT_EQ(team->AddPilot(stranger), 1);
    ShipFlight* joined = stranger->GetFlight();
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetGroup(), wing);
    EXPECT_STREQ(joined->GetName().GetString().c_str(), "Flight2");
    // Now of the team's side: nothing more.
    EXPECT_EQ(team->AddPilot(stranger), 0);
    EXPECT_EQ(stranger->GetFlight(), joined);
}

TEST_F(TeamTest, CollectedPilotsLeaveOutBigShipsAndKeepShiplessOnesOfTheFirstGroup)
{
    GameTeam* team = NewTeam("Blue");
    IndexedList<GamePilot> pilots;
    // Without a group there is nothing to collect, and the call reports that with false.
    EXPECT_FALSE(team->CollectPilots(pilots));
    ShipGroup* wing = team->GetOrCreateGroup(HashString("Wing"));
    ShipGroup* other = team->GetOrCreateGroup(HashString("Other"));
    ShipFlight* alpha = FlightOf(wing, "Alpha", {Vector3::kZero});
    RecordingShip* carrier = Ship("captain", Vector3(100, 0, 0));
    // This flag keeps the captain out of the result although he belongs to the same flight as the
    // pilots that are collected.
    carrier->bigShip = true;
    alpha->AddShip(carrier);
    GamePilot* walker = ShiplessPilot("walker");
    alpha->AddMember(walker);
    // A pilot of the second group, who must not turn up in the result.
    FlightOf(other, "Elsewhere", {Vector3(300, 0, 0)});

    // The walker is in the list before the call, yet the result must hold him once and after the
    // leader: earlier contents leave neither a duplicate nor a changed order.
    pilots.Append(walker);
    ASSERT_TRUE(team->CollectPilots(pilots));
    ASSERT_EQ(pilots.GetCount(), 2);
    EXPECT_EQ(pilots.GetItem(0), alpha->GetLeaderPilot());
    EXPECT_EQ(pilots.GetItem(1), walker);
}

TEST_F(TeamTest, ShipsOwnedNeutralAndHostileByTheRelationsOfEveryGroup)
{
    GameTeam* blue = NewTeam("Blue");
    GameTeam* red = NewTeam("Red");
    GameTeam* grey = NewTeam("Grey");
    ShipGroup* blueA = blue->GetOrCreateGroup(HashString("BlueA"));
    blue->GetOrCreateGroup(HashString("BlueB"));
    ShipFlight* own = FlightOf(blueA, "Own", {Vector3::kZero});
    ShipFlight* raid = FlightOf(red->GetOrCreateGroup(HashString("Raiders")), "Raid", {Vector3(100, 0, 0)});
    ShipFlight* calm = FlightOf(grey->GetOrCreateGroup(HashString("Traders")), "Calm", {Vector3(200, 0, 0)});
    // The raiders are neutral to one blue group and at war with the other. The single war decides:
    // the ship is hostile to the team and no longer neutral.
    SetGroupRelation("Raiders", "BlueA", kRelationNeutral);
    SetGroupRelation("Raiders", "BlueB", kRelationWar);
    // Neutrality needs every group of the team, so the traders get the relation to both BlueA and
    // BlueB.
    SetGroupRelation("Traders", "BlueA", kRelationNeutral);
    SetGroupRelation("Traders", "BlueB", kRelationNeutral);
    // The ship is made with a pilot and then loses him, which leaves it with no side to judge by.
    RecordingShip* pilotless = Ship("gone", Vector3(10, 0, 0));
    pilotless->SetPilot(nullptr);

    struct Case
    {
        const char* what;
        ShipCarcass* ship;
        bool owns;
        bool neutral;
        bool hostile;
    };
    // The three answers do not complement each other: a null ship, a ship without a pilot and one
    // whose pilot has no group get false from all of them. Code that reads "not hostile" as
    // "neutral" would be wrong for these.
    const Case cases[] = {
        {"null", nullptr, false, false, false},
        {"own side", own->GetLeaderShip(), true, false, false},
        {"without a pilot", pilotless, false, false, false},
        {"pilot without a group", Ship("loner"), false, false, false},
        {"neutral to every group", calm->GetLeaderShip(), false, true, false},
        {"at war with one group", raid->GetLeaderShip(), false, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(blue->OwnsShip(c.ship), c.owns) << c.what;
        EXPECT_EQ(blue->IsNeutralTo(c.ship), c.neutral) << c.what;
        EXPECT_EQ(blue->IsHostileTo(c.ship), c.hostile) << c.what;
    }
    // A team without groups is neutral to every other ship.
    EXPECT_TRUE(NewTeam("Nobody")->IsNeutralTo(raid->GetLeaderShip()));
}

TEST_F(TeamTest, TrashingATeamTrashesItsGroupsAndTheirFlights)
{
    GameTeam* team = NewTeam("Blue");
    ShipGroup* wing = team->GetOrCreateGroup(HashString("Wing"));
    ShipFlight* alpha = FlightOf(wing, "Alpha", {Vector3::kZero});
    GamePilot* pilot = alpha->GetLeaderPilot();
    wing->GetVisibleList();
    // Killing goes down from the team to the group and the flight, but stops at the pilot: he only
    // loses his flight and stays alive.
    team->Kill();
    EXPECT_TRUE(wing->IsDead());
    EXPECT_TRUE(alpha->IsDead());
    EXPECT_EQ(wing->GetTeam(), nullptr);
    EXPECT_EQ(pilot->GetFlight(), nullptr);
    EXPECT_FALSE(pilot->IsDead());
    // Killed objects still exist until the trash is emptied, which is why wing and alpha could be
    // asked above. From here on the group is looked up by name and not through the old pointer.
    EmptyGameTrash();
    EXPECT_EQ(FindGameObjectByName(HashString("Wing")), nullptr);
}

TEST_F(TeamTest, TheGroupControlRecordComesBackByteForByte)
{
    ShipGroup* group = LooseGroup("Wing");
    ShipFlight* alpha = FlightOf(group, "Alpha", {Vector3::kZero});
    ShipFlight* beta = FlightOf(group, "Beta", {Vector3(40, 0, 0)});
    const auto alphaId = static_cast<int32_t>(alpha->GetUniqID().Get());
    const auto betaId = static_cast<int32_t>(beta->GetUniqID().Get());
    // Edge values on purpose: the largest floats, a negative and the largest radar id, and a
    // visible id of 0 between two real ones. -0.0f compares equal to 0.0f, so only the byte
    // comparison below can tell that its sign survived.
    const Record record = ControlRecord(FLT_MAX, false, -FLT_MAX, {alphaId, 0, betaId},
                                        {{-7, -0.0f}, {std::numeric_limits<int32_t>::max(), FLT_MIN}});

    GroupAIControl control;
    // Made before Load, which leaves the visible ids as links to be bound; ResolveAll then turns
    // them into objects.
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record.bytes);
    ASSERT_TRUE(control.Load(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_FALSE(control.SeesObject(alpha)) << "not bound yet";
    resolver.ResolveAll();
    // Asked before the binding, the list is still seen whole after it.
    EXPECT_TRUE(control.SeesObject(alpha));
    // The record lists the flight beta and not its ship: a ship counts as seen when its flight is.
    EXPECT_TRUE(control.SeesObject(beta->GetLeaderShip()));
    // Gamma belongs to the same group but its id is not in the record, so being in the group is
    // not enough to be seen.
    EXPECT_FALSE(control.SeesObject(FlightOf(group, "Gamma", {Vector3(80, 0, 0)})));
    EXPECT_EQ(control.GetRadars().size(), 2u);
    EXPECT_FALSE(control.IsDirty());
    // Compares the whole record, so the id 0, which names no object, must also be written back in
    // its place.
    EXPECT_EQ(Saved([&](StreamOut& out) { return control.Save(out); }), record.bytes);
    // Loading again replaces (and deletes) the radars it held.
    MemoryStream again = StreamOf(ControlRecord(0, true, 0, {}, {{3, 1.0f}}).bytes);
    ASSERT_TRUE(control.Load(again));
    ASSERT_EQ(control.GetRadars().size(), 1u);
    EXPECT_EQ(control.GetRadars().begin()->first, 3);
}

TEST_F(TeamTest, DamagedGroupControlRecordsAreRefusedWhereTheyGoWrong)
{
    const Record good = ControlRecord(1.0f, false, 2.0f, {0}, {{5, 1.0f}});
    // First separator, three variables of 12 bytes, second separator: the visible count is at 44.
    const size_t countAt = 4 + 36 + 4;
    // Past the visible count, its one id and the third separator: the radar count is at 44 + 8 + 4
    // = 56. The radar's id follows at 60, its class at 64 and its value at 68, and the last
    // separator is at 72.
    const size_t radarsAt = countAt + 8 + 4;
    struct Case
    {
        const char* what;
        size_t at;
        int32_t word;
        // When not zero, this many bytes are cut off the end, and the offset and word of the case
        // are ignored.
        size_t cut;
        // An upper bound, not an exact count, for the visible ids left after the refused load.
        size_t visible;
        size_t radars;
    };
    // A cut of 6 takes the last separator and two bytes of the radar's value, so that load breaks
    // off inside the radar.
    const Case cases[] = {
        {"wrong first separator", 0, 1, 0, 0, 0},
        {"wrong second separator", 40, 1, 0, 0, 0},
        {"negative visible count", countAt, -1, 0, 0, 0},
        {"huge visible count", countAt, 0x7fffffff, 0, 0, 0},
        {"wrong third separator", countAt + 8, 1, 0, 1, 0},
        {"huge radar count", radarsAt, 1000, 0, 1, 0},
        {"unknown radar class", radarsAt + 8, 424242, 0, 1, 0},
        {"another class than a radar", radarsAt + 8, NotARadar::kId, 0, 1, 0},
        {"wrong last separator", good.bytes.size() - 4, 1, 0, 1, 1},
        {"truncated", 0, 0, 6, 1, 1},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good.bytes;
        if (c.cut != 0)
            bytes.resize(bytes.size() - c.cut);
        else
            std::memcpy(&bytes[c.at], &c.word, 4);
        GroupAIControl control;
        MemoryStream in = StreamOf(bytes);
        EXPECT_FALSE(control.Load(in)) << c.what;
        EXPECT_EQ(static_cast<size_t>(control.GetVisibleList().GetCount()) <= c.visible, true) << c.what;
    }
    // A radar of another class is read past and not stored; the rest of the record loads.
    Bytes mixed = ControlRecord(1.0f, false, 2.0f, {}, {{5, 1.0f}}).bytes;
    // Id, class and one word of data, put in before the last separator. The count is then raised
    // to 2 to match; with no visible ids it lies 4 bytes earlier than in the good record, at 52.
    const Record notRadar = Record().Int(6).Int(NotARadar::kId).Int(7);
    mixed.insert(mixed.end() - 4, notRadar.bytes.begin(), notRadar.bytes.end());
    std::memcpy(&mixed[radarsAt - 4], "\x02\x00\x00\x00", 4);
    GroupAIControl control;
    MemoryStream in = StreamOf(mixed);
    EXPECT_FALSE(control.Load(in));
    // Load reports failure, but all bytes are consumed: the foreign object was read to its end and
    // the reading went on to the last separator.
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(control.GetRadars().size(), 1u);
}

TEST_F(TeamTest, TeamAndGroupMissionRecordsComeBackByteForByte)
{
    GameTeam* team = NewTeam("Blue");
    ShipGroup* wing = team->GetOrCreateGroup(HashString("Wing"));
    team->GetOrCreateGroup(HashString("Guard"));
    FlightOf(wing, "Alpha", {Vector3::kZero});
    FlightOf(wing, "Beta", {Vector3(40, 0, 0)});
    wing->RegisterRadar(std::make_unique<TestRadar>(-FLT_MAX));
    const Bytes teamRecord = Saved([&](StreamOut& out) { return team->SaveState(out); });
    const Bytes groupRecord = Saved([&](StreamOut& out) { return wing->SaveState(out); });

    ObjectLinkResolver resolver;
    auto* teamCopy = Keep(new GameTeam());
    auto* groupCopy = Keep(new ShipGroup());
    MemoryStream teamIn = StreamOf(teamRecord);
    MemoryStream groupIn = StreamOf(groupRecord);
    ASSERT_TRUE(teamCopy->LoadState(teamIn));
    ASSERT_TRUE(groupCopy->LoadState(groupIn));
    EXPECT_EQ(teamIn.BytesLeft() + groupIn.BytesLeft(), 0);
    // The counts are asked only after this step, once the links read from both records are bound.
    resolver.ResolveAll();
    EXPECT_EQ(teamCopy->GetGroupCount(), 2);
    EXPECT_EQ(groupCopy->GetFlightCount(), 2);
    // The group was loaded apart from any team, so its team's name comes from its own record.
    EXPECT_EQ(groupCopy->GetTeamName(), HashString("Blue"));
    EXPECT_EQ(Saved([&](StreamOut& out) { return teamCopy->SaveState(out); }), teamRecord);
    EXPECT_EQ(Saved([&](StreamOut& out) { return groupCopy->SaveState(out); }), groupRecord);
}

TEST_F(TeamTest, MinimalRecordsCarryTheGroupsAndFlightsThemselves)
{
    // The pilots are created by name from this database, so it must be loaded before the first
    // CreatePilot.
    WriteDatabase("pilots.xml", PilotEntry("Ace") + PilotEntry("Bolt"));
    ASSERT_TRUE(Root::GetPilotManager()->LoadPilotXML("pilots.xml"));
    GameTeam* team = NewTeam("Blue");
    ShipGroup* wing = team->GetOrCreateGroup(HashString("Wing"));
    team->GetOrCreateGroup(HashString("Empty"));
    for (const char* name : {"Ace", "Bolt"})
    {
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(name);
        ASSERT_NE(pilot, nullptr);
        wing->GetOrCreateFlight(HashString(name))->AddMember(pilot);
    }
    for (auto it = wing->FlightsBegin(); it != wing->FlightsEnd(); ++it)
        static_cast<ShipFlight*>((*it)->Peek())->GetLeaderPilot();
    // No resolver is used in this test: the copy must be complete as soon as MinimalLoadState
    // returns.
    const Bytes record = Saved([&](StreamOut& out) { return team->MinimalSaveState(out); });

    GameTeam* copy = Keep(new GameTeam());
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->MinimalLoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    ShipGroup* copiedWing = copy->FindGroup(HashString("Wing"));
    ASSERT_NE(copiedWing, nullptr);
    // The copy gets a group of its own with the same name, not a link to the original one, which
    // is still alive.
    EXPECT_NE(copiedWing, wing);
    EXPECT_EQ(copiedWing->GetTeam(), copy);
    ShipFlight* ace = copiedWing->FindFlight(HashString("Ace"));
    ASSERT_NE(ace, nullptr);
    EXPECT_EQ(ace->GetGroup(), copiedWing);
    EXPECT_STREQ(ace->GetPilotByNumber(0)->GetName().GetString().c_str(), "Ace");
    for (auto it = ace->PilotsBegin(); it != ace->PilotsEnd(); ++it)
        (*it)->GetPilot()->GetLocationState();
    ShipFlight* bolt = copiedWing->FindFlight(HashString("Bolt"));
    for (auto it = bolt->PilotsBegin(); it != bolt->PilotsEnd(); ++it)
        (*it)->GetPilot()->GetLocationState();
    EXPECT_EQ(Saved([&](StreamOut& out) { return copy->MinimalSaveState(out); }), record);

    // A group record whose second flight cannot be read kills that flight and stops.
    Bytes damaged = Saved([&](StreamOut& out) { return wing->MinimalSaveState(out); });
    // The last 8 bytes belong to the flight "Bolt", so "Ace" is still read whole and stays in the
    // group: a failed load is not rolled back.
    damaged.resize(damaged.size() - 8);
    auto* group = LooseGroup("Damaged");
    MemoryStream damagedIn = StreamOf(damaged);
    EXPECT_FALSE(group->MinimalLoadState(damagedIn));
    EXPECT_EQ(group->GetFlightCount(), 1);
}

TEST_F(TeamTest, DamagedTeamAndGroupRecordsAreRefused)
{
    GameTeam* team = NewTeam("Blue");
    team->GetOrCreateGroup(HashString("Wing"));
    const Bytes teamRecord = Saved([&](StreamOut& out) { return team->SaveState(out); });
    const Bytes minimalRecord = Saved([&](StreamOut& out) { return team->MinimalSaveState(out); });
    for (const bool minimal : {false, true})
    {
        // The group count is at the same place in both kinds of record, so one offset serves for
        // both.
        const Bytes& record = minimal ? minimalRecord : teamRecord;
        // The group count follows the game object's record.
        const Bytes head = Saved([&](StreamOut& out) { return team->GameObject::SaveState(out); });
        // The team has one group, so even a count of 2 is refused: the data for the second group
        // is not there.
        for (const int32_t count : {-1, 0x7fffffff, 2})
        {
            Bytes bytes = record;
            std::memcpy(&bytes[head.size()], &count, 4);
            GameTeam* copy = Keep(new GameTeam());
            MemoryStream in = StreamOf(bytes);
            EXPECT_FALSE(minimal ? copy->MinimalLoadState(in) : copy->LoadState(in))
                << minimal << " " << count;
        }
        // Ends two bytes before the game object's own part does, so the load fails before it
        // reaches the group count.
        Bytes truncated(record.begin(), record.begin() + static_cast<long>(head.size()) - 2);
        GameTeam* copy = Keep(new GameTeam());
        MemoryStream in = StreamOf(truncated);
        EXPECT_FALSE(minimal ? copy->MinimalLoadState(in) : copy->LoadState(in)) << minimal;
    }
    ShipGroup* group = LooseGroup("Wing2");
    // The qualified call writes only the base part, and its length tells where the group's own
    // words begin.
    const Bytes head = Saved([&](StreamOut& out) { return group->GameObject::SaveState(out); });
    Bytes bytes = Saved([&](StreamOut& out) { return group->SaveState(out); });
    const int32_t huge = 0x7fffffff;
    // Overwrites the second word after the base part; the one before it is left intact so that the
    // load gets as far as this count.
    std::memcpy(&bytes[head.size() + 4], &huge, 4);
    MemoryStream in = StreamOf(bytes);
    EXPECT_FALSE(LooseGroup("Copy")->LoadState(in));
}
} // namespace
