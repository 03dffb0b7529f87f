/*
 * Keeps an integer position between two bounds, turning mouse input into changes of it and the
 * position back into slider pixels. HandleMessage first settles whether the pointer is on the
 * slider or a drag is running; the arrow and track callbacks read that answer from m_overSlider
 * and do nothing while it is set. Wheel, drag, arrows and track click all end in SetPosition,
 * which clamps and then calls the owner's callback. Init has to build the pictures before Draw can
 * show anything, and Draw places arrows and slider anew from the current height and position.
 */
#include "gui/GUIScrollBar.h"

#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIFont.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kBarWidth = 20;
constexpr int32_t kSliderIndent = 3;

// The scroll bar an arrow belongs to, or null.
GUIScrollBar* BarOfArrow(GUIVisual* arrow)
{
    GUIComponent* parent = arrow != nullptr ? arrow->GetParent() : nullptr;
    return parent != nullptr && parent->IsKindOf(kClassGUIScrollBar) ? static_cast<GUIScrollBar*>(parent)
                                                                     : nullptr;
}

// The mouse of the tick; null without input.
const MouseState* TickMouse()
{
    const Input* input = Root::Find<Input>();
    return input != nullptr ? &input->GetMouseState() : nullptr;
}
} // namespace

GUIScrollBar::GUIScrollBar(const String& name) : GUIVisual(name)
{
    SetClass(kClassGUIScrollBar, "GUIScrollBar");
}

GUIScrollBar::~GUIScrollBar() = default;

bool GUIScrollBar::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIScrollBar || GUIVisual::IsKindOf(classId);
}

GUIComponent* GUIScrollBar::Clone(const String& name) const
{
    // The new bar takes only the name given: it builds its own pictures and arrows and starts with
    // the default range, without this bar's position, step or callback.
    auto* bar = new GUIScrollBar(name);
    bar->Init(nullptr, "", 0);
    return bar;
}

// Gives one step function to both click and repeat, so a held arrow moves by the same amount as a
// click. A null result is allowed for: ArrowHeight then counts 0 and Draw passes over the arrow.
GUIButton* GUIScrollBar::MakeArrow(const char* suffix, const char* picture, GUIVisualCallback step)
{
    GUIComponent* component = CreateComponent(GetName() + String(suffix), kClassGUIButton);
    if (component == nullptr || !component->IsKindOf(kClassGUIButton))
    {
        DeleteComponent(component);
        return nullptr;
    }
    auto* arrow = static_cast<GUIButton*>(component);
    arrow->SetLeft(0);
    arrow->SetTop(-arrow->GetHeight());
    arrow->SetAutosize(true);
    arrow->SetTexture(LoadGUIPicture(picture));
    arrow->SetTextures(picture, GUIButton::PictureSelection{.highlight = true, .pressed = true});
    arrow->Autosize();
    if (const GUIApplication* gui = Root::Find<GUIApplication>();
        gui != nullptr && arrow->GetCaption() != nullptr)
        arrow->GetCaption()->SetFont(gui->CreateFont("middle", 0.1f, 0.8f, 0.1f, 1.0f, 10));
    arrow->GetCallbacks().click = step;
    arrow->SetRepeatCallback(step);
    return arrow;
}

int32_t GUIScrollBar::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIVisual::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    // Built once, so a repeated Init reads the values again without making a second pair of
    // arrows. These settings come after GUIVisual::Init and replace what it left; a picture that
    // fails to load is logged and Init goes on.
    if (!m_built)
    {
        m_built = true;
        m_autosize = 0;
        m_stretch = 0;
        m_width = kBarWidth;
        m_slider = LoadGUIPicture("scroll_bar_slider");
        if (!m_slider)
            LogError("GUIScrollBar(class='%s' name='%s')::Init: cannot load texture(slider): '%s'\n",
                     GetClassName().c_str(), GetName().c_str(), "scroll_bar_slider");
        SetTexture(LoadGUIPicture("scroll_bar_fon"));
        if (!m_picture)
            LogError("GUIScrollBar(class='%s' name='%s')::Init: cannot load texture(texture): '%s'\n",
                     GetClassName().c_str(), GetName().c_str(), "scroll_bar_fon");
        m_upArrow = MakeArrow("_BT_UP", "Scrl_ar_up", &GUIScrollBar::StepUp);
        m_downArrow = MakeArrow("_BT_DOWN", "Scrl_ar_down", &GUIScrollBar::StepDown);
        m_callbacks.click = &GUIScrollBar::OnTrackClick;
    }
    if (ini != nullptr && section != nullptr && section[0] != '\0')
    {
        // The current value is passed as the default, so a missing key leaves it alone. The final
        // clamp does not call the owner's callback.
        m_min = ini->GetInt(section, "Min_Value", m_min);
        m_max = ini->GetInt(section, "Max_Value", m_max);
        m_position = ini->GetInt(section, "Position", m_position);
        m_step = ini->GetInt(section, "Step", m_step);
        ClampPosition();
    }
    m_dragRatio = 0.0f;
    m_dragStartPosition = 0;
    m_dragStartY = 0.0f;
    m_dragging = 0;
    return 1;
}

void GUIScrollBar::ClampPosition()
{
    // The maximum is applied last, so it wins when the bounds cross: with minimum 10 and maximum 5
    // a position of 7 becomes 10 and then 5. std::clamp would be undefined for such bounds.
    m_position = std::max(m_position, m_min);
    m_position = std::min(m_position, m_max);
}

int32_t GUIScrollBar::SetPosition(int32_t value)
{
    m_position = value;
    ClampPosition();
    // The position is stored before the call, so the callback reads the new value and may itself
    // call SetPosition, as GUIVariableScrollPanel::Layout does.
    return m_changeCallback != nullptr ? m_changeCallback(this) : 0;
}

void GUIScrollBar::SetMin(int32_t value)
{
    m_min = value;
    ClampPosition();
}

void GUIScrollBar::SetMax(int32_t value)
{
    m_max = value;
    ClampPosition();
}

int32_t GUIScrollBar::ArrowHeight(const GUIButton* arrow) const
{
    return arrow != nullptr ? arrow->GetHeight() : 0;
}

int32_t GUIScrollBar::GetTrackLength() const
{
    return m_height - ArrowHeight(m_upArrow) - ArrowHeight(m_downArrow);
}

int32_t GUIScrollBar::SliderHeight() const
{
    if (!m_slider)
        return 0;
    int32_t w = 0;
    int32_t h = 0;
    m_slider->GetSize(w, h);
    return h;
}

void GUIScrollBar::SetSliderHeight(int32_t height)
{
    if (!m_slider)
        return;
    int32_t w = 0;
    int32_t h = 0;
    m_slider->GetSize(w, h);
    m_slider->SetSize(w, height);
}

int32_t GUIScrollBar::GetSliderOffset()
{
    // An empty range would divide by zero below; the slider then stays at the top of the track.
    if (m_max <= m_min)
        return 0;
    // The pixels the slider's top can travel. With a track of 160, a slider of 40, a range of 0 to
    // 100 and position 25, the offset is 120 * 25 / 100 = 30. The 64-bit type keeps the product
    // from overflowing.
    const int64_t free = GetTrackLength() - SliderHeight();
    return static_cast<int32_t>(free * std::max(0, m_position - m_min) / (m_max - m_min));
}

void GUIScrollBar::SetPositionFromY(int32_t y)
{
    const int32_t a = y - (GetScreenPosition().y + ArrowHeight(m_upArrow));
    const int32_t track = GetTrackLength();
    // A slider as long as the track leaves nowhere to move to.
    const int32_t free = track - SliderHeight();
    if (a < 0 || a > track || free <= 0)
        return;
    // The inverse of GetSliderOffset: with 120 free pixels and a range of 0 to 100, a = 60 gives
    // 50. A place within the last slider's length of the track, say a = 150, gives 125, which
    // SetPosition brings down to 100.
    const double share = static_cast<double>(a) / free * (static_cast<double>(m_max) - m_min);
    SetPosition(m_min + static_cast<int32_t>(std::clamp(share, -2147483648.0, 2147483647.0)));
}

void GUIScrollBar::StepBy(int32_t delta)
{
    // HandleMessage sets this during a drag too, so a repeating arrow cannot pull against the
    // slider.
    if (m_overSlider != 0)
        return;
    SetPosition(m_position + delta);
}

void GUIScrollBar::StepUp(void*, GUIVisual* arrow)
{
    if (GUIScrollBar* bar = BarOfArrow(arrow))
        bar->StepBy(-bar->m_step);
}

void GUIScrollBar::StepDown(void*, GUIVisual* arrow)
{
    if (GUIScrollBar* bar = BarOfArrow(arrow))
        bar->StepBy(bar->m_step);
}

void GUIScrollBar::OnTrackClick(void*, GUIVisual* component)
{
    if (component == nullptr || !component->IsKindOf(kClassGUIScrollBar))
        return;
    auto* bar = static_cast<GUIScrollBar*>(component);
    const MouseState* mouse = TickMouse();
    if (bar->m_overSlider != 0 || bar->GetParent() == nullptr || mouse == nullptr)
        return;
    bar->SetPositionFromY(static_cast<int32_t>(mouse->y));
}

void GUIScrollBar::Draw()
{
    const IntPoint position = GetScreenPosition();
    if (!m_picture)
        return;
    const int32_t upHeight = ArrowHeight(m_upArrow);
    m_picture->SetSize(m_width, GetTrackLength());
    m_picture->DrawAt(position.x, position.y + upHeight);
    if (m_upArrow != nullptr)
    {
        m_upArrow->SetLeft(0);
        m_upArrow->SetTop(0);
    }
    if (m_downArrow != nullptr)
        m_downArrow->SetTop(m_height - m_downArrow->GetHeight());
    if (m_slider)
        m_slider->DrawAt(position.x + kSliderIndent, position.y + upHeight + GetSliderOffset());
}

int32_t GUIScrollBar::HandleMessage(const GUIMessage* message)
{
    if (message != nullptr && message->kind == kGUIMessageMouse && m_visible != 0 &&
        message->parameter.mouse != nullptr)
    {
        MouseState& mouse = *message->parameter.mouse;
        if (mouse.wheel > 0.0f)
            SetPosition(m_position - m_step);
        else if (mouse.wheel < 0.0f)
            SetPosition(m_position + m_step);
        // Cleared in the state the message points to, so whatever reads that state next finds no
        // wheel movement.
        mouse.wheel = 0.0f;

        int32_t sliderW = 0;
        int32_t sliderH = 0;
        int32_t sliderX = 0;
        int32_t sliderY = 0;
        if (m_slider)
        {
            m_slider->GetSize(sliderW, sliderH);
            sliderX = m_slider->GetX();
            sliderY = m_slider->GetY();
        }
        // A dragged slider counts as under the mouse, so the arrows keep still.
        const bool onSlider = m_slider && mouse.x >= sliderX && mouse.x <= sliderX + sliderW &&
                              mouse.y >= sliderY && mouse.y <= sliderY + sliderH;
        m_overSlider = onSlider || m_dragging != 0 ? 1 : 0;
        const bool leftDown = IsKeyStateDown(mouse.buttons[0]);
        if (m_dragging != 0 && leftDown)
        {
            // The drag follows the pointer up to four slider widths to either side: with the
            // slider at x 100 and 14 wide, from 44 to 170. Beyond that the position rests, but the
            // drag lasts until the button is released.
            const float near = static_cast<float>(sliderX - 4 * sliderW);
            const float far = static_cast<float>(sliderX + 5 * sliderW);
            if (mouse.x >= near && mouse.x <= far)
            {
                // An empty range or a slider filling the track has nothing to drag over.
                if (m_max != m_min && GetTrackLength() > sliderH)
                {
                    // Pixels per unit of position, which the test above keeps from being zero. The
                    // target is counted from the start of the drag, not from the last message, so
                    // rounding does not add up: at 2 pixels per unit, start 25 and 31 pixels down
                    // give ceil(40.5) = 41.
                    m_dragRatio =
                        static_cast<float>(GetTrackLength() - sliderH) / static_cast<float>(m_max - m_min);
                    const float target =
                        std::ceil(m_dragStartPosition - (m_dragStartY - mouse.y) / m_dragRatio);
                    // Converting a float outside the int32_t range is undefined, hence this clamp
                    // before SetPosition applies the bar's own bounds.
                    SetPosition(static_cast<int32_t>(std::clamp(target, -2.0e9f, 2.0e9f)));
                }
            }
        }
        else if (mouse.buttons[0] == kKeyWentUp)
        {
            // The release that ends a drag is no click on the track, wherever the slider now is.
            if (m_dragging != 0)
                m_overSlider = 1;
            m_dragging = 0;
        }
        else if (leftDown && m_dragging == 0 && m_overSlider != 0)
        {
            m_dragging = 1;
            m_dragStartY = mouse.y;
            m_dragStartPosition = m_position;
        }
    }
    // Comes last, so that any callback the visual handling runs finds m_overSlider already set for
    // this message.
    return GUIVisual::HandleMessage(message);
}
