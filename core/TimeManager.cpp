#include "core/TimeManager.h"

#include "core/PerformanceCounter.h"

#include <utility>

namespace
{
// A frame longer than this (a hitch, a debugger stop, a device reset) counts as this long.
constexpr float kMaxFrameStep = 0.1f;
} // namespace

TimeManager::TimeManager() : TimeManager(GetPerformanceSeconds) {}

TimeManager::TimeManager(Clock clock) : m_clock(std::move(clock)), m_startTime(m_clock())
{
    m_lastTime = float(m_clock() - m_startTime);
}

void TimeManager::Init(float tickRate)
{
    m_tickRate = tickRate;
    m_tickInterval = 1.0f / tickRate;
    m_realTime = 0.0f;
    m_gameTime = 0.0f;
    m_accumulator = 0.0f;
    m_frameStep = 0.0f;
    m_tickStep = 0.0f;
    m_tickGameStep = 0.0f;
    m_tickFraction = 0.0f;
    m_tickCount = 0;
    m_frameCount = 0;
    m_speedMode = 0;
    m_speedFactor = 1.0f;
    m_tickDue = true;
}

bool TimeManager::Update()
{
    const float now = float(m_clock() - m_startTime);
    m_frameStep = now - m_lastTime;
    if (m_frameStep > kMaxFrameStep)
        m_frameStep = kMaxFrameStep;
    m_lastTime = now;

    m_realTime += m_frameStep;
    m_accumulator += m_frameStep;
    m_tickDue = m_accumulator >= m_tickInterval;
    if (m_tickDue)
    {
        // A fast frame consumes one interval and carries the rest to the next tick;
        // a slow frame consumes everything, so the game never runs ahead of real time.
        if (m_frameStep < m_tickInterval)
        {
            m_tickStep = m_tickInterval;
            m_accumulator -= m_tickInterval;
        }
        else
        {
            m_tickStep = m_accumulator;
            m_accumulator = 0.0f;
        }
        ++m_tickCount;
        m_tickGameStep = m_tickStep * m_speedFactor;
        m_gameTime += m_tickGameStep;
    }
    else
    {
        m_tickStep = 0.0f;
        m_tickGameStep = 0.0f;
    }
    ++m_frameCount;
    m_tickFraction = m_tickRate * m_accumulator;
    return m_tickDue;
}

void TimeManager::SetSpeed(int32_t mode, float factor)
{
    m_speedMode = mode;
    m_speedFactor = factor;
}
