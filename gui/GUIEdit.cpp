/*
 * Turns keyboard messages into edits of a one-line caption, and clicks on child parts into steps
 * of a number. In the edit, HandleMessage changes caption and cursor together and then records the
 * caption; Update compares that record with the current caption to notice text set from elsewhere,
 * and also runs the blink whose state Draw reads. In the spin edit, Init builds four child parts
 * whose clicks find their way back through the part's parent to StepUp or StepDown, and Update
 * writes the numbers into the panel captions.
 */
#include "gui/GUIEdit.h"

#include "audio/SoundManager.h"
#include "effects/PlaneSymbol.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIFont.h"
#include "gui/GUIMessage.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr const char* kBeepSound = "GUI\\Beep.wav";
// The blink half-period after a key that is not an editing key.
constexpr float kTypingFlashDelay = 1.0f;
// Room kept free right of a long text's shown end.
constexpr int32_t kCursorRoom = 10;
} // namespace

GUIEdit::GUIEdit(const String& name) : GUIText(name)
{
    SetClass(kClassGUIEdit, "GUIEdit");
}

GUIEdit::~GUIEdit() = default;

bool GUIEdit::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIEdit || GUIText::IsKindOf(classId);
}

// The clone takes nothing but the name: an Init without a section reads no keys, so mask, length
// limit and callback keep their defaults and there is no cursor symbol yet.
GUIComponent* GUIEdit::Clone(const String& name) const
{
    auto* edit = new GUIEdit(name);
    edit->Init(nullptr, "", 0);
    return edit;
}

int32_t GUIEdit::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    SetTextAlign(ALH_LEFT | ALV_TOP);
    SetAlignFlags(ALH_LEFT | ALV_TOP);
    const bool described = ini != nullptr && section != nullptr && section[0] != '\0';
    if (described)
    {
        m_cursorText = ini->GetString(section, "Cursor", String("|"));
        m_cursorFlashDelay = ini->GetFloat(section, "CursorFlashDelay", m_cursorFlashDelay);
        m_inputMask = ini->GetString(section, "InputMask", m_inputMask);
        m_invertMask = ini->GetBool(section, "InvertMask", m_invertMask != 0);
        m_maxLength = ini->GetInt(section, "MaxLength", m_maxLength);
    }
    const int32_t result = GUIText::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    // The symbol is made with the text's font, so this comes after GUIText::Init. It may stay
    // null, which is why Update, Draw and GetHeight test it.
    if (described && GetFont() != nullptr)
        m_cursorSymbol = GetFont()->CreateText(m_cursorText.c_str(), 0.0f, 0.0f, -1.0f);
    m_cursor = GetCaption().GetLength();
    return 0;
}

// Not a plain getter: it stores the symbol's height in m_height. Without a symbol the stored
// height is returned unchanged.
int32_t GUIEdit::GetHeight()
{
    if (m_cursorSymbol && m_cursorSymbol->GetQuadCount() > 0)
    {
        float w = 0.0f;
        float h = 0.0f;
        m_cursorSymbol->GetSize(0, w, h);
        m_height = static_cast<int32_t>(h);
    }
    return m_height;
}

int32_t GUIEdit::SyncText()
{
    if (GetCaption() == m_seenCaption)
        return 0;
    m_seenCaption = GetCaption();
    m_cursor = m_seenCaption.GetLength();
    return 1;
}

void GUIEdit::NotifyChange(const String& text)
{
    if (m_changeCallback != nullptr)
        m_changeCallback(GetOwner(), this, text);
}

void GUIEdit::Type(char c)
{
    const String& caption = GetCaption();
    const int32_t length = caption.GetLength();
    // A limit of 0 means no limit. At the limit the character is dropped with neither beep nor
    // callback.
    if (m_maxLength != 0 && length >= m_maxLength)
        return;
    // The character is refused when "found in the mask" equals "mask inverted". With mask "0123"
    // and no inversion, '5' is not found (false == false) and is refused, while '1' passes;
    // inverted, '1' is refused and '5' passes. An empty mask lets every character through.
    if (!m_inputMask.IsEmpty() && (m_inputMask.FindChar(c) >= 0) == (m_invertMask != 0))
    {
        if (SoundManager* sound = Root::Find<SoundManager>())
            sound->PlaySound(kBeepSound, 1.0f, 0);
        return;
    }
    // A caption changed by code may be shorter than the cursor's place.
    m_cursor = std::min(m_cursor, length);
    const String typed(c);
    // With "abc" and the cursor at 1, typing x joins "a", "x" and "bc" into "axbc", and the cursor
    // moves on to 2, so the next character of the same message lands behind it.
    SetCaption(caption.Left(m_cursor) + typed + caption.Mid(m_cursor, length - m_cursor));
    ++m_cursor;
    NotifyChange(typed);
}

int32_t GUIEdit::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr || message->kind != kGUIMessageKeyboard)
        return GUIText::HandleMessage(message);
    Input* input = Root::Find<Input>();
    // Without keyboard input the message ends here; the children do not get it either.
    if (m_keyInputEnabled == 0 || input == nullptr)
        return 0;
    String text;
    bool backspace = false;
    bool del = false;
    bool left = false;
    bool right = false;
    input->ReadText(text, backspace, del, left, right);
    // Compared as bytes: CP1251 letters lie above 127.
    const std::string_view typed(text.c_str(), static_cast<size_t>(text.GetLength()));
    // One control code drops the whole message, the editing flags included, before caption or
    // cursor has changed.
    if (std::any_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return 0;
    // A slow tick may hold several characters; each is typed, in order.
    for (const char c : typed)
        Type(c);
    const String& caption = GetCaption();
    // SetCursorPos sets no upper bound, so the cursor is brought inside the caption before Left
    // and Mid use it.
    m_cursor = std::min(m_cursor, caption.GetLength());
    if (backspace && !caption.IsEmpty() && m_cursor > 0)
    {
        // With "abc" and the cursor at 2, Left(1) and Mid(2, 1) give "ac", and the cursor steps
        // back to 1.
        SetCaption(caption.Left(m_cursor - 1) + caption.Mid(m_cursor, caption.GetLength() - m_cursor));
        --m_cursor;
        NotifyChange(String(kBackspaceCode));
    }
    // The cursor stays where it is, as the text behind it moves up. The callback is told of the
    // key even at the end of the text, where nothing is removed.
    if (del)
    {
        if (m_cursor < caption.GetLength())
            SetCaption(caption.Left(m_cursor) +
                       caption.Mid(m_cursor + 1, caption.GetLength() - m_cursor - 1));
        NotifyChange(String(kDeleteCode));
    }
    // Replaces the delay read by Init. Zero makes Update hold the cursor visible while the player
    // moves or deletes; any other message handled here brings the slow blink.
    m_cursorFlashDelay = left || right || del || backspace ? 0.0f : kTypingFlashDelay;
    if (left && m_cursor > 0)
        --m_cursor;
    if (right && m_cursor < GetCaption().GetLength())
        ++m_cursor;
    // These come after the arrows and so override them; with both keys down, End wins.
    if (IsKeyStateDown(input->GetKeyState(Platform::DIK_HOME)))
        m_cursor = 0;
    if (IsKeyStateDown(input->GetKeyState(Platform::DIK_END)))
        m_cursor = GetCaption().GetLength();
    // Marks the edits above as already seen. Otherwise the next SyncText would take them for a
    // caption set by code and throw the cursor to the end: after x is typed into "abc" at 1, it
    // would jump from 2 to 4.
    m_seenCaption = GetCaption();
    if (m_callbacks.key != nullptr)
        m_callbacks.key(GetOwner(), this, message->parameter.keyStates);
    DispatchToChildren(message);
    return 0;
}

void GUIEdit::Update(float step)
{
    GUIText::Update(step);
    SyncText();
    if (m_cursorSymbol && m_cursorSymbol->GetQuadCount() > 0)
    {
        float w = 0.0f;
        float h = 0.0f;
        m_cursorSymbol->GetSize(0, w, h);
        m_height = static_cast<int32_t>(h);
        // A width of 0 means no clipping. With a width of 200 and a cursor 8 wide, the limit
        // passed is 200 - 8 - 10 = 182.
        if (m_width != 0)
            ClipLineLeft(0, m_width - static_cast<int32_t>(w) - kCursorRoom);
    }
    if (m_cursorFlashDelay != 0.0f)
    {
        // The delay is half a blink: at 0.5 the cursor is shown for 0.5 and hidden for 0.5. Time
        // beyond the delay is dropped, not carried over.
        m_blinkTimer += step;
        if (m_blinkTimer >= m_cursorFlashDelay)
        {
            m_blinkTimer = 0.0f;
            m_cursorShown = m_cursorShown != 0 ? 0 : 1;
        }
    }
    else
    {
        m_cursorShown = 1;
    }
}

void GUIEdit::Draw()
{
    GUIText::Draw();
    if (!m_cursorSymbol || m_cursorShown == 0 || !IsKeyInputEnabled() || !IsMouseInputEnabled())
        return;
    const IntPoint origin = GetScreenPosition();
    int32_t x = origin.x;
    const String& caption = GetCaption();
    // The cursor stands behind the text to its left, less the part clipped away: 150 pixels of
    // text with 30 clipped put it 120 right of the origin, before the shift by 1 below. The cursor
    // is bounded again because the caption can change between Update and Draw.
    if (!caption.IsEmpty() && GetFont() != nullptr)
        // The hidden start of a long text lies left of the edit.
        x += GetFont()->GetTextWidth(caption.Left(std::min(m_cursor, caption.GetLength()))) -
             GetClippedWidth(0);
    m_cursorSymbol->SetPosition(static_cast<float>(x - 1), static_cast<float>(origin.y + 1), -1);
    RenderHidden(m_cursorSymbol.get());
}

GUISpinEdit::GUISpinEdit(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUISpinEdit, "GUISpinEdit");
}

GUISpinEdit::~GUISpinEdit() = default;

bool GUISpinEdit::IsKindOf(int32_t classId) const
{
    return classId == kClassGUISpinEdit || GUIPanel::IsKindOf(classId);
}

// The clone has no buttons or panels; they come with an Init that names a "comp_file".
GUIComponent* GUISpinEdit::Clone(const String& name) const
{
    auto* spin = new GUISpinEdit(name);
    spin->Init(nullptr, "", 0);
    return spin;
}

// The kind is tested before the cast, so a part placed under another kind of parent gives null and
// its click does nothing.
GUISpinEdit* GUISpinEdit::Of(GUIVisual* part)
{
    GUIComponent* parent = part != nullptr ? part->GetParent() : nullptr;
    return parent != nullptr && parent->IsKindOf(kClassGUISpinEdit) ? static_cast<GUISpinEdit*>(parent)
                                                                    : nullptr;
}

// The format must hold one %s for this component's name: "%s_button_up" in a spin edit named
// "volume" gives "volume_button_up". A component that is not a visual is deleted again, since the
// cast and the click callback need one.
GUIVisual* GUISpinEdit::MakePart(const char* format, const char* section, GUIVisualCallback click)
{
    String name;
    name.Format(format, GetName().c_str());
    GUIComponent* part = CreateComponent(name, m_compFile.c_str(), section, 0);
    if (part == nullptr)
        return nullptr;
    if (!part->IsKindOf(kClassGUIVisual))
    {
        DeleteComponent(part);
        return nullptr;
    }
    auto* visual = static_cast<GUIVisual*>(part);
    visual->GetCallbacks().click = click;
    return visual;
}

int32_t GUISpinEdit::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIPanel::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (ini == nullptr || section == nullptr || section[0] == '\0')
        return 0;
    m_value = ini->GetInt(section, "value", 0);
    m_upValue = ini->GetInt(section, "up_value", 0);
    m_downValue = ini->GetInt(section, "down_value", 0);
    m_compFile = ini->GetString(section, "comp_file", String());
    m_delta = ini->GetInt(section, "value_delta", 0);
    // The button test keeps a second Init from making the parts twice; the numbers above are still
    // read anew.
    if (!m_compFile.IsEmpty() && m_upButton == nullptr)
    {
        // The handlers capture nothing, so the spin edit is found from the clicked part.
        const GUIVisualCallback up = [](void*, GUIVisual* part)
        {
            if (GUISpinEdit* spin = Of(part))
                spin->StepUp();
        };
        const GUIVisualCallback down = [](void*, GUIVisual* part)
        {
            if (GUISpinEdit* spin = Of(part))
                spin->StepDown();
        };
        m_upButton = MakePart("%s_button_up", "btSpinEditUp", up);
        m_downButton = MakePart("%s_button_down", "btSpinEditDown", down);
        m_upPanel = MakePart("%s_panel_up", "pUp", up);
        m_downPanel = MakePart("%s_panel_down", "pDown", down);
    }
    return 0;
}

// The callback gets the address of a local copy, so its change holds for this step only and
// m_delta stays. With value 5 and delta 2 the result is 7, or 5 if the callback writes 0. No range
// is enforced here.
void GUISpinEdit::StepUp()
{
    int32_t step = m_delta;
    if (m_onUp != nullptr)
        m_onUp(GetOwner(), this, &step);
    m_value += step;
}

void GUISpinEdit::StepDown()
{
    int32_t step = m_delta;
    if (m_onDown != nullptr)
        m_onDown(GetOwner(), this, &step);
    m_value -= step;
}

void GUISpinEdit::Update(float step)
{
    // Only a panel has the caption used here, so a part of another visual kind is passed over and
    // shows no number.
    const auto show = [](GUIVisual* part, int32_t number)
    {
        if (part == nullptr || !part->IsKindOf(kClassGUIPanel))
            return;
        String text;
        text.Format("%d", number);
        if (GUIText* caption = static_cast<GUIPanel*>(part)->GetCaption())
            caption->SetCaption(text);
    };
    // The captions are rewritten on each update, so SetValue and the steps need only change the
    // number.
    show(this, m_value);
    show(m_upPanel, m_upValue);
    show(m_downPanel, m_downValue);
    GUIPanel::Update(step);
}
