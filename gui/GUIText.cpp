/*
 * Turns a caption into lines of character quads and draws them at an aligned position. UpdateText
 * compares the caption with the one last laid out and, when they differ, splits it into
 * paragraphs; AddParagraph wraps them, AddLine stores the results, and BuildLine makes a line's
 * symbol, box and effect copy from the shared font and effect. Draw and Update both run
 * UpdateText, so a new caption takes shape at whichever comes first. Line effects hold raw
 * pointers to their symbol and font, so the lines must go before the font or the model effect is
 * replaced.
 */
#include "gui/GUIText.h"

#include "core/LocalizationManager.h"
#include "effects/PlaneSymbol.h"
#include "game/Root.h"
#include "gui/GUIFont.h"
#include "gui/GUITextFX.h"
#include "gui/GUITextureRect.h"

#include <algorithm>

namespace
{
const Color kNewFontColor(0.1f, 0.8f, 0.1f, 1.0f);
constexpr int32_t kNewFontSize = 10;
// The comparison is strict: a background alpha of exactly 0.05 still gives no box.
constexpr float kMinBackgroundAlpha = 0.05f;

// Words cut by AddParagraph carry their leading blank, so a wrapped line would otherwise start
// with one.
String TrimmedLine(String text)
{
    text.TrimChar(' ');
    return text;
}
} // namespace

GUIText::GUIText(const String& name) : GUIVisual(name)
{
    SetClass(kClassGUIText, "GUIText");
}

GUIText::~GUIText()
{
    // Members are destroyed in reverse order of declaration, which would end the font and effect
    // before the lines made from them.
    ClearLines();
}

bool GUIText::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIText || GUIVisual::IsKindOf(classId);
}

GUIComponent* GUIText::Clone(const String& name) const
{
    auto* text = new GUIText(name);
    // Without a description Init just supplies the default font and runs the base class, so the
    // caption, settings and lines of this object are not carried over.
    text->Init(nullptr, nullptr, 0);
    return text;
}

// Most keys default to the current value, so a repeated Init keeps what its section does not
// mention. A negative result of the base class is passed on before alignment, effect, wrapping and
// background are read.
int32_t GUIText::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const bool described = ini != nullptr && section != nullptr && section[0] != '\0';
    if (described)
    {
        m_caption = ini->GetString(section, "Caption", m_caption);
        const String fontName = ini->GetString(section, "FontName", String());
        // The font is replaced only for a different name, because a replacement drops the lines
        // and starts again from the default colour and size.
        if (!fontName.IsEmpty() && (!m_font || !(m_font->GetName() == fontName)))
            ReplaceFont(std::make_unique<GUIFont>(fontName, kNewFontColor, kNewFontSize));
        m_maxStringsCount = ini->GetInt(section, "max_strings_count", m_maxStringsCount);
    }
    // From here on m_font is not null, which the reads below and CreateFX rely on.
    if (!m_font)
        ReplaceFont(std::make_unique<GUIFont>(String("middle"), kNewFontColor, kNewFontSize));
    if (described)
    {
        m_font->SetSize(ini->GetInt(section, "FontSize", m_font->GetSize()));
        m_font->SetColor(ini->GetColor(section, "FontColor", m_font->GetColor()));
        // Unlike size and colour, the flags do not fall back to the font's present ones: a missing
        // key is parsed as an empty string.
        m_font->SetFlags(GUIFont::ParseFontFlags(ini->GetString(section, "FontFlags", String()).c_str()));
        m_spacing = ini->GetInt(section, "Spacing", m_spacing);
    }
    const int32_t result = GUIVisual::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (described)
    {
        m_textAlign = ParseAlign(ini->GetString(section, "Aligment", String()).c_str());
        // With no alignment bit set, GetLinePosition would skip its branches and ignore the text
        // offset too.
        if (m_textAlign == 0)
            m_textAlign = ALH_LEFT | ALV_TOP;
        m_textDX = ini->GetInt(section, "TextDX", m_textDX);
        m_textDY = ini->GetInt(section, "TextDY", m_textDY);
        const int32_t effectKind = ParseFXType(ini->GetString(section, "FX_Type", String()).c_str());
        if (effectKind != GUIFont::kFXNone)
        {
            // This effect is a model without a symbol; BuildLine clones it and binds each clone to
            // its own line.
            if (std::unique_ptr<GUITextFX> effect = m_font->CreateFX(nullptr, effectKind))
            {
                effect->LoadFromINI(ini, section);
                effect->Bind(nullptr, nullptr);
                // The lines' effect instances are copies of the component's.
                ClearLines();
                m_effect = std::move(effect);
            }
        }
        m_wordWrap = ini->GetBool(section, "word_wrap", m_wordWrap != 0);
        m_backgroundColor = ini->GetColor(section, "background_color", m_backgroundColor);
        m_showBackground = ini->GetBool(section, "show_background", m_showBackground != 0);
    }
    m_picture.reset();
    return 0;
}

void GUIText::ReplaceFont(std::unique_ptr<GUIFont> font)
{
    // The lines' symbols and effect instances were made with the old font.
    ClearLines();
    m_font = std::move(font);
    // The effect keeps a raw font pointer. Without this call it would still point to the font just
    // destroyed, and its clones would copy that pointer.
    if (m_effect)
        m_effect->Bind(nullptr, m_font.get());
}

void GUIText::SetFont(std::unique_ptr<GUIFont> font)
{
    if (font)
        ReplaceFont(std::move(font));
}

String GUIText::Localised(const String& text)
{
    // Text without a leading "#" comes back unchanged, and so does a key when there is no
    // localisation manager.
    if (text.GetLength() == 0 || text.c_str()[0] != '#')
        return text;
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    return localization != nullptr ? localization->GetString(text) : text;
}

void GUIText::ClearLines()
{
    // m_laidOutCaption stays as it is; the empty list alone makes UpdateText lay the caption out
    // again, unless lines are kept.
    m_lines.clear();
}

// Also used to rebuild an existing line after its text changed, hence the resets of box and
// effect. A line whose symbol cannot be made gets neither.
void GUIText::BuildLine(Line& line, bool boxed)
{
    line.symbol = m_font->CreateText(line.text.c_str(), 0.0f, 0.0f, -1.0f);
    line.background.reset();
    line.effect.reset();
    if (!line.symbol)
        return;
    if (boxed && m_showBackground != 0 && m_backgroundColor.a > kMinBackgroundAlpha)
    {
        float w = 0.0f;
        float h = 0.0f;
        // The box takes its size from the finished symbol, so the symbol has to come first.
        line.symbol->GetBounds(w, h);
        line.background = std::make_unique<PlaneSymbol>();
        line.background->SetQuadCount(1);
        line.background->SetSize(w, h, 0);
        line.background->SetColor(m_backgroundColor.ToARGB(), -1);
        line.background->SetBlendMode(1);
        line.background->SetVisible(0);
    }
    if (m_effect)
    {
        line.effect = m_effect->Clone();
        // The clone still has the model's symbol pointer. The null font leaves the font it copied.
        if (line.effect)
            line.effect->Bind(line.symbol.get(), nullptr);
    }
}

void GUIText::AddLine(const String& text)
{
    if (!m_font)
        return;
    auto line = std::make_unique<Line>();
    line->text = Localised(text);
    if (line->text.IsEmpty())
        line->text = String(" ");
    // Tests the original text, not the blank put in its place, so an empty line takes up a row but
    // shows no box.
    BuildLine(*line, !text.IsEmpty());
    m_lines.push_back(std::move(line));
}

void GUIText::AddParagraph(const String& text)
{
    if (!m_font)
        return;
    if (m_wordWrap == 0 || m_width <= 0 || m_font->GetTextWidth(text) <= m_width)
    {
        AddLine(text);
        return;
    }
    String accumulated;
    const int32_t length = text.GetLength();
    int32_t start = 0;
    while (start < length)
    {
        // Searching from start + 1 skips the blank that begins the current word. "one two" yields
        // "one" and " two", so joining words restores their blanks.
        const int32_t space = text.FindCharFrom(' ', start + 1, false);
        const bool last = space < 0;
        const String word = text.Mid(start, (last ? length : space) - start);
        start = last ? length : space;
        // Words remain but the limit is reached: the last line gets the dots and the rest of the
        // paragraph is dropped. The limit is above 0 here, so back() has a line to return.
        if (m_maxStringsCount > 0 && GetLineCount() == m_maxStringsCount)
        {
            Line& lastLine = *m_lines.back();
            lastLine.text += String("...");
            BuildLine(lastLine, true);
            return;
        }
        // With characters 10 wide and a width of 80, "one two six" measures 110, so "one two"
        // becomes a line and " six" starts the next. A single word wider than the component is not
        // split and gets a line of its own.
        if (m_font->GetTextWidth(accumulated + word) > m_width)
        {
            if (!accumulated.IsEmpty())
                AddLine(TrimmedLine(accumulated));
            accumulated = word;
            if (last && !accumulated.IsEmpty())
                AddLine(TrimmedLine(accumulated));
        }
        else
        {
            accumulated += word;
            if (last && !accumulated.IsEmpty())
                AddLine(TrimmedLine(accumulated));
        }
    }
}

void GUIText::UpdateText(bool applyLook)
{
    bool split = false;
    // A key set again gives the text already laid out: its lines stay.
    if (m_keptLines == 0 && !(m_caption == m_laidOutCaption))
        m_caption = Localised(m_caption);
    // m_caption now holds the localised text, which is also what GetCaption returns from then on.
    // Kept lines skip this block, whatever the caption says.
    if (m_keptLines == 0 && (!(m_caption == m_laidOutCaption) || m_lines.empty()))
    {
        m_laidOutCaption = m_caption;
        ClearLines();
        if (m_font && !m_caption.IsEmpty())
        {
            int32_t start = 0;
            // "a||b" gives "a", an empty paragraph and "b". The break keeps the search from
            // starting past the end.
            for (int32_t bar = m_caption.FindChar('|'); bar >= 0;
                 bar = m_caption.FindCharFrom('|', start, false))
            {
                AddParagraph(m_caption.Mid(start, bar - start));
                start = bar + 1;
                if (start >= m_caption.GetLength())
                    break;
            }
            // The caption is not empty, so the else branch is reached only after a closing "|",
            // which adds a blank last line.
            if (start < m_caption.GetLength())
                AddParagraph(m_caption.Mid(start, m_caption.GetLength() - start));
            else
                AddParagraph(String());
        }
        split = true;
    }
    // Look is applied after a new split, or on every call while lines are kept. GetLineHeight
    // below calls back with applyLook false and returns here, which ends the recursion.
    if (!applyLook || !m_font || (!split && m_keptLines == 0))
        return;
    if (m_font->GetColor() != m_appliedColor)
    {
        m_appliedColor = m_font->GetColor();
        for (const auto& line : m_lines)
        {
            if (line->symbol)
                line->symbol->SetColor(m_appliedColor.ToARGB(), -1);
        }
    }
    // Bottom-aligned text is measured up from m_height, so the given height must stay. Otherwise
    // three lines of 20 with spacing 2 give 64.
    if ((m_align & ALV_CENTER) == 0 && (m_textAlign & ALV_BOTTOM) == 0)
    {
        const int32_t lines = GetLineCount();
        m_height = GetLineHeight() * lines + (lines - 1) * m_spacing;
    }
}

// Measures m_caption as it stands, so a key has to be localised by UpdateText first. The dots are
// added after measuring and come on top of the Width.
int32_t GUIText::FitCaption()
{
    if (!m_font)
        return 0;
    String caption = m_caption;
    bool cut = false;
    while (caption.GetLength() > 0 && m_font->GetTextWidth(caption) > m_width)
    {
        caption = caption.Left(caption.GetLength() - 1);
        cut = true;
    }
    if (cut)
        m_caption = caption + String("...");
    return 1;
}

void GUIText::SetTextColor(const Color& color)
{
    if (m_font)
        m_font->SetColor(color);
    // Recorded so that UpdateText does not see a difference and recolour the lines again.
    m_appliedColor = color;
    for (const auto& line : m_lines)
    {
        if (line->symbol)
            line->symbol->SetColor(color.ToARGB(), -1);
    }
}

int32_t GUIText::GetLineWidth(int32_t line) const
{
    if (line < 0 || line >= GetLineCount() || !m_lines[static_cast<size_t>(line)]->symbol)
        return 0;
    const PlaneSymbol& symbol = *m_lines[static_cast<size_t>(line)]->symbol;
    float width = 0.0f;
    for (int32_t i = 0; i < symbol.GetQuadCount(); ++i)
    {
        if (symbol.GetQuad(i).visible != 0)
            width += symbol.GetQuad(i).w;
    }
    return static_cast<int32_t>(width);
}

int32_t GUIText::GetClippedWidth(int32_t line) const
{
    if (line < 0 || line >= GetLineCount() || !m_lines[static_cast<size_t>(line)]->symbol)
        return 0;
    const PlaneSymbol& symbol = *m_lines[static_cast<size_t>(line)]->symbol;
    float width = 0.0f;
    // Stops at the first visible quad, so only the hidden run at the start counts.
    for (int32_t i = 0; i < symbol.GetQuadCount() && symbol.GetQuad(i).visible == 0; ++i)
        width += symbol.GetQuad(i).w;
    return static_cast<int32_t>(width);
}

void GUIText::ClipLineLeft(int32_t line, int32_t width)
{
    if (line < 0 || line >= GetLineCount() || !m_lines[static_cast<size_t>(line)]->symbol)
        return;
    PlaneSymbol& symbol = *m_lines[static_cast<size_t>(line)]->symbol;
    const int32_t count = symbol.GetQuadCount();
    // Each pass leaves out one more leading quad and measures again: three quads of 10 against a
    // width of 15 stop after two are hidden. When none may stay, the whole line is hidden.
    for (int32_t hidden = 1; hidden <= count && GetLineWidth(line) > width; ++hidden)
    {
        if (hidden < count)
            symbol.ShowRange(hidden, count - hidden, true);
        else
            symbol.ShowRange(0, count, false);
    }
}

int32_t GUIText::GetLineHeight()
{
    UpdateText(false);
    if (!m_font || m_lines.empty() || !m_lines.front()->symbol ||
        m_lines.front()->symbol->GetQuadCount() == 0)
        return 0;
    return static_cast<int32_t>(m_lines.front()->symbol->GetQuad(0).h);
}

int32_t GUIText::GetTextWidth()
{
    UpdateText(true);
    int32_t width = 0;
    for (int32_t i = 0; i < GetLineCount(); ++i)
        width = std::max(width, GetLineWidth(i));
    return width;
}

int32_t GUIText::GetTextHeight()
{
    return GetLineCount() * (GetLineHeight() + m_spacing);
}

void GUIText::GetLinePosition(IntPoint& point, int32_t line)
{
    // Comes first because it also lays the text out, and the line widths below need current lines.
    const int32_t lineHeight = GetLineHeight();
    if ((m_textAlign & ALH_CENTER) != 0)
        point.x += m_textDX + (m_width - GetLineWidth(line)) / 2;
    else if ((m_textAlign & ALH_LEFT) != 0)
        point.x += m_textDX;
    else if ((m_textAlign & ALH_RIGHT) != 0)
        point.x += m_textDX + m_width - GetLineWidth(line);
    // Centring applies to the first line and later ones follow below it: height 100, line height
    // 20 and spacing 2 give 40 and 62. At the bottom, three such lines start at 36, 58 and 80.
    if ((m_textAlign & ALV_CENTER) != 0)
        point.y += (m_height - lineHeight) / 2 + line * (lineHeight + m_spacing) + m_textDY;
    else if ((m_textAlign & ALV_TOP) != 0)
        point.y += m_textDY + line * (lineHeight + m_spacing);
    else if ((m_textAlign & ALV_BOTTOM) != 0)
        point.y += m_textDY + m_height - (lineHeight + m_spacing) * (GetLineCount() - line - 1) - lineHeight;
}

void GUIText::BeginEffects()
{
    // Only existing lines are started; lines laid out later are not covered by this call.
    for (const auto& line : m_lines)
    {
        if (line->effect)
            line->effect->Start();
    }
}

void GUIText::EndEffects()
{
    for (const auto& line : m_lines)
    {
        if (line->effect)
            line->effect->Stop();
    }
}

bool GUIText::IsEffectRunning() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const auto& line) { return line->effect && line->effect->IsRunning(); });
}

void GUIText::Draw()
{
    if (!m_font || (m_caption.IsEmpty() && m_keptLines == 0))
        return;
    const IntPoint origin = GetScreenPosition();
    UpdateText(true);
    for (int32_t i = 0; i < GetLineCount(); ++i)
    {
        Line& line = *m_lines[static_cast<size_t>(i)];
        if (!line.symbol)
            continue;
        IntPoint point = origin;
        GetLinePosition(point, i);
        // Hidden quads still take up room at the symbol's left. Moving it back by their width puts
        // the first visible character at the aligned place.
        point.x -= GetClippedWidth(i);
        float x = 0.0f;
        float y = 0.0f;
        line.symbol->GetPosition(0, x, y);
        // Positions are compared in whole pixels, so a line that has not moved is left alone; the
        // box moves along with its text.
        if (static_cast<int32_t>(x) != point.x || static_cast<int32_t>(y) != point.y)
        {
            line.symbol->SetPosition(static_cast<float>(point.x), static_cast<float>(point.y), -1);
            if (line.background)
                line.background->SetPosition(static_cast<float>(point.x), static_cast<float>(point.y), -1);
        }
        // The box is rendered first so that the characters lie over it.
        RenderHidden(line.background.get());
        RenderHidden(line.symbol.get());
    }
}

void GUIText::Update(float step)
{
    GUIVisual::Update(step);
    if (m_effect)
    {
        for (const auto& line : m_lines)
        {
            if (line->effect)
                line->effect->Update(step);
        }
    }
    // Runs after the effects, so lines rebuilt here get their first effect step at the next
    // Update.
    UpdateText(true);
}
