// A video played in the game started on the demo data: the video mode opens the
// video window, whose lower band lies under the letterboxed picture and shows the
// clip's titles as subtitles; Escape ends the clip, and the mode and the window go.
#include "MenuRunFixture.h"

#include "engine/InputEvents.h"
#include "game/video/VideoSymbol.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIWindow.h"
#include "pilots/PilotManager.h"
#include "platform/video/VideoClip.h"
#include "screens/GameVideoWindow.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
class VideoWindowRunTest : public MenuRunFixture
{
protected:
    // The game at 800 x 600 in its main menu, playing the 640 x 272 test clip, looped, with its one
    // title from the clip's start for 5 s; the title names the pilot when one is given.
    void PlayBandClip(const std::string& pilot)
    {
        m_folder.WriteFile("default.cfg", "gr_init_resolution 800 600 32 0\ng_current_profile \"Tester\"\n");
        std::filesystem::copy_file(BuildFolder() / "test-clips" / "640x272.avi",
                                   m_folder.Path() / "DATA" / "Video" / "640x272.avi");
        m_folder.WriteFile("DATA/VideoDescription/band.ini",
                           "[Description]\nvideo=640x272.avi\ntitles=band.ini\nloop=1\n");
        m_folder.WriteFile(
            "DATA/VideoDescription/Titles/band.ini",
            "[SystemInfo]\ntitles_count=1\n[Text1]\nstart_time=0\ndurration=5\ntext=#VID_Demo2\n"
            "pilot_name=" +
                pilot + "\n");
        ASSERT_EQ(TheGame().InitApplication(""), 1);
        ASSERT_NO_FATAL_FAILURE(Frames(3));
        ASSERT_EQ(State(), kStateMainMenu);
        m_menuModes = ModeKinds();
        ASSERT_TRUE(TheGame().GetVideoTitles().PlayDescription("band.ini"));
        EXPECT_EQ(ModeKinds(), m_menuModes + " 26");
        m_window = static_cast<GameVideoWindow*>(
            Root::GetGameInterface()->GetWindows().GetWindow(GW_GAMEVIDEOWINDOW));
        ASSERT_NE(m_window, nullptr);
    }
    // Two frames half a second into the clip: its title is on screen.
    void ShowTheTitle()
    {
        TheGame().GetVideoTitles().GetVideoSymbol()->GetClip()->SetTimeSource([] { return 0.5; });
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }
    bool Shown(const char* name) const
    {
        const auto* component = static_cast<const GUIVisual*>(m_window->GetRoot()->FindChild(name, true));
        return component != nullptr && component->IsShown();
    }

    std::string m_menuModes;
    GameVideoWindow* m_window = nullptr;
};

TEST_F(VideoWindowRunTest, TheClipsTitlesShowInTheLowerBandUnderThePicture)
{
    ASSERT_NO_FATAL_FAILURE(PlayBandClip(""));
    VideoTitles& titles = TheGame().GetVideoTitles();
    GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
    GameVideoWindow* window = m_window;
    const auto* band = static_cast<const GUIVisual*>(window->GetRoot()->FindChild("pClipTextOutDown", true));
    ASSERT_NE(band, nullptr);
    // 640 x 272 shown 800 x 340, from y 130 down to 470.
    EXPECT_EQ(band->GetLeft(), 0);
    EXPECT_EQ(band->GetTop(), 470);

    ASSERT_NO_FATAL_FAILURE(ShowTheTitle());
    EXPECT_TRUE(band->IsShown());
    EXPECT_NEAR(window->GetCountdown(), 5.0f, 0.1f) << "the title's own duration";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "video_window_lower_band_title"));

    Key(SDL_SCANCODE_ESCAPE, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(titles.GetVideoSymbol(), nullptr);
    EXPECT_EQ(ModeKinds(), m_menuModes);
    EXPECT_EQ(windows.GetWindow(GW_GAMEVIDEOWINDOW), nullptr);

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// A title naming a pilot of the demo's database shows his face beside the line in the title panel;
// without a voice file it keeps its own duration. The pilot goes with the clip.
TEST_F(VideoWindowRunTest, APilotsTitleShowsHisFaceOverTheClip)
{
    ASSERT_NO_FATAL_FAILURE(PlayBandClip("Hero"));
    const std::vector<TitleItem>& titles = TheGame().GetVideoTitles().GetTitles();
    ASSERT_EQ(titles.size(), 1u);
    const UniqID hero = titles[0].pilot;
    ASSERT_NE(PilotManager::FindPilotByUID(hero), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowTheTitle());
    EXPECT_TRUE(Shown("pTextOut"));
    EXPECT_TRUE(Shown("pPilotImage"));
    EXPECT_FALSE(Shown("pClipTextOutDown"));
    EXPECT_NEAR(m_window->GetCountdown(), 5.0f, 0.1f);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "video_window_pilot_title"));

    TheGame().GetVideoTitles().Stop();
    EXPECT_EQ(PilotManager::FindPilotByUID(hero), nullptr);
    DeleteRoot();
    // The one error: the title's voice, which the demo does not have.
    const std::string log = Entries();
    const size_t error = log.find("(ERROR)");
    EXPECT_NE(log.find("(ERROR) LoadOggFile: cannot open file: "), std::string::npos) << log;
    EXPECT_EQ(log.find("(ERROR)", error + 1), std::string::npos) << log;
}
} // namespace
