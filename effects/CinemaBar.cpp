/*
 * Slides two bars in, holds them and slides them out, driven by a timer that counts the time spent
 * in the current state. Setup leaves the bars idle, so nothing moves until SetState starts the
 * slide-in. From there UpdatePass2 changes state by itself and sets colour, size and position anew
 * on each active step.
 */
#include "effects/CinemaBar.h"

#include "engine/LayerId.h"

CinemaBar::CinemaBar(int32_t blendMode)
{
    SetBlendMode(blendMode);
    SetScreenScaling(true);
    Reset(2, false, false);
    MoveToLayer(LAYER_FLATSYM);
}

bool CinemaBar::Setup(const Color& startColor, const Color& shownColor, const Color& endColor,
                      float slideInTime, float slideOutTime, float holdTime, float heightFraction,
                      bool deleteWhenDone)
{
    m_startColor = startColor;
    m_shownColor = shownColor;
    m_endColor = endColor;
    m_slideInTime = slideInTime;
    m_slideOutTime = slideOutTime;
    m_holdTime = holdTime;
    m_heightFraction = heightFraction;
    m_deleteWhenDone = deleteWhenDone ? 1 : 0;
    m_state = kIdle;
    m_timer = 0.0f;
    return true;
}

void CinemaBar::SetState(int32_t state)
{
    m_state = state;
    m_timer = 0.0f;
}

void CinemaBar::UpdatePass2(float dt)
{
    if (m_state == kIdle)
        return;
    // Reached one update after the slide-out ended, so the end colour and a height of 0 are set
    // before the deletion flag is.
    if (m_state == kDone)
    {
        SetDeleteFlag(m_deleteWhenDone);
        return;
    }
    // The colour and the half-height share b of this frame come from the timer before the step; a
    // slide of 0 seconds or less ends at once.
    uint32_t color = 0;
    float b = 0.0f;
    switch (m_state)
    {
    case kSlideIn:
        if (m_timer > m_slideInTime || m_slideInTime <= 0.0f)
        {
            m_timer = 0.0f;
            m_state = kShown;
            color = m_shownColor.ToARGB();
            b = 0.5f;
        }
        else
        {
            const float d = m_timer / m_slideInTime;
            color = m_startColor.LerpToARGB(m_shownColor, d);
            b = d * 0.5f;
        }
        break;
    case kShown:
        if (m_holdTime > 0.0f && m_timer > m_holdTime)
        {
            // This step still shows the bars in full; the slide-out begins to show with the next
            // update.
            m_timer = 0.0f;
            m_state = kSlideOut;
        }
        color = m_shownColor.ToARGB();
        b = 0.5f;
        break;
    case kSlideOut:
        if (m_timer > m_slideOutTime || m_slideOutTime <= 0.0f)
        {
            m_timer = 0.0f;
            m_state = kDone;
            color = m_endColor.ToARGB();
        }
        else
        {
            const float d = m_timer / m_slideOutTime;
            color = m_shownColor.LerpToARGB(m_endColor, d);
            b = 0.5f - d * 0.5f;
        }
        break;
    default:
        break;
    }
    SetColor(color, -1);
    // The two bars split the height, so b is at most 0.5: a fraction of 0.2 gives 0.5 * 0.2 * 600
    // = 60 rows each, and the lower bar starts at row 540.
    const float h = b * m_heightFraction * kVirtualHeight;
    SetSize(kVirtualWidth, h, -1);
    SetPosition(0.0f, kVirtualHeight - h, 1);
    // Added after a change of state too, so the next update of the new state already sees dt,
    // whereas the first one after SetState sees 0.
    m_timer += dt;
}
