// The GUI's modal message box: a window loaded from "Info.scr" per box, sized
// to its text, with one button (a notice) or two (a question); the game pauses
// while it shows and its buttons answer through the result callback.
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "game/Game.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/InterfaceMode.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>

namespace
{
// ShowMessageBox loads a fresh window, pushes the modal mode, sizes the panel from the measured
// text, then takes the focus and the pause. A button press leads back through MessageBoxButton to
// CloseMessageBox, which ends the pause, restores the saved focus and hides the window; hiding it
// runs PopModalMode. The list of pausing boxes ties each pushed pause to one pop, whichever way a
// box is closed. The result callback is called from the button handler alone, so boxes closed by
// CloseMessageBoxes give no answer.
constexpr const char* kInfoScr = "DATA\\GUI\\Info.scr";
constexpr const char* kInfoDef = "DATA\\GUI\\ingamemenu.def";
// The names built in ShowMessageBox must begin with this text, or CloseMessageBoxes will not find
// the boxes.
constexpr const char* kMessageBoxPrefix = "MESSAGE_BOX_WND_";
constexpr int32_t kNoticeButtonAlign = ALH_CENTER | ALV_BOTTOM | ALY_RELATIVE;
constexpr int32_t kMinimumWidth = 200;

String LocalisedText(const char* text)
{
    // Without a localization manager the text is shown as given, even when it is a key.
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    return localization != nullptr ? localization->GetString(String(text)) : String(text);
}

// The one callback of both buttons: the box closes, then its result callback
// hears the button's value.
void MessageBoxButton(void*, GUIVisual* component)
{
    if (component == nullptr || component->GetClassId() != kClassGUIButton)
        return;
    auto* button = static_cast<GUIButton*>(component);
    // Expects the button directly in a panel and the panel directly in the window; any other
    // nesting makes the press do nothing.
    GUIComponent* panel = button->GetParent();
    GUIComponent* window = panel != nullptr ? panel->GetParent() : nullptr;
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (window == nullptr || !window->IsKindOf(kClassGUIWindow) || gui == nullptr)
        return;
    auto* box = static_cast<GUIWindow*>(window);
    box->SetVisible(0);
    const GUIResultCallback result = box->GetResultCallback();
    gui->CloseMessageBox(box);
    // Called last, when the pause and the focus are already given back, so the callback can open
    // another box. The button is still valid here because a closed window is deleted by a later
    // Update or Draw, not by HideWindow.
    if (result != nullptr)
        result(button->GetOwner(), button->GetValue());
}

// The on-hide callback of a box: the modal mode it pushed goes when it is on top.
void PopModalMode(void*, GUIVisual*)
{
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetModes().PopIfTop(kModeModalWindow);
}

// Sets a button up for the box: shown, with its value, key, hint, pictures and
// their colours.
void SetUpButton(GUIButton& button, int32_t value, int32_t key, const char* hint, const char* pictures)
{
    button.SetVisible(1);
    button.SetValue(value);
    button.SetKeyCode(key);
    button.SetHint(String(hint));
    GUIButton::PictureSelection states;
    states.normal = states.highlight = states.pressed = states.disabled = true;
    button.SetTextures(pictures, states);
    GUIButton::PictureSelection all = states;
    all.checked = all.image = true;
    // White goes to every picture first, and the two calls below then replace it for the normal
    // and disabled states. In the other order white would overwrite both. Without the standard
    // colours the normal picture stays white.
    button.SetTextureColor(Color(1.0f, 1.0f, 1.0f, 1.0f), all);
    GUIButton::PictureSelection normal;
    normal.normal = true;
    if (g_StandartColors != nullptr)
        button.SetTextureColor(g_StandartColors->GetColor("ButtonNormal"), normal);
    GUIButton::PictureSelection disabled;
    disabled.disabled = true;
    button.SetTextureColor(Color(0.5f, 0.5f, 0.5f, 1.0f), disabled);
}

// True when the component still lies in a window of the list.
bool StillExists(const GUIApplication& gui, const GUIComponent* component)
{
    if (component == nullptr)
        return false;
    const GUIComponent* top = component;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    for (auto it = gui.GetWindows().Begin(); it != gui.GetWindows().End(); ++it)
    {
        if (*it == top)
            return true;
    }
    return false;
}
} // namespace

int32_t GUIApplication::ShowMessageBox(const char* title, const char* text, int32_t kind,
                                       GUIResultCallback callback, void* owner)
{
    // Counted even when the box fails, so a number is not used twice. With the title "Save" the
    // third call makes "MESSAGE_BOX_WND_Save_3", and two boxes with the same title can be open
    // together.
    ++m_messageBoxCount;
    if (m_textureManager == nullptr || !m_textureManager->ReadTextureFile(kInfoDef))
    {
        LogError("ReadTextureFile ERROR\n");
        return 0;
    }
    // A time of 0 removes the splash at once instead of fading it.
    SetSplashTime(0.0f);
    String name;
    name.Format("MESSAGE_BOX_WND_%s_%d", title != nullptr ? title : "", m_messageBoxCount);
    // A closed window no longer answers to its name, so the name is free for the load below.
    if (GUIWindow* old = FindWindow(name.c_str()))
        HideWindow(old, 1);
    if (!LoadWindow(kInfoScr, nullptr, "Info", name.c_str()))
        return 0;
    GUIWindow* window = FindWindow(name.c_str());
    auto* panel = dynamic_cast<GUIPanel*>(window->FindChild("pInfo", true));
    auto* label = panel != nullptr ? dynamic_cast<GUIText*>(panel->FindChild("lbText", true)) : nullptr;
    auto* first = panel != nullptr ? dynamic_cast<GUIButton*>(panel->FindChild("bt1", true)) : nullptr;
    auto* second = panel != nullptr ? dynamic_cast<GUIButton*>(panel->FindChild("bt2", true)) : nullptr;
    // Checked before the mode, the on-hide callback and the pause are set up, so closing the
    // window is all there is to undo.
    if (panel == nullptr || label == nullptr || first == nullptr || second == nullptr)
    {
        LogError("GUIApplication::ShowMessageBox: '%s' lacks pInfo, lbText, bt1 or "
                 "bt2\n",
                 kInfoScr);
        HideWindow(window, 1);
        return 0;
    }
    // While it shows, the modal window mode passes input to the GUI alone.
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetModes().Push(kModeModalWindow);
    // Set once the mode has been pushed, so that each later hide pops what this box pushed.
    window->SetOnHide(&PopModalMode);
    window->BringToFront();
    window->SetOwner(owner);
    // Must be read before SetFocus below makes the box itself the focus.
    window->SetSavedFocus(m_focus);

    GUIText* caption = panel->GetCaption();
    caption->SetCaption(LocalisedText(title != nullptr ? title : ""));
    caption->UpdateText(true);
    const int32_t titleWidth = caption->GetLineWidth(0) + 120;
    window->SetResultCallback(callback);

    // Wrapping is off for the first measurement, which gives the full length of the text and
    // decides whether it has to wrap.
    label->SetWordWrap(false);
    label->SetCaption(LocalisedText(text != nullptr ? text : ""));
    label->UpdateText(true);
    // A text 300 wide and a title 50 wide give 320, 170 and 200, so the panel is 320 wide.
    int32_t width = std::max({label->GetTextWidth() + 20, titleWidth, kMinimumWidth});
    const int32_t screenWidth = GUIScreenWidth();
    // On a screen 1024 wide, a text of 950 asks for 970, and 970 + 60 reaches 1024. The label then
    // becomes 944 wide and the panel 964.
    if (width + 60 >= screenWidth)
    {
        label->SetWidth(screenWidth - 80);
        label->SetWordWrap(true);
        // The lines measured without wrapping are thrown away and the caption is broken again at
        // the new label width.
        label->ClearLines();
        label->AddParagraph(label->GetCaption());
        width = screenWidth - 60;
    }
    panel->SetWidth(width);
    // Read after any wrapping, since the extra lines make the text taller.
    panel->SetHeight(label->GetTextHeight() + 120);

    // Set for every kind, so with a kind other than 1 or 2 the buttons keep the description's look
    // and values but still close the box.
    first->GetCallbacks().click = &MessageBoxButton;
    second->GetCallbacks().click = &MessageBoxButton;
    // The second button is not touched for a notice and stays as the description loaded it.
    if (kind == 1)
    {
        SetUpButton(*first, 1, Platform::DIK_RETURN, "#UI_CloseHint", "ButOK");
        first->SetAlignFlags(kNoticeButtonAlign);
        first->SetLeft(0);
    }
    else if (kind == 2)
    {
        SetUpButton(*first, 1, Platform::DIK_RETURN, "#UI_YesHint", "ButOk");
        first->SetLeft(40);
        SetUpButton(*second, 2, Platform::DIK_ESCAPE, "#UI_NoHint", "ButCancel");
    }

    SetFocus(window);
    ShowWindow(window);
    if (Game* game = Root::Find<Game>())
    {
        // The pause and the list entry are made together. Without a game there is neither, and
        // closing the box then pops nothing.
        game->PushPause(1);
        m_pausingBoxes.push_back(window);
    }
    return 1;
}

void GUIApplication::EndMessageBoxPause(const GUIWindow* window)
{
    const auto held = std::find(m_pausingBoxes.begin(), m_pausingBoxes.end(), window);
    if (held == m_pausingBoxes.end())
        return;
    // The entry goes first and goes even without a game, so a second call for the same box finds
    // nothing and cannot pop another box's pause.
    m_pausingBoxes.erase(held);
    if (Game* game = Root::Find<Game>())
        game->PopPause();
}

void GUIApplication::CloseMessageBox(GUIWindow* window)
{
    if (window == nullptr)
        return;
    EndMessageBoxPause(window);
    // The saved focus may have gone with its window meanwhile.
    if (GUIVisual* saved = window->GetSavedFocus(); saved != nullptr && StillExists(*this, saved))
        SetFocus(saved);
    // Closing marks the window for deletion by the next Update or Draw, so callers may still use
    // it until then.
    HideWindow(window, 1);
}

void GUIApplication::CloseMessageBoxes()
{
    // Collected first because closing a box gives the focus back, which brings a component to the
    // front and can reorder the window list during the walk.
    std::vector<GUIWindow*> boxes;
    for (auto it = m_windows.Begin(); it != m_windows.End(); ++it)
    {
        if ((*it)->GetName().Find(kMessageBoxPrefix) >= 0)
            boxes.push_back(*it);
    }
    for (GUIWindow* box : boxes)
        CloseMessageBox(box);
}
