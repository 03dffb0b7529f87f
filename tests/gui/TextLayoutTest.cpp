// The rich-text layout on the built fonts: markup into lines and runs, tags,
// tab stops, word wrap, MaxLines, scrolling, the placing of the symbols, a
// layout without a font, and a golden image of a laid-out text.
#include "gui/TextLayout.h"
#include "core/VFS.h"
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/RenderDevice.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIStandartColors.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The frame a rich-text component would hand its layout.
class LayoutOwner final : public TextLayoutOwner
{
public:
    // Hands out a copy of the current frame. A test changes the frame field directly, and the
    // layout sees the change the next time it asks.
    TextLayoutFrame GetTextLayoutFrame() const override { return frame; }
    TextLayoutFrame frame;
};

// The device opens once for the suite: opening it for every test wears out the process.
class TextLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The fonts of the demo data tree the build assembles, which load only with a device.
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        // The link names the running executable, and going up twice from it gives the build
        // directory, so the test does not depend on the working directory.
        s_vfs = new VFS(build.c_str());
        g_Root = new Root();
        g_Root->SetVFS(s_vfs);
        // The managers are registered with the root before the engine and the GUI are set up,
        // since both are initialised further down with the root already filled.
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TextureManager>());
        s_engine = g_Root->Set(std::make_unique<Engine3D>());
        s_engine->SetInstance(s_vfs);
        s_engine->SetDisplayParams(320, 240, 32);
        s_gui = g_Root->Set(std::make_unique<GUIApplication>());
        // The order matters, and the chain stops at the first failure: the search path must be
        // there before fonts can be read, and the device must be open before the GUI loads them.
        // The result is kept for SetUp to check.
        s_ready = s_vfs->Init(nullptr) && s_vfs->AddToSearchPath(build.c_str(), true) &&
                  s_engine->Init() == 0 && s_gui->Init(nullptr) == 1;
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse order: the GUI before the device its fonts need, then the root
        // with its objects, and last the file system that the root and the engine were given a
        // pointer to.
        s_gui->Release();
        s_engine->Release(true);
        delete g_Root;
        g_Root = nullptr;
        delete s_vfs;
        s_vfs = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-opened engine.
        ASSERT_TRUE(s_ready);
        m_font = s_gui->CreateFont("middle", 1.0f, 1.0f, 1.0f, 1.0f, 10);
        // Filled by position: screen x and y, text area width and height, alignment, the two text
        // offsets, tab size, word wrap and font. A field added in the middle of the structure
        // would shift the values after it.
        m_owner.frame = {0, 0, 300, 200,   TextLayout::kLeftToRight | TextLayout::kTopToBottom,
                         0, 0, 50,  false, m_font.get()};
        m_layout = std::make_unique<TextLayout>(m_owner);
        // Text added without tags takes this style, and the tag tests measure their changes
        // against it.
        m_layout->SetCurrentStyle({String("middle"), 10, Color(1, 1, 1, 1)});
        // The tags ask for this colour by name; the layout itself is not handed the table.
        m_colors.SetColor("gold", Color(1.0f, 0.8f, 0.0f, 1.0f));
    }

    // The lines as "[run][run]/[run]", tab runs as "[@tab@]".
    std::string Lines() const
    {
        // An empty line shows as "[]", because it holds one run with empty text, while a layout
        // without any lines gives an empty string. The expected values depend on that difference.
        std::string text;
        for (int32_t i = 0; i < m_layout->GetLineCount(); ++i)
        {
            if (i > 0)
                text += "/";
            for (const std::unique_ptr<TextRun>& run : m_layout->GetLine(i).runs)
                text += "[" + std::string(run->text.c_str()) + "]";
        }
        return text;
    }
    // The checked access throws on a missing run, so a wrong split fails the test instead of
    // reading past the end.
    const TextRun& Run(int32_t line, size_t run) const { return *m_layout->GetLine(line).runs.at(run); }
    // The natural width of a text in a font at size 10.
    static int32_t Width(const char* text, const char* font = "middle")
    {
        // Measures with a font of its own, so the expected values are in pixels of the real font
        // but do not come from the layout under test.
        GUIFont measure(String(font), Color(1, 1, 1, 1), 10);
        return measure.GetTextWidth(String(text));
    }
    static int32_t FontHeight(int32_t size = 10)
    {
        GUIFont measure(String("middle"), Color(1, 1, 1, 1), size);
        return measure.GetHeight();
    }
    static float SymbolX(const TextRun& run)
    {
        float x = 0;
        float y = 0;
        // The run must have its symbol already, so a test calls Update before it asks for a
        // position.
        run.symbol->GetPosition(0, x, y);
        return x;
    }
    static float SymbolY(const TextRun& run)
    {
        float x = 0;
        float y = 0;
        run.symbol->GetPosition(0, x, y);
        return y;
    }

    static inline VFS* s_vfs = nullptr;
    static inline Engine3D* s_engine = nullptr;
    static inline GUIApplication* s_gui = nullptr;
    static inline bool s_ready = false;
    // The frame holds only a raw pointer to this font. Declared before the layout, it is destroyed
    // after it.
    std::unique_ptr<GUIFont> m_font;
    // The layout keeps using this owner after construction, so it too must stand before the
    // layout.
    LayoutOwner m_owner;
    std::unique_ptr<TextLayout> m_layout;
    GUIStandartColors m_colors;
};

// Compares channel by channel with a float tolerance, since some colours come from bytes divided
// by 255.
void ExpectLayoutColor(const Color& actual, const Color& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// A bar closes a line, so two in a row leave an empty line between them, but one at the very end
// opens no further line. Line feeds and carriage returns only start a new run in the same line,
// with "\\r\\n" counting once. A tab character and the written tab mark give the same run.
TEST_F(TextLayoutTest, MarkupBreaksLinesOnlyAtBarsAndMakesTabRuns)
{
    struct Case
    {
        const char* text;
        const char* lines;
    };
    const Case cases[] = {
        {"one|two", "[one]/[two]"},
        {"one||two", "[one]/[]/[two]"},
        {"one|", "[one]"},
        {"|one", "[]/[one]"},
        {"one\ntwo", "[one][two]"},
        {"one\r\ntwo\rthree", "[one][two][three]"},
        {"a@tab@b", "[a][@tab@][b]"},
        {"a@tab@@tab@b", "[a][@tab@][@tab@][b]"},
        {"a\tb|\tc", "[a][@tab@][b]/[@tab@][c]"},
        // Blanks go after the parse: a blank after the last bar still makes an (empty) line.
        {"  padded  |  ", "[padded]/[]"},
        {"</color:1 0 0/>red </color:0 1 0/>green", "[red][green]"},
        // A tag without its end shows as text; an end without a tag is dropped.
        {"a</color:1 0 0", "[a][color:1 0 0]"},
        {"x/>y", "[x][y]"},
        {"</size:12/>", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Without this the lines of the case before would still be there, because AddText appends.
        m_layout->Clear();
        m_layout->AddText(String(c.text));
        EXPECT_EQ(Lines(), c.lines);
    }
}

// Hexadecimal colours are read as alpha, red, green, blue. FF0000 therefore has an alpha of 0, and
// "beige" is read up to its first letter that is no hexadecimal digit, which leaves BE, or 190, as
// blue. Sizes that are 0, negative, far too large or not a number leave the old size. Unknown keys
// are skipped without losing the valid ones after them.
TEST_F(TextLayoutTest, TagsChangeTheStyleOfTheTextAfterThem)
{
    const Color white(1, 1, 1, 1);
    struct Case
    {
        const char* tag;
        const char* font;
        int32_t size;
        Color color;
    };
    const Case cases[] = {
        {"</color:1 0 0/>", "middle", 10, Color(1, 0, 0, 1)},
        {"</color:FFFF0000/>", "middle", 10, Color(1, 0, 0, 1)},
        {"</color:0xFF00FF00/>", "middle", 10, Color(0, 1, 0, 1)},
        // Six digits carry no alpha byte: a transparent colour.
        {"</color:FF0000/>", "middle", 10, Color(1, 0, 0, 0)},
        {"</color:/>", "middle", 10, Color(0, 0, 0, 0)},
        {"</color:gold/>", "middle", 10, Color(1.0f, 0.8f, 0.0f, 1.0f)},
        // A word that begins with a hexadecimal digit reads as a number.
        {"</color:beige/>", "middle", 10, Color(0, 0, 0xBE / 255.0f, 0)},
        // Only the first value after a key counts.
        {"</color:1 0 0:0 1 0/>", "middle", 10, Color(1, 0, 0, 1)},
        // The colour the style already has changes nothing.
        {"</color:1 1 1/>", "middle", 10, white},
        {"</color:0xFFFFFFFF/>", "middle", 10, white},
        {"</size:20/>", "middle", 20, white},
        {"</ SIZE :15/>", "middle", 15, white},
        {"</size:0/>", "middle", 10, white},
        {"</size:big/>", "middle", 10, white},
        {"</size:-4/>", "middle", 10, white},
        {"</size:99999999/>", "middle", 10, white},
        {"</font:system/>", "system", 10, white},
        {"</font: system/>", " system", 10, white},
        {"</weight:3, size:12/>", "middle", 12, white},
        {"</color, size:12/>", "middle", 12, white},
        {"</font:system, color:0 0 1, size:15/>", "system", 15, Color(0, 0, 1, 1)},
        {"</:1 0 0, ,,:/>", "middle", 10, white},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // The style outlives the text that set it, so it is put back before each tag.
        m_layout->SetCurrentStyle({String("middle"), 10, white});
        m_layout->AddText(String(c.tag));
        const TextStyle& style = m_layout->GetCurrentStyle();
        EXPECT_STREQ(style.fontName.c_str(), c.font);
        EXPECT_EQ(style.size, c.size);
        ExpectLayoutColor(style.color, c.color);
    }
}

TEST_F(TextLayoutTest, RunsKeepTheirColoursAndTheLastStyleLastsIntoTheNextText)
{
    m_layout->AddText(String("</color:1 0 0/>red </color:0 1 0/>green"));
    m_layout->AddText(String("|next"));
    // Each AddText begins a new line by itself. The bar at the start of the second text then
    // closes that line while it is empty, which gives the "[]" in the middle.
    ASSERT_EQ(Lines(), "[red][green]/[]/[next]");
    ExpectLayoutColor(Run(0, 0).style.color, Color(1, 0, 0, 1));
    ExpectLayoutColor(Run(0, 1).style.color, Color(0, 1, 0, 1));
    ExpectLayoutColor(Run(2, 0).style.color, Color(0, 1, 0, 1));
}

TEST_F(TextLayoutTest, TabsAdvanceToTheNextStop)
{
    m_layout->AddText(String("ab@tab@cd|@tab@@tab@x|ab@tab@"));
    const int32_t ab = Width("ab");
    // The text has to end between 0 and 50, otherwise the first tab would lead to a stop other
    // than 50 and the sums below would not hold.
    ASSERT_GT(ab, 0);
    ASSERT_LT(ab, 50);
    m_owner.frame.textDX = 3;
    // -1 measures the whole line: the tab carries "ab" to the stop at 50, then come "cd" and the
    // text offset of 3. The 1 in the next check stops before the tab, which leaves "ab" and the
    // offset.
    EXPECT_EQ(m_layout->GetLineWidth(m_layout->GetLine(0), -1), 50 + Width("cd") + 3);
    EXPECT_EQ(m_layout->GetLineWidth(m_layout->GetLine(0), 1), ab + 3);
    // A tab with nothing after it still widens the line up to its stop.
    EXPECT_EQ(m_layout->GetLineWidth(m_layout->GetLine(2), -1), 50 + 3);
    m_owner.frame.textDX = 0;
    m_layout->Update();
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 2)), 50.0f);
    // A tab standing exactly on a stop goes on to the next one, so two tabs from 0 lead to 50 and
    // then to 100.
    EXPECT_FLOAT_EQ(SymbolX(Run(1, 2)), 100.0f);

    // Without a tab size a tab moves nothing.
    m_owner.frame.tabSize = 0;
    // The symbols are already placed and the frame was changed from outside, so the layout has to
    // be told to build them again.
    m_layout->MarkRebuild();
    m_layout->Update();
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 2)), static_cast<float>(ab));
    EXPECT_EQ(m_layout->GetLineWidth(m_layout->GetLine(2), -1), ab);
}

TEST_F(TextLayoutTest, WordWrapSplitsBetweenWordsAndNeverInsideOne)
{
    // A continued line keeps its leading blank while it is measured.
    const int32_t pair = Width(" aaa aaa");
    // Makes sure that three words are wider than two with a leading blank. Otherwise the expected
    // splits would not tell a wrapped text from an unwrapped one.
    ASSERT_GT(Width("aaa aaa aaa"), pair);
    struct Case
    {
        const char* text;
        bool wrap;
        int32_t width;
        const char* lines;
    };
    // The split leaves 10 pixels to spare.
    const int32_t twoWords = pair + 10;
    const Case cases[] = {
        {"aaa aaa aaa aaa aaa", true, twoWords, "[aaa aaa]/[aaa aaa]/[aaa]"},
        {"aaa aaa aaa aaa aaa", false, twoWords, "[aaa aaa aaa aaa aaa]"},
        {"aaa aaa aaa aaa aaa", true, 0, "[aaa aaa aaa aaa aaa]"},
        // The runs after the split run follow on the next line.
        {"aaa aaa aaa</color:1 0 0/>bb|cc", true, twoWords, "[aaa aaa]/[aaa][bb]/[cc]"},
        // A word wider than the line stays whole, alone on its line.
        {"Supercalifragilistic", true, 30, "[Supercalifragilistic]"},
        {"Supercalifragilistic aaa", true, 30, "[Supercalifragilistic]/[aaa]"},
        {"Supercalifragilistic</color:1 0 0/>x", true, 30, "[Supercalifragilistic]/[x]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Wrapping happens while text is added, as the lines are read without an update. The frame
        // must therefore be set before AddText. A width of 0 counts as no limit and not as a line
        // too narrow for anything.
        m_owner.frame.wordWrap = c.wrap;
        m_owner.frame.textAreaWidth = c.width;
        m_layout->Clear();
        m_layout->AddText(String(c.text));
        EXPECT_EQ(Lines(), c.lines);
    }
    // The split copies keep the style of the run they came from.
    m_owner.frame.wordWrap = true;
    m_owner.frame.textAreaWidth = twoWords;
    m_layout->Clear();
    m_layout->AddText(String("</color:0 0 1/>aaa aaa aaa"));
    ExpectLayoutColor(Run(1, 0).style.color, Color(0, 0, 1, 1));
}

// The second text adds an empty line before "3", as its leading bar closes the line it starts. The
// six lines are then cut from the top to the last three. The first line index stays 1 and is not
// moved along with the text, so it points to "4" afterwards where it pointed to "2" before.
TEST_F(TextLayoutTest, MaxLinesDropsTheOldestLinesAndKeepsTheFirstLineIndex)
{
    // A view one line high makes the second line reachable, so that there is an index other than 0
    // to keep.
    m_owner.frame.height = FontHeight();
    m_layout->AddText(String("1|2"));
    ASSERT_TRUE(m_layout->ScrollDown());
    m_layout->SetMaxLines(3);
    m_layout->AddText(String("|3|4|5"));
    EXPECT_EQ(Lines(), "[3]/[4]/[5]");
    EXPECT_EQ(m_layout->GetFirstLine(), 1);
    // Clears the dirty flags first, so that the flags seen below can only come from SetMaxLines,
    // which drops lines at once and without new text.
    m_layout->Update();
    ASSERT_EQ(m_layout->GetDirty(), 0);
    m_layout->SetMaxLines(2);
    EXPECT_EQ(Lines(), "[4]/[5]");
    EXPECT_EQ(m_layout->GetDirty(), TextLayout::kDirtyAll);
    // 0 lifts the limit, and all five lines stay.
    m_layout->SetMaxLines(0);
    m_layout->AddText(String("|6|7"));
    EXPECT_EQ(Lines(), "[4]/[5]/[]/[6]/[7]");
}

// The end line is the line count less the whole lines that fit in the height without twice the
// vertical offset. With five lines, a room of 2.5 lines holds 2 and gives 5 - 2 = 3. Two lines of
// height with an offset of 1 are 2 pixels short, hold only 1 and give 4.
TEST_F(TextLayoutTest, ScrollEndLineLetsTheLastLinesFillTheHeight)
{
    const int32_t line = FontHeight();
    ASSERT_GT(line, 0);
    // An empty layout has no end line and says -1, but scrolling to it still stops at 0.
    EXPECT_EQ(m_layout->GetScrollEndLine(), -1);
    EXPECT_EQ(m_layout->ScrollToEnd(), 0);
    m_layout->AddText(String("0|1|2|3|4"));
    struct Case
    {
        int32_t height;
        int32_t textDY;
        int32_t end;
    };
    const Case cases[] = {
        {5 * line, 0, 0}, {5 * line / 2, 0, 3}, {5 * line / 2 + 4, 2, 3}, {2 * line, 1, 4}, {line - 1, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        m_owner.frame.height = c.height;
        m_owner.frame.textDY = c.textDY;
        // The last row has room for no whole line at all and still gives 4, so the last line can
        // be scrolled to.
        EXPECT_EQ(m_layout->GetScrollEndLine(), c.end);
    }
    EXPECT_EQ(m_layout->GetTotalHeight(), 5 * line);
}

TEST_F(TextLayoutTest, ScrollingStopsAtTheTopAndTheEnd)
{
    m_owner.frame.height = 2 * FontHeight();
    m_layout->AddText(String("0|1|2|3"));
    EXPECT_FALSE(m_layout->ScrollUp());
    EXPECT_EQ(m_layout->GetFirstLine(), 0);
    EXPECT_TRUE(m_layout->ScrollDown());
    EXPECT_TRUE(m_layout->ScrollDown());
    // Two of the four lines fit, so 2 is the last first line there is. Another step reports false
    // and leaves the index alone.
    EXPECT_FALSE(m_layout->ScrollDown());
    EXPECT_EQ(m_layout->GetFirstLine(), 2);
    m_layout->ScrollToTop();
    EXPECT_EQ(m_layout->GetFirstLine(), 0);
    EXPECT_EQ(m_layout->ScrollToEnd(), 2);
    EXPECT_TRUE(m_layout->ScrollUp());
    EXPECT_EQ(m_layout->GetFirstLine(), 1);
}

// A symbol stands at the screen position plus the text offset: 20 + 4 = 24 and 30 + 2 = 32, with
// each further line one line height below.
TEST_F(TextLayoutTest, ScrollingAndMovingShiftTheSymbolsWithoutMakingNewOnes)
{
    const int32_t line = FontHeight();
    m_owner.frame.screenX = 20;
    m_owner.frame.screenY = 30;
    m_owner.frame.textDX = 4;
    m_owner.frame.textDY = 2;
    m_owner.frame.height = 2 * line;
    m_layout->AddText(String("zero|one|two|three"));
    m_layout->Update();
    EXPECT_EQ(m_layout->GetPositionX(), 20);
    EXPECT_EQ(m_layout->GetPositionY(), 30);
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 0)), 24.0f);
    EXPECT_FLOAT_EQ(SymbolY(Run(0, 0)), 32.0f);
    EXPECT_FLOAT_EQ(SymbolY(Run(1, 0)), static_cast<float>(32 + line));
    // Height + 2 x TextDY leaves room for two lines.
    EXPECT_EQ(m_layout->GetHiddenCount(), 2);
    EXPECT_EQ(Run(1, 0).shown, 1);
    EXPECT_EQ(Run(2, 0).shown, 0);

    // Kept to compare addresses later: the same pointer after an update means that the symbol was
    // moved and not made again.
    const PlaneSymbol* two = Run(2, 0).symbol.get();
    m_layout->ScrollDown();
    m_layout->ScrollDown();
    // Scrolling marks only what is shown as out of date, so the update does not rebuild the text.
    EXPECT_EQ(m_layout->GetDirty(), TextLayout::kDirtyVisibility);
    m_layout->Update();
    EXPECT_EQ(Run(2, 0).symbol.get(), two);
    EXPECT_EQ(Run(0, 0).shown, 0);
    EXPECT_EQ(Run(2, 0).shown, 1);
    // Scrolled to the top, the third line takes the place the first one had.
    EXPECT_FLOAT_EQ(SymbolY(Run(2, 0)), 32.0f);
    EXPECT_FLOAT_EQ(SymbolY(Run(3, 0)), static_cast<float>(32 + line));

    m_layout->MoveTo(25, 40);
    // Two moves before one update must add up. Measured from 20, 30 the symbol shifts by 6 and 20
    // and ends at 26 + 4 = 30 and 50 + 2 = 52.
    m_layout->MoveTo(26, 50);
    EXPECT_EQ(m_layout->GetDirty(), TextLayout::kDirtyMove);
    m_layout->Update();
    EXPECT_EQ(Run(2, 0).symbol.get(), two);
    EXPECT_FLOAT_EQ(SymbolX(Run(2, 0)), 30.0f);
    EXPECT_FLOAT_EQ(SymbolY(Run(2, 0)), 52.0f);
}

TEST_F(TextLayoutTest, RightToLeftRunsEndAtTheTextAreaEdge)
{
    // Leaving out the left-to-right flag is what makes the text run from the right.
    m_owner.frame.align = TextLayout::kTopToBottom;
    m_owner.frame.textDX = 5;
    m_layout->AddText(String("ab</color:1 0 0/>cd"));
    m_layout->Update();
    // The last run touches the right edge, less the offset of 5, and the run before it stands to
    // its left. The words therefore keep their reading order.
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 1)), static_cast<float>(300 - 5 - Width("cd")));
    EXPECT_FLOAT_EQ(SymbolX(Run(0, 0)), static_cast<float>(300 - 5 - Width("cd") - Width("ab")));
}

TEST_F(TextLayoutTest, TheWidestLineAndTheLineHeightFollowTheRunsSizes)
{
    m_owner.frame.textDX = 2;
    m_layout->AddText(String("ab|</size:20/>ab|</size:10/>||</font:system/>ab"));
    EXPECT_EQ(m_layout->GetLineHeight(m_layout->GetLine(0)), FontHeight());
    EXPECT_EQ(m_layout->GetLineHeight(m_layout->GetLine(1)), FontHeight(20));
    // An empty line keeps the height of its style's font.
    EXPECT_EQ(m_layout->GetLineHeight(m_layout->GetLine(2)), FontHeight());
    // At size 20 the text is expected to be twice as wide as at size 10, and the offset is added
    // once to the widest line.
    EXPECT_EQ(m_layout->GetMaxLineWidth(), std::max(2 * Width("ab"), Width("ab", "system")) + 2);
    // Asking for the widest line also brought the layout up to date, which is why no Update stands
    // here. The checks below therefore measure built symbols, while those above measured plain
    // text.
    EXPECT_EQ(m_layout->GetDirty(), 0);
    // Built symbols measure the same as their texts.
    EXPECT_EQ(m_layout->GetLineWidth(m_layout->GetLine(4), -1), Width("ab", "system") + 2);
    EXPECT_EQ(m_layout->GetLineHeight(m_layout->GetLine(1)), FontHeight(20));
}

TEST_F(TextLayoutTest, WithoutAFontNothingIsMeasuredOrMade)
{
    // The narrow area and the wrap flag would split the first line if there were a font. Without
    // one the text is still parsed into lines at the bars, but it cannot be measured, so nothing
    // wraps and every size is 0.
    m_owner.frame.font = nullptr;
    m_owner.frame.wordWrap = true;
    m_owner.frame.textAreaWidth = 10;
    m_layout->AddText(String("some words that would wrap|two"));
    EXPECT_EQ(Lines(), "[some words that would wrap]/[two]");
    EXPECT_EQ(m_layout->GetMaxLineWidth(), 0);
    EXPECT_EQ(m_layout->GetTotalHeight(), 0);
    // 0 and not -1, because there are lines, even though they have no height.
    EXPECT_EQ(m_layout->GetScrollEndLine(), 0);
    EXPECT_EQ(Run(0, 0).symbol, nullptr);
    // The runs have no symbols here, so drawing has to get by without them. The test passes this
    // line by not crashing.
    m_layout->Draw();
}

TEST_F(TextLayoutTest, ColouredTextInTwoFontsWithTabsWrapAndAScrolledView)
{
    m_owner.frame = {10, 10, 300, 100,  TextLayout::kLeftToRight | TextLayout::kTopToBottom,
                     4,  2,  70,  true, m_font.get()};
    m_layout->AddText(String("</color:gold/>Kestrane@tab@</color:0.5 0.8 1/>\xCF\xF0\xE8\xE2\xE5\xF2|"
                             "</font:system, color:1 0.3 0.3/>system@tab@</size:15/>big@tab@</size:10/>small|"
                             "</font:middle, color:1 1 1/>a long sentence that wraps onto the next line "
                             "of the view"));
    // The second layout reads its frame from this owner, so the owner is declared first and
    // outlives it.
    LayoutOwner scrolledOwner;
    scrolledOwner.frame = m_owner.frame;
    // The first view starts at 10 and is 100 high, so a view at 130 lies clear below it and the
    // two texts do not overlap in the image.
    scrolledOwner.frame.screenY = 130;
    scrolledOwner.frame.height = 2 * FontHeight();
    scrolledOwner.frame.textDY = 0;
    TextLayout scrolled(scrolledOwner);
    // The tags in the text above have run by now and left the font "middle" at size 10 in white,
    // so the second layout starts from that style.
    scrolled.SetCurrentStyle(m_layout->GetCurrentStyle());
    scrolled.AddText(String("</color:0.6 1 0.6/>line 0|line 1|line 2|line 3"));
    scrolled.ScrollToEnd();
    // Both layouts are brought up to date before the scene begins, so only drawing is left between
    // BeginScene and EndScene.
    m_layout->Update();
    scrolled.Update();

    RenderDevice& device = *s_engine->GetDevice();
    device.Clear(0xFF101418);
    device.BeginScene();
    m_layout->Draw();
    scrolled.Draw();
    device.EndScene();
    // Compared after the scene has ended, when both layouts are in the picture.
    EXPECT_TRUE(MatchesGolden(*s_engine, "gui_textlayout"));
}
} // namespace
