#pragma once
// The sound fixture's music manager with its worker stopped, so that a test drives its
// passes itself; tracks are Ogg Vorbis sine tones written into the test's DATA\MUSIC.

#include "SoundFixture.h"

#include "audio/MusicManager.h"

class MusicFixture : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_music = m_sound->GetMusicManager();
        ASSERT_NE(m_music, nullptr);
        m_music->StopThread();
    }

    // Interleaved float samples of a sine tone on every channel.
    static std::vector<float> Sine(int channels, int rate, double seconds, double frequency, double amplitude)
    {
        const size_t frames = static_cast<size_t>(rate * seconds);
        std::vector<float> samples(frames * static_cast<size_t>(channels));
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(
                    amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
        return samples;
    }

    // "DATA\MUSIC\<name>.ogg", a stereo tone of that length.
    void WriteTrack(const std::string& name, double seconds, double frequency = 441.0)
    {
        WriteBytes("DATA/MUSIC/" + name + ".ogg",
                   SoundFiles::EncodeOgg(2, kRate, Sine(2, kRate, seconds, frequency, 0.5), 0.3f));
    }

    MusicManager* m_music = nullptr;
};
