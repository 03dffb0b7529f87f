/*
 * Checks IndexedList, its iterator and its filtering iterator, mostly through tables of small
 * cases. A typical test fills a list with pointers into a Letters table, changes it, and compares
 * it with an expected string read in both index directions, so that a wrong link either way shows
 * up. Reads by index move the list's cursor and inserts or removals drop it to -1, so several
 * tests watch GetCursorIndex between steps. Two tests time a long list to hold index loops and
 * bulk removal to linear cost. Others cover who deletes the items, moving a list, and the
 * positions -1 and -2 that iterators take outside the items.
 */
#include "core/IndexedList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Items are single letters; a list is written as the string of its letters.
struct Letters
{
    // Each letter has one fixed address here, so equal letters in a list are equal pointers. The
    // table must outlive the reads through the list, which is why tests declare it first.
    char storage[26];
    Letters()
    {
        for (int i = 0; i < 26; ++i)
            storage[i] = char('a' + i);
    }
    // Takes 'a' to 'z' only, since another character would index outside the array. 'x' gives
    // &storage[23].
    char* operator()(char letter) { return &storage[letter - 'a']; }
};

// Appends in text order. A repeated letter puts the same pointer in twice, as "aba" does in the
// cursor test. The returned reference lets a caller chain a call such as RemoveIf.
IndexedList<char>& Fill(IndexedList<char>& list, Letters& letters, const std::string& text)
{
    for (const char letter : text)
        list.Append(letters(letter));
    return list;
}

// Reads every item by increasing index: follows the next links.
std::string Forward(const IndexedList<char>& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i)
        text += *list.GetItem(i);
    return text;
}

// Reads every item by decreasing index: starts at the tail and follows the previous links.
std::string Backward(const IndexedList<char>& list)
{
    std::string text;
    // Inserting at the front undoes the reversed reading, so the result compares with the same
    // string as Forward: "abc" is built as "c", "bc", "abc".
    for (int i = list.GetCount() - 1; i >= 0; --i)
        text.insert(text.begin(), *list.GetItem(i));
    return text;
}

// The reads move the cursor. After a non-empty list the last read is index 0, so a test that cares
// about the cursor must check it before calling this or seek again afterwards.
void ExpectContents(const IndexedList<char>& list, const std::string& expected)
{
    EXPECT_EQ(list.GetCount(), int(expected.size()));
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), expected);
}

TEST(IndexedList, NewListIsEmptyWithoutCursor)
{
    IndexedList<char> list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCursorIndex(), -1);
    // A read that finds nothing must also leave the cursor at -1, hence the second check of it
    // below.
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetCursorIndex(), -1);
    EXPECT_EQ(list.RemoveAt(0), nullptr);
    // Swapping an index with itself still needs that index to exist.
    EXPECT_FALSE(list.Swap(0, 0));
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

// The new item is 'x'. With before set it takes the given index, otherwise the one after it: on
// "ab", index 0 gives "xab" or "axb".
struct InsertCase
{
    const char* initial;
    bool before;
    int index;
    bool inserted;
    const char* expected;
};

TEST(IndexedList, InsertLinksTheNodeOrRefusesAnInvalidIndex)
{
    // An empty list has no neighbour to name, so even 5 and -3 are accepted there. Once there are
    // items, the index must name one of them: InsertBefore(2) on "ab" is refused, and adding at
    // the end takes InsertAfter(1).
    const InsertCase cases[] = {
        {"", false, 5, true, "x"},      {"", true, -3, true, "x"},     {"ab", false, 5, false, "ab"},
        {"ab", false, -1, false, "ab"}, {"ab", false, 0, true, "axb"}, {"ab", false, 1, true, "abx"},
        {"ab", true, 0, true, "xab"},   {"ab", true, 1, true, "axb"},  {"ab", true, 2, false, "ab"},
        {"a", true, 0, true, "xa"},     {"a", false, 0, true, "ax"},
    };
    for (const InsertCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.initial << "' " << (c.before ? "before " : "after ") << c.index);
        Letters letters;
        IndexedList<char> list;
        Fill(list, letters, c.initial);
        // Puts the cursor on the first item, if there is one, so that the insert has to cope with
        // a cursor already in use.
        list.GetItem(0);
        const bool inserted =
            c.before ? list.InsertBefore(c.index, letters('x')) : list.InsertAfter(c.index, letters('x'));
        EXPECT_EQ(inserted, c.inserted);
        ExpectContents(list, c.expected);
    }
}

struct RemoveCase
{
    int index;
    char removed; // 0 for none
    const char* expected;
};

TEST(IndexedList, RemoveAtRelinksNeighboursAndReturnsTheItem)
{
    // Head, middle and tail, then one step outside each end, where nothing is removed and null
    // comes back.
    const RemoveCase cases[] = {
        {0, 'a', "bc"}, {1, 'b', "ac"}, {2, 'c', "ab"}, {3, 0, "abc"}, {-1, 0, "abc"},
    };
    for (const RemoveCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        Letters letters;
        IndexedList<char> list;
        Fill(list, letters, "abc");
        const char* removed = list.RemoveAt(c.index);
        // Letters cannot be asked for the 0 that marks "none", so that case compares with null.
        // The pointer itself is compared, not just the letter.
        EXPECT_EQ(removed, c.removed != 0 ? letters(c.removed) : nullptr);
        ExpectContents(list, c.expected);
    }
}

TEST(IndexedList, RemoveIfUnlinksEveryPassingItemAndKeepsTheOrder)
{
    // Nothing, everything, the head, the tail, then alternating items. Each letter occurs once in
    // "abcde", so the number of letters to remove is also the expected return value: "bd" gives 2.
    const struct
    {
        const char* removedLetters;
        const char* expected;
    } cases[] = {{"", "abcde"}, {"abcde", ""}, {"a", "bcde"}, {"e", "abcd"}, {"bd", "ace"}, {"ace", "bd"}};
    for (const auto& c : cases)
    {
        Letters letters;
        IndexedList<char> list;
        const std::string removed = c.removedLetters;
        EXPECT_EQ(Fill(list, letters, "abcde")
                      .RemoveIf([&removed](char* item) { return removed.find(*item) != std::string::npos; }),
                  int(removed.size()))
            << removed;
        ExpectContents(list, c.expected);
    }
}

TEST(IndexedList, RemovingTheOnlyItemEmptiesTheList)
{
    Letters letters;
    IndexedList<char> list;
    Fill(list, letters, "a");
    // The only node is head and tail at once. If either end still led to it, the append further
    // down would not give "b" in both directions.
    EXPECT_TRUE(list.Remove(letters('a')));
    ExpectContents(list, "");
    EXPECT_FALSE(list.Remove(letters('a')));
    EXPECT_TRUE(list.Append(letters('b')));
    ExpectContents(list, "b");
}

TEST(IndexedList, SequentialReadsWalkOneStepFromTheCursor)
{
    Letters letters;
    IndexedList<char> list;
    Fill(list, letters, "abcdefghij");
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(list.GetItem(i), letters(char('a' + i)));
        EXPECT_EQ(list.GetCursorIndex(), i);
    }
    // A jump from the last index back to the first, not a single step.
    EXPECT_EQ(list.GetItem(0), letters('a'));
    EXPECT_EQ(list.GetCursorIndex(), 0);
    // Places the cursor on the tail, so that reading 8 next is one step backwards.
    list.GetItem(9);
    EXPECT_EQ(list.GetItem(8), letters('i'));
    EXPECT_EQ(list.GetCursorIndex(), 8);
    list.Seek(4);
    EXPECT_EQ(list.GetCursorItem(), letters('e'));
    // With ten items, 10 is one past the last index. Such a seek drops the cursor instead of
    // leaving it on 'e'.
    list.Seek(10);
    EXPECT_EQ(list.GetCursorIndex(), -1);
    EXPECT_EQ(list.GetCursorItem(), nullptr);
}

// The values 0..kCount-1, each item pointing at its own value.
constexpr int kCount = 200000;
struct LongList
{
    // The list stores addresses of these elements, so the vector gets its full size at once and
    // must not be resized: growth would move the values and leave the list with dangling pointers.
    std::vector<int> values = std::vector<int>(kCount);
    IndexedList<int> list;
    LongList()
    {
        for (int i = 0; i < kCount; ++i)
        {
            values[i] = i;
            list.Append(&values[i]);
        }
    }
};

// Code everywhere loops over indexes; a walk from the head for each read would make
// these loops quadratic, which on this many items takes minutes instead of milliseconds.
TEST(IndexedList, IndexLoopsOverALongListStayLinear)
{
    LongList longList;
    const IndexedList<int>& list = longList.list;
    ASSERT_EQ(list.GetCount(), kCount);
    const auto start = std::chrono::steady_clock::now();
    // The values add up to 19,999,900,000, which does not fit in a 32-bit int.
    long long sum = 0;
    for (int i = 0; i < kCount; ++i)
        sum += *list.GetItem(i);
    // The first loop left the cursor on the last item, so this one starts there and steps down. It
    // subtracts what the first added, which must bring the sum back to 0.
    for (int i = kCount - 1; i >= 0; --i)
        sum -= *list.GetItem(i);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sum, 0);
    // A generous limit for about 400,000 single steps, but far too short for walks from the head,
    // which would need some 20 billion steps in the first loop alone.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(IndexedList, RemoveIfOnALongListStaysLinear)
{
    LongList longList;
    IndexedList<int>& list = longList.list;
    ASSERT_EQ(list.GetCount(), kCount);
    const auto start = std::chrono::steady_clock::now();
    // Removes the odd values, 100,000 of the 200,000.
    EXPECT_EQ(list.RemoveIf([](int* item) { return *item % 2 == 1; }), kCount / 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(list.GetCount(), kCount / 2);
    // The even values remain in order, so index i holds 2 * i: index 50,000 holds 100,000.
    EXPECT_EQ(*list.GetItem(kCount / 4), kCount / 2);
}

TEST(IndexedList, StructuralChangesResetTheCursorAndSwapKeepsIt)
{
    struct Change
    {
        const char* name;
        std::function<void(IndexedList<char>&, Letters&)> apply;
        int cursorAfter;
    };
    // The cursor stands on index 2 before each change. The changes fall on both sides of it, so a
    // reset is expected even where its index would still be right, as after RemoveAt(4). Swap
    // moves no node, and IndexOf finds 'a' at 0 without taking the cursor there.
    const Change changes[] = {
        {"InsertAfter", [](IndexedList<char>& l, Letters& s) { l.InsertAfter(0, s('x')); }, -1},
        {"InsertBefore", [](IndexedList<char>& l, Letters& s) { l.InsertBefore(3, s('x')); }, -1},
        {"RemoveAt", [](IndexedList<char>& l, Letters&) { l.RemoveAt(4); }, -1},
        {"Remove", [](IndexedList<char>& l, Letters& s) { l.Remove(s('a')); }, -1},
        {"RemoveIf",
         [](IndexedList<char>& l, Letters&) { l.RemoveIf([](char* item) { return *item == 'e'; }); }, -1},
        {"Clear", [](IndexedList<char>& l, Letters&) { l.Clear(); }, -1},
        {"Swap", [](IndexedList<char>& l, Letters&) { l.Swap(2, 2); }, 2},
        {"IndexOf", [](IndexedList<char>& l, Letters& s) { l.IndexOf(s('a')); }, 2},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        Letters letters;
        IndexedList<char> list;
        Fill(list, letters, "abcde");
        list.Seek(2);
        change.apply(list, letters);
        EXPECT_EQ(list.GetCursorIndex(), change.cursorAfter);
    }
}

TEST(IndexedList, IndexOfAndRemoveAskTheCursorFirst)
{
    Letters letters;
    IndexedList<char> list;
    Fill(list, letters, "aba");
    EXPECT_EQ(list.IndexOf(letters('a')), 0);
    // Both ends hold the same pointer. With the cursor on the second one, the search answers 2
    // instead of the first match, 0.
    list.Seek(2);
    EXPECT_EQ(list.IndexOf(letters('a')), 2);
    // Takes out the item under the cursor, leaving "ab". Removing the first match would have left
    // "ba".
    EXPECT_TRUE(list.Remove(letters('a')));
    ExpectContents(list, "ab");
    EXPECT_TRUE(list.Remove(letters('a')));
    ExpectContents(list, "b");
    EXPECT_FALSE(list.Contains(letters('a')));
    EXPECT_TRUE(list.Contains(letters('b')));
}

TEST(IndexedList, AppendUniqueAddsAnItemOnce)
{
    Letters letters;
    IndexedList<char> list;
    EXPECT_TRUE(list.AppendUnique(letters('a')));
    EXPECT_TRUE(list.AppendUnique(letters('b')));
    // One of the two refused duplicates is under the cursor and the other is not, so both ways of
    // finding it are tried.
    list.Seek(1);
    EXPECT_FALSE(list.AppendUnique(letters('b')));
    EXPECT_FALSE(list.AppendUnique(letters('a')));
    ExpectContents(list, "ab");
}

TEST(IndexedList, SwapExchangesItemsOfValidIndexes)
{
    struct SwapCase
    {
        int first;
        int second;
        bool swapped;
        const char* expected;
    };
    // Equal indexes succeed when valid. If either index is outside, as in 0 and 3, the order stays
    // as it was.
    const SwapCase cases[] = {
        {0, 2, true, "cba"},  {2, 0, true, "cba"},   {1, 1, true, "abc"},
        {0, 3, false, "abc"}, {-1, 1, false, "abc"},
    };
    for (const SwapCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
        Letters letters;
        IndexedList<char> list;
        Fill(list, letters, "abc");
        EXPECT_EQ(list.Swap(c.first, c.second), c.swapped);
        ExpectContents(list, c.expected);
    }
}

// An owned item that counts its destructions; it may hold a list it leaves when destroyed.
struct Owned
{
    explicit Owned(int& deaths, IndexedList<Owned>* home = nullptr) : m_deaths(deaths), m_home(home) {}
    // Virtual because the list deletes through Owned pointers, and a DerivedOwned must run its own
    // destructor too.
    virtual ~Owned()
    {
        ++m_deaths;
        // When the list is being emptied by DeleteAll, this calls back into it in the middle of
        // that work.
        if (m_home != nullptr)
            m_home->Remove(this);
    }
    // A reference to the test's counter, which must therefore be declared before the items and
    // outlive them.
    int& m_deaths;
    IndexedList<Owned>* m_home;
};

struct DerivedOwned final : Owned
{
    DerivedOwned(int& deaths, int& derivedDeaths) : Owned(deaths), m_derivedDeaths(derivedDeaths) {}
    // Runs before the base destructor, so one destroyed DerivedOwned raises both counters by one.
    ~DerivedOwned() override { ++m_derivedDeaths; }
    int& m_derivedDeaths;
};

TEST(IndexedList, ClearKeepsItemsAndDeleteAllDeletesThem)
{
    int deaths = 0;
    int derivedDeaths = 0;
    // Lives on the stack, so Clear may only unlink it; deleting it would be undefined behaviour.
    Owned kept(deaths);
    {
        IndexedList<Owned> list;
        list.Append(&kept);
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(deaths, 0);
    }
    IndexedList<Owned> list;
    list.Append(new Owned(deaths));
    // A null entry is allowed in the list and must be passed over, so four entries give three
    // deaths.
    list.Append(nullptr);
    list.Append(new DerivedOwned(deaths, derivedDeaths));
    // This item removes itself from the list being deleted. DeleteAll must stand that call without
    // deleting an item twice or following a freed node.
    list.Append(new Owned(deaths, &list));
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(derivedDeaths, 1);
}

TEST(IndexedList, DeleteAtDeletesOneItem)
{
    int deaths = 0;
    IndexedList<Owned> list;
    Owned* first = new Owned(deaths);
    list.Append(first);
    list.Append(new Owned(deaths));
    // Index 2 is one past the end, so nothing is deleted and the count below is due to DeleteAt(1)
    // alone.
    EXPECT_FALSE(list.DeleteAt(2));
    EXPECT_TRUE(list.DeleteAt(1));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), first);
    // Deletes the one item left, taking the counter from 1 to 2.
    list.DeleteAllRefs();
    EXPECT_EQ(deaths, 2);
}

TEST(IndexedList, MovingTakesTheNodes)
{
    Letters letters;
    IndexedList<char> source;
    Fill(source, letters, "abc");
    // The list is moved while its cursor is in use, so a cursor left behind in the source would
    // point at a node it no longer has.
    source.Seek(1);
    IndexedList<char> moved(std::move(source));
    ExpectContents(moved, "abc");
    // Reading a moved-from list is intended: it must be a valid empty list.
    ExpectContents(source, "");
    IndexedList<char> target;
    // The target has nodes of its own, which the assignment must replace and not join to the new
    // ones.
    Fill(target, letters, "xy");
    target = std::move(moved);
    ExpectContents(target, "abc");
    ExpectContents(moved, "");
}

struct StepCase
{
    int count;
    int from;
    bool forward;
    int to;
};

TEST(IndexedListIterator, StepsUseMinusOneAndMinusTwoAtTheEnds)
{
    // -1 is the position before the first item and -2 the one after the last. With three items,
    // next from 2 gives -2 and prev from -2 gives 2. An empty list passes straight from one to the
    // other, and a step outwards stays where it is.
    const StepCase cases[] = {
        {0, -1, true, -2}, {0, -2, false, -1}, {3, -1, true, 0}, {3, 1, true, 2},    {3, 2, true, -2},
        {3, -2, false, 2}, {3, 0, false, -1},  {3, 2, false, 1}, {3, -1, false, -1}, {3, -2, true, -2},
    };
    Letters letters;
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.count << " items, from " << c.from << (c.forward ? " next" : " prev"));
        IndexedList<char> list;
        Fill(list, letters, std::string("abc").substr(0, c.count));
        IndexedListIterator<char> iterator(list, c.from);
        if (c.forward)
            ++iterator;
        else
            --iterator;
        EXPECT_EQ(iterator.GetIndex(), c.to);
    }
}

TEST(IndexedListIterator, WalksFromBeginToEndAndReadsNullOutside)
{
    Letters letters;
    IndexedList<char> list;
    EXPECT_TRUE(list.Begin() == list.End());
    Fill(list, letters, "abc");
    std::string walked;
    for (IndexedListIterator<char> it = list.Begin(); it != list.End(); ++it)
        walked += **it;
    EXPECT_EQ(walked, "abc");
    // Reading outside the items gives null instead of failing, so callers must check before using
    // the item.
    EXPECT_EQ(*list.End(), nullptr);
    EXPECT_EQ(*IndexedListIterator<char>(list, -1), nullptr);
}

TEST(IndexedListIterator, AssignCopiesTheIndexAndKeepsTheList)
{
    Letters letters;
    IndexedList<char> first;
    Fill(first, letters, "abc");
    IndexedList<char> second;
    Fill(second, letters, "xyz");
    IndexedListIterator<char> iterator(first, 0);
    // Only the index 2 is taken over. The iterator still reads the first list, hence 'c' and not
    // 'z'.
    iterator = IndexedListIterator<char>(second, 2);
    EXPECT_EQ(iterator.GetIndex(), 2);
    EXPECT_EQ(*iterator, letters('c'));
    // The two iterators belong to different lists and still compare equal, so equality means
    // something only between iterators of one list.
    EXPECT_TRUE(iterator == IndexedListIterator<char>(second, 2));
}

struct FilterCase
{
    const char* items;
    const char* passing;
    const char* forward; // the items visited from begin
};

TEST(FilteredListIterator, SkipsFailingItemsInBothDirections)
{
    const FilterCase cases[] = {
        {"abcde", "bd", "bd"}, {"abcde", "ae", "ae"}, {"abcde", "c", "c"},
        {"abcde", "", ""},     {"", "a", ""},         {"abc", "abc", "abc"},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " passing " << c.passing);
        Letters letters;
        IndexedList<char> list;
        Fill(list, letters, c.items);
        const std::string passing = c.passing;
        // Holds a reference to the string above, which must stay alive as long as the iterators
        // use the filter.
        const auto filter = [&passing](char* item) { return passing.find(*item) != std::string::npos; };

        std::string forward;
        // Begin already skips failing items: for "abcde" passing "bd" it starts at index 1. If
        // nothing passes, it equals End at once.
        FilteredListIterator<char> it = list.Begin(filter);
        for (; it != list.End(); ++it)
            forward += **it;
        EXPECT_EQ(forward, c.forward);
        EXPECT_EQ(it.GetIndex(), -2);

        std::string backward;
        // Steps back from -2 with the same iterator, so both directions are checked against one
        // filter. If nothing passes, the first step goes straight to -1 and the loop body does not
        // run.
        for (--it; it.GetIndex() != -1; --it)
            backward.insert(backward.begin(), **it);
        EXPECT_EQ(backward, c.forward);
    }
}

TEST(FilteredListIterator, AssignKeepsItsOwnFilter)
{
    Letters letters;
    IndexedList<char> list;
    Fill(list, letters, "abcd");
    const auto isVowel = [](char* item) { return *item == 'a'; };
    FilteredListIterator<char> vowels(list, -1, isVowel);
    const FilteredListIterator<char> other(list, 1, nullptr);
    // Index 1 is taken over although its item 'b' fails the filter; assignment does not move on to
    // a passing item.
    vowels = other;
    EXPECT_EQ(vowels.GetIndex(), 1);
    // With its own filter kept, the step skips 'c' and 'd' and ends at -2. A plain step would have
    // stopped at 2.
    ++vowels;
    EXPECT_EQ(vowels.GetIndex(), -2);
}
} // namespace
