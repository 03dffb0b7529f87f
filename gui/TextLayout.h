#pragma once
// Marked-up text turned into lines of coloured, sized runs with one text symbol
// per run. The markup: "|" ends a line, "@tab@" or a TAB moves to the next tab
// stop, and a tag such as "</color:1 1 .1, font:int01, size:12/>" changes the
// look of all text after it (line feeds are ignored). The rich-text component
// that owns a layout hands it its frame (text area, margins, flow, font) and
// draws it; a layout whose owner has no font measures and draws nothing.

#include "core/Color.h"
#include "core/String.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The look of a run: a font under "FONTS\", a size (10 is the font's natural size) and a colour.
struct TextStyle
{
    String fontName;
    int32_t size = 10;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A piece of text drawn in one style. The text "@tab@" marks a tab run; an empty text an empty run,
// which keeps an empty line's height.
struct TextRun
{
    TextRun() = default;
    TextRun(const TextStyle& style_, const String& text_) : style(style_), text(text_) {}
    // A run with this one's style, shown flag and the given text, without a symbol.
    std::unique_ptr<TextRun> CopyWithText(const String& newText) const;
    bool IsTab() const;

    TextStyle style;
    // Made by the last rebuild; the run's own.
    std::unique_ptr<PlaneSymbol> symbol;
    String text;
    // 1 while the run's line lies in the visible window.
    int32_t shown = 1;
};

// The runs of one line in reading order; a line owns its runs.
struct TextLine
{
    std::vector<std::unique_ptr<TextRun>> runs;
};

// What a layout reads from the component that shows it, each time it needs it.
struct TextLayoutFrame
{
    // The component's position on the screen (its parents' offsets added).
    int32_t screenX = 0;
    int32_t screenY = 0;
    // The text area: the component's width less its scroll bar's width plus 2, and its height.
    int32_t textAreaWidth = 0;
    int32_t height = 0;
    // Alignment flags; the "ALH_LEFT" bit makes runs flow left to right, the "ALV_TOP" bit lines top
    // to bottom.
    int32_t align = 0;
    int32_t textDX = 0;
    int32_t textDY = 0;
    int32_t tabSize = 50;
    bool wordWrap = false;
    // The component's font; null when it has none.
    const GUIFont* font = nullptr;
};

class TextLayoutOwner
{
public:
    virtual TextLayoutFrame GetTextLayoutFrame() const = 0;

protected:
    ~TextLayoutOwner() = default;
};

class TextLayout final
{
public:
    // Dirty bits: apply the pending move, restack the visible lines, rebuild the symbols.
    static constexpr int32_t kDirtyMove = 1;
    static constexpr int32_t kDirtyVisibility = 2;
    static constexpr int32_t kDirtyRebuild = 4;
    static constexpr int32_t kDirtyAll = kDirtyMove | kDirtyVisibility | kDirtyRebuild;
    // Of the owner's alignment flags, the two that choose the flow.
    static constexpr int32_t kLeftToRight = 2;
    static constexpr int32_t kTopToBottom = 16;

    explicit TextLayout(const TextLayoutOwner& owner);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Parses the marked-up text (a leading "#" makes it a localisation key) and appends its lines,
    // keeping at most MaxLines; marks a rebuild. The view stays where it was.
    void AddText(const String& text);
    // Runs what the dirty bits ask for: rebuild, move, restacking of the visible lines.
    void Update();
    // Draws the symbol of every shown run.
    void Draw();
    // Deletes every line; the first line, the current style and the dirty bits stay.
    void Clear();
    // Keeps at most n lines (0: no limit), dropping the oldest.
    void SetMaxLines(int32_t n);
    int32_t GetMaxLines() const { return m_maxLines; }

    // One line up or down; false when already at the top or the end.
    bool ScrollUp();
    bool ScrollDown();
    void ScrollToTop();
    // Scrolls to the end; answers the new first line.
    int32_t ScrollToEnd();
    // The first line that lets the last lines fill the text height; 0 when all fit; the last line
    // when it alone does not fit; -1 without lines.
    int32_t GetScrollEndLine() const;

    int32_t GetTotalHeight() const;
    int32_t GetLineHeight(const TextLine& line) const;
    // The width of the first n runs (all when n is negative) plus the margin TextDX.
    int32_t GetLineWidth(const TextLine& line, int32_t n) const;
    // Updates, then the widest line's width; 0 without lines.
    int32_t GetMaxLineWidth();

    // The owner moved to the screen position: its text follows at the next update.
    void MoveTo(int32_t x, int32_t y);
    // Makes the next update rebuild every symbol (after the owner's frame changed).
    void MarkRebuild() { m_dirty = kDirtyAll; }

    int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
    const TextLine& GetLine(int32_t i) const { return *m_lines[static_cast<size_t>(i)]; }
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetHiddenCount() const { return m_hiddenCount; }
    int32_t GetDirty() const { return m_dirty; }
    int32_t GetPositionX() const { return m_positionX; }
    int32_t GetPositionY() const { return m_positionY; }
    const TextStyle& GetCurrentStyle() const { return m_style; }
    void SetCurrentStyle(const TextStyle& style) { m_style = style; }

private:
    // Applies a tag's items ("key:value" separated by ",") to the current style.
    void ApplyTag(const String& tag);
    // Completes a pending line, wrapping it at the text-area width when the owner wraps.
    void AddLine(std::unique_ptr<TextLine> line, const TextLayoutFrame& frame);
    // Splits the line at run i, whose text is not empty and passes the text-area width: appends the
    // first part and answers the rest still to complete (null when nothing follows). The line is
    // used up.
    std::unique_ptr<TextLine> WrapRun(std::unique_ptr<TextLine>& line, size_t i,
                                      const TextLayoutFrame& frame);
    // Drops the oldest lines until at most MaxLines remain.
    void TrimToMaxLines();

    void Rebuild(const TextLayoutFrame& frame);
    void ApplyMove();
    void Restack(const TextLayoutFrame& frame);

    // A run's width after runs of width sumBefore.
    int32_t RunWidth(const TextRun& run, int32_t sumBefore, const TextLayoutFrame& frame) const;
    int32_t LineWidth(const TextLine& line, int32_t n, const TextLayoutFrame& frame) const;
    int32_t LineHeight(const TextLine& line, const TextLayoutFrame& frame) const;
    int32_t ScrollEndLine(const TextLayoutFrame& frame) const;
    // The measuring font set to the style; false when the owner has no font.
    bool SetMeasureStyle(const TextStyle& style, const TextLayoutFrame& frame) const;

    const TextLayoutOwner& m_owner;
    std::deque<std::unique_ptr<TextLine>> m_lines;
    int32_t m_positionX = 0;
    int32_t m_positionY = 0;
    int32_t m_moveX = 0;
    int32_t m_moveY = 0;
    int32_t m_firstLine = 0;
    int32_t m_hiddenCount = 0;
    int32_t m_maxLines = 0;
    TextStyle m_style;
    int32_t m_dirty = kDirtyAll;
    // Set to a run's style to measure it; it keeps the width of the last text measured.
    mutable GUIFont m_measureFont;
};
