#pragma once
// The screen of a running mission, over the 3D view: the time-speed buttons with
// their hint, the order buttons, the camera-mode picture with its menu, the
// message log's buttons, the tutorial's next step and the screen log of system
// messages, with three dynamic components: the player's pilots, the bar of the
// flights the player's group sees and the message log. It runs the game while it
// is shown and holds no interface mode of its own.

#include "core/String.h"
#include "core/UniqID.h"
#include "interface/ComponentMessages.h"
#include "interface/GameWindow.h"

#include <cstdint>
#include <memory>

class FlightBar;
class GUIPanel;
class GUIPopupMenu;
class GUIScreenLog;
class GUIText;
class MessageLog;
class PilotPanel;

// The one way the pilot panel's own listener and items, its buttons, the game interface and the
// battle mode reach the pilot panel.
class PilotPanelProvider : public WindowInterface
{
public:
    // Null before the battle screen is loaded and between levels.
    virtual PilotPanel* GetPilotPanel() = 0;
};

class GameWindow2 final : public GameWindow
{
public:
    GameWindow2();
    // Deletes the flight bar, the pilot panel and the message log, then runs Done.
    ~GameWindow2() override;

    // The battle screen behind a GUI callback's owner: Load makes the window, as a GameWindow,
    // the owner of its whole GUI.
    static GameWindow2* FromOwner(void* owner);

    // The components' ticks, the screen's hint on the first tick, and at every sixth tick the
    // time button of the game's speed pressed.
    int32_t Tick(float dt) override;
    void Done() override;
    // Makes the level's pilot panel and flight bar when missing and starts them; false when either
    // cannot start.
    bool OnLevelStart() override;
    // The level's pilot panel and flight bar go; the message log stays.
    void OnLevelReleased() override;
    // Drops every nested pause: the game runs at its saved speed while the screen is shown.
    bool Show() override;
    // Gives back no pause: the game's pause count stays as it was.
    void Hide(bool done) override;
    void PushMode() override {}
    void PopMode() override {}
    bool Load() override;
    // The line in the screen log and, marked up, in the player's message history; nothing
    // without the screen log.
    void AddScreenLogLine(const char* text, float time) override;

    WindowInterface* InterfaceQuery1() override { return &m_battleScreen; }
    PilotPanelProvider* InterfaceQuery15() override { return &m_pilotPanelProvider; }
    ButtonChecker* InterfaceQuery17() override { return m_buttonChecker.get(); }
    FlightBar* GetFlightBar() const { return m_flightBar; }
    MessageLog* GetMessageLog() const { return m_messageLog; }

    // The hint line of the game's speed (0 to 3); another speed leaves it as it is.
    void ShowTimeSpeed(int32_t speed);
    // The picture of camera modes 1 to 5 and, for any mode, the mode's caption.
    void ShowCameraMode(const int32_t* mode);
    // Presses the time button of that name and releases the other three.
    void CheckTimeSpeedButton(const String& name);
    // Closes the camera menu when it is shown, else opens it under the camera picture.
    void ToggleCameraMenu();
    // The tutorial's next step: the level's script says whether the button stays.
    void NextTutorialStep();

    // The radio messages and the history, through the message log; nothing without it.
    void ShowMessage(const char* key, float time);
    void ShowPilotMessage(const UniqID& pilot, const char* key, float time, const String& endFunction);
    void StopRadioMessage();
    // Forgets the shown message without running its end function.
    void ClearRadioMessage();
    // The shown message's end function will not run.
    void ClearFuncMessage();
    void OpenLog();
    void CloseLog();
    void ToggleLog();

private:
    class PilotPanelAccess final : public PilotPanelProvider
    {
    public:
        explicit PilotPanelAccess(GameWindow2& window) : m_window(window) {}
        PilotPanel* GetPilotPanel() override { return m_window.m_pilotPanel; }

    private:
        GameWindow2& m_window;
    };

    // Finds the GUI window of the screen, loading it with its pictures when the GUI has none.
    GUIWindow* FindOrLoadRoot();
    void BindComponents();
    // The component made (owned through the component list) when there is none, and started on
    // the screen; false when it cannot start.
    template <class Component> bool StartComponent(Component*& component);
    // The pilot panel, the flight bar and the message log, in this order.
    bool MakeComponents();

    WindowInterface m_battleScreen;
    PilotPanelAccess m_pilotPanelProvider{*this};
    PilotPanel* m_pilotPanel = nullptr;
    FlightBar* m_flightBar = nullptr;
    MessageLog* m_messageLog = nullptr;
    std::unique_ptr<ButtonChecker> m_buttonChecker;
    GUIText* m_timeView = nullptr;
    GUIPanel* m_cameraImage = nullptr;
    GUIPopupMenu* m_cameraMenu = nullptr;
    GUIScreenLog* m_screenLog = nullptr;
    uint8_t m_tickCounter = 0;
};
