/*
 * Brings a game window on and off the screen and takes a game pause while it is open. Open calls
 * Load while there is no root yet, and Show on every opening; Hide gives back one pause that Show
 * took and, with done, tears the window down through Done. HideRoot and ShowRoot only switch the
 * picture and the focus, leaving m_shown and the pause as they are. The input mode and the closing
 * go through the manager, so without one those calls do nothing.
 */
#include "interface/GameWindow.h"

#include "core/LocalizationManager.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/GameWindowManager.h"
#include "interface/InterfaceModeStack.h"

namespace
{
// True when the focus is the window or lies inside it.
bool HoldsFocus(const GUIApplication& gui, const GUIWindow* window)
{
    for (const GUIComponent* component = gui.GetFocus(); component != nullptr;
         component = component->GetParent())
    {
        if (component == window)
            return true;
    }
    return false;
}
} // namespace

String LocalisedText(const String& key)
{
    const LocalizationManager* texts = Root::GetLocalizationManager();
    return texts != nullptr ? texts->GetString(key) : key;
}

void GameWindow::Done()
{
    ComponentContainer::Done();
    m_root = nullptr;
    // The root is already forgotten here, so an override of OnLevelReleased must cope with a null
    // root.
    OnLevelReleased();
}

bool GameWindow::Show()
{
    if (Game* game = Root::GetGame())
    {
        game->PushPause(1);
        // Counted only when there was a game to pause, so that Hide never pops a level this window
        // did not push.
        ++m_pausesHeld;
    }
    const MouseControl* mouse = Root::Find<MouseControl>();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetScrollCursor(-1);
    return true;
}

void GameWindow::RetakeGivenBackPause()
{
    // m_pausesHeld is not raised, because it still counts the level that was given back. With 1
    // held, this push and the PopPause of the base Hide cancel out, and the count drops to 0.
    if (Game* game = Root::GetGame(); game != nullptr && m_pausesHeld > 0)
        game->PushPause(1);
}

void GameWindow::Hide(bool done)
{
    if (Game* game = Root::GetGame(); game != nullptr && m_pausesHeld > 0)
    {
        game->PopPause();
        --m_pausesHeld;
    }
    GUIApplication* gui = Root::GetGUIApplication();
    if (m_root != nullptr && gui != nullptr)
    {
        // Focus that lies in another window is left alone here; only a Hide with done clears it
        // whatever holds it.
        if (HoldsFocus(*gui, m_root))
            gui->SetFocus(nullptr);
        gui->HideWindow(m_root, done ? 1 : 0);
    }
    if (done)
    {
        // Must follow HideWindow, since Done forgets the root that call needs.
        Done();
        if (gui != nullptr)
            gui->SetFocus(nullptr);
    }
    m_shown = 0;
}

void GameWindow::HideRoot()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (m_root == nullptr || !m_shown || gui == nullptr)
        return;
    gui->HideWindow(m_root, 0);
    gui->SetFocus(nullptr);
}

void GameWindow::ShowRoot()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (m_root == nullptr || !m_shown || gui == nullptr)
        return;
    gui->ShowWindow(m_root);
    gui->SetFocus(m_root);
}

void GameWindow::PushMode()
{
    if (m_manager != nullptr)
        m_manager->GetModes().Push(kModeWindow);
}

void GameWindow::PopMode()
{
    if (m_manager != nullptr)
        m_manager->GetModes().PopIfTop(kModeWindow);
}

bool GameWindow::Open(bool refresh)
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (m_root != nullptr)
    {
        if (gui != nullptr)
        {
            gui->SetFocus(m_root);
            if (IsExclusive())
                gui->ShowWindowExclusive(m_root, 0);
            else
                gui->ShowWindow(m_root);
        }
        if (!Show())
            return false;
    }
    else
    {
        if (IsExclusive() && gui != nullptr)
            gui->HideAllWindows(0);
        if (!Load() || !Show())
            return false;
        // A window without a GUI of its own has nothing to show or refresh.
        if (m_root == nullptr)
            return true;
        if (gui != nullptr)
        {
            gui->SetFocus(m_root);
            gui->ShowWindow(m_root);
        }
    }
    if (refresh)
        Refresh();
    m_shown = 1;
    return true;
}

void GameWindow::Close()
{
    // This may destroy the window: at once, or after the tick when it is closed from its own Tick.
    // A caller must not use the window afterwards.
    if (m_manager != nullptr)
        m_manager->CloseWindow(m_kind, 1);
}

void GameWindow::CountDownHint(const char* key)
{
    if (m_hintCountdown <= 0)
        return;
    // The counter starts at 2: the first call brings it to 1 and offers the hint, the second
    // brings it to 0, and later calls return above. It also runs down without an interface, so a
    // missed hint is not offered again.
    if (--m_hintCountdown == 1)
        if (GameInterface* face = Root::GetGameInterface())
            face->ShowHint(key);
}

bool GameWindow::BroadcastEvent(GUIMessage* message)
{
    return m_manager != nullptr && m_manager->BroadcastEvent(message);
}
