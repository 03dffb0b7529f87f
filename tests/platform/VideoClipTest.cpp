// The clip library's stand-in on the build's test clips: sizes and frame counts, the test
// pattern in every pixel layout without a write outside the rows given, frames timed by a
// clock the test steps (late frames skipped, the end, looping, rewinding), the end of an Ogg
// without a frame count, the sound of a 2 s clip on a loopback device, refused input, and the
// decoding libraries, loaded by the first clip and not with the program.
#include "platform/video/VideoClip.h"
#include "platform/dsound/DirectSound.h"
#include "platform/video/ClipLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <link.h>
#include <vector>

namespace
{
using Platform::VideoClip;

// Whether a shared library whose path holds the name is loaded in the process.
bool IsClipTestLibraryLoaded(const char* name)
{
    // Carries the name in and the answer out through the callback's void pointer, because the C
    // interface takes a plain function and the lambda therefore cannot capture anything.
    struct Search
    {
        const char* name;
        bool found;
    } search{name, false};
    // dl_iterate_phdr goes on while the callback returns 0. Each call overwrites found, so the
    // walk has to stop at the first match, or a later library would set it back to false.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            auto& wanted = *static_cast<Search*>(data);
            wanted.found = info->dlpi_name != nullptr && std::strstr(info->dlpi_name, wanted.name) != nullptr;
            return wanted.found ? 1 : 0;
        },
        &search);
    return search.found;
}

// Read as the program starts, before any test has opened a clip.
const bool g_decoderLoadedAtStart = IsClipTestLibraryLoaded("libavcodec.so");

// A clip's bytes held in memory.
class MemoryClipSource final : public Platform::ClipSource
{
public:
    explicit MemoryClipSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t size) override
    {
        // The bytes left limit the read: with 10 bytes held and m_at at 8, a request for 4 gives
        // 2. At the end the count is 0 and the position stays put.
        const int64_t count = std::min<int64_t>(size, static_cast<int64_t>(m_bytes.size()) - m_at);
        if (count <= 0)
            return 0;
        std::memcpy(buffer, m_bytes.data() + m_at, static_cast<size_t>(count));
        m_at += count;
        return count;
    }
    bool Seek(int64_t offset) override
    {
        // An offset equal to the size is accepted and makes the next Read return 0. A refused seek
        // leaves the position alone, so m_at stays between 0 and the size.
        if (offset < 0 || offset > static_cast<int64_t>(m_bytes.size()))
            return false;
        m_at = offset;
        return true;
    }
    int64_t Tell() override { return m_at; }
    int64_t Size() override { return static_cast<int64_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_at = 0;
};

std::vector<uint8_t> ReadTestClip(const char* name)
{
    // The path starts from the running executable, so the working directory does not matter: a
    // test at build/tests/run reads from build/test-clips.
    const auto path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-clips" / name;
    // A file that cannot be opened gives an empty vector here and no error; the failure shows when
    // the clip is opened from it.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::unique_ptr<VideoClip> OpenBytes(std::vector<uint8_t> bytes, Platform::DirectSound8* sound = nullptr)
{
    std::string error;
    auto clip = VideoClip::Open(std::make_unique<MemoryClipSource>(std::move(bytes)), sound, error);
    // A clip and an error text exclude each other: a failed open has to say why, and a successful
    // one has to leave the text empty.
    EXPECT_EQ(clip == nullptr, !error.empty()) << error;
    return clip;
}

// A clip whose clock the test sets.
class SteppedClip
{
public:
    // The time source keeps this object's address and reads now through it, so a SteppedClip must
    // stay where it was built. Declaring now before clip makes it outlive the clip.
    explicit SteppedClip(const char* name) : clip(OpenBytes(ReadTestClip(name)))
    {
        if (clip)
            clip->SetTimeSource([this] { return now; });
    }
    double now = 0.0;
    std::unique_ptr<VideoClip> clip;
};

TEST(VideoClipTest, SizeAndFrameCountOfEachContainer)
{
    const struct
    {
        const char* name;
        // Zero is what a clip reports when its container gives no count. The other counts fit 15
        // frames a second: 15 frames last 1 s, 30 last 2 s.
        int32_t frameCount;
    } cases[] = {{"pattern.avi", 15}, {"pattern.ogv", 0}, {"sound.avi", 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SteppedClip stepped(c.name);
        ASSERT_NE(stepped.clip, nullptr);
        EXPECT_EQ(stepped.clip->GetWidth(), 64);
        EXPECT_EQ(stepped.clip->GetHeight(), 48);
        EXPECT_EQ(stepped.clip->GetFrameCount(), c.frameCount);
        // Frames are numbered from 1, and opening alone puts the clip on the first one, before any
        // DoFrame.
        EXPECT_EQ(stepped.clip->GetCurrentFrame(), 1);
        EXPECT_FALSE(stepped.clip->Wait()) << "the first frame is due at once";
    }
}

// The pattern's lower half: red, green, blue and white bars, read back as 8-bit R, G, B.
TEST(VideoClipTest, ThePatternInEveryPixelLayout)
{
    using Decode = void (*)(const uint8_t* pixel, int rgb[3], int& alpha);
    const struct
    {
        uint32_t layout;
        uint32_t bytes;
        // Undoes the layout's packing for one pixel, so that one set of expected colours serves
        // them all. Layouts without alpha report 255 themselves, except XRGB32, whose fourth byte
        // is read and must really be 255.
        Decode decode;
    } layouts[] = {
        {Platform::CLIP_SURFACE_XRGB32, 4,
         [](const uint8_t* p, int rgb[3], int& a) { rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0], a = p[3]; }},
        {Platform::CLIP_SURFACE_ARGB32, 4,
         [](const uint8_t* p, int rgb[3], int& a) { rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0], a = p[3]; }},
        {Platform::CLIP_SURFACE_RGB24, 3,
         [](const uint8_t* p, int rgb[3], int& a) { rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0], a = 255; }},
        {Platform::CLIP_SURFACE_RGB565, 2,
         [](const uint8_t* p, int rgb[3], int& a)
         {
             // The low byte comes first. Pure red is stored as 00 F8, so w is 0xF800, its top five
             // bits are 31, and 31 * 255 / 31 gives 255.
             const int w = p[0] | p[1] << 8;
             rgb[0] = (w >> 11) * 255 / 31, rgb[1] = (w >> 5 & 63) * 255 / 63, rgb[2] = (w & 31) * 255 / 31,
             a = 255;
         }},
        {Platform::CLIP_SURFACE_RGB555, 2,
         [](const uint8_t* p, int rgb[3], int& a)
         {
             const int w = p[0] | p[1] << 8;
             rgb[0] = (w >> 10 & 31) * 255 / 31, rgb[1] = (w >> 5 & 31) * 255 / 31,
             rgb[2] = (w & 31) * 255 / 31;
             // The top bit has no meaning as colour but must be left clear: a set bit becomes -1,
             // which fails the comparison with 255 below.
             a = (w & 0x8000) ? -1 : 255;
         }},
        {Platform::CLIP_SURFACE_ARGB4444, 2,
         [](const uint8_t* p, int rgb[3], int& a)
         {
             const int w = p[0] | p[1] << 8;
             // Multiplying by 17 spreads four bits over the full range, 15 * 17 being 255. The
             // alpha needs no mask, as w has just 16 bits.
             rgb[0] = (w >> 8 & 15) * 17, rgb[1] = (w >> 4 & 15) * 17, rgb[2] = (w & 15) * 17,
             a = (w >> 12) * 17;
         }},
    };
    const int bars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (const char* name : {"pattern.avi", "pattern.ogv"})
    {
        SteppedClip stepped(name);
        ASSERT_NE(stepped.clip, nullptr);
        VideoClip& clip = *stepped.clip;
        ASSERT_TRUE(clip.DoFrame());
        for (const auto& layout : layouts)
        {
            // 48 is the clip's full height; 30 shows that a shorter buffer gets no more rows than
            // it asked for.
            for (const uint32_t rows : {48u, 30u})
            {
                SCOPED_TRACE(testing::Message() << name << " layout " << layout.layout << " rows " << rows);
                // Eight guard bytes after each row and a spare row after the last.
                const uint32_t pitch = 64 * layout.bytes + 8;
                std::vector<uint8_t> memory(pitch * (rows + 1), 0xAB);
                ASSERT_TRUE(
                    clip.CopyToBuffer(memory.data(), pitch, rows, layout.layout | Platform::CLIP_COPY_ALL));
                // In a picture row the check starts after the pixels, in the spare row at byte 0.
                // For RGB24 the pitch is 200, so bytes 192 to 199 of each picture row must still
                // hold 0xAB.
                for (uint32_t y = 0; y <= rows; ++y)
                    for (uint32_t x = y < rows ? 64 * layout.bytes : 0; x < pitch; ++x)
                        ASSERT_EQ(memory[y * pitch + x], 0xAB)
                            << "written outside at row " << y << ", byte " << x;
                // The colours are sampled in row 36, which a 30-row buffer does not have.
                if (rows < 48)
                    continue;
                for (int bar = 0; bar < 4; ++bar)
                {
                    int rgb[3];
                    int alpha = 0;
                    // Row 36 is the middle of the lower half (24 to 47), and the columns 8, 24, 40
                    // and 56 are the middles of the 16-pixel bars, away from edges where colours
                    // blend.
                    layout.decode(&memory[36 * pitch + (bar * 16 + 8) * layout.bytes], rgb, alpha);
                    EXPECT_EQ(alpha, 255) << "bar " << bar;
                    // The tolerance of 40 leaves room for colour conversion and for coarse
                    // channels; a four-bit one moves in steps of 17.
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(rgb[c], bars[bar][c], 40) << "bar " << bar << " channel " << c;
                }
            }
        }
        // One pixel is all the room there is, while a row of the clip takes 256 bytes, so both
        // calls must refuse before they write.
        uint8_t pixel[4];
        EXPECT_FALSE(clip.CopyToBuffer(pixel, 4, 1, 2)) << "an unknown layout";
        EXPECT_FALSE(clip.CopyToBuffer(pixel, 4, 1, Platform::CLIP_SURFACE_XRGB32)) << "a pitch below a row";
    }
}

TEST(VideoClipTest, FramesFollowTheClockAndLateOnesAreSkipped)
{
    SteppedClip stepped("pattern.avi");
    ASSERT_NE(stepped.clip, nullptr);
    VideoClip& clip = *stepped.clip;
    ASSERT_TRUE(clip.DoFrame());
    // NextFrame moves the number on at once, ahead of the clock; Wait then tells that the frame's
    // time has not come.
    clip.NextFrame();
    EXPECT_EQ(clip.GetCurrentFrame(), 2);
    EXPECT_TRUE(clip.Wait()) << "frame 2 is due at 1/15 s";
    // Frame 2 is due at 1/15 s, about 0.067, so 0.07 is just past it and well before frame 3 at
    // 0.133.
    stepped.now = 0.07;
    EXPECT_FALSE(clip.Wait());
    clip.DoFrame();
    EXPECT_EQ(clip.GetCurrentFrame(), 2);
    // Half a second on, the frames between are passed over.
    stepped.now = 0.5;
    // Frame n is due at (n - 1) / 15 s. At 0.5 s frame 8 (0.467) has come and frame 9 (0.533) has
    // not.
    clip.DoFrame();
    EXPECT_EQ(clip.GetCurrentFrame(), 8);
    EXPECT_FALSE(clip.IsLastFrame());
    // Long after the end the clip stands on its last frame.
    stepped.now = 10.0;
    clip.DoFrame();
    EXPECT_EQ(clip.GetCurrentFrame(), 15);
    EXPECT_TRUE(clip.IsLastFrame());
    // Past the last frame it starts over, the clock with it.
    clip.NextFrame();
    // The new round starts at 10.0 on the test's clock: frame 1 is due at once, frame 2 at about
    // 10.067. At 10.5, half a second in, the clip is on frame 8 again.
    EXPECT_EQ(clip.GetCurrentFrame(), 1);
    EXPECT_FALSE(clip.Wait());
    clip.NextFrame();
    EXPECT_TRUE(clip.Wait());
    stepped.now = 10.5;
    clip.DoFrame();
    EXPECT_EQ(clip.GetCurrentFrame(), 8);
    clip.Rewind();
    EXPECT_EQ(clip.GetCurrentFrame(), 1);
    EXPECT_FALSE(clip.Wait());
    // Had the rewind kept the old start, frame 2 would be long overdue at 10.5 and Wait would
    // return false.
    clip.NextFrame();
    EXPECT_TRUE(clip.Wait()) << "the clock restarted with the rewind";
}

TEST(VideoClipTest, AnOggWithoutFrameCountEndsAtTheStreamsEnd)
{
    SteppedClip stepped("pattern.ogv");
    ASSERT_NE(stepped.clip, nullptr);
    VideoClip& clip = *stepped.clip;
    int32_t frames = 1;
    // The bound of 100 ends the loop if the clip never reports its end. With no frame count to go
    // by, IsLastFrame can turn true only through what decoding finds.
    while (!clip.IsLastFrame() && frames < 100)
    {
        stepped.now += 1.0 / 15.0;
        clip.DoFrame();
        clip.NextFrame();
        ++frames;
    }
    EXPECT_TRUE(clip.IsLastFrame());
    EXPECT_EQ(clip.GetCurrentFrame(), 15);
}

// Rendered on the loopback device, the clip's clock is its sound: the last frame comes after about
// two seconds of mixed sound, by which time two seconds of the tone were queued.
TEST(VideoClipTest, TheSoundOfATwoSecondClipIsQueuedAndTimesTheFrames)
{
    Platform::UseSoundLoopback(true);
    std::unique_ptr<Platform::DirectSound8> device;
    ASSERT_EQ(Platform::DirectSoundCreate8(device), Platform::DS_OK);
    {
        // The clip is given a bare pointer to the device, so this block destroys the clip before
        // the device is reset.
        auto clip = OpenBytes(ReadTestClip("sound.avi"), device.get());
        ASSERT_NE(clip, nullptr);
        std::vector<int16_t> mix(44100 / 30 * 2);
        int32_t mixedFrames = 0;
        int16_t loudest = 0;
        std::vector<uint8_t> picture(64 * 48 * 4);
        while (!clip->IsLastFrame() && mixedFrames < 44100 * 4)
        {
            if (!clip->Wait())
            {
                clip->DoFrame();
                clip->CopyToBuffer(picture.data(), 64 * 4, 48, Platform::CLIP_SURFACE_XRGB32);
                // NextFrame on the last frame would start the clip over at 1, and the loop would
                // miss the end.
                if (!clip->IsLastFrame())
                    clip->NextFrame();
            }
            // Each pass mixes 1470 stereo frames, 1/30 s or half a picture's time. No time source
            // is set here, so this rendering is what moves the clip on.
            ASSERT_EQ(device->RenderLoopback(mix.data(), 44100 / 30), Platform::DS_OK);
            mixedFrames += 44100 / 30;
            for (const int16_t sample : mix)
                loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(sample)));
        }
        EXPECT_TRUE(clip->IsLastFrame());
        // The last of 30 frames is due after 29 intervals of 1/15 s, about 1.93 s, and not after
        // the full 2 s.
        EXPECT_NEAR(mixedFrames / 44100.0, 29.0 / 15.0, 0.15);
        EXPECT_NEAR(clip->GetQueuedSoundSeconds(), 2.0, 0.1);
        EXPECT_GT(loudest, 8000) << "the tone is heard";
    }
    // The loopback setting outlives this test's device, so it is switched back for the tests that
    // follow.
    device.reset();
    Platform::UseSoundLoopback(false);
}

TEST(VideoClipTest, TheDecodingLibrariesLoadWithTheFirstClipOrSayWhyNot)
{
    // The value was taken during static initialisation; asking now would prove nothing, since
    // earlier tests may have opened clips.
    EXPECT_FALSE(g_decoderLoadedAtStart) << "the program loads the decoders as it starts";
    std::string error;
    EXPECT_NE(Platform::GetClipLibrary(error), nullptr) << error;
    EXPECT_TRUE(IsClipTestLibraryLoaded("libavcodec.so"));

    const struct
    {
        std::vector<const char*> files;
        const char* reason;
    } failures[] = {
        {{"libkestrane-missing.so.1"}, "cannot load the clip library: libkestrane-missing.so.1"},
        {{"libm.so.6"}, "the clip library has no av_find_best_stream"},
    };
    // The two cases fail at different steps: the first file cannot be loaded at all, while the
    // second loads but lacks a needed function, which the error names.
    for (const auto& failure : failures)
    {
        error.clear();
        EXPECT_EQ(Platform::LoadClipLibrary(failure.files, error), nullptr) << failure.reason;
        EXPECT_THAT(error, ::testing::HasSubstr(failure.reason));
    }
}

TEST(VideoClipTest, InputThatIsNoClipIsRefused)
{
    std::vector<uint8_t> truncated = ReadTestClip("pattern.avi");
    truncated.resize(200);
    const std::vector<uint8_t> cases[] = {{}, std::vector<uint8_t>(4096, 0x5A), truncated};
    // Nothing at all, 4096 bytes of one value, and the first 200 bytes of a real clip; OpenBytes
    // also checks that each refusal comes with an error text.
    for (const auto& bytes : cases)
        EXPECT_EQ(OpenBytes(bytes), nullptr) << bytes.size() << " bytes";
}
} // namespace
