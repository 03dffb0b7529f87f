/*
 * Recolours the quads of a text symbol step by step. GUIFX::Update tells the derived classes when
 * a step is due; their Step then paints through ColorQuads and calls Finish when the run is over.
 * Symbol and font are borrowed pointers set by Bind, so their owner must rebind or drop the effect
 * before destroying them.
 */
#include "gui/GUITextFX.h"

#include "core/INIFile.h"
#include "effects/PlaneSymbol.h"
#include "gui/GUIFont.h"

namespace
{
// Fade steps per due step and colour component.
constexpr float kFlashStep = 0.05f;
} // namespace

bool GUITextFX::LoadFromINI(const INIFile* ini, const char* section)
{
    if (ini == nullptr || section == nullptr || section[0] == '\0')
        return false;
    m_effectColor = ini->GetColor(section, "FX_Color", m_effectColor);
    return GUIFX::LoadFromINI(ini, section);
}

int32_t GUITextFX::Bind(PlaneSymbol* symbol, GUIFont* font)
{
    // A null argument keeps the present pointer, so symbol and font can be rebound separately.
    if (symbol)
        m_symbol = symbol;
    if (font)
        m_font = font;
    ScheduleRepeat();
    m_runTime = 0.0f;
    return 1;
}

void GUITextFX::ColorQuads(const Color& color, int32_t i) const
{
    if (m_symbol)
        m_symbol->SetColor(color.ToARGB(), i);
}

Color GUITextFX::NormalColor() const
{
    // Read from the font at each call, so a changed font colour shows at the next use; white
    // stands in without a font.
    return m_font ? m_font->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void GUITextFX::CopyInto(GUITextFX& clone) const
{
    clone.Bind(m_symbol, m_font);
    clone.m_effectColor = m_effectColor;
    clone.CopySettings(*this);
}

bool GUITextFX_Hilight::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    Step();
    return true;
}

int32_t GUITextFX_Hilight::Bind(PlaneSymbol* symbol, GUIFont* font)
{
    m_position = 0;
    return GUITextFX::Bind(symbol, font);
}

void GUITextFX_Hilight::Step()
{
    const int32_t n = m_symbol ? m_symbol->GetQuadCount() : 0;
    const Color normal = NormalColor();
    // The neighbours take the middle of the effect colour and the font colour.
    const Color blend((m_effectColor.r + normal.r) * 0.5f, (m_effectColor.g + normal.g) * 0.5f,
                      (m_effectColor.b + normal.b) * 0.5f, m_effectColor.a);
    // The character behind the highlight returns to normal before the highlight moves on.
    int32_t previous = m_position - 1;
    if (previous < 0 || previous >= n)
        previous = n - 1;
    if (previous >= 0)
        ColorQuads(normal, previous);
    ++m_position;
    // With three characters the position runs 1, 2, 3, 4, 0, so a sweep takes five steps and the
    // trailing half-lit character can leave the text.
    if (m_position > n + 1)
        m_position = 0;
    if (m_position < n)
        ColorQuads(m_effectColor, m_position);
    if (m_position - 1 >= 0 && m_position - 1 < n)
        ColorQuads(blend, m_position - 1);
    if (m_position + 1 < n)
        ColorQuads(blend, m_position + 1);
    // Painting everything normal also wipes the highlight just drawn at position 0.
    if (m_position == 0)
    {
        ColorQuads(normal, -1);
        Finish();
    }
}

std::unique_ptr<GUITextFX> GUITextFX_Hilight::Clone() const
{
    auto clone = std::make_unique<GUITextFX_Hilight>();
    CopyInto(*clone);
    return clone;
}

void GUITextFX_Flash::Start()
{
    GUIFX::Start();
    const Color normal = NormalColor();
    m_target = normal;
    if (m_thereAndBack)
    {
        m_current = normal;
        m_target = m_effectColor;
    }
    else
    {
        m_current = m_effectColor;
    }
    const float current[3] = {m_current.r, m_current.g, m_current.b};
    const float target[3] = {m_target.r, m_target.g, m_target.b};
    for (int c = 0; c < 3; ++c)
    {
        // A component already at its target gets the negative step and is set back to the target
        // in the first Step.
        m_steps[c] = target[c] > current[c] ? kFlashStep : -kFlashStep;
        m_done[c] = 0;
    }
    ColorQuads(m_current, -1);
}

bool GUITextFX_Flash::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    Step();
    return true;
}

void GUITextFX_Flash::Step()
{
    float* current[3] = {&m_current.r, &m_current.g, &m_current.b};
    const float target[3] = {m_target.r, m_target.g, m_target.b};
    for (int c = 0; c < 3; ++c)
    {
        if (m_done[c])
            continue;
        *current[c] += m_steps[c];
        // The test follows the step's direction, and an overshoot is clamped: 0.98 towards 1.0
        // becomes 1.03, then 1.0.
        const bool arrived = m_steps[c] >= 0.0f ? *current[c] >= target[c] : *current[c] <= target[c];
        if (arrived)
        {
            *current[c] = target[c];
            m_done[c] = 1;
        }
    }
    if (!(m_done[0] && m_done[1] && m_done[2]))
    {
        ColorQuads(m_current, -1);
        return;
    }
    // Alpha is not faded; it takes the target's value here.
    ColorQuads(m_target, -1);
    if (m_thereAndBack)
    {
        // Back from the effect colour to the font colour.
        m_thereAndBack = 0;
        // The flag must be cleared first, or Start would head for the effect colour again and the
        // run would not finish.
        Start();
    }
    else
    {
        Finish();
    }
}

std::unique_ptr<GUITextFX> GUITextFX_Flash::Clone() const
{
    auto clone = std::make_unique<GUITextFX_Flash>();
    CopyInto(*clone);
    // The fade state is copied too, so the clone continues from the same point.
    clone->m_thereAndBack = m_thereAndBack;
    clone->m_current = m_current;
    clone->m_target = m_target;
    for (int c = 0; c < 3; ++c)
    {
        clone->m_steps[c] = m_steps[c];
        clone->m_done[c] = m_done[c];
    }
    return clone;
}
