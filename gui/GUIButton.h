#pragma once
// The push button: one of five pictures by its state (normal, highlighted,
// pressed, disabled) or by its checked flag, a caption coloured and styled per
// state, an optional image over the caption, a key that clicks it, and a press
// callback repeated while the left button is held on it. The base of check
// boxes, radio buttons and pop-up menu items, and the arrows of scroll bars.

#include "gui/GUIPanel.h"

#include <cstdint>
#include <memory>

class GUIButton : public GUIPanel
{
public:
    // States.
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kHighlighted = 1;
    static constexpr int32_t kPressed = 2;
    static constexpr int32_t kDisabled = 3;

    // Which pictures SetTextureColor and SetTextures touch.
    struct PictureSelection
    {
        bool normal = false;
        bool highlight = false;
        bool pressed = false;
        bool disabled = false;
        bool checked = false;
        bool image = false;
    };

    explicit GUIButton(const String& name);
    ~GUIButton() override;

    // The panel's keys, then the button's; the panel's negative result, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The click callback, unless the press has repeated.
    void Click() override;
    // The picture of the state, the caption, then the image.
    void Draw() override;
    // The disabled state follows the inputs; the press repeat runs.
    void Update(float step) override;

    // The picture of the current look (checked, or by state), giving the caption its colour and flags.
    GUITextureRect* GetStateTexture();
    // Colours each chosen picture that exists.
    void SetTextureColor(const Color& color, const PictureSelection& which);
    // Replaces each chosen picture by the picture of that name.
    void SetTextures(const char* name, const PictureSelection& which);
    // Takes the image (deleting the old one).
    void SetImageTexture(std::unique_ptr<GUITextureRect> image);
    void SetImageTextureByName(const char* name);
    void BeginRepeat();
    void EndRepeat();

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    bool IsChecked() const { return m_checked != 0; }
    void SetChecked(bool checked) { m_checked = checked ? 1 : 0; }
    int32_t GetKeyCode() const { return m_keyCode; }
    void SetKeyCode(int32_t code) { m_keyCode = code; }
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    bool IsRepeatActive() const { return m_repeatActive != 0; }
    // Called with (owner, button) while the button is held.
    void SetRepeatCallback(GUIVisualCallback callback) { m_repeatCallback = callback; }
    void SetRepeatTiming(float delayBefore, float interval)
    {
        m_pressDelayBefore = delayBefore;
        m_pressInterval = interval;
    }
    GUITextureRect* GetHighlightTexture() const { return m_highlight.get(); }
    GUITextureRect* GetPressedTexture() const { return m_pressed.get(); }
    GUITextureRect* GetDisabledTexture() const { return m_disabled.get(); }
    GUITextureRect* GetCheckedTexture() const { return m_checkedPicture.get(); }
    GUITextureRect* GetImage() const { return m_image.get(); }
    // The caption look of a state (kNormal..kDisabled; 4 the checked look).
    const Color& GetFontColor(int32_t look) const { return m_looks[look].color; }
    void SetFontColor(int32_t look, const Color& color) { m_looks[look].color = color; }
    int32_t GetFontFlags(int32_t look) const { return m_looks[look].flags; }

protected:
    // Enabled: both key and mouse input on.
    bool IsEnabled() { return IsKeyInputEnabled() && IsMouseInputEnabled(); }

private:
    static constexpr int32_t kCheckedLook = 4;

    struct CaptionLook
    {
        Color color;
        int32_t flags = 0;
    };

    // The caption takes the look's colour and flags.
    void ApplyLook(int32_t look);
    int32_t HandleKeyboard(const GUIMessage* message);
    int32_t HandleButtonMouse(const GUIMessage* message);
    int32_t HandleButtonHover(const GUIMessage* message);

    std::unique_ptr<GUITextureRect> m_highlight;
    std::unique_ptr<GUITextureRect> m_pressed;
    std::unique_ptr<GUITextureRect> m_disabled;
    std::unique_ptr<GUITextureRect> m_checkedPicture;
    int32_t m_imageStretch = 0;
    int32_t m_imageDX = 0;
    int32_t m_imageDY = 0;
    int32_t m_state = kNormal;
    CaptionLook m_looks[5] = {{{0.1f, 0.8f, 0.1f, 1.0f}, 0},
                              {{1.0f, 1.0f, 1.0f, 1.0f}, 0},
                              {{1.0f, 1.0f, 1.0f, 1.0f}, 0},
                              {{0.5f, 0.5f, 0.5f, 1.0f}, 0},
                              {{1.0f, 1.0f, 1.0f, 1.0f}, 0}};
    int32_t m_keyCode = -1;
    int32_t m_value = 0;
    int32_t m_checked = 0;
    GUIVisualCallback m_repeatCallback = nullptr;
    float m_pressDelayBefore = 0.5f;
    float m_pressInterval = 0.1f;
    std::unique_ptr<GUITextureRect> m_image;
    int32_t m_repeatActive = 0;
    float m_delayTimer = 0.0f;
    float m_intervalTimer = 0.0f;
    int32_t m_clickAllowed = 1;
};
