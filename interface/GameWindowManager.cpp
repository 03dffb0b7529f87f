/*
 * Keeps the open game windows as a stack whose last entry is the top, and makes new ones by kind
 * from a table of creators. When the top changes, the old one gives up its mode first and, if it
 * has to leave the screen, its pause; then the new top takes its mode and is opened.
 * m_interfaceShown outlasts these changes, so a window opened while the GUI is hidden gets its
 * root hidden again. Remove and TickTop share m_ticking, which keeps a window that closes during
 * its own tick alive until that tick returns.
 */
#include "interface/GameWindowManager.h"

#include "game/Game.h"
#include "game/Root.h"
#include "interface/battle/GameWindow2.h"
#include "screens/GameMainMenu2.h"
#include "screens/GameVideoWindow.h"
#include "screens/InGameMenu.h"
#include "screens/LoadingScreen.h"
#include "screens/UserProfileWindow.h"
#include "screens/WindowLoad.h"
#include "screens/WindowSave.h"

#include <algorithm>

namespace
{
int32_t CurrentStateKind()
{
    Game* game = Root::GetGame();
    return game != nullptr ? game->GetStateManager().GetCurrentStateID() : 0;
}
} // namespace

// The table has one slot more than there are kinds, 28 for 27, so a kind is its own index and slot
// 0 stays empty.
GameWindowManager::GameWindowManager(InterfaceModeStack& modes)
    : m_creators(kWindowKindCount + 1), m_modes(modes)
{
    // The other window classes join with their Parts; until then their kinds make nothing.
    m_creators[GW_INGAMEMENU] = [] { return std::make_unique<InGameMenu>(); };
    m_creators[GW_WINDOWSAVE] = [] { return std::make_unique<WindowSave>(); };
    m_creators[GW_WINDOWLOAD] = [] { return std::make_unique<WindowLoad>(); };
    m_creators[GW_USERPROFILEWINDOW] = [] { return std::make_unique<UserProfileWindow>(); };
    m_creators[GW_GAMEVIDEOWINDOW] = [] { return std::make_unique<GameVideoWindow>(); };
    m_creators[GW_GAMEWINDOW2] = [] { return std::make_unique<GameWindow2>(); };
    m_creators[GW_GAMEMAINMENU2] = [] { return std::make_unique<GameMainMenu2>(); };
    m_creators[GW_LOADINGSCREEN] = [] { return std::make_unique<LoadingScreen>(); };
}

// Closing takes the windows' modes off the mode stack, so that stack must outlive the manager;
// GameInterface declares it earlier, which destroys it later.
GameWindowManager::~GameWindowManager()
{
    CloseAll();
}

void GameWindowManager::SetCreator(int32_t kind, Creator creator)
{
    if (kind >= 1 && kind <= kWindowKindCount)
        m_creators[kind] = std::move(creator);
}

std::unique_ptr<GameWindow> GameWindowManager::CreateWindow(int32_t kind)
{
    if (kind < 1 || kind > kWindowKindCount || !m_creators[kind])
        return nullptr;
    std::unique_ptr<GameWindow> window = m_creators[kind]();
    if (!window)
        return nullptr;
    // The manager is not set yet, so Close, BroadcastEvent and the base mode calls do nothing from
    // within OnCreated.
    window->OnCreated();
    window->SetManager(this);
    return window;
}

GameWindow* GameWindowManager::OpenWindow(int32_t kind, bool reuse)
{
    GameWindow* existing = reuse ? GetWindow(kind) : nullptr;
    if (existing != nullptr)
    {
        // Each pop opens the window beneath, even one that goes in the next round: with A, B and C
        // open and A wanted, B is opened briefly before A.
        while (!m_windows.empty() && GetTop() != existing)
            PopTop(false);
        // The window was the shown top already, or the last pop has opened it again: a second
        // opening would put its mode on the stack twice and take a second pause.
        if (existing->IsShown())
        {
            existing->Refresh();
            existing->OnGameState(CurrentStateKind());
            if (!m_interfaceShown)
                HideAllRootWindows();
            return existing;
        }
    }
    else
    {
        std::unique_ptr<GameWindow> window = CreateWindow(kind);
        if (!window)
            return nullptr;
        if (GameWindow* top = GetTop())
        {
            top->PopMode();
            // Hiding gives back the old top's pause and marks it as not shown, which is how
            // DropUnopened knows to open it again. Under a window that is not exclusive it stays
            // shown and keeps its pause.
            if (window->IsExclusive())
                top->Hide(false);
        }
        m_windows.push_back(std::move(window));
    }
    GameWindow* top = GetTop();
    // The mode goes on before the window is opened, so a failed opening has to take it off again
    // in DropUnopened.
    top->PushMode();
    if (!top->Open(true))
    {
        DropUnopened(top);
        return nullptr;
    }
    top->OnGameState(CurrentStateKind());
    if (!m_interfaceShown)
        HideAllRootWindows();
    return top;
}

void GameWindowManager::DropUnopened(GameWindow* window)
{
    // A window whose screen did not load must hold neither the input nor a pause.
    window->PopMode();
    // Gives back a pause only if Show got as far as taking one; after a failed Load the window
    // holds none.
    window->Hide(false);
    Remove(window);
    GameWindow* below = GetTop();
    if (below == nullptr)
        return;
    // The window below gets back its mode, and its screen with the focus; when the opening hid
    // it, it is opened again and takes its pause anew.
    below->PushMode();
    if (below->IsShown())
        below->ShowRoot();
    else
        below->Open(false);
    if (!m_interfaceShown)
        HideAllRootWindows();
}

bool GameWindowManager::PopTop(bool noReopen)
{
    GameWindow* top = GetTop();
    if (top == nullptr)
        return false;
    top->PopMode();
    top->Hide(false);
    // Asked before Remove, which may destroy the window.
    const bool refresh = top->RefreshesBelowOnClose();
    Remove(top);
    GameWindow* below = GetTop();
    // With noReopen the window below gets neither its mode nor its screen back; that is left to
    // the caller.
    if (!noReopen && below != nullptr)
    {
        below->PushMode();
        below->Open(refresh);
        if (!m_interfaceShown)
            HideAllRootWindows();
    }
    return true;
}

// With allAbove set, windows are popped until the top is of this kind, and then that one too; if
// no such window is open, the whole stack is closed. Without it, only a top of this kind is
// closed. The result is false just for an empty stack, so true does not mean that something was
// closed.
bool GameWindowManager::CloseWindow(int32_t kind, int32_t allAbove)
{
    if (m_windows.empty())
        return false;
    if (allAbove != 0)
    {
        while (!m_windows.empty() && GetTopKind() != kind)
            PopTop(false);
    }
    if (!m_windows.empty() && GetTopKind() == kind)
        PopTop(false);
    return true;
}

void GameWindowManager::CloseAll()
{
    // PopTop is not used here, because it would open each window below only for it to be closed in
    // the next round.
    while (GameWindow* top = GetTop())
    {
        top->PopMode();
        top->Hide(false);
        Remove(top);
    }
}

void GameWindowManager::Remove(GameWindow* window)
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [window](const auto& open) { return open.get() == window; });
    if (found == m_windows.end())
        return;
    // Taken out of its slot first, so the window is destroyed, when this function ends, with the
    // list already free of it. The window being ticked is handed to m_closedWhileTicking instead,
    // as its Tick is still running.
    std::unique_ptr<GameWindow> removed = std::move(*found);
    m_windows.erase(found);
    if (removed.get() == m_ticking)
        m_closedWhileTicking = std::move(removed);
}

GameWindow* GameWindowManager::GetWindow(int32_t kind) const
{
    const int32_t index = IndexOf(kind);
    return index >= 0 ? m_windows[index].get() : nullptr;
}

// Searches from the bottom, so of two windows of one kind the lower is found, and OpenWindow with
// reuse pops down to that one. CloseWindow meets the upper one first.
int32_t GameWindowManager::IndexOf(int32_t kind) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (m_windows[i]->GetKind() == kind)
            return i;
    }
    return -1;
}

GameWindow* GameWindowManager::GetTop() const
{
    return m_windows.empty() ? nullptr : m_windows.back().get();
}

int32_t GameWindowManager::GetTopKind() const
{
    return m_windows.empty() ? 0 : m_windows.back()->GetKind();
}

GameWindow* GameWindowManager::GetAt(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_windows[index].get() : nullptr;
}

void GameWindowManager::ShowAllRootWindows()
{
    m_interfaceShown = 1;
    // Going from the bottom up leaves the focus with the highest shown window, since each ShowRoot
    // takes it; windows hidden under an exclusive one are skipped.
    for (int32_t i = 0; i < GetCount(); ++i)
        m_windows[i]->ShowRoot();
}

void GameWindowManager::HideAllRootWindows()
{
    // Also called when this is already 0, to hide the root an opening has just shown. The windows
    // keep their shown state, so ShowAllRootWindows can bring them back.
    m_interfaceShown = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        m_windows[i]->HideRoot();
}

void GameWindowManager::NotifyLevelStart()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        m_windows[i]->OnLevelStart();
}

void GameWindowManager::NotifyLevelReleased()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        m_windows[i]->OnLevelReleased();
}

bool GameWindowManager::BroadcastEvent(GUIMessage* message)
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        // A window that returns 0 ends the round, and those above it do not get the message.
        if (m_windows[i]->OwnEvent(message) == 0)
            return false;
    }
    return true;
}

void GameWindowManager::TickTop(float realStep)
{
    GameWindow* top = GetTop();
    if (top == nullptr)
        return;
    m_ticking = top;
    // The tick may close this very window; Remove then parks it, and the reset below destroys it
    // once no code of its own is running.
    top->Tick(realStep);
    m_ticking = nullptr;
    m_closedWhileTicking.reset();
}
