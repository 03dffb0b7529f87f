/*
 * Gives a GUI component a place on screen, a picture and reactions to input. Init reads the
 * settings from an INI section; afterwards HandleMessage is the entry point and passes update,
 * draw, keyboard, mouse, focus and hover messages to the handlers and on to the children. Update
 * follows the parent's size through the anchors and runs the timer that tells a single click from
 * a double one. Mouse messages go to the children first, and a visual that takes one stops it
 * there. Init clears m_updated, so a draw message is ignored until an update message has arrived.
 */
#include "gui/GUIVisual.h"

#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIMessage.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// LEFT and RIGHT carry the same flags as ALH_LEFT and ALH_RIGHT, so a longer keyword that contains
// the shorter one adds no other bit.
constexpr GUIKeyword kAlignKeywords[] = {
    {"AL_NONE", AL_NONE},       {"ALH_CENTER", ALH_CENTER},     {"ALH_LEFT", ALH_LEFT},
    {"ALH_RIGHT", ALH_RIGHT},   {"ALV_CENTER", ALV_CENTER},     {"ALV_TOP", ALV_TOP},
    {"ALV_BOTTOM", ALV_BOTTOM}, {"ALX_RELATIVE", ALX_RELATIVE}, {"ALY_RELATIVE", ALY_RELATIVE},
    {"AL_CLIENT", AL_CLIENT},   {"AL_DEFAULT", AL_NONE},        {"LEFT", ALH_LEFT},
    {"RIGHT", ALH_RIGHT},
};
// The place in this table is the kind that ParseFXType returns, so the order matters.
constexpr const char* kFXTypeKeywords[] = {"FX_NONE", "FX_HILIGHT", "FX_FLASH"};
// Used when there is no Input object to ask; measured in the unit of the step given to Update.
constexpr float kVisualDoubleClickTime = 0.2f;
constexpr int32_t kVisualButtonCount = 3;
} // namespace

int32_t ParseAlign(const char* text)
{
    return ParseGUIFlags(text, kAlignKeywords);
}

// Looks for the keywords anywhere in the text, matching case, and returns the first one in table
// order: FX_FLASH gives 2. Null or a text without a keyword gives 0, the same as FX_NONE.
int32_t ParseFXType(const char* text)
{
    if (text == nullptr)
        return 0;
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kFXTypeKeywords)); ++kind)
    {
        if (std::strstr(text, kFXTypeKeywords[kind]) != nullptr)
            return kind;
    }
    return 0;
}

// The caller owns the picture. The result is null for a null name or when there is no texture
// manager. Unlike GUIVisual::SetTexture, this loads with whatever format selector the manager has
// at the moment.
std::unique_ptr<GUITextureRect> LoadGUIPicture(const char* name)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    return textures != nullptr && name != nullptr ? textures->GetTextureRect(name) : nullptr;
}

// One function serves both axes; the caller passes the bits of the axis it wants. Centre is tested
// before near and near before far, so the first one set decides. With position 10, size 40 and
// reference 100, centre gives (100 - 40 - 10) / 2 = 25 and far gives 60; the relative bit adds the
// position, making 35 and 70. With none of the three bits the position is returned as it is.
int32_t AlignedOffset(int32_t align, int32_t position, int32_t size, int32_t reference, int32_t centerBit,
                      int32_t nearBit, int32_t farBit, int32_t relativeBit, bool relativeNear)
{
    const int32_t relative = (align & relativeBit) != 0 ? position : 0;
    if ((align & centerBit) != 0)
        return (reference - size - position) / 2 + relative;
    if ((align & nearBit) != 0)
        return position + (relativeNear ? relative : 0);
    if ((align & farBit) != 0)
        return reference - size + relative;
    return position;
}

GUIVisual::GUIVisual(const String& name) : GUIComponent(name)
{
    SetClass(kClassGUIVisual, "GUIVisual");
}

GUIVisual::~GUIVisual() = default;

// The base class is asked as well, so a visual also answers to the kinds its base knows. The casts
// to GUIVisual in this code rest on this answer.
bool GUIVisual::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIVisual || GUIComponent::IsKindOf(classId);
}

GUIComponent* GUIVisual::Clone(const String& name) const
{
    auto* component = new GUIVisual(name);
    // Without an INI file Init skips the settings and goes on to clear m_updated and run the base
    // class's Init.
    component->Init(nullptr, nullptr, 0);
    return component;
}

// The kind check is what makes the static_cast valid. A parent that is not a visual counts as
// none, so walks up the tree for position and visibility end there.
GUIVisual* GUIVisual::VisualParent() const
{
    GUIComponent* parent = GetParent();
    return parent != nullptr && parent->IsKindOf(kClassGUIVisual) ? static_cast<GUIVisual*>(parent) : nullptr;
}

int32_t GUIVisual::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    if (ini != nullptr && section != nullptr && section[0] != '\0')
    {
        // The present value is passed as the default, so a missing key leaves the setting alone.
        // Most settings here work this way, which lets values set before Init stand.
        m_visible = ini->GetBool(section, "Visible", m_visible != 0);
        m_autosize = ini->GetBool(section, "Autosize", m_autosize != 0);
        m_center = ini->GetBool(section, "Center", m_center != 0);
        m_stretch = ini->GetBool(section, "Stretch", m_stretch != 0);
        m_transparent = ini->GetBool(section, "Transparent", m_transparent != 0);
        m_showHint = ini->GetBool(section, "ShowHint", m_showHint != 0);
        m_hint = ini->GetString(section, "Hint", m_hint);
        m_autoAccept = ini->GetBool(section, "AutoAccept", m_autoAccept != 0);

        const String texture = ini->GetString(section, "Texture", String());
        const bool hires = ini->GetBool(section, "texture_HiRes", false);
        bool loaded = false;
        // A picture already present is kept, so running Init again does not replace it.
        if (!texture.IsEmpty() && !m_picture)
        {
            SetTexture(texture.c_str(), hires ? 1 : 0);
            // Remembers that the picture came from this call; Texture_Alpha below is applied to
            // such a picture only, while Color also reaches one set earlier.
            loaded = m_picture != nullptr;
            if (!m_picture && ReportsTextureErrors())
                LogError("GUIVisual(class='%s' name='%s')::Init: cannot load texture: '%s'\n",
                         GetClassName().c_str(), GetName().c_str(), texture.c_str());
        }
        // Inverted: a picture that uses its alpha must not be opaque. Without the key the picture
        // keeps its own state.
        if (loaded && ini->HasKey(section, "Texture_Alpha"))
            m_picture->SetOpaque(!ini->GetBool(section, "Texture_Alpha", false));
        if (m_picture && ini->HasKey(section, "Color"))
            m_picture->SetColor(ini->GetColor(section, "Color", Color(1.0f, 1.0f, 1.0f, 1.0f)));

        const String action = ini->GetString(section, "Action", String());
        const GUIApplication* gui = Root::Find<GUIApplication>();
        // An empty or unknown action leaves the click callback as it was.
        if (const NamedAction* named =
                gui != nullptr && !action.IsEmpty() ? gui->FindAction(action.c_str()) : nullptr)
            m_callbacks.click = named->callback;

        m_left = ini->GetInt(section, "Left", m_left);
        m_top = ini->GetInt(section, "Top", m_top);
        m_width = ini->GetInt(section, "Width", m_width);
        m_height = ini->GetInt(section, "Height", m_height);
        m_background = ini->GetColor(section, "clBackground", m_background);
        m_hilight3D = ini->GetColor(section, "cl3DHilight", m_hilight3D);
        m_shadow3D = ini->GetColor(section, "cl3DShadow", m_shadow3D);
        // The alignment and both anchor sets are parsed afresh, from an empty text when the key is
        // missing, and so do not keep an earlier value.
        m_align = ParseAlign(ini->GetString(section, "Align", String()).c_str());
        m_ltPoint = ParseRectBinding(ini->GetString(section, "LTPoint", String()).c_str());
        m_rbPoint = ParseRectBinding(ini->GetString(section, "RBPoint", String()).c_str());
        // Enabled=false turns off both kinds of input, whatever KeyInputEnabled and
        // MouseInputEnabled say.
        if (ini->GetBool(section, "Enabled", true))
        {
            m_keyInputEnabled = ini->GetBool(section, "KeyInputEnabled", m_keyInputEnabled != 0);
            m_mouseInputEnabled = ini->GetBool(section, "MouseInputEnabled", m_mouseInputEnabled != 0);
        }
        else
        {
            m_keyInputEnabled = 0;
            m_mouseInputEnabled = 0;
        }
        // SetTexture has already sized the visual once, but Width and Height were read after it.
        // This second call lets the picture's size win when autosize is on.
        Autosize();
        const GUIVisual* parent = VisualParent();
        // Comes after Autosize because the default is worked out from the final width: a parent
        // 200 wide and a visual 50 wide give 150. Without a key or a visual parent the present
        // value stays.
        if (ini->HasKey(section, "DeltaW"))
            m_deltaW = ini->GetInt(section, "DeltaW", m_deltaW);
        else if (parent != nullptr)
            m_deltaW = parent->m_width - m_width;
        if (ini->HasKey(section, "DeltaH"))
            m_deltaH = ini->GetInt(section, "DeltaH", m_deltaH);
        else if (parent != nullptr)
            m_deltaH = parent->m_height - m_height;
    }
    // Holds back drawing until the next update message, which fits the visual to its parent first.
    m_updated = 0;
    return GUIComponent::Init(ini, section, noInitChild);
}

void GUIVisual::SetVisible(int32_t visible)
{
    if (visible != 0)
        Show();
    else
        Hide();
    // A step of 0 settles the size against the parent at once without moving the click timer on.
    Update(0.0f);
}

// The flag is set before the callback runs, so the callback already sees the new state. Its result
// is passed on; without a callback the result is 0. Hide works the same way.
int32_t GUIVisual::Show()
{
    m_visible = 1;
    return m_callbacks.onShow != nullptr ? m_callbacks.onShow(GetOwner(), this) : 0;
}

int32_t GUIVisual::Hide()
{
    m_visible = 0;
    return m_callbacks.onHide != nullptr ? m_callbacks.onHide(GetOwner(), this) : 0;
}

// Takes ownership and destroys the picture held before. Null just removes the picture and returns
// 0, leaving the visual's size alone.
int32_t GUIVisual::SetTexture(std::unique_ptr<GUITextureRect> picture)
{
    m_picture = std::move(picture);
    if (!m_picture)
        return 0;
    Autosize();
    return 1;
}

int32_t GUIVisual::SetTexture(const char* name, int32_t hires)
{
    // An empty name is a request to have no picture, so nothing is logged.
    if (name == nullptr || name[0] == '\0')
        return SetTexture(nullptr);
    std::unique_ptr<GUITextureRect> picture;
    const GUIApplication* gui = Root::Find<GUIApplication>();
    if (GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr)
    {
        // The selector belongs to the shared manager, so it is put back after the load; otherwise
        // later loads elsewhere would use the format chosen here.
        const int32_t selector = textures->GetFormatSelector();
        textures->SetFormatSelector(hires != 0 ? 0 : 2);
        picture = textures->GetTextureRect(name);
        textures->SetFormatSelector(selector);
    }
    if (!picture)
        LogError("GUIVisual(class='%s' name='%s')::SetTexture: cannot load texture: '%s'\n",
                 GetClassName().c_str(), GetName().c_str(), name);
    // After a failed load this passes null: the old picture is gone and the result is 0.
    return SetTexture(std::move(picture));
}

// Goes down through the visual children at any depth below this one. The count returned covers the
// direct children, visual or not.
int32_t GUIVisual::SetInputEnabled(int32_t enabled)
{
    m_keyInputEnabled = enabled;
    m_mouseInputEnabled = enabled;
    const IndexedList<GUIComponent>& children = GetChildren();
    for (auto it = children.Begin(); it != children.End(); ++it)
    {
        if ((*it)->IsKindOf(kClassGUIVisual))
            static_cast<GUIVisual*>(*it)->SetInputEnabled(enabled);
    }
    return children.GetCount();
}

// Adds this visual's place to the point and then walks up the visual parents, so the sum is a
// place on screen. It also has a side effect: with AL_CLIENT the visual takes on its parent's
// size, and a null point can be passed for that effect alone.
void GUIVisual::AddScreenPosition(IntPoint* point)
{
    GUIVisual* parent = VisualParent();
    int32_t x = m_left;
    int32_t y = m_top;
    if (parent != nullptr)
    {
        // All bits of AL_CLIENT must be set, so an alignment that shares just some of them does
        // not fill the parent.
        if ((m_align & AL_CLIENT) == AL_CLIENT)
        {
            x = 0;
            y = 0;
            m_width = parent->m_width;
            m_height = parent->m_height;
        }
        else
        {
            // Without a visual parent there is nothing to align to, and m_left and m_top are used
            // unchanged.
            x = AlignedOffset(m_align, m_left, m_width, parent->m_width, ALH_CENTER, ALH_LEFT, ALH_RIGHT,
                              ALX_RELATIVE, true);
            y = AlignedOffset(m_align, m_top, m_height, parent->m_height, ALV_CENTER, ALV_TOP, ALV_BOTTOM,
                              ALY_RELATIVE, true);
        }
    }
    if (point == nullptr)
        return;
    point->x += x;
    point->y += y;
    if (parent != nullptr)
        parent->AddScreenPosition(point);
}

IntPoint GUIVisual::GetScreenPosition()
{
    IntPoint point;
    AddScreenPosition(&point);
    return point;
}

bool GUIVisual::PointInRect(int32_t x, int32_t y)
{
    if (m_transparent != 0)
        return false;
    // Asked for first, because it can change the width and height compared on the next line.
    const IntPoint origin = GetScreenPosition();
    // The last pixel inside counts and the next does not: an origin of 10 and a width of 5 cover
    // 10 to 14.
    return x >= origin.x && x <= origin.x + m_width - 1 && y >= origin.y && y <= origin.y + m_height - 1;
}

// Finds the innermost visual under the point. Children are tried from last to first, the reverse
// of the order they are stored in, so of two overlapping children the later one is found. A child
// need not lie inside this visual, and a transparent visual is passed over while its children can
// still be hit.
GUIVisual* GUIVisual::HitTest(const IntPoint& point)
{
    const IndexedList<GUIComponent>& children = GetChildren();
    for (int32_t i = children.GetCount() - 1; i >= 0; --i)
    {
        GUIComponent* child = children.GetItem(i);
        if (!child->IsKindOf(kClassGUIVisual))
            continue;
        if (GUIVisual* hit = static_cast<GUIVisual*>(child)->HitTest(point))
            return hit;
    }
    if (m_transparent != 0 || !IsShown())
        return nullptr;
    return PointInRect(point.x, point.y) ? this : nullptr;
}

// Purely a test of rectangles: hidden and transparent children count as well. A child's own
// children are searched even when the point is outside the child, as they may reach beyond it.
bool GUIVisual::ContainsPointInChildren(const IntPoint& point)
{
    const IndexedList<GUIComponent>& children = GetChildren();
    for (auto it = children.Begin(); it != children.End(); ++it)
    {
        if (!(*it)->IsKindOf(kClassGUIVisual))
            continue;
        auto* child = static_cast<GUIVisual*>(*it);
        const IntPoint origin = child->GetScreenPosition();
        if (point.x >= origin.x && point.x < origin.x + child->m_width && point.y >= origin.y &&
            point.y < origin.y + child->m_height)
            return true;
        if (child->ContainsPointInChildren(point))
            return true;
    }
    return false;
}

// A visual counts as shown just when none of its visual ancestors is hidden.
bool GUIVisual::IsShown() const
{
    for (const GUIVisual* visual = this; visual != nullptr; visual = visual->VisualParent())
    {
        if (visual->m_visible == 0)
            return false;
    }
    return true;
}

float GUIVisual::DoubleClickTime()
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? input->GetDoubleClickTime() : kVisualDoubleClickTime;
}

// With a double-click callback the click cannot be reported yet. The first call starts the timer
// at 0 and returns; Update calls again once the time has run out, and then the callback runs. For
// a time of 0.2 and steps of 0.15 that is the second update, at 0.30. Without a double-click
// callback the click is reported at once.
void GUIVisual::Click()
{
    if (m_callbacks.doubleClick != nullptr && m_clickTimer < DoubleClickTime())
    {
        // A negative timer means no click is waiting. A further click during the wait does not
        // start the time over.
        if (m_clickTimer < 0.0f)
            m_clickTimer = 0.0f;
        return;
    }
    m_clickTimer = -1.0f;
    if (m_callbacks.click != nullptr)
        m_callbacks.click(GetOwner(), this);
}

void GUIVisual::RightClick()
{
    // Also drops a left click that is still waiting, so it is not reported after the right click.
    // DoubleClick clears the timer for the same reason: the waiting first click is part of the
    // double click.
    m_clickTimer = -1.0f;
    if (m_callbacks.rightClick != nullptr)
        m_callbacks.rightClick(GetOwner(), this);
}

void GUIVisual::DoubleClick()
{
    m_clickTimer = -1.0f;
    if (m_callbacks.doubleClick != nullptr)
        m_callbacks.doubleClick(GetOwner(), this);
}

void GUIVisual::RightDoubleClick()
{
    if (m_callbacks.rightDoubleClick != nullptr)
        m_callbacks.rightDoubleClick(GetOwner(), this);
}

bool GUIVisual::BeginDrag(const IntPoint& position, GUIDragInfo* info)
{
    if (m_callbacks.beginDrag == nullptr)
        return false;
    // Starts as a refusal: a callback that does not write the result allows no drag. AcceptDrop
    // treats its answer the same way.
    int32_t result = 0;
    m_callbacks.beginDrag(GetOwner(), this, &result, position, info);
    return result != 0;
}

bool GUIVisual::AcceptDrop(GUIVisual* dragged)
{
    if (dragged == nullptr || m_callbacks.acceptDrop == nullptr)
        return false;
    int32_t result = 0;
    m_callbacks.acceptDrop(GetOwner(), this, dragged, &result);
    return result != 0;
}

void GUIVisual::Dropped(GUIVisual* target)
{
    if (m_callbacks.dropped != nullptr)
        m_callbacks.dropped(GetOwner(), this, target);
}

void GUIVisual::DragCancelled()
{
    if (m_callbacks.dragCancelled != nullptr)
        m_callbacks.dragCancelled(GetOwner(), this);
}

void GUIVisual::Update(float step)
{
    if (const GUIVisual* parent = VisualParent(); parent != nullptr)
    {
        const int32_t pw = parent->m_width;
        const int32_t ph = parent->m_height;
        // A visual exactly as large as its parent is left alone.
        if (pw != m_width || ph != m_height)
        {
            // How far the right edge is from keeping its gap to the parent. With left 10, width
            // 50, m_deltaW 140 and a parent grown from 200 to 240, dx is 240 - (140 + 10 + 50) =
            // 40. Anchored by its right edge, the visual becomes 90 wide, and the next update
            // finds 240 - (140 + 10 + 90) = 0.
            const int32_t dx = pw - (m_deltaW + m_left + m_width);
            const int32_t dy = ph - (m_deltaH + m_top + m_height);
            int32_t left = m_left;
            int32_t top = m_top;
            int32_t right = m_left + m_width;
            int32_t bottom = m_top + m_height;
            // The right and bottom edges move first, because the left and top ones are then held
            // against the new values. Each moving edge stops at the opposite one, so the width and
            // height do not turn negative.
            if ((m_rbPoint & RBH_RIGHT) != 0)
                right = std::max(right + dx, left);
            if ((m_rbPoint & RBV_BOTTOM) != 0)
                bottom = std::max(bottom + dy, top);
            if ((m_ltPoint & RBH_RIGHT) != 0)
                left = std::min(left + dx, right);
            if ((m_ltPoint & RBV_BOTTOM) != 0)
                top = std::min(top + dy, bottom);
            m_left = left;
            m_top = top;
            SetWidth(right - left);
            SetHeight(bottom - top);
        }
    }
    if (m_clickTimer >= 0.0f)
    {
        m_clickTimer += step;
        const float doubleClickTime = DoubleClickTime();
        if (m_clickTimer > doubleClickTime)
        {
            // Set to exactly the limit so that the test in Click fails and the callback runs
            // instead of the wait going on.
            m_clickTimer = doubleClickTime;
            Click();
            m_clickTimer = -1.0f;
        }
    }
}

void GUIVisual::Autosize()
{
    // Does nothing without a picture, so the size read from the INI file or set by hand stays.
    if (m_autosize != 0 && m_picture)
        m_picture->GetSize(m_width, m_height);
}

// While a button is held, the capture keeps mouse messages acted on by this visual even when the
// pointer leaves its rectangle; see HandleOwnMouse. The capture is given back once the button that
// started it is up.
void GUIVisual::FollowCapture(GUIApplication& gui, const MouseState& mouse)
{
    if (gui.GetMouseCapture() == this)
    {
        if (IsKeyStateUp(mouse.buttons[gui.GetCaptureButton()]))
            gui.RestoreMouseCapture();
        return;
    }
    if (!gui.IsCaptureOpen())
        return;
    // The lowest button held wins and is remembered with the capture, so releasing another button
    // does not end it.
    for (int32_t button = 0; button < kVisualButtonCount; ++button)
    {
        if (IsKeyStateDown(mouse.buttons[button]))
        {
            gui.SetMouseCapture(this, button);
            return;
        }
    }
}

void GUIVisual::SendHover(int32_t value)
{
    GUIMessage hover;
    hover.kind = kGUIMessageHover;
    hover.parameter.value = value;
    if (const GUIApplication* gui = Root::Find<GUIApplication>())
        hover.time = gui->GetTime();
    // Sent through HandleMessage rather than straight to HandleHover, so that NotifyMessage gets
    // hover changes like other messages.
    HandleMessage(&hover);
}

void GUIVisual::HandleFocus(int32_t value)
{
    // Stored before the callback, which can then read the new state; HandleHover does the same.
    m_focused = value;
    const GUIVisualCallback callback = value != 0 ? m_callbacks.focusGained : m_callbacks.focusLost;
    if (callback != nullptr)
        callback(GetOwner(), this);
}

void GUIVisual::HandleHover(int32_t value)
{
    m_hovered = value;
    const GUIVisualCallback callback = value != 0 ? m_callbacks.mouseEnter : m_callbacks.mouseLeave;
    if (callback != nullptr)
        callback(GetOwner(), this);
}

int32_t GUIVisual::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    NotifyMessage(message);
    switch (message->kind)
    {
    case kGUIMessageUpdate:
        // Hidden visuals are updated too, so their size and click timer stay current. The visual
        // goes before its children, which compare themselves with its new width and height.
        m_updated = 1;
        Update(message->parameter.step);
        DispatchToChildren(message);
        return 0;
    case kGUIMessageDraw:
        // The children are skipped along with a visual that is hidden or not yet updated.
        if (m_visible == 0 || m_updated == 0)
            return 0;
        // The visual draws before its children, so they come out on top of it.
        Draw();
        DispatchToChildren(message);
        return 0;
    case kGUIMessageKeyboard:
        if (m_visible == 0)
            return 0;
        // Disabled key input silences this visual's own callback; the children still get the
        // message and decide for themselves.
        if (m_keyInputEnabled != 0 && m_callbacks.key != nullptr)
            m_callbacks.key(GetOwner(), this, message->parameter.keyStates);
        DispatchToChildren(message);
        return 0;
    case kGUIMessageMouse:
        return HandleMouse(message);
    case kGUIMessageFocus:
        HandleFocus(message->parameter.value);
        return 0;
    case kGUIMessageHover:
        HandleHover(message->parameter.value);
        return 0;
    default:
        if (m_visible == 0)
            return 0;
        NotifyMessage(message);
        return DispatchToChildren(message);
    }
}

int32_t GUIVisual::HandleMouse(const GUIMessage* message)
{
    if (m_visible == 0)
        return 0;
    // A result of 2 means that a visual has taken the mouse message. Children come first, and once
    // one of them takes it this visual does not act on it.
    if (DispatchToChildren(message) == 2)
        return 2;
    return HandleOwnMouse(message);
}

int32_t GUIVisual::HandleOwnMouse(const GUIMessage* message)
{
    if (m_mouseInputEnabled == 0)
        return 0;
    MouseState* mouse = message->parameter.mouse;
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (mouse == nullptr || gui == nullptr)
        return 0;
    const bool isCapture = gui->GetMouseCapture() == this;
    // PointInRect is false for a transparent visual, so such a visual gets past this test by
    // holding the capture and not by its place.
    if (PointInRect(static_cast<int32_t>(mouse->x), static_cast<int32_t>(mouse->y)) || isCapture)
    {
        if (m_callbacks.mouse != nullptr)
            m_callbacks.mouse(GetOwner(), this, mouse);
        // Sent on the change alone, so mouseEnter runs once per entry and not with each mouse
        // message.
        if (m_hovered == 0)
            SendHover(1);
        gui->SetConsumed();
        // A double click and a release are alternatives: a message that carries both is reported
        // as a double click and not as a click too. The right button below follows the same rule.
        if (mouse->doubleClick[0] != 0)
        {
            if (m_transparent == 0)
                mouse->doubleClick[0] = 0;
            DoubleClick();
        }
        else if (mouse->buttons[0] == kKeyWentUp)
        {
            // Turns the release into a plain up state, so that a visual reading the same
            // MouseState later does not see another release. A transparent visual leaves it for
            // the others. It is done before the callbacks run.
            if (m_transparent == 0)
                mouse->buttons[0] = kKeyUp;
            if (m_callbacks.leftRelease != nullptr)
                m_callbacks.leftRelease(GetOwner(), this);
            Click();
        }
        if (mouse->doubleClick[1] != 0)
        {
            if (m_transparent == 0)
                mouse->doubleClick[1] = 0;
            RightDoubleClick();
        }
        else if (mouse->buttons[1] == kKeyWentUp)
        {
            if (m_transparent == 0)
                mouse->buttons[1] = kKeyUp;
            RightClick();
        }
        // Comes after the clicks, so a release is reported before the capture is given back.
        FollowCapture(*gui, *mouse);
    }
    else if (m_hovered != 0)
    {
        SendHover(0);
    }
    // A hovered visual that is not transparent takes the message, which keeps it from its parent's
    // own mouse handling. A transparent one has reacted but lets the message pass.
    return m_hovered != 0 && m_transparent == 0 ? 2 : 0;
}
