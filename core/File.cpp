/*
 * Holds the parts common to the file kinds: state queries answered from m_open, m_position and
 * m_size, the string record reader and the arithmetic behind Seek. ReadString goes through the
 * virtual Read, Size and Tell, so it works over whatever storage a subclass provides.
 */
#include "core/File.h"

#include <limits>

File::~File() = default;

bool File::Close()
{
    return false;
}

bool File::IsAtStart() const
{
    return m_open && m_position == 0;
}

bool File::IsEOF() const
{
    return m_open && m_position == m_size;
}

int32_t File::Size() const
{
    return m_open ? m_size : -1;
}

int32_t File::Tell() const
{
    return m_position;
}

bool File::ReadString(String& out)
{
    out = String::GetEmpty();
    if (!IsOpen() || (GetMode() & kFileRead) == 0)
        return false;
    unsigned char lengthBytes[4];
    int32_t got = 0;
    if (!Read(lengthBytes, 4, &got) || got != 4)
        return false;
    // The length is stored low byte first, whatever the host's byte order: bytes 05 01 00 00 give
    // 5 + 256 = 261.
    const int32_t length = int32_t(uint32_t(lengthBytes[0]) | uint32_t(lengthBytes[1]) << 8 |
                                   uint32_t(lengthBytes[2]) << 16 | uint32_t(lengthBytes[3]) << 24);
    if (length < 0)
        return false;
    // A length from a damaged file must not make us allocate what the file cannot hold.
    const int32_t size = Size();
    if (size < 0 || int64_t(length) > int64_t(size) - int64_t(Tell()))
        return false;
    if (length == 0)
        return true;
    out.Resize(length);
    if (!Read(out.CharPtrAt(0), length, &got) || got != length)
    {
        out = String::GetEmpty();
        return false;
    }
    return true;
}

bool File::SeekTarget(int32_t offset, int32_t origin, int32_t& target) const
{
    int64_t base;
    switch (origin)
    {
    case kSeekStart:
        base = 0;
        break;
    case kSeekCurrent:
        base = m_position;
        break;
    case kSeekEnd:
        base = m_size;
        break;
    default:
        return false;
    }
    // The 64-bit base keeps the sum from wrapping: offset -10 from the end of a 100-byte file
    // gives 90, while -101 gives -1 and is refused.
    const int64_t result = base + offset;
    if (result < 0 || result > std::numeric_limits<int32_t>::max())
        return false;
    target = int32_t(result);
    return true;
}
