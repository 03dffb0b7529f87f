#pragma once
// The save window: lists the current profile's saved games and saves the running
// game under a typed or chosen name, asking before it overwrites; saves can be
// deleted. No menu opens it: the game saves by itself.

#include "screens/NameListWindow.h"

class WindowSave final : public NameListWindow
{
public:
    WindowSave() : NameListWindow(GW_WINDOWSAVE) {}

    bool Load() override;
    bool Show() override;
    int32_t Refresh() override { return 0; }
    bool IsExclusive() const override { return false; }
    // The keys, then the close two ticks after an overwrite.
    int32_t Tick(float dt) override;
    void OnGameState(int32_t) override { HideGoMenuButton(); }

    // One panel per save; new-name mode.
    void BuildList();
    // Saves under the edit's name, asking first when that save exists.
    void OnSave() override;
    // Asks to delete the save of the edit's name.
    void OnDelete() override;

private:
    // The answer yes to overwriting: saved, and the window closes two ticks later.
    void OnOverwriteAnswer();
    void DeleteSelected();

    int32_t m_closePending = 0;
    int32_t m_closeCountdown = 0;
};
