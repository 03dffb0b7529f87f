#pragma once
// The load window: lists the current profile's saved games, newest first, and
// loads or deletes the chosen one.

#include "screens/ListWindow.h"

class WindowLoad final : public ListWindow
{
public:
    WindowLoad() : ListWindow(GW_WINDOWLOAD) { m_selected = -1; }

    bool Load() override;
    bool Show() override { return ShowOrLog("WindowLoad", "cannot load window load!!!"); }
    int32_t Refresh() override { return 0; }
    bool IsExclusive() const override { return false; }
    // The keys, the first released acting alone.
    int32_t Tick(float dt) override;
    void OnGameState(int32_t) override { HideGoMenuButton(); }

    // One panel per save of the list; nothing selected.
    void BuildList();
    // Highlights the save at the index; an index outside the list does nothing.
    void Select(int32_t index);
    // The chosen panel dimmed, and nothing chosen.
    void Unhighlight();

    void OnPanelClick(GUIVisual* panel);
    void OnPanelDoubleClick(GUIVisual* panel);
    // Starts loading the chosen save; the game's states carry the load out.
    void OnLoad();
    // Asks to delete the chosen save.
    void OnDelete();

private:
    // The answer yes to deleting: the save deleted, the same place in the list chosen again.
    void OnDeleteAnswer();
    void DeleteSelected();
};
