/*
 * Fills the window with one panel per save and turns clicks and keys into loading or deleting the
 * chosen one. The index m_selected ties this together: clicks and arrow keys set it through
 * Select, and both actions turn it into a save name with NameAt. Rebuilding the list clears it, so
 * a Select has to follow. Deleting waits for a yes, while loading starts at once.
 */
#include "screens/WindowLoad.h"

#include "game/Game.h"
#include "game/Root.h"
#include "game/SaveManager.h"

#include <algorithm>

namespace
{
constexpr const char* kLoadScreen = "DATA\\GUI\\WindowLoad.scr";
} // namespace

bool WindowLoad::Load()
{
    if (!LoadScreen({"DATA\\GUI\\common.def", "DATA\\GUI\\InGameMenu.def", "DATA\\GUI\\system.def"},
                    kLoadScreen, "WindowLoad"))
        return false;
    OnClick(Find<GUIVisual>("pButtonLoad"), CallOwner<WindowLoad, &WindowLoad::OnLoad>);
    OnClick(Find<GUIVisual>("pButtonDelete"), CallOwner<WindowLoad, &WindowLoad::OnDelete>);
    BindSaveWindowButtons();
    BuildList();
    // BuildList leaves m_selected at -1; with an empty list it stays so, and OnLoad then does
    // nothing.
    Select(0);
    return true;
}

void WindowLoad::BuildList()
{
    m_selected = -1;
    if (ClearPanels(kLoadScreen))
        AddSavePanels(kLoadScreen, CallOwnerWith<WindowLoad, &WindowLoad::OnPanelClick>,
                      CallOwnerWith<WindowLoad, &WindowLoad::OnPanelDoubleClick>);
}

void WindowLoad::Select(int32_t index)
{
    if (PanelAt(index) == nullptr)
        return;
    EndHighlight(m_selected);
    Highlight(index);
    m_selected = index;
}

void WindowLoad::Unhighlight()
{
    Dim(m_selected);
    m_selected = -1;
}

int32_t WindowLoad::Tick(float dt)
{
    const int32_t result = ListWindow::Tick(dt);
    switch (const ListKey key = ReleasedListKey())
    {
    case ListKey::Enter:
        OnLoad();
        break;
    case ListKey::Down:
    case ListKey::Up:
        if (m_selected >= 0)
            Select(StepIndex(m_selected, key));
        break;
    case ListKey::Delete:
        OnDelete();
        break;
    case ListKey::Tab:
    case ListKey::None:
        break;
    }
    return result;
}

void WindowLoad::OnPanelClick(GUIVisual* panel)
{
    Select(IndexOfPanel(panel));
}

void WindowLoad::OnPanelDoubleClick(GUIVisual* panel)
{
    OnPanelClick(panel);
    OnLoad();
}

void WindowLoad::OnLoad()
{
    SaveManager* saves = Root::GetSaveManager();
    if (m_selected < 0 || saves == nullptr)
        return;
    // The window stays open: the states that carry the load out close it.
    if (!saves->StartLoadGame(NameAt(m_selected)))
    {
        ShowLoadError();
        return;
    }
    if (Game* game = Root::GetGame())
        game->m_savedGameChosen = 1;
}

void WindowLoad::OnDelete()
{
    if (GetPanelCount() > 0)
        AskYesNo("#UI_LSDialogDelete", OnYes<WindowLoad, &WindowLoad::OnDeleteAnswer>, AsOwner());
}

void WindowLoad::OnDeleteAnswer()
{
    // Kept first, because DeleteSelected resets m_selected to -1.
    const int32_t remembered = m_selected;
    DeleteSelected();
    // Deleting index 4 of five leaves four panels, so clamp(4, 0, 3) chooses 3; deleting index 1
    // chooses 1 again. An empty list is kept out because its upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    if (GetPanelCount() > 0)
        Select(std::clamp(remembered, 0, GetPanelCount() - 1));
}

void WindowLoad::DeleteSelected()
{
    SaveManager* saves = Root::GetSaveManager();
    if (m_selected < 0 || saves == nullptr)
        return;
    // The name is looked up through m_selected, so this must come before Unhighlight.
    saves->DeleteSave(NameAt(m_selected));
    Unhighlight();
    BuildList();
}
