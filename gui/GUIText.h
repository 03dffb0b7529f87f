#pragma once
// The plain text component: a caption of one or more lines ("|" breaks a line)
// in one font and colour, placed by an alignment, optionally wrapped at the
// component's width and cut with "..." at a number of lines, with an optional
// box behind each line and an optional text effect. A caption beginning with "#"
// is a localisation key. Lines are made again lazily when the caption changes.

#include "gui/GUIVisual.h"

#include <memory>
#include <vector>

class GUIFont;
class GUITextFX;
class PlaneSymbol;

class GUIText : public GUIVisual
{
public:
    // No caption, no font (Init makes "middle"), spacing 1, left and top alignment, no limit.
    explicit GUIText(const String& name);
    ~GUIText() override;

    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // A text has no picture: both forms do nothing and answer 0.
    int32_t SetTexture(std::unique_ptr<GUITextureRect>) override { return 0; }
    int32_t SetTexture(const char*, int32_t) override { return 0; }
    bool ReportsTextureErrors() const override { return false; }
    void Draw() override;
    void Update(float step) override;

    // Splits the caption into lines again when it changed; with look, recolours the lines and
    // (unless centred or bottom-aligned) makes the Height follow the lines.
    void UpdateText(bool applyLook);
    // Adds one paragraph, wrapped at the Width with word wrap; nothing without a font.
    void AddParagraph(const String& text);
    // Adds one line ("#" localised, empty as one space); nothing without a font.
    void AddLine(const String& text);
    // Deletes every line.
    void ClearLines();
    // Cuts the caption to the Width and appends "..." when anything was cut; 0 without a font, else 1.
    int32_t FitCaption();
    // The font colour, applied to every line at once.
    void SetTextColor(const Color& color);
    // Takes the font (null ignored); the lines are made again with it.
    void SetFont(std::unique_ptr<GUIFont> font);

    // Widths of a line's shown and hidden leading characters; 0 for a line that does not exist.
    int32_t GetLineWidth(int32_t line) const;
    int32_t GetClippedWidth(int32_t line) const;
    // Hides leading characters of the line until its shown width is at most the width.
    void ClipLineLeft(int32_t line, int32_t width);
    // The height of the first line's first character; 0 without a font or lines.
    int32_t GetLineHeight();
    int32_t GetTextWidth();
    int32_t GetTextHeight();
    // Adds the line's offset inside the component to the point.
    void GetLinePosition(IntPoint& point, int32_t line);
    // With an effect: start (stop) every line's effect; whether any line's effect runs.
    void BeginEffects();
    void EndEffects();
    bool IsEffectRunning() const;

    const String& GetCaption() const { return m_caption; }
    void SetCaption(const String& caption) { m_caption = caption; }
    int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
    const String& GetLineText(int32_t line) const { return m_lines[static_cast<size_t>(line)]->text; }
    PlaneSymbol* GetLineSymbol(int32_t line) const
    {
        return m_lines[static_cast<size_t>(line)]->symbol.get();
    }
    bool HasLineBackground(int32_t line) const
    {
        return m_lines[static_cast<size_t>(line)]->background != nullptr;
    }
    GUITextFX* GetLineEffect(int32_t line) const { return m_lines[static_cast<size_t>(line)]->effect.get(); }
    GUIFont* GetFont() const { return m_font.get(); }
    GUITextFX* GetEffect() const { return m_effect.get(); }
    int32_t GetTextAlign() const { return m_textAlign; }
    void SetTextAlign(int32_t align) { m_textAlign = align; }
    int32_t GetSpacing() const { return m_spacing; }
    // The lines' offset from the aligned position ("TextDX", "TextDY").
    void SetTextOffset(int32_t dx, int32_t dy)
    {
        m_textDX = dx;
        m_textDY = dy;
    }
    int32_t GetTextDX() const { return m_textDX; }
    int32_t GetTextDY() const { return m_textDY; }
    void SetWordWrap(bool on) { m_wordWrap = on ? 1 : 0; }
    void SetMaxStringsCount(int32_t count) { m_maxStringsCount = count; }
    void SetKeptLines(bool on) { m_keptLines = on ? 1 : 0; }
    void SetBackground(const Color& color, bool show)
    {
        m_backgroundColor = color;
        m_showBackground = show ? 1 : 0;
    }

private:
    struct Line
    {
        std::unique_ptr<GUITextFX> effect;
        std::unique_ptr<PlaneSymbol> symbol;
        std::unique_ptr<PlaneSymbol> background;
        String text;
    };

    // Makes the line's symbols (and effect instance) for its text; the box only when boxed.
    void BuildLine(Line& line, bool boxed);
    // Replaces the font, rebinding the effect and dropping the lines made with the old one.
    void ReplaceFont(std::unique_ptr<GUIFont> font);
    // The text with a leading "#" looked up in the localisation.
    static String Localised(const String& text);

    String m_caption;
    String m_laidOutCaption;
    std::vector<std::unique_ptr<Line>> m_lines;
    std::unique_ptr<GUIFont> m_font;
    std::unique_ptr<GUITextFX> m_effect;
    int32_t m_spacing = 1;
    int32_t m_textDX = 0;
    int32_t m_textDY = 0;
    int32_t m_keptLines = 0;
    int32_t m_wordWrap = 0;
    Color m_backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_showBackground = 0;
    Color m_appliedColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_textAlign = ALH_LEFT | ALV_TOP;
    int32_t m_maxStringsCount = -1;
};
