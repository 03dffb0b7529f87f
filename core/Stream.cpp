/*
 * Encodes each scalar as one 32-bit little-endian word, with ReadWord and WriteWord as the link to
 * a stream's raw Read and Write. Vectors and colours are runs of such words, and a String is a
 * length word followed by its characters. StreamTransfer passes a call on to whichever stream it
 * was built with.
 */
#include "core/Stream.h"

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector3.h"

#include <bit>

namespace
{
// Little-endian byte order, whatever the machine's.
void EncodeUInt32(uint32_t value, unsigned char (&bytes)[4])
{
    // Shifting gives the same bytes on any machine: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t DecodeUInt32(const unsigned char (&bytes)[4])
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

bool ReadWord(StreamIn& in, uint32_t& value)
{
    unsigned char bytes[4];
    // The word is decoded only after all four bytes arrived, which is how the scalar readers leave
    // their target untouched on failure.
    if (!in.Read(bytes, sizeof bytes))
        return false;
    value = DecodeUInt32(bytes);
    return true;
}

bool WriteWord(StreamOut& out, uint32_t value)
{
    unsigned char bytes[4];
    EncodeUInt32(value, bytes);
    return out.Write(bytes, sizeof bytes);
}
} // namespace

bool StreamIn::ReadInt32(int32_t& value)
{
    uint32_t word = 0;
    if (!ReadWord(*this, word))
        return false;
    value = static_cast<int32_t>(word);
    return true;
}

bool StreamIn::ReadCount(int32_t& count, int64_t minBytesEach)
{
    // BytesLeft is asked after the count itself was read. With 100 bytes left and 8 bytes each, 12
    // entries pass and 13 do not. Dividing avoids an overflowing product; minBytesEach must be
    // above 0. A rejected count is still stored in the parameter.
    return ReadInt32(count) && count >= 0 && count <= BytesLeft() / minBytesEach;
}

bool StreamIn::ReadUInt32(uint32_t& value)
{
    return ReadWord(*this, value);
}

bool StreamIn::ReadFloat(float& value)
{
    uint32_t word = 0;
    if (!ReadWord(*this, word))
        return false;
    // The bits are taken over without numeric conversion: 0x3F800000 becomes 1.0.
    value = std::bit_cast<float>(word);
    return true;
}

bool StreamIn::ReadBool(bool& value)
{
    uint32_t word = 0;
    if (!ReadWord(*this, word))
        return false;
    value = word != 0;
    return true;
}

bool StreamIn::ReadVector3(Vector3& value)
{
    Vector3 read;
    if (!ReadFloat(read.x) || !ReadFloat(read.y) || !ReadFloat(read.z))
        return false;
    value = read;
    return true;
}

bool StreamIn::ReadColor(Color& value)
{
    // Filled aside, so a failure at a later channel does not leave a half-changed colour.
    Color read;
    if (!ReadFloat(read.r) || !ReadFloat(read.g) || !ReadFloat(read.b) || !ReadFloat(read.a))
        return false;
    value = read;
    return true;
}

bool StreamIn::ReadString(String& text)
{
    int32_t length = 0;
    if (!ReadInt32(length))
        return false;
    // A corrupted length must not turn into a huge allocation.
    if (length < 0 || length > BytesLeft())
        return false;
    // Resize also sets the terminator, so Read has to supply exactly length characters.
    text.Resize(length);
    return length == 0 || Read(text.CharPtrAt(0), static_cast<unsigned>(length));
}

bool StreamOut::WriteVector3(const Vector3& value)
{
    return WriteFloat(value.x) && WriteFloat(value.y) && WriteFloat(value.z);
}

bool StreamOut::WriteColor(const Color& value)
{
    return WriteFloat(value.r) && WriteFloat(value.g) && WriteFloat(value.b) && WriteFloat(value.a);
}

bool StreamOut::WriteString(const String& text)
{
    const int32_t length = text.GetLength();
    if (!WriteInt32(length))
        return false;
    // An empty String is just its length word; ReadString likewise skips the character read for 0.
    return length == 0 || Write(text.c_str(), static_cast<unsigned>(length));
}

bool StreamOut::WriteInt32(int32_t value)
{
    return WriteWord(*this, static_cast<uint32_t>(value));
}

bool StreamOut::WriteUInt32(uint32_t value)
{
    return WriteWord(*this, value);
}

bool StreamOut::WriteFloat(float value)
{
    return WriteWord(*this, std::bit_cast<uint32_t>(value));
}

bool StreamOut::WriteBool(bool value)
{
    return WriteWord(*this, value ? 1u : 0u);
}

bool StreamTransfer::Transfer(void* buffer, unsigned count)
{
    // Each constructor sets one of the two pointers, so a null m_in means that m_out is set.
    return m_in ? m_in->Read(buffer, count) : m_out->Write(buffer, count);
}

bool StreamTransfer::TransferInt32(int32_t& value)
{
    return m_in ? m_in->ReadInt32(value) : m_out->WriteInt32(value);
}

bool StreamTransfer::TransferFloat(float& value)
{
    return m_in ? m_in->ReadFloat(value) : m_out->WriteFloat(value);
}
