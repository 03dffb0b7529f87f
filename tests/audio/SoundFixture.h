#pragma once
// A sound manager on OpenAL's loopback device in a root of its own, over a test
// folder mounted as the file system: the mix is rendered when a test asks, so
// what it hears is exact and needs no sound card.

#include "audio/SoundManager.h"
#include "core/Console.h"
#include "core/LogCapture.h"
#include "game/Root.h"
#include "platform/dsound/DirectSound.h"
#include "tools/soundgen/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

class SoundFixture : public LogCaptureTest
{
protected:
    static constexpr int kRate = 44100;

    void SetUp() override
    {
        LogCaptureTest::SetUp();
        Platform::UseSoundLoopback(true);
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<Console>());
        m_sound = g_Root->Set(std::make_unique<SoundManager>());
        m_sound->Init(nullptr, 2, kRate, 16);
        ASSERT_TRUE(m_sound->IsInitialised());
    }

    void TearDown() override
    {
        g_Root->ReleaseObjects();
        delete g_Root;
        g_Root = nullptr;
        Platform::UseSoundLoopback(false);
        LogCaptureTest::TearDown();
    }

    // Writes the bytes to a file of the test folder, making its folders.
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories((m_folder.Path() / name).parent_path());
        m_folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // A mono 16-bit WAV file of the samples.
    void WriteWav(const std::string& name, const std::vector<int16_t>& samples, int rate = kRate) const
    {
        WriteBytes(name, SoundFiles::Wav16(1, rate, samples));
    }

    // The next frames of the mix, left and right interleaved.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_sound->GetDevice()->RenderLoopback(out.data(), frames);
        return out;
    }

    // The root mean square of one channel (0 left, 1 right) of rendered frames.
    static double Rms(const std::vector<int16_t>& mix, int channel)
    {
        double sum = 0.0;
        const size_t frames = mix.size() / 2;
        for (size_t i = 0; i < frames; ++i)
        {
            const double value = mix[i * 2 + static_cast<size_t>(channel)];
            sum += value * value;
        }
        return frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
    }

    SoundManager* m_sound = nullptr;
};
