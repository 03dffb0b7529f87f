#pragma once
// A screen symbol showing one video clip: the clip is decoded into a dynamic
// texture whenever the symbol is drawn and a frame is due.

#include "effects/PlaneSymbol.h"
#include "game/video/BinkVideoCodec.h"

#include <cstdint>

class VideoSymbol final : public PlaneSymbol
{
public:
    // Closes its clip through the codec.
    ~VideoSymbol() override;

    // Opens the clip and makes its texture (the clip's size rounded up to powers of two, square
    // on a device that needs it); one quad of the clip's size. False when the clip or the texture
    // cannot be had.
    bool Open(const char* fileName);
    // Starts from the first frame; false when already playing.
    bool Play();
    // Stops at the frame shown.
    void Stop();
    void SetLoop(int32_t loop) { m_loop = loop; }
    // Decodes a due frame into the texture, then draws.
    void Render(float t) override;
    // Decodes the due frame, if one is, into the texture; the playing flag turns false after the
    // last frame of a clip that does not loop.
    void UpdateFrame();

    int32_t IsPlaying() const { return m_playing; }
    int32_t GetLoop() const { return m_loop; }
    VideoHandle GetClip() const { return m_clip; }
    uint32_t GetClipWidth() const { return m_width; }
    uint32_t GetClipHeight() const { return m_height; }

private:
    void CloseClip();

    VideoHandle m_clip = nullptr;
    int32_t m_playing = 0;
    int32_t m_loop = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};
