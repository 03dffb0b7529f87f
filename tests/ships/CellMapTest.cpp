// The grid's table of filled cells, against a plain map under long runs of
// insertions and removals.

#include "core/CellMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace
{
// Every key the run may use answers as the map does, and the table lists exactly the map's cells.
void ExpectSameCells(const CellMap<int>& cells, const std::map<uint64_t, int>& expected,
                     const std::vector<uint64_t>& keys)
{
    ASSERT_EQ(cells.Size(), expected.size());
    for (const uint64_t key : keys)
    {
        const int* value = cells.Find(key);
        const auto found = expected.find(key);
        ASSERT_EQ(value != nullptr, found != expected.end()) << key;
        if (value != nullptr)
        {
            ASSERT_EQ(*value, found->second) << key;
        }
    }
    std::map<uint64_t, int> listed;
    cells.ForEach([&listed](uint64_t key, int value) { EXPECT_TRUE(listed.emplace(key, value).second); });
    EXPECT_EQ(listed, expected);
}

TEST(CellMap, AnswersAsAPlainMapThroughGrowthAndRemovals)
{
    // Keys as the grid makes them (a block of neighbouring cells, whose hashes cluster) and keys
    // spread over all 64 bits; enough of them that the table grows twice and its runs wrap round.
    std::vector<uint64_t> blockKeys;
    for (uint64_t x = 0; x < 16; ++x)
        for (uint64_t y = 0; y < 16; ++y)
            for (uint64_t z = 0; z < 12; ++z)
                blockKeys.push_back(x | (y << 21) | (z << 42));
    std::mt19937_64 random(7);
    std::vector<uint64_t> spreadKeys;
    for (int i = 0; i < 3000; ++i)
        spreadKeys.push_back(random() >> 1);
    for (const std::vector<uint64_t>* keys : {&blockKeys, &spreadKeys})
    {
        CellMap<int> cells;
        std::map<uint64_t, int> expected;
        // Fill most keys, then mix removals and insertions with removals the likelier.
        for (int step = 0; step < 20000; ++step)
        {
            const uint64_t key = (*keys)[random() % keys->size()];
            const bool removing = step < 6000 ? random() % 5 == 0 : random() % 5 < 3;
            if (removing)
            {
                cells.Erase(key);
                expected.erase(key);
            }
            else
            {
                cells.Get(key) = step + 1;
                expected[key] = step + 1;
            }
            if (step % 500 == 0)
                ExpectSameCells(cells, expected, *keys);
        }
        ExpectSameCells(cells, expected, *keys);
        for (const uint64_t key : *keys)
            cells.Erase(key);
        EXPECT_TRUE(cells.Empty());
        cells.Get((*keys)[0]) = 5;
        expected = {{(*keys)[0], 5}};
        ExpectSameCells(cells, expected, *keys);
        cells.Clear();
        ExpectSameCells(cells, {}, *keys);
    }
}

TEST(CellMap, ASlotKeepsTheRoomOfTheCellThatLeftIt)
{
    // The grid empties a cell's list before giving the cell back; the list keeps its room.
    CellMap<std::vector<int>> cells;
    std::vector<int>& first = cells.Get(1);
    first.assign(100, 1);
    first.clear();
    cells.Erase(1);
    EXPECT_EQ(cells.Find(1), nullptr);
    const std::vector<int>& again = cells.Get(1);
    EXPECT_TRUE(again.empty());
    EXPECT_GE(again.capacity(), 100u);
}
} // namespace
