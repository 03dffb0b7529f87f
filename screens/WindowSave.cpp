/*
 * Saves and deletes by the text in the edit, not by the chosen panel's index. A name with no save
 * yet is written and the window closes at once; an existing one goes through a yes/no question,
 * and the close is then left to Tick. Deleting asks as well, then empties the edit and rebuilds
 * the list.
 */
#include "screens/WindowSave.h"

#include "game/Root.h"
#include "game/SaveManager.h"

namespace
{
constexpr const char* kSaveScreen = "DATA\\GUI\\WindowSave.scr";

// What the save answers is not shown: a refused or failed save leaves the old file as it was.
void SaveUnder(const String& name)
{
    if (SaveManager* saves = Root::GetSaveManager())
        saves->SaveGame(name);
}

bool SaveExists(const String& name)
{
    SaveManager* saves = Root::GetSaveManager();
    // Without a save manager no name counts as taken, so OnSave asks nothing, SaveUnder writes
    // nothing and the window still closes.
    return saves != nullptr && saves->IsSaveExists(name);
}
} // namespace

bool WindowSave::Load()
{
    if (!LoadScreen({"DATA\\GUI\\common.def", "DATA\\GUI\\InGameMenu.def", "DATA\\GUI\\system.def"},
                    kSaveScreen, "WindowSave"))
        return false;
    BindEdit();
    OnClick(Find<GUIVisual>("pButtonSave"), CallOwner<WindowSave, &WindowSave::OnSave>);
    OnClick(Find<GUIVisual>("pButtonDelete"), CallOwner<WindowSave, &WindowSave::OnDelete>);
    BindSaveWindowButtons();
    BuildList();
    return true;
}

bool WindowSave::Show()
{
    if (!ShowOrLog("WindowSave", "cannot load window save!!!"))
        return false;
    // A countdown left from an earlier showing would otherwise close the window soon after it
    // opens again.
    m_closePending = 0;
    return true;
}

void WindowSave::BuildList()
{
    m_selected = 0;
    m_listMode = 0;
    if (!ClearPanels(kSaveScreen))
        return;
    AddSavePanels(kSaveScreen, CallOwnerWith<NameListWindow, &NameListWindow::OnPanelClick>,
                  CallOwnerWith<NameListWindow, &NameListWindow::OnPanelDoubleClick>);
    SetEditMode(1);
}

int32_t WindowSave::Tick(float dt)
{
    const int32_t result = NameListWindow::Tick(dt);
    ProcessListKeys();
    // The old value is compared before the decrement: from 2, the first check sees 2 and leaves 1,
    // the second sees 1 and closes. The counter moves only while a close is pending.
    if (m_closePending && m_closeCountdown-- == 1)
    {
        m_closePending = 0;
        Close();
    }
    return result;
}

void WindowSave::OnSave()
{
    const String name = GetEditText();
    if (name.IsEmpty())
        return;
    if (SaveExists(name))
    {
        AskYesNo("#UI_SDialogOverwrite", OnYes<WindowSave, &WindowSave::OnOverwriteAnswer>, AsOwner());
        return;
    }
    SaveUnder(name);
    Close();
}

void WindowSave::OnOverwriteAnswer()
{
    SaveUnder(GetEditText());
    m_closePending = 1;
    m_closeCountdown = 2;
}

void WindowSave::OnDelete()
{
    if (SaveExists(GetEditText()))
        AskYesNo("#UI_LSDialogDelete", OnYes<WindowSave, &WindowSave::DeleteSelected>, AsOwner());
}

void WindowSave::DeleteSelected()
{
    SaveManager* saves = Root::GetSaveManager();
    if (saves == nullptr || !saves->IsSaveExists(GetEditText()))
        return;
    // The edit still holds the name here; clearing it first would lose which save to delete.
    saves->DeleteSave(GetEditText());
    Unhighlight();
    SetEditText(String());
    SetEditMode(1);
    BuildList();
}
