#pragma once
// The menu over the battle, base and new-game screens: resumes, opens the load
// window and the options, and returns to the main menu after a question. Its
// save item is never enabled: the game saves by itself.

#include "screens/MenuWindow.h"

class InGameMenu final : public MenuWindow
{
public:
    InGameMenu() : MenuWindow(GW_INGAMEMENU) {}

    bool Load() override;
    // The load item is enabled exactly when saved games exist.
    int32_t Refresh() override;
    void Done() override;
    // Raises WasShown.
    bool Show() override;
    bool IsExclusive() const override { return false; }
    // Outside a mission the load item is always enabled.
    void OnGameState(int32_t stateKind) override;

    // Asks whether to leave for the main menu.
    void AskReturnToMainMenu();
    // "exit_to_menu" when the answer is yes; the menu stays until the game state changes.
    static void OnReturnAnswer(void* owner, int32_t answer);

    // Raised each time the menu is shown; the base screen reads and clears it.
    static int32_t WasShown;

private:
    GUIMenu* m_menu = nullptr;
};
