/*
 * Keeps a list of text entries and passes new ones on to an attached view. Separators are entries
 * of their own, so they count toward the limit and are saved like text. Trimming and loading
 * change only the list; the view catches up when a different one is attached.
 */
#include "forces/TextHistory.h"

#include "core/Stream.h"
#include "gui/GUIAdvText.h"

namespace
{
const char kHistorySeparator[] = "|";
// The fewest bytes an entry takes (the length of an empty String).
constexpr int64_t kMinHistoryEntryBytes = 4;
} // namespace

TextHistory::TextHistory(int32_t limit) : m_limit(limit)
{
    AddVariable(m_limit, nullptr);
}

void TextHistory::AddLine(const String& text)
{
    const int count = m_lines.GetSize();
    const bool hadLines = count > 0;
    // One slot for the text, plus one for a separator unless the list was empty.
    m_lines.SetSize(count + (hadLines ? 2 : 1));
    if (hadLines)
        m_lines[count] = String(kHistorySeparator);
    m_lines[m_lines.GetSize() - 1] = text;

    const int32_t limit = m_limit.Get();
    if (limit > 0 && m_lines.GetSize() > limit)
    {
        const int drop = m_lines.GetSize() - limit;
        // With limit 3, adding C to A | B makes five entries; drop is 2, leaving B | C. Ascending
        // order reads each entry before it is overwritten.
        for (int i = 0; i < limit; ++i)
            m_lines[i] = m_lines[i + drop];
        m_lines.SetSize(limit);
    }

    if (m_view == nullptr)
        return;
    if (hadLines)
        m_view->AddText(String(kHistorySeparator));
    m_view->AddText(text);
    m_view->GetLayout().ScrollToEnd();
}

void TextHistory::Attach(GUIAdvText* view)
{
    if (view == m_view)
        return;
    m_view = view;
    if (m_view == nullptr)
        return;
    m_view->ClearText();
    for (int i = 0; i < m_lines.GetSize(); ++i)
        m_view->AddText(m_lines[i]);
}

bool TextHistory::Save(StreamOut& out)
{
    bool ok = VarStruct::Save(out) && out.WriteInt32(m_lines.GetSize());
    for (int i = 0; ok && i < m_lines.GetSize(); ++i)
        ok = out.WriteString(m_lines[i]);
    return ok;
}

bool TextHistory::Load(StreamIn& in)
{
    int32_t count = 0;
    // Dividing the bytes left, rather than multiplying count, cannot overflow, and the check
    // precedes the allocation.
    if (!VarStruct::Load(in) || !in.ReadInt32(count) || count < 0 ||
        count > in.BytesLeft() / kMinHistoryEntryBytes)
        return false;
    m_lines.SetSize(count);
    for (int i = 0; i < count; ++i)
    {
        if (!in.ReadString(m_lines[i]))
        {
            // Cuts off entry i, whose read failed, and the unread ones after it.
            m_lines.SetSize(i);
            return false;
        }
    }
    return true;
}
