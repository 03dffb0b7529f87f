/*
 * Counts time towards a period, adds an amount to the watched value when it is reached, and saves
 * or loads that progress.
 */
#include "core/ValueRestorer.h"

#include "core/Stream.h"

#include <algorithm>
#include <cstdint>

void ValueRestorer::Update(float step, float limit, float amount)
{
    if (!m_enabled || m_target == nullptr)
        return;
    m_accumulated += step;
    if (m_accumulated >= m_period)
    {
        // The excess is dropped: with period 1.0, 0.9 plus a step of 0.3 restarts at 0, not 0.2,
        // and one call adds the amount at most once.
        m_accumulated = 0.0f;
        *m_target += amount;
    }
    *m_target = std::clamp(*m_target, std::min(0.0f, limit), std::max(0.0f, limit));
}

bool ValueRestorer::Transfer(StreamTransfer& stream)
{
    int32_t enabled = m_enabled ? 1 : 0;
    const bool periodDone = stream.TransferFloat(m_period);
    const bool enabledDone = stream.TransferInt32(enabled);
    const bool accumulatedDone = stream.TransferFloat(m_accumulated);
    if (stream.IsLoading() && enabledDone)
        m_enabled = enabled != 0;
    return periodDone && enabledDone && accumulatedDone;
}
