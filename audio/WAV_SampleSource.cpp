/*
 * Reads PCM bytes from a RIFF/WAVE file on demand. Open checks the header, finds the format and
 * data chunks by walking the chunk list, and leaves the file at the first PCM byte. From there
 * Read continues sequentially, so the file cursor and m_position have to move together, and Reset
 * takes both back to the start. Open must have succeeded before Read or Reset is of use.
 */
#include "audio/WAV_SampleSource.h"

#include "core/File.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
// The first chunk follows the RIFF header: id, size and form type.
constexpr int32_t kFirstChunkOffset = 12;
// Chunks of 15 bytes or fewer are passed over, whatever their id.
constexpr uint32_t kMinChunkSize = 15;
constexpr uint16_t kFormatPCM = 1;

constexpr uint32_t WavFourCC(const char (&text)[5])
{
    // The first character lands in the low byte, as in a little-endian read, so RIFF compares as
    // 0x46464952.
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

bool ReadWavWord(File& file, uint32_t& value)
{
    uint8_t bytes[4];
    int32_t count = 0;
    if (!file.Read(bytes, 4, &count) || count != 4)
        return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

uint16_t WavHalf(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t WavWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(WavHalf(bytes)) | static_cast<uint32_t>(WavHalf(bytes + 2)) << 16;
}
} // namespace

WAV_SampleSource::WAV_SampleSource(std::unique_ptr<File> file) : m_file(std::move(file)) {}

WAV_SampleSource::~WAV_SampleSource() = default;

bool WAV_SampleSource::FindChunk(uint32_t id, uint32_t& size)
{
    // Each search restarts at the first chunk, so the data chunk may precede the format chunk. 64
    // bits keep a huge chunk size from overflowing the sum before the limit check.
    int64_t offset = kFirstChunkOffset;
    if (!m_file->Seek(kFirstChunkOffset, kSeekStart))
        return false;
    for (;;)
    {
        uint32_t chunkId = 0;
        if (!ReadWavWord(*m_file, chunkId) || !ReadWavWord(*m_file, size) || size == 0)
            return false;
        if (chunkId == id && size > kMinChunkSize)
            return true;
        // An odd-sized chunk is followed by a pad byte.
        offset += 8 + static_cast<int64_t>(size) + (size & 1);
        // A 27-byte chunk at 12 puts the next at 12 + 8 + 27 + 1 = 48. The limit is checked before
        // the cast narrows the offset.
        if (offset > kMaxFileSize || !m_file->Seek(static_cast<int32_t>(offset), kSeekStart) ||
            m_file->IsEOF())
            return false;
    }
}

bool WAV_SampleSource::Open()
{
    if (!m_file || !m_file->IsOpen())
        return false;
    uint32_t riff = 0;
    uint32_t riffSize = 0;
    uint32_t form = 0;
    if (!m_file->Seek(0, kSeekStart) || !ReadWavWord(*m_file, riff) || !ReadWavWord(*m_file, riffSize) ||
        !ReadWavWord(*m_file, form) || riff != WavFourCC("RIFF") || riffSize == 0 ||
        form != WavFourCC("WAVE"))
    {
        LogError("WAV_SampleSource: wav ID not found\n");
        return false;
    }

    uint32_t size = 0;
    if (!FindChunk(WavFourCC("fmt "), size))
        return false;
    // A 16-byte format chunk is read with the two bytes after it, which are not used.
    uint8_t format[18];
    int32_t count = 0;
    if (!m_file->Read(format, sizeof(format), &count) || count != static_cast<int32_t>(sizeof(format)))
        return false;
    // FindChunk guarantees more than 15 bytes, so the bits field at 14 and 15 lies inside the
    // chunk.
    const uint16_t tag = WavHalf(format);
    const uint16_t channels = WavHalf(format + 2);
    const uint32_t rate = WavWord(format + 4);
    const uint16_t bits = WavHalf(format + 14);
    if (tag != kFormatPCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return false;
    // The file's own block alignment and byte rate are not trusted; a rate that is no
    // positive int is refused with them.
    if (rate == 0 || rate > static_cast<uint32_t>(INT32_MAX))
        return false;
    SetFormat(channels, static_cast<int32_t>(rate), bits);

    if (!FindChunk(WavFourCC("data"), size))
        return false;
    // FindChunk leaves the file just behind the chunk header, so this is the first PCM byte and
    // Read needs no seek.
    m_dataStart = m_file->Tell();
    m_position = 0;
    m_dataSize = size;
    return m_dataStart >= 0;
}

uint32_t WAV_SampleSource::Read(void* buffer, uint32_t bytes)
{
    // With 1000 data bytes and 900 delivered, a request for 4096 becomes 100. The inner min keeps
    // the unsigned subtraction from wrapping.
    const uint32_t n = std::min(bytes, m_dataSize - std::min(m_position, m_dataSize));
    if (n == 0 || !m_file)
        return 0;
    int32_t count = 0;
    m_file->Read(buffer, static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX)), &count);
    const uint32_t read = static_cast<uint32_t>(std::max(count, 0));
    m_position += read;
    return read;
}

bool WAV_SampleSource::Reset()
{
    m_position = 0;
    return m_file && m_file->Seek(m_dataStart, kSeekStart);
}
