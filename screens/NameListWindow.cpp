/*
 * Switches between choosing a panel and typing a name, with m_listMode telling which is active.
 * Clicks and keys both end in Select, which enters list mode and copies the panel's name to the
 * edit, or in OnEditPanelClick, which leaves it. Either way the edit holds the name that the
 * derived window's OnSave and OnDelete work on.
 */
#include "screens/NameListWindow.h"

#include "gui/GUIEdit.h"
#include "gui/GUIPanel.h"

void NameListWindow::BindEdit()
{
    m_edit = Find<GUIEdit>("pEdit");
    OnClick(Find<GUIVisual>("pPanelEdit"), CallOwner<NameListWindow, &NameListWindow::OnEditPanelClick>);
}

void NameListWindow::Done()
{
    m_edit = nullptr;
    ListWindow::Done();
}

GUIPanel* NameListWindow::AddNamePanel(const char* screenFile, const String& panelName,
                                       const String& itemName)
{
    return AddPanel(screenFile, panelName, itemName,
                    CallOwnerWith<NameListWindow, &NameListWindow::OnPanelClick>,
                    CallOwnerWith<NameListWindow, &NameListWindow::OnPanelDoubleClick>);
}

// Changes only the input and the colour, not m_listMode; callers pair it with Select or
// Unhighlight.
void NameListWindow::SetEditMode(int32_t flag)
{
    SetEnabled(m_edit, flag == 1);
    if (flag == 1)
        SetPictureColor(Find<GUIVisual>("pPanelEdit"), 192, 224, 224);
    else
        SetPictureColor(Find<GUIVisual>("pPanelEdit"), 64, 128, 128);
}

void NameListWindow::Select(int32_t index)
{
    if (PanelAt(index) == nullptr)
        return;
    m_listMode = 1;
    // The old highlight ends before the new one starts. When the same index is selected again, the
    // reverse order would leave the panel without its picture.
    EndHighlight(m_selected);
    Highlight(index);
    m_selected = index;
    SetEditText(NameAt(index));
}

// m_selected is kept, so Tab can return to the same panel.
void NameListWindow::Unhighlight()
{
    if (!m_listMode)
        return;
    m_listMode = 0;
    Dim(m_selected);
}

void NameListWindow::OnPanelClick(GUIVisual* panel)
{
    SetEditMode(0);
    Select(IndexOfPanel(panel));
}

void NameListWindow::OnPanelDoubleClick(GUIVisual* panel)
{
    // The click comes first because it puts the panel's name in the edit for OnSave.
    OnPanelClick(panel);
    OnSave();
}

void NameListWindow::OnEditPanelClick()
{
    Unhighlight();
    SetEditMode(1);
}

String NameListWindow::GetEditText() const
{
    return m_edit != nullptr ? m_edit->GetCaption() : String();
}

void NameListWindow::SetEditText(const String& text)
{
    if (m_edit == nullptr)
        return;
    m_edit->SetCaption(text);
    m_edit->SyncText();
}

void NameListWindow::ProcessListKeys()
{
    switch (const ListKey key = ReleasedListKey())
    {
    case ListKey::Enter:
        OnSave();
        break;
    case ListKey::Down:
    case ListKey::Up:
        // Arrows do nothing while a name is typed. At either end of the list the same panel is
        // selected again.
        if (m_listMode)
            Select(StepIndex(m_selected, key));
        break;
    case ListKey::Tab:
        if (m_listMode)
            OnEditPanelClick();
        // Back to the list only when it has a panel: without one the edit would take no input
        // and nothing could be chosen.
        else if (PanelAt(m_selected) != nullptr)
        {
            SetEditMode(0);
            Select(m_selected);
        }
        break;
    case ListKey::Delete:
        OnDelete();
        break;
    case ListKey::None:
        break;
    }
}
