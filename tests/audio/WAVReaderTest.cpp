// The WAV reader's chunk walk over files made here chunk by chunk.

#include "audio/WAV_SampleSource.h"
#include "core/MemoryFile.h"
#include "tools/soundgen/SoundFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using SoundFiles::FormatBody;
using SoundFiles::PutChunk;
using SoundFiles::Riff;

// OpenBuffer takes a writable pointer, hence the const_cast; the file is opened with kFileRead.
// Each test declares its vector before the source that reads it, so the bytes outlive the source.
std::unique_ptr<File> MemoryOf(const Bytes& bytes)
{
    auto file = std::make_unique<MemoryFile>();
    file->OpenBuffer(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), kFileRead);
    return file;
}

// Joins the chunks in the order given, without a RIFF header. Riff adds that afterwards, so a case
// can still append raw, malformed bytes in between.
Bytes Chunks(std::initializer_list<std::pair<const char*, Bytes>> chunks)
{
    Bytes out;
    for (const auto& [id, body] : chunks)
        PutChunk(out, id, body);
    return out;
}

// The bytes count 1, 2, 3 and so on, wrapping to 0 at the 256th, so a byte's value tells its place
// in the chunk and a leading 1 marks the chunk's start.
Bytes Data(size_t size)
{
    Bytes body(size);
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<uint8_t>(i + 1);
    return body;
}

const Bytes kMonoFormat = FormatBody(1, 1, 22050, 16);

// A row that opens must report its format and data size and then read from the first data byte. A
// data chunk under 16 bytes is passed over and the walk goes on, while an empty chunk makes the
// open fail even with good data behind it.
TEST(WAVReader, ChunkWalk)
{
    Bytes eighteen = FormatBody(1, 2, 44100, 8);
    // Two zero bytes after the 16 of a plain format body give the longer form, whose last field is
    // the size of an extension, here none.
    eighteen.insert(eighteen.end(), {0, 0});
    Bytes pastEnd = Chunks({{"fmt ", kMonoFormat}});
    // The size is stored low byte first and reads 0xFFFFFFF0. Added to a 32-bit position it would
    // wrap to 16 bytes further back, so the walk has to compare it with what is left of the file.
    pastEnd.insert(pastEnd.end(), {'j', 'u', 'n', 'k', 0xF0, 0xFF, 0xFF, 0xFF});
    const struct
    {
        const char* name;
        Bytes file;
        bool opens;
        int channels;
        int bits;
        // With two data chunks this is the size of the one accepted: 16 in the row where a 12-byte
        // chunk comes first.
        uint32_t dataSize;
    } cases[] = {
        {"plain", Riff(Chunks({{"fmt ", kMonoFormat}, {"data", Data(64)}})), true, 1, 16, 64},
        {"LIST before fmt", Riff(Chunks({{"LIST", Data(20)}, {"fmt ", kMonoFormat}, {"data", Data(32)}})),
         true, 1, 16, 32},
        {"odd chunk with its pad byte",
         Riff(Chunks({{"fmt ", kMonoFormat}, {"junk", Data(17)}, {"data", Data(20)}})), true, 1, 16, 20},
        {"18-byte format", Riff(Chunks({{"fmt ", eighteen}, {"data", Data(40)}})), true, 2, 8, 40},
        {"short data chunk passed over",
         Riff(Chunks({{"fmt ", kMonoFormat}, {"data", Data(12)}, {"data", Data(16)}})), true, 1, 16, 16},
        {"only a short data chunk", Riff(Chunks({{"fmt ", kMonoFormat}, {"data", Data(12)}})), false, 0, 0,
         0},
        {"a 15-byte data chunk", Riff(Chunks({{"fmt ", kMonoFormat}, {"data", Data(15)}})), false, 0, 0, 0},
        {"float", Riff(Chunks({{"fmt ", FormatBody(3, 1, 44100, 32)}, {"data", Data(64)}})), false, 0, 0, 0},
        {"24-bit", Riff(Chunks({{"fmt ", FormatBody(1, 2, 44100, 24)}, {"data", Data(60)}})), false, 0, 0, 0},
        {"6 channels", Riff(Chunks({{"fmt ", FormatBody(1, 6, 44100, 16)}, {"data", Data(60)}})), false, 0, 0,
         0},
        {"no data", Riff(Chunks({{"fmt ", kMonoFormat}})), false, 0, 0, 0},
        {"empty chunk before data",
         Riff(Chunks({{"fmt ", kMonoFormat}, {"none", Bytes()}, {"data", Data(20)}})), false, 0, 0, 0},
        {"a chunk size past the end", Riff(pastEnd), false, 0, 0, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0, 0},
        {"empty", Bytes(), false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAV_SampleSource source(MemoryOf(c.file));
        ASSERT_EQ(source.Open(), c.opens);
        // A refused file has no format to compare; its zeros in the table are only fillers.
        if (!c.opens)
            continue;
        EXPECT_EQ(source.GetChannels(), c.channels);
        EXPECT_EQ(source.GetBits(), c.bits);
        EXPECT_EQ(source.GetBlockAlign(), c.channels * c.bits / 8);
        EXPECT_EQ(source.GetDataSize(), c.dataSize);
        // The data begins with byte 1 in every case.
        uint8_t first = 0;
        ASSERT_EQ(source.Read(&first, 1), 1u);
        EXPECT_EQ(first, 1);
    }
}

TEST(WAVReader, ReadsToTheEndAndAgainAfterAReset)
{
    const Bytes file = Riff(Chunks({{"fmt ", kMonoFormat}, {"data", Data(40)}, {"tail", Data(16)}}));
    WAV_SampleSource source(MemoryOf(file));
    ASSERT_TRUE(source.Open());
    uint8_t buffer[64] = {};
    EXPECT_EQ(source.Read(buffer, 30), 30u);
    // Only what is left of the data chunk, never the chunk after it.
    EXPECT_EQ(source.Read(buffer, 30), 10u);
    // The second read delivers bytes 31 to 40, so the last of its ten is 40.
    EXPECT_EQ(buffer[9], 40);
    EXPECT_EQ(source.Read(buffer, 30), 0u);
    ASSERT_TRUE(source.Reset());
    EXPECT_EQ(source.Read(buffer, 4), 4u);
    EXPECT_EQ(buffer[0], 1);
    // The position counts bytes of the data chunk and starts again from 0 at the reset.
    EXPECT_EQ(source.GetPosition(), 4u);
}

// Two 16-bit channels at rate 100 make 400 bytes a second. Dividing all 403 bytes would give
// 1.0075, so the three left over must be dropped before the division.
TEST(WAVReader, LengthIsWholeFramesOverTheRate)
{
    const Bytes file = Riff(Chunks({{"fmt ", FormatBody(1, 2, 100, 16)}, {"data", Data(403)}}));
    WAV_SampleSource source(MemoryOf(file));
    ASSERT_TRUE(source.Open());
    // 403 bytes hold 100 whole frames of 4 bytes.
    EXPECT_FLOAT_EQ(source.GetLength(), 1.0f);
}
} // namespace
