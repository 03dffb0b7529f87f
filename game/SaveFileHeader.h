#pragma once
// The header of a saved game: what the load and save windows list without reading
// the rest of the file.

#include "core/String.h"

#include <cstdint>

class StreamIn;
class StreamOut;

class SaveFileHeader
{
public:
    // The longest text a header may hold; longer ones mark a damaged file.
    static constexpr int32_t kMaxTextLength = 4096;

    // The signature, the version, name, date and time, level and kind; true only when every
    // write succeeded.
    bool SaveToStream(StreamOut& out) const;
    // Reads and checks what SaveToStream wrote; false (a wrong signature or version logged) at
    // the first wrong or failed field, and for a text longer than kMaxTextLength.
    bool LoadFromStream(StreamIn& in);

    // Sets the name and takes the file time of the file of that same text.
    void SetFileName(const String& name);
    void SetDateTime(const String& dateTime) { m_dateTime = dateTime; }
    void SetLevelName(const String& level) { m_level = level; }
    void SetKind(int32_t kind) { m_kind = kind; }

    const String& GetName() const { return m_name; }
    const String& GetDateTime() const { return m_dateTime; }
    const String& GetLevelName() const { return m_level; }
    int32_t GetKind() const { return m_kind; }
    // The file's modification time in seconds since 1970; -1 when unknown.
    int64_t GetFileTime() const { return m_fileTime; }
    // The file time as local date and time, "%x %X".
    String FormatFileTime() const;

private:
    String m_name;
    // "MM/DD/YY HH:MM:SS" of the moment of saving.
    String m_dateTime;
    // The mission's level name, or "<intermission>" for a save made on the base.
    String m_level;
    int64_t m_fileTime = -1;
    // The game state saved in and entered by the load: 5 mission, 6 base.
    int32_t m_kind = 0;
};
