// The text component on the demo fonts: lines from "|", wrapping with the line
// limit and "...", placement of lines, line boxes, and the height that follows
// the lines.
#include "gui/GUIText.h"
#include "core/LocalizationManager.h"
#include "core/MemoryFile.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"
#include "gui/GUITextFX.h"
#include "tests/gui/GUIScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Holds one text component outside a window. Expected widths are measured with the component's own
// font, so the tests do not depend on the pixel sizes of the demo font.
class GUITextTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        m_text = std::make_unique<GUIText>(String("t"));
        m_text->Init(nullptr, nullptr, 0);
        // A font whose picture did not load measures 0, which would make the width checks below
        // meaningless.
        ASSERT_GT(Width("aa"), 0) << "the demo font did not load";
    }
    void TearDown() override
    {
        // The text goes first, while the device and the GUI that its font came from are still
        // there.
        m_text.reset();
        GUIScreenTest::TearDown();
    }

    int32_t Width(const char* text) { return m_text->GetFont()->GetTextWidth(String(text)); }
    std::vector<std::string> Lines()
    {
        // Forcing the update does not remake lines whose text is unchanged: a clipped line stays
        // clipped through a second call.
        m_text->UpdateText(true);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < m_text->GetLineCount(); ++i)
            lines.emplace_back(m_text->GetLineText(i).c_str());
        return lines;
    }
    // Reads the keys into the text.
    void Read(const std::string& keys)
    {
        // Keys left out keep the values of an earlier reading, and the tests below build on that:
        // word_wrap, Width or Spacing is given once and still holds after the next Read.
        INIFile ini;
        ASSERT_TRUE(ParseINI(ini, "[T]\n" + keys));
        ASSERT_EQ(m_text->Init(&ini, "T", 0), 0);
    }

    std::unique_ptr<GUIText> m_text;
};

TEST_F(GUITextTest, BarsBreakTheCaptionIntoLines)
{
    // An empty part between or after bars becomes a line with a single blank, so it still takes up
    // its height. An empty caption gives no line at all.
    const struct
    {
        const char* caption;
        std::vector<std::string> lines;
    } cases[] = {
        {"one|two", {"one", "two"}},
        {"one|", {"one", " "}},
        {"a||b", {"a", " ", "b"}},
        {"single", {"single"}},
    };
    for (const auto& c : cases)
    {
        m_text->SetCaption(String(c.caption));
        EXPECT_EQ(Lines(), c.lines) << c.caption;
    }
    m_text->SetCaption(String());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(GUITextTest, AKeySetAgainKeepsItsLinesAndAnotherTextMakesThemAnew)
{
    // Registered in the Root, the manager turns a caption such as #T_One into its text, and the
    // bar in that text breaks the line like one written in the caption.
    LocalizationManager* texts = g_Root->Set(std::make_unique<LocalizationManager>());
    std::string loc = "LOCALE_FILE\nFILETYPE STANDART\n#T_One = first|line\n#T_Two = second\n";
    MemoryFile file;
    ASSERT_TRUE(file.OpenBuffer(loc.data(), static_cast<int32_t>(loc.size()), kFileRead));
    ASSERT_TRUE(texts->LoadLOCFile(file, "texts.loc"));
    m_text->SetCaption(String("#T_One"));
    ASSERT_EQ(Lines(), (std::vector<std::string>{"first", "line"}));
    // A clipped line tells whether the lines were made anew: new ones show every character.
    m_text->ClipLineLeft(0, Width("rst"));
    // Makes sure that the mark is there, or the later checks for a kept clipping would prove
    // nothing.
    ASSERT_GT(m_text->GetClippedWidth(0), 0);
    // The caption shows the text, as any later read of it would.
    EXPECT_STREQ(m_text->GetCaption().c_str(), "first|line");
    // The key is set while the caption already holds the text; comparing the key with that text
    // would see a change, so the key's text has to be compared.
    m_text->SetCaption(String("#T_One"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "line"}));
    EXPECT_GT(m_text->GetClippedWidth(0), 0) << "the same text is not laid out again";
    EXPECT_STREQ(m_text->GetCaption().c_str(), "first|line");
    m_text->SetCaption(String("#T_Two"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"second"});
    // The same text as at the start, but "second" was shown in between, so the lines are made anew
    // and the clipping is gone.
    m_text->SetCaption(String("first|line"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "line"}));
    EXPECT_EQ(m_text->GetClippedWidth(0), 0);
}

TEST_F(GUITextTest, WrappingStopsAtTheLineLimitWithDots)
{
    // A line after a break may be measured with the blank in front of it; taking the larger width
    // keeps that blank from splitting a pair.
    const int32_t width = std::max(Width("aa bb"), Width(" aa bb"));
    Read("word_wrap=1\nmax_strings_count=2\nWidth=" + std::to_string(width) + "\n");
    // The second paragraph needs wrapping and only adds dots; the third fits and is a line.
    m_text->SetCaption(String("aa bb aa bb aa bb|aa bb aa|aa"));
    // The first paragraph fills both lines and is cut with "...", the second adds another three
    // dots to the same line, and the third comes out as a third line despite the limit of 2.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aa bb", "aa bb......", "aa"}));

    // With -1 there is no limit, and the caption gives three lines. Wrapping is still on from the
    // first reading.
    Read("max_strings_count=-1\nWidth=" + std::to_string(Width("aa")) + "\n");
    // A word longer than the width stays whole on its own line.
    m_text->SetCaption(String("aaaaaa bb aa"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaaaa", "bb", "aa"}));
}

TEST_F(GUITextTest, LinesArePlacedByTheTextAlignmentWithCentringCutTowardZero)
{
    const int32_t line = Width("aa");
    // The box is 5 wider than a line, so centring leaves 5 / 2 = 2 in front of it, and TextDX adds
    // 1.
    Read("Caption=aa|aa\nWidth=" + std::to_string(line + 5) +
         "\nHeight=100\nTextDX=1\nTextDY=2\nSpacing=3\n"
         "Aligment=ALH_CENTER|ALV_BOTTOM\n");
    m_text->UpdateText(true);
    const int32_t height = m_text->GetLineHeight();
    ASSERT_GT(height, 0);
    IntPoint first;
    m_text->GetLinePosition(first, 0);
    IntPoint second;
    m_text->GetLinePosition(second, 1);
    EXPECT_EQ(first.x, 1 + 2);
    // Lines are stacked up from the bottom edge, with the spacing between them: for a line height
    // of 10 the second starts at 92 and the first at 79.
    EXPECT_EQ(second.y, 2 + 100 - height);
    EXPECT_EQ(first.y, 2 + 100 - (height + 3) - height);
    // Bottom-aligned text keeps its height.
    EXPECT_EQ(m_text->GetHeight(), 100);

    Read("Aligment=ALH_RIGHT|ALV_TOP\n");
    m_text->SetCaption(String("aa|aa|aa"));
    m_text->UpdateText(true);
    // The height has the spacing between the lines, the text height also after the last one: with
    // lines of 10 that is 36 against 39.
    EXPECT_EQ(m_text->GetHeight(), 3 * height + 2 * 3);
    IntPoint right;
    m_text->GetLinePosition(right, 2);
    // Right alignment puts all 5 spare pixels in front, after the TextDX of 1.
    EXPECT_EQ(right.x, 1 + 5);
    EXPECT_EQ(right.y, 2 + 2 * (height + 3));
    EXPECT_EQ(m_text->GetTextHeight(), 3 * (height + 3));
}

TEST_F(GUITextTest, BoxesNeedAVisibleColourAndAText)
{
    // An alpha of 0.05 is too faint for a box, while 0.5 below is enough.
    Read("show_background=1\nbackground_color=0 0 0 0.05\nCaption=one\n");
    Lines();
    EXPECT_FALSE(m_text->HasLineBackground(0));
    Read("background_color=0 0 0 0.5\nCaption=two|\n");
    Lines();
    EXPECT_TRUE(m_text->HasLineBackground(0));
    // The part after the bar is a lone blank, and such a line gets no box even with a visible
    // colour.
    EXPECT_FALSE(m_text->HasLineBackground(1));
}

TEST_F(GUITextTest, FitCaptionCutsOnlyWhatIsTooWide)
{
    Read("Width=" + std::to_string(Width("abc")) + "\nCaption=abc\n");
    m_text->FitCaption();
    EXPECT_EQ(std::string(m_text->GetCaption().c_str()), "abc");
    m_text->SetCaption(String("abcdef"));
    m_text->FitCaption();
    // The cut leaves what fits the width without the dots: "abc" fills it by itself, so the
    // finished caption is wider than the component.
    EXPECT_EQ(std::string(m_text->GetCaption().c_str()), "abc...");
}

TEST_F(GUITextTest, ClippedLinesHideTheirLeadingCharacters)
{
    m_text->SetCaption(String("abcdef"));
    Lines();
    // Read before the clipping, since GetLineWidth gives the visible part afterwards.
    const int32_t whole = m_text->GetLineWidth(0);
    // The width passed is what stays visible at the right end, not what is cut: "abc" goes and
    // "def" remains.
    m_text->ClipLineLeft(0, Width("def"));
    EXPECT_EQ(m_text->GetLineWidth(0), Width("def"));
    EXPECT_EQ(m_text->GetClippedWidth(0), whole - Width("def"));
}

TEST_F(GUITextTest, AnEffectGivesEveryLineItsOwnInstance)
{
    Read("Caption=one|two\nFX_Type=FX_FLASH\nFX_Delay=0.1\n");
    Lines();
    // The component's own effect carries the settings, and each line gets an instance bound to its
    // own symbol, so the lines can run independently.
    ASSERT_NE(m_text->GetEffect(), nullptr);
    ASSERT_NE(m_text->GetLineEffect(0), nullptr);
    EXPECT_NE(m_text->GetLineEffect(0), m_text->GetLineEffect(1));
    EXPECT_EQ(m_text->GetLineEffect(1)->GetSymbol(), m_text->GetLineSymbol(1));
    // Reading the FX keys does not start anything; BeginEffects does.
    EXPECT_FALSE(m_text->IsEffectRunning());
    m_text->BeginEffects();
    EXPECT_TRUE(m_text->IsEffectRunning());
    m_text->EndEffects();
    EXPECT_FALSE(m_text->IsEffectRunning());
    // A new font drops the lines made with the old one; they come back with the next layout.
    m_text->SetFont(std::make_unique<GUIFont>(String("middle"), Color(1, 1, 1, 1), 12));
    EXPECT_EQ(m_text->GetLineCount(), 0);
    EXPECT_EQ(Lines().size(), 2u);
    // The effects are made anew with the lines and have to point to the new font, as the old one
    // was replaced.
    EXPECT_EQ(m_text->GetLineEffect(0)->GetFont(), m_text->GetFont());
}
} // namespace
