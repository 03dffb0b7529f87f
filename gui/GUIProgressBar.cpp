/*
 * Turns an integer value into a horizontal bar, drawn either as one continuous fill or as a row of
 * whole steps. Init takes the pictures and the range from an INI section. On each draw
 * ClampedShare converts the current value to a fraction, which Draw scales to pixels before laying
 * the pictures out from left to right. The step bar inherits the loading and the clamping and
 * replaces only the layout.
 */
#include "gui/GUIProgressBar.h"

#include "core/Log.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIKeywords.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"

namespace
{
constexpr int32_t kSliderWidth = 10;
constexpr int32_t kEdge = 2;
} // namespace

GUIProgressBar::GUIProgressBar(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIProgressBar, "GUIProgressBar");
}

GUIProgressBar::~GUIProgressBar() = default;

bool GUIProgressBar::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIProgressBar || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIProgressBar::Clone(const String& name) const
{
    auto* bar = new GUIProgressBar(name);
    bar->Init(nullptr, "", 0);
    return bar;
}

void GUIProgressBar::ReadPicture(const INIFile& ini, const char* section, const char* key,
                                 const char* colorKey, std::unique_ptr<GUITextureRect>& picture)
{
    // Without the key, or when the load fails, the current picture stays and the colour key is not
    // applied to it.
    const String name = ini.GetString(section, key, String());
    if (name.IsEmpty())
        return;
    GUIApplication* gui = Root::Find<GUIApplication>();
    GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    std::unique_ptr<GUITextureRect> loaded =
        textures != nullptr ? textures->GetTextureRect(name.c_str()) : nullptr;
    if (!loaded)
    {
        LogError("GUIProgressBar(class='%s' name='%s')::Init: cannot load texture(%s): '%s'\n",
                 GetClassName().c_str(), GetName().c_str(), key, name.c_str());
        return;
    }
    // A second description frees the picture of the first.
    picture = std::move(loaded);
    if (ini.HasKey(section, colorKey))
        picture->SetColor(ini.GetColor(section, colorKey, Color(1.0f, 1.0f, 1.0f, 1.0f)));
}

int32_t GUIProgressBar::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    if (ReadsSection(ini, section))
    {
        ReadPicture(*ini, section, "active_tex", "Active_Color", m_active);
        ReadPicture(*ini, section, "slider_tex", "Slider_Color", m_slider);
        ReadPicture(*ini, section, "fon_tex", "Fon_Color", m_background);
        // The present values serve as defaults, so a section that omits a key leaves that field as
        // it was.
        value = ini->GetInt(section, "value", value);
        minvalue = ini->GetInt(section, "minvalue", minvalue);
        maxvalue = ini->GetInt(section, "maxvalue", maxvalue);
    }
    return GUIPanel::Init(ini, section, noInitChild);
}

float GUIProgressBar::ClampedShare()
{
    if (value > maxvalue)
        value = maxvalue;
    if (value < minvalue)
        value = minvalue;
    // An empty range draws an empty bar instead of dividing by zero.
    if (maxvalue == minvalue)
        return 0.0f;
    // Both sides become floats before the division, or the fraction would be lost: value 70 in the
    // range 20 to 120 gives 50 / 100 = 0.5.
    return static_cast<float>(value - minvalue) / static_cast<float>(maxvalue - minvalue);
}

void GUIProgressBar::DrawPart(GUITextureRect* picture, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (picture == nullptr)
        return;
    picture->SetSize(w, h);
    picture->DrawAt(x, y);
}

void GUIProgressBar::Draw()
{
    const IntPoint position = GetScreenPosition();
    const float share = ClampedShare();
    // At width 200 and share 0.5 this is 0.5 * 196 + 2 = 100, which leaves 10 for the slider and
    // 90 for the background.
    const int32_t active = static_cast<int32_t>(share * static_cast<float>(m_width - 2 * kEdge)) + kEdge;
    int32_t slider = kSliderWidth;
    int32_t background = m_width - active - kSliderWidth;
    // Near the right end the slider shrinks so that the three widths still add up to m_width: at
    // width 200 and share 0.97 they are 192, 6 and 2. At share 1 the slider is 0 wide and is
    // skipped.
    if (active + kSliderWidth > m_width - kEdge)
    {
        slider = m_width - kEdge - active;
        background = kEdge;
    }
    DrawPart(m_active.get(), position.x, position.y, active, m_height);
    int32_t x = position.x + active;
    if (slider != 0)
    {
        DrawPart(m_slider.get(), x, position.y, slider, m_height);
        x += slider;
    }
    DrawPart(m_background.get(), x, position.y, background, m_height);
}

GUIStepProgressBar::GUIStepProgressBar(const String& name) : GUIProgressBar(name)
{
    SetClass(kClassGUIStepProgressBar, "GUIStepProgressBar");
}

bool GUIStepProgressBar::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIStepProgressBar || GUIProgressBar::IsKindOf(classId);
}

GUIComponent* GUIStepProgressBar::Clone(const String& name) const
{
    auto* bar = new GUIStepProgressBar(name);
    bar->Init(nullptr, "", 0);
    return bar;
}

void GUIStepProgressBar::Draw()
{
    const IntPoint position = GetScreenPosition();
    const float share = ClampedShare();
    int32_t step = 0;
    int32_t unused = 0;
    // The slider picture's own width is the step, so it is drawn below with DrawAt; DrawPart would
    // resize it and change the step.
    if (m_slider)
        m_slider->GetSize(step, unused);
    // Partial steps are dropped: width 200, share 0.5 and step 20 give 99 / 20 = 4 steps, and the
    // background takes the remaining 200 - 80 - 2 = 118.
    const int32_t filled = static_cast<int32_t>(share * static_cast<float>(m_width - kEdge));
    // Without a slider picture (or one of width 0) there are no steps.
    const int32_t steps = step > 0 ? filled / step : 0;
    if (m_active)
        m_active->DrawAt(position.x, position.y);
    int32_t x = position.x + kEdge;
    for (int32_t i = 0; i < steps; ++i)
    {
        m_slider->DrawAt(x, position.y);
        x += step;
    }
    DrawPart(m_background.get(), x, position.y, m_width - steps * step - kEdge, m_height);
}
