/*
 * Pins down the byte layout that StreamOut writes and StreamIn reads, and how MemoryStream queues
 * bytes, saves them as a counted block and loads such a block. Most tests write into a
 * MemoryStream, compare its content through Unread, which leaves the stream as it was, and then
 * read the same stream back. Damaged input is built with StreamOf, and LimitedSink makes writes
 * fail at a chosen byte. Failed reads of values and strings must leave the target variable
 * untouched.
 */
#include "StreamBytes.h"

#include "core/Color.h"
#include "core/MemoryStream.h"
#include "core/String.h"
#include "core/Vector3.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Everything a stream holds, read out without consuming anything of the original.
Bytes Unread(const MemoryStream& stream)
{
    // SaveTo writes a count followed by the unread bytes and leaves the read position alone, which
    // is why a const stream can be inspected. The count is taken off first, so the result holds
    // content only.
    MemoryStream copy(0);
    EXPECT_TRUE(stream.SaveTo(copy));
    uint32_t count = 0;
    EXPECT_TRUE(copy.ReadUInt32(count));
    Bytes bytes(count);
    // For an empty stream the count is 0, and a zero-byte read still succeeds.
    EXPECT_TRUE(copy.Read(bytes.data(), count));
    return bytes;
}

// A sink that accepts a limited number of bytes, then refuses.
class LimitedSink final : public StreamOut
{
public:
    explicit LimitedSink(unsigned room) : m_room(room) {}
    bool Write(const void* buffer, unsigned count) override
    {
        // A write is taken whole or not at all. A refused one leaves the remaining room as it was,
        // so a smaller write after it can still succeed; tests rely on this to see whether a
        // writer carries on after a failure.
        if (count > m_room)
            return false;
        m_room -= count;
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        written.insert(written.end(), bytes, bytes + count);
        return true;
    }
    Bytes written;

private:
    unsigned m_room;
};

// One value with its writer, its reader and the exact bytes expected between them, so that two
// matching mistakes in writing and reading can't cancel out.
struct PrimitiveCase
{
    const char* what;
    std::function<bool(StreamOut&)> write;
    std::function<bool(StreamIn&)> readBackEqual;
    Bytes bytes;
};

// Wraps a StreamIn member function into a check that it succeeds and yields the expected value. T
// is deduced from both arguments, so the expected value must have exactly the type the reader
// fills; that is why some cases cast their constants.
template <typename T> std::function<bool(StreamIn&)> ReadsBack(bool (StreamIn::*read)(T&), T expected)
{
    return [read, expected](StreamIn& in)
    {
        T value{};
        if (!(in.*read)(value))
            return false;
        // Floats are compared by their bits: a NaN is never equal to itself, and -0 would pass for
        // 0.
        if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(expected);
        else
            return value == expected;
    };
}

TEST(StreamEncoding, PrimitivesAreFixedWidthLittleEndianAndRoundTrip)
{
    // The lowest bit is set besides the usual quiet NaN pattern, so a NaN replaced by a plain
    // 0x7FC00000 on the way would be noticed.
    const float nan = std::bit_cast<float>(0x7FC00001u);
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const PrimitiveCase cases[] = {
        {"int 0",
         [](StreamOut& o) { return o.WriteInt32(0); },
         ReadsBack(&StreamIn::ReadInt32, 0),
         {0, 0, 0, 0}},
        {"int -1",
         [](StreamOut& o) { return o.WriteInt32(-1); },
         ReadsBack(&StreamIn::ReadInt32, -1),
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int min",
         [](StreamOut& o) { return o.WriteInt32(INT32_MIN); },
         ReadsBack(&StreamIn::ReadInt32, int32_t(INT32_MIN)),
         {0, 0, 0, 0x80}},
        {"int max",
         [](StreamOut& o) { return o.WriteInt32(INT32_MAX); },
         ReadsBack(&StreamIn::ReadInt32, int32_t(INT32_MAX)),
         {0xFF, 0xFF, 0xFF, 0x7F}},
        {"int byte order",
         [](StreamOut& o) { return o.WriteInt32(0x12345678); },
         ReadsBack(&StreamIn::ReadInt32, 0x12345678),
         {0x78, 0x56, 0x34, 0x12}},
        {"uint max",
         [](StreamOut& o) { return o.WriteUInt32(UINT32_MAX); },
         ReadsBack(&StreamIn::ReadUInt32, uint32_t(UINT32_MAX)),
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"separator word",
         [](StreamOut& o) { return o.WriteUInt32(0x0ABCDEF0); },
         ReadsBack(&StreamIn::ReadUInt32, uint32_t(0x0ABCDEF0)),
         {0xF0, 0xDE, 0xBC, 0x0A}},
        {"float 1",
         [](StreamOut& o) { return o.WriteFloat(1.0f); },
         ReadsBack(&StreamIn::ReadFloat, 1.0f),
         {0x00, 0x00, 0x80, 0x3F}},
        {"float -0",
         [](StreamOut& o) { return o.WriteFloat(-0.0f); },
         ReadsBack(&StreamIn::ReadFloat, -0.0f),
         {0x00, 0x00, 0x00, 0x80}},
        {"float max",
         [](StreamOut& o) { return o.WriteFloat(FLT_MAX); },
         ReadsBack(&StreamIn::ReadFloat, FLT_MAX),
         {0xFF, 0xFF, 0x7F, 0x7F}},
        {"float lowest",
         [](StreamOut& o) { return o.WriteFloat(-FLT_MAX); },
         ReadsBack(&StreamIn::ReadFloat, -FLT_MAX),
         {0xFF, 0xFF, 0x7F, 0xFF}},
        {"float denormal",
         [denormal](StreamOut& o) { return o.WriteFloat(denormal); },
         ReadsBack(&StreamIn::ReadFloat, denormal),
         {0x01, 0x00, 0x00, 0x00}},
        {"float inf",
         [inf](StreamOut& o) { return o.WriteFloat(-inf); },
         ReadsBack(&StreamIn::ReadFloat, -inf),
         {0x00, 0x00, 0x80, 0xFF}},
        {"float nan keeps its bits",
         [nan](StreamOut& o) { return o.WriteFloat(nan); },
         ReadsBack(&StreamIn::ReadFloat, nan),
         {0x01, 0x00, 0xC0, 0x7F}},
        {"bool true",
         [](StreamOut& o) { return o.WriteBool(true); },
         ReadsBack(&StreamIn::ReadBool, true),
         {1, 0, 0, 0}},
        {"bool false",
         [](StreamOut& o) { return o.WriteBool(false); },
         ReadsBack(&StreamIn::ReadBool, false),
         {0, 0, 0, 0}},
    };
    for (const PrimitiveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemoryStream stream(256);
        ASSERT_TRUE(c.write(stream));
        EXPECT_EQ(Unread(stream), c.bytes);
        EXPECT_TRUE(c.readBackEqual(stream));
        // Nothing may be left over: the reader has to take exactly the four bytes the writer
        // produced.
        EXPECT_EQ(stream.Size(), 0);
    }
}

TEST(StreamEncoding, VectorsAndColoursAreTheirFloatsInOrder)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 vector(FLT_MAX, -0.0f, -inf);
    const Color color(1.0f, -FLT_MAX, std::numeric_limits<float>::denorm_min(), 0.5f);
    MemoryStream stream(0);
    ASSERT_TRUE(stream.WriteVector3(vector));
    ASSERT_TRUE(stream.WriteColor(color));
    const Bytes expected = {
        0xFF, 0xFF, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80, 0xFF, // x, y, z
        0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x3F, // r, g, b, a
    };
    EXPECT_EQ(Unread(stream), expected);

    Vector3 readVector;
    Color readColor;
    ASSERT_TRUE(stream.ReadVector3(readVector));
    ASSERT_TRUE(stream.ReadColor(readColor));
    EXPECT_EQ(readVector.x, vector.x);
    // The sign is tested directly because -0.0f compares equal to 0.0f.
    EXPECT_TRUE(std::signbit(readVector.y));
    EXPECT_EQ(readVector.z, vector.z);
    EXPECT_EQ(readColor.r, color.r);
    EXPECT_EQ(readColor.g, color.g);
    EXPECT_EQ(readColor.b, color.b);
    EXPECT_EQ(readColor.a, color.a);

    // A cut-off record leaves the value as it was.
    MemoryStream cut = StreamOf({0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F});
    // The eight bytes hold a full x and y of 1.0 but no z. The 7 and 8 must survive, so components
    // can't be stored one by one as they are read.
    Vector3 untouched(7, 8, 9);
    EXPECT_FALSE(cut.ReadVector3(untouched));
    EXPECT_EQ(untouched.x, 7);
    EXPECT_EQ(untouched.y, 8);
}

TEST(StreamEncoding, AnyNonZeroWordReadsAsTrue)
{
    // The words are 2 and 0x80000000. A reader that looked only at the lowest bit or byte, or
    // asked for a positive signed value, would get at least one of them wrong.
    MemoryStream stream = StreamOf({2, 0, 0, 0, 0, 0, 0, 0x80});
    bool first = false;
    bool second = false;
    EXPECT_TRUE(stream.ReadBool(first));
    EXPECT_TRUE(stream.ReadBool(second));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST(StreamEncoding, ShortReadLeavesValueAndStreamAlone)
{
    // One byte fewer than any of these values needs. As a failed read consumes nothing, all four
    // reads meet the same three bytes.
    MemoryStream stream = StreamOf({1, 2, 3});
    int32_t i = 77;
    uint32_t u = 77;
    float f = 7.5f;
    bool b = true;
    EXPECT_FALSE(stream.ReadInt32(i));
    EXPECT_FALSE(stream.ReadUInt32(u));
    EXPECT_FALSE(stream.ReadFloat(f));
    EXPECT_FALSE(stream.ReadBool(b));
    EXPECT_EQ(i, 77);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(f, 7.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Size(), 3);
}

TEST(StreamString, RecordIsLengthThenCharacters)
{
    // 70000 is 0x00011170, stored as 70 11 01 00, so the length doesn't fit in 16 bits and a
    // truncated one would show.
    std::string longText(70000, 'x');
    longText[0] = '\xC0'; // CP1251 bytes are kept as they are
    longText.back() = '\xFF';
    struct StringCase
    {
        std::string text;
        Bytes head; // the first bytes of the record
    };
    const StringCase cases[] = {
        {"", {0, 0, 0, 0}},
        {"abc", {3, 0, 0, 0, 'a', 'b', 'c'}},
        {longText, {0x70, 0x11, 0x01, 0x00, 0xC0, 'x'}},
    };
    for (const StringCase& c : cases)
    {
        // Traces the size, as the text itself may be 70000 characters long.
        SCOPED_TRACE(c.text.size());
        MemoryStream stream(256);
        ASSERT_TRUE(stream.WriteString(String(c.text.c_str())));
        const Bytes bytes = Unread(stream);
        ASSERT_EQ(bytes.size(), 4 + c.text.size());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.head.size()), c.head);

        // Starts non-empty so that reading the empty record has to clear it.
        String read("previous text");
        ASSERT_TRUE(stream.ReadString(read));
        EXPECT_EQ(read.GetLength(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(std::string(read.c_str()), c.text);
        EXPECT_EQ(stream.Size(), 0);
    }
}

TEST(StreamString, BadLengthsFailAndLeaveTheString)
{
    struct LengthCase
    {
        const char* what;
        Bytes data;
    };
    // The third length is 0x7FFFFFF0, positive but far beyond the six bytes that follow. The last
    // one asks for 4 with 3 present, the closest miss.
    const LengthCase cases[] = {
        {"length cut off", {3, 0}},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}},
        {"most negative length", {0, 0, 0, 0x80, 'a', 'b'}},
        {"length past the data", {0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd', 'e', 'f'}},
        {"one byte short", {4, 0, 0, 0, 'a', 'b', 'c'}},
    };
    for (const LengthCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemoryStream stream = StreamOf(c.data);
        String text("kept");
        EXPECT_FALSE(stream.ReadString(text));
        EXPECT_TRUE(text == "kept");
    }
}

TEST(StreamString, WriteStopsAfterAFailedLength)
{
    // Three bytes can't take the length but could take "abc". An empty sink therefore proves that
    // the characters weren't tried after the length failed.
    LimitedSink noRoom(3);
    EXPECT_FALSE(noRoom.WriteString(String("abc")));
    EXPECT_TRUE(noRoom.written.empty());
    // The length uses 4 of the 5 bytes, and the three characters are then refused as a whole. What
    // was already written is not taken back.
    LimitedSink lengthOnly(5);
    EXPECT_FALSE(lengthOnly.WriteString(String("abc")));
    EXPECT_EQ(lengthOnly.written, (Bytes{3, 0, 0, 0}));
    // An empty string is just its zero length, so four bytes are enough.
    LimitedSink empty(4);
    EXPECT_TRUE(empty.WriteString(String()));
}

// A record that saves and loads through one routine.
struct Timer
{
    float period = 0;
    int32_t enabled = 0;
    float elapsed = 0;

    // The order of the calls is the order of the fields in the stream, for both directions. The
    // chain stops at the first failure, so a load that fails midway leaves the earlier fields
    // already replaced.
    bool Transfer(StreamTransfer& transfer)
    {
        return transfer.TransferFloat(period) && transfer.TransferInt32(enabled) &&
               transfer.TransferFloat(elapsed);
    }
};

TEST(StreamTransfer, OneRoutineSavesAndLoadsTheSameFields)
{
    Timer saved{2.5f, 1, -0.25f};
    MemoryStream stream(0);
    // MemoryStream is both a StreamOut and a StreamIn; the cast chooses the constructor and with
    // it the direction.
    StreamTransfer out(static_cast<StreamOut&>(stream));
    EXPECT_FALSE(out.IsLoading());
    ASSERT_TRUE(saved.Transfer(out));
    // 2.5 is 0x40200000 and -0.25 is 0xBE800000, with the integer 1 between them.
    EXPECT_EQ(Unread(stream), (Bytes{0x00, 0x00, 0x20, 0x40, 1, 0, 0, 0, 0x00, 0x00, 0x80, 0xBE}));

    Timer loaded;
    StreamTransfer in(static_cast<StreamIn&>(stream));
    EXPECT_TRUE(in.IsLoading());
    ASSERT_TRUE(loaded.Transfer(in));
    EXPECT_EQ(loaded.period, 2.5f);
    EXPECT_EQ(loaded.enabled, 1);
    EXPECT_EQ(loaded.elapsed, -0.25f);
    EXPECT_FALSE(loaded.Transfer(in)); // nothing left
}

TEST(MemoryStream, HoldsMoreThanItsInitialLength)
{
    MemoryStream stream(256);
    Bytes written(300);
    // Multiples of 7 modulo 256 repeat only after 256 bytes, so lost or shifted bytes change the
    // comparison.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(stream.Write(written.data(), 300));
    EXPECT_EQ(stream.Size(), 300);
    // Tell follows reading alone; the 300 bytes written show up in Size, which counts what is
    // still unread.
    EXPECT_EQ(stream.Tell(), 0);
    Bytes read(300);
    ASSERT_TRUE(stream.Read(read.data(), 300));
    EXPECT_EQ(read, written);
}

TEST(MemoryStream, FailedReadConsumesNothing)
{
    MemoryStream stream(256);
    const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stream.Write(ten.data(), 10);
    unsigned char buffer[10] = {};
    ASSERT_TRUE(stream.Read(buffer, 4));
    EXPECT_EQ(stream.Tell(), 4);
    EXPECT_EQ(stream.Size(), 6);

    unsigned char untouched[7] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // Seven bytes are asked for with six left. The read neither delivers the six nor moves the
    // position, and the next full read still gets them.
    EXPECT_FALSE(stream.Read(untouched, 7));
    EXPECT_EQ(stream.Tell(), 4);
    EXPECT_EQ(untouched[0], 0xEE);
    EXPECT_TRUE(stream.Read(buffer, 0));

    ASSERT_TRUE(stream.Read(buffer, 6));
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(stream.Size(), 0);
}

TEST(MemoryStream, BlockCarriesTheUnreadBytesOnly)
{
    MemoryStream stream(256);
    const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stream.Write(ten.data(), 10);
    unsigned char skipped[4];
    stream.Read(skipped, 4);

    MemoryStream saved(256);
    ASSERT_TRUE(stream.SaveTo(saved));
    ASSERT_TRUE(stream.SaveTo(saved)); // the read position does not move
    // The count 6 comes first, then the bytes 4 to 9; the four already read are not saved.
    const Bytes block = {6, 0, 0, 0, 4, 5, 6, 7, 8, 9};
    Bytes twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    EXPECT_EQ(Unread(saved), twice);

    MemoryStream loaded(256);
    loaded.Write(ten.data(), 10); // replaced, not appended to
    ASSERT_TRUE(loaded.LoadFrom(saved));
    EXPECT_EQ(loaded.Tell(), 0);
    EXPECT_EQ(loaded.Size(), 6);
    EXPECT_EQ(Unread(loaded), (Bytes{4, 5, 6, 7, 8, 9}));
    // Two blocks of 4 + 6 bytes made 20, and loading takes exactly one of them.
    EXPECT_EQ(saved.Size(), 10); // the second block is still there
}

TEST(MemoryStream, EmptyBlockRoundTrips)
{
    MemoryStream empty(0);
    MemoryStream saved(0);
    ASSERT_TRUE(empty.SaveTo(saved));
    EXPECT_EQ(Unread(saved), (Bytes{0, 0, 0, 0}));
    MemoryStream loaded(16);
    ASSERT_TRUE(loaded.LoadFrom(saved));
    EXPECT_EQ(loaded.Size(), 0);
}

TEST(MemoryStream, SaveToFailsWhenTheSinkRefuses)
{
    MemoryStream stream = StreamOf({1, 2, 3});
    // Room 0 refuses the count, 4 takes the count but no data, and 6 leaves 2 bytes for a write of
    // 3. Saving doesn't consume the stream, so the same one serves every round.
    for (unsigned room : {0u, 4u, 6u})
    {
        LimitedSink sink(room);
        EXPECT_FALSE(stream.SaveTo(sink)) << room;
    }
    LimitedSink enough(7);
    EXPECT_TRUE(stream.SaveTo(enough));
    EXPECT_EQ(enough.written, (Bytes{3, 0, 0, 0, 1, 2, 3}));
}

TEST(MemoryStream, BadBlockCountsFailWithoutAllocating)
{
    struct CountCase
    {
        const char* what;
        Bytes data;
    };
    const CountCase cases[] = {
        {"count cut off", {6, 0}},
        {"count past the data", {0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"count that is negative as int", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}},
        {"one byte short", {3, 0, 0, 0, 1, 2}},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MemoryStream source = StreamOf(c.data);
        // Starts with content to show that a failed load leaves the target empty, unlike
        // ReadString, which keeps the old text.
        MemoryStream target = StreamOf({9, 9, 9});
        EXPECT_FALSE(target.LoadFrom(source));
        EXPECT_EQ(target.Size(), 0);
        EXPECT_EQ(target.Tell(), 0);
    }
}

TEST(MemoryStream, InterleavedWritesAndReadsKeepTheOrder)
{
    // Reading frees the front and the next write compacts into it; the bytes
    // must come out in the order they went in.
    MemoryStream stream(16);
    // Both counters wrap at 256 in the same way, so the comparison stays valid although 385 bytes
    // are written in total.
    unsigned char next = 0;
    unsigned char expected = 0;
    for (int round = 0; round < 50; ++round)
    {
        // Writes run from 3 to 13 bytes and reads from 1 to 9. The cycles of 11 and 9 differ, so
        // no pair of sizes repeats within 50 rounds, and the unread part grows past the initial
        // 16.
        Bytes chunk(static_cast<size_t>(3 + round % 11));
        for (unsigned char& b : chunk)
            b = next++;
        ASSERT_TRUE(stream.Write(chunk.data(), static_cast<unsigned>(chunk.size())));
        Bytes read(static_cast<size_t>(1 + round % 9));
        // A read longer than the content would fail as a whole, so it is cut to what is there.
        if (read.size() > static_cast<size_t>(stream.Size()))
            read.resize(static_cast<size_t>(stream.Size()));
        ASSERT_TRUE(stream.Read(read.data(), static_cast<unsigned>(read.size())));
        for (unsigned char b : read)
            ASSERT_EQ(b, expected++);
    }
    for (unsigned char b : Unread(stream))
        ASSERT_EQ(b, expected++);
    // After the leftovers are checked too, equal counters mean that no byte at the end went
    // missing.
    EXPECT_EQ(expected, next);
}
} // namespace
