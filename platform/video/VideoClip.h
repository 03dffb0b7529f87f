#pragma once
// The clip library the game expects, over FFmpeg: a clip read from a source the
// caller gives (the game's file system), its size, frame count and current
// frame, "is the next frame due" against the clip's clock, decoding into a
// caller's buffer in one of six pixel layouts, next frame, rewind and close.
//
// The clip clock is the sound's play position while the clip's sound plays on a
// device, else the time since the clip was opened or rewound. Frames that are
// already late when one is decoded are skipped, so a slow renderer does not fall
// ever further behind. Clip sound is converted to 44100 Hz 16-bit stereo and
// queued into a streaming buffer of the sound device; without a device the clip
// plays silently at the same speed. Everything runs on the caller's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform
{
class DirectSound8;
struct ClipLibrary;

// Where a clip's bytes come from.
class ClipSource
{
public:
    virtual ~ClipSource() = default;
    // Reads up to size bytes; the count read, 0 at the end, -1 on failure.
    virtual int64_t Read(void* buffer, int64_t size) = 0;
    // Moves to the offset from the start; false when it cannot.
    virtual bool Seek(int64_t offset) = 0;
    // The position, and the length; -1 when unknown.
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
};

// The pixel layouts a frame is copied in (bytes in memory order).
constexpr uint32_t CLIP_SURFACE_RGB24 = 1;    // B, G, R
constexpr uint32_t CLIP_SURFACE_XRGB32 = 3;   // B, G, R, 255
constexpr uint32_t CLIP_SURFACE_ARGB32 = 5;   // B, G, R, 255
constexpr uint32_t CLIP_SURFACE_ARGB4444 = 7; // 16-bit words A4 R4 G4 B4, alpha 15
constexpr uint32_t CLIP_SURFACE_RGB555 = 9;   // 16-bit words X1 R5 G5 B5, top bit 0
constexpr uint32_t CLIP_SURFACE_RGB565 = 10;  // 16-bit words R5 G6 B5
// Added to the layout: copy every pixel of the frame (the only way frames are copied).
constexpr uint32_t CLIP_COPY_ALL = 0x80000000u;

// The largest clip side accepted, in pixels.
constexpr int32_t kMaxClipSide = 16384;

class VideoClip
{
public:
    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    // Opens a clip and decodes its first frame; its sound plays on the device when one is given
    // (it may be null). Null with the reason in error when the source is no clip this can play,
    // or when the decoding libraries, loaded by the first clip, cannot be loaded.
    static std::unique_ptr<VideoClip> Open(std::unique_ptr<ClipSource> source, DirectSound8* sound,
                                           std::string& error);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The number of frames; 0 when the container does not say (the end is then the stream's end).
    int32_t GetFrameCount() const { return m_frameCount; }
    // The frame shown next or last, counted from 1.
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    // True when the current frame is the clip's last one.
    bool IsLastFrame() const;

    // True while the next frame is not yet due by the clip clock.
    bool Wait();
    // Makes the current frame the latest one due, skipping those already late; false when no
    // frame is decoded.
    bool DoFrame();
    // Copies the current frame into rows rows of pitch bytes in the layout (with or without
    // CLIP_COPY_ALL); false for an unknown layout or a pitch too small for the clip's width.
    bool CopyToBuffer(void* destination, uint32_t pitch, uint32_t rows, uint32_t layout);
    // Steps to the next frame; after the last one, back to the first, the clock restarted.
    void NextFrame();
    // Back to frame 1 with the clock and the sound restarted.
    void Rewind();

    // Replaces the time source of the clock when no sound plays (seconds, any origin); for tests.
    void SetTimeSource(std::function<double()> now);
    // The seconds of clip sound queued so far; 0 for a clip without sound or device.
    double GetQueuedSoundSeconds() const;

    struct Decoder;

private:
    explicit VideoClip(const ClipLibrary& library);

    std::unique_ptr<Decoder> m_decoder;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = 1;
};
} // namespace Platform
