/*
 * Converts platform clock ticks to seconds with a frequency cached at start-up, which has to be
 * stored first.
 */
#include "core/PerformanceCounter.h"

#include "platform/Clock.h"

namespace
{
int64_t g_performanceFrequency = 0;
}

bool InitPerformanceFrequency()
{
    g_performanceFrequency = Platform::ClockFrequency();
    return g_performanceFrequency > 0;
}

int64_t GetPerformanceFrequency()
{
    return g_performanceFrequency;
}

int64_t GetPerformanceCounter()
{
    return Platform::ClockCounter();
}

double GetPerformanceSeconds()
{
    // Also covers a failed initialisation, and keeps the division below from a zero divisor.
    if (g_performanceFrequency <= 0)
        return 0.0;
    return double(GetPerformanceCounter()) / double(g_performanceFrequency);
}

void SleepMs(uint32_t milliseconds)
{
    Platform::Sleep(milliseconds);
}
