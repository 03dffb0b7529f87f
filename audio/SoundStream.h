#pragma once
// A sound too long to decode at once, played through a buffer of a few seconds
// that loops and is refilled behind its play cursor from a sample source. The
// music manager owns the streams and calls them only under its lock, from the
// main thread or its worker.

#include "audio/SampleSource.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Platform
{
class DirectSoundBuffer;
}

// A product of volume and master as a stream attenuation in hundredths of a decibel: -8000 at
// 0 or below, else 2000 x ln(product) truncated towards zero, and silence below the device's
// minimum.
int32_t StreamVolumeToAttenuation(float product);

class SoundStream
{
public:
    SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;
    virtual ~SoundStream() = default;

    // Takes over the source, resets the stream and fills its buffer from the source's start;
    // 0 when either fails.
    virtual int SetSource(std::unique_ptr<SampleSource> source);
    // Plays (or resumes) from the buffer's cursor; 1 when the device accepts.
    virtual int Play() = 0;
    // Rewinds to the source's start and preloads the buffer; the result of the preload.
    virtual int Stop() = 0;
    // Playing and not paused.
    virtual bool IsPlaying() const { return m_playing && !m_paused; }
    // Stops where it is; 0 when not playing or already paused.
    virtual int Pause() = 0;
    virtual bool IsPaused() const { return m_paused != 0; }
    // Nothing on a stopped stream (1); a playing one is stopped and rewound.
    virtual int Reset() = 0;
    // Stores the own volume and gives the buffer volume x master; 1 when the device accepts.
    virtual int SetVolume(float volume, float master);
    virtual float GetVolume() const { return m_volume; }
    // Refills what was played since the last refill; 0 when the buffer cannot be read or locked.
    virtual int UpdateBuffer() = 0;
    // Seconds played since the last rewind.
    virtual float GetPosition() = 0;
    // The source's length in seconds; 0 without a source.
    virtual float GetLength() const;

    int32_t IsSpeech() const { return m_speech; }
    void SetSpeech(int32_t speech) { m_speech = speech; }
    const SampleSource* GetSource() const { return m_source.get(); }

protected:
    // Gives the buffer an attenuation; 1 when the device accepts.
    virtual int ApplyAttenuation(int32_t attenuation) = 0;
    virtual int FillEntireBufferFromStreamCurrentPos() = 0;

    int32_t m_playing = 0;
    int32_t m_speech = 0;
    int32_t m_paused = 0;
    float m_volume = 1.0f;
    std::unique_ptr<SampleSource> m_source;
};

class DS8_SoundStream final : public SoundStream
{
public:
    // A stopped stream over a looping buffer of that many frames.
    DS8_SoundStream(std::unique_ptr<Platform::DirectSoundBuffer> buffer, int32_t bufferFrames);
    ~DS8_SoundStream() override;

    int Play() override;
    int Stop() override;
    int Pause() override;
    int Reset() override;
    int UpdateBuffer() override;
    float GetPosition() override;

    // Whether the streams write their trace lines; sampled from the F12 key on the main thread.
    static void SetTrace(bool trace) { s_trace = trace; }

    int32_t GetBufferFrames() const { return m_bufferFrames; }
    int32_t GetTotalPlayed() const { return m_totalPlayed; }

protected:
    int ApplyAttenuation(int32_t attenuation) override;
    int FillEntireBufferFromStreamCurrentPos() override;

private:
    // Reads into one locked part, padding what the source leaves with silence; the bytes read.
    uint32_t FillPart(void* memory, uint32_t bytes);
    // Writes "DS8_SoundStream[0x%p]::<what>(), is_play = %i, is_pause = %i" while tracing.
    void Trace(const char* what) const;

    static std::atomic<bool> s_trace;

    std::unique_ptr<Platform::DirectSoundBuffer> m_buffer;
    int32_t m_bufferFrames;
    int32_t m_totalPlayed = 0;
    int32_t m_nextFill = 0;
    int32_t m_lastPlayPosition = 0;
    int32_t m_refillThreshold;
    // The buffer holds the source from its start and has not played since, so a rewind need not
    // decode it again.
    bool m_preloaded = false;
};
