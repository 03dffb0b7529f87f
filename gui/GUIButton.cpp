/*
 * Turns input messages into a button state and draws the button from it. HandleMessage routes
 * keyboard, mouse and hover messages to handlers that set m_state, raise clicks and start or end
 * the press repeat. Update forces the disabled state from the input switches and runs the repeat
 * timers. Draw asks GetStateTexture for the picture, and that call also restyles the caption, so
 * it has to come before the caption is drawn. m_clickAllowed links the two halves: the repeat
 * clears it so that a long press does not also click on release.
 */
#include "gui/GUIButton.h"

#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIFont.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextFX.h"
#include "gui/GUITextureRect.h"
#include "platform/dinput/DirectInputKeys.h"

namespace
{
const Color kButtonPictureColor{1.0f, 1.0f, 1.0f, 1.0f};

// One state's keys: "<prefix>Texture", "<prefix>Color", "<prefix>FColor", "<prefix>FFlags".
struct StateKeys
{
    const char* texture;
    const char* color;
    const char* fontColor;
    const char* fontFlags;
    // Names the picture in the log when it fails to load; it is not a section key.
    const char* logName;
};

constexpr StateKeys kHighlightKeys{"HiLight_Texture", "HiLight_Color", "HiLight_FColor", "HiLight_FFlags",
                                   "hi_tex"};
constexpr StateKeys kPressedKeys{"Down_Texture", "Down_Color", "Down_FColor", "Down_FFlags", "down_tex"};
constexpr StateKeys kDisabledKeys{"Gray_Texture", "Gray_Color", "Gray_FColor", "Gray_FFlags", "dis_tex"};
constexpr StateKeys kCheckedKeys{"Check_Texture", "Check_Color", "Check_FColor", "Check_FFlags", "check_tex"};
} // namespace

GUIButton::GUIButton(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIButton, "GUIButton");
}

GUIButton::~GUIButton() = default;

bool GUIButton::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIButton || GUIPanel::IsKindOf(classId);
}

// Copies nothing from this button but its class: the new one has the constructor's defaults, since
// Init without a section returns before reading keys. The caller receives the only pointer to it.
GUIComponent* GUIButton::Clone(const String& name) const
{
    auto* button = new GUIButton(name);
    button->Init(nullptr, "", 0);
    return button;
}

int32_t GUIButton::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIPanel::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (ini == nullptr || section == nullptr || section[0] == '\0')
        return 0;

    // A picture of the state from its key, logged when the name loads nothing, coloured when the
    // section has the state's colour key.
    const auto readPicture = [&](const char* textureKey, const char* colorKey, const char* logName,
                                 std::unique_ptr<GUITextureRect>& picture)
    {
        // A missing key keeps the picture already held, while a name that fails to load replaces
        // it with null.
        const String name = ini->GetString(section, textureKey, String());
        if (name.IsEmpty())
            return;
        picture = LoadGUIPicture(name.c_str());
        if (!picture)
            LogError("GUIButton(class='%s' name='%s')::Init: cannot load texture(%s): '%s'\n",
                     GetClassName().c_str(), GetName().c_str(), logName, name.c_str());
        else if (ini->HasKey(section, colorKey))
            picture->SetColor(ini->GetColor(section, colorKey, kButtonPictureColor));
    };
    const auto readLook = [&](const char* colorKey, const char* flagsKey, CaptionLook& look)
    {
        // A missing colour key falls back to the look's current colour. Flags have no such
        // fallback: they are parsed again on each Init, from an empty string when the key is
        // missing.
        look.color = ini->GetColor(section, colorKey, look.color);
        look.flags = GUIFont::ParseFontFlags(ini->GetString(section, flagsKey, String()).c_str());
    };

    m_keyCode = KeyNameToCode(ini->GetString(section, "Key", String()));
    // A picture already held at this point stays, and "Texture" is then not read at all. The local
    // pointer lets a failed load leave the button's picture untouched.
    if (!m_picture)
    {
        std::unique_ptr<GUITextureRect> normal;
        readPicture("Texture", "Color", "texture", normal);
        if (normal)
            GUIVisual::SetTexture(std::move(normal));
    }
    readLook("FontColor", "FFlags", m_looks[kNormal]);
    // Both arrays must keep the order of the state constants, because entry i fills look i + 1:
    // highlight (i = 0) goes to look 1, checked (i = 3) to look 4. Look 0 is the normal one, read
    // above.
    const StateKeys* keys[] = {&kHighlightKeys, &kPressedKeys, &kDisabledKeys, &kCheckedKeys};
    std::unique_ptr<GUITextureRect>* pictures[] = {&m_highlight, &m_pressed, &m_disabled, &m_checkedPicture};
    for (int32_t i = 0; i < 4; ++i)
    {
        readPicture(keys[i]->texture, keys[i]->color, keys[i]->logName, *pictures[i]);
        readLook(keys[i]->fontColor, keys[i]->fontFlags, m_looks[i + 1]);
    }
    readPicture("Image_Texture", "Image_Color", "image_tex", m_image);
    m_imageStretch = ini->GetBool(section, "Image_Stretch", m_imageStretch != 0);
    m_imageDX = ini->GetInt(section, "image_dx", m_imageDX);
    m_imageDY = ini->GetInt(section, "image_dy", m_imageDY);
    m_checked = ini->GetBool(section, "Checked", m_checked != 0);
    m_pressDelayBefore = ini->GetFloat(section, "press_delay_before", m_pressDelayBefore);
    m_pressInterval = ini->GetFloat(section, "press_interval", m_pressInterval);
    return 0;
}

// The look indexes m_looks unchecked, so it must be 0 to 4.
void GUIButton::ApplyLook(int32_t look)
{
    GUIText* caption = GetCaption();
    if (caption == nullptr)
        return;
    // A caption without a font still takes the colour, which it keeps for its lines.
    if (GUIFont* font = caption->GetFont())
        font->SetFlags(m_looks[look].flags);
    caption->SetTextColor(m_looks[look].color);
}

// Picks the picture and styles the caption in one step. The checked look wins over m_state, but
// only while the button is enabled. The result stays owned by the button and may be null, as there
// is no fall-back to the normal picture. While a caption effect runs, the looks other than the
// pressed one are held back so they do not overwrite the effect's colours.
GUITextureRect* GUIButton::GetStateTexture()
{
    GUIText* caption = GetCaption();
    const bool effectRunning = caption != nullptr && caption->IsEffectRunning();
    if (IsEnabled() && m_checked != 0)
    {
        if (!effectRunning)
            ApplyLook(kCheckedLook);
        return m_checkedPicture.get();
    }
    switch (m_state)
    {
    case kHighlighted:
        if (!effectRunning)
            ApplyLook(kHighlighted);
        return m_highlight.get();
    case kPressed:
        // A press does not wait for a running effect: it takes its look at once and ends the
        // effect.
        ApplyLook(kPressed);
        if (effectRunning)
            caption->EndEffects();
        return m_pressed.get();
    case kDisabled:
        if (!effectRunning)
            ApplyLook(kDisabled);
        return m_disabled.get();
    // Also takes in values outside the four states, since SetState stores whatever it is given.
    default:
        if (!effectRunning)
            ApplyLook(kNormal);
        return m_picture.get();
    }
}

void GUIButton::SetTextureColor(const Color& color, const PictureSelection& which)
{
    const std::pair<bool, GUITextureRect*> pictures[] = {
        {which.normal, m_picture.get()},         {which.highlight, m_highlight.get()},
        {which.pressed, m_pressed.get()},        {which.disabled, m_disabled.get()},
        {which.checked, m_checkedPicture.get()}, {which.image, m_image.get()}};
    for (const auto& [chosen, picture] : pictures)
    {
        if (chosen && picture != nullptr)
            picture->SetColor(color);
    }
}

// Each chosen state loads its own picture, because each unique_ptr must own a separate object. For
// the pictures assigned here, a load that gives null leaves that state without one.
void GUIButton::SetTextures(const char* name, const PictureSelection& which)
{
    if (which.normal)
        GUIVisual::SetTexture(name, 0);
    if (which.highlight)
        m_highlight = LoadGUIPicture(name);
    if (which.pressed)
        m_pressed = LoadGUIPicture(name);
    if (which.disabled)
        m_disabled = LoadGUIPicture(name);
    if (which.checked)
        m_checkedPicture = LoadGUIPicture(name);
    if (which.image)
        SetImageTextureByName(name);
}

void GUIButton::SetImageTexture(std::unique_ptr<GUITextureRect> image)
{
    m_image = std::move(image);
}

void GUIButton::SetImageTextureByName(const char* name)
{
    SetImageTexture(LoadGUIPicture(name));
}

void GUIButton::Draw()
{
    const IntPoint position = GetScreenPosition();
    // Must run even for a button without pictures, because the caption drawn below gets its colour
    // and flags from this call.
    if (GUITextureRect* picture = GetStateTexture())
    {
        if (m_stretch != 0)
            picture->SetSize(m_width, m_height);
        picture->DrawAt(position.x, position.y);
    }
    if (GUIText* caption = GetCaption())
    {
        // The caption is laid over the whole button in screen coordinates on each draw, so it
        // follows a moved or resized button without a separate layout step.
        caption->SetLeft(position.x);
        caption->SetTop(position.y);
        caption->SetWidth(m_width);
        caption->SetHeight(m_height);
        GUIMessage draw;
        draw.kind = kGUIMessageDraw;
        caption->HandleMessage(&draw);
    }
    if (m_image)
    {
        if (m_imageStretch != 0)
            m_image->SetSize(m_width, m_height);
        // Drawn last, so it covers the caption. The offsets count from the button's top left
        // corner: at x = 100 with image_dx = 4 the image starts at 104.
        m_image->DrawAt(position.x + m_imageDX, position.y + m_imageDY);
    }
}

// Makes at most one repeat call per update. With a delay of 0.5, an interval of 0.1 and steps of
// 0.25, the first update leaves 0.25 of the delay, the second uses it up and calls, and the third
// calls again. Time beyond the interval is dropped, not carried over.
void GUIButton::Update(float step)
{
    GUIPanel::Update(step);
    const bool enabled = IsEnabled();
    // m_state is corrected here and not where input is switched off, so the change shows from the
    // next update. A button switched on again starts as normal.
    if (!enabled)
        m_state = kDisabled;
    else if (m_state == kDisabled)
        m_state = kNormal;
    if (m_repeatActive == 0)
        return;
    if (!enabled)
    {
        EndRepeat();
        return;
    }
    if (m_delayTimer > 0.0f)
    {
        m_delayTimer -= step;
        if (m_delayTimer > 0.0f)
            return;
    }
    if (m_intervalTimer > 0.0f)
    {
        m_intervalTimer -= step;
        if (m_intervalTimer > 0.0f)
            return;
    }
    // Rearmed before the checks below, so an interval that ends with the mouse off the button
    // passes without a call, and the calls resume once the mouse is back.
    m_intervalTimer = m_pressInterval;
    const Input* input = Root::Find<Input>();
    if (input == nullptr || m_repeatCallback == nullptr)
        return;
    const MouseState& mouse = input->GetMouseState();
    if (PointInRect(static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y)))
        m_repeatCallback(GetOwner(), this);
}

// The zero interval makes the first call come as soon as the delay has run out. Clearing
// m_clickAllowed bars a click for the rest of the current message; HandleMessage sets it again on
// the next one.
void GUIButton::BeginRepeat()
{
    m_delayTimer = m_pressDelayBefore;
    m_intervalTimer = 0.0f;
    m_clickAllowed = 0;
    m_repeatActive = 1;
}

// The delay timer has to be tested before it is zeroed, as it tells a short press from a long one.
// With a delay of 0.5, a release after 0.3 leaves 0.2 and may click, while one after 0.6 may not.
void GUIButton::EndRepeat()
{
    // A press held past the delay has repeated: its release is no click.
    if (m_delayTimer <= 0.0f)
        m_clickAllowed = 0;
    m_delayTimer = 0.0f;
    m_intervalTimer = 0.0f;
    m_repeatActive = 0;
}

// A call from outside message handling sees the flag as the last message or repeat left it.
void GUIButton::Click()
{
    if (m_clickAllowed != 0)
        GUIVisual::Click();
}

int32_t GUIButton::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    // Each message starts with clicks allowed; the repeat code called further down may withdraw
    // that for this message.
    m_clickAllowed = 1;
    switch (message->kind)
    {
    case kGUIMessageKeyboard:
        NotifyMessage(message);
        return HandleKeyboard(message);
    case kGUIMessageMouse:
        NotifyMessage(message);
        return HandleButtonMouse(message);
    case kGUIMessageHover:
        NotifyMessage(message);
        return HandleButtonHover(message);
    default:
        return GUIVisual::HandleMessage(message);
    }
}

// Clicks when the key is released, not when it goes down. The key callback comes first and gets
// the whole state array, whichever key changed. A key code outside 0 to 255, such as the default
// -1, means that no key clicks the button.
int32_t GUIButton::HandleKeyboard(const GUIMessage* message)
{
    if (!IsShown())
        return 0;
    const int32_t* keys = message->parameter.keyStates;
    if (m_keyInputEnabled != 0 && keys != nullptr)
    {
        if (m_callbacks.key != nullptr)
            m_callbacks.key(GetOwner(), this, keys);
        if (m_callbacks.click != nullptr && m_keyCode >= 0 && m_keyCode < 256)
        {
            if (keys[m_keyCode] == kKeyWentUp)
            {
                // The release is consumed in the tick's key states the message carries.
                if (Input* input = Root::Find<Input>(); input != nullptr && input->GetKeyStates() == keys)
                    input->ClearKey(m_keyCode);
                Click();
                DispatchToChildren(message);
                return 0;
            }
            // The numpad's Enter stands in for Return. This is reached only if Return itself was
            // not released, so releasing both together gives one click. Unlike the main key, it is
            // not cleared from the input.
            if (m_keyCode == Platform::DIK_RETURN && keys[Platform::DIK_NUMPADENTER] == kKeyWentUp)
                Click();
        }
    }
    DispatchToChildren(message);
    return 0;
}

int32_t GUIButton::HandleButtonMouse(const GUIMessage* message)
{
    if (!IsShown())
        return 0;
    // The children go first, and a result of 2 from them keeps the message from the button
    // altogether.
    if (DispatchToChildren(message) == 2)
        return 2;
    const MouseState* mouse = message->parameter.mouse;
    if (mouse != nullptr)
    {
        const int32_t left = mouse->buttons[0];
        // Tested without regard to hover, because a press that began on the button may be released
        // elsewhere.
        if (m_repeatActive != 0 && left == kKeyWentUp)
            EndRepeat();
        if (m_hovered != 0 && m_state != kDisabled)
        {
            // The active flag keeps later messages of the same press from restarting the delay.
            if (m_repeatActive == 0 && IsKeyStateDown(left))
                BeginRepeat();
            if (IsKeyStateDown(left))
                m_state = kPressed;
            else if (left == kKeyWentUp)
                m_state = kHighlighted;
        }
    }
    // Comes after EndRepeat, so a click raised from here already meets the updated m_clickAllowed.
    return HandleOwnMouse(message);
}

int32_t GUIButton::HandleButtonHover(const GUIMessage* message)
{
    m_hovered = message->parameter.value;
    if (m_hovered != 0)
    {
        // A pressed or disabled button keeps its state when the mouse comes in.
        if (m_state != kPressed && m_state != kDisabled)
            m_state = kHighlighted;
        if (m_callbacks.focusGained != nullptr)
            m_callbacks.focusGained(GetOwner(), this);
        return 0;
    }
    // Leaving while pressed skips this block, so the repeat stays active: Update makes no calls
    // while the mouse is outside, and the release ends it.
    if (m_state == kHighlighted)
    {
        GUIText* caption = GetCaption();
        if (caption != nullptr && m_checked == 0)
        {
            // GetStateTexture applies no normal look while an effect runs, so the font gets its
            // normal colour here, before the effect starts. A checked button is left out, as its
            // colour is that of the checked look.
            if (GUIFont* font = caption->GetFont())
                font->SetColor(m_looks[kNormal].color);
        }
        if (caption != nullptr && caption->GetLineCount() > 0 && caption->GetLineEffect(0) != nullptr)
        {
            caption->GetLineEffect(0)->SetEffectColor(m_looks[kHighlighted].color);
            caption->BeginEffects();
        }
        EndRepeat();
    }
    // Also overwrites the disabled state, which Update puts back if the button is still disabled.
    m_state = kNormal;
    if (m_callbacks.focusLost != nullptr)
        m_callbacks.focusLost(GetOwner(), this);
    return 0;
}
