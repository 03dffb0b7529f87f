#pragma once
// The owner of the open video clips: opens them through the file system, says
// when a frame is due, decodes frames into a texture's memory in the layout of
// its pixel format, rewinds and closes them. Clip sound plays on the sound
// manager's device once InitSound has been given it; without it clips play
// silently at the same speed.

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform
{
class DirectSound8;
class VideoClip;
} // namespace Platform

// A clip opened by the codec; valid until Close or CloseAll.
using VideoHandle = Platform::VideoClip*;

class BinkVideoCodec
{
public:
    BinkVideoCodec();
    // Closes every clip still open.
    virtual ~BinkVideoCodec();
    BinkVideoCodec(const BinkVideoCodec&) = delete;
    BinkVideoCodec& operator=(const BinkVideoCodec&) = delete;

    // Clips opened from now on play their sound on the device; false when already started, and
    // false (logged) without a device.
    bool InitSound(Platform::DirectSound8* device);
    // The clip of that file (read through the file system), kept among the open clips; null
    // (logged with the file's name) when it cannot be played.
    VideoHandle Open(const char* name);
    // The clip's size in pixels; false for a null handle.
    bool GetSize(VideoHandle clip, uint32_t& width, uint32_t& height) const;
    // True when the clip's next frame is due by its clock.
    bool IsFrameDue(VideoHandle clip) const;
    // Decodes the due frame into height rows of pitch bytes in the layout of the pixel format
    // and steps to the next frame. False for a null handle, a pixel format outside the table (no
    // copy), and after the last frame of a clip that does not loop (the frame is copied).
    bool DecodeFrame(VideoHandle clip, void* destination, uint32_t pitch, uint32_t height,
                     int32_t pixelFormat, int32_t loop);
    // Back to frame 1 with the clock restarted; true.
    bool Rewind(VideoHandle clip);
    // Closes a clip the codec opened; false, the clip untouched, for any other handle.
    bool Close(VideoHandle clip);
    // Closes every open clip and forgets the sound device; the result is whether sound had
    // started.
    bool CloseAll();

    int32_t IsStarted() const { return m_started; }
    int32_t GetOpenCount() const { return static_cast<int32_t>(m_clips.size()); }

private:
    int32_t m_started = 0;
    Platform::DirectSound8* m_sound = nullptr;
    // In opening order.
    std::vector<std::unique_ptr<Platform::VideoClip>> m_clips;
};
