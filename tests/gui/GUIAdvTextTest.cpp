// The rich-text component on the demo fonts: what a bare description gives, where
// its text comes from, the scroll bar that appears when the text does not fit and
// scrolls it, and the text following the component.
#include "gui/GUIAdvText.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"
#include "gui/GUIScrollBar.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each test loads a window description holding one GUIAdvText, changes its text, scroll position
// or place, and reads the outcome from the component's layout and scroll bar. Load adds a test's
// own keys to the description, and Shown flattens the visible lines into one string to compare.
// Changes are followed by a Frame before the layout is read; ClearText is the exception, its
// effect being checked at once.
class GUIAdvTextTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that call; the wrapper makes
        // this one stop too, before the device is started.
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
    }

    // A window with the rich text "t" at (10, 20), 200 x 60; the extra keys go into its section.
    GUIAdvText* Load(const std::string& keys)
    {
        // The [t] section comes last, so the appended keys land in it; each needs its own newline.
        GUIWindow* window = LoadShown(
            "[W]\nWidth=320\nHeight=240\nChild=1\nObject1=t\n[t]\nClass=GUIAdvText\nLeft=10\nTop=20\n"
            "Width=200\nHeight=60\n" +
                keys,
            "W");
        if (window == nullptr)
            return nullptr;
        // This frame lets callers read the layout straight after Load.
        Frame();
        return Find<GUIAdvText>(window, "t");
    }

    // The text of the first run of every line shown, joined by "/".
    static std::string Shown(GUIAdvText& text)
    {
        std::string shown;
        const TextLayout& layout = text.GetLayout();
        for (int32_t i = 0; i < layout.GetLineCount(); ++i)
        {
            const TextLine& line = layout.GetLine(i);
            // Lines scrolled out of view have a first run that is not shown and are left out, as
            // are lines without runs. "a|b" with both lines in view gives "a/b".
            if (!line.runs.empty() && line.runs[0]->shown != 0)
                shown += std::string(shown.empty() ? "" : "/") + line.runs[0]->text.c_str();
        }
        return shown;
    }
};

TEST_F(GUIAdvTextTest, ABareDescriptionGivesTheDefaults)
{
    GUIAdvText* text = Load("");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_STREQ(text->GetFont()->GetName().c_str(), "middle");
    EXPECT_EQ(text->GetFont()->GetSize(), 10);
    EXPECT_EQ(text->GetFont()->GetColor().ToARGB(), Color(0.1f, 0.8f, 0.1f, 1.0f).ToARGB());
    EXPECT_EQ(text->GetTabSize(), 50);
    EXPECT_FALSE(text->GetWordWrap());
    EXPECT_EQ(text->GetAlignment(), ALH_LEFT | ALV_TOP);
    ASSERT_NE(text->GetScrollBar(), nullptr);
    EXPECT_STREQ(text->GetScrollBar()->GetName().c_str(), "tSCROLL_BAR");
    // The bar exists from the start and is merely hidden; its width is taken off the text area
    // below even so.
    EXPECT_FALSE(text->GetScrollBar()->IsVisible());
    // The description places the scroll bar 25 pixels from the right edge; the text keeps clear of it.
    EXPECT_EQ(text->GetScrollBar()->GetLeft(), 175);
    EXPECT_EQ(text->GetTextAreaWidth(), 200 - text->GetScrollBar()->GetWidth() - 2);
}

TEST_F(GUIAdvTextTest, TheTextFileWinsOverTheTextAndAMissingFileIsSkipped)
{
    m_folder.WriteFile("story.txt", "From the file|second line");
    GUIAdvText* text = Load("Text=From the key\nTextFile=story.txt\n");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Shown(*text), "From the file/second line");

    // Both descriptions use the window name "W", so the first window is hidden and the screen
    // cache emptied before the second is loaded.
    m_gui->HideAllWindows(1);
    Frame();
    m_gui->GetScreenCache().Clear();
    // Errors logged so far are kept for comparison, so only a new one would fail the check below.
    const std::string errors = LinesWith("(ERROR)");
    text = Load("Text=From the key\nTextFile=no_such_file.txt\n");
    ASSERT_NE(text, nullptr);
    // A missing file does not fall back to the Text key: the component stays empty and nothing is
    // logged.
    EXPECT_EQ(text->GetLayout().GetLineCount(), 0);
    EXPECT_EQ(LinesWith("(ERROR)"), errors);
}

TEST_F(GUIAdvTextTest, TheScrollBarAppearsWhenTheTextOverflowsAndScrollsIt)
{
    GUIAdvText* text = Load("Text=one|two\n");
    ASSERT_NE(text, nullptr);
    GUIScrollBar* bar = text->GetScrollBar();
    Frame();
    EXPECT_FALSE(bar->IsVisible()) << "two lines fit";
    text->AddText(String("three|four|five|six|seven|eight"));
    Frame();
    ASSERT_TRUE(bar->IsVisible());
    const int32_t end = text->GetLayout().GetScrollEndLine();
    EXPECT_GT(end, 0);
    // The bar counts in lines, so position 2 below puts the line with index 2, "three", at the
    // top.
    EXPECT_EQ(bar->GetMax(), end);
    EXPECT_EQ(text->GetLayout().GetFirstLine(), 0) << "adding does not move the view";

    bar->SetPosition(2);
    Frame();
    EXPECT_EQ(text->GetLayout().GetFirstLine(), 2);
    // Only the first five characters are compared, as the rest depends on how many lines fit.
    EXPECT_EQ(Shown(*text).substr(0, 5), "three");

    text->ClearText();
    // Clearing resets the bar and the lines at once, with no frame in between.
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(text->GetLayout().GetLineCount(), 0);
}

TEST_F(GUIAdvTextTest, MovingTheComponentMovesItsTextWithoutNewSymbols)
{
    GUIAdvText* text = Load("Text=moving\n");
    ASSERT_NE(text, nullptr);
    Frame();
    const PlaneSymbol* symbol = text->GetLayout().GetLine(0).runs[0]->symbol.get();
    ASSERT_NE(symbol, nullptr);
    float x0 = 0.0f;
    float y0 = 0.0f;
    symbol->GetPosition(0, x0, y0);
    // Left goes from 10 to 40 and top from 20 to 50, hence the shift of 30 both ways.
    text->SetLeft(40);
    text->SetTop(50);
    Frame();
    Frame();
    // The symbol is fetched again and the old pointer only compared, because a rebuilt layout
    // could have freed the object it points to.
    const PlaneSymbol* moved = text->GetLayout().GetLine(0).runs[0]->symbol.get();
    EXPECT_EQ(moved, symbol);
    float x1 = 0.0f;
    float y1 = 0.0f;
    moved->GetPosition(0, x1, y1);
    EXPECT_FLOAT_EQ(x1 - x0, 30.0f);
    EXPECT_FLOAT_EQ(y1 - y0, 30.0f);
}
} // namespace
