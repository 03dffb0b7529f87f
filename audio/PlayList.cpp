/*
 * Steps through a list of track names, and saves and restores the list with its place in it. Next
 * moves the index and GetCurrentTrack turns it into a name, giving an empty String for an index
 * outside the entries.
 */
#include "audio/PlayList.h"

#include "core/Stream.h"

namespace
{
// Each entry takes at least its length word.
constexpr int64_t kMinEntryBytes = 4;
} // namespace

String PlayList::Next()
{
    if (m_current == kEnded)
    {
        if (!m_loop)
            return String();
        m_current = kBeforeFirst;
    }
    // With three entries and no loop, -1 steps to 0, 1, 2, and then 3 becomes kEnded.
    ++m_current;
    if (m_current < 0 || m_current >= m_entries.GetSize())
        m_current = m_loop ? 0 : kEnded;
    return GetCurrentTrack();
}

String PlayList::GetCurrentTrack() const
{
    return m_current >= 0 && m_current < m_entries.GetSize() ? m_entries[m_current] : String();
}

bool PlayList::Save(StreamOut& out) const
{
    bool ok = out.WriteInt32(m_loop);
    // ok stands last, so a failed write does not skip the later ones.
    ok = out.WriteString(m_name) && ok;
    ok = out.WriteInt32(m_current) && ok;
    ok = out.WriteInt32(m_entries.GetSize()) && ok;
    for (int i = 0; i < m_entries.GetSize(); ++i)
        ok = out.WriteString(m_entries[i]) && ok;
    return ok;
}

bool PlayList::Load(StreamIn& in)
{
    int32_t count = 0;
    // 40 bytes left admit at most 10 entries.
    if (!in.ReadInt32(m_loop) || !in.ReadString(m_name) || !in.ReadInt32(m_current) || !in.ReadInt32(count) ||
        count < 0 || count > in.BytesLeft() / kMinEntryBytes)
        return false;
    m_entries.Clear();
    for (int32_t i = 0; i < count; ++i)
    {
        String entry;
        if (!in.ReadString(entry))
            return false;
        m_entries.Insert(entry, -1);
    }
    return true;
}
