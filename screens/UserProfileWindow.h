#pragma once
// The profile window: lists the profiles, one panel each, above a name edit.
// Choosing a profile and OK selects it through "g_current_profile"; a new name
// and a confirmation create the profile and select it; the chosen profile can be
// deleted with its saves.

#include "screens/NameListWindow.h"

class UserProfileWindow final : public NameListWindow
{
public:
    UserProfileWindow() : NameListWindow(GW_USERPROFILEWINDOW) {}

    bool Load() override;
    void Done() override;
    bool Show() override { return ShowOrLog("UserProfileWindow", "cannot load user profile window!!!"); }
    int32_t Refresh() override { return 0; }
    bool IsExclusive() const override { return false; }
    // The keys, then OK is enabled exactly while the edit holds a name.
    int32_t Tick(float dt) override;

    // One panel per profile; list mode on the current profile, else new-name mode.
    void BuildList();
    // The delete button works only in list mode.
    void SetEditMode(int32_t flag) override;
    // The chosen panel also loses its highlight.
    void OnEditPanelClick() override;
    // Selects the profile of the edit's name, or asks to create it.
    void OnSave() override;
    // Asks to delete the profile of the edit's name.
    void OnDelete() override;

private:
    // The answer yes to creating: the profile made and selected (or the failure shown), then
    // the window closed.
    void OnCreateAnswer();
    void CreateAndSelect();
    void DeleteSelected();

    GUIVisual* m_buttonSave = nullptr;
};
