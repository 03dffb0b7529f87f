// What the game's window lets the window system do: the smallest size it can be dragged to, and
// in full screen a window that stays as it is and a monitor that stays on.
#include "GameFixture.h"

#include "platform/Messages.h"
#include "platform/d3d9/Window.h"

#include <SDL.h>

#include <string>

namespace
{
// The one system command the full-screen test expects to be answered with 0, where size, move,
// maximise and monitor power get 1.
constexpr uintptr_t kMinimise = 0xF020;

class GameWindowRulesTest : public GameFixture
{
protected:
    // Writes the configuration before the run starts, so that InitApplication already opens the
    // window from it. The resolution string is width, height, colour depth and a last number that
    // is 1 for full screen and 0 for a window.
    void Start(const std::string& resolution)
    {
        PrepareFolder("[GRAPH]\nLogPixelFormats=0\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution " + resolution + "\n");
        StartRun();
        ASSERT_EQ(TheGame().InitApplication(""), 1);
    }

    SDL_Window* Window() { return Root::Find<Engine3D>()->GetWindow()->GetSDLWindow(); }
};

TEST_F(GameWindowRulesTest, AWindowIsLeftToTheWindowSystemAndCannotBeDraggedBelowTheMinimum)
{
    Start("640 480 32 0");
    // An answer of 0 means the game did not take the command, so the window system may act on it.
    for (const uintptr_t command :
         {Platform::SC_SIZE, Platform::SC_MOVE, Platform::SC_MAXIMIZE, Platform::SC_MONITORPOWER, kMinimise})
        EXPECT_EQ(Platform::DispatchMessageA(Platform::MSG{Platform::WM_SYSCOMMAND, command, 0}), 0)
            << command;
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(Window(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // SDL holds a requested size to the window's minimum, so asking for 100 by 100 gives 320 by
    // 200.
    SDL_SetWindowSize(Window(), 100, 100);
    SDL_GetWindowSize(Window(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
}

TEST_F(GameWindowRulesTest, AWindowMadeSmallerThanTheMinimumKeepsItsSize)
{
    Start("160 120 32 0");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Window(), &width, &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    // The usual minimum of 320 by 200 would force this window to grow, so here the minimum is the
    // window's own size, 160 by 120.
    SDL_GetWindowMinimumSize(Window(), &width, &height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
}

TEST_F(GameWindowRulesTest, InFullScreenTheWindowStaysAsItIsAndTheMonitorStaysOn)
{
    Start("640 480 32 1");
    // An answer of 1 means the game has dealt with the command itself and nothing more happens to
    // the window.
    for (const uintptr_t command :
         {Platform::SC_SIZE, Platform::SC_MOVE, Platform::SC_MAXIMIZE, Platform::SC_MONITORPOWER})
        EXPECT_EQ(Platform::DispatchMessageA(Platform::MSG{Platform::WM_SYSCOMMAND, command, 0}), 1)
            << command;
    // The system's own low bits do not change the command.
    EXPECT_EQ(Platform::DispatchMessageA(Platform::MSG{Platform::WM_SYSCOMMAND, Platform::SC_MOVE | 2, 0}),
              1);
    // Minimising is the exception: it is passed on even in full screen.
    EXPECT_EQ(Platform::DispatchMessageA(Platform::MSG{Platform::WM_SYSCOMMAND, kMinimise, 0}), 0);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}
} // namespace
