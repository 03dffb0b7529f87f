#pragma once
// The GUI component with a rectangle on the screen: position and size relative to
// its parent with alignment and edge binding, a picture, visibility, input
// switches, a hint, and the callbacks through which the game reacts to clicks,
// keys, hovering and drag and drop. Every drawn GUI class derives from it; it
// draws nothing itself.

#include "core/Color.h"
#include "core/INIFile.h"
#include "gui/GUIComponent.h"

#include <cstdint>
#include <memory>

class GUIApplication;
class GUITextureRect;
class GUIVisual;
struct GUIDragInfo;
struct MouseState;

// Alignment bits ("Align").
inline constexpr int32_t AL_NONE = 0;
inline constexpr int32_t ALH_CENTER = 1;
inline constexpr int32_t ALH_LEFT = 2;
inline constexpr int32_t ALH_RIGHT = 4;
inline constexpr int32_t ALV_CENTER = 8;
inline constexpr int32_t ALV_TOP = 16;
inline constexpr int32_t ALV_BOTTOM = 32;
inline constexpr int32_t ALX_RELATIVE = 64;
inline constexpr int32_t ALY_RELATIVE = 128;
inline constexpr int32_t AL_CLIENT = ALH_LEFT | ALH_RIGHT | ALV_TOP | ALV_BOTTOM;

// The OR of the alignment keywords the text holds (any case); 0 for an empty text.
int32_t ParseAlign(const char* text);
// The text effect kind of "FX_Type": the first of "FX_NONE", "FX_HILIGHT", "FX_FLASH" the text
// holds, case-sensitive; 0 for none.
int32_t ParseFXType(const char* text);
// The picture of that name from the GUI's texture manager; null when there is none.
std::unique_ptr<GUITextureRect> LoadGUIPicture(const char* name);

// Callbacks get the component's owner first and the component second; a null one is skipped.
using GUIVisualCallback = void (*)(void* owner, GUIVisual* component);
using GUIShowCallback = int32_t (*)(void* owner, GUIVisual* component);
using GUIKeyCallback = void (*)(void* owner, GUIVisual* component, const int32_t* keyStates);
using GUIMouseCallback = void (*)(void* owner, GUIVisual* component, MouseState* mouse);
using GUIBeginDragCallback = void (*)(void* owner, GUIVisual* component, int32_t* result,
                                      const IntPoint& position, GUIDragInfo* info);
using GUIAcceptDropCallback = void (*)(void* owner, GUIVisual* component, GUIVisual* dragged,
                                       int32_t* result);
// The answer of a message box: (owner, the value of the pressed button).
using GUIResultCallback = void (*)(void* owner, int32_t value);
using GUIDroppedCallback = void (*)(void* owner, GUIVisual* component, GUIVisual* target);

struct GUIVisualCallbacks
{
    GUIVisualCallback leftRelease = nullptr; // the left button went up over the component
    GUIVisualCallback click = nullptr;
    GUIVisualCallback rightClick = nullptr;
    GUIVisualCallback doubleClick = nullptr; // while set, single clicks wait a double-click time
    GUIVisualCallback rightDoubleClick = nullptr;
    GUIVisualCallback focusGained = nullptr;
    GUIVisualCallback focusLost = nullptr;
    GUIVisualCallback mouseEnter = nullptr;
    GUIVisualCallback mouseLeave = nullptr;
    GUIKeyCallback key = nullptr;
    GUIMouseCallback mouse = nullptr;
    GUIShowCallback onShow = nullptr;
    GUIShowCallback onHide = nullptr;
    GUIBeginDragCallback beginDrag = nullptr;
    GUIAcceptDropCallback acceptDrop = nullptr;
    GUIDroppedCallback dropped = nullptr;
    GUIVisualCallback dragCancelled = nullptr;
};

class GUIVisual : public GUIComponent
{
public:
    // A visible component at (0, 0) of size 0 with both inputs on and default edge binding.
    explicit GUIVisual(const String& name);
    // Deletes the picture, then the component part.
    ~GUIVisual() override;

    bool IsSameClass(const GUIComponent*) const override { return true; }
    // Reads the visual keys (with a file and a section), then creates the children.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // Update, draw, keyboard, mouse, focus and hover messages (below the class's own kinds).
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;

    // Show or Hide, then Update (0), which fits the component to its parent at once.
    virtual void SetVisible(int32_t visible);
    // Visible on (off); the on-show (on-hide) callback's result, 0 without one.
    virtual int32_t Show();
    virtual int32_t Hide();
    virtual void SetWidth(int32_t width) { m_width = width; }
    virtual void SetHeight(int32_t height) { m_height = height; }
    // Takes the picture (deleting the old one); 0 for null, else 1 (after Autosize).
    virtual int32_t SetTexture(std::unique_ptr<GUITextureRect> picture);
    // The picture of that name from the GUI's texture manager (logged when it loads nothing).
    virtual int32_t SetTexture(const char* name, int32_t hires);
    virtual bool IsKeyInputEnabled() const { return m_keyInputEnabled != 0; }
    virtual bool IsMouseInputEnabled() const { return m_mouseInputEnabled != 0; }
    // Both input switches, of this component and every visual descendant; the child count.
    virtual int32_t SetInputEnabled(int32_t enabled);
    // Adds the component's offset in its parent, then the parents' (a null point only lays out).
    virtual void AddScreenPosition(IntPoint* point);
    // The top-most shown, non-transparent component of this subtree under the screen point, or null.
    virtual GUIVisual* HitTest(const IntPoint& point);
    virtual void Click();
    virtual void RightClick();
    virtual void DoubleClick();
    virtual void RightDoubleClick();
    // True when the begin-drag callback lets the drag start.
    virtual bool BeginDrag(const IntPoint& position, GUIDragInfo* info);
    // True when the accept-drop callback takes the dragged component.
    virtual bool AcceptDrop(GUIVisual* dragged);
    virtual void Dropped(GUIVisual* target);
    virtual void DragCancelled();
    // True when the screen point lies in the component's screen rectangle; false when Transparent.
    virtual bool PointInRect(int32_t x, int32_t y);
    virtual void Draw() {}
    // Fits the component to its parent and runs the pending single click.
    virtual void Update(float step);
    // With Autosize and a picture, the size becomes the picture's.
    virtual void Autosize();
    // Whether Init logs a "Texture" that loads nothing.
    virtual bool ReportsTextureErrors() const { return true; }

    // Visible, and every visual ancestor too.
    bool IsShown() const;
    // The screen position of the top-left corner.
    IntPoint GetScreenPosition();
    // True when the point lies in the screen rectangle of any descendant, shown or not.
    bool ContainsPointInChildren(const IntPoint& point);
    void SetAlign(const char* text) { m_align = ParseAlign(text); }
    bool GetAutosize() const { return m_autosize != 0; }
    void SetAutosize(bool on) { m_autosize = on ? 1 : 0; }

    GUIVisualCallbacks& GetCallbacks() { return m_callbacks; }
    GUITextureRect* GetTexture() const { return m_picture.get(); }
    int32_t GetLeft() const { return m_left; }
    int32_t GetTop() const { return m_top; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetLeft(int32_t left) { m_left = left; }
    void SetTop(int32_t top) { m_top = top; }
    int32_t GetAlign() const { return m_align; }
    void SetAlignFlags(int32_t align) { m_align = align; }
    int32_t GetLTPoint() const { return m_ltPoint; }
    int32_t GetRBPoint() const { return m_rbPoint; }
    void SetBinding(int32_t ltPoint, int32_t rbPoint)
    {
        m_ltPoint = ltPoint;
        m_rbPoint = rbPoint;
    }
    int32_t GetDeltaW() const { return m_deltaW; }
    int32_t GetDeltaH() const { return m_deltaH; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsTransparent() const { return m_transparent != 0; }
    void SetTransparent(int32_t on) { m_transparent = on; }
    bool IsFocused() const { return m_focused != 0; }
    bool IsHovered() const { return m_hovered != 0; }
    bool IsUpdated() const { return m_updated != 0; }
    bool GetAutoAccept() const { return m_autoAccept != 0; }
    void SetAutoAccept(int32_t on) { m_autoAccept = on; }
    int32_t GetShowHint() const { return m_showHint; }
    void SetShowHint(int32_t on) { m_showHint = on; }
    const String& GetHint() const { return m_hint; }
    void SetHint(const String& hint) { m_hint = hint; }
    bool GetStretch() const { return m_stretch != 0; }
    bool GetCenter() const { return m_center != 0; }
    float GetClickTimer() const { return m_clickTimer; }
    const Color& GetBackgroundColor() const { return m_background; }

protected:
    // The GUI's double-click time ("_ui_dclick_time").
    static float DoubleClickTime();
    // Releases the capture this component holds once its button is up, or takes a capture still
    // open with the first button down.
    void FollowCapture(GUIApplication& gui, const MouseState& mouse);
    // Sends the component a hover message.
    void SendHover(int32_t value);
    // The mouse steps of the message handler; 2 when the component is hovered and not transparent.
    int32_t HandleMouse(const GUIMessage* message);
    // The same after the children have had the message: hover, clicks and the capture.
    int32_t HandleOwnMouse(const GUIMessage* message);
    // The focus and hover kinds: the flag and its callback.
    void HandleFocus(int32_t value);
    void HandleHover(int32_t value);
    // The parent as a visual component, or null.
    GUIVisual* VisualParent() const;
    // Clears the updated flag (a fresh Init draws only after its next update).
    void ClearUpdated() { m_updated = 0; }

    GUIVisualCallbacks m_callbacks;
    Color m_background{0.5f, 0.55f, 0.5f, 1.0f};
    Color m_hilight3D{0.9f, 0.95f, 0.9f, 1.0f};
    Color m_shadow3D{0.2f, 0.25f, 0.2f, 1.0f};
    int32_t m_showHint = 0;
    String m_hint;
    int32_t m_autoAccept = 0;
    int32_t m_visible = 1;
    int32_t m_focused = 0;
    int32_t m_hovered = 0;
    int32_t m_align = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_autosize = 0;
    int32_t m_center = 0;
    int32_t m_stretch = 0;
    int32_t m_keyInputEnabled = 1;
    int32_t m_mouseInputEnabled = 1;
    int32_t m_ltPoint = 5;
    int32_t m_rbPoint = 5;
    int32_t m_deltaW = 0;
    int32_t m_deltaH = 0;
    int32_t m_transparent = 0;
    int32_t m_updated = 0;
    float m_clickTimer = -1.0f;
    std::unique_ptr<GUITextureRect> m_picture;
};

// The offset along one axis of a component of that size in a reference extent, by the alignment
// bits of the axis; relativeNear adds the position to the near alignment too (visual components).
int32_t AlignedOffset(int32_t align, int32_t position, int32_t size, int32_t reference, int32_t centerBit,
                      int32_t nearBit, int32_t farBit, int32_t relativeBit, bool relativeNear);
