/*
 * Covers two aids for typing console lines: the history of earlier lines and the completion of
 * command names. The history tests use a ConsoleHistory alone, while the completion tests go
 * through a Console with three registered commands. The completer keeps its matches and position
 * between calls, so a test has to invalidate it before a new prefix counts.
 */
#include "core/Console.h"

#include "core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(ConsoleHistory, BrowsingStopsAtBothEnds)
{
    ConsoleHistory history;
    EXPECT_EQ(history.Older(), "");
    EXPECT_EQ(history.Newer(), "");
    // An empty line is not stored; Add returns the number of lines held afterwards.
    EXPECT_EQ(history.Add(String("")), 0);
    EXPECT_EQ(history.Add(String("a")), 1);
    EXPECT_EQ(history.Add(String("b")), 2);
    EXPECT_EQ(history.Older(), "b");
    EXPECT_EQ(history.Older(), "a");
    EXPECT_EQ(history.Older(), "a");
    EXPECT_EQ(history.Newer(), "b");
    EXPECT_EQ(history.Newer(), "b");

    // A new line, or a reset, starts browsing from the newest line again.
    history.Older();
    history.Add(String("c"));
    EXPECT_EQ(history.Older(), "c");
    history.ResetPosition();
    EXPECT_EQ(history.Older(), "c");
}

TEST(ConsoleHistory, KeepsTheNewest256Lines)
{
    ConsoleHistory history;
    for (int i = 0; i < 300; ++i)
        history.Add(String(std::to_string(i).c_str()));
    EXPECT_EQ(history.GetCount(), 256);
    EXPECT_EQ(history.Older(), "299");
    String oldest;
    for (int i = 0; i < 300; ++i)
        oldest = history.Older();
    EXPECT_EQ(oldest, "44");
}

class ConsoleCompletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        console.SetWindow(&window);
        for (const char* name : {"gr_a", "gr_b", "g_x"})
            console.RegisterCommand(name, Nothing, ConsoleArgList());
    }

    std::string Complete(const char* prefix, int list = 0, bool backward = false)
    {
        String out;
        // The std::string is built before the local "out" is destroyed, so the result does not
        // depend on it.
        return console.GetCompleter().Complete(out, String(prefix), &console, list, backward).c_str();
    }

    ConsoleRecorder window;
    Console console;
};

TEST_F(ConsoleCompletion, CyclesThroughMatchesUntilInvalidated)
{
    EXPECT_EQ(Complete("gr"), "gr_a ");
    EXPECT_EQ(Complete("gr"), "gr_b ");
    EXPECT_EQ(Complete("gr"), "gr_a ");
    // Until invalidated the matches of the first prefix stay.
    EXPECT_EQ(Complete("g_"), "gr_b ");
    console.GetCompleter().Invalidate();
    EXPECT_EQ(Complete("g_"), "g_x ");
    EXPECT_TRUE(window.lines.empty());
}

TEST_F(ConsoleCompletion, CyclesBackwardFromTheLastMatch)
{
    console.RegisterCommand("gr_c", Nothing, ConsoleArgList());
    EXPECT_EQ(Complete("gr", 0, true), "gr_c ");
    EXPECT_EQ(Complete("gr", 0, true), "gr_b ");
    // Both directions share one position: after "gr_b" a forward step gives "gr_c", and stepping
    // back from "gr_a" wraps to "gr_c" again.
    EXPECT_EQ(Complete("gr"), "gr_c ");
    EXPECT_EQ(Complete("gr", 0, true), "gr_b ");
    EXPECT_EQ(Complete("gr", 0, true), "gr_a ");
    EXPECT_EQ(Complete("gr", 0, true), "gr_c ");
}

TEST_F(ConsoleCompletion, PrefixIsTrimmedAndLowerCased)
{
    EXPECT_EQ(Complete("  G_X "), "g_x ");
    console.GetCompleter().Invalidate();
    // Without a match the prefix comes back unchanged, with no blank added.
    EXPECT_EQ(Complete("zz"), "zz");
}

TEST_F(ConsoleCompletion, ListingPrintsTheMatchesAndKeepsThePrefix)
{
    EXPECT_EQ(Complete("gr", 1), "gr");
    EXPECT_EQ(window.TakeLines(), (std::vector<std::string>{"</color:1 1 .1/>Command list:", "@tab@gr_a",
                                                            "@tab@gr_b", "2 command(s)||"}));
    // One match completes even when a list is asked for.
    console.GetCompleter().Invalidate();
    EXPECT_EQ(Complete("g_", 1), "g_x ");
    EXPECT_TRUE(window.lines.empty());
}
} // namespace
