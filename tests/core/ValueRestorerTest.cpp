/*
 * Checks how a ValueRestorer changes a float it knows by address, and how its state passes through
 * a stream. One test runs a table of cases, each with three Update calls against a period of 1.
 * The other saves a restorer part-way through its period, compares the bytes, and loads them into
 * a restorer bound to another float, which then has to finish the period.
 */
#include "core/ValueRestorer.h"
#include "core/MemoryStream.h"
#include "core/Stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct UpdateCase
{
    const char* what;
    bool enabled;
    float start;
    // Cases that need fewer steps fill up with 0. Update still runs for those, so a zero step must
    // not add anything.
    float steps[3];
    // The range lies between 0 and this value: 100 allows 0 to 100, while -8 allows -8 to 0.
    float limit;
    float amount;
    float expected;
};

TEST(ValueRestorer, AddsOncePerPeriodAndKeepsTheValueWithinItsLimit)
{
    const UpdateCase cases[] = {
        {"not yet a period", true, 10.0f, {0.4f, 0.5f, 0.0f}, 100.0f, 5.0f, 10.0f},
        {"one period", true, 10.0f, {0.4f, 0.6f, 0.0f}, 100.0f, 5.0f, 15.0f},
        {"the time restarts after a period", true, 10.0f, {1.0f, 0.9f, 0.0f}, 100.0f, 5.0f, 15.0f},
        {"a long step still adds once", true, 10.0f, {5.0f, 0.0f, 0.0f}, 100.0f, 5.0f, 15.0f},
        {"clamped to the limit", true, 98.0f, {1.0f, 0.0f, 0.0f}, 100.0f, 5.0f, 100.0f},
        {"clamped to 0", true, 2.0f, {1.0f, 0.0f, 0.0f}, 100.0f, -5.0f, 0.0f},
        {"out of range without a period", true, 120.0f, {0.1f, 0.0f, 0.0f}, 100.0f, 5.0f, 100.0f},
        {"a negative limit is the lower bound", true, -10.0f, {1.0f, 0.0f, 0.0f}, -8.0f, 1.0f, -8.0f},
        {"above 0 with a negative limit", true, 3.0f, {0.1f, 0.0f, 0.0f}, -8.0f, 1.0f, 0.0f},
        {"disabled does nothing", false, 120.0f, {5.0f, 0.0f, 0.0f}, 100.0f, 5.0f, 120.0f},
    };
    for (const UpdateCase& c : cases)
    {
        float value = c.start;
        ValueRestorer restorer(&value, 1.0f, c.enabled);
        for (const float step : c.steps)
            restorer.Update(step, c.limit, c.amount);
        EXPECT_FLOAT_EQ(value, c.expected) << c.what;
    }
}

TEST(ValueRestorer, OneRoutineSavesAndLoadsItsThreeFields)
{
    float value = 0.0f;
    ValueRestorer source(&value, 2.5f, true);
    // 0.5 is short of the 2.5 period, so nothing is added yet and the record has a part-elapsed
    // time to carry.
    source.Update(0.5f, 100.0f, 1.0f);
    MemoryStream stream(0);
    StreamTransfer out(static_cast<StreamOut&>(stream));
    ASSERT_TRUE(source.Transfer(out));
    // Three little-endian fields of 4 bytes: 2.5f is 0x40200000, the enabled flag is 1, and the
    // elapsed 0.5f is 0x3F000000.
    const std::vector<unsigned char> expected{0, 0, 0x20, 0x40, 1, 0, 0, 0, 0, 0, 0, 0x3F};
    std::vector<unsigned char> bytes(12);
    ASSERT_EQ(stream.Size(), 12);
    stream.Read(bytes.data(), 12);
    EXPECT_EQ(bytes, expected);

    // Loaded into a disabled restorer with another period, it continues where the source was.
    float other = 0.0f;
    ValueRestorer target(&other, 9.0f, false);
    MemoryStream in(0);
    in.Write(bytes.data(), 12);
    StreamTransfer load(static_cast<StreamIn&>(in));
    ASSERT_TRUE(target.Transfer(load));
    EXPECT_TRUE(target.IsEnabled());
    // The loaded 0.5 plus 2.0 just reaches the loaded period of 2.5. With the target's own period
    // of 9, or with the elapsed time lost, the value would stay 0.
    target.Update(2.0f, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(other, 1.0f);

    // A record cut short fails and leaves the fields it could not read.
    ValueRestorer cut(&other, 9.0f, false);
    MemoryStream shortStream(0);
    // Six bytes hold the period and only half of the flag, so the flag keeps its false.
    shortStream.Write(bytes.data(), 6);
    StreamTransfer loadShort(static_cast<StreamIn&>(shortStream));
    EXPECT_FALSE(cut.Transfer(loadShort));
    EXPECT_FALSE(cut.IsEnabled());
}
} // namespace
