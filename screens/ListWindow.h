#pragma once
// The part the profile, load and save windows share: a scroll panel of panels
// made from the screen's "pPanel01" section, one of which is highlighted, with
// the keys that work the list.

#include "screens/MenuWindow.h"

#include <vector>

class GUIPanel;

class ListWindow : public MenuWindow
{
public:
    using MenuWindow::MenuWindow;

    // Forgets the panels, which stay with the GUI's window.
    void Done() override;

    int32_t GetPanelCount() const { return static_cast<int32_t>(m_panels.size()); }
    // The panel at the index, or null.
    GUIPanel* PanelAt(int32_t index) const;
    int32_t GetSelected() const { return m_selected; }

protected:
    // The keys of the list windows, in the order a tick tests them.
    enum class ListKey
    {
        None,
        Enter,
        Down,
        Up,
        Tab,
        Delete,
    };
    // The first list key released this tick; only that one acts.
    static ListKey ReleasedListKey();
    // The index an arrow key moves to from the index, held to the list.
    int32_t StepIndex(int32_t index, ListKey key) const;

    // Removes every panel; false when the screen file is not in the GUI's cache, so no panel
    // can be made.
    bool ClearPanels(const char* screenFile);
    // A new panel under "pScrollPanel" from the section "pPanel01" of the cached screen file,
    // standing for the item of that name, with the click and double-click handlers; null when it
    // cannot be made.
    GUIPanel* AddPanel(const char* screenFile, const String& panelName, const String& itemName,
                       GUIVisualCallback click, GUIVisualCallback doubleClick);
    // The name of the item the panel at the index stands for; empty outside the list.
    String NameAt(int32_t index) const;
    // The save windows' list: one panel "pPanel_<index>" per save of the current profile, newest
    // first, with the save's name as hint and first text, its mission's localised system name and
    // its file time.
    void AddSavePanels(const char* screenFile, GUIVisualCallback click, GUIVisualCallback doubleClick);
    // The save windows' buttons: "pButtonBack" closes, "pButtonGoMenu" opens the in-game menu.
    void BindSaveWindowButtons();
    // The button back to the in-game menu is hidden whatever the state.
    void HideGoMenuButton();
    // The index of the panel in the list, or -1.
    int32_t IndexOfPanel(const GUIVisual* panel) const;
    // The panel at the index shows the highlight picture "edit_image".
    void Highlight(int32_t index);
    // The panel at the index loses its picture.
    void EndHighlight(int32_t index);
    // The panel at the index keeps its picture, coloured as one not chosen.
    void Dim(int32_t index);

    int32_t m_selected = 0;

private:
    struct Entry
    {
        // An item of "pScrollPanel", which deletes it.
        GUIPanel* panel;
        // The profile or save it stands for: the name the window acts on, whatever the panel shows.
        String name;
    };
    std::vector<Entry> m_panels;
};

// Colours the picture of the visual, when it has one, with opaque RGB values 0..255.
void SetPictureColor(GUIVisual* visual, int32_t red, int32_t green, int32_t blue);
