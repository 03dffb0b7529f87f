#pragma once
// The game interface: the one object through which the player acts on the
// running game. It owns the stack of interface modes and the stack of game
// windows; the game updates it every tick (the modes take the input, the key map
// runs the bound keys, the top window ticks) and every frame, and tells it when a
// level starts and ends. It keeps the interface's console settings.
//
// It owns the battle camera's modes, the ship selection, the object under the
// cursor and the on-screen markers of the ships in view.

#include "core/GameObjectRef.h"
#include "core/String.h"
#include "core/UniqID.h"
#include "interface/CameraModeController.h"
#include "interface/GameWindowManager.h"
#include "interface/HoverTracker.h"
#include "interface/InterfaceModeStack.h"
#include "interface/ShipSelection.h"

#include <cstdint>
#include <vector>

class Camera;
class GameObject;
class GameWindow2;
class ShipFlight;
class StreamIn;
class StreamOut;
template <class T> class IndexedList;

class GameInterface
{
public:
    // Reads the marker diameters of "DATA\AI\AI.ini" (0 without them); no modes, no windows.
    GameInterface();
    // Releases what Release has not.
    ~GameInterface();
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    // Registers the interface's named actions and console variables; true.
    bool InitActions();
    // Unregisters the console variables, deletes the modes, closes the windows and lets go of
    // the level.
    void Release();
    // Once per game tick with the real step: the mouse, the modes' input, the bound keys, and
    // the top window's tick. Nothing while the input is inactive or frozen.
    void UpdateTick(float realStep);
    // Once per frame after rendering: the modes' frame pass.
    void UpdateFrame();
    // A level starts: the open windows learn of it; true.
    bool OnLevelStart(bool clearSelection);
    // Lets go of everything that refers to the level's objects: the markers, the hovered object,
    // the camera's targets, the windows' and modes' hold on the level, the selection.
    void ClearLevel();
    // While frozen (a level is being left) UpdateTick does nothing.
    void FreezeInput() { m_inputFrozen = 1; }
    void UnfreezeInput() { m_inputFrozen = 0; }
    bool IsInputFrozen() const { return m_inputFrozen != 0; }

    // Show or hide the game windows' GUI and the mouse cursor; nothing when already so.
    void ShowInterface();
    void HideInterface();
    bool IsInterfaceShown() const { return m_interfaceShown != 0; }
    // While set, carcasses may show their hover labels and selection frames. Setting it again
    // makes the marked ships' frames anew at their next marker update; the hover label goes.
    bool GetShowObjectOverlays() const { return m_objectOverlays != 0; }
    void SetShowObjectOverlays(bool show);
    // Marks the ships in view of the active selector that look small enough, fading the marker
    // out between the two visible diameters; the ships marked before and no longer are unmarked.
    void UpdateObjectMarkers();
    // The objects that carry a marker now (dead ones included until the next update).
    const std::vector<GameObjectRef>& GetMarkedObjects() const { return m_marked; }

    // A script's text line and a pilot's radio message: in the game video window while it is
    // open, else on the battle screen while that is open.
    void ShowMessage(const String& text, float time);
    void ShowPilotMessage(const UniqID& pilot, const String& textKey, float time, const String& endFunction);
    // A line of the battle screen's message log while that window is open; callers pass -1 for
    // the log's own time.
    void AddScreenLogLine(const String& text, float time);
    // The game's new speed and the camera's new mode, shown on the battle screen while it is open.
    void ShowTimeSpeed(int32_t speed);
    void ShowCameraMode(const int32_t* mode);
    // Offers the hint box with the key's text once per user profile; nothing without a current
    // profile, with hints switched off, or when the box cannot open.
    void ShowHint(const String& key);

    // The camera the interface projects with: the active selector's, else the camera manager's.
    Camera* GetCamera() const;
    // The camera turns to the object (the list's objects) and follows it, blending 0.8 when
    // smooth; false for null, an object out of play or an empty list.
    bool FocusCameraOn(GameObject* object, bool smooth);
    bool FocusCameraOnList(const IndexedList<GameObject>& objects, bool smooth);
    // FocusCameraOnList with the flight's ships; false for no flight.
    bool FocusCameraOnFlight(ShipFlight* flight, bool smooth);
    // The move orders' points under the viewport point (-1..1, y up) through the interface's
    // camera (interface/MousePoints.h).
    Vector3 GetMousePlanePoint(float x, float y, float height, float maxDistance) const;
    Vector3 GetMouseHeightPoint(float x, float y, const Vector3& point, float maxDistance) const;
    // Turns the camera by dx x 0.01 around the vertical and dy x 0.01 up or down ("invert_mouse"
    // turns dy round).
    void RotateCamera(float dx, float dy);
    // Moves the camera towards its target (a positive amount) or away by 0.02 x the wheel
    // sensitivity of the distance to the target (50 without a target).
    void ZoomCamera(float amount);

    // The selection helpers: each takes the flight of a ship; other objects are ignored.
    void ClearSelection() { m_selection.Clear(); }
    // Clears the selection and adds the ship's flight.
    void SelectObject(GameObject* object);
    void DeselectObject(GameObject* object);
    // Removes the ship's flight when selected, else adds it when it may be added.
    void ToggleObject(GameObject* object);
    // Clears the selection and adds the flight of every ship that may be added.
    void SelectObjects(const IndexedList<GameObject>& objects);
    // Clears the selection and adds every flight of the player's group.
    void SelectAllFlights();
    // While the battle screen is the top window, the flight its pilot panel shows with that
    // colour number: the camera turns to it when it is the only one selected, else it is added
    // (to a cleared selection unless add is set). True.
    bool SelectFlightByNumber(int32_t number, bool add);
    void ToggleObjects(const IndexedList<GameObject>& objects);
    // The selected flights' rings on or off.
    void SetSelectionShown(bool shown);

    // The filters of the objects picked for an order, in place. Keeps only the warships
    // (interceptors, big ships, corvettes) when there is one.
    static void KeepWarships(IndexedList<GameObject>& objects);
    // Leaves the selected ships out, then keeps the player's own ships when the list holds
    // nothing else; otherwise the enemies, else the neutrals, else the objects that are no ships.
    static void KeepAttackTargets(IndexedList<GameObject>& objects);
    // Keeps the unselected ships that are no stations: the player's own when there is one, else
    // the neutrals.
    static void KeepEscortTargets(IndexedList<GameObject>& objects);

    // The selection, then the tutorial level of the game.
    bool Save(StreamOut& out) const;
    bool Load(StreamIn& in);

    CameraModeController& GetCameraModes() { return m_cameraModes; }
    ShipSelection& GetSelection() { return m_selection; }
    HoverTracker& GetHover() { return m_hover; }
    InterfaceModeStack& GetModes() { return m_modes; }
    GameWindowManager& GetWindows() { return m_windows; }
    bool IsInitialised() const { return m_initialised != 0; }

    // The console settings the modes and the picking read.
    float GetSelectionRange() const { return m_selectionRange; }
    float GetFocusRange() const { return m_focusRange; }
    float GetAttackRange() const { return m_attackRange; }
    float GetMoveRangeH() const { return m_moveRangeH; }
    float GetMoveRangeV() const { return m_moveRangeV; }
    bool IsMouseScrolling() const { return m_mouseScrolling != 0; }
    // Between these apparent diameters (pixels) a ship's marker fades out.
    float GetMinVisibleDiameter() const { return m_minVisibleDiameter; }
    float GetMaxVisibleDiameter() const { return m_maxVisibleDiameter; }

private:
    friend struct InterfaceVariables;

    void RegisterVariables();
    // The open battle screen, or null.
    GameWindow2* GetBattleScreen() const;

    int32_t m_initialised = 0;
    CameraModeController m_cameraModes;
    ShipSelection m_selection;
    // The modes come before the windows, which push and pop their modes on them.
    InterfaceModeStack m_modes;
    GameWindowManager m_windows;
    int32_t m_interfaceShown = 1;
    HoverTracker m_hover{m_selection};
    int32_t m_inputFrozen = 0;
    float m_selectionRange = 0.0f;
    float m_focusRange = 0.0f;
    float m_attackRange = 0.0f;
    float m_moveRangeH = 0.0f;
    float m_moveRangeV = 0.0f;
    int32_t m_mouseScrolling = 0;
    std::vector<GameObjectRef> m_marked;
    // Kept between the ticks for the markers' update: the next marked list (empty between updates)
    // and the objects marked now, sorted.
    std::vector<GameObjectRef> m_nextMarked;
    std::vector<const GameObject*> m_markedNow;
    float m_minVisibleDiameter = 0.0f;
    float m_maxVisibleDiameter = 0.0f;
    int32_t m_objectOverlays = 1;
    bool m_variablesRegistered = false;
    // While a variable is registered without a stored value, it takes the current value.
    bool m_registeringUnset = false;
};

// The battle screen's named actions, registered when the GUI is set up.
void RegisterActions();

// The confirmations of the actions "A_QUIT" and "A_GAMEQUIT": a yes/no message box whose yes
// quits the program, or leaves the level.
void AskQuitGame();
void AskLeaveLevel();
