/*
 * Turns marked-up text into lines of styled runs and keeps a text symbol for the runs that have
 * something to draw. AddText cuts the text, lets tags change the current style and hands finished
 * lines to AddLine, which wraps and stores them; this makes no symbols but sets the dirty bits.
 * Update later does the work those bits ask for, in the order Rebuild, ApplyMove, Restack, and
 * Draw renders what Restack left shown. Measuring shares the one m_measureFont, whose style is
 * whatever was set last, so SetMeasureStyle has to come before each use.
 */
#include "gui/TextLayout.h"

#include "core/DynamicArray.h"
#include "core/LocalizationManager.h"
#include "core/Tokenizer.h"
#include "game/Root.h"
#include "gui/GUIStandartColors.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Both a separator of the markup and the text stored in a tab run, even one made from a TAB; IsTab
// knows the run by it.
const char kTabRunText[] = "@tab@";
// Larger sizes would let text widths overflow; a size below 1 has no sensible look.
constexpr int32_t kTagSizeMax = 1000;

enum class TagKey
{
    // An unknown key, or one whose value was already used; ApplyTagValue ignores values under it.
    kNone,
    kFont,
    kColor,
    kSize,
};

// The markup's separators, tried in this order at every position (so CR LF is one).
const Tokenizer& TextLayoutMarkupTokenizer()
{
    static const Tokenizer tokenizer = []
    {
        Tokenizer t;
        t << "|"
          << "\r\n"
          << "\r"
          << "\n"
          << "</"
          << "/>"
          << "\t" << kTabRunText;
        return t;
    }();
    return tokenizer;
}

// A tag's items: "key:value" pairs separated by ",".
const Tokenizer& TextLayoutTagTokenizer()
{
    static const Tokenizer tokenizer = []
    {
        Tokenizer t;
        t << ":"
          << ",";
        return t;
    }();
    return tokenizer;
}

TagKey ParseTagKey(const String& piece)
{
    // Case and outer blanks of a key do not matter, so the " Size" in "font:a, Size:12" is found.
    String key(piece);
    key.TrimSpaces();
    key.ToLower();
    if (key == "font")
        return TagKey::kFont;
    if (key == "color")
        return TagKey::kColor;
    if (key == "size")
        return TagKey::kSize;
    return TagKey::kNone;
}

// A colour value: three numbers (red, green, blue), else a hexadecimal 0xAARRGGBB, else a standard
// colour name. True when the style's colour changed.
bool ApplyTagColor(TextStyle& style, const String& value)
{
    Color color;
    if (std::sscanf(value.c_str(), "%f %f %f", &color.r, &color.g, &color.b) == 3)
        color.a = 1.0f;
    else if (unsigned int packed = 0; std::sscanf(value.c_str(), "%x", &packed) != 0)
    {
        // An empty value reads as end of input, leaving 0: transparent black.
        color.FromARGB(packed);
    }
    else if (g_StandartColors != nullptr)
        color = g_StandartColors->GetColor(value.c_str());
    else
        return false;
    const Color& old = style.color;
    if (color == old)
        return false;
    style.color = color;
    return true;
}

// Applies one value to the style; true when it changed the style.
bool ApplyTagValue(TextStyle& style, TagKey key, const String& value)
{
    switch (key)
    {
    case TagKey::kFont:
        if (value == style.fontName)
            return false;
        style.fontName = value;
        return true;
    case TagKey::kColor:
        return ApplyTagColor(style, value);
    case TagKey::kSize:
    {
        // Stays 0 when the value is no number, and the range check below then drops it. "%i" also
        // reads prefixes: "0x10" is 16 and "010" is 8.
        int size = 0;
        std::sscanf(value.c_str(), "%i", &size);
        if (size < 1 || size > kTagSizeMax || size == style.size)
            return false;
        style.size = size;
        return true;
    }
    case TagKey::kNone:
        break;
    }
    return false;
}

int32_t SymbolWidth(const PlaneSymbol& symbol)
{
    float w = 0.0f;
    float h = 0.0f;
    symbol.GetBounds(w, h);
    return static_cast<int32_t>(w);
}

int32_t SymbolHeight(const PlaneSymbol& symbol)
{
    float w = 0.0f;
    float h = 0.0f;
    symbol.GetBounds(w, h);
    return static_cast<int32_t>(h);
}

// Moves the symbol's first quad, and the others with it, to the height y.
void MoveSymbolToY(PlaneSymbol& symbol, float y)
{
    float x = 0.0f;
    float oldY = 0.0f;
    symbol.GetPosition(0, x, oldY);
    symbol.SetPosition(x, y, -1);
}
} // namespace

std::unique_ptr<TextRun> TextRun::CopyWithText(const String& newText) const
{
    auto copy = std::make_unique<TextRun>(style, newText);
    copy->shown = shown;
    return copy;
}

bool TextRun::IsTab() const
{
    return text == kTabRunText;
}

// Only the reference is kept, so the owner must outlive the layout. The owner is not called here,
// so it may still be under construction.
TextLayout::TextLayout(const TextLayoutOwner& owner) : m_owner(owner) {}

TextLayout::~TextLayout()
{
    Clear();
}

void TextLayout::AddText(const String& text)
{
    String source(text);
    if (!text.IsEmpty() && text.c_str()[0] == '#')
    {
        // Without a localisation manager the key itself, with its "#", is laid out as the text.
        if (const LocalizationManager* localization = Root::GetLocalizationManager())
            source = localization->GetString(text);
    }
    DynamicArray<Token> tokens;
    if (!TextLayoutMarkupTokenizer().Tokenize(source, tokens))
        return;

    // Wrapping is done now, with this one frame, and not in Rebuild: a later change of the text
    // area's width does not re-wrap lines already stored.
    const TextLayoutFrame frame = m_owner.GetTextLayoutFrame();
    auto pending = std::make_unique<TextLine>();
    for (int32_t i = 0; i < tokens.GetSize(); ++i)
    {
        const Token& token = tokens[i];
        // A run copies m_style when it is made, so a tag changes only what follows it:
        // "a</size:20/>b" gives "a" in the old size and "b" in size 20.
        if (token.m_separatorBefore == "</" && token.m_separatorAfter == "/>")
        {
            ApplyTag(token.m_text);
            continue;
        }
        // A token knows the separator before it, so that one is handled ahead of the token's own
        // text: in "a|b" the token "b" first closes the line holding "a", then starts the next.
        if (token.m_separatorBefore == "\t" || token.m_separatorBefore == kTabRunText)
            pending->runs.push_back(std::make_unique<TextRun>(m_style, String(kTabRunText)));
        else if (token.m_separatorBefore == "|")
        {
            // Two bars in a row leave a line without runs; the empty run gives it the height of
            // the current style's font.
            if (pending->runs.empty())
                pending->runs.push_back(std::make_unique<TextRun>(m_style, String()));
            AddLine(std::move(pending), frame);
            pending = std::make_unique<TextLine>();
        }
        if (!token.m_text.IsEmpty())
            pending->runs.push_back(std::make_unique<TextRun>(m_style, token.m_text));
    }
    // Text after the last bar needs no closing bar. "a|" gives one line, since nothing follows the
    // bar.
    if (!pending->runs.empty())
        AddLine(std::move(pending), frame);

    TrimToMaxLines();
    // Every run, old ones too: text beside a tag or a line break touches its neighbour.
    for (const std::unique_ptr<TextLine>& line : m_lines)
    {
        // This also removes the blank that WrapRun leaves at the head of a wrapped line's rest.
        for (const std::unique_ptr<TextRun>& run : line->runs)
            run->text.TrimSpaces();
    }
    m_dirty = kDirtyAll;
}

void TextLayout::ApplyTag(const String& tag)
{
    DynamicArray<Token> pieces;
    TextLayoutTagTokenizer().Tokenize(tag, pieces);
    TextStyle style = m_style;
    // The call stands to the left of "||" below, so a later value is still applied after an
    // earlier one has changed the style.
    bool changed = false;
    TagKey key = TagKey::kNone;
    for (int32_t i = 0; i < pieces.GetSize(); ++i)
    {
        // "color:1 1 .1, size:12" arrives as "color", "1 1 .1", " size" and "12"; the pieces after
        // a ":" are values, the others keys.
        const Token& piece = pieces[i];
        if (piece.m_separatorBefore == ":")
        {
            // A key takes the first value after it only.
            changed = ApplyTagValue(style, key, piece.m_text) || changed;
            key = TagKey::kNone;
        }
        else
            key = ParseTagKey(piece.m_text);
    }
    if (changed)
        m_style = style;
}

void TextLayout::AddLine(std::unique_ptr<TextLine> line, const TextLayoutFrame& frame)
{
    // A wrapped line's rest is completed in turn, until nothing is left.
    while (line != nullptr)
    {
        const int32_t width = frame.textAreaWidth;
        std::unique_ptr<TextLine> rest;
        // LineWidth includes textDX, as does the test in the loop, so a line found too wide here
        // has a run that passes the edge there. A width of 0 or less turns wrapping off.
        if (frame.wordWrap && width > 0 && LineWidth(*line, -1, frame) > width)
        {
            int32_t sum = 0;
            for (size_t i = 0; i < line->runs.size(); ++i)
            {
                const TextRun& run = *line->runs[i];
                // The sum so far goes in because a tab's width depends on where it starts.
                sum += RunWidth(run, sum, frame);
                if (!run.text.IsEmpty() && sum + frame.textDX > width)
                {
                    rest = WrapRun(line, i, frame);
                    break;
                }
            }
        }
        // After a wrap the first part is already stored and line is null, so this stores only a
        // line that was left whole.
        if (line != nullptr)
            m_lines.push_back(std::move(line));
        line = std::move(rest);
    }
}

std::unique_ptr<TextLine> TextLayout::WrapRun(std::unique_ptr<TextLine>& line, size_t i,
                                              const TextLayoutFrame& frame)
{
    // Measured before run i is moved out below, which leaves a null slot that neither helper
    // touches. The width includes textDX.
    const int32_t before = LineWidth(*line, static_cast<int32_t>(i), frame);
    // Words are filled up to 10 short of the edge, though AddLine wraps only past the edge itself:
    // with an area of 200 and 50 taken by earlier runs, words may measure up to 140 together.
    const int32_t limit = frame.textAreaWidth - 10;
    const std::unique_ptr<TextRun> run = std::move(line->runs[i]);
    const String& text = run->text;
    const int32_t length = text.GetLength();

    // The runs before i and a copy of the run holding the words taken.
    const auto appendFirstPart = [&](const String& taken)
    {
        auto first = std::make_unique<TextLine>();
        for (size_t k = 0; k < i; ++k)
            first->runs.push_back(std::move(line->runs[k]));
        first->runs.push_back(run->CopyWithText(taken));
        m_lines.push_back(std::move(first));
    };
    // The runs after i, behind the given run when there is one.
    const auto restOfLine = [&](std::unique_ptr<TextRun> head)
    {
        auto rest = std::make_unique<TextLine>();
        if (head != nullptr)
            rest->runs.push_back(std::move(head));
        for (size_t k = i + 1; k < line->runs.size(); ++k)
            rest->runs.push_back(std::move(line->runs[k]));
        // The null line tells AddLine that nothing is left to store. appendFirstPart reads line,
        // so it has to be called before this helper.
        line.reset();
        return rest->runs.empty() ? nullptr : std::move(rest);
    };

    String taken;
    // Every pass either takes a word that is not the last, or ends the split.
    for (int32_t start = 0;;)
    {
        // A word runs up to the next space after its first character; the last one is the rest.
        int32_t end = text.FindCharFrom(' ', start + 1, false);
        if (end < 0)
            end = length;
        const bool last = end == length;
        // Words after the first keep the blank before them: "foo bar baz" is cut into "foo", "
        // bar" and " baz", so taken + word is measured as it stands in the text.
        const String word = text.Mid(start, end - start);
        // Measuring the runs ahead may have left the font in another run's style.
        SetMeasureStyle(run->style, frame);
        if (!last && before + m_measureFont.GetTextWidth(taken + word) <= limit)
        {
            taken += word;
            start = end;
            continue;
        }
        // The word that did not fit starts the rest, which keeps this run's style and goes through
        // AddLine's loop again.
        if (!taken.IsEmpty())
        {
            appendFirstPart(taken);
            return restOfLine(run->CopyWithText(text.Mid(start, length - start)));
        }
        // A word wider than the line on its own stays whole.
        taken = word;
        // The first word is taken even when it does not fit, also behind earlier runs. Without
        // this a split could use up nothing and AddLine would loop for ever.
        start = end;
        if (last)
        {
            appendFirstPart(taken);
            return restOfLine(nullptr);
        }
    }
}

void TextLayout::TrimToMaxLines()
{
    // A limit of 0 or less keeps all lines. m_firstLine is an index and is not adjusted when lines
    // drop off the front.
    while (m_maxLines > 0 && static_cast<int32_t>(m_lines.size()) > m_maxLines)
        m_lines.pop_front();
}

void TextLayout::Clear()
{
    m_lines.clear();
}

void TextLayout::SetMaxLines(int32_t n)
{
    m_maxLines = n;
    if (n > 0 && static_cast<int32_t>(m_lines.size()) > n)
    {
        TrimToMaxLines();
        m_dirty = kDirtyAll;
    }
}

bool TextLayout::ScrollUp()
{
    m_dirty |= kDirtyVisibility;
    if (m_firstLine <= 0)
        return false;
    --m_firstLine;
    return true;
}

bool TextLayout::ScrollDown()
{
    // The end line is itself a valid first line: with an end of 3 the step from 2 to 3 passes and
    // the next is refused. Without lines the end is -1, so the step is refused too.
    if (m_firstLine + 1 > GetScrollEndLine())
        return false;
    ++m_firstLine;
    m_dirty |= kDirtyVisibility;
    return true;
}

void TextLayout::ScrollToTop()
{
    m_firstLine = 0;
    m_dirty |= kDirtyVisibility;
}

int32_t TextLayout::ScrollToEnd()
{
    // Without lines the end is -1; the view then stays at the top.
    m_firstLine = std::max(0, GetScrollEndLine());
    m_dirty |= kDirtyVisibility;
    return m_firstLine;
}

int32_t TextLayout::GetScrollEndLine() const
{
    const TextLayoutFrame frame = m_owner.GetTextLayoutFrame();
    const int32_t last = GetLineCount() - 1;
    if (last < 0)
        return -1;
    const int32_t room = frame.height - 2 * frame.textDY;
    int32_t sum = 0;
    for (int32_t i = last; i >= 0; --i)
    {
        sum += LineHeight(GetLine(i), frame);
        if (sum > room)
            return i == last ? last : i + 1;
    }
    return 0;
}

int32_t TextLayout::GetTotalHeight() const
{
    const TextLayoutFrame frame = m_owner.GetTextLayoutFrame();
    int32_t sum = 0;
    for (const std::unique_ptr<TextLine>& line : m_lines)
        sum += LineHeight(*line, frame);
    return sum;
}

int32_t TextLayout::GetLineHeight(const TextLine& line) const
{
    return LineHeight(line, m_owner.GetTextLayoutFrame());
}

int32_t TextLayout::GetLineWidth(const TextLine& line, int32_t n) const
{
    return LineWidth(line, n, m_owner.GetTextLayoutFrame());
}

int32_t TextLayout::GetMaxLineWidth()
{
    // Brings the symbols up to date first, since RunWidth takes a symbol's own bounds where there
    // is one.
    Update();
    const TextLayoutFrame frame = m_owner.GetTextLayoutFrame();
    int32_t widest = 0;
    for (const std::unique_ptr<TextLine>& line : m_lines)
        widest = std::max(widest, LineWidth(*line, -1, frame));
    return widest;
}

void TextLayout::MoveTo(int32_t x, int32_t y)
{
    if (x == m_positionX && y == m_positionY)
        return;
    // Differences add up until the next Update: going from 10 to 30 and then to 25 leaves a
    // pending move of 15.
    m_moveX += x - m_positionX;
    m_moveY += y - m_positionY;
    m_positionX = x;
    m_positionY = y;
    m_dirty |= kDirtyMove;
}

bool TextLayout::SetMeasureStyle(const TextStyle& style, const TextLayoutFrame& frame) const
{
    // Callers take false as a width or height of 0.
    if (frame.font == nullptr)
        return false;
    m_measureFont.SetName(style.fontName);
    if (m_measureFont.GetSize() != style.size)
        m_measureFont.SetSize(style.size);
    m_measureFont.SetColor(style.color);
    return true;
}

int32_t TextLayout::RunWidth(const TextRun& run, int32_t sumBefore, const TextLayoutFrame& frame) const
{
    if (run.symbol != nullptr)
        return SymbolWidth(*run.symbol);
    // A tab reaches to the next multiple of tabSize: with 50, a tab at 120 is 30 wide and one at
    // 100 a full 50. The test for a positive size also keeps the remainder from dividing by 0.
    if (run.IsTab())
        return frame.tabSize > 0 ? frame.tabSize - sumBefore % frame.tabSize : 0;
    return SetMeasureStyle(run.style, frame) ? m_measureFont.GetTextWidth(run.text) : 0;
}

int32_t TextLayout::LineWidth(const TextLine& line, int32_t n, const TextLayoutFrame& frame) const
{
    if (frame.font == nullptr)
        return 0;
    // A count past the end is cut to the number of runs.
    const size_t count = n < 0 ? line.runs.size() : std::min(line.runs.size(), static_cast<size_t>(n));
    int32_t sum = 0;
    for (size_t k = 0; k < count; ++k)
        sum += RunWidth(*line.runs[k], sum, frame);
    return sum + frame.textDX;
}

int32_t TextLayout::LineHeight(const TextLine& line, const TextLayoutFrame& frame) const
{
    int32_t height = 0;
    for (const std::unique_ptr<TextRun>& run : line.runs)
    {
        // Tab and empty runs have no symbol and count with their font's height, which is what
        // keeps a blank line from collapsing.
        if (run->symbol != nullptr)
            height = std::max(height, SymbolHeight(*run->symbol));
        else if (SetMeasureStyle(run->style, frame))
            height = std::max(height, m_measureFont.GetHeight());
    }
    return height;
}

void TextLayout::Update()
{
    if (m_dirty == 0)
        return;
    const TextLayoutFrame frame = m_owner.GetTextLayoutFrame();
    // All three bits are needed for a rebuild, because new symbols must also be moved to the
    // screen and restacked.
    if ((m_dirty & kDirtyAll) == kDirtyAll)
        Rebuild(frame);
    // The move must come before the restack: Restack writes absolute heights from m_positionY, and
    // a move applied afterwards would shift them a second time.
    if ((m_dirty & kDirtyMove) != 0)
        ApplyMove();
    if ((m_dirty & kDirtyVisibility) != 0)
        Restack(frame);
    m_dirty = 0;
}

void TextLayout::Rebuild(const TextLayoutFrame& frame)
{
    const bool leftToRight = (frame.align & kLeftToRight) != 0;
    const bool topToBottom = (frame.align & kTopToBottom) != 0;
    const int32_t h = leftToRight ? 1 : -1;
    const int32_t v = topToBottom ? 1 : -1;
    // The signs turn the margins inwards from the starting edge: with textDX 4 and a width of 200,
    // text starts at 4 when flowing right and at 196 when flowing left.
    const float ox = static_cast<float>(h * frame.textDX);
    const float oy = static_cast<float>(v * frame.textDY);
    const int32_t width = frame.textAreaWidth;
    const int32_t tab = frame.tabSize;
    // Right-to-left runs and bottom-to-top lines start from the text area's far edges.
    const int32_t startX = leftToRight ? 0 : width;
    int32_t y = topToBottom ? 0 : frame.height;
    // The symbols are made in the owner's coordinates; the move takes them to the screen.
    m_positionX = frame.screenX;
    m_positionY = frame.screenY;
    // Assigned, not added: new symbols start from the owner's origin, so the whole screen offset
    // replaces a move still pending from MoveTo.
    m_moveX = frame.screenX;
    m_moveY = frame.screenY;

    // Old symbols go before the font check, so an owner that has lost its font shows nothing
    // instead of stale text.
    for (const std::unique_ptr<TextLine>& line : m_lines)
    {
        for (const std::unique_ptr<TextRun>& run : line->runs)
            run->symbol.reset();
    }
    if (frame.font == nullptr)
        return;
    m_measureFont.SetFrom(*frame.font);

    const size_t lineCount = m_lines.size();
    for (size_t l = 0; l < lineCount; ++l)
    {
        // Bottom-to-top flow places the last line first, at the bottom edge; the stored order does
        // not change. Runs are walked backwards in the same way for right-to-left flow.
        TextLine& line = *m_lines[topToBottom ? l : lineCount - 1 - l];
        const size_t runCount = line.runs.size();
        int32_t x = startX;
        int32_t lineHeight = 0;
        for (size_t r = 0; r < runCount; ++r)
        {
            TextRun& run = *line.runs[leftToRight ? r : runCount - 1 - r];
            SetMeasureStyle(run.style, frame);
            if (run.IsTab())
            {
                // Right to left, the stops count from the right edge: with width 200, tab 50 and x
                // 80, the 120 already used leave 20 over, so x moves by -30 to 50, which is 150
                // from the edge.
                if (tab > 0)
                    x += leftToRight ? tab - x % tab : (width - x) % tab - tab;
            }
            else if (run.text.IsEmpty())
            {
                // An empty run sets the height only while the line has none; a taller text run
                // after it can still raise it.
                if (lineHeight == 0)
                    lineHeight = m_measureFont.GetHeight();
            }
            else
            {
                run.symbol = m_measureFont.CreateText(run.text.c_str(), static_cast<float>(x) + ox,
                                                      static_cast<float>(y) + oy, -1.0f);
                // A run whose symbol could not be made takes no room and is skipped by the move,
                // the restack and the drawing.
                if (run.symbol == nullptr)
                    continue;
                x += h * SymbolWidth(*run.symbol);
                lineHeight = std::max(lineHeight, m_measureFont.GetHeight());
                // The symbol was made with its left edge at the old x, which should be its right
                // edge. With x 200 and a width of 40, x is now 160 and the symbol moves there.
                if (!leftToRight)
                {
                    float left = 0.0f;
                    float top = 0.0f;
                    run.symbol->GetPosition(0, left, top);
                    run.symbol->SetPosition(static_cast<float>(x) + ox, top, -1);
                }
                run.symbol->SetVisible(0);
                // The owner draws it, not a scene layer.
                run.symbol->LeaveAllLayers();
            }
        }
        y += v * lineHeight;
        // Going upwards, a line's top is known only once its full height is: at y 100 a line of 20
        // is made at 100 and then lifted to 80.
        if (!topToBottom)
        {
            for (const std::unique_ptr<TextRun>& run : line.runs)
            {
                if (run->symbol != nullptr)
                    MoveSymbolToY(*run->symbol, static_cast<float>(y) + oy);
            }
        }
    }
}

void TextLayout::ApplyMove()
{
    // Shifts hidden runs as well, so their x is right when scrolling brings them into view.
    for (const std::unique_ptr<TextLine>& line : m_lines)
    {
        for (const std::unique_ptr<TextRun>& run : line->runs)
        {
            if (run->symbol == nullptr)
                continue;
            float x = 0.0f;
            float y = 0.0f;
            run->symbol->GetPosition(0, x, y);
            run->symbol->SetPosition(x + static_cast<float>(m_moveX), y + static_cast<float>(m_moveY), -1);
        }
    }
    // Cleared because the shift is relative; the next move would otherwise repeat it.
    m_moveX = 0;
    m_moveY = 0;
}

void TextLayout::Restack(const TextLayoutFrame& frame)
{
    const int32_t oy = (frame.align & kTopToBottom) != 0 ? frame.textDY : -frame.textDY;
    m_hiddenCount = 0;
    int32_t used = 0;
    bool full = false;
    for (int32_t i = 0; i < GetLineCount(); ++i)
    {
        TextLine& line = *m_lines[static_cast<size_t>(i)];
        // Once a line does not fit, full hides the ones after it too, even a shorter one that
        // would fit, so the shown lines stay consecutive.
        if (i >= m_firstLine && !full)
        {
            const int32_t height = LineHeight(line, frame);
            if (used + height > frame.height + 2 * oy)
                full = true;
            else
            {
                // The shown lines stack from the owner's top, whatever the flow.
                for (const std::unique_ptr<TextRun>& run : line.runs)
                {
                    if (run->symbol == nullptr)
                        continue;
                    run->shown = 1;
                    MoveSymbolToY(*run->symbol, static_cast<float>(m_positionY + used + oy));
                }
                used += height;
                continue;
            }
        }
        // Counts lines above the view as well as those below it.
        ++m_hiddenCount;
        for (const std::unique_ptr<TextRun>& run : line.runs)
        {
            if (run->symbol != nullptr)
                run->shown = 0;
        }
    }
}

void TextLayout::Draw()
{
    // Uses the state of the last Update and does not call it, so pending changes show only after
    // the next one.
    for (const std::unique_ptr<TextLine>& line : m_lines)
    {
        for (const std::unique_ptr<TextRun>& run : line->runs)
        {
            if (run->shown == 0 || run->symbol == nullptr)
                continue;
            // Visible only around its own Render, matching the hidden state Rebuild gave it.
            run->symbol->SetVisible(1);
            run->symbol->Render(0.0f);
            run->symbol->SetVisible(0);
        }
    }
}
