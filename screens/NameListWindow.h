#pragma once
// The part the profile and save windows share: a list of named panels above a
// name edit. In list mode a panel is highlighted and the edit shows its name
// without taking input; in new-name mode the edit takes a typed name. Enter
// accepts the edit's name, Delete asks to delete it, Tab switches the modes and
// the arrows move through the list.

#include "screens/ListWindow.h"

class GUIEdit;

class NameListWindow : public ListWindow
{
public:
    using ListWindow::ListWindow;

    void Done() override;

    // 1: the edit takes a new name and "pPanelEdit" shows it; 0: a panel is chosen.
    virtual void SetEditMode(int32_t flag);
    // Highlights the panel at the index and puts its name in the edit; outside the list nothing.
    void Select(int32_t index);
    // Ends list mode; the chosen panel keeps its picture, dimmed.
    void Unhighlight();

    // A panel clicked: list mode on it. Twice: also accepted.
    void OnPanelClick(GUIVisual* panel);
    void OnPanelDoubleClick(GUIVisual* panel);
    // The edit panel clicked: new-name mode.
    virtual void OnEditPanelClick();
    // What Enter and OK do with the edit's name, and Delete.
    virtual void OnSave() = 0;
    virtual void OnDelete() = 0;

    bool IsListMode() const { return m_listMode != 0; }
    String GetEditText() const;

protected:
    // Finds the edit and binds the panel and the edit panel; after LoadScreen.
    void BindEdit();
    // The keys of this tick, the first released acting alone.
    void ProcessListKeys();
    void SetEditText(const String& text);
    // A panel of the item of that name, its clicks bound to this window's list.
    GUIPanel* AddNamePanel(const char* screenFile, const String& panelName, const String& itemName);

    int32_t m_listMode = 0;

private:
    GUIEdit* m_edit = nullptr;
};
