/*
 * Plays a clip with FFmpeg: bytes come from a ClipSource through an AVIOContext, Demux sorts
 * packets into a queue per stream, Receive decodes from the queues, and CopyToBuffer converts the
 * current picture into the caller's pixels. One picture is decoded ahead, so its time tells when
 * to move on. Sound is resampled into a looping ring, and the bytes the device has played from it
 * are the clock; without a ring the time source is. Wait and DoFrame refill the ring, so one of
 * them must run more than once a second while sound plays.
 */
#include "platform/video/VideoClip.h"

#include "platform/dsound/DirectSound.h"
#include "platform/video/ClipLibrary.h"

extern "C"
{
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

namespace Platform
{
namespace
{
// Clip sound goes out as 44100 Hz 16-bit stereo through a ring of a second, which is kept full.
constexpr int kClipSoundRate = 44100;
// Two channels of two bytes each; the ring below is therefore 44100 * 4 = 176400 bytes.
constexpr uint32_t kClipSoundFrameBytes = 4;
constexpr uint32_t kClipSoundRingBytes = kClipSoundRate * kClipSoundFrameBytes;
constexpr int kClipIOBufferBytes = 32768;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// FFmpeg's read callback over the ClipSource passed as opaque. The end has to be reported as
// AVERROR_EOF, because a plain 0 does not count as an end there.
int ReadClipSource(void* opaque, uint8_t* buffer, int size)
{
    const int64_t read = static_cast<ClipSource*>(opaque)->Read(buffer, size);
    if (read == 0)
        return AVERROR_EOF;
    return read < 0 ? AVERROR(EIO) : static_cast<int>(std::min<int64_t>(read, size));
}

// FFmpeg's seek callback: turns offset and whence into an absolute position and returns it. From
// SEEK_END with a size of 1000, an offset of -100 seeks to 900.
int64_t SeekClipSource(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<ClipSource*>(opaque);
    // AVSEEK_FORCE is only a hint bit or'ed into whence; left in, it would make the comparisons
    // below miss.
    whence &= ~AVSEEK_FORCE;
    // A query for the length, which must not move the position. A negative size from the source
    // means that it is not known.
    if (whence == AVSEEK_SIZE)
        return source->Size() < 0 ? AVERROR(ENOSYS) : source->Size();
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->Tell();
    else if (whence == SEEK_END)
        base = source->Size();
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // The base is tested first, so that INT64_MAX - base cannot overflow, and the sum is formed
    // only after the upper bound holds. Seek runs last, with a position that is in range.
    if (base < 0 || offset > INT64_MAX - base || base + offset < 0 || !source->Seek(base + offset))
        return AVERROR(EIO);
    return base + offset;
}

struct ClipLayout
{
    AVPixelFormat format;
    // Counted in the destination, not in the FFmpeg format: ARGB4444 is converted as 4-byte BGRA
    // but takes 2 bytes per pixel once packed.
    uint32_t bytesPerPixel;
};

// The FFmpeg format a layout is converted to (A4R4G4B4 is packed from B, G, R, A by hand); false
// for an unknown layout.
bool FindClipLayout(uint32_t layout, ClipLayout& out)
{
    // The CLIP_COPY_ALL bits do not change the pixel layout, so they are masked off before the
    // choice.
    switch (layout & ~CLIP_COPY_ALL)
    {
    case CLIP_SURFACE_RGB24:
        out = {AV_PIX_FMT_BGR24, 3};
        return true;
    case CLIP_SURFACE_XRGB32:
    case CLIP_SURFACE_ARGB32:
        out = {AV_PIX_FMT_BGRA, 4};
        return true;
    case CLIP_SURFACE_ARGB4444:
        out = {AV_PIX_FMT_BGRA, 2};
        return true;
    case CLIP_SURFACE_RGB555:
        out = {AV_PIX_FMT_RGB555LE, 2};
        return true;
    case CLIP_SURFACE_RGB565:
        out = {AV_PIX_FMT_RGB565LE, 2};
        return true;
    default:
        return false;
    }
}

} // namespace

// One decoded stream with the packets the demuxer has read for it.
struct VideoClipStream
{
    explicit VideoClipStream(const ClipLibrary& library) : lib(library) {}

    const ClipLibrary& lib;
    // Null for the audio stream of a silent clip; Demux and the seeking code test it before they
    // use that stream.
    AVCodecContext* codec = nullptr;
    int index = -1;
    std::deque<AVPacket*> packets;
    // Set once the decoder has been told that no more packets come, so that Receive sends the
    // empty packet a single time per pass through the clip.
    bool flushed = false;

    ~VideoClipStream()
    {
        Drop();
        lib.avcodec_free_context(&codec);
    }
    // Frees the queued packets and forgets the end of the stream, for a seek or for destruction.
    // The decoder's own state is not touched; SeekToStart flushes that separately.
    void Drop()
    {
        // av_packet_free nulls only the loop's copy of the pointer, so the queue holds dangling
        // pointers until it is cleared.
        for (AVPacket* packet : packets)
            lib.av_packet_free(&packet);
        packets.clear();
        flushed = false;
    }
};

struct VideoClip::Decoder
{
    explicit Decoder(const ClipLibrary& library) : lib(library) {}

    const ClipLibrary& lib;
    std::unique_ptr<ClipSource> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    // Both streams and the frames below are initialized through lib, which therefore has to stay
    // declared before them.
    VideoClipStream video{lib};
    VideoClipStream audio{lib};
    bool demuxEnded = false;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    std::vector<uint8_t> scratch;
    int clipWidth = 0;
    int clipHeight = 0;

    // The current frame and the one after it, with their times on the clip clock.
    AVFrame* frame = lib.av_frame_alloc();
    AVFrame* next = lib.av_frame_alloc();
    AVFrame* soundFrame = lib.av_frame_alloc();
    bool hasFrame = false;
    bool hasNext = false;
    double frameTime = 0.0;
    double nextTime = 0.0;
    double firstTime = 0.0;
    // Stands in for missing timestamps; 0.04 s unless Open finds a usable frame rate.
    double frameDuration = 1.0 / 25.0;

    // The clock: the sound's play position while it plays, else the time source; clockStart is
    // its reading when the clip last started.
    std::function<double()> now = SteadySeconds;
    double clockStart = 0.0;

    // Sound: the streaming buffer, converted samples not yet in it, bytes written and played.
    std::unique_ptr<DirectSoundBuffer> buffer;
    std::vector<uint8_t> pcm;
    // Bytes at the front of pcm that are already in the ring. AppendSound erases them later, in
    // one go.
    size_t pcmRead = 0;
    // Running totals that do not wrap with the ring: written % 176400 is the place of the next
    // write, and written - played is what the device still has to play.
    uint64_t written = 0;
    uint64_t played = 0;
    uint32_t lastPlayCursor = 0;
    // Clip sound handed to the ring since the last RestartSound, without the silence that written
    // also counts.
    uint64_t soundBytes = 0;

    // The ring goes first, then whatever FFmpeg holds, and the container before the AVIOContext it
    // reads through. The codecs and the source are members, so they are released after this body,
    // when nothing reads from the source any more.
    ~Decoder()
    {
        buffer.reset();
        lib.av_frame_free(&frame);
        lib.av_frame_free(&next);
        lib.av_frame_free(&soundFrame);
        lib.sws_freeContext(scaler);
        lib.swr_free(&resampler);
        video.Drop();
        audio.Drop();
        lib.avformat_close_input(&format);
        // FFmpeg may have replaced the buffer that Open allocated, so the one to free is the one
        // the context holds now.
        if (io)
            lib.av_freep(&io->buffer);
        lib.avio_context_free(&io);
    }

    // Reads one packet and queues it for its stream, or frees it when no open stream wants it.
    // True means only that a packet was read, perhaps for the other stream, so Receive calls it in
    // a loop.
    bool Demux()
    {
        if (demuxEnded)
            return false;
        AVPacket* packet = lib.av_packet_alloc();
        if (!packet || lib.av_read_frame(format, packet) < 0)
        {
            lib.av_packet_free(&packet);
            // A read error counts as the end as well. The flag stays set until SeekToStart clears
            // it.
            demuxEnded = true;
            return false;
        }
        if (packet->stream_index == video.index)
            video.packets.push_back(packet);
        else if (packet->stream_index == audio.index && audio.codec)
            audio.packets.push_back(packet);
        else
            lib.av_packet_free(&packet);
        return true;
    }

    // The stream's next decoded frame; false at its end. Broken packets are passed over.
    bool Receive(VideoClipStream& stream, AVFrame* out)
    {
        for (;;)
        {
            const int received = lib.avcodec_receive_frame(stream.codec, out);
            if (received == 0)
                return true;
            if (received == AVERROR_EOF)
                return false;
            // Reading on for one stream queues the packets of the other: a search for sound may
            // pass several video packets, which wait in their queue until the next picture is
            // decoded.
            while (stream.packets.empty() && Demux())
            {
            }
            if (stream.packets.empty())
            {
                if (stream.flushed)
                    return false;
                // The empty packet starts draining: the decoder then gives out the frames it held
                // back for reordering, and after them AVERROR_EOF.
                lib.avcodec_send_packet(stream.codec, nullptr);
                stream.flushed = true;
                continue;
            }
            AVPacket* packet = stream.packets.front();
            stream.packets.pop_front();
            lib.avcodec_send_packet(stream.codec, packet);
            lib.av_packet_free(&packet);
        }
    }

    // Decodes the video frame after the current one into next, with its time.
    void DecodeNext()
    {
        lib.av_frame_unref(next);
        // A frame without a size, or with a side above kMaxClipSide, is treated like the end of
        // the clip. The check is made for each frame because the size can change within a stream.
        hasNext = Receive(video, next) && next->width > 0 && next->height > 0 &&
                  next->width <= kMaxClipSide && next->height <= kMaxClipSide;
        if (!hasNext)
            return;
        const AVStream* stream = format->streams[video.index];
        const int64_t pts = next->best_effort_timestamp;
        // Timestamps are in units of the stream's time base: 3600 at 1/90000 is 0.04 s, less the
        // time of the first frame. A frame without one is due one frame duration after the current
        // frame.
        nextTime =
            pts == AV_NOPTS_VALUE ? frameTime + frameDuration : pts * av_q2d(stream->time_base) - firstTime;
    }

    // Makes the decoded-ahead frame current and decodes its successor. frameTime has to be set
    // before DecodeNext, which builds on it when a timestamp is missing. Callers test IsLastFrame
    // first, since without a next frame this leaves no current one.
    void Advance()
    {
        std::swap(frame, next);
        hasFrame = hasNext;
        frameTime = nextTime;
        DecodeNext();
    }

    // The first frame and the one after it; false without one.
    bool DecodeFirst()
    {
        // One duration before zero, so that a first frame without a timestamp lands at 0.
        frameTime = -frameDuration;
        DecodeNext();
        Advance();
        return hasFrame;
    }

    // Seconds on the running clock, with no fixed zero, hence clockStart. With a ring, 88200 bytes
    // played are 0.5 s.
    double RawClock() const
    {
        return buffer ? static_cast<double>(played) / (kClipSoundRate * kClipSoundFrameBytes) : now();
    }
    double ClipTime() const { return RawClock() - clockStart; }

    // Converts a decoded sound frame and appends it to the samples waiting for the ring.
    void AppendSound(const AVFrame& sound)
    {
        // An upper bound that includes samples the resampler still holds; the real count is known
        // only after the conversion, when pcm is cut back to it.
        const int room = lib.swr_get_out_samples(resampler, sound.nb_samples);
        if (room <= 0)
            return;
        // Samples already in the ring are dropped before pcm grows, so it does not keep the sound
        // of the whole clip.
        if (pcmRead > 0)
        {
            pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(pcmRead));
            pcmRead = 0;
        }
        const size_t at = pcm.size();
        pcm.resize(at + static_cast<size_t>(room) * kClipSoundFrameBytes);
        uint8_t* out = pcm.data() + at;
        const int converted = lib.swr_convert(resampler, &out, room,
                                          const_cast<const uint8_t**>(sound.extended_data), sound.nb_samples);
        // A failed conversion returns a negative count, which is taken as no samples.
        pcm.resize(at + static_cast<size_t>(std::max(converted, 0)) * kClipSoundFrameBytes);
    }

    // Writes bytes at the ring position of written, or silence when data is null. The caller must
    // not pass more than the free space, or sound not yet played is overwritten.
    void WriteRing(const uint8_t* data, uint32_t bytes)
    {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0;
        uint32_t secondBytes = 0;
        // A range that runs past the end of the ring comes back in two parts, the second from the
        // ring's start: 1000 bytes at 176000 are 400 and then 600.
        if (DSFailed(buffer->Lock(static_cast<uint32_t>(written % kClipSoundRingBytes), bytes, &first,
                                  &firstBytes, &second, &secondBytes, 0)))
            return;
        const auto fill = [data](void* part, uint32_t offset, uint32_t count)
        {
            if (data)
                std::memcpy(part, data + offset, count);
            else
                std::memset(part, 0, count);
        };
        fill(first, 0, firstBytes);
        if (second)
            fill(second, firstBytes, secondBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        written += bytes;
    }

    // Counts what the device has played and refills the ring behind its play cursor; after the
    // clip's sound ends the ring is filled with silence.
    void PumpSound()
    {
        if (!buffer)
            return;
        uint32_t playCursor = 0;
        if (DSFailed(buffer->GetCurrentPosition(&playCursor, nullptr)))
            return;
        // The cursor wraps at the ring's end: from 176000 to 400 gives (400 + 176400 - 176000) %
        // 176400 = 800 bytes. A whole turn between two calls would count as nothing.
        played += (playCursor + kClipSoundRingBytes - lastPlayCursor) % kClipSoundRingBytes;
        lastPlayCursor = playCursor;
        // If the device has run past the last write, writing resumes at the play position. This
        // also keeps written - played from going below zero in the next line.
        written = std::max(written, played);
        const uint32_t space = kClipSoundRingBytes - static_cast<uint32_t>(written - played);
        // Decodes only until the free space can be filled. What the last frame gives beyond that
        // waits in pcm for the next call.
        while (pcm.size() - pcmRead < space && Receive(audio, soundFrame))
        {
            AppendSound(*soundFrame);
            lib.av_frame_unref(soundFrame);
        }
        const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(space, pcm.size() - pcmRead));
        if (bytes > 0)
            WriteRing(pcm.data() + pcmRead, bytes);
        pcmRead += bytes;
        soundBytes += bytes;
        // Silence overwrites old samples, which the looping ring would otherwise play again, and
        // it keeps the play position moving as the clock for pictures that outlast the sound.
        if (space > bytes)
            WriteRing(nullptr, space - bytes);
    }

    // Starts the sound from the clip's beginning with a full ring.
    void RestartSound()
    {
        if (!buffer)
            return;
        // The device is stopped and set to 0 before the counters are cleared, so that PumpSound
        // sees the cursor and the totals agree. The ring is filled before Play, so it starts with
        // the clip's sound.
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        pcm.clear();
        pcmRead = 0;
        written = played = soundBytes = 0;
        lastPlayCursor = 0;
        PumpSound();
        buffer->Play(DSBPLAY_LOOPING);
    }

    // Back to the first frame; false when the container cannot seek.
    bool SeekToStart()
    {
        // Seeks by time to the container's start first, then to byte 0 for containers that cannot
        // seek by time. Nothing is dropped until one of them succeeds, so a failure leaves packets
        // and decoders as they were.
        if (lib.av_seek_frame(format, -1, format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0 &&
            lib.av_seek_frame(format, video.index, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
            return false;
        demuxEnded = false;
        video.Drop();
        audio.Drop();
        // Clears frames and references from before the seek, and lets a decoder that was drained
        // at the end take packets again.
        lib.avcodec_flush_buffers(video.codec);
        if (audio.codec)
            lib.avcodec_flush_buffers(audio.codec);
        // Samples held inside the resampler belong to the old position. The callers open a new one
        // when there is sound.
        lib.swr_free(&resampler);
        return true;
    }

    // The converter of the current frame to the format; the full-range ("J") formats are named
    // as their plain twins with full range, which keeps the converter cached from frame to frame.
    bool Scaler(AVPixelFormat target)
    {
        auto source = static_cast<AVPixelFormat>(frame->format);
        bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
        const std::pair<AVPixelFormat, AVPixelFormat> twins[] = {{AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P},
                                                                 {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P},
                                                                 {AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P},
                                                                 {AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P},
                                                                 {AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P}};
        for (const auto& [deprecated, plain] : twins)
        {
            if (source == deprecated)
            {
                source = plain;
                fullRange = true;
            }
        }
        scaler = lib.sws_getCachedContext(scaler, frame->width, frame->height, source, clipWidth, clipHeight,
                                      target, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        const int* coefficients = lib.sws_getCoefficients(SWS_CS_DEFAULT);
        lib.sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
        return true;
    }

    // Picks the best stream of the type, preferring one that belongs with the related stream (-1
    // for no preference), and opens its decoder. On failure index or codec may already be set;
    // OpenSound resets both.
    bool OpenStream(VideoClipStream& stream, AVMediaType type, int related)
    {
        const AVCodec* codec = nullptr;
        stream.index = lib.av_find_best_stream(format, type, -1, related, &codec, 0);
        if (stream.index < 0 || !codec)
            return false;
        stream.codec = lib.avcodec_alloc_context3(codec);
        // Decoding belongs to the caller's thread.
        if (stream.codec)
            stream.codec->thread_count = 1;
        return stream.codec &&
               lib.avcodec_parameters_to_context(stream.codec, format->streams[stream.index]->codecpar) >= 0 &&
               lib.avcodec_open2(stream.codec, codec, nullptr) >= 0;
    }

    // Converts whatever the sound decoder gives out to the ring's 44100 Hz 16-bit stereo. Used on
    // opening and again after each SeekToStart, which frees the resampler.
    bool OpenResampler()
    {
        if (!audio.codec || audio.codec->ch_layout.nb_channels <= 0 || audio.codec->sample_rate <= 0)
            return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        return lib.swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kClipSoundRate,
                                   &audio.codec->ch_layout, audio.codec->sample_fmt, audio.codec->sample_rate,
                                   0, nullptr) == 0 &&
               lib.swr_init(resampler) >= 0;
    }

    // The sound stream, its resampler and the ring on the device; the clip stays silent when one fails.
    void OpenSound(DirectSound8& device)
    {
        // With the codec null and the index -1, Demux frees sound packets instead of queueing
        // them, and with no buffer the clock falls back to the time source.
        if (!OpenStream(audio, AVMEDIA_TYPE_AUDIO, video.index) || !OpenResampler())
        {
            lib.avcodec_free_context(&audio.codec);
            audio.index = -1;
            return;
        }
        WaveFormat wave;
        wave.channels = 2;
        wave.samplesPerSec = kClipSoundRate;
        wave.bitsPerSample = 16;
        wave.blockAlign = kClipSoundFrameBytes;
        wave.avgBytesPerSec = kClipSoundRate * kClipSoundFrameBytes;
        DSBufferDesc desc;
        // Asks for the more exact play cursor, as the clip's clock is counted from it.
        desc.flags = DSBCAPS_GETCURRENTPOSITION2;
        desc.bufferBytes = kClipSoundRingBytes;
        desc.format = &wave;
        // Without a buffer the sound is not decoded at all, so its packets do not pile up.
        if (DSFailed(device.CreateSoundBuffer(desc, buffer)))
        {
            buffer.reset();
            lib.avcodec_free_context(&audio.codec);
            audio.index = -1;
        }
    }
};

VideoClip::VideoClip(const ClipLibrary& library) : m_decoder(std::make_unique<Decoder>(library)) {}

VideoClip::~VideoClip() = default;

std::unique_ptr<VideoClip> VideoClip::Open(std::unique_ptr<ClipSource> source, DirectSound8* sound,
                                           std::string& error)
{
    const ClipLibrary* const library = GetClipLibrary(error);
    if (!library)
        return nullptr;
    const ClipLibrary& lib = *library;
    // Refusals are reported to the caller; the library's own messages would only repeat them.
    lib.av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<VideoClip> clip(new VideoClip(lib));
    Decoder& d = *clip->m_decoder;
    // The decoder owns the source from here on, because the callbacks keep a raw pointer to it for
    // as long as the AVIOContext lives.
    d.source = std::move(source);
    auto* ioBuffer = static_cast<unsigned char*>(lib.av_malloc(kClipIOBufferBytes));
    d.io = ioBuffer ? lib.avio_alloc_context(ioBuffer, kClipIOBufferBytes, 0, d.source.get(), ReadClipSource,
                                         nullptr, SeekClipSource)
                    : nullptr;
    if (!d.io)
    {
        // Without a context the buffer has no other owner yet; once there is one, the Decoder's
        // destructor frees both.
        lib.av_free(ioBuffer);
        error = "out of memory";
        return nullptr;
    }
    d.format = lib.avformat_alloc_context();
    if (!d.format)
    {
        error = "out of memory";
        return nullptr;
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the format context and nulls d.format, so the destructor has only
    // the AVIOContext left to release.
    if (lib.avformat_open_input(&d.format, "", nullptr, nullptr) < 0)
    {
        error = "not a clip";
        return nullptr;
    }
    if (lib.avformat_find_stream_info(d.format, nullptr) < 0 || !d.OpenStream(d.video, AVMEDIA_TYPE_VIDEO, -1))
    {
        error = "no video stream that can be decoded";
        return nullptr;
    }
    clip->m_width = d.video.codec->width;
    clip->m_height = d.video.codec->height;
    if (clip->m_width <= 0 || clip->m_height <= 0 || clip->m_width > kMaxClipSide ||
        clip->m_height > kMaxClipSide)
    {
        error = "unusable frame size";
        return nullptr;
    }
    const AVStream* stream = d.format->streams[d.video.index];
    // Containers that do not state a count give 0, and IsLastFrame then goes by the decoded-ahead
    // frame alone.
    clip->m_frameCount = static_cast<int32_t>(std::clamp<int64_t>(stream->nb_frames, 0, INT32_MAX));
    const AVRational rate = lib.av_guess_frame_rate(d.format, const_cast<AVStream*>(stream), nullptr);
    // Turns the rate into a duration: 25/1 gives 0.04 s. The clamp keeps absurd rates between a
    // millisecond and ten seconds.
    if (rate.num > 0 && rate.den > 0)
        d.frameDuration = std::clamp(av_q2d(av_inv_q(rate)), 0.001, 10.0);
    // The demuxer is told to skip every stream except the picture and, when OpenSound succeeded,
    // the sound.
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        d.format->streams[i]->discard = AVDISCARD_ALL;
    d.format->streams[d.video.index]->discard = AVDISCARD_DEFAULT;
    if (sound)
        d.OpenSound(*sound);
    if (d.audio.index >= 0)
        d.format->streams[d.audio.index]->discard = AVDISCARD_DEFAULT;

    // Times count from the first frame, which is due at once.
    if (!d.DecodeFirst())
    {
        error = "no frame";
        return nullptr;
    }
    // Until here firstTime was 0, so both times are raw stream times. First frames at 1.00 and
    // 1.04 s become 0 and 0.04; later frames, also after a rewind, are shifted in DecodeNext.
    d.firstTime = d.frameTime;
    d.nextTime -= d.firstTime;
    d.frameTime = 0.0;
    d.RestartSound();
    // Read after RestartSound, which resets the played bytes the clock is made of.
    d.clockStart = d.RawClock();
    return clip;
}

// Frames are counted from 1. A stated count can end the clip before the decoder runs dry, and a
// failed decode can end it before the count is reached.
bool VideoClip::IsLastFrame() const
{
    return !m_decoder->hasNext || (m_frameCount > 0 && m_currentFrame >= m_frameCount);
}

// True while the current frame is not yet due. It refills the ring too, so polling it keeps sound
// and clock going.
bool VideoClip::Wait()
{
    m_decoder->PumpSound();
    return m_decoder->ClipTime() < m_decoder->frameTime;
}

// Moves to the newest frame that is due, passing over late ones. With frames at 0, 0.04, 0.08 and
// 0.12 s and a time of 0.10, the one at 0.08 becomes current. It stops at the last frame and does
// not loop.
bool VideoClip::DoFrame()
{
    Decoder& d = *m_decoder;
    d.PumpSound();
    const double time = d.ClipTime();
    while (!IsLastFrame() && d.nextTime <= time)
    {
        d.Advance();
        ++m_currentFrame;
    }
    return d.hasFrame;
}

// Writes the current frame, scaled to the clip's size, to a destination that must hold pitch bytes
// for each row. Fewer rows than the clip's height give the upper part of the picture, not a
// squeezed one.
bool VideoClip::CopyToBuffer(void* destination, uint32_t pitch, uint32_t rows, uint32_t layout)
{
    Decoder& d = *m_decoder;
    const ClipLibrary& lib = d.lib;
    ClipLayout target{};
    if (!destination || !d.hasFrame || !FindClipLayout(layout, target))
        return false;
    const uint32_t rowBytes = static_cast<uint32_t>(m_width) * target.bytesPerPixel;
    // FFmpeg takes row lengths as int, where a larger pitch would turn negative.
    if (pitch < rowBytes || pitch > INT32_MAX)
        return false;
    const uint32_t copied = std::min(rows, static_cast<uint32_t>(m_height));
    // The converter is kept and rebuilt only when its parameters change, such as another layout or
    // a frame of another size.
    d.scaler = lib.sws_getCachedContext(d.scaler, d.frame->width, d.frame->height,
                                    static_cast<AVPixelFormat>(d.frame->format), m_width, m_height,
                                    target.format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler)
        return false;
    const bool packed4444 = (layout & ~CLIP_COPY_ALL) == CLIP_SURFACE_ARGB4444;
    auto* out = static_cast<uint8_t*>(destination);
    // A frame is converted straight into the destination when it takes every row in that format;
    // else into a scratch image, from which the rows are copied.
    if (!packed4444 && copied == static_cast<uint32_t>(m_height))
    {
        uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
        const int pitches[4] = {static_cast<int>(pitch), 0, 0, 0};
        return lib.sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, pitches) > 0;
    }
    const uint32_t scratchPitch = static_cast<uint32_t>(m_width) * (packed4444 ? 4 : target.bytesPerPixel);
    d.scratch.resize(static_cast<size_t>(scratchPitch) * static_cast<size_t>(m_height));
    uint8_t* planes[4] = {d.scratch.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {static_cast<int>(scratchPitch), 0, 0, 0};
    if (lib.sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, pitches) <= 0)
        return false;
    for (uint32_t y = 0; y < copied; ++y)
    {
        const uint8_t* from = d.scratch.data() + static_cast<size_t>(y) * scratchPitch;
        uint8_t* to = out + static_cast<size_t>(y) * pitch;
        if (!packed4444)
        {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int32_t x = 0; x < m_width; ++x, from += 4)
        {
            // Keeps the high four bits of each channel and sets alpha to opaque: B 0x20, G 0x80, R
            // 0xFF gives 0xFF82.
            const uint16_t word =
                static_cast<uint16_t>(0xF000 | (from[2] >> 4) << 8 | (from[1] >> 4) << 4 | from[0] >> 4);
            // Copied as bytes because the caller's row need not be aligned for 16-bit writes.
            std::memcpy(to + x * 2, &word, 2);
        }
    }
    return true;
}

// Steps one frame regardless of the clock; from the last frame it goes back to the first. When the
// seek fails, the last frame stays current.
void VideoClip::NextFrame()
{
    Decoder& d = *m_decoder;
    if (!IsLastFrame())
    {
        d.Advance();
        ++m_currentFrame;
        return;
    }
    if (!d.SeekToStart())
        return;
    if (d.audio.codec)
        d.OpenResampler();
    // The sound already queued plays on; the pictures start over with the clock.
    if (d.DecodeFirst())
    {
        m_currentFrame = 1;
        // Played bytes go on counting here, so the clock's present reading becomes the new zero:
        // after 5 s of sound, clockStart is about 5.
        d.clockStart = d.RawClock();
    }
}

// Unlike the loop in NextFrame, this cuts off the queued sound and starts it again together with
// the pictures. On a failed seek everything plays on as before.
void VideoClip::Rewind()
{
    Decoder& d = *m_decoder;
    if (!d.SeekToStart())
        return;
    if (d.audio.codec)
        d.OpenResampler();
    if (!d.DecodeFirst())
        return;
    m_currentFrame = 1;
    d.RestartSound();
    d.clockStart = d.RawClock();
}

// Replaces the clock of a clip without a ring, whose time then counts from this call. The function
// is called at once in that case, so it must not be empty. With a ring the play position stays the
// clock.
void VideoClip::SetTimeSource(std::function<double()> now)
{
    m_decoder->now = std::move(now);
    if (!m_decoder->buffer)
        m_decoder->clockStart = m_decoder->now();
}

// Seconds of clip sound put into the ring since the last restart, played or not. Loops through
// NextFrame add to it, and Rewind starts it over.
double VideoClip::GetQueuedSoundSeconds() const
{
    return static_cast<double>(m_decoder->soundBytes) / (kClipSoundRate * kClipSoundFrameBytes);
}
} // namespace Platform
