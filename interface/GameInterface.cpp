/*
 * Runs the player's side of the game: a tick passes input to the modes and the key map, refreshes
 * the ship markers and then ticks the top window. InitActions registers button callbacks and
 * console variables; Release unregisters the variables and drops the modes, windows, selection and
 * level references. Selection calls turn a ship into its flight, focus calls hand targets to the
 * camera modes, and the Keep functions narrow object lists by kind and allegiance. Services looked
 * up through Root are tested for null before use.
 */
#include "interface/GameInterface.h"

#include "core/Console.h"
#include "core/INIFile.h"
#include "core/LocalizationManager.h"
#include "core/Stream.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "gui/GUIApplication.h"
#include "interface/HullKinds.h"
#include "interface/MousePoints.h"
#include "interface/ObjSelector.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/PilotPanel.h"
#include "screens/GameVideoWindow.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/BigCarcass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr const char* kAIParametersFile = "DATA\\AI\\AI.ini";
constexpr const char* kGlobalSection = "Global parameters";
constexpr float kMinSensitivity = 0.01f;
constexpr float kMaxSensitivity = 10.0f;
// These replace a move range that is given as zero or less, unlike the other ranges, for which
// zero is a valid value.
constexpr float kDefaultMoveRangeH = 300.0f;
constexpr float kDefaultMoveRangeV = 150.0f;

// Actions whose effect is nothing: screens carry their names on buttons.
void NoAction(void*, GUIVisual*) {}

void ReturnAction(void*, GUIVisual*)
{
    GameInterface* face = Root::GetGameInterface();
    if (GameWindow* top = face != nullptr ? face->GetWindows().GetTop() : nullptr)
        top->Close();
}

// The recall of the player's flights into the mothership's hangar joins with the player.
// Every flight of the player's but the mothership's flies home; nothing without a mothership.
void GoToHangarAllAction(void*, GUIVisual*)
{
    if (GamePlayer* player = FindGamePlayer())
        player->RecallAllShips();
}

// A yes/no message box under the caption of system string 2; the answer goes to the callback.
void AskQuestion(const char* text, GUIResultCallback onAnswer)
{
    // Without a GUI the question is dropped and the callback is not called, so the caller must not
    // count on an answer.
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return;
    const LocalizationManager* localization = Root::GetLocalizationManager();
    const String caption = localization != nullptr ? localization->GetSystemString(2) : String();
    gui->ShowMessageBox(caption.c_str(), text, 2, onAnswer, nullptr);
}

void OnQuitAnswer(void*, int32_t answer)
{
    // Answer 1 alone leads to the console; any other answer leaves the pointer null and ends here.
    Console* console = answer == 1 ? Root::GetConsole() : nullptr;
    if (console != nullptr)
        console->Execute(String("quit"), 0, 1);
}

void OnLeaveLevelAnswer(void*, int32_t answer)
{
    // Leaving the level goes through a game state change, not through a console command as
    // quitting does.
    Game* game = answer == 1 ? Root::GetGame() : nullptr;
    if (game != nullptr)
        game->GetStateManager().SetState(kStateLeaveLevel);
}

void QuitAction(void*, GUIVisual*)
{
    AskQuitGame();
}

void LeaveLevelAction(void*, GUIVisual*)
{
    AskLeaveLevel();
}

void RegisterActionTable(const std::pair<const char*, GUIVisualCallback>* actions, size_t count)
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return;
    // The table holds the name first, but RegisterAction takes the callback first, hence second
    // before first.
    for (size_t i = 0; i < count; ++i)
        gui->RegisterAction(actions[i].second, actions[i].first);
}
} // namespace

// The interface's console variables: each applies a new value to the interface or the input.
struct InterfaceVariables
{
    struct Row
    {
        const char* name;
        int32_t kind;
        const char* argument;
        // The value the variable takes when it is registered without a stored one.
        float (*current)(const GameInterface&, const Input&);
        // Applies a new value; may write the value it kept back into the argument.
        void (*apply)(GameInterface&, Input&, ConsoleArg&);
    };

    // The clamped value is written back so that the argument holds what the input really uses: 25
    // becomes 10, and 0 becomes 0.01.
    static float Sensitivity(ConsoleArg& value)
    {
        const float clamped = std::clamp(value.GetFloat(), kMinSensitivity, kMaxSensitivity);
        value.SetFloat(clamped);
        return clamped;
    }
    // A negative range counts as 0.
    static float NotNegative(const ConsoleArg& value) { return std::max(value.GetFloat(), 0.0f); }
    // With a fallback of 300, an argument of 120 stays 120, while 0 and -5 both give 300.
    static float PositiveOr(const ConsoleArg& value, float fallback)
    {
        return value.GetFloat() > 0.0f ? value.GetFloat() : fallback;
    }

    static constexpr Row kRows[] = {
        {"mouse_sensitivity", kConsoleFloat, "sensitivity",
         [](const GameInterface&, const Input& input) { return input.GetMouseScale(); },
         [](GameInterface&, Input& input, ConsoleArg& value) { input.SetMouseScale(Sensitivity(value)); }},
        {"wheel_sensitivity", kConsoleFloat, "sensitivity",
         [](const GameInterface&, const Input& input) { return input.GetWheelScale(); },
         [](GameInterface&, Input& input, ConsoleArg& value) { input.SetWheelScale(Sensitivity(value)); }},
        {"invert_mouse", kConsoleBool, "flag",
         [](const GameInterface&, const Input& input) { return static_cast<float>(input.GetInvertMouse()); },
         [](GameInterface&, Input& input, ConsoleArg& value)
         { input.SetInvertMouse(value.GetBool() ? 1 : 0); }},
        {"mouse_scrolling", kConsoleBool, "flag",
         [](const GameInterface& face, const Input&) { return static_cast<float>(face.m_mouseScrolling); },
         [](GameInterface& face, Input&, ConsoleArg& value)
         { face.m_mouseScrolling = value.GetBool() ? 1 : 0; }},
        {"_ui_selection_range", kConsoleFloat, "max_range",
         [](const GameInterface& face, const Input&) { return face.m_selectionRange; },
         [](GameInterface& face, Input&, ConsoleArg& value) { face.m_selectionRange = NotNegative(value); }},
        {"_ui_focus_range", kConsoleFloat, "max_range",
         [](const GameInterface& face, const Input&) { return face.m_focusRange; },
         [](GameInterface& face, Input&, ConsoleArg& value) { face.m_focusRange = NotNegative(value); }},
        {"_ui_attack_range", kConsoleFloat, "max_range",
         [](const GameInterface& face, const Input&) { return face.m_attackRange; },
         [](GameInterface& face, Input&, ConsoleArg& value) { face.m_attackRange = NotNegative(value); }},
        {"_ui_move_range_h", kConsoleFloat, "max_range",
         [](const GameInterface& face, const Input&) { return face.m_moveRangeH; },
         [](GameInterface& face, Input&, ConsoleArg& value)
         { face.m_moveRangeH = PositiveOr(value, kDefaultMoveRangeH); }},
        {"_ui_move_range_v", kConsoleFloat, "max_range",
         [](const GameInterface& face, const Input&) { return face.m_moveRangeV; },
         [](GameInterface& face, Input&, ConsoleArg& value)
         { face.m_moveRangeV = PositiveOr(value, kDefaultMoveRangeV); }},
    };

    // A console callback is not told which variable it serves, so the row index is a template
    // argument and every row gets a function of its own. The target objects are looked up on each
    // call, and the call does nothing if either is absent or the argument is missing.
    template <size_t I> static int Callback(Console&, IndexedList<ConsoleArg>& args)
    {
        GameInterface* face = Root::Find<GameInterface>();
        Input* input = Root::Find<Input>();
        ConsoleArg* value = args.GetItem(0);
        if (face == nullptr || input == nullptr || value == nullptr)
            return 1;
        // A fresh configuration keeps the current settings instead of taking zeros.
        if (face->m_registeringUnset)
        {
            // The current value travels as a float for both kinds; a flag comes back as true for
            // anything but 0. It is put into the argument before apply runs, so it passes through
            // the same clamping as a typed value.
            const float current = kRows[I].current(*face, *input);
            if (kRows[I].kind == kConsoleBool)
                value->SetBool(current != 0.0f);
            else
                value->SetFloat(current);
        }
        kRows[I].apply(*face, *input, *value);
        return 1;
    }

    // The pack expands in index order, so entry i of the array is the callback for row i, which
    // RegisterVariables relies on.
    template <size_t... I> static constexpr auto MakeCallbacks(std::index_sequence<I...>)
    {
        return std::array<ConsoleCallback, sizeof...(I)>{&Callback<I>...};
    }
};

namespace
{
// The length comes from the row table, so a new row gets its callback without a change here.
constexpr auto kVariableCallbacks =
    InterfaceVariables::MakeCallbacks(std::make_index_sequence<std::size(InterfaceVariables::kRows)>());
} // namespace

GameInterface::GameInterface() : m_windows(m_modes)
{
    INIFile ini;
    // If the file does not load, both diameter limits keep the values they had before; a loaded
    // file replaces them, with 0 passed as the default for a key.
    if (ini.Load(kAIParametersFile))
    {
        m_minVisibleDiameter = ini.GetFloat(kGlobalSection, "diameterVisibleMin", 0.0f);
        m_maxVisibleDiameter = ini.GetFloat(kGlobalSection, "diameterVisibleMax", 0.0f);
    }
}

GameInterface::~GameInterface()
{
    Release();
}

// A second call registers the button actions again but skips the variables, which have a guard of
// their own. It also lifts an input freeze.
bool GameInterface::InitActions()
{
    static constexpr std::pair<const char*, GUIVisualCallback> kActions[] = {
        {"A_RETURN", &ReturnAction},
        {"A_GOTOHANGAR", &NoAction},
        {"A_GOTOHANGAR_ALL", &GoToHangarAllAction},
        {"A_RETURN_TO_BASE", &NoAction},
    };
    RegisterActionTable(kActions, std::size(kActions));
    RegisterVariables();
    m_initialised = 1;
    m_inputFrozen = 0;
    return true;
}

void GameInterface::RegisterVariables()
{
    Console* console = Root::GetConsole();
    // Without a console the registered flag stays false, so a later call can still do the work and
    // Release has nothing to take back.
    if (console == nullptr || m_variablesRegistered)
        return;
    for (size_t i = 0; i < std::size(InterfaceVariables::kRows); ++i)
    {
        const InterfaceVariables::Row& row = InterfaceVariables::kRows[i];
        ConsoleArgList args;
        args.Add(row.kind, row.argument, 1);
        // The flag is up for the registration of this one row only. While it is up, Callback
        // replaces the argument with the current setting; left on, it would make the variable
        // ignore whatever is typed later.
        m_registeringUnset = !console->HasStoredValues(row.name);
        console->RegisterVariable(row.name, kVariableCallbacks[i], args, 1);
        m_registeringUnset = false;
    }
    m_variablesRegistered = true;
}

// May run more than once, since the destructor calls it as well: the registered flag keeps the
// variables from being unregistered twice. ClearLevel comes last and also switches off the markers
// on the hulls still alive.
void GameInterface::Release()
{
    if (m_variablesRegistered)
    {
        if (Console* console = Root::Find<Console>())
        {
            for (const InterfaceVariables::Row& row : InterfaceVariables::kRows)
                console->Unregister(row.name);
        }
        m_variablesRegistered = false;
    }
    m_modes.Clear();
    m_windows.CloseAll();
    m_selection.Clear();
    ClearLevel();
}

// The order within the tick matters. The mouse is updated before the modes read input, and the
// cursor wish is reset before they state a new one. ProcessKeys runs after the modes, so whatever
// they change in the key map counts in the same tick.
void GameInterface::UpdateTick(float realStep)
{
    Input* input = Root::GetInput();
    // An inactive or frozen input stops the whole tick, including the markers and the top window,
    // not just the keys.
    if (input == nullptr || !input->IsActive() || m_inputFrozen)
        return;
    if (MouseControl* mouse = Root::GetMouseControl())
        mouse->Update(realStep);
    // The modes of this tick choose the cursor's symbol afresh.
    m_hover.SetWantedCursor(-1);
    KeyMapTable* keys = Root::GetKeyMapTable();
    if (keys != nullptr)
        keys->EnableGroups(kKeyGroupGlobal);
    m_modes.HandleInput(realStep);
    if (keys != nullptr)
        keys->ProcessKeys();
    // Nothing typed into the console reaches the game; the mouse stays.
    if (const GUIApplication* gui = Root::GetGUIApplication(); gui != nullptr && gui->IsConsoleOpen())
    {
        for (int32_t code = 0; code < Input::kKeyCount; ++code)
            input->ClearKey(code);
    }
    // The strategic map, which the markers also wait for, comes with the map; until then the
    // battle view's selector alone marks the ships.
    if (const Game* game = Root::Find<Game>(); game != nullptr && game->GetActiveSelector() != nullptr)
        UpdateObjectMarkers();
    m_windows.TickTop(realStep);
}

void GameInterface::UpdateFrame()
{
    m_modes.UpdateFrame();
}

bool GameInterface::OnLevelStart(bool clearSelection)
{
    if (clearSelection)
        m_selection.Clear();
    m_windows.NotifyLevelStart();
    return true;
}

// The markers go first, because m_marked is the record of which hulls carry one; once it is
// emptied they could no longer be found from here.
void GameInterface::ClearLevel()
{
    for (GameObjectRef& marked : m_marked)
    {
        // The static cast relies on m_marked holding only ships, which UpdateObjectMarkers sees
        // to. A reference whose object is gone gives null and is skipped.
        if (auto* carcass = static_cast<BaseCarcass*>(marked.Get()))
            carcass->SetSelectionMarker(false);
    }
    m_marked.clear();
    m_hover.Release();
    m_cameraModes.ClearTargets();
    m_windows.NotifyLevelReleased();
    m_selection.Clear();
    m_selection.ClearGroups();
    m_modes.NotifyLevelReleased();
}

void GameInterface::ShowInterface()
{
    // The flag makes repeated calls harmless to the count of cursor and window calls: they are
    // made on a change of state only.
    if (m_interfaceShown)
        return;
    m_interfaceShown = 1;
    m_windows.ShowAllRootWindows();
    const MouseControl* mouse = Root::GetMouseControl();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->Show();
}

void GameInterface::HideInterface()
{
    if (!m_interfaceShown)
        return;
    m_interfaceShown = 0;
    m_windows.HideAllRootWindows();
    const MouseControl* mouse = Root::GetMouseControl();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->Hide();
}

// The flag must be stored before the loop, because the hulls are called again while it already
// holds the new value. Each is passed the marker state it has now, so a hull without a marker
// gains none.
void GameInterface::SetShowObjectOverlays(bool show)
{
    m_objectOverlays = show ? 1 : 0;
    // Without the flag the hulls drop their frames; with it the frames held stay.
    for (GameObjectRef& marked : m_marked)
    {
        if (auto* carcass = static_cast<BaseCarcass*>(marked.Get()))
            carcass->SetSelectionMarker(carcass->GetSelectionMarker() != nullptr);
    }
    m_hover.SetHighlight(false);
}

namespace
{
constexpr float kBigHullMarkerShare = 0.3f;
constexpr float kHalfPi = 1.5707963f;

ObjSelector* ActiveSelector()
{
    const Game* game = Root::Find<Game>();
    return game != nullptr ? game->GetActiveSelector() : nullptr;
}

// Fully opaque below the smaller diameter, gone above the larger, fading between.
float MarkerOpacity(float diameter, float minimum, float maximum)
{
    if (minimum > diameter)
        return 1.0f;
    // The limits themselves belong to the fading range, where the formula gives exactly 1 at the
    // minimum and 0 at the maximum, so the opacity does not jump at either end.
    if (diameter > maximum)
        return 0.0f;
    // This is reached when the diameter equals both limits, and keeps the division below from
    // dividing by zero.
    if (maximum <= minimum)
        return 1.0f;
    // With limits 10 and 30, a diameter of 20 gives sin(0.5 * pi/2), about 0.71. The sine keeps
    // the marker fairly opaque at first and drops faster near the maximum.
    return std::sin((maximum - diameter) / (maximum - minimum) * kHalfPi);
}
} // namespace

// Marks the ships on screen that look small and unmarks those that have grown too large or left
// the view. The new set is complete before the old one is compared with it, so a ship in both sets
// is never switched off in between.
void GameInterface::UpdateObjectMarkers()
{
    ObjSelector* selector = ActiveSelector();
    const Camera* camera = selector != nullptr ? selector->GetCamera() : nullptr;
    const Engine3D* engine = Root::Find<Engine3D>();
    if (camera == nullptr || engine == nullptr)
        return;
    // The lists of the last tick are filled again, so a tick's markers allocate nothing.
    const auto screenWidth = static_cast<float>(engine->GetScreenWidth());
    // This list must be empty on entry; the clear at the end of the previous call ensures that.
    // The plain pointers in the second list serve the lookup below and are valid for this call
    // alone.
    std::vector<GameObjectRef>& marked = m_nextMarked;
    std::vector<const GameObject*>& markedNow = m_markedNow;
    markedNow.clear();
    // These corners span the whole viewport, from top left (-1, 1) to bottom right (1, -1).
    selector->ForEachInRect({-1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, 0.0f,
                            [&](GameObject& object)
                            {
                                auto* ship = RTTI_cast<ShipCarcass>(&object);
                                if (ship == nullptr)
                                    return;
                                float diameter =
                                    ApparentWidth(*camera, ship->GetPosition(), ship->GetSize(), screenWidth);
                                // Big hulls count with 0.3 of their width, so one that appears 100
                                // wide is treated as 30 and keeps its marker at a closer range.
                                if (ship->IsKindOf(BigCarcass::GetStaticClassID()))
                                    diameter *= kBigHullMarkerShare;
                                // The opacity is set even for ships that fail the test below;
                                // those above the maximum get 0.
                                ship->SetSelectionMarkerState(
                                    MarkerOpacity(diameter, m_minVisibleDiameter, m_maxVisibleDiameter));
                                if (diameter <= m_maxVisibleDiameter)
                                {
                                    marked.emplace_back(ship);
                                    markedNow.push_back(ship);
                                }
                            });
    // Sorted for the binary search in the next loop, which replaces a full scan for each ship
    // marked before.
    std::sort(markedNow.begin(), markedNow.end());
    for (GameObjectRef& before : m_marked)
    {
        auto* carcass = static_cast<BaseCarcass*>(before.Get());
        if (carcass != nullptr && !std::binary_search(markedNow.begin(), markedNow.end(), carcass))
            carcass->SetSelectionMarker(false);
    }
    // Peek is enough without a null test, because every entry was added from a live ship earlier
    // in this call.
    for (GameObjectRef& now : marked)
        static_cast<BaseCarcass*>(now.Peek())->SetSelectionMarker(true);
    // Swapping keeps the storage of both lists alive, and the list cleared here is the one the
    // next tick fills.
    m_marked.swap(marked);
    marked.clear();
}

// The active selector's camera comes first, so that mouse points and object picking use the same
// view; the camera manager's is used when there is no selector or it has no camera. The result may
// be null.
Camera* GameInterface::GetCamera() const
{
    if (const ObjSelector* selector = ActiveSelector(); selector != nullptr && selector->GetCamera() != nullptr)
        return selector->GetCamera();
    const CameraManager* cameras = Root::Find<CameraManager>();
    return cameras != nullptr ? cameras->GetCamera() : nullptr;
}

namespace
{
constexpr float kSmoothFocusBlend = 0.8f;

// A hull must be both alive and active, any other object just alive; null is not in play.
bool IsInPlay(GameObject* object)
{
    const auto* carcass = dynamic_cast<BaseCarcass*>(object);
    return carcass != nullptr ? !carcass->IsDead() && carcass->IsActive()
                              : object != nullptr && !object->IsDead();
}

void ClearScrollInertia()
{
    if (MouseControl* mouse = Root::Find<MouseControl>())
        mouse->ClearWheelInertia();
}
} // namespace

bool GameInterface::FocusCameraOn(GameObject* object, bool smooth)
{
    if (object == nullptr || !IsInPlay(object))
        return false;
    // The strategic map, which a focus leaves with a blend at once, comes with the map.
    m_cameraModes.SetTarget(object, smooth ? kSmoothFocusBlend : 0.0f, false, Quaternion::kIdentity);
    // Wheel motion left from before the focus would otherwise go on acting on the new view.
    ClearScrollInertia();
    return true;
}

// Only an empty list is refused; unlike the call for a single object, this one does not check
// whether the objects are in play.
bool GameInterface::FocusCameraOnList(const IndexedList<GameObject>& objects, bool smooth)
{
    if (objects.GetCount() == 0)
        return false;
    m_cameraModes.SetTargets(objects, smooth ? kSmoothFocusBlend : 0.0f, false, Quaternion::kIdentity);
    ClearScrollInertia();
    return true;
}

bool GameInterface::FocusCameraOnFlight(ShipFlight* flight, bool smooth)
{
    if (flight == nullptr)
        return false;
    // The ships are copied into a list of the base type, since a list of ShipCarcass does not
    // convert to a list of GameObject. A flight that yields no ships gives an empty list and so
    // false.
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    IndexedList<GameObject> objects;
    for (auto it = ships.Begin(); it != ships.End(); ++it)
        objects.Append(*it);
    return FocusCameraOnList(objects, smooth);
}

namespace
{
// Gives null for null, for objects that are not ships and for ships without a flight, so callers
// need just one test.
ShipFlight* FlightOfShip(GameObject* object)
{
    const auto* ship = dynamic_cast<ShipCarcass*>(object);
    return ship != nullptr ? ship->GetFlight() : nullptr;
}
} // namespace

// The old selection goes before the object is looked at, so passing null or an object without a
// flight simply deselects everything.
void GameInterface::SelectObject(GameObject* object)
{
    m_selection.Clear();
    if (ShipFlight* flight = FlightOfShip(object))
        m_selection.Add(flight);
}

void GameInterface::DeselectObject(GameObject* object)
{
    if (ShipFlight* flight = FlightOfShip(object))
        m_selection.Remove(flight);
}

void GameInterface::ToggleObject(GameObject* object)
{
    ShipFlight* flight = FlightOfShip(object);
    if (flight == nullptr)
        return;
    // CanAdd guards the adding only; a flight already selected can always be taken out.
    if (m_selection.IndexOf(flight) >= 0)
        m_selection.Remove(flight);
    else if (m_selection.CanAdd(flight))
        m_selection.Add(flight);
}

void GameInterface::SelectObjects(const IndexedList<GameObject>& objects)
{
    m_selection.Clear();
    // An object without a flight reaches CanAdd as null, so CanAdd has to refuse null for Add not
    // to receive it.
    for (auto it = objects.Begin(); it != objects.End(); ++it)
        if (ShipFlight* flight = FlightOfShip(*it); m_selection.CanAdd(flight))
            m_selection.Add(flight);
}

// The selection is cleared first, so it ends up empty when there is no player or group.
void GameInterface::SelectAllFlights()
{
    m_selection.Clear();
    GamePlayer* player = FindGamePlayer();
    ShipGroup* group = player != nullptr ? player->GetGroup() : nullptr;
    if (group == nullptr)
        return;
    for (auto it = group->FlightsBegin(); it != group->FlightsEnd(); ++it)
    {
        // The group holds references, and one whose flight is gone gives null and is passed over.
        GameObject* flight = (*it)->Get();
        if (flight != nullptr)
            m_selection.Add(static_cast<ShipFlight*>(flight));
    }
}

void GameInterface::ToggleObjects(const IndexedList<GameObject>& objects)
{
    for (auto it = objects.Begin(); it != objects.End(); ++it)
        ToggleObject(*it);
}

void GameInterface::SetSelectionShown(bool shown)
{
    // From the last: a flight with nothing left to select leaves the selection as it is shown.
    for (int32_t i = m_selection.GetCount() - 1; i >= 0; --i)
    {
        // If a flight drops out at index 2 of 4, the one from index 3 moves down to 2, but it has
        // been handled already; counting upwards would skip it.
        ShipFlight* flight = m_selection.GetFlight(i);
        if (flight == nullptr)
            continue;
        if (shown)
            flight->Select();
        else
            flight->Deselect();
    }
}

namespace
{
template <class Test> bool AnyOf(const IndexedList<GameObject>& objects, Test test)
{
    for (auto it = objects.Begin(); it != objects.End(); ++it)
        if (test(*it))
            return true;
    return false;
}

template <class Test> void KeepOnly(IndexedList<GameObject>& objects, Test test)
{
    // RemoveIf takes out what its predicate accepts, so the test is inverted here.
    objects.RemoveIf([&test](GameObject* object) { return !test(object); });
}

// Keeps only the objects that pass, when one does; true then.
template <class Test> bool KeepIfAny(IndexedList<GameObject>& objects, Test test)
{
    // When nothing passes, or the list is empty, the list is left untouched. Callers chain such
    // calls as preferences, trying the next test on the same objects.
    if (!AnyOf(objects, test))
        return false;
    KeepOnly(objects, test);
    return true;
}

ShipCarcass* AsShip(GameObject* object)
{
    return dynamic_cast<ShipCarcass*>(object);
}

// A ship of a selected flight, which carries the selection's ring.
bool IsSelectedShip(GameObject* object)
{
    const ShipCarcass* ship = AsShip(object);
    const ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
    return flight != nullptr && flight->IsSelected();
}
} // namespace

// This is a preference, not a strict filter: a list without any of these kinds is kept whole.
void GameInterface::KeepWarships(IndexedList<GameObject>& objects)
{
    KeepIfAny(objects,
              [](GameObject* object)
              {
                  return object->IsKindOf(HullKinds::kInterceptor) || object->IsKindOf(BigShip::GetStaticClassID()) ||
                         object->IsKindOf(HullKinds::kCorvette);
              });
}

// Narrows a pick to its best targets. Ships of selected flights go first; then, if anything not
// owned by the player remains, the player's own ships go too. Of the rest, hostile ships win over
// neutral ones, and those over objects that are not ships. A pick of one own, one neutral and one
// hostile ship thus leaves the hostile one.
void GameInterface::KeepAttackTargets(IndexedList<GameObject>& objects)
{
    KeepOnly(objects, [](GameObject* object) { return !IsSelectedShip(object); });
    GamePlayer* player = FindGamePlayer();
    if (objects.GetCount() == 0 || player == nullptr)
        return;
    const auto owned = [player](GameObject* object) { return player->OwnsShip(AsShip(object)); };
    // The player may attack its own ships when it picked nothing else.
    if (!AnyOf(objects, [&owned](GameObject* object) { return !owned(object); }))
        return;
    KeepOnly(objects, [&owned](GameObject* object) { return !owned(object); });
    if (KeepIfAny(objects, [player](GameObject* object) { return player->IsHostileTo(AsShip(object)); }))
        return;
    if (KeepIfAny(objects, [player](GameObject* object) { return player->IsNeutralTo(AsShip(object)); }))
        return;
    // If this finds nothing either, the remaining ships stay in the list, although they are
    // neither hostile nor neutral.
    KeepIfAny(objects, [](GameObject* object) { return AsShip(object) == nullptr; });
}

// Stations, selected ships and objects that are not ships are never kept. Own ships are preferred;
// failing those, only neutral ones stay, and this last step is strict, so the list may end up
// empty.
void GameInterface::KeepEscortTargets(IndexedList<GameObject>& objects)
{
    KeepOnly(objects,
             [](GameObject* object)
             { return AsShip(object) != nullptr && !object->IsKindOf(Station::GetStaticClassID()) && !IsSelectedShip(object); });
    GamePlayer* player = FindGamePlayer();
    if (player == nullptr)
        return;
    if (!KeepIfAny(objects, [player](GameObject* object) { return player->OwnsShip(AsShip(object)); }))
        KeepOnly(objects, [player](GameObject* object) { return player->IsNeutralTo(AsShip(object)); });
}

bool GameInterface::Save(StreamOut& out) const
{
    // The tutorial's number (0 outside the tutorials), so the second tutorial does not come back
    // as the first.
    const Game* game = Root::Find<Game>();
    const int32_t tutorial = game != nullptr && game->m_tutorial != 0 ? game->m_tutorialNumber : 0;
    const bool written = m_selection.Save(out);
    // The write stands left of the && so that it happens even when saving the selection failed;
    // the result is true only if both succeeded.
    return out.WriteInt32(tutorial) && written;
}

// Reads in the order Save writes: the selection, then the tutorial number. On failure the game's
// tutorial fields are untouched, though the selection may already have changed.
bool GameInterface::Load(StreamIn& in)
{
    int32_t tutorial = 0;
    if (!m_selection.Load(in) || !in.ReadInt32(tutorial))
        return false;
    // The tutorial's step counter comes with the tutorial.
    if (Game* game = Root::Find<Game>())
    {
        // The flag is derived from the number: 2 gives flag 1 and number 2, while 0 clears both.
        game->m_tutorial = tutorial != 0 ? 1 : 0;
        game->m_tutorialNumber = tutorial;
    }
    return true;
}

Vector3 GameInterface::GetMousePlanePoint(float x, float y, float height, float maxDistance) const
{
    return MousePlanePoint(GetCamera(), x, y, height, maxDistance);
}

Vector3 GameInterface::GetMouseHeightPoint(float x, float y, const Vector3& point, float maxDistance) const
{
    return MouseHeightPoint(GetCamera(), x, y, point, maxDistance);
}

void GameInterface::RotateCamera(float dx, float dy)
{
    const CameraManager* cameras = Root::Find<CameraManager>();
    CameraController* controller = cameras != nullptr ? cameras->GetController() : nullptr;
    if (controller == nullptr)
        return;
    const Input* input = Root::Find<Input>();
    // Inversion affects the vertical part alone. After it, a movement of 50 passes 0.5 to the
    // controller.
    if (input != nullptr && input->GetInvertMouse() != 0)
        dy = -dy;
    if (dx != 0.0f)
        controller->Turn(dx * 0.01f);
    if (dy != 0.0f)
        controller->Tilt(dy * 0.01f);
}

void GameInterface::ZoomCamera(float amount)
{
    constexpr float kUntargetedDistance = 50.0f;
    constexpr float kZoomShare = 0.02f;
    const CameraManager* cameras = Root::Find<CameraManager>();
    CameraController* controller = cameras != nullptr ? cameras->GetController() : nullptr;
    Vector3 eye;
    // A controller can only have come from a manager, so cameras is not null by the time its
    // position is asked for.
    if (controller == nullptr || amount == 0.0f || !cameras->GetCameraPosition(eye))
        return;
    CameraTarget* target = cameras->GetCameraTarget();
    const float distance = target != nullptr ? (eye - target->GetPosition()).Length() : kUntargetedDistance;
    const Input* input = Root::Find<Input>();
    // The step grows with the distance to the target, so zooming feels even near and far: at
    // distance 1000 and wheel scale 1 it is 20, and without a target it is 1. Only the sign of the
    // amount matters, not its size.
    const float step = distance * (input != nullptr ? input->GetWheelScale() : 1.0f) * kZoomShare;
    // The controllers zoom out with a positive value.
    controller->Zoom(amount > 0.0f ? -step : step);
}

GameWindow2* GameInterface::GetBattleScreen() const
{
    // Tests put stand-ins of other classes at the kind.
    return dynamic_cast<GameWindow2*>(m_windows.GetWindow(GW_GAMEWINDOW2));
}

void GameInterface::ShowMessage(const String& text, float time)
{
    // An open video window takes the message instead of the battle screen; with neither, the text
    // is dropped.
    if (auto* video = static_cast<GameVideoWindow*>(m_windows.GetWindow(GW_GAMEVIDEOWINDOW)))
        video->ShowText(text, time);
    else if (GameWindow2* battle = GetBattleScreen())
        battle->ShowMessage(text.c_str(), time);
}

void GameInterface::AddScreenLogLine(const String& text, float time)
{
    if (GameWindow* battle = m_windows.GetWindow(GW_GAMEWINDOW2))
        battle->AddScreenLogLine(text.c_str(), time);
}

void GameInterface::ShowPilotMessage(const UniqID& pilot, const String& textKey, float time,
                                     const String& endFunction)
{
    // The title opens its own voice.
    if (auto* video = static_cast<GameVideoWindow*>(m_windows.GetWindow(GW_GAMEVIDEOWINDOW)))
        video->ShowTitle(pilot, textKey, time, endFunction);
    else if (GameWindow2* battle = GetBattleScreen())
        battle->ShowPilotMessage(pilot, textKey.c_str(), time, endFunction);
}

// The number is resolved through the pilot panel, so it works only while the battle window is on
// top. Choosing the flight that is already the sole selection moves the camera to it instead. The
// result is true on every path, even when no flight was found.
bool GameInterface::SelectFlightByNumber(int32_t number, bool add)
{
    GameWindow* top = m_windows.GetTop();
    PilotPanelProvider* pilots = top != nullptr && top->GetKind() == GW_GAMEWINDOW2 ? top->InterfaceQuery15() : nullptr;
    PilotPanel* panel = pilots != nullptr ? pilots->GetPilotPanel() : nullptr;
    FlightPanel* entry = panel != nullptr ? panel->FindFlightPanel(number) : nullptr;
    ShipFlight* flight = entry != nullptr ? entry->GetFlight() : nullptr;
    if (flight == nullptr)
        return true;
    if (m_selection.IsSingle(flight))
    {
        FocusCameraOnFlight(flight, true);
        return true;
    }
    // Without add the flight replaces the selection; with it, the flight joins those already
    // selected.
    if (!add)
        m_selection.Clear();
    m_selection.Add(flight);
    return true;
}

void GameInterface::ShowTimeSpeed(int32_t speed)
{
    if (GameWindow2* battle = GetBattleScreen())
        battle->ShowTimeSpeed(speed);
}

void GameInterface::ShowCameraMode(const int32_t* mode)
{
    if (GameWindow2* battle = GetBattleScreen())
        battle->ShowCameraMode(mode);
}

void GameInterface::ShowHint(const String& key)
{
    const Game* game = Root::GetGame();
    const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
    UserProfile* profile = profiles != nullptr ? profiles->GetCurrent() : nullptr;
    // A hint is offered only to a current profile that allows hints and has not yet recorded this
    // key.
    if (profile == nullptr || profile->GetNoHints() || profile->IsHintShown(key))
        return;
    // The hint box takes the key's text when its class joins; until then the kind opens nothing
    // and the hint waits for the profile.
    if (m_windows.OpenWindow(GW_HINTBOX, false) == nullptr)
        return;
    profile->AddShownHint(key);
}

// Registers the actions that stand apart from the interface object; InitActions handles the
// others. The two quitting actions only ask, and their effect waits for the answer.
void RegisterActions()
{
    static constexpr std::pair<const char*, GUIVisualCallback> kActions[] = {
        {"A_CREATECLIENT", &NoAction}, {"A_QUIT", &QuitAction},    {"A_GAMEQUIT", &LeaveLevelAction},
        {"A_PM_MOVE", &NoAction},      {"A_PM_ATTACK", &NoAction}, {"A_PM_STOP", &NoAction},
    };
    RegisterActionTable(kActions, std::size(kActions));
}

void AskQuitGame()
{
    // Nothing ends here: the quit command is issued by the callback, and only after a yes.
    AskQuestion("#UI_DialogRetToWindows", &OnQuitAnswer);
}

void AskLeaveLevel()
{
    AskQuestion("#UI_DialogRetToMainMenu", &OnLeaveLevelAnswer);
}
