/*
 * Keeps a list of short-lived text lines and draws them stacked upwards from the bottom edge, the
 * newest lowest. AddMessage splits a text into lines, builds their symbols and trims the list;
 * Update ages the lines and removes expired ones; Draw places and renders what is left. The list
 * is ordered oldest first, and both the trimming and the stacking rely on that.
 */
#include "gui/GUIScreenLog.h"

#include "core/Tokenizer.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"
#include "gui/GUITextureRect.h"

GUIScreenLog::GUIScreenLog(const String& name) : GUIVisual(name)
{
    SetClass(kClassGUIScreenLog, "GUIScreenLog");
}

GUIScreenLog::~GUIScreenLog() = default;

bool GUIScreenLog::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIScreenLog || GUIVisual::IsKindOf(classId);
}

GUIComponent* GUIScreenLog::Clone(const String& name) const
{
    auto* log = new GUIScreenLog(name);
    log->Init(nullptr, "", 0);
    return log;
}

int32_t GUIScreenLog::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const bool described = ini != nullptr && section != nullptr && section[0] != '\0';
    if (described)
    {
        ReadComponentFont(m_font, *ini, section);
        m_spacing = ini->GetInt(section, "Spacing", m_spacing);
    }
    const int32_t result = GUIVisual::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    // Must follow the base Init, so that no picture set there remains.
    m_picture.reset();
    if (described)
    {
        m_textDX = ini->GetInt(section, "TextDX", m_textDX);
        m_textDY = ini->GetInt(section, "TextDY", m_textDY);
        m_maxVisibleItems = ini->GetInt(section, "maxVisibleItems", m_maxVisibleItems);
        m_lifeTime = ini->GetFloat(section, "lifeTime", m_lifeTime);
    }
    return 0;
}

void GUIScreenLog::AddMessage(const String& text, float life)
{
    Tokenizer tokenizer;
    tokenizer << "|";
    DynamicArray<Token> pieces;
    tokenizer.Tokenize(text, pieces);
    for (int32_t i = 0; i < pieces.GetSize(); ++i)
    {
        auto message = std::make_unique<Message>();
        // An empty piece becomes a space and still takes up a row, because Draw moves the pen for
        // every message.
        message->text = pieces[i].m_text.IsEmpty() ? String(" ") : pieces[i].m_text;
        if (m_font)
        {
            message->symbol = m_font->CreateText(message->text.c_str(), 0.0f, 0.0f, -1.0f);
            message->shadow = m_font->CreateText(message->text.c_str(), 1.0f, 0.0f, -1.0f);
            if (message->shadow)
                message->shadow->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f).ToARGB(), -1);
        }
        message->life = life > 0.0f ? life : m_lifeTime;
        m_messages.push_back(std::move(message));
    }
    // The oldest lines go first: with a maximum of 5 and 7 messages, the first 2 are erased. A
    // negative maximum counts as 0; cast directly to size_t it would become huge and nothing would
    // be trimmed.
    const size_t keep = static_cast<size_t>(std::max(m_maxVisibleItems, 0));
    if (m_messages.size() > keep)
        m_messages.erase(m_messages.begin(), m_messages.end() - static_cast<std::ptrdiff_t>(keep));
}

void GUIScreenLog::Update(float step)
{
    GUIVisual::Update(step);
    // Running backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = m_messages.size(); i-- > 0;)
    {
        m_messages[i]->life -= step;
        if (m_messages[i]->life <= 0.0f)
            m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void GUIScreenLog::Draw()
{
    if (!m_font)
        return;
    const int32_t lineHeight = m_font->GetHeight();
    // With height 100, line height 16 and spacing 2, the rows start at 84, 66, 48 and so on.
    IntPoint pen{0, m_height - lineHeight};
    AddScreenPosition(&pen);
    for (size_t i = m_messages.size(); i-- > 0;)
    {
        Message& message = *m_messages[i];
        if (message.symbol && message.symbol->GetQuadCount() > 0)
        {
            float x = 0.0f;
            float y = 0.0f;
            message.symbol->GetPosition(0, x, y);
            // Symbols are moved only when their row has changed, as when a newer line pushes them
            // up. The shadow has no test of its own, so it must move together with the text.
            if (static_cast<int32_t>(x) != pen.x || static_cast<int32_t>(y) != pen.y)
            {
                message.symbol->SetPosition(static_cast<float>(pen.x), static_cast<float>(pen.y), -1);
                if (message.shadow)
                    message.shadow->SetPosition(static_cast<float>(pen.x) + 1.0f, static_cast<float>(pen.y),
                                                -1);
            }
        }
        // The shadow goes first so that the text covers it.
        RenderHidden(message.shadow.get());
        RenderHidden(message.symbol.get());
        pen.y -= lineHeight + m_spacing;
    }
}
