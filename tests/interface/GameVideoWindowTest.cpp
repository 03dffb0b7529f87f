// The video window over the demo screen description: its lines on one countdown,
// which bands and panels each line hides, a voice holding its line, no pause while
// it is open, the video mode that opens and closes it, and the interface's messages
// that reach it.
#include "screens/GameVideoWindow.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "gui/GUITextureManager.h"
#include "platform/dsound/DirectSound.h"
#include "tests/interface/InterfaceFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class GameVideoWindowTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InterfaceTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        RegisterGUIPrototypes(*m_gui);
        ASSERT_EQ(m_gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }
    GameVideoWindow* Video()
    {
        return static_cast<GameVideoWindow*>(Windows().GetWindow(GW_GAMEVIDEOWINDOW));
    }
    bool Shown(const char* name)
    {
        const auto* component = static_cast<GUIVisual*>(Video()->GetRoot()->FindChild(name, true));
        return component != nullptr && component->IsShown();
    }
    // Which of the title panel and the two bands are shown, as "text up down".
    std::string Lines()
    {
        std::string lines;
        for (const char* name : {"pTextOut", "pClipTextOutUp", "pClipTextOutDown"})
            lines += Shown(name) ? "1" : "0";
        return lines;
    }
};

TEST_F(GameVideoWindowTest, TheVideoModeOpensTheWindowWithoutPauseAndHidesTheInterface)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    ASSERT_NE(Video(), nullptr);
    EXPECT_TRUE(Video()->IsShown());
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_FALSE(m_face->IsInterfaceShown());
    EXPECT_FALSE(m_face->GetShowObjectOverlays());
    EXPECT_EQ(Lines(), "000");
    // The window keeps its lines on screen while the interface is hidden.
    EXPECT_TRUE(Video()->GetRoot()->IsShown());

    m_game->SetTimeSpeed(3);
    EXPECT_TRUE(Modes().PopIfTop(kModeVideo));
    EXPECT_EQ(Windows().GetCount(), 0);
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_EQ(m_game->GetTimeSpeed(), 1);
    EXPECT_TRUE(m_face->IsInterfaceShown());
    EXPECT_TRUE(m_face->GetShowObjectOverlays());
}

TEST_F(GameVideoWindowTest, TheVideoModeTakesTheGUIAndTheWorld)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    PassBits bits = kPassAll;
    Modes().GetTop()->HandleInput(kTick, &bits);
    EXPECT_EQ(bits, kPassSystem);
    EXPECT_EQ(Modes().GetTopKind(), kModeVideo);
}

TEST_F(GameVideoWindowTest, OneCountdownForEveryLine)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    struct Step
    {
        const char* name;
        void (*action)(GameVideoWindow&);
        const char* lines;
    };
    const Step steps[] = {
        {"text", [](GameVideoWindow& v) { v.ShowText("#VID_Demo1", 1.0f); }, "100"},
        {"upper band hides the text", [](GameVideoWindow& v) { v.ShowClipText("up", 1.0f, true); }, "010"},
        {"lower band keeps the upper", [](GameVideoWindow& v) { v.ShowClipText("down", 1.0f, false); },
         "011"},
        {"half the time", [](GameVideoWindow& v) { v.Tick(0.5f); }, "011"},
        {"its end hides all", [](GameVideoWindow& v) { v.Tick(0.6f); }, "000"},
        {"a title without a pilot is a text",
         [](GameVideoWindow& v) { v.ShowTitle(UniqID(), "t", 0.0f, "End"); }, "100"},
        // A countdown of 0 never runs out.
        {"no end", [](GameVideoWindow& v) { v.Tick(100.0f); }, "100"},
        {"text hides the bands",
         [](GameVideoWindow& v)
         {
             v.ShowClipText("down", 2.0f, false);
             v.ShowText("t", 2.0f);
         },
         "100"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.action(video);
        EXPECT_EQ(Lines(), step.lines);
    }
    EXPECT_FLOAT_EQ(video.GetCountdown(), 2.0f);
}

TEST_F(GameVideoWindowTest, TheInterfacesMessagesGoToTheOpenVideoWindow)
{
    m_face->ShowMessage("#VID_Demo1", 1.0f);
    EXPECT_EQ(Windows().GetCount(), 0);
    ASSERT_TRUE(Modes().Push(kModeVideo));
    m_face->ShowMessage("#VID_Demo1", 1.0f);
    EXPECT_EQ(Lines(), "100");
    Video()->Tick(2.0f);
    m_face->ShowPilotMessage(UniqID(), "#VID_Demo2", 1.0f, "");
    EXPECT_EQ(Lines(), "100");
}

// A voice holds its line past the countdown until it has ended; a voice that cannot be opened
// leaves the countdown alone.
TEST_F(GameVideoWindowTest, AVoiceHoldsItsLineUntilItHasEnded)
{
    Platform::UseSoundLoopback(true);
    SoundManager* sound = g_Root->Set(std::make_unique<SoundManager>());
    sound->Init(nullptr, 2, 44100, 16);
    Platform::UseSoundLoopback(false);
    ASSERT_TRUE(sound->IsInitialised());
    // The test mixes the sound and refills the streams itself.
    sound->GetMusicManager()->StopThread();
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    EXPECT_FALSE(video.PlayTitleVoice("no such voice"));
    video.ShowText("t", 1.0f);
    video.Tick(1.5f);
    EXPECT_EQ(Lines(), "000") << "without a voice the line ends with its countdown";

    // The demo's menu music, 8 s long, stands in for a voice.
    ASSERT_TRUE(video.PlayTitleVoice("Menu"));
    video.ShowText("t", 1.0f);
    std::vector<int16_t> mix(4410 * 2);
    float shown = 0.0f;
    while (Lines() == "100" && shown < 20.0f)
    {
        sound->GetDevice()->RenderLoopback(mix.data(), 4410);
        sound->GetMusicManager()->Update(0.0f);
        video.Tick(0.1f);
        shown += 0.1f;
    }
    EXPECT_GT(shown, 7.5f) << "the line stays while the voice speaks";
    EXPECT_LT(shown, 10.0f);
    EXPECT_EQ(Lines(), "000");
}
} // namespace
