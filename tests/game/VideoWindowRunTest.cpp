// A video played in the game started on the demo data: the video mode opens the
// video window, whose lower band lies under the letterboxed picture and shows the
// clip's titles as subtitles; Escape ends the clip, and the mode and the window go.
#include "MenuRunFixture.h"

#include "engine/InputEvents.h"
#include "game/video/VideoSymbol.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIWindow.h"
#include "platform/video/VideoClip.h"
#include "screens/GameVideoWindow.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <filesystem>
#include <string>

using namespace InputEvents;

namespace
{
class VideoWindowRunTest : public MenuRunFixture
{
};

TEST_F(VideoWindowRunTest, TheClipsTitlesShowInTheLowerBandUnderThePicture)
{
    m_folder.WriteFile("default.cfg", "gr_init_resolution 800 600 32 0\ng_current_profile \"Tester\"\n");
    std::filesystem::copy_file(BuildFolder() / "test-clips" / "640x272.avi",
                               m_folder.Path() / "DATA" / "Video" / "640x272.avi");
    m_folder.WriteFile("DATA/VideoDescription/band.ini",
                       "[Description]\nvideo=640x272.avi\ntitles=band.ini\nloop=1\n");
    m_folder.WriteFile("DATA/VideoDescription/Titles/band.ini",
                       "[SystemInfo]\ntitles_count=1\n[Text1]\nstart_time=0\ndurration=5\ntext=#VID_Demo2\n");
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_EQ(State(), kStateMainMenu);
    const std::string menuModes = ModeKinds();

    VideoTitles& titles = TheGame().GetVideoTitles();
    GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
    ASSERT_TRUE(titles.PlayDescription("band.ini"));
    EXPECT_EQ(ModeKinds(), menuModes + " 26");
    auto* window = static_cast<GameVideoWindow*>(windows.GetWindow(GW_GAMEVIDEOWINDOW));
    ASSERT_NE(window, nullptr);
    const auto* band = static_cast<const GUIVisual*>(window->GetRoot()->FindChild("pClipTextOutDown", true));
    ASSERT_NE(band, nullptr);
    // 640 x 272 shown 800 x 340, from y 130 down to 470.
    EXPECT_EQ(band->GetLeft(), 0);
    EXPECT_EQ(band->GetTop(), 470);

    titles.GetVideoSymbol()->GetClip()->SetTimeSource([] { return 0.5; });
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_TRUE(band->IsShown());
    EXPECT_NEAR(window->GetCountdown(), 5.0f, 0.1f) << "the title's own duration";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "video_window_lower_band_title"));

    Key(SDL_SCANCODE_ESCAPE, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Key(SDL_SCANCODE_ESCAPE, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(titles.GetVideoSymbol(), nullptr);
    EXPECT_EQ(ModeKinds(), menuModes);
    EXPECT_EQ(windows.GetWindow(GW_GAMEVIDEOWINDOW), nullptr);

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}
} // namespace
