// The quest journal: names unique and exact, its record written and read back
// byte for byte, and counts and lengths a record cannot hold refused before
// anything is made of them.
#include "forces/QuestList.h"

#include "core/MemoryStream.h"
#include "tests/core/StreamBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// A failed save is reported here without stopping the caller, which still gets whatever bytes were
// written.
Bytes Saved(const QuestList& quests)
{
    MemoryStream out(0);
    EXPECT_TRUE(quests.Save(out));
    return Drain(out);
}

// The little-endian bytes of a 32-bit value, and of a text record.
void PutWord(Bytes& bytes, int32_t value)
{
    // Made unsigned first, so the shifts bring in zero bits for negative values too: -1 gives four
    // 0xFF bytes, 2 gives 2, 0, 0, 0.
    const auto word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(word >> shift));
}
void PutText(Bytes& bytes, const std::string& text)
{
    // The length counts bytes, with no terminating zero, so an empty text is just four zero bytes.
    PutWord(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Every quest as "name:title:description:state", in list order.
std::string Listed(const QuestList& quests)
{
    std::string text;
    for (int32_t i = 0; i < quests.GetCount(); ++i)
    {
        const Quest* quest = quests.GetQuest(i);
        // Nothing is escaped, so the tests keep colons out of their texts. A blank quest in
        // progress reads ":::2".
        text += std::string(i ? " " : "") + quest->name.c_str() + ":" + quest->title.c_str() + ":" +
                quest->description.c_str() + ":" + std::to_string(quest->state);
    }
    return text;
}

TEST(QuestList, NamesAreUniqueAndExact)
{
    QuestList quests;
    EXPECT_EQ(quests.AddQuest("beacon", "T1", "D1", Quest::kInProgress), 1);
    // The refused second add must leave the first quest alone: the listing below still shows T1,
    // D1 and state 2.
    EXPECT_EQ(quests.AddQuest("beacon", "T2", "D2", Quest::kDone), 0);
    EXPECT_EQ(quests.AddQuest("Beacon", "T3", "D3", Quest::kFailed), 1);
    EXPECT_EQ(Listed(quests), "beacon:T1:D1:2 Beacon:T3:D3:1");
    EXPECT_TRUE(quests.HasQuest("Beacon"));
    EXPECT_FALSE(quests.HasQuest("BEACON"));

    // Removing a name that is not held changes nothing, and a different case counts as a different
    // name.
    quests.RemoveQuest("BEACON");
    quests.RemoveQuest("nothing");
    EXPECT_EQ(quests.GetCount(), 2);
    quests.RemoveQuest("beacon");
    EXPECT_EQ(Listed(quests), "Beacon:T3:D3:1");
    EXPECT_EQ(quests.FindQuest("beacon"), nullptr);
    quests.Clear();
    EXPECT_EQ(quests.GetCount(), 0);
}

TEST(QuestList, RecordsRoundTripByteForByte)
{
    QuestList empty;
    EXPECT_EQ(Saved(empty), Bytes({0, 0, 0, 0}));

    QuestList blank;
    blank.AddQuest("", "", "", Quest::kInProgress);
    Bytes expected;
    // The count comes first, then for the quest its state (2 is kInProgress) and three text
    // lengths of 0.
    PutWord(expected, 1);
    PutWord(expected, 2);
    for (int i = 0; i < 3; ++i)
        PutWord(expected, 0);
    EXPECT_EQ(Saved(blank), expected);
    // Without the count, 16 bytes are the least a quest can take: one state and three lengths of
    // four bytes each.
    EXPECT_EQ(Saved(blank).size() - 4, 16U);

    QuestList extreme;
    // The state is stored as a plain number, so values outside the named states must survive, as
    // must text of several bytes per character.
    extreme.AddQuest("q_min", std::string(1000, 'x').c_str(), "\xD0\x9C\xD0\xB8\xD1\x80", INT_MIN);
    extreme.AddQuest("q_max", "#Q01_Beacon_Title", "", INT_MAX);
    extreme.AddQuest("q_neg", "", "line\nbreak", -1);
    for (const QuestList* source : {&empty, &blank, &extreme})
    {
        const Bytes bytes = Saved(*source);
        MemoryStream in = StreamOf(bytes);
        QuestList loaded;
        ASSERT_TRUE(loaded.Load(in));
        // Load must consume exactly what Save wrote, or a record stored after this one would be
        // read from the wrong place.
        EXPECT_EQ(in.BytesLeft(), 0);
        EXPECT_EQ(Listed(loaded), Listed(*source));
        EXPECT_EQ(Saved(loaded), bytes);
    }
}

TEST(QuestList, LoadingAppendsToTheQuestsHeld)
{
    QuestList quests;
    quests.AddQuest("a", "T", "D", Quest::kDone);
    quests.AddQuest("b", "T", "D", Quest::kFailed);
    // The bytes are taken before the load, so the list can read its own record while it grows.
    MemoryStream in = StreamOf(Saved(quests));
    ASSERT_TRUE(quests.Load(in));
    // Load does not apply the unique names that AddQuest keeps: both names are now held twice.
    EXPECT_EQ(Listed(quests), "a:T:D:0 b:T:D:1 a:T:D:0 b:T:D:1");
}

TEST(QuestList, ACountOrLengthTheBytesCannotHoldFails)
{
    Bytes cutQuest;
    PutWord(cutQuest, 1);
    PutWord(cutQuest, 0);
    PutText(cutQuest, "title");
    // This is the name's length, as the title is stored before the name. It claims 1000000 bytes
    // where four are left.
    PutWord(cutQuest, 1000000);
    PutWord(cutQuest, 0);
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* kept;
    };
    Bytes negative;
    PutWord(negative, -1);
    Bytes huge;
    PutWord(huge, INT_MAX);
    Bytes twoClaimedOneThere;
    // Two quests need at least 32 bytes and 16 follow the count, so the load fails before a quest
    // is added.
    PutWord(twoClaimedOneThere, 2);
    PutWord(twoClaimedOneThere, 0);
    for (int i = 0; i < 3; ++i)
        PutWord(twoClaimedOneThere, 0);
    Bytes negativeLength;
    // The count of 1 fits the 20 bytes after it, so a quest is added before its first length, -5,
    // fails.
    PutWord(negativeLength, 1);
    PutWord(negativeLength, 0);
    PutWord(negativeLength, -5);
    for (int i = 0; i < 3; ++i)
        PutWord(negativeLength, 0);
    const Case cases[] = {
        {"no count", {}, ""},
        {"a cut count", {1, 0}, ""},
        {"a negative count", negative, ""},
        {"a count far beyond the bytes", huge, ""},
        {"two quests claimed, one there", twoClaimedOneThere, ""},
        // The quest whose reads failed stays with what was read.
        {"a name longer than the bytes", cutQuest, "old:T:D:0 :title::0"},
        {"a negative length", negativeLength, "old:T:D:0 :::0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuestList quests;
        // A quest held beforehand shows that a failed load leaves earlier quests in place.
        quests.AddQuest("old", "T", "D", Quest::kDone);
        MemoryStream in = StreamOf(c.bytes);
        EXPECT_FALSE(quests.Load(in));
        // An empty kept text stands for a list that still holds just the old quest.
        EXPECT_EQ(Listed(quests), *c.kept ? c.kept : "old:T:D:0");
    }
}
} // namespace
