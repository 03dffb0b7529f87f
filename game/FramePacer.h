#pragma once
// Spaces the frames of a screen nobody is using: a paced frame ends no sooner than the idle frame
// budget after the frame before it, and what is left of the budget is slept away instead of
// drawn. Frames that are not paced go on at once and only note when they ended.

#include <cstdint>
#include <functional>
#include <optional>

class FramePacer
{
public:
    // The most frames a second a paced screen is drawn at.
    static constexpr double kIdleFramesPerSecond = 30.0;

    // Seconds that only move forward; a sleep of whole milliseconds.
    using Clock = std::function<double()>;
    using Sleep = std::function<void(uint32_t milliseconds)>;

    // The performance counter and the game's sleep.
    FramePacer();
    // The given clock and sleep; tests drive them by hand.
    FramePacer(Clock clock, Sleep sleep);

    // Called as a frame ends. A paced frame sleeps the rest of the budget since the last frame
    // ended, in milliseconds rounded up, so paced frames never come faster.
    void EndFrame(bool paced);

private:
    Clock m_clock;
    Sleep m_sleep;
    // When the last frame ended; none before the first.
    std::optional<double> m_lastEnd;
};
