// The saved records of the tasks and strategies: their sizes, extreme values coming back byte for byte, the
// running task by its id, damaged records.
#include "ai/AIFixture.h"
#include "ai/AttackStrategies.h"
#include "ai/CommandSamples.h"
#include "ai/EscortStrategy.h"
#include "ai/StandMovePatrol.h"
#include "ai/WingmanStrategies.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
std::vector<unsigned char> RecordOf(Task& task)
{
    MemoryStream out(0);
    EXPECT_TRUE(task.SaveState(out));
    return Drain(out);
}

// The record loaded into a fresh object of the class, its references bound, and saved again.
std::vector<unsigned char> Resaved(const std::function<std::unique_ptr<Task>()>& make,
                                   const std::vector<unsigned char>& record, bool& loaded)
{
    ObjectLinkResolver resolver;
    std::unique_ptr<Task> copy = make();
    MemoryStream in = StreamOf(record);
    loaded = copy->LoadState(in);
    resolver.ResolveAll();
    return RecordOf(*copy);
}

void PutWord(std::vector<unsigned char>& record, size_t offset, uint32_t word)
{
    const std::vector<unsigned char> bytes = WordBytes({word});
    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

const std::vector<unsigned char> kSeparator = WordBytes({0x0ABCDEF0});

template <class Kind> std::unique_ptr<Task> Fresh()
{
    return std::make_unique<Kind>();
}

using KeptWords = std::vector<std::pair<size_t, int64_t>>;

// The words of a DestroyTarget record at base that must name something: the targets' ids (none)
// and the running tasks' ids (none), and the big-ship run's mode (the approach).
KeptWords DestroyTargetWords(size_t base, KeptWords kept = {})
{
    for (const auto& [offset, value] : KeptWords{{4, 0},
                                                 {8, -1},
                                                 {20, 0},
                                                 {48, 0},
                                                 {80, 0},
                                                 {132, 0},
                                                 {136, -1},
                                                 {144, 0},
                                                 {352, 0},
                                                 {504, 0},
                                                 {512, 0},
                                                 {516, -1}})
        kept.emplace_back(base + offset, value);
    return kept;
}

using TaskRecordsTest = AIFixture;

// Every word after the separator (and the separators of nested records) takes an extreme value (the largest
// and lowest floats, infinities, a NaN, the smallest denormal, the lowest int) except the words that must
// name something: the running task's id, the point count and index of a route, the target's id, and Move's
// helper lines, which are written as lines never set.
TEST_F(TaskRecordsTest, RecordsHoldTheirSizesAndExtremeValuesComeBackByteForByte)
{
    const uint32_t extremes[] = {0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000,
                                 0x7FC00000, 0x00000001, 0x80000000};
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<Task>()> make;
        size_t size;
        // Offsets of words kept, and their values (a missing value keeps the fresh record's).
        KeptWords kept;
        // The record ends with the two helper lines, written as lines never set.
        bool helperLines = false;
    } records[] = {
        {"AvoidCollision", Fresh<AvoidCollision>, 60, {}},
        {"ComeTo", Fresh<ComeTo>, 116, {}},
        {"ApproachingShip", Fresh<ApproachingShip>, 128, {{120, 0}}},
        {"UnderAttack", Fresh<UnderAttack>, 24, {}},
        {"RetreatingFromShip", Fresh<RetreatingFromShip>, 140, {}},
        {"MissileResponse", Fresh<MissileResponse>, 132, {}},
        {"KeepLevel", Fresh<KeepLevel>, 8, {}},
        {"FollowLeader", Fresh<FollowLeader>, 12, {}},
        {"Chase", Fresh<Chase>, 28, {{4, 0}}},
        {"Attack", Fresh<Attack>, 32, {{4, 0}}},
        {"FalseAttack", Fresh<FalseAttack>, 32, {{4, 0}}},
        {"Bombardment", Fresh<Bombardment>, 8, {{4, 0}}},
        {"DestroyAnythingWithBigShip", Fresh<DestroyAnythingWithBigShip>, 80, {{4, 0}, {8, -1}}},
        {"DestroyFighterWithFighter",
         Fresh<DestroyFighterWithFighter>,
         128,
         {{8, 0}, {36, 0}, {68, 0}, {120, 0}, {124, -1}}},
        {"DestroyBigShipWithFighter", Fresh<DestroyBigShipWithFighter>, 368, {{4, 0}, {212, 0}, {364, 0}}},
        {"DestroyTarget", Fresh<DestroyTarget>, 588, DestroyTargetWords(0)},
        {"Destruction", Fresh<Destruction>, 656, DestroyTargetWords(4, {{592, 0}}), true},
        {"LongRangeAttack", Fresh<LongRangeAttack>, 192, {{4, -1}, {128, 0}}, true},
        // The escort place's id stays 0: a loaded one raises the id counter of the whole program.
        {"Escort", Fresh<Escort>, 736, DestroyTargetWords(12, {{4, -1}, {668, 0}, {672, 0}}), true},
        {"ActLikeMe", Fresh<ActLikeMe>, 632, DestroyTargetWords(32, {{4, -1}})},
        {"Defend", Fresh<Defend>, 632, DestroyTargetWords(40, {{628, -1}})},
        {"Stand", Fresh<Stand>, 768, DestroyTargetWords(8, {{764, 137}})},
        {"Move", Fresh<Move>, 792, DestroyTargetWords(144, {{4, 131}}), true},
        {"Patrol", Fresh<Patrol>, 868, DestroyTargetWords(148, {{4, 137}, {8, 0}})},
    };
    for (const auto& entry : records)
    {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<Task> fresh = entry.make();
        const std::vector<unsigned char> record = RecordOf(*fresh);
        ASSERT_EQ(record.size(), entry.size);
        bool loaded = false;
        EXPECT_EQ(Resaved(entry.make, record, loaded), record);
        EXPECT_TRUE(loaded);

        std::vector<unsigned char> extreme = record;
        const size_t end = entry.size - (entry.helperLines ? 60 : 0);
        for (size_t offset = 4, i = 0; offset < end; offset += 4)
        {
            // The nested records' separators stay.
            if (!std::equal(kSeparator.begin(), kSeparator.end(),
                            record.begin() + static_cast<std::ptrdiff_t>(offset)))
                PutWord(extreme, offset, extremes[i++ % std::size(extremes)]);
        }
        for (const auto& [offset, value] : entry.kept)
            PutWord(extreme, offset, static_cast<uint32_t>(value));
        EXPECT_EQ(Resaved(entry.make, extreme, loaded), extreme);
        EXPECT_TRUE(loaded);
    }
}

// Stand, Move and Patrol map their running task's id to their members, anything else to none.
TEST_F(TaskRecordsTest, TheRunningTaskComesBackByItsIdAndRoutesNeedTheirBytes)
{
    const struct
    {
        std::function<std::unique_ptr<Task>()> make;
        size_t offset;
        std::vector<std::pair<uint32_t, const char*>> names;
    } strategies[] = {
        {Fresh<Stand>,
         764,
         {{122, "Stand\\KeepLevel"},
          {123, "Stand\\UnderAttack\\IS_OVER"},
          {137, "Stand\\MissileResponse\\ComeTo"},
          {127, "Stand\\DestroyTarget\\no subtask selected\\IS_OVER"},
          {132, "Stand\\no_sub_task_defined"},
          {0xFFFFFFFF, "Stand\\no_sub_task_defined"}}},
        {Fresh<Move>,
         4,
         {{131, "Move\\ComeTo"},
          {127, "Move\\DestroyTarget\\no subtask selected"},
          {122, "Move\\no_sub_task_defined"}}},
        {Fresh<Patrol>,
         4,
         {{131, "Patrol\\ComeTo"},
          {137, "Patrol\\MissileResponse\\ComeTo"},
          {127, "Patrol\\DestroyTarget\\no subtask selected"},
          {122, "Patrol"},
          {0xFFFFFFFF, "Patrol"}}},
    };
    for (const auto& strategy : strategies)
    {
        const std::vector<unsigned char> record = RecordOf(*strategy.make());
        for (const auto& [id, name] : strategy.names)
        {
            std::vector<unsigned char> bytes = record;
            PutWord(bytes, strategy.offset, id);
            std::unique_ptr<Task> copy = strategy.make();
            MemoryStream in = StreamOf(bytes);
            EXPECT_TRUE(copy->LoadState(in)) << name;
            EXPECT_STREQ(copy->GetName().c_str(), name);
        }
    }

    // A route of two points: 12 bytes each after the count.
    Patrol patrol;
    std::vector<unsigned char> route = RecordOf(patrol);
    const std::vector<unsigned char> points = WordBytes({2, 0, 0, 0x43C80000, 0, 0, 0x44480000});
    route.erase(route.begin() + 8, route.begin() + 12);
    route.insert(route.begin() + 8, points.begin(), points.end());
    ASSERT_EQ(route.size(), 892u);
    bool loaded = false;
    EXPECT_EQ(Resaved(Fresh<Patrol>, route, loaded), route);
    EXPECT_TRUE(loaded);
    // A count the bytes left cannot hold, a negative one and an index off the route fail the load.
    for (const auto& [offset, word] : std::initializer_list<std::pair<size_t, uint32_t>>{
             {8, 25}, {8, 0xFFFFFFFF}, {8, 0x7FFFFFFF}, {36, 2}, {36, 0xFFFFFFFF}})
    {
        std::vector<unsigned char> bytes = route;
        PutWord(bytes, offset, word);
        Patrol copy;
        MemoryStream in = StreamOf(bytes);
        EXPECT_FALSE(copy.LoadState(in)) << offset << " " << word;
    }
    // Every shorter record fails without reading outside it.
    for (size_t length = 0; length < route.size(); length += 7)
    {
        Patrol copy;
        MemoryStream in = StreamOf(
            std::vector<unsigned char>(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_FALSE(copy.LoadState(in)) << length;
    }
}
} // namespace
