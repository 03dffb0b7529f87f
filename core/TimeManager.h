#pragma once
// The game's clock: measures each frame, clamps long ones, and decides when a
// fixed-length game tick is due (at most one per frame). A tick consumes one
// tick interval of accumulated real time, or all of it after a slow frame, so
// the ticks together cover exactly the real time measured.

#include <cstdint>
#include <functional>

class TimeManager final
{
public:
    // A source of seconds that only moves forward.
    using Clock = std::function<double()>;

    // Reads the performance counter (see PerformanceCounter.h) for its time.
    TimeManager();
    // Reads the given clock for its time; tests drive it by hand.
    explicit TimeManager(Clock clock);

    // Sets the tick rate (ticks per second) and clears every time, step and count; speed back to normal.
    void Init(float tickRate);
    // Measures the frame since the last call and decides the tick; returns whether a tick is due.
    bool Update();

    // Speed mode 0 normal, 1 paused, 2 fast; the factor multiplies game time (0, 1, 2 or 4).
    void SetSpeed(int32_t mode, float factor);
    // The speed mode last set.
    int32_t GetSpeedMode() const { return m_speedMode; }
    // The game-time factor last set.
    float GetSpeedFactor() const { return m_speedFactor; }

    // Whether the last Update declared a tick.
    bool IsTickDue() const { return m_tickDue; }
    // Real seconds the due tick covers; 0 when no tick is due.
    float GetTickStep() const { return m_tickStep; }
    // Game seconds the due tick covers (tick step times the speed factor); 0 when no tick is due.
    float GetTickGameStep() const { return m_tickGameStep; }
    // How far the next tick has progressed, 0 to below 1.
    float GetTickFraction() const { return m_tickFraction; }
    // Real seconds of the last frame, at most 0.1.
    float GetFrameStep() const { return m_frameStep; }
    // Ticks declared since Init.
    int32_t GetTickCount() const { return m_tickCount; }
    // Frames measured since Init.
    int32_t GetFrameCount() const { return m_frameCount; }
    // Sum of all frame steps.
    float GetRealTime() const { return m_realTime; }
    // Sum of all tick game steps.
    float GetGameTime() const { return m_gameTime; }
    // Ticks per second as given to Init.
    float GetTickRate() const { return m_tickRate; }
    // Real seconds between ticks (1 / tick rate).
    float GetTickInterval() const { return m_tickInterval; }

private:
    Clock m_clock;
    int32_t m_speedMode = 0;
    float m_speedFactor = 1.0f;
    // Kept in double: the counter can hold days of uptime, which a float cannot resolve to the millisecond.
    double m_startTime = 0.0;
    float m_lastTime = 0.0f;
    float m_realTime = 0.0f;
    float m_gameTime = 0.0f;
    float m_accumulator = 0.0f;
    float m_frameStep = 0.0f;
    float m_tickStep = 0.0f;
    float m_tickGameStep = 0.0f;
    float m_tickFraction = 0.0f;
    int32_t m_tickCount = 0;
    int32_t m_frameCount = 0;
    bool m_tickDue = true;
    float m_tickRate = 10.0f;
    float m_tickInterval = 0.1f;
};
