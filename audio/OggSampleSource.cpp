/*
 * Decodes an Ogg Vorbis file into 16-bit PCM by letting vorbisfile pull its bytes from a File
 * through callbacks. Open comes first: until the decoder is open, Read delivers nothing and Reset
 * fails. Open settles the format and the byte size that bound later reads, and Read advances the
 * position that Reset sets back to 0. The source owns the File, which goes only after the
 * destructor has cleared the decoder that reads from it.
 */
#include "audio/OggSampleSource.h"

#include "core/File.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
// A damaged file can make the decoder report holes for ever; this many in a row end the read.
constexpr int kMaxHolesInARow = 8;

size_t OggReadCallback(void* destination, size_t size, size_t count, void* source)
{
    // A zero size would divide by zero below.
    if (size == 0 || count == 0)
        return 0;
    File& file = *static_cast<File*>(source);
    const size_t wanted = std::min<size_t>(size * std::min<size_t>(count, INT32_MAX / size), INT32_MAX);
    int32_t read = 0;
    file.Read(destination, static_cast<int32_t>(wanted), &read);
    // Counts whole items, as fread does: 10 bytes read at size 4 return 2.
    return static_cast<size_t>(std::max(read, 0)) / size;
}

int OggSeekCallback(void* source, ogg_int64_t offset, int origin)
{
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
        return -1;
    static_assert(SEEK_SET == kSeekStart && SEEK_CUR == kSeekCurrent && SEEK_END == kSeekEnd);
    File& file = *static_cast<File*>(source);
    return file.Seek(static_cast<int32_t>(static_cast<uint32_t>(offset)), origin) ? 0 : -1;
}

// The file is deleted with the source, not by the decoder.
int OggCloseCallback(void*)
{
    return 0;
}

long OggTellCallback(void* source)
{
    return static_cast<File*>(source)->Tell();
}
} // namespace

OggSampleSource::OggSampleSource(std::unique_ptr<File> file)
    : m_file(std::move(file)), m_vorbis(std::make_unique<OggVorbis_File>())
{
}

OggSampleSource::~OggSampleSource()
{
    if (m_opened)
        ov_clear(m_vorbis.get());
}

bool OggSampleSource::Open()
{
    if (!m_file || !m_file->IsOpen() || m_opened)
        return false;
    const ov_callbacks callbacks = {OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback};
    if (ov_open_callbacks(m_file.get(), m_vorbis.get(), nullptr, 0, callbacks) != 0)
        return false;
    // Set before the format checks, so that the destructor clears the decoder even when they
    // refuse the stream.
    m_opened = true;
    const vorbis_info* info = ov_info(m_vorbis.get(), -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > INT32_MAX)
        return false;
    SetFormat(info->channels, static_cast<int32_t>(info->rate), 16);
    m_position = 0;
    const ogg_int64_t frames = ov_pcm_total(m_vorbis.get(), -1);
    // The size is kept in 32 bits: a longer stream is cut to the whole frames that fit.
    const ogg_int64_t maxFrames = UINT32_MAX / static_cast<uint32_t>(m_blockAlign);
    // Stereo has 4 bytes per frame, so at most 1073741823 frames fit. A negative total is an error
    // from ov_pcm_total; it gives size 0, and Open fails.
    m_dataSize = frames > 0 ? static_cast<uint32_t>(std::min(frames, maxFrames) * m_blockAlign) : 0;
    return m_dataSize != 0;
}

uint32_t OggSampleSource::Read(void* buffer, uint32_t bytes)
{
    if (!m_opened)
        return 0;
    // At position 900 of 1000 a request for 400 is cut to 100; the inner min keeps the unsigned
    // subtraction from wrapping.
    uint32_t left = std::min(bytes, m_dataSize - std::min(m_position, m_dataSize));
    uint32_t count = 0;
    char* out = static_cast<char*>(buffer);
    int holes = 0;
    while (left > 0)
    {
        // A chained file that changes format ends the source.
        const vorbis_info* info = ov_info(m_vorbis.get(), -1);
        if (info && (info->rate != m_rate || info->channels != m_channels))
            break;
        int section = 0;
        // One call may deliver less than asked, hence the loop. The 0, 2, 1 ask for little-endian,
        // 16-bit, signed samples.
        const long result = ov_read(m_vorbis.get(), out, static_cast<int>(std::min<uint32_t>(left, INT_MAX)),
                                    0, 2, 1, &section);
        if (result == 0)
            break;
        if (result < 0)
        {
            if (++holes >= kMaxHolesInARow)
                break;
            continue;
        }
        holes = 0;
        out += result;
        left -= static_cast<uint32_t>(result);
        count += static_cast<uint32_t>(result);
    }
    m_position += count;
    return count;
}

bool OggSampleSource::Reset()
{
    m_position = 0;
    return m_opened && ov_pcm_seek(m_vorbis.get(), 0) == 0;
}
