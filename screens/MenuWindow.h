#pragma once
// The base of the menu and dialog windows between and around missions: each is
// read from its screen file with the texture lists it needs, owns the GUI window
// it finds or loads (the GUI keeps the window for the next window object of its
// kind), and holds the modal window mode while it is the top window. Beside it,
// the callbacks and helpers these windows share.

#include "core/String.h"
#include "gui/GUIVisual.h"
#include "interface/GameWindow.h"

#include <initializer_list>

class GUIButton;
class GUIMenu;
class GUIText;

class MenuWindow : public GameWindow
{
public:
    using GameWindow::GameWindow;

    // The modal window mode.
    void PushMode() override;
    void PopMode() override;

    // Opens a window of that kind over this one, as a new window.
    void OpenOver(int32_t kind) const;

protected:
    // Reads the texture lists, then takes the GUI's window of that name, loading it from the
    // screen file when the GUI has none, and makes this window its owner; false, after the
    // failure's log line, when a list or the screen cannot be read.
    bool LoadScreen(std::initializer_list<const char*> textureFiles, const char* screenFile,
                    const char* window);
    // The component of that name anywhere under the root, when it is of the class; else null.
    template <class Component> Component* Find(const char* name) const
    {
        return dynamic_cast<Component*>(FindComponent(name));
    }
    // The show of the base, or the failure's log line "[ERROR] <class>::Show - <reason>".
    bool ShowOrLog(const char* windowClass, const char* reason);
    // This window as the owner its callbacks and message boxes get back (see OwnerWindow).
    void* AsOwner() { return static_cast<MenuWindow*>(this); }

private:
    GUIComponent* FindComponent(const char* name) const;
};

// The window behind a callback's owner: the menu windows make themselves the owner of their GUI.
template <class Window> Window* OwnerWindow(void* owner)
{
    return static_cast<Window*>(static_cast<MenuWindow*>(owner));
}

// Click callbacks that run a member of the owner window, without and with the clicked component.
template <class Window, void (Window::*Action)()> void CallOwner(void* owner, GUIVisual*)
{
    (OwnerWindow<Window>(owner)->*Action)();
}
template <class Window, void (Window::*Action)(GUIVisual*)>
void CallOwnerWith(void* owner, GUIVisual* component)
{
    (OwnerWindow<Window>(owner)->*Action)(component);
}
// A message-box answer that runs a member of the owner window on "yes".
template <class Window, void (Window::*Action)()> void OnYes(void* owner, int32_t answer)
{
    if (answer == 1)
        (OwnerWindow<Window>(owner)->*Action)();
}
// A click that opens a window of that kind over the owner window.
template <int32_t Kind> void OpenOverOwner(void* owner, GUIVisual*)
{
    OwnerWindow<MenuWindow>(owner)->OpenOver(Kind);
}
// A click that closes the owner window.
void CloseOwner(void* owner, GUIVisual* component);

// Sets the visual's click handler when it exists.
void OnClick(GUIVisual* visual, GUIVisualCallback handler);
// Both inputs of the visual and its children, when it exists.
void SetEnabled(GUIVisual* visual, bool enabled);
// The menu's item at the index, or null.
GUIButton* MenuItem(const GUIMenu* menu, int32_t index);
// The text's caption, laid out again; nothing without the text.
void SetLabelText(GUIText* label, const String& text);
// A yes/no question under the caption of system text 1; the answer goes to the owner's callback.
void AskYesNo(const char* text, GUIResultCallback answer, void* owner);
// The box telling that a save could not be loaded, under the error caption (system text 3), with
// the top game window as its owner.
void ShowLoadError();
// Whether the key was released this tick.
bool KeyReleased(int32_t code);
