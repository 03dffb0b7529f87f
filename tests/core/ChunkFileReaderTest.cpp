/*
 * Feeds hand-built files to a chunk reader through a small subclass that records every chunk it is
 * given. The reader checks the file's header, asks the subclass about the version, then hands over
 * the chunks in file order, each body as a file of its own. Either hook can stop the reading by
 * returning false. Chunks delivered before a failure stay recorded, so the tests can tell how far
 * the reader came.
 */
#include "core/ChunkFileReader.h"
#include "core/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the machine's own order: 0xDEADBEEF becomes EF BE AD DE.
void PutWord(Bytes& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// Twelve bytes: the magic, a word the reader accepts with an arbitrary value, and the version at
// offset 8.
Bytes Header(uint32_t version = 3)
{
    Bytes bytes = {'L', 'I', 'B', 'F'};
    PutWord(bytes, 0xDEADBEEF);
    PutWord(bytes, version);
    return bytes;
}

// The stored size includes the chunk's own 12-byte header, so the body "full" is stored as 16 and
// an empty body as 12, the least a valid chunk can have.
void PutChunk(Bytes& bytes, uint32_t id, uint32_t third, const std::string& body)
{
    PutWord(bytes, id);
    PutWord(bytes, static_cast<uint32_t>(body.size() + 12));
    PutWord(bytes, third);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// What the reader handed over for one chunk. The data pointer is kept only to compare addresses
// and is not read through.
struct SeenChunk
{
    uint32_t id;
    uint32_t third;
    std::string read;
    const uint8_t* data;
    int32_t size;
};

// Accepts version 3; reads as many body bytes as the chunk id says (all for
// id 1, half for id 2, none for others) and refuses chunk id 99.
class TestReader final : public ChunkFileReader
{
public:
    std::vector<SeenChunk> chunks;

protected:
    bool CheckVersion(uint32_t version) override { return version == 3; }
    bool OnChunk(uint32_t id, uint32_t third, File& body) override
    {
        EXPECT_TRUE(body.IsAtStart());
        const int32_t size = body.Size();
        const int32_t wanted = id == 1 ? size : id == 2 ? size / 2 : 0;
        std::string read(static_cast<size_t>(wanted), '\0');
        EXPECT_TRUE(body.Read(read.data(), wanted, nullptr));
        // The cast to a reference throws if the body is not a memory file, so a reader that passed
        // on another kind of file would fail the test.
        const auto& memory = dynamic_cast<const MemoryFile&>(body);
        // Recorded before the answer is given, so a refused chunk counts among those seen.
        chunks.push_back({id, third, read, memory.GetData(), size});
        return id != 99;
    }
};

// The bytes come by value because OpenBuffer needs a writable pointer and the rows of the case
// table are const.
bool OpenBytes(TestReader& reader, Bytes bytes)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead));
    return reader.Open(file);
}

TEST(ChunkFileReader, HeaderAloneOpensWithoutChunks)
{
    TestReader reader;
    EXPECT_TRUE(OpenBytes(reader, Header()));
    EXPECT_TRUE(reader.chunks.empty());
}

TEST(ChunkFileReader, EveryChunkReachesTheSubclassWhateverItRead)
{
    Bytes bytes = Header();
    PutChunk(bytes, 1, 10, "full");
    PutChunk(bytes, 7, 20, "unknown, skipped");
    PutChunk(bytes, 2, 30, "half of it");
    PutChunk(bytes, 1, 40, "");
    PutChunk(bytes, 1, 50, "last");
    TestReader reader;
    ASSERT_TRUE(OpenBytes(reader, bytes));
    ASSERT_EQ(reader.chunks.size(), 5u);
    // The ids are 1, 7, 2, 1, 1. Id 7 reads nothing and id 2 reads five of its ten bytes, yet the
    // next chunk must still start in the right place, so the reader steps by the stored size and
    // not by what was read.
    const std::string reads[] = {"full", "", "half ", "", "last"};
    for (size_t i = 0; i < reader.chunks.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.chunks[i].third, 10 * (i + 1));
        EXPECT_EQ(reader.chunks[i].read, reads[i]);
    }
    // The body's size leaves out the header: 28 is stored and 16 is reported.
    EXPECT_EQ(reader.chunks[1].size, 16);
}

TEST(ChunkFileReader, BodiesAreViewsIntoOneCopy)
{
    Bytes bytes = Header();
    PutChunk(bytes, 1, 0, "abc");
    PutChunk(bytes, 1, 0, "defgh");
    TestReader reader;
    ASSERT_TRUE(OpenBytes(reader, bytes));
    ASSERT_EQ(reader.chunks.size(), 2u);
    ASSERT_NE(reader.chunks[0].data, nullptr);
    // The second body lies right behind the first and the second chunk's header.
    EXPECT_EQ(reader.chunks[1].data, reader.chunks[0].data + 3 + 12);
    EXPECT_NE(reader.chunks[0].data, bytes.data() + 24); // a copy, not the caller's bytes
}

TEST(ChunkFileReader, RefusesBadFiles)
{
    struct BadCase
    {
        const char* what;
        Bytes bytes;
        size_t chunksSeen;
    };
    // Puts raw words and body bytes behind one good chunk, so a broken second chunk can be made
    // without PutChunk correcting its size. The body ends at its first zero byte, as its length is
    // found like that of a C string.
    auto withChunkWords = [](std::initializer_list<uint32_t> words, const char* body = "")
    {
        Bytes bytes = Header();
        PutChunk(bytes, 1, 0, "ok");
        for (uint32_t word : words)
            PutWord(bytes, word);
        bytes.insert(bytes.end(), body, body + std::char_traits<char>::length(body));
        return bytes;
    };
    Bytes reversed = Header();
    std::swap(reversed[0], reversed[3]);
    std::swap(reversed[1], reversed[2]);
    Bytes refusedChunk = Header();
    PutChunk(refusedChunk, 99, 0, "no");
    // A valid chunk behind the refused one: the count stays at 1 only if reading stops at the
    // refusal.
    PutChunk(refusedChunk, 1, 0, "never read");

    // In the row past the end, size 20 promises eight body bytes and seven follow. Size 0xFFFFFFFF
    // would wrap if added to a 32-bit offset, so it has to be compared with the bytes that remain.
    const BadCase cases[] = {
        {"magic reversed", reversed, 0},
        {"version refused", Header(4), 0},
        {"header cut off", Bytes{'L', 'I', 'B', 'F', 0, 0, 0, 0, 3, 0}, 0},
        {"empty file", Bytes{}, 0},
        {"chunk header cut off", withChunkWords({5, 20}), 1},
        {"chunk header cut inside a word", withChunkWords({5, 20}, "\x01\x02"), 1},
        {"chunk size below 12", withChunkWords({5, 11, 0}), 1},
        {"chunk size 0", withChunkWords({5, 0, 0}), 1},
        {"chunk size past the end", withChunkWords({5, 20, 0}, "1234567"), 1},
        {"chunk size at the top of the range", withChunkWords({5, 0xFFFFFFFF, 0}, "1234"), 1},
        {"chunk refused", refusedChunk, 1},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestReader reader;
        EXPECT_FALSE(OpenBytes(reader, c.bytes));
        EXPECT_EQ(reader.chunks.size(), c.chunksSeen);
    }
}

// The stored size of 22 uses up the file to its last byte, the largest size that is still allowed.
TEST(ChunkFileReader, ChunkEndingExactlyAtTheEndIsRead)
{
    Bytes bytes = Header();
    PutChunk(bytes, 1, 0, "0123456789");
    TestReader reader;
    ASSERT_TRUE(OpenBytes(reader, bytes));
    ASSERT_EQ(reader.chunks.size(), 1u);
    EXPECT_EQ(reader.chunks[0].read, "0123456789");
}

TEST(ChunkFileReader, ClosedFileIsRefused)
{
    MemoryFile closed;
    TestReader reader;
    EXPECT_FALSE(reader.Open(closed));
}
} // namespace
