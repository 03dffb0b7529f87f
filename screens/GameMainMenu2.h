#pragma once
// The main menu: loads the newest save, starts a new game or the first tutorial
// level, opens the load window, the credits, the profile window, the options and
// the help; it shows the current profile's name and opens the profile window by
// itself when no profile exists.

#include "screens/MenuWindow.h"

class GameMainMenu2 final : public MenuWindow
{
public:
    GameMainMenu2() : MenuWindow(GW_GAMEMAINMENU2) {}

    bool Load() override;
    // The profile caption and which items can be used.
    int32_t Refresh() override;
    void Done() override;
    // The game is not paused while the main menu is up.
    bool Show() override;
    void Hide(bool done) override;
    // The main-menu state's modes are the menu's: they let the GUI hear the keys and the mouse and
    // the quit key ask its question, which a modal mode of its own above them would stop.
    void PushMode() override {}
    void PopMode() override {}

    // The items' actions.
    void LoadNewestSave();
    void StartNewGame();
    void StartTutorial();
    static void PlayHoverSound(void* owner, GUIVisual* item);

private:
    // Set until the window has opened the profile window by itself once.
    int32_t m_firstShow = 1;
    GUIMenu* m_menu = nullptr;
    GUIMenu* m_settings = nullptr;
    GUIText* m_user = nullptr;
};
