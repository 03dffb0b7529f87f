/*
 * Stores copies of entered lines with the newest at index 0, and moves m_position through them,
 * where -1 means no browsing.
 */
#include "core/ConsoleHistory.h"

ConsoleHistory::~ConsoleHistory()
{
    m_lines.DeleteAll();
}

int32_t ConsoleHistory::Add(const String& line)
{
    if (line.IsEmpty())
        return 0;
    m_lines.InsertBefore(0, new String(line));
    while (m_lines.GetCount() > kMaxCount)
        delete m_lines.RemoveAt(m_lines.GetCount() - 1);
    m_position = -1;
    return m_lines.GetCount();
}

String ConsoleHistory::Older()
{
    const int32_t count = m_lines.GetCount();
    if (count == 0)
        return String();
    // With three lines, repeated calls from -1 give 0, 1, 2, 2: the index stays on the oldest.
    m_position = m_position + 1 < count - 1 ? m_position + 1 : count - 1;
    return *m_lines.GetItem(m_position);
}

String ConsoleHistory::Newer()
{
    const int32_t count = m_lines.GetCount();
    if (count == 0)
        return String();
    m_position = m_position - 1 > 0 ? m_position - 1 : 0;
    return *m_lines.GetItem(m_position);
}
