/*
 * Sleeps at the end of a paced frame for what is left of 1/30 s since the previous frame's end.
 */
#include "game/FramePacer.h"

#include "core/PerformanceCounter.h"

#include <cmath>

FramePacer::FramePacer() : FramePacer(GetPerformanceSeconds, SleepMs) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : m_clock(std::move(clock)), m_sleep(std::move(sleep)) {}

void FramePacer::EndFrame(bool paced)
{
    if (paced && m_lastEnd)
    {
        const double left = *m_lastEnd + 1.0 / kIdleFramesPerSecond - m_clock();
        // With 20 ms of the 33.3 ms used, 13.3 ms are left and the sleep is 14 ms.
        if (left > 0.0)
            m_sleep(static_cast<uint32_t>(std::ceil(left * 1000.0)));
    }
    m_lastEnd = m_clock();
}
