/*
 * Lists the player profiles and lets one be selected, created or deleted by the name in the edit.
 * Load binds the buttons and builds the list; OnSave selects a known name at once and asks before
 * creating a new one, and OnDelete asks before deleting. The answers come back later as callbacks,
 * which read the edit again. Selection goes through a console line rather than a direct call to
 * the profile manager.
 */
#include "screens/UserProfileWindow.h"

#include "core/Console.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfileManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"

namespace
{
constexpr const char* kProfileScreen = "DATA\\GUI\\UserProfileWindow.scr";

UserProfileManager* Profiles()
{
    const Game* game = Root::GetGame();
    return game != nullptr ? game->GetUserProfileManager() : nullptr;
}

// Sets "g_current_profile", whose setter selects the profile. A profile's name holds no '"' (no
// such profile can be made), so the name stays one quoted argument: an unknown name selects
// nothing and runs nothing else.
void RunProfileLine(const String& name)
{
    if (Console* console = Root::GetConsole())
        console->Execute(String("g_current_profile \"") + name + "\"", 1, 0);
}
} // namespace

bool UserProfileWindow::Load()
{
    if (!LoadScreen({"DATA\\GUI\\common.def", "DATA\\GUI\\InGameMenu.def", "DATA\\GUI\\system.def"},
                    kProfileScreen, "UserProfileWindow"))
        return false;
    // Must precede BuildList, which enables and fills the edit found here.
    BindEdit();
    m_buttonSave = Find<GUIVisual>("pButtonSave");
    OnClick(m_buttonSave, CallOwner<UserProfileWindow, &UserProfileWindow::OnSave>);
    OnClick(Find<GUIVisual>("pButtonDelete"), CallOwner<UserProfileWindow, &UserProfileWindow::OnDelete>);
    OnClick(Find<GUIVisual>("pButtonBack"), CloseOwner);
    BuildList();
    return true;
}

void UserProfileWindow::Done()
{
    m_buttonSave = nullptr;
    NameListWindow::Done();
}

void UserProfileWindow::BuildList()
{
    // The old index belongs to the panels about to be deleted.
    m_selected = 0;
    m_listMode = 0;
    if (!ClearPanels(kProfileScreen))
        return;
    int32_t current = -1;
    if (const UserProfileManager* profiles = Profiles())
    {
        for (int32_t i = 0; i < profiles->GetProfiles().GetCount(); ++i)
        {
            const UserProfile* profile = profiles->GetProfiles().GetItem(i);
            const String& name = profile->GetKey().GetString();
            // All panels get the same component name; a click is still matched to its entry, by
            // address.
            GUIPanel* panel = AddNamePanel(kProfileScreen, "pPanel01", name);
            if (panel == nullptr)
                continue;
            SetLabelText(panel->GetCaption(), name);
            // Taken from the panel count and not from i, since a profile whose panel failed has no
            // entry: if the first of three fails, the third has index 1.
            if (profile == profiles->GetCurrent())
                current = GetPanelCount() - 1;
        }
    }
    // With no current profile the window opens for typing a new name, and m_listMode stays 0.
    SetEditMode(current < 0 ? 1 : 0);
    if (current >= 0)
        Select(current);
}

void UserProfileWindow::SetEditMode(int32_t flag)
{
    NameListWindow::SetEditMode(flag);
    // Delete is offered only while a listed profile is chosen. The base class reaches this
    // override too, from its clicks and keys.
    SetEnabled(Find<GUIVisual>("pButtonDelete"), flag == 0);
}

void UserProfileWindow::OnEditPanelClick()
{
    NameListWindow::OnEditPanelClick();
    // The base has just dimmed the panel; here it loses its picture altogether.
    EndHighlight(m_selected);
}

int32_t UserProfileWindow::Tick(float dt)
{
    const int32_t result = NameListWindow::Tick(dt);
    ProcessListKeys();
    // A key may have closed the window.
    if (IsShown())
        SetEnabled(m_buttonSave, !GetEditText().IsEmpty());
    return result;
}

void UserProfileWindow::OnSave()
{
    const String name = GetEditText();
    const UserProfileManager* profiles = Profiles();
    if (profiles != nullptr && profiles->Find(name) != nullptr)
    {
        RunProfileLine(name);
        Close();
        return;
    }
    // The window stays open behind the question, so the edit still holds the name when the answer
    // arrives.
    AskYesNo("#UI_PRDialogCreateNew", OnYes<UserProfileWindow, &UserProfileWindow::OnCreateAnswer>,
             AsOwner());
}

void UserProfileWindow::OnCreateAnswer()
{
    // Creation reads the edit, so it must come before Close.
    CreateAndSelect();
    Close();
}

void UserProfileWindow::CreateAndSelect()
{
    UserProfileManager* profiles = Profiles();
    if (profiles != nullptr && profiles->CreateProfile(GetEditText()) != nullptr)
    {
        // Runs only after the profile exists, because an unknown name selects nothing.
        RunProfileLine(GetEditText());
        return;
    }
    // The box has neither callback nor owner, so it holds no pointer to this window, which
    // OnCreateAnswer closes next.
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->ShowMessageBox("#SYS_Profile", "#SYS_ProfileNotCreated", 1, nullptr, nullptr);
}

void UserProfileWindow::OnDelete()
{
    const UserProfileManager* profiles = Profiles();
    // Typed text that names no profile brings up no question.
    if (profiles != nullptr && profiles->Find(GetEditText()) != nullptr)
        AskYesNo("#UI_PRDialogDelete", OnYes<UserProfileWindow, &UserProfileWindow::DeleteSelected>,
                 AsOwner());
}

void UserProfileWindow::DeleteSelected()
{
    UserProfileManager* profiles = Profiles();
    // The name is read from the edit, so this must happen before the edit is emptied below.
    if (profiles != nullptr)
        profiles->DeleteProfile(GetEditText());
    Unhighlight();
    SetEditText(String());
    SetEditMode(1);
    // Applies only when no profile is current after the deletion; otherwise BuildList highlights
    // the one that still is.
    if (profiles != nullptr && profiles->GetCurrent() == nullptr)
        RunProfileLine(String());
    // Comes last, since it deletes the panels that Unhighlight still works on and picks the final
    // edit mode.
    BuildList();
}
