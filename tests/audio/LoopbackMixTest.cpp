// What the listener hears, rendered on the loopback device: distance, direction,
// volume and the pause.

#include "SoundFixture.h"

#include "audio/Sound.h"

#include <memory>

namespace
{
// The mixer dithers its 16-bit output: silence measures a little above 0.
constexpr double kSilence = 2.0;

class LoopbackMixTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // 441 Hz repeats every 100 frames, so the loop of 220 periods has no seam.
        std::vector<int16_t> tone(22000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(16000.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 100.0));
        WriteWav("DATA/SOUND/tone.wav", tone);
        m_sound->SetImmediate3D(1);
    }

    // The loudness of each channel once the mixer has settled on the latest changes.
    std::pair<double, double> Listen()
    {
        Render(4096);
        const std::vector<int16_t> mix = Render(4410);
        return {Rms(mix, 0), Rms(mix, 1)};
    }
};

TEST_F(LoopbackMixTest, DistanceFollowsTheMinMaxLawAndIsSilentBeyondTheMaximum)
{
    std::unique_ptr<Sound3D> sound(
        m_sound->CreateSound3D("tone.wav", Vector3(0, 0, 20), 1.0f, kSoundFlagLoop));
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetMinDistance(), 20.0f);
    EXPECT_FLOAT_EQ(sound->GetMaxDistance(), 500.0f);
    sound->Play();
    for (const float rolloff : {1.0f, 2.0f, 0.5f})
    {
        SCOPED_TRACE(rolloff);
        ASSERT_EQ(m_sound->SetRolloffFactor(rolloff), 1);
        sound->SetPosition(Vector3(0, 0, 20));
        const double full = Listen().first;
        ASSERT_GT(full, 1000.0);
        for (const float distance : {10.0f, 40.0f, 100.0f, 500.0f})
        {
            SCOPED_TRACE(distance);
            sound->SetPosition(Vector3(0, 0, distance));
            // Up to the minimum distance the sound is at full volume.
            const double expected = std::pow(20.0 / std::max(distance, 20.0f), rolloff);
            EXPECT_NEAR(Listen().first / full, expected, 0.01 + 0.01 * expected);
        }
        sound->SetPosition(Vector3(0, 0, 501));
        EXPECT_LT(Listen().first, kSilence);
    }
}

TEST_F(LoopbackMixTest, PositionsAreLeftHanded)
{
    std::unique_ptr<Sound3D> sound(
        m_sound->CreateSound3D("tone.wav", Vector3(0, 0, 30), 1.0f, kSoundFlagLoop));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    // In front (+z): both sides alike.
    const auto front = Listen();
    EXPECT_NEAR(front.first / front.second, 1.0, 0.02);
    sound->SetPosition(Vector3(30, 0, 0));
    const auto right = Listen();
    EXPECT_GT(right.second, 4.0 * right.first);
    // The listener turned to face +x has the +z source on its left.
    ASSERT_EQ(m_sound->SetListenerOrientation(Vector3(1, 0, 0), Vector3(0, 1, 0)), 1);
    sound->SetPosition(Vector3(0, 0, 30));
    const auto left = Listen();
    EXPECT_GT(left.first, 4.0 * left.second);
    // A front along the top is refused; the orientation stays.
    EXPECT_EQ(m_sound->SetListenerOrientation(Vector3(0, 1, 0), Vector3(0, 1, 0)), 0);
    EXPECT_EQ(m_sound->GetLastError(), kSoundListenerOrientation);
    const auto still = Listen();
    EXPECT_GT(still.first, 4.0 * still.second);
}

TEST_F(LoopbackMixTest, VolumeIsTheAttenuationLaw)
{
    std::unique_ptr<Sound2D> sound(m_sound->CreateSound("tone.wav", 1.0f, kSoundFlagLoop));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    const double full = Listen().first;
    const struct
    {
        float volume;
        float master;
        double ratio;
    } cases[] = {
        {0.5f, 1.0f, 0.2029}, // -1386
        {0.5f, 0.5f, 0.0411}, // -2772
        {0.0f, 1.0f, 0.0001}, // -8000
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.volume * c.master);
        m_sound->SetSoundVolume(c.master);
        sound->SetVolume(c.volume);
        EXPECT_NEAR(Listen().first / full, c.ratio, 0.002);
    }
}

TEST_F(LoopbackMixTest, PauseAndResumeContinueTheSameSamples)
{
    // A slow ramp: every sample tells where in the file the mixer is.
    std::vector<int16_t> ramp(kRate);
    for (int i = 0; i < kRate; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i * 30000 / kRate);
    WriteWav("DATA/SOUND/ramp.wav", ramp);
    std::unique_ptr<Sound2D> sound(m_sound->CreateSound("ramp.wav", 1.0f, 0));
    ASSERT_NE(sound, nullptr);
    sound->Play();
    const std::vector<int16_t> before = Render(8192);
    // The pan law's gain, from two points of the ramp.
    const double gain = (before[8000 * 2] - before[4000 * 2]) / static_cast<double>(ramp[8000] - ramp[4000]);
    ASSERT_GT(gain, 0.3);

    m_sound->SetPaused(1);
    Render(4096);
    m_sound->SetPaused(0);
    const std::vector<int16_t> after = Render(4096);
    for (const int k : {1000, 3000})
        EXPECT_NEAR(after[static_cast<size_t>(k) * 2], gain * ramp[static_cast<size_t>(8192 + k)], 30.0) << k;

    // Stop rewinds: the next play starts at the beginning.
    sound->Stop();
    sound->Play();
    const std::vector<int16_t> again = Render(4096);
    EXPECT_NEAR(again[1000 * 2], gain * ramp[1000], 30.0);
}
} // namespace
