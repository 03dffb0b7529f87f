/*
 * Shows scrollable multi-line text by joining a font, a TextLayout that holds the lines and a
 * child scroll bar. The layout gets its geometry back from the component through
 * GetTextLayoutFrame, so a new height or alignment marks a rebuild. Scrolling goes both ways:
 * OnScroll turns the bar's position into the first line, and Update copies the first line back to
 * the bar. Only an Init with a description makes the bar, so the other methods allow for a null
 * one.
 */
#include "gui/GUIAdvText.h"

#include "core/LocalizationManager.h"
#include "core/VFS.h"
#include "game/Root.h"
#include "gui/GUIFont.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUITextureRect.h"

#include <vector>

namespace
{
// The scroll bar's distance from the right edge when the description places it.
constexpr int32_t kScrollBarInset = 25;
} // namespace

GUIAdvText::GUIAdvText(const String& name) : GUIVisual(name), m_layout(*this)
{
    SetClass(kClassGUIAdvText, "GUIAdvText");
}

GUIAdvText::~GUIAdvText()
{
    // The callback goes first, so that moving the bar back cannot call OnScroll on a component
    // that is being destroyed.
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetChangeCallback(nullptr);
        m_scrollBar->SetPosition(m_scrollBar->GetMin());
        m_scrollBar->Hide();
    }
    m_layout.Clear();
    m_font.reset();
}

bool GUIAdvText::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIAdvText || GUIVisual::IsKindOf(classId);
}

GUIComponent* GUIAdvText::Clone(const String& name) const
{
    // Nothing is copied from this object. Init without a description runs only the base part, so
    // the clone has no font or scroll bar until it is given a section.
    auto* text = new GUIAdvText(name);
    text->Init(nullptr, "", 0);
    return text;
}

int32_t GUIAdvText::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const bool described = ini != nullptr && section != nullptr && section[0] != '\0';
    if (described)
    {
        m_wordWrap = ini->GetBool(section, "word_wrap", m_wordWrap != 0);
        ReadComponentFont(m_font, *ini, section);
        // The style is set before the text is added further down, so that text starts in the
        // component's font.
        m_layout.SetCurrentStyle({m_font->GetName(), m_font->GetSize(), m_font->GetColor()});
        m_textDY = ini->GetInt(section, "TextDY", m_textDY);
        m_textDX = ini->GetInt(section, "TextDX", m_textDX);
        m_tabSize = ini->GetInt(section, "TabSize", m_tabSize);
        m_layout.SetMaxLines(ini->GetInt(section, "MaxLines", m_layout.GetMaxLines()));
    }
    const int32_t result = GUIVisual::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (!described)
        return 0;

    const String textFile = ini->GetString(section, "TextFile", String());
    if (textFile.IsEmpty())
    {
        const String text = ini->GetString(section, "Text", String());
        if (!text.IsEmpty())
            AddText(text);
    }
    else if (textFile.c_str()[0] == '#')
    {
        const LocalizationManager* localization = Root::Find<LocalizationManager>();
        const String folder = localization != nullptr ? localization->GetLanguagePath() : String();
        LoadTextFile((folder + String(textFile.c_str() + 1)).c_str());
    }
    else
    {
        LoadTextFile(textFile.c_str());
    }
    const int32_t align = ParseAlign(ini->GetString(section, "Aligment", String()).c_str());
    m_textAlign = align != 0 ? align : ALH_LEFT | ALV_TOP;

    if (m_scrollBar == nullptr)
    {
        GUIComponent* bar = CreateComponent(GetName() + String("SCROLL_BAR"), kClassGUIScrollBar);
        if (bar != nullptr && bar->IsKindOf(kClassGUIScrollBar))
        {
            m_scrollBar = static_cast<GUIScrollBar*>(bar);
            m_scrollBar->Init(nullptr, "", 0);
        }
        else
        {
            DeleteComponent(bar);
        }
    }
    // On a first Init the text was added before the bar existed, when the text area had the full
    // width. SetTextHeight marks the rebuild that takes in the narrower area.
    SetTextWidth(m_width);
    SetTextHeight(m_height);
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetMin(0);
        m_scrollBar->SetMax(m_layout.GetScrollEndLine());
        m_scrollBar->SetChangeCallback(&GUIAdvText::OnScroll);
        m_scrollBar->SetPosition(0);
        m_scrollBar->SetStep(1);
        // Replaces the place SetTextWidth gave the bar: at a width of 400 its left edge is 375,
        // whatever the bar's own width.
        m_scrollBar->SetLeft(m_width - kScrollBarInset);
        m_scrollBar->SetTop(0);
    }
    UpdateScrollBar();
    return 0;
}

TextLayoutFrame GUIAdvText::GetTextLayoutFrame() const
{
    TextLayoutFrame frame;
    frame.screenX = m_screen.x;
    frame.screenY = m_screen.y;
    frame.textAreaWidth = GetTextAreaWidth();
    frame.height = m_height;
    frame.align = m_textAlign;
    frame.textDX = m_textDX;
    frame.textDY = m_textDY;
    frame.tabSize = m_tabSize;
    frame.wordWrap = m_wordWrap != 0;
    frame.font = m_font.get();
    return frame;
}

int32_t GUIAdvText::OnScroll(GUIScrollBar* bar)
{
    GUIComponent* parent = bar->GetParent();
    if (parent != nullptr && parent->IsKindOf(kClassGUIAdvText))
        static_cast<GUIAdvText*>(parent)->SetFirstLine(bar->GetPosition());
    return 0;
}

void GUIAdvText::SetTextWidth(int32_t width)
{
    m_width = width;
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetLeft(width - m_scrollBar->GetWidth());
        m_scrollBar->SetTop(0);
    }
}

void GUIAdvText::SetTextHeight(int32_t height)
{
    m_height = height;
    if (m_scrollBar != nullptr)
        m_scrollBar->SetHeight(height);
    m_layout.MarkRebuild();
    UpdateScrollBar();
}

int32_t GUIAdvText::GetTextAreaWidth() const
{
    // The room is kept even while the bar is hidden, so showing it does not change the wrapping:
    // 400 wide with a 16-pixel bar gives 382.
    return m_scrollBar != nullptr ? m_width - (m_scrollBar->GetWidth() + 2) : m_width;
}

void GUIAdvText::AddText(const String& text)
{
    m_layout.AddText(text);
    UpdateScrollBar();
    if (m_scrollBar != nullptr)
        m_scrollBar->SetMax(m_layout.GetScrollEndLine());
}

void GUIAdvText::ClearText()
{
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetPosition(m_scrollBar->GetMin());
        m_scrollBar->Hide();
    }
    m_layout.Clear();
}

void GUIAdvText::LoadTextFile(const char* path)
{
    const std::unique_ptr<VFSFile> file = OpenFileForRead(path);
    if (!file)
        return;
    const int32_t size = file->Size();
    if (size <= 0)
        return;
    // One byte more than the file, so the terminator has a place after a full read: 10 bytes fill
    // 0 to 9 and the NUL goes to 10.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    int32_t read = 0;
    if (!file->Read(buffer.data(), size, &read) || read <= 0)
        return;
    // Text ends at its first NUL byte, as the layout reads it.
    buffer[static_cast<size_t>(std::min(read, size))] = '\0';
    AddText(String(buffer.data()));
}

void GUIAdvText::SetAlignment(int32_t flags)
{
    if (flags == m_textAlign)
        return;
    m_textAlign = flags;
    m_layout.MarkRebuild();
}

void GUIAdvText::SetFirstLine(int32_t n)
{
    // Returning on the present line also ends the round trip when Update sets the bar to the first
    // line and the bar calls back.
    if (n < 0 || n == m_layout.GetFirstLine())
        return;
    while (n < m_layout.GetFirstLine() && m_layout.GetFirstLine() > 0)
        m_layout.ScrollUp();
    // ScrollDown returning false ends the loop, so an n past the last reachable line stops there.
    while (m_layout.GetFirstLine() < n && m_layout.ScrollDown())
    {
    }
}

void GUIAdvText::UpdateScrollBar()
{
    if (m_scrollBar == nullptr)
        return;
    const int32_t track = m_scrollBar->GetTrackLength();
    const int32_t total = m_layout.GetTotalHeight();
    // A height of 200 over a text of 600 with a track of 180 gives a slider of 60. The product is
    // taken in 64 bits so that large heights do not overflow, and a total of 0 gives the full
    // track.
    m_scrollBar->SetSliderHeight(
        total != 0 ? static_cast<int32_t>(static_cast<int64_t>(m_height) * track / total) : track);
}

void GUIAdvText::Update(float step)
{
    GUIVisual::Update(step);
    // Taken before the layout's Update, which reads it through GetTextLayoutFrame.
    m_screen = GetScreenPosition();
    m_layout.Update();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetVisible(m_layout.GetHiddenCount() != 0 ? 1 : 0);
        if (m_scrollBar->IsShown() && m_scrollBar->GetPosition() != m_layout.GetFirstLine())
        {
            m_scrollBar->SetMax(m_layout.GetScrollEndLine());
            m_scrollBar->SetPosition(m_layout.GetFirstLine());
        }
    }
    if (m_screen.x != m_lastSeen.x || m_screen.y != m_lastSeen.y)
    {
        m_lastSeen = m_screen;
        m_layout.MoveTo(m_screen.x, m_screen.y);
    }
}

void GUIAdvText::Draw()
{
    if (m_picture)
    {
        if (m_stretch != 0)
            m_picture->SetSize(GetTextAreaWidth(), m_height);
        const IntPoint position = GetScreenPosition();
        m_picture->DrawAt(position.x, position.y);
    }
    m_layout.Draw();
}
