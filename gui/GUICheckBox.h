#pragma once
// A button that keeps an on/off state: a box with a caption beside it, and a
// check drawn over the box while the state is on. Every click flips the state.
// A radio button belongs to a numbered group among its siblings: clicking it
// switches off the others of its group under the same parent and switches
// itself on.

#include "gui/GUIButton.h"

#include <cstdint>

// Where the caption stands beside the box: LEFT 0, RIGHT (and DEFAULT) 1; 1
// when none is named.
int32_t ParseCheckBoxTextAlignment(const char* text);

class GUICheckBox : public GUIButton
{
public:
    static constexpr int32_t kTextLeft = 0;
    static constexpr int32_t kTextRight = 1;

    explicit GUICheckBox(const String& name);

    // The button's keys, then "text_aligment", "h_spacing" and "w_spacing"; the
    // button's negative result, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Flips the state, then the button's click.
    void Click() override;
    // The box at its own size, the check over it, and the caption beside it; no
    // state picture.
    void Draw() override;

    int32_t GetTextAlignment() const { return m_textAlignment; }
    int32_t GetHSpacing() const { return m_hSpacing; }
    int32_t GetWSpacing() const { return m_wSpacing; }

private:
    int32_t m_textAlignment = kTextRight;
    int32_t m_hSpacing = 0;
    int32_t m_wSpacing = 5;
};

class GUIRadioButton : public GUICheckBox
{
public:
    explicit GUIRadioButton(const String& name);

    // The check box's keys, then "radio_group"; the negative result of the
    // reader, else 0.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Switches off its group among the parent's children, switches itself on,
    // then the button's click.
    void Click() override;

    int32_t GetRadioGroup() const { return m_radioGroup; }
    void SetRadioGroup(int32_t group) { m_radioGroup = group; }

private:
    int32_t m_radioGroup = -1;
};
