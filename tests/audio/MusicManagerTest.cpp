// Play lists, fades, the automatic advance, the saved state and the worker of the music manager.

#include "MusicFixture.h"

#include "audio/SoundStream.h"
#include "core/MemoryStream.h"

#include <algorithm>
#include <chrono>

namespace
{
// Tests the music from the bottom up: the order in which a play list gives its tracks, how one
// stream fills its buffer, then the manager's fades, advance, volume, saved state and worker. The
// tests on MusicFixture have the worker stopped, so fades and list checks move by the seconds
// handed to Update, while the samples move only when a test renders. Mix joins the two by
// rendering and refilling in turn with passes of no time, which holds a fade where it is while it
// is measured.
TEST(PlayList, NextWrapsALoopingListAndReportsTheEndOfAnother)
{
    const struct
    {
        int32_t loop;
        std::vector<const char*> entries;
        // What successive Next calls give. An empty name means the end, and it is given again on
        // further calls; a list with no entries gives it even when it loops.
        std::vector<const char*> tracks;
    } cases[] = {
        {1, {"a", "b"}, {"a", "b", "a", "b"}},
        {0, {"a", "b"}, {"a", "b", "", "", ""}},
        {1, {}, {"", ""}},
        {0, {}, {"", ""}},
    };
    for (const auto& c : cases)
    {
        PlayList list;
        list.m_loop = c.loop;
        for (const char* entry : c.entries)
            list.m_entries.Insert(entry, -1);
        // The comma after each name keeps empty names visible: the second case must give
        // "a,b,,,,".
        std::string got;
        for (size_t i = 0; i < c.tracks.size(); ++i)
            got += std::string(list.Next().c_str()) + ",";
        std::string expected;
        for (const char* track : c.tracks)
            expected += std::string(track) + ",";
        EXPECT_EQ(got, expected) << "loop " << c.loop << ", " << c.entries.size() << " entries";
    }
}

// Stereo 16-bit frames of a byte ramp, counting the bytes it delivers and its rewinds.
class CountingStreamSource final : public SampleSource
{
public:
    CountingStreamSource()
    {
        SetFormat(2, 44100, 16);
        // 1 MiB, far more than the two buffer fills of 17640 bytes that the test asks for, so the
        // source does not run out.
        m_dataSize = 1u << 20;
    }
    bool Open() override { return true; }
    uint32_t Read(void* buffer, uint32_t bytes) override
    {
        // The position grows only by this capped count, so the subtraction cannot wrap; at the end
        // of the data the count is 0.
        const uint32_t count = std::min(bytes, m_dataSize - m_position);
        // Each byte is the low 8 bits of its offset: the byte at 300 holds 44.
        for (uint32_t i = 0; i < count; ++i)
            static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(m_position + i);
        m_position += count;
        delivered += count;
        return count;
    }
    bool Reset() override
    {
        // The delivered count is left alone, so it adds up over rewinds and shows each new fill of
        // the buffer.
        m_position = 0;
        ++rewinds;
        return true;
    }

    uint32_t delivered = 0;
    int rewinds = 0;
};

using MusicStreamTest = MusicFixture;

TEST_F(MusicStreamTest, AStreamIsDecodedIntoItsBufferOnceUntilItPlays)
{
    constexpr int32_t kFrames = 4410;
    Platform::WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.avgBytesPerSec = 44100 * 4;
    Platform::DSBufferDesc desc;
    desc.flags = Platform::DSBCAPS_GETCURRENTPOSITION2;
    // 4410 frames of 4 bytes are 17640 bytes, a tenth of a second.
    desc.bufferBytes = kFrames * 4;
    desc.format = &format;
    std::unique_ptr<Platform::DirectSoundBuffer> buffer;
    ASSERT_FALSE(Platform::DSFailed(m_sound->GetDevice()->CreateSoundBuffer(desc, buffer)));
    DS8_SoundStream stream(std::move(buffer), kFrames);
    auto owned = std::make_unique<CountingStreamSource>();
    // The stream takes ownership on the next line; this reference keeps the counters readable for
    // as long as the stream holds the source.
    const CountingStreamSource& source = *owned;
    ASSERT_EQ(stream.SetSource(std::move(owned)), 1);
    EXPECT_EQ(source.delivered, desc.bufferBytes);

    // Stopped before it ever played, as the music manager does before playing, the stream keeps
    // what it holds.
    EXPECT_EQ(stream.Stop(), 1);
    EXPECT_EQ(source.delivered, desc.bufferBytes);
    EXPECT_EQ(source.rewinds, 0);

    // Once it played, a stop rewinds the source and preloads the buffer again.
    ASSERT_EQ(stream.Play(), 1);
    EXPECT_EQ(stream.Stop(), 1);
    EXPECT_EQ(source.rewinds, 1);
    EXPECT_EQ(source.delivered, 2 * desc.bufferBytes);
    // Nothing was played since the last stop, so a second stop must not decode the buffer again.
    EXPECT_EQ(stream.Stop(), 1);
    EXPECT_EQ(source.delivered, 2 * desc.bufferBytes);
}

class MusicManagerTest : public MusicFixture
{
protected:
    void SetUp() override
    {
        MusicFixture::SetUp();
        // The two pitches differ so that Amplitude can tell the tracks apart while both sound.
        WriteTrack("a", 1.0);
        WriteTrack("b", 1.0, 882.0);
    }

    // 8192 frames of the mix, the streams refilled as the worker would (a pass of no time).
    std::vector<int16_t> Mix()
    {
        // These frames are dropped to let the mixer settle on the latest volumes. With them a call
        // uses 5 x 2048 = 10240 frames, about 0.23 s of a 1 s track, so a test can listen only
        // about four times before a track runs out.
        Render(2048);
        m_music->Update(0.0f);
        std::vector<int16_t> mix;
        for (int i = 0; i < 4; ++i)
        {
            const std::vector<int16_t> slice = Render(2048);
            mix.insert(mix.end(), slice.begin(), slice.end());
            m_music->Update(0.0f);
        }
        return mix;
    }
    // The loudness of the left channel.
    double Listen() { return Rms(Mix(), 0); }
    // The amplitude of one frequency in the left channel (a Hann-windowed single-bin transform).
    static double Amplitude(const std::vector<int16_t>& mix, double frequency)
    {
        const size_t frames = mix.size() / 2;
        double re = 0.0;
        double im = 0.0;
        for (size_t i = 0; i < frames; ++i)
        {
            // The window falls to 0 at both ends. 8192 frames hold 81.92 periods of 441 Hz, and
            // without the window that broken period would spill into the reading at 882 Hz.
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (frames - 1));
            const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / kRate;
            re += window * mix[i * 2] * std::cos(phase);
            im += window * mix[i * 2] * std::sin(phase);
        }
        // Summing a tone against its own frequency gives amplitude x frames / 2, and the window,
        // 0.5 on average, halves that again; the factor 4 / frames undoes both.
        return 4.0 * std::sqrt(re * re + im * im) / static_cast<double>(frames);
    }
};

TEST_F(MusicManagerTest, FadesCrossAndATrackFadingOutComesBackWhole)
{
    SoundStream* a = m_music->PlayMusic("a", 0.0f, 0.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FLOAT_EQ(a->GetVolume(), 1.0f) << "a fade-in of 0 cuts in at full volume";

    // Half-way through the default fades of 3 s, each track is at half volume.
    SoundStream* b = m_music->PlayMusic("b", -1.0f, -1.0f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(m_music->GetFadingStream(), a);
    EXPECT_FLOAT_EQ(b->GetVolume(), 0.0f);
    m_music->Update(1.5f);
    EXPECT_FLOAT_EQ(b->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(a->GetVolume(), 0.5f);

    // b, half faded in, fades out from half volume over half of the new fade-out time of 2 s.
    ASSERT_EQ(m_music->PlayMusic("a", -1.0f, 2.0f), a);
    EXPECT_FLOAT_EQ(m_music->GetFadeOutTime(), 2.0f);
    EXPECT_EQ(m_music->GetFadingStream(), b);
    m_music->Update(0.5f);
    // From 0.5, a fade-out of 2 s loses 0.5 a second: 0.5 - 0.25 = 0.25.
    EXPECT_FLOAT_EQ(b->GetVolume(), 0.25f);
    // The returning track fades in from silence, not from the half volume it still had: 0.5 s of
    // the default 3 s is 1/6.
    EXPECT_NEAR(a->GetVolume(), 1.0f / 6.0f, 1e-6f);
    // This half second takes b from 0.25 to 0, which ends its fade: it is stopped and no longer
    // held as the fading stream.
    m_music->Update(0.5f);
    EXPECT_EQ(m_music->GetFadingStream(), nullptr);
    EXPECT_FALSE(b->IsPlaying());

    // The current track asked for again becomes the fading one and comes back whole.
    ASSERT_EQ(m_music->PlayMusic("a", -1.0f, -1.0f), a);
    EXPECT_EQ(m_music->GetFadingStream(), nullptr);
    // One second into its fade-in a stood at 1/3; the repeated request lifts it to full volume
    // without waiting for Update.
    EXPECT_FLOAT_EQ(a->GetVolume(), 1.0f);
    m_music->Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetVolume(), 1.0f);

    EXPECT_EQ(m_music->StopMusic(0.0f), 1);
    EXPECT_FALSE(a->IsPlaying());
    // The result tells whether there was music to stop.
    EXPECT_EQ(m_music->StopMusic(0.0f), 0) << "no music left";
}

TEST_F(MusicManagerTest, HalfWayThroughACrossFadeBothTracksSoundAtHalfVolume)
{
    m_music->PlayMusic("a", 0.0f, 0.0f);
    // Each track is first measured alone at full volume, as the reference for its own ratio below.
    const double fullA = Amplitude(Mix(), 441.0);
    m_music->PlayMusic("b", 0.0f, 0.0f);
    const double fullB = Amplitude(Mix(), 882.0);
    ASSERT_GT(fullA, 1000.0);
    ASSERT_GT(fullB, 1000.0);

    // Cutting back to a gives the cross fade a clean start: a at full volume and b stopped.
    m_music->PlayMusic("a", 0.0f, 0.0f);
    m_music->PlayMusic("b", 2.0f, 2.0f);
    m_music->Update(1.0f);
    // Volume 0.5 is -1386 hundredths of a decibel: 0.203 of the full amplitude.
    const std::vector<int16_t> mix = Mix();
    EXPECT_NEAR(Amplitude(mix, 441.0) / fullA, 0.203, 0.01);
    EXPECT_NEAR(Amplitude(mix, 882.0) / fullB, 0.203, 0.01);
}

TEST_F(MusicManagerTest, PlayListsAdvanceWhenTheFadeOutTimeIsLeft)
{
    ASSERT_EQ(m_music->CreatePlayList("loop"), 1);
    // A name already in use is refused with 0.
    EXPECT_EQ(m_music->CreatePlayList("loop"), 0);
    m_music->AddToPlayList("loop", "a");
    m_music->AddToPlayList("loop", "b");
    m_music->SetPlayListLoop("loop", 1);
    ASSERT_EQ(m_music->PlayPlayList("loop", 0.0f, 0.0f), 1);
    EXPECT_EQ(m_music->GetCurrentStream(), m_music->FindStream("a"));
    // The tracks are 1 s long, never more than the fade-out time: each check (every 2 s) advances.
    const char* expected[] = {"a", "b", "a", "b"};
    for (const char* track : expected)
    {
        EXPECT_EQ(m_music->GetCurrentStream(), m_music->FindStream(track)) << track;
        // Half of the 2 s between checks: the track must not change yet. The second half below
        // brings the check.
        m_music->Update(1.0f);
        EXPECT_EQ(m_music->GetCurrentStream(), m_music->FindStream(track)) << "checked every 2 s";
        m_music->Update(1.0f);
    }

    // A list without loop reports its end: the music stops, and the list is let go.
    m_music->CreatePlayList("once");
    m_music->AddToPlayList("once", "a");
    ASSERT_EQ(m_music->PlayPlayList("once", 0.0f, 0.0f), 1);
    m_music->Update(2.0f);
    // The end takes two steps: this check stops the music but keeps the list's name, and a later
    // check drops the name.
    EXPECT_EQ(m_music->GetCurrentStream(), nullptr);
    EXPECT_EQ(m_music->GetCurrentPlayListName(), String("once"));
    // The list is still at its end and has no track to give, so it cannot be played again.
    EXPECT_EQ(m_music->PlayPlayList("once", 0.0f, 0.0f), 0);
    m_music->Update(2.0f);
    EXPECT_EQ(m_music->GetCurrentPlayListName(), String());

    EXPECT_EQ(m_music->PlayPlayList("absent", 0.0f, 0.0f), 0);
    m_music->DeleteAllPlayLists();
    EXPECT_EQ(m_music->GetPlayListCount(), 0);
    EXPECT_EQ(m_music->StopPlayList(0.0f), 0);
}

TEST_F(MusicManagerTest, TheMusicVolumeLeavesSpeechStreamsAlone)
{
    // A stream opened through the sound manager counts as speech; one played through the music
    // manager does not.
    SoundStream* speech = m_sound->OpenMusicStream("a");
    SoundStream* music = m_music->PlayMusic("b", 0.0f, 0.0f);
    ASSERT_TRUE(speech && music);
    EXPECT_EQ(speech->IsSpeech(), 1);
    ASSERT_EQ(m_sound->PlayMusicStream(speech), 1);
    const double speechFull = Listen();
    m_music->StopStream(music);
    // With the music stopped, this is the reference for both ratios below. It serves for the music
    // too, because WriteTrack gives both tones the same amplitude.
    const double speechAlone = Listen();
    m_music->SetVolume(0.3f);
    EXPECT_NEAR(Listen() / speechAlone, 1.0, 0.02);
    m_music->StopStream(speech);
    // The volume was set while this stream was stopped, and it must still hold when the stream
    // plays again.
    m_music->PlayStream(music, -1.0f, -1.0f);
    // -2407 hundredths of a decibel: 0.0626 of the full amplitude.
    EXPECT_NEAR(Listen() / speechAlone, 0.0626, 0.01);
    EXPECT_GT(speechFull, speechAlone);
    EXPECT_EQ(m_sound->CloseMusicStream(speech), 1);
    EXPECT_EQ(m_sound->IsMusicStreamPlaying(speech), 0) << "closed";
    EXPECT_EQ(m_music->GetStreamCount(), 1);
}

TEST_F(MusicManagerTest, TracksThatCannotBeOpenedAreLoggedOnce)
{
    // The file exists and begins with the four letters of an Ogg page, so it gets past the opening
    // and fails when the stream is set up, which gives the second message.
    m_folder.WriteFile("DATA/MUSIC/noise.ogg", "OggS but not really vorbis");
    EXPECT_EQ(m_music->PlayMusic("absent", 0.0f, 0.0f), nullptr);
    EXPECT_EQ(m_music->OpenStream("noise", 0), nullptr);
    EXPECT_EQ(m_music->GetStreamCount(), 0);
    // The whole log is compared, so a message logged twice would fail the test.
    EXPECT_EQ(LoggedText(), "(ERROR) LoadOggFile: cannot open file: DATA\\MUSIC\\absent.OGG\n"
                            "(ERROR) LoadOggFile: cannot init OGG stream from: DATA\\MUSIC\\noise.OGG\n");
}

TEST_F(MusicManagerTest, TheSavedPlayListsRoundTripAndTheCurrentOneRestarts)
{
    // A list with an empty name, no entries and nothing played covers the smallest record that can
    // be saved.
    m_music->CreatePlayList("");
    m_music->CreatePlayList("Ambient");
    m_music->SetPlayListLoop("Ambient", -1);
    m_music->AddToPlayList("Ambient", "a");
    m_music->AddToPlayList("Ambient", "b");
    m_music->AddToPlayList("Ambient", "");
    m_music->PlayPlayList("Ambient", 0.0f, 0.0f);
    m_music->PlayPlayList("Ambient", 0.0f, 0.0f);
    MemoryStream saved(0);
    ASSERT_TRUE(m_music->Save(saved));
    // Count, then the first list: loop 0, name length 0, entry -1, no entries.
    int32_t head[5] = {};
    // Reading uses a stream up, so the header is checked on a second save and the first stays
    // whole for Load.
    MemoryStream copy(0);
    ASSERT_TRUE(m_music->Save(copy));
    ASSERT_TRUE(copy.Read(head, sizeof(head)));
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(head[2], 0);
    EXPECT_EQ(head[3], -1);
    EXPECT_EQ(head[4], 0);

    MusicManager loaded(nullptr, 3.0f);
    loaded.StopThread();
    ASSERT_TRUE(loaded.Load(saved));
    // Load must take exactly the bytes that Save wrote; any left over would put whatever is read
    // next out of step.
    EXPECT_EQ(saved.BytesLeft(), 0);
    MemoryStream again(0);
    ASSERT_TRUE(loaded.Save(again));
    MemoryStream original(0);
    m_music->Save(original);
    // Equal sizes come first, because both byte arrays below are sized from the reloaded copy.
    EXPECT_EQ(again.BytesLeft(), original.BytesLeft());
    std::vector<uint8_t> first(static_cast<size_t>(again.BytesLeft()));
    std::vector<uint8_t> second(first.size());
    again.Read(first.data(), static_cast<unsigned>(first.size()));
    original.Read(second.data(), static_cast<unsigned>(second.size()));
    EXPECT_EQ(first, second);

    // Loaded here, the current list starts again from its first track.
    MemoryStream state(0);
    m_music->Save(state);
    m_music->StopMusic(0.0f);
    ASSERT_TRUE(m_music->Load(state));
    // Load brings back the lists but starts no music; that is left to OnLoadState.
    EXPECT_EQ(m_music->GetCurrentStream(), nullptr);
    ASSERT_EQ(m_music->OnLoadState(), 1);
    EXPECT_EQ(m_music->GetCurrentStream(), m_music->FindStream("a"));
}

TEST(MusicManagerLoad, RefusesCountsTheBytesCannotHold)
{
    const struct
    {
        const char* name;
        // The words follow the saved order: list count, then for a list its loop, name length,
        // entry and entry count. In the fourth case a name of 1000 bytes is announced with only 12
        // left. In the third, 0x40000000 entries of 4 bytes would be 2^32 bytes, which is 0 in 32
        // bits, so a size check by a 32-bit product would let it through.
        std::vector<int32_t> words;
    } cases[] = {
        {"a huge list count", {0x7FFFFFFF, 0}},
        {"a negative list count", {-1, 0}},
        {"a huge entry count", {1, 0, 0, -1, 0x40000000, 0}},
        {"a name longer than the rest", {1, 0, 1000, 0, 0, 0}},
        {"cut after the lists", {0}},
    };
    // One manager takes all the cases in turn, so a refused load must leave it fit for the next.
    MusicManager music(nullptr, 3.0f);
    music.StopThread();
    for (const auto& c : cases)
    {
        MemoryStream in(0);
        in.Write(c.words.data(), static_cast<unsigned>(c.words.size() * sizeof(int32_t)));
        EXPECT_FALSE(music.Load(in)) << c.name;
    }
}

TEST(MusicManagerThread, StopsWithinItsWaitAndStartsAgain)
{
    MusicManager music(nullptr, 3.0f);
    const auto start = std::chrono::steady_clock::now();
    // The constructor has already started the worker, so the first stop finds a thread and returns
    // 1.
    EXPECT_EQ(music.StopThread(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(music.StopThread(), 0) << "no thread left";
    EXPECT_EQ(music.StartThread(), 1);
    EXPECT_EQ(music.StartThread(), 0);
    // The worker's passes meet the main thread's calls under the lock.
    for (int i = 0; i < 50; ++i)
    {
        // Nothing is asserted here: a fault would show as a hang or a crash. The worker is still
        // running when the loop ends, so the manager's destructor is tried with a live thread as
        // well.
        music.CreatePlayList("x");
        music.PlayPlayList("x", -1.0f, -1.0f);
        music.DeleteAllPlayLists();
    }
}
} // namespace
