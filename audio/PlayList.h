#pragma once
// A named list of music tracks that plays once or loops.

#include "core/Serializable.h"
#include "core/String.h"
#include "core/StringArray.h"

#include <cstdint>

class PlayList final : public Serializable
{
public:
    // Before the first entry, and after the last entry of a list that does not loop.
    static constexpr int32_t kBeforeFirst = -1;
    static constexpr int32_t kEnded = -2;

    // The next track (the empty String when there is none): a looping list wraps to its first
    // track, a list that does not loop reports its end every time after its last.
    String Next();
    // Back before the first entry.
    void Rewind() { m_current = kBeforeFirst; }
    // The track of the current entry; empty when the entry is not valid.
    String GetCurrentTrack() const;

    // Loop, name, current entry, entries; true when every write succeeded.
    bool Save(StreamOut& out) const;
    // Reads what Save wrote; false at the first failed read, or for an entry count that the
    // bytes left cannot hold.
    bool Load(StreamIn& in);
    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }

    int32_t m_loop = 0;
    String m_name = "no_name";
    int32_t m_current = kBeforeFirst;
    StringArray m_entries;
};
