#pragma once
// The rich-text component: marked-up, multi-line text laid out by a TextLayout in
// the component's font, with margins, tab stops, optional word wrap and a child
// scroll bar that appears while the text does not fit. The text comes from the
// description ("Text" or "TextFile") and from AddText; the console shows its
// output in one.

#include "gui/GUIVisual.h"
#include "gui/TextLayout.h"

#include <cstdint>
#include <memory>

class GUIFont;
class GUIScrollBar;

class GUIAdvText : public GUIVisual, public TextLayoutOwner
{
public:
    explicit GUIAdvText(const String& name);
    // Returns the scroll bar to its minimum, clears the layout and deletes the font.
    ~GUIAdvText() override;

    // Font, margins, tab size, MaxLines, the text and the scroll bar; a negative result of the
    // visual keys, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // The background picture, then the layout.
    void Draw() override;
    // The layout, the scroll bar's visibility and position, and the text following the component.
    void Update(float step) override;
    TextLayoutFrame GetTextLayoutFrame() const override;

    // The width; the scroll bar goes to the right edge.
    void SetTextWidth(int32_t width);
    // The height, given to the scroll bar too; the layout is rebuilt.
    void SetTextHeight(int32_t height);
    // Appends marked-up text; the view stays where it was.
    void AddText(const String& text);
    // Back to the top with the scroll bar hidden, then every line deleted.
    void ClearText();
    // Adds the text of a file of the virtual file system; a file that does not open adds nothing.
    void LoadTextFile(const char* path);
    int32_t GetTextHeight() const { return m_layout.GetTotalHeight(); }
    int32_t GetTextWidth() { return m_layout.GetMaxLineWidth(); }
    // The width less the scroll bar's and 2 more pixels.
    int32_t GetTextAreaWidth() const;
    // New flow flags mark a rebuild.
    void SetAlignment(int32_t flags);
    // Scrolls line by line until line n is the first shown (as far as the text allows).
    void SetFirstLine(int32_t n);
    // Sizes the slider by the share of the text that is shown.
    void UpdateScrollBar();

    TextLayout& GetLayout() { return m_layout; }
    GUIFont* GetFont() const { return m_font.get(); }
    GUIScrollBar* GetScrollBar() const { return m_scrollBar; }
    int32_t GetAlignment() const { return m_textAlign; }
    int32_t GetTabSize() const { return m_tabSize; }
    bool GetWordWrap() const { return m_wordWrap != 0; }

private:
    // The scroll bar's change callback: its position becomes the first line.
    static int32_t OnScroll(GUIScrollBar* bar);

    std::unique_ptr<GUIFont> m_font;
    GUIScrollBar* m_scrollBar = nullptr; // a child
    IntPoint m_lastSeen;
    // The screen position the last update took; the layout is built there.
    IntPoint m_screen;
    int32_t m_textAlign = ALH_LEFT | ALV_TOP;
    int32_t m_textDX = 0;
    int32_t m_textDY = 0;
    int32_t m_tabSize = 50;
    int32_t m_wordWrap = 0;
    TextLayout m_layout;
};
