#pragma once
// The top-level container of the GUI: every screen, dialog and system window is a
// GUIWindow read from a ".scr" section. To the panel it adds hot keys that fire
// named actions, a style (transparent to the mouse or the keyboard, or a system
// window that is only ever hidden), an exclusive mode that swallows the keyboard,
// a hint component and the callbacks the application runs on show and hide.

#include "gui/GUIPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

struct NamedAction;

// The size of the screen top-level windows are placed on: the engine's render size, 800 x 600
// without an engine.
int32_t GUIScreenWidth();
int32_t GUIScreenHeight();

// Style bits ("Style").
inline constexpr int32_t kWindowTransparent = 1;
inline constexpr int32_t kWindowTranspKey = 2;
inline constexpr int32_t kWindowTranspMouse = 4;
inline constexpr int32_t kWindowSystem = 8;

// Hot-key modifier bits ("Hot_Key%d_Flags").
inline constexpr int32_t kHotKeyCtrl = 1;
inline constexpr int32_t kHotKeyAlt = 2;
inline constexpr int32_t kHotKeyShift = 4;

// The OR of the style keywords the text holds (any case); 0 for an empty text.
int32_t ParseWindowStyle(const char* text);
// The OR of the modifier keywords the text holds (any case); 0 for an empty text.
int32_t ParseHotKeyModifiers(const char* text);

struct GUIHotKey
{
    int32_t keyCode = -1;                // a key code, or -1 for a hot key of a key-map action
    const NamedAction* action = nullptr; // the application's, not owned
    int32_t modifiers = 0;
    String keyMapAction; // empty for a key hot key
};

class GUIWindow : public GUIPanel
{
public:
    explicit GUIWindow(const String& name);
    ~GUIWindow() override;

    // The panel's keys (always with children), then "Style", "Exclusive", the hot keys and
    // "hintComponent"; a size of 0 takes the screen's. 0, or the panel's negative result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // Moves the window to the end (start) of the application's window list; a window not in
    // the list moves among its parent's children.
    int32_t BringToFront() override;
    int32_t SendToBack() override;
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // Mouse input on and not TRANSPARENT.
    bool IsMouseInputEnabled() const override;
    // Aligned against the parent, or against the screen without a visual parent.
    void AddScreenPosition(IntPoint* point) override;

    // Adds (or re-targets) a hot key of a key code with modifiers; 0 for code -1, an empty or
    // unknown action.
    int32_t AddKeyHotKey(int32_t keyCode, const char* modifiers, const char* actionName);
    // Adds (or re-targets) a hot key of a key-map action; 0 for an unknown action name or a
    // key-map action the key map does not have.
    int32_t AddActionHotKey(const char* keyMapAction, const char* actionName);
    // Calls the hot key's action when it fires (a key released with its modifiers down, or its
    // key-map action triggered); 1 when it fired.
    static int32_t TestHotKey(const GUIHotKey& hotKey, void* owner, GUIWindow* window);

    int32_t GetStyle() const { return m_style; }
    void SetStyle(int32_t style) { m_style = style; }
    bool IsClosed() const { return m_closed != 0; }
    void SetClosed() { m_closed = 1; }
    bool IsExclusive() const { return m_exclusive != 0; }
    void SetExclusive(bool on) { m_exclusive = on ? 1 : 0; }
    GUIVisualCallback GetOnShow() const { return m_onShow; }
    GUIVisualCallback GetOnHide() const { return m_onHide; }
    void SetOnShow(GUIVisualCallback callback) { m_onShow = callback; }
    void SetOnHide(GUIVisualCallback callback) { m_onHide = callback; }
    GUIComponent* GetHintComponent() const { return m_hintComponent; }
    // What a message box keeps: the callback its buttons answer through and the focus it took.
    GUIResultCallback GetResultCallback() const { return m_resultCallback; }
    void SetResultCallback(GUIResultCallback callback) { m_resultCallback = callback; }
    GUIVisual* GetSavedFocus() const { return m_savedFocus; }
    void SetSavedFocus(GUIVisual* focus) { m_savedFocus = focus; }
    const std::vector<GUIHotKey>& GetHotKeys() const { return m_hotKeys; }

private:
    // The keyboard kind: key callback, children, hot keys, then the exclusive swallow.
    void HandleKeyboard(const GUIMessage* message);
    // The mouse kind of an opaque or a transparent window.
    void HandleWindowMouse(const GUIMessage* message);

    int32_t m_closed = 0;
    int32_t m_exclusive = 0;
    GUIVisualCallback m_onHide = nullptr; // called with (owner, null) after HideWindow hid it
    GUIVisualCallback m_onShow = nullptr; // called with (owner, null) after ShowWindow showed it
    int32_t m_style = 0;
    std::vector<GUIHotKey> m_hotKeys;
    GUIComponent* m_hintComponent = nullptr; // a descendant
    GUIResultCallback m_resultCallback = nullptr;
    GUIVisual* m_savedFocus = nullptr; // not owned; checked against the window list before use
};
