#include "effects/ValueRange.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t ValueRange::Wrap(float& v) const
{
    const float span = m_max - m_min;
    // An empty range has no span to step by, and an infinite value no whole number of spans.
    if (!(span > 0.0f) || !std::isfinite(v))
    {
        if (!(v >= m_min && v <= m_max))
            v = m_min;
        return 0;
    }
    // The number of steps of the stepwise rule (take spans off until the rest lies within one
    // span), in closed form so that a far value does not loop for ever.
    double w = static_cast<double>(v) - m_min;
    double steps = 0.0;
    if (v > m_max)
    {
        steps = std::max(1.0, std::ceil(w / span - 1.0));
        w -= steps * span;
        if (w > span || w <= 0.0)
        {
            w = std::fmod(w, static_cast<double>(span));
            if (w <= 0.0)
                w += span;
        }
    }
    else if (v < m_min)
    {
        steps = -std::max(1.0, std::ceil(-w / span));
        w -= steps * span;
        if (w < 0.0 || w >= span)
        {
            w = std::fmod(w, static_cast<double>(span));
            if (w < 0.0)
                w += span;
        }
    }
    else
        return 0;
    v = static_cast<float>(w + m_min);
    const double limit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(steps, -limit, limit));
}

float ValueRange::Fit(float v) const
{
    if (m_wrap)
    {
        Wrap(v);
        return v;
    }
    if (v < m_min)
        v = m_min;
    if (v > m_max)
        v = m_max;
    return v;
}

float ValueRange::SetValue(float v)
{
    m_value = Fit(v);
    return m_value;
}

float ValueRange::Add(float d)
{
    return SetValue(m_value + d);
}

void ValueRange::SetMin(float v)
{
    m_min = v;
    if (!(v < m_max))
    {
        m_min = m_max;
        m_max = v;
    }
    m_value = Fit(m_value);
}

void ValueRange::SetMax(float v)
{
    m_max = v;
    if (!(v > m_min))
    {
        m_max = m_min;
        m_min = v;
    }
    m_value = Fit(m_value);
}

void ValueRange::SetRange(float a, float b)
{
    m_min = std::min(a, b);
    m_max = std::max(a, b);
    m_value = Fit(m_value);
}
