#pragma once
// A game window: a screen or dialog built from a ".scr" description, with its
// dynamic components and its rules for pausing the game, the interface mode it
// holds while it is the top window and its reaction to the level's life. The
// window manager creates them by kind, keeps them as a stack and owns them.

#include "interface/ComponentContainer.h"
#include "interface/ComponentMessages.h"

#include <cstdint>

class ButtonChecker;
class DialogView;
class GameWindowManager;
class GUIWindow;
class PilotPanelProvider;
class PilotReceiver;
class TabGroupAccess;

// The kinds of the game windows, the manager's factory key.
enum GameWindowKind : int32_t
{
    GW_INGAMEMENU = 1,
    GW_TESTWINDOW = 2,
    GW_HELPSCREEN = 3,
    GW_QUESTLOG = 4,
    GW_BASEWINDOW2 = 5,
    GW_TRADEMODULEWINDOW = 6,
    GW_DIALOGWINDOW = 7,
    GW_WINDOWSAVE = 8,
    GW_WINDOWLOAD = 9,
    GW_WINDOWNEWSMISSION = 10,
    GW_USERPROFILEWINDOW = 11,
    GW_GAMEVIDEOWINDOW = 12,
    GW_LEVELUP2 = 13,
    GW_OBJECTINFO = 14,
    GW_GAMEWINDOW2 = 15,
    GW_AFTERMATH = 16,
    GW_GAMEMAINMENU2 = 17,
    GW_CHARACTERSELECT = 18,
    GW_HINTBOX = 19,
    GW_WINDOWMISSION = 20,
    GW_WINDOWNEWS = 21,
    GW_OPTIONSWINDOW = 22,
    GW_CREDITSWINDOW = 23,
    GW_PERKINFO = 24,
    GW_LOADINGSCREEN = 25,
    GW_MOREPIRATESINFO = 26,
    GW_GAMELEVEL = 27,
    kWindowKindCount = 27,
};

class GameWindow : public ComponentContainer
{
public:
    explicit GameWindow(int32_t kind) : m_kind(kind) {}

    // Done of the components that want it, the root forgotten, then OnLevelReleased.
    void Done() override;

    // Once, from the factory, right after construction.
    virtual void OnCreated() {}
    // A level starts; true.
    virtual bool OnLevelStart() { return true; }
    // The level's interface is released, and at the end of Done.
    virtual void OnLevelReleased() {}
    // Takes one nested game pause and gives back the normal cursor; false on failure.
    virtual bool Show();
    // Gives back a pause it holds and hides the root (closing it with done, when Done runs too).
    virtual void Hide(bool done);
    // Hides the root of a shown window without closing it.
    virtual void HideRoot();
    // An exclusive window hides the windows under it.
    virtual bool IsExclusive() const { return true; }
    // Whether the window that becomes the top when this one closes refreshes.
    virtual bool RefreshesBelowOnClose() const { return true; }
    // The interface mode the window holds while it is the top: 17 for the base.
    virtual void PushMode();
    virtual void PopMode();
    // After each opening, the kind of the current game state.
    virtual void OnGameState(int32_t stateKind) { static_cast<void>(stateKind); }
    // Builds the root GUI window and the components; the base builds nothing and succeeds.
    virtual bool Load() { return true; }
    // A line of the window's message log for the time (0 or less: the log's own); only the
    // battle screen keeps one.
    virtual void AddScreenLogLine(const char* text, float time)
    {
        static_cast<void>(text);
        static_cast<void>(time);
    }

    // The interfaces the window embeds for its components and callers; null when it has none.
    virtual WindowInterface* InterfaceQuery1() { return nullptr; }
    virtual InventoryAccess* InterfaceQuery2() { return nullptr; }
    virtual HangarsAccess* InterfaceQuery3() { return nullptr; }
    virtual PilotsAccess* InterfaceQuery4() { return nullptr; }
    virtual EquipmentAccess* InterfaceQuery5() { return nullptr; }
    virtual WindowInterface* InterfaceQuery6() { return nullptr; }
    virtual DialogView* InterfaceQuery7() { return nullptr; }
    virtual ShopListAccess* InterfaceQuery8() { return nullptr; }
    virtual WindowInterface* InterfaceQuery9() { return nullptr; }
    virtual TradeCounterAccess* InterfaceQuery10() { return nullptr; }
    virtual TradeSessionAccess* InterfaceQuery11() { return nullptr; }
    virtual TabGroupAccess* InterfaceQuery12() { return nullptr; }
    virtual PilotReceiver* InterfaceQuery13() { return nullptr; }
    virtual ObjectViewAccess* InterfaceQuery14() { return nullptr; }
    virtual PilotPanelProvider* InterfaceQuery15() { return nullptr; }
    virtual MarketAccess* InterfaceQuery16() { return nullptr; }
    virtual ButtonChecker* InterfaceQuery17() { return nullptr; }

    // Shows the window when it becomes the top: loads it the first time, shows it, refreshes it
    // when asked; false when Load or Show fails.
    bool Open(bool refresh);
    // Closes the windows down to and including the top one of its kind.
    void Close();
    // Shows the root of a shown window again and gives it the focus.
    void ShowRoot();
    // Offers the message to the open windows through the manager; false without one.
    bool BroadcastEvent(GUIMessage* message);

    int32_t GetKind() const { return m_kind; }
    bool IsShown() const { return m_shown != 0; }
    GUIWindow* GetRoot() const { return m_root; }
    GameWindowManager* GetManager() const { return m_manager; }
    void SetManager(GameWindowManager* manager) { m_manager = manager; }

protected:
    // For a window that lets the game run while shown, from its Hide before the base Hide: its Show
    // gave back the pause level the base Show took, so that level is taken again for the base Hide
    // to give back; nothing when no pause is held.
    void RetakeGivenBackPause();
    // For a window with a hint, from its Tick: the hint is offered on the first tick, once per
    // window object.
    void CountDownHint(const char* key);

    // Set by Load; the GUI owns the window.
    GUIWindow* m_root = nullptr;

private:
    GameWindowManager* m_manager = nullptr;
    int32_t m_kind;
    int32_t m_shown = 0;
    // The pause levels its Show took and no Hide has given back yet: a window hidden under an
    // exclusive one holds none, so closing it later gives back nothing.
    int32_t m_pausesHeld = 0;
    int32_t m_hintCountdown = 2;
};

// The localised text of a key; the key itself without the localisation.
String LocalisedText(const String& key);
