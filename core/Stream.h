#pragma once
// The two byte-stream interfaces every save and load goes through, and the
// encoding of the primitive values saves are built from: fixed-width
// little-endian fields written one after the other, with nothing between them.
// The order of the writes is the format.

#include <cstdint>

class String;
struct Color;
struct Vector3;

// A source of bytes.
class StreamIn
{
public:
    virtual ~StreamIn() = default;

    // Copies the next count bytes into buffer and advances; false when they cannot all be read.
    virtual bool Read(void* buffer, unsigned count) = 0;
    // The current read position.
    virtual int Tell() const = 0;
    // A size whose meaning depends on the stream (the whole file, or the unread bytes).
    virtual int Size() const = 0;
    // How many bytes can still be read; lengths read from the stream are checked against it.
    virtual int64_t BytesLeft() const = 0;

    // Reads a signed 32-bit value; false (value untouched) when the read fails.
    bool ReadInt32(int32_t& value);
    // Reads an unsigned 32-bit value; false (value untouched) when the read fails.
    bool ReadUInt32(uint32_t& value);
    // Reads a signed 32-bit count of entries that take at least minBytesEach bytes each; false
    // when it cannot be read, is negative or more than the bytes left can hold, so nothing is
    // allocated for a count the stream cannot back.
    bool ReadCount(int32_t& count, int64_t minBytesEach);
    // Reads an IEEE single; false (value untouched) when the read fails.
    bool ReadFloat(float& value);
    // Reads a 32-bit flag (non-zero is true); false (value untouched) when the read fails.
    bool ReadBool(bool& value);
    // Reads x, y and z as three singles; false (value untouched) when the read fails.
    bool ReadVector3(Vector3& value);
    // Reads r, g, b and a as four singles; false (value untouched) when the read fails.
    bool ReadColor(Color& value);
    // Reads a String record (int32 length, then the characters). False with the String
    // untouched when the length cannot be read, is negative or exceeds the bytes left;
    // false with undefined characters when the characters cannot be read.
    bool ReadString(String& text);
};

// A sink of bytes.
class StreamOut
{
public:
    virtual ~StreamOut() = default;

    // Appends count bytes; false when they cannot all be written.
    virtual bool Write(const void* buffer, unsigned count) = 0;

    // Writes a signed 32-bit value; false when the write fails.
    bool WriteInt32(int32_t value);
    // Writes an unsigned 32-bit value; false when the write fails.
    bool WriteUInt32(uint32_t value);
    // Writes an IEEE single; false when the write fails.
    bool WriteFloat(float value);
    // Writes a flag as a 32-bit 0 or 1; false when the write fails.
    bool WriteBool(bool value);
    // Writes x, y and z as three singles; false when a write fails.
    bool WriteVector3(const Vector3& value);
    // Writes r, g, b and a as four singles; false when a write fails.
    bool WriteColor(const Color& value);
    // Writes a String record: the length, then (only when that worked) the characters without
    // a terminator; the result of the last write made.
    bool WriteString(const String& text);
};

// Lets one routine both save and load a record: handed a StreamOut it writes
// the fields, handed a StreamIn it reads them back, in the same order.
class StreamTransfer final
{
public:
    explicit StreamTransfer(StreamIn& in) : m_in(&in) {}
    explicit StreamTransfer(StreamOut& out) : m_out(&out) {}

    // True when the fields are being read.
    bool IsLoading() const { return m_in != nullptr; }
    // Reads count bytes into buffer, or writes them from it; false when the transfer fails.
    bool Transfer(void* buffer, unsigned count);
    // Reads or writes a signed 32-bit value; false when the transfer fails (value untouched).
    bool TransferInt32(int32_t& value);
    // Reads or writes an IEEE single; false when the transfer fails (value untouched).
    bool TransferFloat(float& value);

private:
    StreamIn* m_in = nullptr;
    StreamOut* m_out = nullptr;
};
