/*
 * Loads the GUI window behind a menu window object and routes its clicks and message-box answers
 * back to that object. LoadScreen sets m_root and makes the object the owner; the GUI hands that
 * owner to the callbacks, which cast it back and call a member. The free helpers accept a missing
 * component, so a window can bind and fill whatever its screen file provides without testing each
 * one.
 */
#include "screens/MenuWindow.h"

#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIMenu.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/GameWindowManager.h"
#include "interface/InterfaceModeStack.h"

void MenuWindow::PushMode()
{
    if (GetManager() != nullptr)
        GetManager()->GetModes().Push(kModeModalWindow);
}

void MenuWindow::PopMode()
{
    // Pops only when the modal mode is on top, so a mode pushed over it by someone else stays.
    if (GetManager() != nullptr)
        GetManager()->GetModes().PopIfTop(kModeModalWindow);
}

bool MenuWindow::LoadScreen(std::initializer_list<const char*> textureFiles, const char* screenFile,
                            const char* window)
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return false;
    // The lists are read on each call, even when the GUI still has the window. The first failure
    // ends the load with m_root unchanged, and a missing texture manager is logged as a failure of
    // the file at hand.
    for (const char* file : textureFiles)
    {
        GUITextureManager* textures = gui->GetTextureManager();
        if (textures == nullptr || !textures->ReadTextureFile(file))
        {
            LogError("ReadTextureFile ERROR: %s\n", file);
            return false;
        }
    }
    GUIWindow* root = gui->FindWindow(window);
    if (root == nullptr)
    {
        // The owner travels as void*, so it must start as a MenuWindow pointer: OwnerWindow casts
        // it back to that type before going down to the derived class.
        if (!gui->LoadWindow(screenFile, AsOwner(), window, ""))
        {
            LogError("LoadWindow ERROR: %s [%s]\n", screenFile, window);
            return false;
        }
        // LoadWindow tells only whether it worked, so the window itself is looked up by name
        // again.
        root = gui->FindWindow(window);
        if (root == nullptr)
            return false;
    }
    // A window kept from an earlier window object still names that one as its owner.
    root->SetOwner(AsOwner());
    m_root = root;
    return true;
}

GUIComponent* MenuWindow::FindComponent(const char* name) const
{
    return m_root != nullptr ? m_root->FindChild(name, true) : nullptr;
}

void MenuWindow::OpenOver(int32_t kind) const
{
    if (GetManager() != nullptr)
        GetManager()->OpenWindow(kind, false);
}

bool MenuWindow::ShowOrLog(const char* windowClass, const char* reason)
{
    if (GameWindow::Show())
        return true;
    Log("[ERROR] %s::Show - %s\n", windowClass, reason);
    return false;
}

void CloseOwner(void* owner, GUIVisual*)
{
    OwnerWindow<MenuWindow>(owner)->Close();
}

void OnClick(GUIVisual* visual, GUIVisualCallback handler)
{
    // Replaces the handler set before; a visual has one click handler.
    if (visual != nullptr)
        visual->GetCallbacks().click = handler;
}

void SetEnabled(GUIVisual* visual, bool enabled)
{
    if (visual != nullptr)
        visual->SetInputEnabled(enabled ? 1 : 0);
}

GUIButton* MenuItem(const GUIMenu* menu, int32_t index)
{
    // The index is checked first, so GetItem is called only with an index inside the menu.
    return menu != nullptr && index >= 0 && index < menu->GetItemCount() ? menu->GetItem(index) : nullptr;
}

void SetLabelText(GUIText* label, const String& text)
{
    if (label == nullptr)
        return;
    // The caption goes in before UpdateText, which lays out the text from it.
    label->SetCaption(text);
    label->UpdateText(false);
}

namespace
{
String MenuSystemText(int index)
{
    const LocalizationManager* texts = Root::GetLocalizationManager();
    return texts != nullptr ? texts->GetSystemString(index) : String();
}
} // namespace

// Without a GUI no question appears and the answer callback does not run, so the action it guards
// is not carried out.
void AskYesNo(const char* text, GUIResultCallback answer, void* owner)
{
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->ShowMessageBox(MenuSystemText(1).c_str(), text, 2, answer, owner);
}

void ShowLoadError()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return;
    GameInterface* face = Root::GetGameInterface();
    // One button and no callback: the box only informs, and nothing waits for its answer.
    gui->ShowMessageBox(MenuSystemText(3).c_str(), "#UI_LoadDialogError", 1, nullptr,
                        face != nullptr ? face->GetWindows().GetTop() : nullptr);
}

bool KeyReleased(int32_t code)
{
    const Input* input = Root::GetInput();
    // True only for the state of having just gone up, so a key held down does not repeat. Without
    // an input object no key counts as released.
    return input != nullptr && input->GetKeyState(code) == kKeyWentUp;
}
