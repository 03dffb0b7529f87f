#pragma once
// Makers of small sound files for the demo data and the tests: RIFF/WAVE files
// of 8- or 16-bit PCM, and Ogg Vorbis files encoded with libvorbisenc.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace SoundFiles
{
inline void PutWord(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A chunk: its four-letter id, its size and its bytes, and the pad byte after an odd size.
inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), id, id + 4);
    PutWord(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back(0);
}

// The 16-byte format chunk's body.
inline std::vector<uint8_t> FormatBody(int tag, int channels, int rate, int bits)
{
    std::vector<uint8_t> body;
    const int blockAlign = channels * bits / 8;
    PutWord(body, static_cast<uint32_t>(tag), 2);
    PutWord(body, static_cast<uint32_t>(channels), 2);
    PutWord(body, static_cast<uint32_t>(rate), 4);
    PutWord(body, static_cast<uint32_t>(rate * blockAlign), 4);
    PutWord(body, static_cast<uint32_t>(blockAlign), 2);
    PutWord(body, static_cast<uint32_t>(bits), 2);
    return body;
}

// A RIFF/WAVE file of the chunks given, whole.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutWord(out, static_cast<uint32_t>(chunks.size() + 4), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (const int16_t sample : samples)
        PutWord(bytes, static_cast<uint16_t>(sample), 2);
    return bytes;
}

// A plain 16-bit PCM WAV file of interleaved samples.
inline std::vector<uint8_t> Wav16(int channels, int rate, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FormatBody(1, channels, rate, 16));
    PutChunk(chunks, "data", Pcm16(samples));
    return Riff(chunks);
}

// A sine tone of the frequency and amplitude (0..1), mono, faded in and out over 5 ms.
inline std::vector<int16_t> Tone(int rate, double seconds, double frequency, double amplitude)
{
    const int frames = static_cast<int>(rate * seconds);
    const int fade = rate / 200;
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double edge =
            fade > 0 ? std::min(1.0, std::min(i, frames - 1 - i) / static_cast<double>(fade)) : 1.0;
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(32767.0 * amplitude * edge * std::sin(2.0 * M_PI * frequency * i / rate));
    }
    return samples;
}

// Encodes interleaved float samples (-1..1) as Ogg Vorbis at the quality (-0.1..1); empty on failure.
inline std::vector<uint8_t> EncodeOgg(int channels, int rate, const std::vector<float>& samples,
                                      float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&out](const ogg_page& p)
    {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kStep = 1024;
    // The last pass writes no samples, which marks the end of the stream.
    for (size_t start = 0;; start += kStep)
    {
        const size_t count = std::min(kStep, frames - std::min(start, frames));
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        samples[(start + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    writePage(page);
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace SoundFiles
