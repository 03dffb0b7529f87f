// Samples, instances, limits, the cleanup, the pause and the volumes of the sound manager.

#include "SoundFixture.h"

#include "audio/MusicManager.h"
#include "audio/Sound.h"
#include "audio/SoundControlActive.h"
#include "audio/SoundObject.h"
#include "audio/SoundStream.h"

#include <memory>

namespace
{
class SoundManagerTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // 0.01 s: finished after a few hundred rendered frames.
        WriteWav("DATA/SOUND/blip.wav", SoundFiles::Tone(kRate, 0.01, 1000.0, 0.5));
        WriteWav("DATA/SOUND/hum.wav", SoundFiles::Tone(kRate, 0.5, 200.0, 0.5));
    }
};

TEST(SoundVolumeLaw, AttenuationInHundredthsOfADecibel)
{
    const struct
    {
        float volume;
        int32_t effect;
    } effects[] = {{1.0f, 0},        {0.5f, -1386}, {0.25f, -2772}, {0.1f, -4605}, {0.01f, -8000},
                   {0.0101f, -9190}, {0.0f, -8000}, {-1.0f, -8000}, {2.0f, 0}};
    for (const auto& c : effects)
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.effect) << c.volume;

    const struct
    {
        float product;
        int32_t stream;
    } streams[] = {{0.25f, -2772},
                   {0.0f, -8000},
                   {-0.5f, -8000},
                   {1.0f, 0},
                   // Below the device's minimum a fading stream falls silent instead of sticking.
                   {0.006f, Platform::DSBVOLUME_MIN}};
    for (const auto& c : streams)
        EXPECT_EQ(StreamVolumeToAttenuation(c.product), c.stream) << c.product;
}

TEST_F(SoundManagerTest, ANameIsFoundInTheSoundFolderAndItsSampleShared)
{
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetSampleCount(), 1);
    // The second play shares the loaded sample: the file, spoilt now, is not read again.
    m_folder.WriteFile("DATA/SOUND/blip.wav", "spoilt");
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetSampleCount(), 1);
    EXPECT_EQ(m_sound->GetInstanceCount(), 2);
    // 2D and 3D samples of one file are two records.
    ASSERT_EQ(m_sound->PlaySound3D("hum.wav", Vector3(0, 0, 30), 1.0f, 1), 1);
    ASSERT_EQ(m_sound->PlaySound("hum.wav", 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetSampleCount(), 3);
}

TEST_F(SoundManagerTest, TheLastInstanceFreesItsSampleAndTheNextPlayReadsTheFileAgain)
{
    Sound2D* held = m_sound->CreateSound("hum.wav", 1.0f, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(m_sound->GetSampleCount(), 1);
    delete held;
    EXPECT_EQ(m_sound->GetSampleCount(), 0);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    m_folder.WriteFile("DATA/SOUND/hum.wav", "RIFF not a wave file");
    EXPECT_EQ(m_sound->CreateSound("hum.wav", 1.0f, 1), nullptr);
    EXPECT_EQ(m_sound->GetLastError(), kSoundUnreadableFile);
}

// A held instance belongs to its caller, a scene's sound object for one, which may go after the
// manager's release: the release frees the instance's sample and buffer and the owner's delete
// later frees nothing twice; until then the instance takes calls silently.
TEST_F(SoundManagerTest, HeldInstancesOutliveTheReleaseSilently)
{
    auto object = std::make_unique<SoundObject>(m_sound->CreateSound3D("hum.wav", Vector3(0, 0, 30), 1.0f, 9));
    std::unique_ptr<Sound2D> held(m_sound->CreateSound("hum.wav", 1.0f, 9));
    ASSERT_NE(object->GetSound(), nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(object->GetSound()->Play(), 1);
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    m_sound->Release();
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    EXPECT_EQ(m_sound->GetSampleCount(), 0);
    Sound3D& orphan = *object->GetSound();
    EXPECT_FALSE(orphan.IsPlaying());
    orphan.Play();
    EXPECT_FALSE(orphan.IsPlaying());
    EXPECT_EQ(orphan.SetVolume(0.5f), 1);
    EXPECT_EQ(orphan.SetPosition(Vector3(1, 2, 3)), 1);
    held.reset();
    object.reset();
}

TEST_F(SoundManagerTest, FailuresGiveTheirCodesAndOnlyFileProblemsAreLogged)
{
    m_folder.WriteFile("DATA/SOUND/bad.wav", "not a wave file at all");
    const std::vector<int16_t> oneSample = {100};
    WriteWav("DATA/SOUND/short.wav", oneSample);
    WriteBytes("DATA/SOUND/stereo.wav",
               SoundFiles::Wav16(2, kRate, SoundFiles::Tone(kRate, 0.01, 500.0, 0.5)));

    EXPECT_EQ(m_sound->PlaySound("", 1.0f, 1), 0);
    EXPECT_EQ(m_sound->GetLastError(), 0) << "an empty 2D name sets no code";
    EXPECT_EQ(m_sound->PlaySound3D("", Vector3(), 1.0f, 1), 0);
    EXPECT_EQ(m_sound->GetLastError(), kSoundEmptyName);
    EXPECT_EQ(m_sound->PlaySound("absent.wav", 1.0f, 1), 0);
    EXPECT_EQ(m_sound->PlaySound3D("absent.wav", Vector3(), 1.0f, 1), 0);
    EXPECT_EQ(m_sound->PlaySound("bad.wav", 1.0f, 1), 0);
    EXPECT_EQ(m_sound->GetLastError(), kSoundUnreadableFile);
    // A data chunk of two bytes is too short to be found at all.
    EXPECT_EQ(m_sound->PlaySound("short.wav", 1.0f, 1), 0);
    EXPECT_EQ(m_sound->GetLastError(), kSoundUnreadableFile);
    // The device places only mono sounds in 3D.
    EXPECT_EQ(m_sound->PlaySound3D("stereo.wav", Vector3(), 1.0f, 1), 0);
    EXPECT_EQ(m_sound->GetLastError(), kSoundCreateBuffer);
    EXPECT_EQ(m_sound->PlaySound("stereo.wav", 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetSampleCount(), 1) << "failed samples are freed";

    EXPECT_EQ(LoggedText(),
              "(WARN) Sound file not found: 'absent.wav'\n"
              "(WARN) Sound3D file not found: 'absent.wav'\n"
              "(ERROR) WAV_SampleSource: wav ID not found\n"
              "(ERROR) SoundManager::GetBufForPlay:  cant read file 'DATA\\SOUND\\bad.wav', wrong "
              "format\n"
              "(ERROR) SoundManager::GetBufForPlay:  cant read file 'DATA\\SOUND\\short.wav', wrong "
              "format\n");
}

TEST_F(SoundManagerTest, ThePerSampleLimitDeletesTheOldestOneShotsOnly)
{
    const struct
    {
        const char* name;
        bool heldFirst;
        int32_t expected;
    } cases[] = {{"nine one-shots", false, 8}, {"a held sound and eight one-shots", true, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_sound->SetMaxInstancesPerSound(8);
        std::unique_ptr<Sound2D> held;
        if (c.heldFirst)
        {
            held.reset(m_sound->CreateSound("hum.wav", 1.0f, 1));
            ASSERT_NE(held, nullptr);
            held->Play();
        }
        for (int i = 0; i < (c.heldFirst ? 8 : 9); ++i)
            ASSERT_EQ(m_sound->PlaySound("hum.wav", 1.0f, 1), 1);
        EXPECT_EQ(m_sound->GetInstanceCount(), c.expected);
        EXPECT_EQ(held != nullptr, c.heldFirst);
        held.reset();
        m_sound->SetMaxInstancesPerSound(0);
        // Everything stops and is freed by the cleanup once rendered past its end.
        Render(kRate);
        m_sound->Update(1.0f);
        EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    }
}

TEST_F(SoundManagerTest, TheCleanupFreesFinishedOneShotsEveryHalfSecond)
{
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    ASSERT_EQ(m_sound->PlaySound("hum.wav", 1.0f, 1), 1);
    Render(2048);
    const struct
    {
        float step;
        float timer;
        int32_t instances;
    } steps[] = {
        {0.3f, 0.3f, 2},
        // Once over 0.5 s: half a second is taken off, whatever the excess, and the finished blip goes.
        {1.0f, 0.8f, 1},
    };
    for (const auto& s : steps)
    {
        ASSERT_EQ(m_sound->Update(s.step), 1);
        EXPECT_FLOAT_EQ(m_sound->GetCleanupTimer(), s.timer);
        EXPECT_EQ(m_sound->GetInstanceCount(), s.instances);
    }
    Render(kRate);
    m_sound->Update(0.01f);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0);
    EXPECT_NEAR(m_sound->GetCleanupTimer(), 0.31f, 1e-5f);
}

TEST_F(SoundManagerTest, ThePauseHoldsEverythingAndResumesWhatWasPlaying)
{
    std::unique_ptr<Sound2D> looping(m_sound->CreateSound("hum.wav", 1.0f, kSoundFlagLoop));
    std::unique_ptr<Sound2D> stoppedDuringPause(m_sound->CreateSound("hum.wav", 1.0f, kSoundFlagLoop));
    std::unique_ptr<Sound2D> neverStarted(m_sound->CreateSound("hum.wav", 1.0f, 0));
    ASSERT_TRUE(looping && stoppedDuringPause && neverStarted);
    looping->Play();
    stoppedDuringPause->Play();
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    Render(64);

    m_sound->SetPaused(1);
    EXPECT_FALSE(looping->IsPlaying());
    // After the mixer's short fade of the stop, silence.
    Render(256);
    // The mixer dithers: silence measures a little above 0.
    EXPECT_LT(Rms(Render(2048), 0), 2.0);
    // A one-shot asked for now waits for the resume; the update does nothing while paused.
    ASSERT_EQ(m_sound->PlaySound("blip.wav", 1.0f, 1), 1);
    Render(2048);
    EXPECT_EQ(m_sound->Update(2.0f), 1);
    EXPECT_EQ(m_sound->GetCleanupTimer(), 0.0f);
    EXPECT_EQ(m_sound->GetInstanceCount(), 5);
    stoppedDuringPause->Stop();

    m_sound->SetPaused(0);
    EXPECT_TRUE(looping->IsPlaying()) << "held 2D sounds resume too";
    EXPECT_FALSE(stoppedDuringPause->IsPlaying()) << "stopped by its owner";
    EXPECT_FALSE(neverStarted->IsPlaying());
    EXPECT_GT(Rms(Render(256), 0), 0.0);
    Render(2048);
    m_sound->Update(1.0f);
    // Both blips have played and gone; the held sounds stay with their owners.
    EXPECT_EQ(m_sound->GetInstanceCount(), 3);
}

TEST_F(SoundManagerTest, TheVolumeVariablesClampAndWriteBack)
{
    Console& console = *Root::GetConsole();
    // Registered without a stored value, the volumes stay as they were.
    EXPECT_FLOAT_EQ(m_sound->GetSoundVolume(), 1.0f);
    const struct
    {
        const char* line;
        const char* variable;
        float stored;
    } cases[] = {{"volume_sound 1.7", "volume_sound", 1.0f},
                 {"volume_sound 0.25", "volume_sound", 0.25f},
                 {"volume_music -2", "volume_music", 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        console.Execute(c.line, 0, 1);
        IndexedList<ConsoleArg> values;
        ASSERT_TRUE(console.GetVariableValues(c.variable, values));
        EXPECT_FLOAT_EQ(values.GetItem(0)->GetFloat(), c.stored);
    }
    EXPECT_FLOAT_EQ(m_sound->GetSoundVolume(), 0.25f);
    ASSERT_NE(m_sound->GetMusicManager(), nullptr);
    EXPECT_FLOAT_EQ(m_sound->GetMusicManager()->GetVolume(), 0.0f);
}

// A volume the configuration stored before the sound started is kept, not replaced by the current one.
TEST_F(SoundManagerTest, AVolumeStoredBeforeTheStartIsKept)
{
    m_sound = g_Root->Set(std::make_unique<SoundManager>());
    Root::GetConsole()->Execute(String("volume_sound 0.25"), 1, 1);
    m_sound->Init(nullptr, 2, kRate, 16);
    ASSERT_TRUE(m_sound->IsInitialised());
    EXPECT_FLOAT_EQ(m_sound->GetSoundVolume(), 0.25f);
}

TEST_F(SoundManagerTest, ChannelsGateTheWorldsSoundsOnly)
{
    SoundControlActive channels;
    EXPECT_EQ(channels.DisableChannel(0, 1), 1);
    // Channels outside 0..3 are never blocked and cannot be.
    EXPECT_EQ(channels.DisableChannel(7, 1), 1);
    EXPECT_EQ(channels.DisableChannel(-1, 1), 1);
    EXPECT_TRUE(channels.IsBlocked(0));
    EXPECT_FALSE(channels.IsBlocked(7));
    EXPECT_FALSE(channels.IsBlocked(-1));

    EXPECT_EQ(channels.PlaySound3D("hum.wav", 0, Vector3(), 1.0f, 1), 1);
    EXPECT_EQ(channels.CreateSound("hum.wav", 0, 1.0f, 1), nullptr);
    EXPECT_EQ(m_sound->GetInstanceCount(), 0) << "a blocked channel makes nothing";
    EXPECT_EQ(channels.PlaySound3D("hum.wav", 7, Vector3(), 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetInstanceCount(), 1);
    EXPECT_EQ(m_sound->PlaySound("hum.wav", 1.0f, 1), 1) << "interface sounds bypass the gate";
    EXPECT_EQ(channels.EnableChannel(0, 1), 0);
    EXPECT_EQ(channels.PlaySound3D("hum.wav", 0, Vector3(), 1.0f, 1), 1);
    EXPECT_EQ(m_sound->GetInstanceCount(), 3);
}

TEST(SoundManagerWithoutDevice, EverythingAnswersZero)
{
    // As after an Init that found no device.
    SoundManager sound;
    EXPECT_EQ(sound.PlaySound("x.wav", 1.0f, 1), 0);
    EXPECT_EQ(sound.CreateSound("x.wav", 1.0f, 1), nullptr);
    EXPECT_EQ(sound.Update(0.1f), 0);
    EXPECT_EQ(sound.SetSoundVolume(0.5f), 0);
    EXPECT_FLOAT_EQ(sound.GetSoundVolume(), 1.0f);
    EXPECT_EQ(sound.OpenMusicStream("x"), nullptr);
    EXPECT_EQ(sound.GetMusicManager(), nullptr);
}
} // namespace
