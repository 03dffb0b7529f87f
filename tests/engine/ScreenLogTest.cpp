/*
 * Checks the on-screen message list by drawing it into a vector instead of onto a screen. DrawOnce
 * passes Draw a callback that records the text calls, so a test can compare positions, strings and
 * colours in call order. Drawing also uses up the lifetimes of the lines, so the number of
 * DrawOnce calls matters to the outcome.
 */
#include "engine/ScreenLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Drawn
{
    int32_t x;
    int32_t y;
    std::string text;
    uint32_t color;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> DrawOnce(ScreenLog& log)
{
    std::vector<Drawn> drawn;
    log.Draw(
        [&](int32_t x, int32_t y, const char* text, uint32_t color) {
            drawn.push_back({x, y, text, color});
        });
    return drawn;
}

TEST(ScreenLogTest, DrawsOldestFirstWithShadowsUntilLinesExpire)
{
    ScreenLog log;
    EXPECT_TRUE(DrawOnce(log).empty());

    log.SetLifetime(0);
    log.AddLine("gone", 0xFF00FF00);
    log.SetLifetime(1);
    log.AddLine("first", 0xFFFF0000);
    log.AddLine("second", 0xFF0000FF);
    // A line is drawn twice, first as a shadow in colour 0 one pixel right and down, then in its
    // own colour; the next line sits 17 lower, 5 + 17 = 22.
    const std::vector<Drawn> expected = {
        {6, 6, "first", 0}, {5, 5, "first", 0xFFFF0000}, {6, 23, "second", 0}, {5, 22, "second", 0xFF0000FF}};
    EXPECT_EQ(DrawOnce(log), expected);
    // With the draw above this makes 100 draws, after which lines of lifetime 1 must be gone.
    for (int frame = 1; frame < 100; ++frame)
        DrawOnce(log);
    EXPECT_TRUE(DrawOnce(log).empty());
}

TEST(ScreenLogTest, AnExpiredNewestLineHidesTheRing)
{
    ScreenLog log;
    log.AddLine("older", 0xFFFFFFFF);
    log.SetLifetime(0);
    log.AddLine("newest", 0xFFFFFFFF);
    EXPECT_TRUE(DrawOnce(log).empty());
}

TEST(ScreenLogTest, ClearAndCapacityHideEveryLine)
{
    ScreenLog log;
    log.AddLine("a", 1);
    log.Clear();
    EXPECT_TRUE(DrawOnce(log).empty());

    log.AddLine("b", 1);
    log.SetCapacity(3);
    EXPECT_TRUE(DrawOnce(log).empty());

    // The ring keeps the newest lines once it is full; a capacity of 0 still holds one line.
    for (const char* text : {"1", "2", "3", "4"})
        log.AddLine(text, 1);
    const std::vector<Drawn> drawn = DrawOnce(log);
    // Three kept lines give two entries each; odd indices are the texts, even ones their shadows.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[1].text, "2");
    EXPECT_EQ(drawn[5].text, "4");

    log.SetCapacity(0);
    log.AddLine("only", 1);
    EXPECT_EQ(DrawOnce(log).size(), 2u);
}

TEST(ScreenLogTest, LongTextsAreCut)
{
    ScreenLog log;
    log.AddLine(std::string(400, 'x').c_str(), 1);
    log.AddLine(nullptr, 1);
    const std::vector<Drawn> drawn = DrawOnce(log);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].text.size(), 255u);
    EXPECT_EQ(drawn[2].text, "");
}
} // namespace
