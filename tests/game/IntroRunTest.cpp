// The intro in the game started on the demo data: the clips of the intro list play
// one after another, each for its own length on its clip clock and with its titles
// in the video window's lower band; a clip that cannot be played is passed over;
// after the last one the start-up opens the main menu, the video's mode and window
// gone.
#include "MenuRunFixture.h"

#include "game/states/StateIntroVideos.h"
#include "game/video/VideoSymbol.h"
#include "game/video/VideoTitles.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "platform/video/VideoClip.h"
#include "screens/GameVideoWindow.h"

#include <filesystem>
#include <string>

namespace
{
class IntroRunTest : public MenuRunFixture
{
protected:
    // A description of the test clip with one title shown from its start.
    void WriteClip(const std::string& name, const char* clip, const char* title)
    {
        std::filesystem::copy_file(BuildFolder() / "test-clips" / clip,
                                   m_folder.Path() / "DATA" / "Video" / clip);
        m_folder.WriteFile("DATA/VideoDescription/" + name,
                           std::string("[Description]\nvideo=") + clip + "\ntitles=" + name + "\n");
        m_folder.WriteFile(
            "DATA/VideoDescription/Titles/" + name,
            std::string("[SystemInfo]\ntitles_count=1\n[Text1]\nstart_time=0\ndurration=5\ntext=") + title +
                "\n");
    }

    int32_t ClipIndex()
    {
        const auto* intro = dynamic_cast<StateIntroVideos*>(TheGame().GetStateManager().GetCurrentState());
        return intro != nullptr ? intro->GetClipIndex() : -1;
    }

    static GameVideoWindow* VideoWindow()
    {
        return static_cast<GameVideoWindow*>(
            Root::GetGameInterface()->GetWindows().GetWindow(GW_GAMEVIDEOWINDOW));
    }

    // The lower band's text while it shows; empty otherwise.
    static std::string LowerBand()
    {
        const GameVideoWindow* window = VideoWindow();
        GUIWindow* root = window != nullptr ? window->GetRoot() : nullptr;
        const auto* band = root != nullptr
                               ? dynamic_cast<const GUIVisual*>(root->FindChild("pClipTextOutDown", true))
                               : nullptr;
        const auto* text =
            root != nullptr ? dynamic_cast<const GUIText*>(root->FindChild("lbClipTextDown", true)) : nullptr;
        return band != nullptr && text != nullptr && band->IsShown() ? text->GetCaption().c_str() : "";
    }

    // Plays the current clip on the test's clock until the intro goes on; the ticks it took.
    int PlayCurrentClip(const std::string& title)
    {
        VideoSymbol* symbol = TheGame().GetVideoTitles().GetVideoSymbol();
        EXPECT_NE(symbol, nullptr);
        if (symbol == nullptr)
            return 0;
        // The test clips have no sound, so the picture follows this clock.
        symbol->GetClip()->SetTimeSource([this] { return m_now; });
        EXPECT_EQ(ModeKinds(), "26");
        const int32_t index = ClipIndex();
        int ticks = 0;
        while (ClipIndex() == index && State() == kStateIntroVideos && ticks < 100)
        {
            EXPECT_EQ(TheGame().UpdateGame(), 1);
            ++ticks;
            if (ticks == 1)
            {
                EXPECT_EQ(LowerBand(), title);
            }
        }
        return ticks;
    }
};

TEST_F(IntroRunTest, TheClipsPlayInTurnWithTheirTitlesAndTheMenuFollows)
{
    WriteClip("first.ini", "pattern.avi", "#VID_Demo1");
    WriteClip("last.ini", "pattern.ogv", "#VID_Demo2");
    m_folder.WriteFile("DATA/VideoDescription/intro_videos.ini",
                       "[main]\nclips_count=3\n[clip1]\nname=first.ini\n[clip2]\nname=missing.ini\n"
                       "[clip3]\nname=last.ini\n");
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    ASSERT_EQ(State(), kStateIntroVideos);

    // Each test clip lasts a second: 15 frames, or a stream without a frame count.
    const int first = PlayCurrentClip("Kestrane");
    EXPECT_GE(first, 28);
    EXPECT_LE(first, 32);
    // The missing description counts as a clip that has ended at once.
    EXPECT_EQ(ClipIndex(), 1);
    EXPECT_EQ(VideoWindow(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_EQ(ClipIndex(), 2);
    const int last = PlayCurrentClip("A demo of the video player");
    EXPECT_GE(last, 28);
    EXPECT_LE(last, 32);

    EXPECT_EQ(State(), kStateStartup);
    EXPECT_EQ(TheGame().GetVideoTitles().GetVideoSymbol(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(State(), kStateMainMenu);
    EXPECT_EQ(ModeKinds(), "2 3 6");
    EXPECT_EQ(VideoWindow(), nullptr);
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_GAMEMAINMENU2);

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}
} // namespace
