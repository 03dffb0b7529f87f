// The application with its window and render device: the frame drawn and shown, a lost
// device found and reset, a resize followed, and the console entries that reach the engine.
#include "GameFixture.h"

#include "core/Console.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "game/MainINI.h"
#include "game/World.h"
#include "platform/Messages.h"

#include <string>
#include <vector>

namespace
{
// These two must agree with the resolution that SetUp writes to default.cfg, since the tests
// compare the screen, the back buffer and the console values with them.
constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

class GameWindowTest : public GameFixture
{
protected:
    // Both configuration files are in place before StartRun, and the stepped clock is set before
    // InitApplication, so the whole start-up runs on it. Each test then begins with an open window
    // and a working device.
    void SetUp() override
    {
        // Without the menu's scripted background, which builds the sky again.
        PrepareFolder("[GRAPH]\nNeedWindowsMouses=1\nLogPixelFormats=0\n[GAME]\nShowMovieInMenu=0\n");
        WithoutIntroClips();
        m_folder.WriteFile("default.cfg", "gr_init_resolution 160 120 32 0\n");
        StartRun();
        UseSteppedClock();
        ASSERT_EQ(TheGame().InitApplication(""), 1);
    }

    Engine3D& Engine() { return *Root::Find<Engine3D>(); }
    // Goes through the engine's kernel on each call, so it may be used only while a kernel exists;
    // after the shutdown in the last test GetKernel returns null.
    IDirect3DDevice9& Device()
    {
        return *static_cast<D3D9_RenderKernel*>(Engine().GetKernel())->GetD3DDevice();
    }

    // The back buffer as 0xRRGGBB pixels, top row first.
    std::vector<uint32_t> Screenshot()
    {
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(Device().ReadBackBuffer(rgba, width, height));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        std::vector<uint32_t> pixels;
        // Four bytes make one pixel and the alpha byte is dropped: 0x12, 0x34, 0x56, 0xFF becomes
        // 0x123456. The bound on at + 3 keeps the last read inside the buffer.
        for (size_t at = 0; at + 3 < rgba.size(); at += 4)
            pixels.push_back(uint32_t(rgba[at]) << 16 | uint32_t(rgba[at + 1]) << 8 | rgba[at + 2]);
        return pixels;
    }

    Console& TheConsole() { return *Root::GetConsole(); }
};

TEST_F(GameWindowTest, TheWindowOpensWithTheDeviceAndTheInputKnowsTheScreen)
{
    ASSERT_NE(Engine().GetWindow(), nullptr);
    ASSERT_NE(Engine().GetKernel(), nullptr);
    EXPECT_EQ(Engine().GetScreenWidth(), kWidth);
    const InputScreen& screen = Root::GetInput()->GetScreen();
    EXPECT_FALSE(screen.fullscreen);
    EXPECT_EQ(screen.backBufferWidth, kWidth);
    EXPECT_EQ(screen.backBufferHeight, kHeight);
    // main.ini's GRAPH section reached the kernel: no pixel formats were listed.
    EXPECT_EQ(Entries().find("Supported Display modes"), std::string::npos) << Entries();
    EXPECT_NE(Entries().find("(INFO) COMPLETE 3D System INIT\n"), std::string::npos) << Entries();
}

TEST_F(GameWindowTest, EveryFrameShowsTheClearedScreen)
{
    TheGame().GetWorld()->InitSky(""); // the sky is not what this looks at
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(TheGame().UpdateGame(), 1);
    EXPECT_EQ(State(), kStateMainMenu);
    // Nor is the mouse cursor, which the menu shows over every frame.
    ASSERT_NE(Root::GetMouseControl()->GetCursor(), nullptr);
    // Hiding the cursor changes nothing already drawn, so one more frame has to run before the
    // screenshot.
    Root::GetMouseControl()->GetCursor()->Hide();
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    // Three frames from the loop and one after the cursor was hidden.
    EXPECT_EQ(Engine().GetFrameNumber(), 4);
    // Nothing of the menu is drawn yet: the whole frame is the frame's clear colour.
    const std::vector<uint32_t> pixels = Screenshot();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // Counting the pixels that are not black, instead of stopping at the first, lets a failure
    // report how much of the frame was drawn on.
    size_t other = 0;
    for (const uint32_t pixel : pixels)
        other += pixel != 0 ? 1 : 0;
    EXPECT_EQ(other, 0u);
}

TEST_F(GameWindowTest, ALostDeviceIsRetriedEveryFrameUntilItCanBeReset)
{
    TheGame().GetWorld()->InitSky(""); // no sky: the frame is the clear colour
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    // The argument tells whether the device can be reset: false keeps it lost, true further down
    // lets the next frame recover it.
    Device().SimulateDeviceLost(false);
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    ASSERT_TRUE(Engine().IsDeviceLost()) << "the present found the loss";
    // Taken after the frame that met the loss, so the checks below count only what happens while
    // the device is lost.
    const int32_t frames = Engine().GetFrameNumber();

    // While it cannot be reset, a frame only waits and counts the failure.
    for (int32_t i = 1; i <= 2; ++i)
    {
        ASSERT_EQ(TheGame().UpdateGame(), 1);
        EXPECT_EQ(g_LostDeviceRetries, i);
        EXPECT_EQ(Engine().GetFrameNumber(), frames);
    }
    // A single frame now does all of the recovery: it resets the device, sets the retry count back
    // to 0 and draws, which moves the frame number on by one.
    Device().SimulateDeviceLost(true);
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    EXPECT_EQ(g_LostDeviceRetries, 0);
    EXPECT_EQ(Engine().GetFrameNumber(), frames + 1);
    EXPECT_FALSE(Engine().IsDeviceLost());
    EXPECT_NE(Entries().find("(INFO) Game::UpdateGame: handle Lost device ok\n"), std::string::npos)
        << Entries();
    const std::vector<uint32_t> pixels = Screenshot();
    ASSERT_FALSE(pixels.empty());
    // With 160 by 120 pixels this is index 9600, the first pixel of row 60; black shows that the
    // reset device clears its back buffer again.
    EXPECT_EQ(pixels[pixels.size() / 2], 0u);
}

TEST_F(GameWindowTest, TooManyFailedResetsEndTheProgram)
{
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    Device().SimulateDeviceLost(false);
    ASSERT_EQ(TheGame().UpdateGame(), 1);
    // Setting the counter directly spares the test a hundred failing frames. The next failed retry
    // then makes UpdateGame return 0, which ends the program.
    g_LostDeviceRetries = 101;
    EXPECT_EQ(TheGame().UpdateGame(), 0);
    EXPECT_NE(Entries().find("(ERROR) Game: cannot reset render device\n"), std::string::npos) << Entries();
    // The counter is a global that outlives this test, so it is put back for whatever runs next in
    // the same process.
    g_LostDeviceRetries = 0;
}

TEST_F(GameWindowTest, TheWindowsSizeAndActivationFollowItsMessages)
{
    struct Step
    {
        uint32_t message;
        uintptr_t wParam;
        int32_t active;
        bool resized;
    };
    // The steps build on each other: deactivating and minimising each clear the active flag, and
    // the step after each sets it again. Only the restore is expected to start a resize.
    const Step steps[] = {
        {Platform::WM_ACTIVATE, Platform::WA_INACTIVE, 0, false},
        {Platform::WM_ACTIVATE, Platform::WA_CLICKACTIVE, 1, false},
        {Platform::WM_SIZE, Platform::SIZE_MINIMIZED, 0, false},
        {Platform::WM_SIZE, Platform::SIZE_RESTORED, 1, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.message);
        // Remembers where the log ends, so the search below sees only what this step's message
        // wrote.
        const size_t before = Entries().size();
        Platform::DispatchMessageA(Platform::MSG{step.message, step.wParam, 0});
        EXPECT_EQ(g_WindowActive, step.active);
        // The flag is held to 0 only for the step that resizes.
        EXPECT_EQ(g_SizeMoveInProgress, step.resized ? 0 : g_SizeMoveInProgress);
        const bool logged = Entries().find("(INFO) Engine3D: handle possible change window size\n", before) !=
                            std::string::npos;
        EXPECT_EQ(logged, step.resized) << Entries();
    }
    EXPECT_NE(Engine().GetKernel(), nullptr) << "the device followed the restore";
    EXPECT_EQ(TheGame().UpdateGame(), 1);

    // Once the window is closing, a resize is no longer followed.
    g_WindowClosing = 1;
    // The earlier restore logged the same words, so the search has to begin after them.
    const size_t before = Entries().size();
    Platform::DispatchMessageA(Platform::MSG{Platform::WM_SIZE, Platform::SIZE_RESTORED, 0});
    EXPECT_EQ(Entries().find("change window size", before), std::string::npos);
}

TEST_F(GameWindowTest, TheConsoleReachesTheEngineTheScreenLogAndTheTextures)
{
    // The first command sets the value outright, while the toggle flips whatever is there: 1, then
    // 0, then 1 again.
    TheConsole().Execute("gr_showfps 1", 0, 1);
    EXPECT_EQ(Engine().GetShowFrameRate(), 1);
    TheConsole().Execute("gr_togglefps", 0, 1);
    EXPECT_EQ(Engine().GetShowFrameRate(), 0);
    TheConsole().Execute("gr_togglefps", 0, 1);
    EXPECT_EQ(Engine().GetShowFrameRate(), 1);

    // One command has to reach two places, the texture manager in use and the settings object.
    TheConsole().Execute("texture_detail 2", 0, 1);
    EXPECT_EQ(Root::GetTextureManager()->GetDetailLevel(), 2);
    EXPECT_EQ(Root::GetMainINI()->m_textureDetail, 2);

    ScreenLog& screenLog = *Root::GetScreenLog();
    // A line is added first so that there is something to clear; the callback counts the lines
    // drawn, and none may be left.
    screenLog.AddLine("shown", 0xffffffff);
    TheConsole().Execute("__clear_slog", 0, 1);
    int32_t drawn = 0;
    screenLog.Draw([&drawn](int32_t, int32_t, const char*, uint32_t) { ++drawn; });
    EXPECT_EQ(drawn, 0);

    // The corrected resolution takes the device's size once it exists.
    TheConsole().Execute("gr_init_resolution 0 0 24 0", 0, 1);
    // Reading the variable back shows the corrected values, not the typed ones: 0 0 24 becomes 160
    // 120 32.
    IndexedList<ConsoleArg> values;
    ASSERT_TRUE(TheConsole().GetVariableValues("gr_init_resolution", values));
    ASSERT_EQ(values.GetCount(), 4);
    EXPECT_EQ(values.GetItem(0)->GetInt(), kWidth);
    EXPECT_EQ(values.GetItem(1)->GetInt(), kHeight);
    EXPECT_EQ(values.GetItem(2)->GetInt(), 32);
}

TEST_F(GameWindowTest, TheResolutionTakesOnlyPositiveSizesThatFitAnInt)
{
    // The order of the cases matters. The second expects 640 by 480 because the first stored it,
    // and 99999999999 is beyond the 2147483647 an int32_t can hold. In the last two, one negative
    // side replaces both sides with the device's.
    const struct
    {
        const char* line;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"gr_init_resolution 640 480 32 0", 640, 480},
        // Refused by the conversion: the values stay.
        {"gr_init_resolution 99999999999 480 32 0", 640, 480},
        // Not positive: the device's size.
        {"gr_init_resolution -640 480 32 0", kWidth, kHeight},
        {"gr_init_resolution 640 -1 32 0", kWidth, kHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        TheConsole().Execute(c.line, 0, 1);
        IndexedList<ConsoleArg> values;
        ASSERT_TRUE(TheConsole().GetVariableValues("gr_init_resolution", values));
        EXPECT_EQ(values.GetItem(0)->GetInt(), c.width);
        EXPECT_EQ(values.GetItem(1)->GetInt(), c.height);
    }
}

TEST_F(GameWindowTest, ShutDownReleasesTheDeviceBeforeTheWindow)
{
    // The close message is queued before the loop starts, so MainLoop finds it, shuts down and
    // returns.
    Platform::PostMessageA(Platform::WM_CLOSE, 0, 0);
    TheGame().MainLoop();
    // The engine object is still there after the loop, which is why it can be asked: its kernel is
    // gone but its window is not.
    EXPECT_EQ(Engine().GetKernel(), nullptr);
    EXPECT_NE(Engine().GetWindow(), nullptr) << "the window goes with the engine itself";
    EXPECT_EQ(State(), kStateNone);
    ExpectInOrder(Entries(), {"(INFO) STARTED 3D System RELEASE\n", "(INFO) COMPLETE 3D System RELEASE\n"});
}
} // namespace
