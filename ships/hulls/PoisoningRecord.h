#pragma once
// Damage over time held by a ship: a rate in hit points per second and the
// seconds left. Record: rate, then remaining time (two floats; the
// serialisable part carries no bytes).

#include "core/Serializable.h"

class BaseCarcass;
class StreamTransfer;

class PoisoningRecord final : public Serializable
{
public:
    PoisoningRecord() = default;
    PoisoningRecord(float rate, float duration) : m_rate(rate), m_remaining(duration) {}

    // While time is left, poison damage of dt x rate, then the time runs down by dt.
    void Apply(BaseCarcass& carcass, float dt);
    void Clear() { m_remaining = 0.0f; }

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    float GetRate() const { return m_rate; }
    float GetRemaining() const { return m_remaining; }

private:
    // One routine for both directions.
    bool Transfer(StreamTransfer& transfer);

    float m_rate = 0.0f;
    float m_remaining = 0.0f;
};
