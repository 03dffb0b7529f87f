#pragma once
// The game's window: a top-level window whose client area is exactly the size
// asked for, able to carry the OpenGL context of the Direct3D 9 stand-in.

#include <memory>
#include <string>

struct SDL_Window;

namespace Platform
{
class Window
{
public:
    // Opens a window of that client size (fullscreen at that size when asked) and shows it;
    // null when the video system or the window cannot be made, or when no display can be
    // reached and no driver without one was asked for by name (SDL_VIDEODRIVER). The reason
    // goes to whyNot when given, else to stderr.
    static std::unique_ptr<Window> Create(const char* className, const char* title, int clientWidth,
                                          int clientHeight, bool fullscreen, std::string* whyNot = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size of the drawable client area in pixels.
    void GetClientSize(int& width, int& height) const;
    // Resizes the client area (windowed only); false when SDL refuses.
    bool SetClientSize(int width, int height);
    // Switches to fullscreen at that size (the nearest mode the display offers) or back to a
    // window of that size (0 x 0: the size it has); false when SDL refuses.
    bool SetFullscreen(bool fullscreen, int width, int height);
    bool IsFullscreen() const;
    const std::string& GetClassName() const { return m_className; }
    SDL_Window* GetSDLWindow() const { return m_window; }

private:
    Window(SDL_Window* window, const char* className) : m_window(window), m_className(className) {}
    // The window procedure decides what the window system may do with the window, through
    // messages SDL does not have: they are asked when the window is made and when it changes
    // mode, and the answers become SDL's settings. WM_GETMINMAXINFO gives the smallest size;
    // a swallowed WM_SYSCOMMAND SC_SIZE, SC_MOVE or SC_MAXIMIZE keeps the window fixed, and a
    // swallowed SC_MONITORPOWER holds the screen saver off.
    void FollowWindowProc();
    SDL_Window* m_window;
    std::string m_className;
};
} // namespace Platform
