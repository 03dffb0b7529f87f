#pragma once
// Lets a value recover over time: every period, a step is added to the value
// it watches (a hull's hit points, a ship's energy), which is kept within its
// limit.
//
// Stream record: period (single), enabled flag (int32 0 or 1), accumulated
// time (single); the target is the owner's and is not saved.

class StreamTransfer;

class ValueRestorer final
{
public:
    // Restores *target (observed; must outlive the restorer) every period seconds when enabled.
    ValueRestorer(float* target, float period, bool enabled)
        : m_target(target), m_period(period), m_enabled(enabled)
    {
    }

    // When enabled: adds step to the accumulated time and, once that reaches the period, sets it
    // to 0 and adds amount to the target, which is then kept between 0 and limit (either may be
    // the lower bound). Does nothing when disabled.
    void Update(float step, float limit, float amount);

    // Switches restoring on or off.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // True when restoring is on.
    bool IsEnabled() const { return m_enabled; }

    // Saves or loads the record through one routine; false when any field failed (the fields
    // that failed to load keep their values).
    bool Transfer(StreamTransfer& stream);

private:
    float* m_target;
    float m_period;
    bool m_enabled;
    float m_accumulated = 0.0f;
};
