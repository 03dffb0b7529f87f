// clipgen OUTPUT WIDTH HEIGHT FPS SECONDS VIDEO AUDIO: a test clip of a moving pattern with a tone.
// VIDEO is "theora" or "mjpeg"; AUDIO is "vorbis", "pcm" or "none"; the container follows the
// output's extension (".ogv" Ogg, ".avi" AVI). The picture: four colour bars (red, green, blue,
// white) in the lower half, a grey ramp in the upper half and a white square that moves right
// one column pair per frame along the top; the sound: a 440 Hz tone at half scale.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Exits without releasing anything, so callers need no error path of their own: the code after a
// failed check can rely on the checked value.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "clipgen: %s\n", what);
    std::exit(1);
}

// A null codec means that this track does not exist, which main tests before it touches the sound.
// The codec context has to be freed by main, while the stream belongs to the output context and
// goes with it.
struct Encoder
{
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

// Sends a frame (null: the end) and writes every packet it gives.
void Encode(AVFormatContext* out, Encoder& encoder, AVFrame* frame)
{
    if (avcodec_send_frame(encoder.codec, frame) < 0)
        Fail("cannot encode");
    AVPacket* packet = av_packet_alloc();
    // One frame may yield no packet or several, so this drains until the encoder wants more input
    // (EAGAIN) or, after the null frame, has nothing left (EOF).
    while (avcodec_receive_packet(encoder.codec, packet) == 0)
    {
        // The encoder stamps packets in its own time base, but writing the header may have given
        // the stream another one, so the stamps are converted here.
        av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the same packet can be
        // filled again.
        if (av_interleaved_write_frame(out, packet) < 0)
            Fail("cannot write");
    }
    av_packet_free(&packet);
}

// The data pointer reaches setup untyped, so it must point to what that function casts it to:
// VideoSettings for SetupVideo, a bool for SetupAudio.
Encoder OpenEncoder(AVFormatContext* out, const char* name, void (*setup)(AVCodecContext&, void*), void* data)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        Fail("no such encoder");
    Encoder encoder;
    encoder.stream = avformat_new_stream(out, nullptr);
    encoder.codec = avcodec_alloc_context3(codec);
    setup(*encoder.codec, data);
    // Must be set before the codec is opened, because that is when the encoder decides whether its
    // headers go into extradata or into the stream.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.codec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec) < 0)
        Fail("cannot open encoder");
    encoder.stream->time_base = encoder.codec->time_base;
    return encoder;
}

struct VideoSettings
{
    int width;
    int height;
    int fps;
    bool mjpeg;
};

void SetupVideo(AVCodecContext& codec, void* data)
{
    const auto& settings = *static_cast<VideoSettings*>(data);
    codec.width = settings.width;
    codec.height = settings.height;
    // One tick is one picture, so main can use the frame number as the timestamp.
    codec.time_base = AVRational{1, settings.fps};
    codec.framerate = AVRational{settings.fps, 1};
    codec.pix_fmt = settings.mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    codec.gop_size = settings.fps;
    // Together with the QSCALE flag this asks for constant quality instead of a target bit rate.
    codec.global_quality = FF_QP2LAMBDA * 4;
    codec.flags |= AV_CODEC_FLAG_QSCALE;
}

void SetupAudio(AVCodecContext& codec, void* data)
{
    const bool pcm = *static_cast<bool*>(data);
    codec.sample_rate = 44100;
    codec.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    // The two formats differ in layout as well as type: S16 interleaves both channels in one
    // plane, FLTP keeps a plane for each. The sample loop in main depends on this choice.
    codec.sample_fmt = pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    codec.time_base = AVRational{1, 44100};
    codec.bit_rate = 96000;
}

// The pattern of frame n in full-range Y, U, V.
void DrawFrame(AVFrame& frame, int n)
{
    struct Yuv
    {
        uint8_t y, u, v;
    };
    // Red, green, blue, white.
    const Yuv bars[4] = {{76, 85, 255}, {150, 44, 21}, {29, 255, 107}, {255, 128, 128}};
    const int square = frame.height / 8;
    // Wraps before the square would leave the picture: at 640 x 480 it is 60 wide, so the position
    // runs over 0 to 579 and returns to 0 at frame 290.
    const int squareX = (2 * n) % std::max(frame.width - square, 1);
    for (int y = 0; y < frame.height; ++y)
    {
        for (int x = 0; x < frame.width; ++x)
        {
            Yuv pixel{static_cast<uint8_t>(x * 255 / std::max(frame.width - 1, 1)), 128, 128};
            // Four equal bars: at width 640, x = 159 gives 0 and x = 160 gives 1; the last column,
            // 639, gives 3.
            if (y >= frame.height / 2)
                pixel = bars[x * 4 / frame.width];
            else if (y < square && x >= squareX && x < squareX + square)
                pixel = {255, 128, 128};
            frame.data[0][y * frame.linesize[0] + x] = pixel.y;
            // In 4:2:0 each 2 x 2 block shares one U and one V, taken here from its top-left
            // pixel.
            if ((x % 2) == 0 && (y % 2) == 0)
            {
                frame.data[1][(y / 2) * frame.linesize[1] + x / 2] = pixel.u;
                frame.data[2][(y / 2) * frame.linesize[2] + x / 2] = pixel.v;
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        Fail("usage: clipgen OUTPUT WIDTH HEIGHT FPS SECONDS theora|mjpeg vorbis|pcm|none");
    const char* output = argv[1];
    VideoSettings video{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::strcmp(argv[6], "mjpeg") == 0};
    const double seconds = std::atof(argv[5]);
    const std::string audio = argv[7];
    // atoi and atof return 0 for text that is no number, so this rejects that too.
    if (video.width <= 0 || video.height <= 0 || video.fps <= 0 || seconds <= 0.0)
        Fail("bad size, rate or length");

    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, output) < 0 || !out)
        Fail("unknown container");
    Encoder picture = OpenEncoder(out, video.mjpeg ? "mjpeg" : "libtheora", SetupVideo, &video);
    Encoder sound;
    bool pcm = audio == "pcm";
    if (audio != "none")
        sound = OpenEncoder(out, pcm ? "pcm_s16le" : "libvorbis", SetupAudio, &pcm);
    // Both streams must exist by now, since the header describes them.
    if (avio_open(&out->pb, output, AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0)
        Fail("cannot write the header");

    const int frames = static_cast<int>(std::lround(seconds * video.fps));
    AVFrame* frame = av_frame_alloc();
    frame->format = picture.codec->pix_fmt;
    frame->width = video.width;
    frame->height = video.height;
    if (av_frame_get_buffer(frame, 0) < 0)
        Fail("out of memory");
    AVFrame* samples = av_frame_alloc();
    // A frame size of 0 means that the encoder takes blocks of any length, as PCM does; 1024 is
    // used then.
    const int samplesPerFrame = sound.codec && sound.codec->frame_size > 0 ? sound.codec->frame_size : 1024;
    if (sound.codec)
    {
        samples->format = sound.codec->sample_fmt;
        samples->sample_rate = 44100;
        samples->nb_samples = samplesPerFrame;
        av_channel_layout_copy(&samples->ch_layout, &sound.codec->ch_layout);
        if (av_frame_get_buffer(samples, 0) < 0)
            Fail("out of memory");
    }
    const int64_t totalSamples = static_cast<int64_t>(std::llround(seconds * 44100));
    int64_t sampleAt = 0;
    for (int n = 0; n < frames; ++n)
    {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a fresh one in that case, so drawing cannot alter it.
        if (av_frame_make_writable(frame) < 0)
            Fail("out of memory");
        DrawFrame(*frame, n);
        frame->pts = n;
        Encode(out, picture, frame);
        // The sound up to the end of this frame.
        const int64_t until = std::min(totalSamples, static_cast<int64_t>((n + 1) * 44100LL / video.fps));
        // Whole blocks are sent, so the sound may run ahead by less than a block: at 25 fps with
        // blocks of 1024, frame 0 needs 1764 samples and gets 2048.
        while (sound.codec && sampleAt < until)
        {
            if (av_frame_make_writable(samples) < 0)
                Fail("out of memory");
            // Only the clip's last block can be shorter.
            const int count = static_cast<int>(std::min<int64_t>(samplesPerFrame, totalSamples - sampleAt));
            samples->nb_samples = count;
            for (int i = 0; i < count; ++i)
            {
                // The phase comes from the position in the whole clip, so the tone continues
                // smoothly across blocks.
                const double value =
                    0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(sampleAt + i) / 44100.0);
                if (pcm)
                {
                    auto* s16 = reinterpret_cast<int16_t*>(samples->data[0]);
                    s16[2 * i] = s16[2 * i + 1] = static_cast<int16_t>(value * 32767.0);
                }
                else
                {
                    reinterpret_cast<float*>(samples->data[0])[i] = static_cast<float>(value);
                    reinterpret_cast<float*>(samples->data[1])[i] = static_cast<float>(value);
                }
            }
            samples->pts = sampleAt;
            sampleAt += count;
            Encode(out, sound, samples);
        }
    }
    // Flushes the packets the encoders still hold; this must come before the trailer.
    Encode(out, picture, nullptr);
    if (sound.codec)
        Encode(out, sound, nullptr);
    av_write_trailer(out);
    avio_closep(&out->pb);
    av_frame_free(&frame);
    av_frame_free(&samples);
    avcodec_free_context(&picture.codec);
    avcodec_free_context(&sound.codec);
    avformat_free_context(out);
    return 0;
}
