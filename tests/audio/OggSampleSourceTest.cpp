// The Ogg Vorbis source over files of the file system.

#include "MusicFixture.h"

#include "audio/OggSampleSource.h"
#include "audio/SoundStream.h"
#include "core/VFSFile.h"

namespace
{
// Encodes short tones to Ogg files, then decodes them, first directly through the source and then
// through a playing stream. The direct tests check format, sizes, rewinding and refusal of bad
// data. The last one lets the music manager refill a small buffer while the mix is rendered block
// by block.
class OggSampleSourceTest : public MusicFixture
{
protected:
    std::unique_ptr<OggSampleSource> Open(const char* name)
    {
        auto source = std::make_unique<OggSampleSource>(m_vfs.OpenRead(name));
        // A source that does not open is destroyed here and the caller gets null.
        return source->Open() ? std::move(source) : nullptr;
    }
};

TEST_F(OggSampleSourceTest, AMonoFileGivesItsFormatAndItsSamplesAgainAfterAReset)
{
    WriteBytes("DATA/MUSIC/mono.ogg", SoundFiles::EncodeOgg(1, 22050, Sine(1, 22050, 0.5, 300.0, 0.5), 0.3f));
    std::unique_ptr<OggSampleSource> source = Open("DATA/MUSIC/mono.ogg");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetChannels(), 1);
    EXPECT_EQ(source->GetRate(), 22050);
    EXPECT_EQ(source->GetBits(), 16);
    EXPECT_EQ(source->GetBlockAlign(), 2);
    // Half a second at 22050 Hz is 11025 frames of 2 bytes, 22050 bytes in all.
    EXPECT_EQ(source->GetDataSize(), 2u * 11025u);
    EXPECT_FLOAT_EQ(source->GetLength(), 0.5f);

    std::vector<uint8_t> first(4000);
    ASSERT_EQ(source->Read(first.data(), 4000), 4000u);
    // A request larger than what is left gives only what is left, then nothing.
    std::vector<uint8_t> rest(100000);
    // 22050 - 4000 = 18050 bytes are left, well short of the 100000 asked for.
    EXPECT_EQ(source->Read(rest.data(), 100000), source->GetDataSize() - 4000u);
    EXPECT_EQ(source->Read(rest.data(), 100), 0u);
    ASSERT_TRUE(source->Reset());
    std::vector<uint8_t> again(4000);
    ASSERT_EQ(source->Read(again.data(), 4000), 4000u);
    EXPECT_EQ(again, first);
}

TEST_F(OggSampleSourceTest, DataThatIsNotOggVorbisDoesNotOpen)
{
    m_folder.WriteFile("DATA/MUSIC/text.ogg", "plain text");
    WriteBytes("DATA/MUSIC/cut.ogg",
               []
               {
                   std::vector<uint8_t> bytes =
                       SoundFiles::EncodeOgg(2, 44100, Sine(2, 44100, 0.3, 440.0, 0.5), 0.3f);
                   // 60 bytes keep the real start of an Ogg file but not all the headers a decoder
                   // needs.
                   bytes.resize(60);
                   return bytes;
               }());
    EXPECT_EQ(Open("DATA/MUSIC/text.ogg"), nullptr);
    EXPECT_EQ(Open("DATA/MUSIC/cut.ogg"), nullptr);
    OggSampleSource withoutFile(nullptr);
    EXPECT_FALSE(withoutFile.Open());
    EXPECT_EQ(withoutFile.Read(nullptr, 0), 0u);
}

TEST_F(OggSampleSourceTest, AStreamPlaysWithoutGapsThroughRefillsAndAShortOneStopsByItself)
{
    // 2 s through a buffer of 0.5 s: refilled many times on the way.
    WriteTrack("long", 2.0);
    WriteTrack("short", 0.3);
    // The manager is rebuilt in place to get a buffer of 0.5 s. The address stays the same, so
    // pointers to it still lead to the new one; the old one must be destroyed first.
    m_music->~MusicManager();
    new (m_music) MusicManager(m_sound->GetDevice(), 0.5f);
    // The new manager has started a worker of its own, which would refill behind the test's back.
    m_music->StopThread();

    for (const char* name : {"long", "short"})
    {
        SCOPED_TRACE(name);
        SoundStream* stream = m_music->OpenStream(name, 0);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(m_music->PlayStream(stream, 1.0f, 1.0f), 1);
        // Whole blocks only: 2 s give 88200 / 1024 = 86, and 0.3 s give 12.
        const int blocks = static_cast<int>(stream->GetLength() * kRate) / 1024;
        // Every block while the track lasts carries the tone: no gap, no silence.
        for (int block = 0; block < blocks; ++block)
        {
            const double loudness = Rms(Render(1024), 0);
            // The manager's time moves by just what was rendered, about 0.023 s a block.
            m_music->Update(1024.0f / kRate);
            // The first and last blocks may hold an edge of the tone, so they are not judged.
            if (block > 0 && block < blocks - 1)
            {
                EXPECT_GT(loudness, 3000.0) << "block " << block;
            }
        }
        EXPECT_NEAR(stream->GetPosition(), stream->GetLength(), 0.05f);
        // The buffer's silence after the end is heard, then the stream stops by itself.
        for (int block = 0; block < 40 && stream->IsPlaying(); ++block)
        {
            Render(1024);
            m_music->Update(1024.0f / kRate);
        }
        EXPECT_FALSE(stream->IsPlaying());
        EXPECT_EQ(stream->GetPosition(), 0.0f) << "rewound";
    }
}
} // namespace
