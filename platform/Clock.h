#pragma once
// The high-resolution clock and sleep of the game loop: a monotonic counter in
// nanoseconds, so its frequency is fixed.

#include <cstdint>

namespace Platform
{
// Counter ticks per second of ClockCounter; always 1e9.
int64_t ClockFrequency();
// The monotonic counter; never goes back, unaffected by changes of the wall clock.
int64_t ClockCounter();
// Suspends the calling thread for at least the given milliseconds; 0 yields the processor.
void Sleep(uint32_t milliseconds);
} // namespace Platform
