/*
 * Measures and waits on the standard steady clock; a difference of two counter readings divided by
 * the frequency gives seconds.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace Platform
{
namespace
{
using Clock = std::chrono::steady_clock;
}

int64_t ClockFrequency()
{
    // Must match the nanosecond unit ClockCounter casts to.
    return 1'000'000'000;
}

int64_t ClockCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void Sleep(uint32_t milliseconds)
{
    // A zero-length sleep_for need not give up the processor, hence the explicit yield.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace Platform
