#pragma once
// The one manager of the GUI, held by the root: the component prototypes, the
// top-level windows in update and draw order, the keyboard focus and the mouse
// capture, the named actions screens bind to buttons, the console window, the GUI
// texture manager, the cache of parsed ".scr" files and the drag-and-drop state.
// It turns each tick's keyboard and mouse into GUI messages and updates and draws
// the windows every frame; its layer item draws the GUI in layer 30, after the
// scene and before the mouse cursor.

#include "core/INIFileCache.h"
#include "core/IndexedList.h"
#include "core/String.h"
#include "engine/LayerItem.h"
#include "gui/GUIVisual.h"

#include <cstdint>
#include <memory>
#include <vector>

class Console;
class ConsoleArg;
class File;
class GUIComponent;
class GUIConsole;
class GUIFont;
class GUITextureManager;
class GUITextureRect;
class GUIWindow;
class World;
struct GUIMessage;

// A callback that screen descriptions bind to buttons and hot keys by name ("Action").
struct NamedAction
{
    GUIVisualCallback callback = nullptr;
    String name;
};

// The picture that follows the mouse while a component is dragged.
struct GUIDragInfo
{
    GUIDragInfo();
    ~GUIDragInfo();
    GUIDragInfo(const GUIDragInfo&) = delete;
    GUIDragInfo& operator=(const GUIDragInfo&) = delete;
    // Deletes the picture and sets the four numbers to 0.
    void Reset();

    std::unique_ptr<GUITextureRect> picture;
    int32_t hotSpotX = 0; // subtracted from the mouse position when the picture is drawn
    int32_t hotSpotY = 0;
    int32_t width = 0; // 0: the picture's own size
    int32_t height = 0;
};

// The GUI's item in layer 30: drawing it draws the GUI.
class GUILayerItem final : public LayerItem
{
public:
    GUILayerItem();
    void Render(float t) override;
};

class GUIApplication final
{
public:
    // Empty: no prototypes, windows, focus or texture manager; the default console variable values.
    GUIApplication();
    // Deletes what it still owns.
    ~GUIApplication();
    GUIApplication(const GUIApplication&) = delete;
    GUIApplication& operator=(const GUIApplication&) = delete;

    // The start: seeds the game's random numbers, keeps the world, makes the texture manager, the
    // layer item and layer 30, registers "A_TOGGLECONSOLE" and the console entries, reads
    // "DATA\GUI\StandartColors.xml" (0 when that fails) and the short texture lists; 1.
    int32_t Init(World* world);
    // Loads the system pictures, the console and the hint window; 0 (logged) at the first failure.
    int32_t CreateSystemWindows();
    // Loads the hint window unless there is one; 0 when it cannot be loaded ("system.def" logged).
    int32_t CreateHintWindow();
    // Makes the console window from a parsed ".scr" file (and a ".def" file when given); 0 without a
    // console prototype or when it fails.
    int32_t CreateConsole(const INIFile* scr, File* def);
    // The shut-down: unregisters the console entries and deletes everything it owns.
    void Release();

    // Appends a prototype (its class name is the one registered) unless the list holds it; the
    // application owns it from now on.
    void RegisterPrototype(std::unique_ptr<GUIComponent> prototype);
    // The first prototype, in registration order, with that exact class name (class id); null when none.
    const GUIComponent* FindPrototype(const char* className) const;
    const GUIComponent* FindPrototype(int32_t classId) const;
    const IndexedList<GUIComponent>& GetPrototypes() const { return m_prototypes; }

    // The first top-level window of that exact name that is not closed; null when none.
    GUIWindow* FindWindow(const char* name) const;
    // Its index in the window list; -1 when none.
    int32_t IndexOfWindow(const char* name) const;
    // A new empty window of that name and style appended to the list; null when the name is taken.
    GUIWindow* CreateWindow(const char* name, int32_t style);
    // Loads (or reuses) the top-level window of a ".scr" section, hidden, with that owner; the
    // window is named windowName or, when that is empty, after the section. 0 for a missing file or
    // a failed Init (the partly built window stays in the list).
    int32_t LoadWindow(const char* scrFile, void* owner, const char* section, const char* windowName);
    // Shows the window, then calls its on-show callback.
    void ShowWindow(GUIWindow* window);
    // Hides the window (cancelling a drag unless it is the hint window) and calls its on-hide
    // callback; with close, a window that is neither a system window nor the hint window is
    // deleted by the next Update or Draw.
    void HideWindow(GUIWindow* window, int32_t close);
    // Shows the window and hides every other one; nothing for null.
    void ShowWindowExclusive(GUIWindow* window, int32_t close);
    // Hides every window, closing those that may be closed when close is set.
    void HideAllWindows(int32_t close);
    // Stamps the GUI time into the message and hands it to every window; the window count.
    int32_t BroadcastMessage(GUIMessage& message);
    const IndexedList<GUIWindow>& GetWindows() const { return m_windows; }

    // The focus becomes the component (brought to the front) and the mouse capture the focus.
    void SetFocus(GUIVisual* component);
    GUIVisual* GetFocus() const { return m_focus; }
    // The mouse capture returns to the focus, button 0; the focus.
    GUIVisual* RestoreMouseCapture();
    // The component that receives the mouse, and the button that made it so.
    void SetMouseCapture(GUIVisual* component, int32_t button);
    GUIVisual* GetMouseCapture() const { return m_capture; }
    // True while no component has taken the capture from the one the current mouse message went to:
    // the first component a pressed button reaches keeps the capture, so parents and the components
    // under it do not take it away again.
    bool IsCaptureOpen() const { return m_capture == m_mouseTarget; }
    int32_t GetCaptureButton() const { return m_captureButton; }

    // Appends a named action; 0 when the name is taken.
    int32_t RegisterAction(GUIVisualCallback callback, const char* name);
    // The action of that exact name; null when none.
    const NamedAction* FindAction(const char* name) const;

    // True while the console opens, or is shown and at rest.
    bool IsConsoleOpen() const;
    // The console's show, hide and toggle; 0 without a console.
    int32_t ShowConsole(bool fast);
    int32_t HideConsole(bool fast);
    int32_t ToggleConsole(bool fast);

    // The frame: the GUI time (grown by step when time is negative, else set), the update message
    // to every shown window and the console; closed windows are deleted on the way.
    void Update(float step, float time);
    // Every shown window, the drag picture and the console, in that order.
    void Draw();
    // The keyboard of the tick to the focus (or the console); 0 when Alt+F10 fired or no focus takes it.
    int32_t ProcessKeyboard();
    // The mouse of the tick to the capture, with clicks, drag and drop and the hint component; 0 when
    // quitting, without a capture or while the cursor is hidden.
    int32_t ProcessMouse();

    // Shows the hint window with the text (markup stripped) at the pointer, below the cursor or,
    // without room, above the pointer, and one pixel inside the right edge at most; 1.
    int32_t ShowHint(const IntPoint& position, int32_t cursorWidth, int32_t cursorHeight, const String& text);
    // Hides the hint window and restarts the rest timer; 0 without a hint window, else 1.
    int32_t HideHint();
    bool IsHintBlocked() const { return m_hintBlocked != 0; }
    void SetHintBlocked(bool blocked) { m_hintBlocked = blocked ? 1 : 0; }

    // Shows a modal message box (kind 1 a notice with one button, 2 a question with two, any other
    // the buttons of the description) with a title and a text, localised when they are keys; the
    // game pauses until a button closes it and the callback hears (owner, 1 or 2). 0 when the
    // box's files are missing.
    int32_t ShowMessageBox(const char* title, const char* text, int32_t kind, GUIResultCallback callback,
                           void* owner);
    // Ends the box's pause, gives the focus back and hides the box, which goes at the next frame.
    void CloseMessageBox(GUIWindow* window);
    // Ends the pause of a shown message box; nothing for another window or a box whose pause ended.
    void EndMessageBoxPause(const GUIWindow* window);
    // Closes every open message box, in list order.
    void CloseMessageBoxes();

    // Shows the picture "Interface\Splash\<name>.dds" over the whole screen, under every window;
    // 0 without such a file (silently) or when it cannot be loaded (logged), else 1.
    int32_t ShowSplashScreen(const char* name);
    // Fades the splash picture out over that time; 0 or less removes it at once.
    void SetSplashTime(float seconds);
    GUITextureRect* GetSplash() const { return m_splash.get(); }
    float GetSplashRemaining() const { return m_splashRemaining; }

    // A new font of that name, colour and size, without flags; the caller owns it.
    std::unique_ptr<GUIFont> CreateFont(const char* name, float r, float g, float b, float a,
                                        int32_t size) const;

    // The texture manager; null before Init and after Release.
    GUITextureManager* GetTextureManager() const { return m_textureManager.get(); }
    // The world given to Init; not owned.
    World* GetWorld() const { return m_world; }
    INIFileCache& GetScreenCache() { return m_screenCache; }
    GUIWindow* GetHintWindow() const { return m_hintWindow; }
    GUIConsole* GetConsole() const { return m_console.get(); }
    float GetTime() const { return m_time; }
    // Set by Alt+F10 and by the quit state; never cleared.
    int32_t GetQuit() const { return m_quit; }
    void SetQuit() { m_quit = 1; }
    // Set by the component that takes the current mouse message.
    void SetConsumed() { m_consumed = 1; }
    int32_t GetConsumed() const { return m_consumed; }
    bool IsDragging() const { return m_dragging != 0; }
    GUIVisual* GetDragSource() const { return m_dragSource; }
    const GUIDragInfo& GetDragInfo() const { return m_dragInfo; }
    float GetHintPause() const { return m_hintPause; }
    float GetHintDelay() const { return m_hintDelay; }
    float GetMaxDragOffset() const { return m_maxDragOffset; }
    void SetHintPause(float seconds) { m_hintPause = seconds; }
    void SetHintDelay(float seconds) { m_hintDelay = seconds; }
    void SetMaxDragOffset(float pixels) { m_maxDragOffset = pixels; }
    // True while a console variable is registered without a stored value.
    bool IsRegisteringUnset() const { return m_registeringUnset; }
    // Moves the window at the index to the end (front) or the start of the list; its new index, -1
    // for an invalid index.
    int32_t MoveWindow(int32_t index, bool toFront);

private:
    // Registers the six variables and "gui_toggleconsole".
    void RegisterConsoleEntries();
    // Deletes the drag picture, the screen cache, the console, the prototypes, the windows, the
    // actions, the texture manager and the layer item, in this order.
    void DeleteOwned();
    // The walk of Update and Draw: deletes closed windows, hands the message to every shown one.
    void SendToWindows(const GUIMessage& message);
    // Deletes a closed window, first moving the capture and the focus out of it.
    void DeleteClosedWindow(int32_t index);
    // The drop of a drag: the dropped or drag-cancelled callback, then the drag ends.
    void Drop(const MouseState& mouse);
    // Arms or starts a drag while the left button is down.
    void TrackDrag(MouseState& mouse);
    // Writes the hint of the component under the pointer into the focus window's hint component.
    void UpdateHintComponent(const MouseState& mouse);
    // The splash fade and the hint timing of Update.
    void UpdateSplash(float step);
    void UpdateHint(float step);
    static int ToggleConsoleCommand(Console& console, IndexedList<ConsoleArg>& args);
    // "gui_con_color" and "gui_con_fontcolor": the console's background and text colours.
    static int ConsoleColorVariable(Console& console, IndexedList<ConsoleArg>& args);
    static int ConsoleFontColorVariable(Console& console, IndexedList<ConsoleArg>& args);
    // Registers the two colour variables; a variable without stored values keeps the current colour.
    void RegisterConsoleColors();
    static int FloatVariable(Console& console, IndexedList<ConsoleArg>& args, float& target);

    IndexedList<GUIComponent> m_prototypes;
    int32_t m_consumed = 0;
    int32_t m_quit = 0;
    std::unique_ptr<GUIConsole> m_console;
    float m_hintPause = 1.0f;
    float m_hintDelay = 8.0f;
    float m_maxDragOffset = 2.0f;
    std::unique_ptr<GUITextureManager> m_textureManager;
    GUIWindow* m_hintWindow = nullptr;
    GUIVisual* m_focus = nullptr;
    IndexedList<GUIWindow> m_windows;
    float m_time = 0.0f;
    World* m_world = nullptr;
    GUIVisual* m_dragSource = nullptr;
    float m_dragSumX = 0.0f;
    float m_dragSumY = 0.0f;
    int32_t m_dragging = 0;
    GUIVisual* m_capture = nullptr;
    int32_t m_captureButton = 0;
    // The capture the current mouse message was sent to.
    GUIVisual* m_mouseTarget = nullptr;
    std::unique_ptr<GUILayerItem> m_layerItem;
    GUIDragInfo m_dragInfo;
    IndexedList<NamedAction> m_actions;
    INIFileCache m_screenCache;
    // Hint timing: how long the pointer has rested, how long the hint has shown, and whether it
    // stays away until the mouse moves.
    float m_hintRestTimer = 0.0f;
    float m_hintShownTimer = 0.0f;
    int32_t m_hintBlocked = 0;
    // Numbers the message-box windows for the whole run.
    int32_t m_messageBoxCount = 0;
    // The shown boxes whose pause has not ended: a box ends it once, however it is closed.
    std::vector<const GUIWindow*> m_pausingBoxes;
    std::unique_ptr<GUITextureRect> m_splash;
    float m_splashTotal = 0.0f;
    float m_splashRemaining = 0.0f;
    // The console entries registered by Init, to be taken away by Release.
    bool m_consoleEntries = false;
    // While a variable is registered without a stored value, its callback keeps the current value.
    bool m_registeringUnset = false;
};

// The GUI's start from the world set-up: GUIApplication::Init, the 22 prototypes (of the classes
// built so far) in their table order, then the system windows; false when Init or the system
// windows fail.
bool GUIInit(World* world);
// Registers the prototypes of the classes built so far, in their table order.
void RegisterGUIPrototypes(GUIApplication& gui);
