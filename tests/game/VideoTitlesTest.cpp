// Video playback in the game: the codec's handles, the video symbol's texture and placement,
// descriptions and their titles, the end of a clip by its own clock, looping, a second video
// stopping the first, the bad input the player meets, the intro state playing the demo clip,
// and the demo clip letterboxed on the screen.
#include "GameFixture.h"

#include "effects/PlaneSymbol.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureFactory.h"
#include "game/states/StateIntroVideos.h"
#include "game/video/BinkVideoCodec.h"
#include "game/video/VideoSymbol.h"
#include "game/video/VideoTitles.h"
#include "platform/video/VideoClip.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The engine's texture factory, answering that the device needs square textures.
class SquareOnlyTextureFactory final : public TextureFactory
{
public:
    explicit SquareOnlyTextureFactory(TextureFactory& real) : m_real(real) {}
    Texture* CreateTexture(int width, int height, int format) override
    {
        return m_real.CreateTexture(width, height, format);
    }
    Texture* CreateTextureEx(const TextureDesc& desc) override { return m_real.CreateTextureEx(desc); }
    Texture* LoadTexture(const char* fileName) override { return m_real.LoadTexture(fileName); }
    Texture* LoadTextureEx(const char* fileName, const TextureDesc& desc) override
    {
        return m_real.LoadTextureEx(fileName, desc);
    }
    bool SaveTextureToFile(Texture* texture, const char* fileName, const char* extension) override
    {
        return m_real.SaveTextureToFile(texture, fileName, extension);
    }
    bool CanUseNonSquareTextures() override { return false; }
    bool CanUseNonPow2Textures() override { return m_real.CanUseNonPow2Textures(); }
    bool GetImageInfo(const char* fileName, TextureDesc& desc) override
    {
        return m_real.GetImageInfo(fileName, desc);
    }

private:
    TextureFactory& m_real;
};

// The demo data and the test clips in "DATA\Video\", with the engine open offscreen.
class VideoTitlesTest : public GameFixture
{
protected:
    void Open(int32_t width, int32_t height)
    {
        PrepareFolder("");
        for (const auto& clip : std::filesystem::directory_iterator(BuildFolder() / "test-clips"))
            std::filesystem::copy_file(clip.path(),
                                       m_folder.Path() / "DATA" / "Video" / clip.path().filename());
        StartRun();
        UseSteppedClock();
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(width, height, 32);
        ASSERT_EQ(engine.Init(), 0);
    }
    void TearDown() override
    {
        m_titles.reset();
        GameFixture::TearDown();
    }

    // A description of the clip with loop and titles file, and a titles file.
    void WriteDescription(const char* name, const char* clip, int loop, const char* titles = "")
    {
        m_folder.WriteFile(std::string("DATA/VideoDescription/") + name,
                           std::string("[Description]\nvideo=") + clip + "\ntitles=" + titles +
                               "\nloop=" + std::to_string(loop) + "\n");
    }
    void WriteTitles(const char* name, const std::string& text)
    {
        m_folder.WriteFile(std::string("DATA/VideoDescription/Titles/") + name, text);
    }

    // The playing clip's clock, moved by the test.
    void StepClipClock()
    {
        VideoSymbol* symbol = m_titles->GetVideoSymbol();
        ASSERT_NE(symbol, nullptr);
        symbol->GetClip()->SetTimeSource([this] { return m_clipTime; });
    }

    BinkVideoCodec& Codec() { return *Root::GetBinkVideoCodec(); }

    std::unique_ptr<VideoTitles> m_titles = std::make_unique<VideoTitles>();
    double m_clipTime = 0.0;
};

// The texture's size is the clip's rounded up to powers of two (square where the device needs it),
// and the picture spans the screen's width, centred vertically.
TEST_F(VideoTitlesTest, AClipIsLetterboxedToTheScreenWidth)
{
    Open(1024, 768);
    TextureManager& textures = *Root::GetTextureManager();
    SquareOnlyTextureFactory squareOnly(*textures.GetTextureFactory());
    const struct
    {
        const char* clip;
        bool squareOnly;
        int32_t textureWidth, textureHeight;
        float width, height, y;
    } cases[] = {
        {"640x480.avi", false, 1024, 512, 1024.0f, 768.0f, 0.0f},
        {"640x480.avi", true, 1024, 1024, 1024.0f, 768.0f, 0.0f},
        {"640x272.avi", false, 1024, 512, 1024.0f, 435.2f, 166.4f},
        {"pattern.avi", false, 64, 64, 1024.0f, 768.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.clip << (c.squareOnly ? " square only" : ""));
        textures.SetTextureFactory(c.squareOnly ? &squareOnly : nullptr);
        ASSERT_TRUE(m_titles->StartVideo((std::string("DATA\\Video\\") + c.clip).c_str(), nullptr));
        const VideoSymbol& video = *m_titles->GetVideoSymbol();
        EXPECT_EQ(video.GetTexture()->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(video.GetTexture()->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(video.GetTexture()->GetRefCount(), 1) << "held by the symbol alone";
        float x = -1.0f;
        float y = -1.0f;
        float w = 0.0f;
        float h = 0.0f;
        video.GetPosition(0, x, y);
        video.GetSize(0, w, h);
        EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_NEAR(y, c.y, 0.01f);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_NEAR(h, c.height, 0.01f);
        // The background: one opaque black quad over the whole back buffer.
        const PlaneSymbol& background = *m_titles->GetBackground();
        background.GetSize(0, w, h);
        EXPECT_FLOAT_EQ(w, 1024.0f);
        EXPECT_FLOAT_EQ(h, 768.0f);
        EXPECT_EQ(background.GetCornerColor(0, 0), 0xFF000000u);
        m_titles->Stop();
    }
    textures.SetTextureFactory(nullptr);
    EXPECT_EQ(Codec().GetOpenCount(), 0) << "Stop closes the clips";
}

TEST_F(VideoTitlesTest, TheCodecOwnsTheClipsItOpened)
{
    Open(320, 240);
    BinkVideoCodec& codec = Codec();
    EXPECT_FALSE(codec.InitSound(nullptr));
    EXPECT_NE(Entries().find("(ERROR) BinkVideoCodec: canntot init sound system\n"), std::string::npos);
    EXPECT_EQ(codec.Open("DATA\\Video\\missing.avi"), nullptr);
    EXPECT_NE(Entries().find("missing.avi"), std::string::npos) << "the refusal names the file";

    const VideoHandle first = codec.Open("DATA\\Video\\pattern.avi");
    const VideoHandle second = codec.Open("data/video/PATTERN.OGV");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_TRUE(codec.GetSize(first, width, height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    EXPECT_FALSE(codec.GetSize(nullptr, width, height));

    // A handle of another codec is not this one's to close.
    BinkVideoCodec other;
    const VideoHandle foreign = other.Open("DATA\\Video\\pattern.avi");
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(codec.Close(foreign));
    EXPECT_FALSE(codec.Close(nullptr));
    EXPECT_EQ(other.GetOpenCount(), 1);

    // A pixel format outside the table copies nothing and answers false; one in it copies.
    std::vector<uint8_t> pixels(64 * 48 * 4, 0xAB);
    EXPECT_FALSE(codec.DecodeFrame(first, pixels.data(), 64 * 4, 48, PIXELFORMAT_DXT1, 0));
    EXPECT_EQ(pixels[0], 0xAB);
    EXPECT_FALSE(codec.DecodeFrame(nullptr, pixels.data(), 64 * 4, 48, PIXELFORMAT_XRGB_8888, 0));
    EXPECT_TRUE(codec.DecodeFrame(first, pixels.data(), 64 * 4, 48, PIXELFORMAT_XRGB_8888, 0));
    EXPECT_EQ(pixels[3], 0xFF);

    EXPECT_TRUE(codec.Close(first));
    EXPECT_FALSE(codec.Close(first)) << "closed once";
    EXPECT_EQ(codec.GetOpenCount(), 1);
    // Sound never started, and still every clip closes.
    EXPECT_FALSE(codec.CloseAll());
    EXPECT_EQ(codec.GetOpenCount(), 0);
}

// With the clip's clock stepped: a clip stops on its last frame, and the player with it; a looping
// one plays on; Play after the end starts again at frame 1; an Ogg without a frame count ends too.
TEST_F(VideoTitlesTest, AClipEndsByItsOwnClockUnlessItLoops)
{
    Open(320, 240);
    WriteDescription("once.ini", "pattern.avi", 0);
    WriteDescription("loop.ini", "pattern.avi", 1);
    WriteDescription("ogg.ini", "pattern.ogv", 0);
    const struct
    {
        const char* description;
        bool loops;
    } cases[] = {{"once.ini", false}, {"loop.ini", true}, {"ogg.ini", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        m_clipTime = 0.0;
        ASSERT_TRUE(m_titles->PlayDescription(c.description));
        StepClipClock();
        VideoSymbol& video = *m_titles->GetVideoSymbol();
        EXPECT_EQ(video.GetLoop(), c.loops ? 1 : 0);
        // A frame drawn each 1/15 s for 2 s of a 1 s clip.
        int32_t lastFrameDrawnAt = -1;
        int32_t restarts = 0;
        for (int32_t i = 0; i < 30; ++i)
        {
            m_clipTime = i / 15.0 + 1e-6;
            const int32_t before = video.GetClip()->GetCurrentFrame();
            video.UpdateFrame();
            restarts += video.GetClip()->GetCurrentFrame() < before ? 1 : 0;
            if (!m_titles->IsPlaying() && lastFrameDrawnAt < 0)
                lastFrameDrawnAt = i;
        }
        if (c.loops)
        {
            EXPECT_TRUE(m_titles->IsPlaying());
            EXPECT_EQ(restarts, 2) << "after the fifteenth frame, at 1 s and at 2 s";
        }
        else
        {
            EXPECT_EQ(lastFrameDrawnAt, 14) << "the fifteenth frame is the last";
            EXPECT_EQ(video.GetClip()->GetCurrentFrame(), 15);
            EXPECT_EQ(m_titles->GetPlayingFlag(), 1) << "the player's own flag waits for Stop";
            // Played again, the clip starts over.
            EXPECT_TRUE(video.Play());
            EXPECT_FALSE(video.Play()) << "already playing";
            EXPECT_EQ(video.GetClip()->GetCurrentFrame(), 1);
        }
        m_titles->Stop();
        EXPECT_FALSE(m_titles->IsPlaying());
        EXPECT_EQ(m_titles->GetVideoSymbol(), nullptr);
    }
}

TEST_F(VideoTitlesTest, TitlesStartOnePerTickWhenDue)
{
    Open(320, 240);
    WriteDescription("titled.ini", "pattern.avi", 1, "titled.ini");
    WriteTitles("titled.ini", "[SystemInfo]\ntitles_count=3\n"
                              "[Text1]\nstart_time=0\ndurration=2\ntext=first\n"
                              "[Text2]\nstart_time=0\ndurration=1.5\ntext=second\n"
                              "[Text3]\nstart_time=5\ndurration=1\ntext=third\npilot_name=\n");
    ASSERT_TRUE(m_titles->PlayDescription("titled.ini"));
    const std::vector<TitleItem>& titles = m_titles->GetTitles();
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_STREQ(titles[1].text.c_str(), "second");
    EXPECT_FLOAT_EQ(titles[1].duration, 1.5f);
    EXPECT_FLOAT_EQ(titles[2].startTime, 5.0f);
    EXPECT_EQ(titles[2].hasPilot, 0);

    const float tick = 1.0f / 30.0f;
    m_titles->Update(tick);
    EXPECT_EQ(m_titles->GetNextTitle(), 1);
    m_titles->Update(tick);
    EXPECT_EQ(m_titles->GetNextTitle(), 2) << "the second title waits for the next tick";
    while (m_titles->GetElapsedTime() + tick < 5.0f)
        m_titles->Update(tick);
    EXPECT_EQ(m_titles->GetNextTitle(), 2);
    m_titles->Update(tick);
    m_titles->Update(tick);
    EXPECT_EQ(m_titles->GetNextTitle(), 3) << "after 5 s";
    m_titles->Stop();
    // Time runs only while a clip plays.
    m_titles->Update(1.0f);
    EXPECT_EQ(m_titles->GetNextTitle(), 3);
}

TEST_F(VideoTitlesTest, TitlesFilesAsWritten)
{
    Open(320, 240);
    const struct
    {
        const char* name;
        const char* text;
        size_t count;
    } cases[] = {
        {"gap.ini", "[SystemInfo]\ntitles_count=3\n[Text1]\ntext=a\n[Text3]\ntext=c\n", 2},
        {"none.ini", "[Text1]\ntext=a\n", 0},
        {"huge.ini", "[SystemInfo]\ntitles_count=2000000000\n[Text1]\ntext=a\n[Text1025]\ntext=b\n", 1},
        {"missing.ini", nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.text)
            WriteTitles(c.name, c.text);
        WriteDescription("titled.ini", "pattern.avi", 0, c.name);
        ASSERT_TRUE(m_titles->PlayDescription("titled.ini")) << "the clip plays whatever its titles";
        EXPECT_EQ(m_titles->GetTitles().size(), c.count);
    }
    EXPECT_NE(Entries().find("(WARN) VideoTitles::LoadTitles - titles_count 2000000000"), std::string::npos);
    EXPECT_FALSE(m_titles->LoadTitles(nullptr));
}

TEST_F(VideoTitlesTest, ADescriptionWithoutAPlayableClipFails)
{
    Open(320, 240);
    WriteDescription("noclip.ini", "", 0);
    WriteDescription("missing.ini", "absent.avi", 0);
    m_folder.WriteFile("DATA/Video/broken.avi", std::string(3000, 'x'));
    WriteDescription("broken.ini", "broken.avi", 0);
    for (const char* name : {"nothing.ini", "noclip.ini", "missing.ini", "broken.ini"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_titles->PlayDescription(name));
        EXPECT_FALSE(m_titles->IsPlaying());
        EXPECT_EQ(m_titles->GetVideoSymbol(), nullptr);
        EXPECT_EQ(m_titles->GetBackground(), nullptr);
    }
    // Only the clips that exist and are refused are logged, by name.
    const std::string log = Entries();
    EXPECT_NE(log.find("absent.avi"), std::string::npos) << log;
    EXPECT_NE(log.find("broken.avi"), std::string::npos) << log;
    EXPECT_EQ(Codec().GetOpenCount(), 0);
}

// A second description while one plays replaces it: one clip stays open and one pair of symbols
// stays in the layer.
TEST_F(VideoTitlesTest, PlayingAgainStopsTheVideoBefore)
{
    Open(320, 240);
    WriteDescription("a.ini", "pattern.avi", 1);
    ASSERT_TRUE(m_titles->PlayDescription("a.ini"));
    ASSERT_TRUE(m_titles->PlayDescription("a.ini"));
    EXPECT_EQ(Codec().GetOpenCount(), 1);
    EXPECT_TRUE(m_titles->IsPlaying());
}

// The demo's intro: the state plays the demo clip by its own clock, not faster than real time, and
// reaches the menu after it without an error.
TEST_F(VideoTitlesTest, TheIntroPlaysTheDemoClipThenTheMenu)
{
    PrepareFolder("[START_OPTION]\nStartGame=1\n");
    m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\n");
    StartRun();
    UseSteppedClock();
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_EQ(State(), kStateIntroVideos);
    EXPECT_TRUE(TheGame().GetVideoTitles().IsPlaying());
    ASSERT_NE(TheGame().GetVideoTitles().GetVideoSymbol(), nullptr);
    EXPECT_EQ(TheGame().GetVideoTitles().GetTitles().size(), 2u);

    // The bound only stops a clip that never ends; a loaded machine may stretch the two seconds a lot.
    constexpr double kGiveUpSeconds = 120.0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0.0;
    while (State() == kStateIntroVideos && seconds < kGiveUpSeconds)
    {
        ASSERT_EQ(TheGame().UpdateGame(), 1);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The clip's sound times it: frames slow enough to starve the sound (a sanitizer build drawing
    // in software) make it last longer, never shorter.
    EXPECT_GT(seconds, 1.8);
    EXPECT_LT(seconds, kGiveUpSeconds);
    EXPECT_EQ(TheGame().GetVideoTitles().GetVideoSymbol(), nullptr);
    for (int i = 0; i < 3 && State() != kStateMainMenu; ++i)
        ASSERT_EQ(TheGame().UpdateGame(), 1);
    EXPECT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// A frame one second into the demo clip, letterboxed on an 800 x 600 screen.
TEST_F(VideoTitlesTest, TheDemoClipLetterboxedOnTheScreen)
{
    Open(800, 600);
    if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
        cursor->Hide();
    ASSERT_TRUE(m_titles->PlayDescription("intro1.ini"));
    StepClipClock();
    m_clipTime = 1.0;
    Root::Find<Engine3D>()->RenderFrame(1.0f);
    EXPECT_EQ(m_titles->GetVideoSymbol()->GetClip()->GetCurrentFrame(), 17) << "frame 16 was drawn, 1 s in";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "video_demo_clip_letterboxed"));
}
} // namespace
