#pragma once
// A float value kept inside [min, max], either clamped or wrapped around the
// range (angles). The cameras, the line effects and the aura use it.

#include <cstdint>

class ValueRange
{
public:
    ValueRange() = default;
    ValueRange(float min, float max, float value, bool wrap)
        : m_min(min), m_max(max), m_value(value), m_wrap(wrap)
    {
    }

    // Brings v into the range by whole spans: above max it ends in (min, max], below min in
    // [min, max). Returns how many spans were added (negative) or taken off (positive).
    int32_t Wrap(float& v) const;

    // Stores v, wrapped or clamped into the range; returns the stored value.
    float SetValue(float v);
    // Adds d to the value, then wraps or clamps it.
    float Add(float d);
    // Sets a bound; a bound that would invert the range swaps the pair. The value is then
    // wrapped or clamped into the new range.
    void SetMin(float v);
    void SetMax(float v);
    // Sets both bounds, the smaller as the minimum, then wraps or clamps the value.
    void SetRange(float a, float b);
    void SetWrap(bool wrap) { m_wrap = wrap; }

    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    float GetValue() const { return m_value; }
    bool IsWrapping() const { return m_wrap; }

private:
    // Wraps or clamps v as the flag says.
    float Fit(float v) const;

    float m_min = 0.0f;
    float m_max = 1.0f;
    float m_value = 0.0f;
    bool m_wrap = false;
};
