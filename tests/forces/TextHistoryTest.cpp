// The player's message history: the separators between lines, the limit that drops the oldest
// entries, the rich text that mirrors it, and its record with bad input.
#include "forces/TextHistory.h"
#include "core/MemoryStream.h"
#include "gui/GUIAdvText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

std::string Entries(const TextHistory& history)
{
    std::string text;
    for (int32_t i = 0; i < history.GetCount(); ++i)
        text += std::string(i == 0 ? "" : " ") + history.GetLine(i).c_str();
    return text;
}

// The first run of every line the text holds, joined by "/".
std::string Shown(GUIAdvText& view)
{
    std::string text;
    const TextLayout& layout = view.GetLayout();
    for (int32_t i = 0; i < layout.GetLineCount(); ++i)
    {
        const TextLine& line = layout.GetLine(i);
        text += std::string(i == 0 ? "" : "/") + (line.runs.empty() ? "" : line.runs[0]->text.c_str());
    }
    return text;
}

Bytes Saved(TextHistory& history)
{
    MemoryStream stream(0);
    EXPECT_TRUE(history.Save(stream));
    Bytes bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

bool LoadFrom(TextHistory& history, const Bytes& bytes)
{
    MemoryStream stream(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return history.Load(stream);
}

void PutInt(Bytes& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The limit's record: has-default flag, value, default.
constexpr size_t kCountOffset = 12;

TEST(TextHistoryTest, LinesArePartedAndTheOldestEntriesGoBeyondTheLimit)
{
    struct Case
    {
        int32_t limit;
        std::vector<std::string> after; // the entries after each of L1, L2, L3
    };
    const Case cases[] = {
        {3, {"L1", "L1 | L2", "L2 | L3"}},
        {4, {"L1", "L1 | L2", "| L2 | L3"}},
        {1, {"L1", "L2", "L3"}},
        {0, {"L1", "L1 | L2", "L1 | L2 | L3"}},
        {-1, {"L1", "L1 | L2", "L1 | L2 | L3"}},
    };
    for (const Case& c : cases)
    {
        TextHistory history(c.limit);
        for (size_t i = 0; i < c.after.size(); ++i)
        {
            history.AddLine(String(("L" + std::to_string(i + 1)).c_str()));
            EXPECT_EQ(Entries(history), c.after[i]) << "limit " << c.limit << " line " << i + 1;
        }
    }
}

TEST(TextHistoryTest, AnAttachedTextMirrorsTheLinesAndShowsTheHistoryWhenAttached)
{
    TextHistory history(3);
    history.AddLine(String("L1"));
    GUIAdvText view(String("txtGameLog"));
    view.AddText(String("stale"));

    history.Attach(&view);
    EXPECT_EQ(history.GetView(), &view);
    EXPECT_EQ(Shown(view), "L1");

    history.AddLine(String("L2"));
    history.AddLine(String("L3"));
    // The view keeps what it was given; the history alone drops the oldest entries.
    EXPECT_EQ(Shown(view), "L1//L2//L3");
    EXPECT_EQ(Entries(history), "L2 | L3");

    // Attaching the same view again does not refill it.
    view.AddText(String("own"));
    history.Attach(&view);
    EXPECT_EQ(Shown(view), "L1//L2//L3/own");

    // A detached view hears nothing more; attaching another shows the kept entries.
    history.Attach(nullptr);
    history.AddLine(String("L4"));
    EXPECT_EQ(Shown(view), "L1//L2//L3/own");
    GUIAdvText other(String("other"));
    history.Attach(&other);
    EXPECT_EQ(Shown(other), "L3//L4");

    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
    history.AddLine(String("L5"));
    EXPECT_EQ(Entries(history), "L5");
    history.Attach(nullptr);
}

TEST(TextHistoryTest, TheRecordRoundTripsByteForByte)
{
    TextHistory history(7);
    // CP1251 bytes and an empty line pass unchanged.
    history.AddLine(String("\xcf\xf0\xe8\xe2\xe5\xf2"));
    history.AddLine(String(""));
    history.AddLine(String("end"));
    const Bytes bytes = Saved(history);

    TextHistory copy;
    ASSERT_TRUE(LoadFrom(copy, bytes));
    EXPECT_EQ(copy.GetLimit(), 7);
    EXPECT_EQ(Entries(copy), Entries(history));
    EXPECT_EQ(Saved(copy), bytes);
}

TEST(TextHistoryTest, BadRecordsFailWithoutReadingPastTheBytes)
{
    TextHistory history(2);
    history.AddLine(String("one"));
    history.AddLine(String("two"));
    const Bytes bytes = Saved(history);

    Bytes negative = bytes;
    PutInt(negative, kCountOffset, -1);
    Bytes huge = bytes;
    PutInt(huge, kCountOffset, 0x7fffffff);
    // Three entries claimed, two and a bit present: too many for the bytes left.
    Bytes tooMany = bytes;
    PutInt(tooMany, kCountOffset, 5);
    const Bytes cut(bytes.begin(), bytes.end() - 2);
    const Bytes cutLimit(bytes.begin(), bytes.begin() + 6);

    for (const Bytes* bad : std::initializer_list<const Bytes*>{&negative, &huge, &tooMany, &cut, &cutLimit})
    {
        TextHistory copy;
        EXPECT_FALSE(LoadFrom(copy, *bad));
        EXPECT_LE(copy.GetCount(), 3);
    }
    // A cut record keeps the entries read in full.
    TextHistory copy;
    EXPECT_FALSE(LoadFrom(copy, cut));
    EXPECT_EQ(Entries(copy), "|");
}
} // namespace
