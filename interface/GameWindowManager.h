#pragma once
// The stack of open game windows: index 0 at the bottom, the last window is the
// top. The manager creates windows by kind from a table of creators, owns them,
// opens, re-opens and closes them, and hides them all while the interface is
// hidden. Only the top window holds its interface mode; each shown window holds
// one level of the nested game pause.

#include "interface/GameWindow.h"

#include <functional>
#include <memory>
#include <vector>

class InterfaceModeStack;

class GameWindowManager
{
public:
    using Creator = std::function<std::unique_ptr<GameWindow>()>;

    // No windows; the windows push and pop their modes on that stack.
    explicit GameWindowManager(InterfaceModeStack& modes);
    ~GameWindowManager();
    GameWindowManager(const GameWindowManager&) = delete;
    GameWindowManager& operator=(const GameWindowManager&) = delete;

    // Replaces the creator of a kind in 1..27 (an empty one makes the kind create nothing).
    void SetCreator(int32_t kind, Creator creator);
    // A new window of that kind, OnCreated run and the manager set; null for a kind outside the
    // table or one whose class is not built.
    std::unique_ptr<GameWindow> CreateWindow(int32_t kind);

    // Opens a new window of that kind on top or, with reuse, the open one (closing those above
    // it); the top window, or null when nothing could be made or opened (a window that fails to
    // open is removed at once, and the one below is shown again).
    GameWindow* OpenWindow(int32_t kind, bool reuse);
    // Closes the top window and, unless noReopen, opens the one below again; false when empty.
    bool PopTop(bool noReopen);
    // With allAbove the windows above the top one of that kind close first; then a top window of
    // that kind closes. False when empty.
    bool CloseWindow(int32_t kind, int32_t allAbove);
    // Closes every window without opening any again.
    void CloseAll();

    // The first open window of that kind from the bottom, or null; its index, or -1.
    GameWindow* GetWindow(int32_t kind) const;
    int32_t IndexOf(int32_t kind) const;
    GameWindow* GetTop() const;
    // The top window's kind; 0 when none.
    int32_t GetTopKind() const;
    int32_t GetCount() const { return static_cast<int32_t>(m_windows.size()); }
    GameWindow* GetAt(int32_t index) const;

    // Shows again, or hides, the roots of the shown windows, and sets or clears the
    // interface-shown flag that later openings follow.
    void ShowAllRootWindows();
    void HideAllRootWindows();
    bool IsInterfaceShown() const { return m_interfaceShown != 0; }
    // Every open window from the bottom learns of the level's start or release.
    void NotifyLevelStart();
    void NotifyLevelReleased();
    // The open windows from the bottom up take the message as their own event; the first that
    // refuses it ends the broadcast with false.
    bool BroadcastEvent(GUIMessage* message);
    // The top window's Tick, when there is one.
    void TickTop(float realStep);

    InterfaceModeStack& GetModes() const { return m_modes; }

private:
    // Removes the window from the stack and deletes it, after the running Tick when it is the
    // window being ticked.
    void Remove(GameWindow* window);
    // Removes the top window whose Open failed, with its mode and pause, and gives the window
    // below back what the opening took from it.
    void DropUnopened(GameWindow* window);

    std::vector<std::unique_ptr<GameWindow>> m_windows;
    int32_t m_interfaceShown = 1;
    std::vector<Creator> m_creators;
    InterfaceModeStack& m_modes;
    GameWindow* m_ticking = nullptr;
    std::unique_ptr<GameWindow> m_closedWhileTicking;
};
