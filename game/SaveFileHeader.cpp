/*
 * Writes and reads the fields at the start of a save in one fixed order, which both directions
 * must keep, since nothing in the file marks where a field starts. The file time is not among
 * them: SetFileName takes it from the disk, and a load leaves it alone.
 */
#include "game/SaveFileHeader.h"

#include "core/Log.h"
#include "core/Stream.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <ctime>

namespace
{
constexpr const char* kSignature = "SAV";
constexpr int32_t kSignatureLength = 3;
// Compared for equality on load, so raising it refuses the saves written before.
constexpr int32_t kVersion = 2;

// A String record no longer than a header's texts may be.
bool ReadHeaderText(StreamIn& in, String& text)
{
    // The length is checked before the text is resized, so a damaged one cannot ask for a huge
    // buffer: -1, 5000, or 20 with 10 bytes left are all refused.
    int32_t length = 0;
    if (!in.ReadInt32(length) || length < 0 || length > SaveFileHeader::kMaxTextLength ||
        length > in.BytesLeft())
        return false;
    text.Resize(length);
    return length == 0 || in.Read(text.CharPtrAt(0), static_cast<unsigned>(length));
}
} // namespace

bool SaveFileHeader::SaveToStream(StreamOut& out) const
{
    return out.WriteString(kSignature) && out.WriteInt32(kVersion) && out.WriteString(m_name) &&
           out.WriteString(m_dateTime) && out.WriteString(m_level) && out.WriteInt32(m_kind);
}

// The fields are filled as they are read, so after a false some may be new and others old; the
// header must then be dropped.
bool SaveFileHeader::LoadFromStream(StreamIn& in)
{
    int32_t length = 0;
    if (!in.ReadInt32(length))
        return false;
    // Any other length is no save, and is not read at all.
    String signature;
    if (length == kSignatureLength)
    {
        signature.Resize(length);
        if (!in.Read(signature.CharPtrAt(0), kSignatureLength))
            return false;
    }
    if (signature != kSignature)
    {
        LogError("SaveFileHeader::LoadFromStream() - illegal file signature: '%s'\n", signature.c_str());
        return false;
    }
    int32_t version = 0;
    if (!in.ReadInt32(version))
        return false;
    if (version != kVersion)
    {
        LogError("SaveFileHeader::LoadFromStream() - illegal file version '%d' but required '%d'\n", version,
                 kVersion);
        return false;
    }
    return ReadHeaderText(in, m_name) && ReadHeaderText(in, m_dateTime) && ReadHeaderText(in, m_level) &&
           in.ReadInt32(m_kind);
}

void SaveFileHeader::SetFileName(const String& name)
{
    m_name = name;
    VFS* vfs = Root::GetVFS();
    m_fileTime = vfs ? vfs->GetLastModTime(name.c_str()) : -1;
}

// The layout follows the C locale; the text is empty when localtime_r fails.
String SaveFileHeader::FormatFileTime() const
{
    // The whole 64-bit time, so dates after 2038 show right.
    const time_t seconds = static_cast<time_t>(m_fileTime);
    tm local{};
    char text[50] = "";
    if (localtime_r(&seconds, &local) != nullptr)
        strftime(text, sizeof(text), "%x %X", &local);
    return String(text);
}
