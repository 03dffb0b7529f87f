#pragma once
// The modes that stand for a situation of the whole program: the GUI alone, the
// system keys, an input lock while loading or quitting, the console, the main
// menu, an open game window, a modal window and a GUI drag.

#include "interface/InterfaceMode.h"

// Feeds the GUI while its bit is free; lies at the bottom for the whole run.
class GuiMode final : public InterfaceMode
{
public:
    GuiMode() : InterfaceMode(kModeGui) {}
    int32_t GetPriority() const override { return 3; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// Lets the system keys fire while their bit is free.
class SystemKeysMode final : public InterfaceMode
{
public:
    SystemKeysMode() : InterfaceMode(kModeSystemKeys) {}
    int32_t GetPriority() const override { return 3; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// Nothing below it gets input.
class InputLockMode final : public InterfaceMode
{
public:
    InputLockMode() : InterfaceMode(kModeInputLock) {}
    int32_t GetPriority() const override { return 0; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// The open console takes the mouse and the keyboard; Shift+` closes it.
class ConsoleMode final : public InterfaceMode
{
public:
    ConsoleMode() : InterfaceMode(kModeConsole) {}
    int32_t GetPriority() const override { return 2; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// The main menu: the world gets no input and the modes below no frame pass.
class MainMenuMode final : public InterfaceMode
{
public:
    MainMenuMode() : InterfaceMode(kModeMainMenu) {}
    int32_t GetPriority() const override { return 3; }
    void HandleInput(float realStep, PassBits* bits) override;
    bool Update() override { return false; }
};

// A game window is the top window: the world gets no input, the GUI still does; "B" closes the
// base screen.
class WindowMode final : public InterfaceMode
{
public:
    WindowMode() : InterfaceMode(kModeWindow) {}
    int32_t GetPriority() const override { return 2; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// A modal window or message box: only the GUI gets input, and only through this mode.
class ModalWindowMode final : public InterfaceMode
{
public:
    ModalWindowMode() : InterfaceMode(kModeModalWindow) {}
    int32_t GetPriority() const override { return 2; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// A GUI drag and drop under way: only the GUI gets input until the drag ends.
class GuiDragMode final : public InterfaceMode
{
public:
    GuiDragMode() : InterfaceMode(kModeGuiDrag) {}
    int32_t GetPriority() const override { return 2; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// A video with titles plays in the game: the interface, the object overlays and the sounds go and
// the video window opens while it lies on the stack; Escape ends the video.
class VideoMode final : public InterfaceMode
{
public:
    VideoMode() : InterfaceMode(kModeVideo) {}
    ~VideoMode() override;
    void Init() override;
    int32_t GetPriority() const override { return 3; }
    void HandleInput(float realStep, PassBits* bits) override;
};
