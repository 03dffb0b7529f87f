/*
 * Checks how mission results are recorded, saved and loaded. Save and Load are tested against each
 * other through memory streams: a filled record must give the same bytes again after a round trip,
 * and a record that is cut or patched must be refused. RecordStart and RecordEnd are called in
 * mission order, and the pilots' gains are then read from the two points maps they fill. The
 * failure tests also compare the whole captured log, so an extra or missing error line fails them
 * as well.
 */
#include "game/MissionResults.h"

#include "core/LogCapture.h"
#include "core/StreamBytes.h"

#include <gtest/gtest.h>

#include <limits>

#include <climits>

namespace
{
// Takes count bytes, then refuses every write.
class ShortStream final : public StreamOut
{
public:
    explicit ShortStream(unsigned room) : m_room(room) {}
    bool Write(const void*, unsigned count) override
    {
        // A write is all or nothing. Comparing before subtracting keeps the unsigned room from
        // wrapping round.
        if (count > m_room)
            return false;
        m_room -= count;
        return true;
    }

private:
    unsigned m_room;
};

std::vector<unsigned char> Saved(const MissionResults& results)
{
    MemoryStream out(0);
    // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(results.Save(out));
    return Drain(out);
}

TEST(MissionResultsTest, TheRecordComesBackByteForByteWithExtremeValues)
{
    MissionResults empty;
    // With both maps empty the record is the 72-byte info block and two 4-byte counts: 72 + 4 + 4
    // = 80.
    EXPECT_EQ(Saved(empty).size(), 80u);

    MissionResults results;
    int32_t next = INT32_MIN;
    for (int32_t* value :
         {&results.m_info.moneyAtStart, &results.m_info.exitCode, &results.m_info.pirateCount[2]})
        *value = next++;
    results.m_info.moneyAtEnd = INT32_MAX;
    results.end_pilots_points_info["\xC8\xE2\xE0\xED Hero"] = 12.25f;
    results.end_pilots_points_info[""] = -1.0f;
    results.start_pilots_points_info["Wing"] = 3.5f;
    const std::vector<unsigned char> bytes = Saved(results);

    MemoryStream in = StreamOf(bytes);
    MissionResults loaded;
    // Load must replace the maps, not add to them: if this entry survived, the byte and map
    // comparisons below would fail.
    loaded.start_pilots_points_info["stale"] = 1.0f;
    ASSERT_TRUE(loaded.Load(in));
    // Saving again also covers the info fields that have no check of their own here.
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.m_info.moneyAtStart, INT32_MIN);
    EXPECT_EQ(loaded.m_info.pirateCount[2], INT32_MIN + 2);
    EXPECT_EQ(loaded.m_info.moneyAtEnd, INT32_MAX);
    EXPECT_EQ(loaded.start_pilots_points_info, results.start_pilots_points_info);
    EXPECT_EQ(loaded.end_pilots_points_info, results.end_pilots_points_info);
}

TEST(MissionResultsTest, StartAndEndBracketAMission)
{
    MissionResults results;
    results.m_info.stockIncome = 50;
    results.m_info.pirateCount[1] = 2;
    // A start clears the counters of the mission before.
    results.RecordStart(1000, {{"Hero", 10.7f}});
    EXPECT_EQ(results.m_info.stockIncome, 0);
    EXPECT_EQ(results.m_info.pirateCount[1], 0);
    EXPECT_EQ(results.m_info.moneyAtStart, 1000);
    results.RecordEnd(1500, 4, 3, true, {{"Hero", 12.2f}, {"Hired", 5.9f}});
    // Each side is cut before subtracting: 12.2 gives 12, 10.7 gives 10, so the gain is 2, where
    // cutting the difference of 1.5 would give 1. Hired has no start entry, which counts as 0, so
    // 5.9 gives 5.
    EXPECT_EQ(results.GetPilotPointsGain("Hero"), 2);
    EXPECT_EQ(results.GetPilotPointsGain("Hired"), 5);
    EXPECT_EQ(results.GetPilotPointsGain("Nobody"), 0);
    EXPECT_EQ(results.m_info.missionEnded, 1);
    EXPECT_EQ(results.m_info.exitCode, 4);
    EXPECT_EQ(results.m_info.hasNextMission, 1);
    EXPECT_EQ(results.m_info.moneyAtEnd, 1500);

    // The next mission's start keeps the end's values; the highest level only grows.
    results.RecordStart(1500, {});
    EXPECT_EQ(results.m_info.exitCode, 4);
    results.RecordEnd(900, 0, 2, false, {});
    EXPECT_EQ(results.m_info.highestMissionLevel, 3);
    EXPECT_EQ(results.m_info.hasNextMission, 0);
}

// Points come from saves as any float: each side is cut to an integer within the int range (NaN
// counts 0) and the gain stays within the int range.
TEST(MissionResultsTest, AnyPointsGiveAGainWithinTheIntRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Cutting goes towards zero: -2.5 and 2.5 become -2 and 2, a gain of 4 and not 5. Two sides of
    // -3e9 both stop at the int minimum, so their gain is 0. From -inf to inf the difference
    // exceeds an int and stays at INT32_MAX.
    const struct
    {
        float start;
        float end;
        int32_t gain;
    } kCases[] = {
        {0.0f, 5.31678e13f, INT32_MAX},
        {5.31678e13f, 0.0f, -INT32_MAX - 1},
        {-inf, inf, INT32_MAX},
        {nan, 7.5f, 7},
        {3.0f, nan, -3},
        {-2.5f, 2.5f, 4},
        {-3e9f, -3e9f, 0},
    };
    for (const auto& c : kCases)
    {
        MissionResults results;
        results.start_pilots_points_info["Hero"] = c.start;
        results.end_pilots_points_info["Hero"] = c.end;
        EXPECT_EQ(results.GetPilotPointsGain("Hero"), c.gain) << c.start << " " << c.end;
    }
}

class MissionResultsLogTest : public LogCaptureTest
{
};

TEST_F(MissionResultsLogTest, AFailedWriteFailsTheSave)
{
    MissionResults results;
    results.end_pilots_points_info["Hero"] = 1.0f;
    results.start_pilots_points_info["Hero"] = 1.0f;
    // Each room ends in a different part: 71 is one byte short of the info block, 80 runs out
    // inside the end map's entry, and 90 inside the start map, which is written last.
    for (const unsigned room : {71u, 80u, 90u})
    {
        ShortStream out(room);
        EXPECT_FALSE(results.Save(out)) << room;
    }
    // The log gathers all three saves, one line each, so a save stops at its first failed part.
    EXPECT_EQ(LoggedText(),
              "(ERROR) Ошибка сохранения AftermathInfo!\n"
              "(ERROR) Ошибка сохранения информации о пилотах end_pilots_points_info AftermathInfo!\n"
              "(ERROR) Ошибка сохранения информации о пилотах start_pilots_points_info AftermathInfo!\n");
}

TEST_F(MissionResultsLogTest, LoadingStopsAtTheFirstBadField)
{
    MissionResults full;
    full.end_pilots_points_info["Hero"] = 1.0f;
    const std::vector<unsigned char> good = Saved(full);
    // Patches a copy of the good record, then cuts it to keep bytes. The patch must fit inside the
    // record, as the copy doesn't grow it.
    const auto with = [&good](size_t at, std::vector<unsigned char> patch, size_t keep)
    {
        std::vector<unsigned char> bytes = good;
        std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        bytes.resize(keep);
        return bytes;
    };
    // The end map's count is at offset 72 and its first name's length at 76. The patches are
    // little-endian: a count of -1, a count of 65536 and a name length of 16, more than the bytes
    // that follow it.
    const std::vector<std::vector<unsigned char>> files = {
        with(0, {}, 40),                                 // block cut short
        with(72, {0xFF, 0xFF, 0xFF, 0xFF}, good.size()), // negative count
        with(72, {0x00, 0x00, 0x01, 0x00}, good.size()), // count beyond the bytes left
        with(76, {0x10, 0x00, 0x00, 0x00}, good.size()), // name longer than the rest
        with(0, {}, good.size() - 6),                    // entry cut short
        with(0, {}, good.size() - 2),                    // second count cut short
    };
    for (const auto& bytes : files)
    {
        MemoryStream in = StreamOf(bytes);
        MissionResults results;
        EXPECT_FALSE(results.Load(in));
    }
    // One line per file, in the order above: the info block once, the end map four times, the
    // start map once.
    EXPECT_EQ(LoggedText(),
              "(ERROR) Ошибка загрузки AftermathInfoStruct!\n"
              "(ERROR) Ошибка загрузки информации о пилотах end_pilots_points_info AftermathInfo!\n"
              "(ERROR) Ошибка загрузки информации о пилотах end_pilots_points_info AftermathInfo!\n"
              "(ERROR) Ошибка загрузки информации о пилотах end_pilots_points_info AftermathInfo!\n"
              "(ERROR) Ошибка загрузки информации о пилотах end_pilots_points_info AftermathInfo!\n"
              "(ERROR) Ошибка загрузки информации о пилотах start_pilots_points_info AftermathInfo!\n");
}
} // namespace
