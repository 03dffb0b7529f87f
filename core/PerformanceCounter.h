#pragma once
// The high-resolution counter that the game measures its frames with, and the
// plain sleep used between retries.

#include <cstdint>

// Stores the counter frequency once at start-up; returns false when the platform has no counter.
bool InitPerformanceFrequency();
// The counter frequency stored by InitPerformanceFrequency, in ticks per second; 0 before it.
int64_t GetPerformanceFrequency();
// The raw counter value; seconds are counter / frequency computed in double.
int64_t GetPerformanceCounter();
// Seconds of the counter (counter / frequency); 0 before InitPerformanceFrequency.
double GetPerformanceSeconds();
// Suspends the calling thread for the given milliseconds.
void SleepMs(uint32_t milliseconds);
