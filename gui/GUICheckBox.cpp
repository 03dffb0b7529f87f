/*
 * Adds an on/off state to the button's click and draws a box with a caption beside it. Both
 * classes change the checked flag first and then call GUIButton::Click, so a click callback
 * already sees the new state. The radio button also clears the flag of its group's members under
 * the same parent. Drawing replaces the button's own: GetStateTexture is called for its effect on
 * the caption, and the check is laid over the box.
 */
#include "gui/GUICheckBox.h"

#include "core/INIFile.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"

namespace
{
// "DEFAULT" is a second name for the right side, the same value that is used when the text names
// no choice.
constexpr GUIKeyword kTextAlignmentKeywords[] = {
    {"LEFT", GUICheckBox::kTextLeft},
    {"RIGHT", GUICheckBox::kTextRight},
    {"DEFAULT", GUICheckBox::kTextRight},
};
} // namespace

int32_t ParseCheckBoxTextAlignment(const char* text)
{
    return ParseGUIChoice(text, kTextAlignmentKeywords, GUICheckBox::kTextRight);
}

GUICheckBox::GUICheckBox(const String& name) : GUIButton(name)
{
    SetClass(kClassGUICheckBox, "GUICheckBox");
}

bool GUICheckBox::IsKindOf(int32_t classId) const
{
    return classId == kClassGUICheckBox || GUIButton::IsKindOf(classId);
}

// The new box has the default alignment and spacings, not those of this one.
GUIComponent* GUICheckBox::Clone(const String& name) const
{
    auto* box = new GUICheckBox(name);
    box->Init(nullptr, "", 0);
    return box;
}

int32_t GUICheckBox::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIButton::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (!ReadsSection(ini, section))
        return 0;
    // A section without the key sets the caption back to the right of the box.
    m_textAlignment = ParseCheckBoxTextAlignment(ini->GetString(section, "text_aligment", String()).c_str());
    // Unlike the alignment, a missing spacing key keeps the current value.
    m_hSpacing = ini->GetInt(section, "h_spacing", m_hSpacing);
    m_wSpacing = ini->GetInt(section, "w_spacing", m_wSpacing);
    return 0;
}

void GUICheckBox::Click()
{
    SetChecked(!IsChecked());
    GUIButton::Click();
}

// With x = 100, a width of 120, a box 16 wide and a spacing of 5, a caption on the right runs from
// 121 to 220. One on the left runs from 100 to 199, and the box starts at 204. The button's image
// is not drawn here.
void GUICheckBox::Draw()
{
    const IntPoint position = GetScreenPosition();
    GUITextureRect* box = GetTexture();
    // Stays 0 without a box, and the caption then starts at the left edge.
    int32_t boxWidth = 0;
    int32_t unused = 0;
    if (box != nullptr)
        box->GetSize(boxWidth, unused);
    int32_t boxX = position.x;
    int32_t captionX = position.x;
    // Only for the caption's colour and flags: no state picture is drawn.
    GetStateTexture();
    GUIText* caption = GetCaption();
    if (m_textAlignment == kTextLeft)
    {
        if (box != nullptr)
            boxX = position.x + m_width - boxWidth;
        // Right alignment puts the text's end next to the box. In the other mode the caption keeps
        // the alignment it has.
        if (caption != nullptr)
            caption->SetTextAlign(ALH_RIGHT | ALV_TOP);
    }
    else if (m_textAlignment == kTextRight && box != nullptr && caption != nullptr)
    {
        captionX = position.x + boxWidth + m_wSpacing;
    }
    if (box != nullptr)
    {
        box->DrawAt(boxX, position.y);
        // The check is set two pixels in from the box's corner, at its own size.
        if (IsChecked() && GetCheckedTexture() != nullptr)
            GetCheckedTexture()->DrawAt(boxX + 2, position.y + 2);
    }
    if (caption != nullptr)
    {
        // The spacing lowers the top and shortens the height by the same amount, so the caption's
        // bottom stays on the button's: height 20 and spacing 3 give a caption 17 high.
        caption->SetTop(position.y + m_hSpacing);
        caption->SetLeft(captionX);
        caption->SetWidth(m_width - m_wSpacing - boxWidth);
        caption->SetHeight(m_height - m_hSpacing);
        GUIMessage draw;
        draw.kind = kGUIMessageDraw;
        caption->HandleMessage(&draw);
    }
}

GUIRadioButton::GUIRadioButton(const String& name) : GUICheckBox(name)
{
    SetClass(kClassGUIRadioButton, "GUIRadioButton");
}

bool GUIRadioButton::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIRadioButton || GUICheckBox::IsKindOf(classId);
}

GUIComponent* GUIRadioButton::Clone(const String& name) const
{
    auto* radio = new GUIRadioButton(name);
    radio->Init(nullptr, "", 0);
    return radio;
}

int32_t GUIRadioButton::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUICheckBox::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    // Without the key the group stays as it was, at first -1, which stands for no group.
    if (ReadsSection(ini, section))
        m_radioGroup = ini->GetInt(section, "radio_group", m_radioGroup);
    return 0;
}

// Siblings are the parent's direct children; radio buttons deeper in the tree are not reached.
// They are switched off by flag alone, with no click of their own.
void GUIRadioButton::Click()
{
    if (m_radioGroup >= 0 && GetParent() != nullptr)
    {
        const GUIComponent* parent = GetParent();
        for (int32_t i = 0; i < parent->GetChildCount(); ++i)
        {
            GUIComponent* sibling = parent->GetChild(i);
            // The kind test makes the cast below valid and also accepts classes derived from the
            // radio button.
            if (sibling->IsKindOf(kClassGUIRadioButton) &&
                static_cast<GUIRadioButton*>(sibling)->GetRadioGroup() == m_radioGroup)
                static_cast<GUIRadioButton*>(sibling)->SetChecked(false);
        }
    }
    // Has to follow the loop, which also switches off this button as a member of its own group.
    SetChecked(true);
    // Skips GUICheckBox::Click on purpose: its flip would switch the button off again.
    GUIButton::Click();
}
