// Relations between sides: the records, the mirror rule, the derivation of an unset group
// relation, the colours, and the records' round trips and bad input.
#include "core/MemoryStream.h"
#include "forces/DiplomacyManager.h"
#include "forces/WellKnownNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes ReadAll(MemoryStream& stream)
{
    Bytes bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

bool LoadFrom(VarStruct& record, const Bytes& bytes)
{
    MemoryStream stream(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return record.Load(stream);
}

// A record's entries as "other=value" in their order, read back through the record's format.
std::string Describe(const RelationRecord* record)
{
    if (record == nullptr)
        return "-";
    MemoryStream stream(0);
    const_cast<RelationRecord*>(record)->Save(stream);
    String side;
    int32_t count = 0;
    stream.ReadString(side);
    stream.ReadInt32(count);
    std::string text;
    for (int32_t i = 0; i < count; ++i)
    {
        String other;
        int32_t value = 0;
        stream.ReadString(other);
        stream.ReadInt32(value);
        text += (text.empty() ? "" : " ") + std::string(other.c_str()) + "=" + std::to_string(value);
    }
    return "{" + text + "}";
}

class DiplomacyTest : public ::testing::Test
{
protected:
    void SetUp() override { g_WellKnownNames->Init(); }
    void TearDown() override
    {
        m_diplomacy.Clear();
        g_WellKnownNames->Release();
    }

    // The named sides' records, "name{entries}" each, "name-" for a side without one.
    std::string Groups(std::initializer_list<const char*> names) const
    {
        std::string text;
        for (const char* name : names)
            text += std::string(name) + Describe(m_diplomacy.FindGroupRecord(HashString(name))) + " ";
        return text;
    }
    std::string Teams(std::initializer_list<const char*> names) const
    {
        std::string text;
        for (const char* name : names)
            text += std::string(name) + Describe(m_diplomacy.FindTeamRecord(HashString(name))) + " ";
        return text;
    }

    void SetRelation(const char* a, const char* b, int32_t value, bool mirror)
    {
        m_diplomacy.SetRelation(HashString(a), HashString(b), &value, mirror);
    }
    void SetTeamRelation(const char* a, const char* b, int32_t value, bool mirror)
    {
        m_diplomacy.SetTeamRelation(HashString(a), HashString(b), &value, mirror);
    }
    int32_t GetRelation(const char* a, const char* b)
    {
        return m_diplomacy.GetRelation(HashString(a), HashString(b));
    }

    Bytes Saved()
    {
        MemoryStream stream(0);
        EXPECT_TRUE(m_diplomacy.Save(stream));
        return ReadAll(stream);
    }

    DiplomacyManager m_diplomacy;
};

TEST_F(DiplomacyTest, TeamRelationsAreStoredBothWaysOnlyWithThePlayersTeam)
{
    struct Step
    {
        const char* a;
        const char* b;
        int32_t value;
        bool mirror;
        const char* records; // of A, B, Player and C after the step
    };
    const Step steps[] = {
        {"A", "Player", 1, true, "A{Player=1} B- Player{A=1} C- "},
        {"A", "B", 1, true, "A{Player=1 B=1} B- Player{A=1} C- "},
        {"Player", "B", 2, true, "A{Player=1 B=1} B{Player=2} Player{A=1 B=2} C- "},
        {"B", "Player", 0, false, "A{Player=1 B=1} B{Player=0} Player{A=1 B=2} C- "},
        {"C", "C", 1, true, "A{Player=1 B=1} B{Player=0} Player{A=1 B=2} C- "},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.a) + " -> " + step.b);
        SetTeamRelation(step.a, step.b, step.value, step.mirror);
        EXPECT_EQ(Teams({"A", "B", "Player", "C"}), step.records);
    }
    EXPECT_EQ(Groups({"A", "Player"}), "A- Player- ");

    struct Query
    {
        const char* a;
        const char* b;
        int32_t relation;
    };
    const Query queries[] = {
        {"A", "B", 1}, {"B", "A", 0}, {"C", "C", 2}, {"Nobody", "A", 0}, {"Player", "B", 2}};
    for (const Query& query : queries)
        EXPECT_EQ(m_diplomacy.GetTeamRelation(HashString(query.a), HashString(query.b)), query.relation)
            << query.a << " -> " << query.b;
}

TEST_F(DiplomacyTest, GroupRelationsFollowTheMirrorRuleAndTheFirstQuestionFixesThem)
{
    SetRelation("PlayerGroup", "g1", 1, true);
    SetRelation("g2", "g1", 1, true);
    SetRelation("g3", "PlayerGroup", 0, false);
    SetRelation("g1", "g1", 1, true);
    SetRelation("g1", "g2", 2, false);
    EXPECT_EQ(Groups({"PlayerGroup", "g1", "g2", "g3"}),
              "PlayerGroup{g1=1} g1{PlayerGroup=1 g2=2} g2{g1=1} g3{PlayerGroup=0} ");
    EXPECT_EQ(GetRelation("g1", "PlayerGroup"), 1);
    EXPECT_EQ(GetRelation("g1", "g1"), 2);

    // Names of no group have the same (empty) team, so they are friends, and the derived value
    // is stored: in the first side's record only, or in both with the player's group.
    EXPECT_EQ(GetRelation("x", "y"), 2);
    EXPECT_EQ(GetRelation("PlayerGroup", "z"), 2);
    EXPECT_EQ(Groups({"x", "y", "PlayerGroup", "z"}), "x{y=2} y- PlayerGroup{g1=1 z=2} z{PlayerGroup=2} ");

    SetRelation("x", "y", 1, false);
    EXPECT_EQ(GetRelation("x", "y"), 1);
    EXPECT_EQ(GetRelation("y", "x"), 2);
}

TEST_F(DiplomacyTest, RecordsIgnoreEmptyNamesAndKeepTheirOrderPastSixteen)
{
    RelationRecord record(HashString("side"));
    const int32_t war = 1;
    record.Set(HashString(), &war);
    EXPECT_EQ(record.GetCount(), 0);
    EXPECT_FALSE(record.Has(HashString()));
    EXPECT_EQ(record.Get(HashString()), 0);
    for (int32_t i = 0; i < 20; ++i)
        record.Set(HashString(("s" + std::to_string(i)).c_str()), &i);
    const int32_t seven = 7;
    record.Set(HashString("s3"), &seven);
    EXPECT_EQ(record.GetCount(), 20);
    EXPECT_EQ(record.Get(HashString("s3")), 7);
    EXPECT_EQ(record.Get(HashString("s19")), 19);
    EXPECT_FALSE(record.Has(HashString("s20")));
    EXPECT_EQ(record.Get(HashString("s20")), 0);
    std::string expected;
    for (int32_t i = 0; i < 20; ++i)
        expected +=
            (expected.empty() ? "" : " ") + ("s" + std::to_string(i)) + "=" + std::to_string(i == 3 ? 7 : i);
    EXPECT_EQ(Describe(&record), "{" + expected + "}");
}

TEST_F(DiplomacyTest, RelationColoursReadStoredValuesOnly)
{
    SetRelation("PlayerGroup", "war", 1, false);
    SetRelation("PlayerGroup", "neutral", 0, false);
    SetRelation("PlayerGroup", "friend", 2, false);
    SetRelation("PlayerGroup", "other", 7, false);
    SetRelation("PlayerGroup", "PlayerGroup", 1, false);
    struct Case
    {
        const char* group;
        Color color;
    };
    const Color red(1, 0, 0, 1), yellow(1, 1, 0, 1), green(0, 1, 0, 1), white(1, 1, 1, 1);
    const Case cases[] = {{"PlayerGroup", green}, {"war", red},     {"neutral", yellow},
                          {"friend", green},      {"other", white}, {"unknown", yellow}};
    for (const Case& c : cases)
    {
        const Color color = m_diplomacy.GetRelationColor(HashString(c.group));
        EXPECT_EQ(color.ToARGB(), c.color.ToARGB()) << c.group;
    }
    // Without the player group's record the player's team decides: the team of a name of no
    // group is the empty name, which no team record holds.
    m_diplomacy.Clear();
    EXPECT_EQ(m_diplomacy.GetRelationColor(HashString("war")).ToARGB(), yellow.ToARGB());
    SetTeamRelation("Player", "Enemy", 1, false);
    EXPECT_EQ(m_diplomacy.GetRelationColor(HashString("war")).ToARGB(), yellow.ToARGB());
    EXPECT_EQ(Groups({"PlayerGroup", "war"}), "PlayerGroup- war- ");
}

TEST_F(DiplomacyTest, RecordsRoundTripByteForByteAndALoadReplacesThem)
{
    SetTeamRelation("Enemy", "Player", 1, true);
    for (int32_t i = 0; i < 18; ++i)
        SetRelation("PlayerGroup", ("g" + std::to_string(i)).c_str(), i % 3, false);
    SetRelation("g5", "PlayerGroup", INT32_MIN, false);
    SetRelation("g6", "Сторона", INT32_MAX, false);
    const Bytes bytes = Saved();

    DiplomacyManager copy;
    SetRelation("stale", "g1", 1, false);
    ASSERT_TRUE(LoadFrom(copy, bytes));
    MemoryStream out(0);
    ASSERT_TRUE(copy.Save(out));
    EXPECT_EQ(ReadAll(out), bytes);

    ASSERT_TRUE(LoadFrom(m_diplomacy, bytes));
    EXPECT_EQ(Groups({"stale"}), "stale- ");
    EXPECT_EQ(Saved(), bytes);
    EXPECT_EQ(GetRelation("g6", "Сторона"), INT32_MAX);

    // An empty manager is the two counts 0.
    m_diplomacy.Clear();
    EXPECT_EQ(Saved(), Bytes(8, 0));
}

TEST_F(DiplomacyTest, ASideIsFoundByItsFirstRecordAsTheSavedOrderHasIt)
{
    // Group records written by hand: "a" twice, then "d". A lookup meets the first "a", as a
    // walk of the records in their order would.
    using Entries = std::initializer_list<std::pair<const char*, int32_t>>;
    const auto write = [](StreamOut& out, std::initializer_list<std::pair<const char*, Entries>> records)
    {
        out.WriteInt32(0);
        out.WriteInt32(static_cast<int32_t>(records.size()));
        for (const auto& [side, entries] : records)
        {
            out.WriteString(String(side));
            out.WriteInt32(static_cast<int32_t>(entries.size()));
            for (const auto& [other, value] : entries)
            {
                out.WriteString(String(other));
                out.WriteInt32(value);
            }
        }
    };
    MemoryStream stream(0);
    write(stream, {{"a", {{"b", 1}}}, {"a", {{"b", 2}, {"c", 1}}}, {"d", {{"a", 1}}}});
    const Bytes bytes = ReadAll(stream);
    ASSERT_TRUE(LoadFrom(m_diplomacy, bytes));
    EXPECT_EQ(Groups({"a", "d"}), "a{b=1} d{a=1} ");
    EXPECT_EQ(GetRelation("a", "b"), 1);
    EXPECT_EQ(GetRelation("d", "a"), 1);
    // Unset in the first "a": derived (two names of no group are friends) and stored there.
    EXPECT_EQ(GetRelation("a", "c"), 2);
    SetRelation("a", "b", 0, false);
    EXPECT_EQ(GetRelation("a", "b"), 0);
    // The second "a" is saved as it was read, in its place.
    MemoryStream expected(0);
    write(expected, {{"a", {{"b", 0}, {"c", 2}}}, {"a", {{"b", 2}, {"c", 1}}}, {"d", {{"a", 1}}}});
    EXPECT_EQ(Saved(), ReadAll(expected));

    // A load cut inside the second "a" (after its first entry) keeps what it read, and the first
    // "a" still answers.
    const size_t firstRecord = 5 + 4 + 5 + 4;
    const size_t cut = 8 + firstRecord + 5 + 4 + 9 + 2;
    DiplomacyManager manager;
    EXPECT_FALSE(LoadFrom(manager, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))));
    EXPECT_EQ(Describe(manager.FindGroupRecord(HashString("a"))), "{b=1}");
    EXPECT_EQ(manager.FindGroupRecord(HashString("d")), nullptr);
    // Cleared, nothing is found.
    m_diplomacy.Clear();
    EXPECT_EQ(Groups({"a", "d"}), "a- d- ");
}

TEST_F(DiplomacyTest, BadRecordsFailTheLoadWithoutReadingPastTheirBytes)
{
    SetTeamRelation("Enemy", "Player", 1, true);
    SetRelation("PlayerGroup", "g1", 1, true);
    const Bytes bytes = Saved();
    // Every cut fails.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        DiplomacyManager manager;
        EXPECT_FALSE(
            LoadFrom(manager, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length))))
            << length;
    }
    // Counts below zero or beyond what the bytes left can hold: the team record count, then the
    // first team record's entry count (after its name "Enemy").
    const size_t entryCountAt = 4 + 4 + 5;
    const struct
    {
        size_t at;
        int32_t count;
    } cases[] = {{0, -1}, {0, 0x7FFFFFFF}, {entryCountAt, -5}, {entryCountAt, 0x7FFFFFFF}};
    for (const auto& c : cases)
    {
        Bytes bad = bytes;
        std::memcpy(bad.data() + c.at, &c.count, 4);
        DiplomacyManager manager;
        EXPECT_FALSE(LoadFrom(manager, bad)) << c.at << ": " << c.count;
    }
}
} // namespace
