/*
 * Checks interned strings: equal texts share one counted entry in a global cache, and a handle is
 * little more than a pointer to it. Handles are created, copied, assigned and dropped while the
 * tests watch the entry's count and the cache's number of entries. Other names may live in the
 * same cache, so entry counts are compared with a value taken at the start. The last tests put the
 * cache under growth, removal and two competing threads.
 */
#include "core/HashString.h"
#include "core/HashStringCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
// Takes the handle by reference, so asking does not raise the count. The empty handle has no entry
// and reports 0.
int32_t RefCount(const HashString& name)
{
    return name.GetEntry() ? name.GetEntry()->GetRefCount() : 0;
}

struct HashCase
{
    const char* text;
    uint32_t hash;
    int32_t bucket;
};

TEST(HashString, HashWrapsAt32Bits)
{
    // Fixed hashes and buckets pin the function down. The status test relies on "pof" being in
    // bucket 56 as well.
    const HashCase cases[] = {
        {"a", 0x3AB551CEu, 87},
        {"GameObject", 0x3B0639FFu, 33},
        {"pof", 0x00021C75u, 56}, // a wider accumulator lands in bucket 179
    };
    for (const HashCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const HashString name(c.text);
        EXPECT_EQ(name.GetHash(), c.hash);
        EXPECT_EQ(name.GetEntry()->GetBucket(), c.bucket);
    }
    // Zero characters hash to 0, the same value the empty handle reports.
    EXPECT_EQ(HashStringCache::Hash("", 0), 0u);
}

TEST(HashString, EmptyTextIsTheNullHandle)
{
    const char* none = nullptr;
    const HashString handles[] = {HashString(none), HashString(""), HashString(String()), HashString()};
    for (const HashString& name : handles)
    {
        EXPECT_EQ(name.GetEntry(), nullptr);
        EXPECT_TRUE(name == HashString::GetEmpty());
        EXPECT_TRUE(name.IsEmpty());
        EXPECT_EQ(name.GetString(), "");
        // Unlike GetString, c_str gives null here, so a caller must check it before handing it to
        // a C string function.
        EXPECT_EQ(name.c_str(), nullptr);
        EXPECT_EQ(name.GetLength(), 0);
        EXPECT_EQ(name.GetHash(), 0u);
    }
}

TEST(HashString, SameTextSharesOneCountedEntry)
{
    const HashString first("SameTextSharesOne");
    const HashString second(String("SameTextSharesOne"));
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.GetEntry(), second.GetEntry());
    EXPECT_EQ(RefCount(first), 2);
    EXPECT_STREQ(first.c_str(), "SameTextSharesOne");
    EXPECT_EQ(first.GetLength(), 17);

    // Entries are told apart by exact text: another case is another entry with its own count.
    const HashString otherCase("sametextsharesone");
    EXPECT_TRUE(first != otherCase);
    EXPECT_EQ(RefCount(otherCase), 1);
}

TEST(HashString, KeysHashMapsByEntry)
{
    std::unordered_map<HashString, int> values;
    values[HashString("KeysHashMapsA")] = 1;
    values[HashString("KeysHashMapsB")] = 2;
    values[HashString(String("KeysHashMapsA"))] = 3;
    values[HashString("keyshashmapsa")] = 4;
    // Four assignments make three keys. The third meets the first's entry and overwrites 1 with 3;
    // the fourth differs in case and is added.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(values[HashString("KeysHashMapsA")], 3);
    EXPECT_EQ(RefCount(HashString("KeysHashMapsA")), 2); // the map's key and this temporary
}

TEST(HashString, CopyAndAssignmentMoveTheCounts)
{
    HashString a("CopyAndAssignA");
    {
        const HashString copy(a);
        EXPECT_EQ(RefCount(a), 2);
    }
    EXPECT_EQ(RefCount(a), 1);

    HashString b("CopyAndAssignB");
    // Keeps the old entry alive after b leaves it, so its count can still be read: 2 before the
    // assignment, 1 after.
    const HashString keepB(b);
    b = a;
    EXPECT_TRUE(b == a);
    EXPECT_EQ(RefCount(a), 2);
    EXPECT_EQ(RefCount(keepB), 1);
    b = a; // the same entry changes nothing
    EXPECT_EQ(RefCount(a), 2);
    // Assigning the empty handle is a release: b gives its count on the entry back and takes none.
    b = HashString::GetEmpty();
    EXPECT_EQ(RefCount(a), 1);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(HashString, LastReleaseDeletesTheEntry)
{
    const int32_t before = HashStringCache::GetInstance().GetEntryCount();
    {
        const HashString name("LastReleaseDeletes");
        const HashString again("LastReleaseDeletes");
        // Two handles on one text add a single entry.
        EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before + 1);
    }
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before);
    const HashString fresh("LastReleaseDeletes");
    // A count of 1 shows that nothing was left over from the deleted entry.
    EXPECT_EQ(RefCount(fresh), 1);
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before + 1);
}

TEST(HashString, ReleasedCacheGoesWithItsLastEntry)
{
    const int32_t others = HashStringCache::GetInstance().GetEntryCount();
    {
        const HashString name("ReleasedCacheGoes");
        // Asks the cache to close while name still points into it. Deleting it now would leave
        // name without its text.
        HashStringCache::Release();
        // A live entry keeps the closing cache.
        ASSERT_TRUE(HashStringCache::HasInstance());
        EXPECT_STREQ(name.c_str(), "ReleasedCacheGoes");
    }
    // Names held elsewhere in the program keep it longer; without them it is gone now.
    EXPECT_EQ(HashStringCache::HasInstance(), others > 0);

    // A later interning builds a fresh cache when the old one went.
    const HashString after("ReleasedCacheGoes");
    EXPECT_TRUE(HashStringCache::HasInstance());
    EXPECT_EQ(RefCount(after), 1);
}

TEST(HashStringCache, StatusShowsCountsLengthsAndCutsLongTexts)
{
    // One character more than the 60 the status prints: the text is cut and marked with dots,
    // while the length shown stays 61.
    const std::string longText(61, 'L');
    const HashString longName(longText.c_str());
    const HashString shortName("pof");
    const HashString shortAgain("pof");

    std::vector<std::string> lines;
    HashStringCache::GetInstance().WriteStatus([&](const String& line) { lines.emplace_back(line.c_str()); });

    // Four heading lines, at least one line of contents and the closing rule make six; the checks
    // below index into them.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "---------------------------\n");
    EXPECT_EQ(lines[1], "String cache status:\n");
    EXPECT_EQ(lines[2],
              "Strings: node count=" + std::to_string(HashStringCache::GetInstance().GetEntryCount()) + "\n");
    EXPECT_EQ(lines[3], "---Contents--- output format: <ref_count>|(<len>)<str_data>\n");
    EXPECT_EQ(lines.back(), "---------------------------\n");

    // Finds the bucket's heading, then searches only up to the empty line that ends its block, so
    // an entry listed under another bucket does not count.
    auto lineAfterBucket = [&](int32_t bucket, const std::string& entry)
    {
        const std::string header = "---bucket " + std::to_string(bucket) + "\n";
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == header)
                for (size_t j = i + 1; j < lines.size() && lines[j] != "\n"; ++j)
                    if (lines[j] == entry)
                        return true;
        return false;
    };
    // The count of 2 comes from shortName and shortAgain.
    EXPECT_TRUE(lineAfterBucket(56, "   2|(3)'pof'\n"));
    EXPECT_TRUE(
        lineAfterBucket(longName.GetEntry()->GetBucket(), "   1|(61)'" + std::string(60, 'L') + "'...\n"));
}

TEST(HashStringCache, InterningFromTwoThreads)
{
    auto work = [](int seed)
    {
        for (int i = 0; i < 2000; ++i)
        {
            String text;
            // Fifty texts in turn. The seed 25 sets the threads half a round apart: at i = 0 one
            // interns "shared0", the other "shared25". Each entry can go at the end of a pass, so
            // both threads keep adding and deleting.
            text.Format("shared%d", (i + seed) % 50);
            const HashString name(text);
            const HashString copy(name);
        }
    };
    const int32_t before = HashStringCache::GetInstance().GetEntryCount();
    std::thread first(work, 0);
    std::thread second(work, 25);
    first.join();
    second.join();
    // Read after both joins, when no handle of theirs is left; a lost release would leave the
    // count higher.
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before);
}

TEST(HashStringCache, LookupsSurviveGrowthAndRemovals)
{
    // Enough names to grow the lookup index several times; dropping every other one moves
    // the others about inside it, and each must still be found as its own entry.
    const int32_t before = HashStringCache::GetInstance().GetEntryCount();
    std::vector<HashString> names;
    for (int i = 0; i < 5000; ++i)
        names.emplace_back(("grow" + std::to_string(i)).c_str());
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before + 5000);
    // Empties handles 0, 2, 4 and so on, which deletes 2500 entries and keeps the odd ones.
    for (size_t i = 0; i < names.size(); i += 2)
        names[i] = HashString();
    for (int i = 0; i < 5000; ++i)
    {
        const HashString again(("grow" + std::to_string(i)).c_str());
        // An odd name must lead to the entry still held in names. An even one was deleted, so it
        // is interned anew with count 1, and goes again at the end of the pass.
        if (i % 2 == 1)
            ASSERT_EQ(again.GetEntry(), names[size_t(i)].GetEntry()) << i;
        else
            ASSERT_EQ(RefCount(again), 1) << i;
    }
    names.clear();
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before);
}

TEST(HashStringCache, OneNameDroppedAndInternedFromTwoThreads)
{
    // The last release of one thread races the interning of the same text by the other.
    auto work = []
    {
        for (int i = 0; i < 20000; ++i)
        {
            // Both handles go at the end of each pass, so the count can drop to 0 just as the
            // other thread looks the text up.
            const HashString name("OneRacedName");
            const HashString copy(name);
            // Compares the text itself, so an entry deleted while a handle still holds it can show
            // up here.
            ASSERT_STREQ(copy.c_str(), "OneRacedName");
        }
    };
    const int32_t before = HashStringCache::GetInstance().GetEntryCount();
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before);
}

TEST(HashStringCache, TextsWithANulInsideAreKeptWhole)
{
    const int32_t before = HashStringCache::GetInstance().GetEntryCount();
    String text("ab");
    text.Resize(3); // "ab" and a NUL, three characters long
    {
        const HashString first(text);
        const HashString second(text);
        EXPECT_EQ(first.GetEntry(), second.GetEntry());
        EXPECT_EQ(first.GetLength(), 3);
        // Both texts look the same up to the NUL, so lookup has to compare lengths and not stop at
        // it.
        EXPECT_FALSE(first == HashString("ab"));
    }
    EXPECT_EQ(HashStringCache::GetInstance().GetEntryCount(), before);
}
} // namespace
