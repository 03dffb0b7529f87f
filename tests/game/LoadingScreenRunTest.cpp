// The loading screen and the loading bar in the game started on the demo data:
// the captions with the level's names, the star-system labels placed from the
// level's ".spl" file and scaled to the back buffer, and the bar's steps drawn at
// once by Redraw.
#include "MenuRunFixture.h"

#include "game/World.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "screens/LoadingScreen.h"
#include "screens/LoadingWindow.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <string>

namespace
{
class LoadingScreenRunTest : public MenuRunFixture
{
protected:
    // Into the main menu at that size, then the loading screen opened over it as a loading state
    // opens it, for the level.
    LoadingScreen& OpenFor(int width, int height, const char* level)
    {
        m_folder.WriteFile("default.cfg", "gr_init_resolution " + std::to_string(width) + " " +
                                              std::to_string(height) +
                                              " 32 0\ng_current_profile \"Tester\"\n");
        EXPECT_EQ(TheGame().InitApplication(""), 1);
        TheGame().GetWorld()->InitSky("");
        Frames(3);
        GameWindow* window = Root::GetGameInterface()->GetWindows().OpenWindow(GW_LOADINGSCREEN, false);
        EXPECT_NE(window, nullptr);
        auto& screen = *static_cast<LoadingScreen*>(window);
        screen.SetMission(level);
        screen.Refresh();
        return screen;
    }
    static GUIText& Label(const LoadingScreen& screen, const char* name)
    {
        return *static_cast<GUIText*>(screen.GetRoot()->FindChild(name, true));
    }
    static std::string Caption(const LoadingScreen& screen, const char* name)
    {
        return Label(screen, name).GetCaption().c_str();
    }
    // Where the label stands and what it says, as "x,y name", or "hidden".
    static std::string Place(const LoadingScreen& screen, int n)
    {
        const GUIText& label = Label(screen, ("system" + std::to_string(n)).c_str());
        if (!label.IsVisible())
            return "hidden";
        return std::to_string(label.GetLeft()) + "," + std::to_string(label.GetTop()) + " " +
               label.GetCaption().c_str();
    }
    static float BarWidth(const LoadingWindow& bar)
    {
        float width = 0.0f;
        float height = 0.0f;
        bar.GetBar().GetSize(0, width, height);
        return width;
    }
};

TEST_F(LoadingScreenRunTest, TheCaptionsNameTheLevelTheMapShowsItsSystemsAndTheBarDrawsAtOnce)
{
    LoadingScreen& screen = OpenFor(800, 600, "level_0_01");
    EXPECT_EQ(Root::GetGameInterface()->GetWindows().GetTopKind(), GW_LOADINGSCREEN);
    EXPECT_EQ(ModeKinds(), "2 3 6 17");
    EXPECT_EQ(Caption(screen, "pMissionName"), "Mission : First flight");
    EXPECT_EQ(Caption(screen, "pSectorCaption"), "Sector Training grounds");
    screen.Refresh();
    EXPECT_EQ(Caption(screen, "pMissionName"), "Mission : First flight") << "refreshed, not appended twice";
    // 512, 384 and 700, 300 of the 1024 x 768 map; the second ends its text there.
    EXPECT_EQ(Place(screen, 1), "400,300 Vega");
    const GUIText& altair = Label(screen, "system2");
    EXPECT_EQ(Place(screen, 2), std::to_string(546 - altair.GetLineWidth(0)) + ",234 Altair");
    EXPECT_EQ(Place(screen, 3), "hidden");
    screen.SetCaptionVisible(false);
    EXPECT_FALSE(Label(screen, "pLoadingCaption").IsVisible());
    screen.SetCaptionVisible(true);
    EXPECT_TRUE(Label(screen, "pMissionName").IsVisible());

    // The screen's first frame lays it out; then the level's bar, half full, drawn by Redraw without
    // a frame of the game; its user deletes it before the layers go.
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    {
        LoadingWindow bar(2);
        bar.SetProgress(0.5f);
        bar.Redraw();
        EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "loading_screen_half_bar"));
    }

    DeleteRoot();
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
}

// With a 1280 x 1024 back buffer the map scales by 1.25 and 1.333; the bar keeps its own 800 x 600
// units; what the files leave out takes the defaults.
TEST_F(LoadingScreenRunTest, TheMapScalesToTheBackBufferAndMissingFilesLeaveTheDefaults)
{
    m_folder.WriteFile("DATA/GUI/Splash/every.spl", "[SystemInformation]\nsystems_count=7\n"
                                                    "[system6]\nname=Far\nx=100\ny=60\n");
    m_folder.WriteFile("DATA/GUI/Splash/none.spl", "[SystemInformation]\nsystems_count=0\n");
    LoadingScreen& screen = OpenFor(1280, 1024, "level_0_01");
    EXPECT_EQ(Place(screen, 1), "640,512 Vega");
    const GUIText& altair = Label(screen, "system2");
    EXPECT_EQ(Place(screen, 2), std::to_string(875 - altair.GetLineWidth(0)) + ",400 Altair");

    // Every label is placed and named; the count decides which show.
    screen.BuildSystemsMapping("every");
    EXPECT_EQ(Place(screen, 1), "0,0 ");
    EXPECT_EQ(Place(screen, 6), "125,80 Far");
    screen.BuildSystemsMapping("none");
    for (int n = 1; n <= LoadingScreen::kSystemCount; ++n)
        EXPECT_EQ(Place(screen, n), "hidden");
    // Without its file the map stays as it was, and a name with "%" is appended as it is.
    screen.SetMission("50%");
    screen.Refresh();
    EXPECT_EQ(Place(screen, 1), "hidden");
    EXPECT_EQ(Caption(screen, "pMissionName"), "Mission : Not found string: #M_50%_NAME");
    EXPECT_NE(
        Entries().find("(ERROR) LoadingScreen::BuildSystemsMapping - file DATA\\GUI\\Splash\\50%.spl is "
                       "not opened or exist\n"),
        std::string::npos)
        << Entries();

    const struct
    {
        int index;
        float progress;
        float width;
    } kSteps[] = {
        {2, -0.5f, 0.0f},
        {2, 0.5f, 234.375f},
        {2, 1.7f, 468.75f},
        // No section of that index: the whole 800 x 600 screen.
        {7, 1.0f, 800.0f},
    };
    for (const auto& step : kSteps)
    {
        LoadingWindow bar(step.index);
        EXPECT_EQ(BarWidth(bar), 0.0f) << "a new bar is empty";
        bar.SetProgress(step.progress);
        EXPECT_FLOAT_EQ(BarWidth(bar), step.width) << step.index << " at " << step.progress;
    }
    LoadingWindow fallback(7);
    float x = 0.0f;
    float y = 0.0f;
    fallback.GetBar().GetPosition(0, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(fallback.GetBar().GetCornerColor(0, 0), 0xFFFFFFFFu);
}
} // namespace
