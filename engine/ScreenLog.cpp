/*
 * Keeps messages in a fixed ring and paints those still alive, measuring their life in draw calls
 * rather than in time. AddLine moves m_newest on and overwrites that slot, and Draw walks the ring
 * from the slot after it. A line with no frames left is skipped, not removed.
 */
#include "engine/ScreenLog.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kFramesPerLifetimeUnit = 100;
constexpr int32_t kTop = 5;
constexpr int32_t kLeft = 5;
constexpr int32_t kLineSpacing = 17;
constexpr uint32_t kShadowColor = 0;

} // namespace

ScreenLog::ScreenLog()
{
    SetLifetime(4);
    SetCapacity(10);
}

ScreenLog::~ScreenLog() = default;

void ScreenLog::SetCapacity(int32_t n)
{
    const CriticalSectionScope section(m_lock);
    // A ring of no lines would have no newest line to index.
    m_capacity = std::max(n, 1);
    m_lines = std::make_unique<Line[]>(static_cast<size_t>(m_capacity));
    m_newest = 0;
    // Clear takes m_lock again on the same thread, so the lock has to allow nested entry.
    Clear();
}

void ScreenLog::SetLifetime(int32_t n)
{
    const CriticalSectionScope section(m_lock);
    m_lifetime = n * kFramesPerLifetimeUnit;
}

void ScreenLog::Clear()
{
    const CriticalSectionScope section(m_lock);
    for (int32_t i = 0; m_lines && i < m_capacity; ++i)
        m_lines[i].framesLeft = 0;
}

void ScreenLog::AddLine(const char* text, uint32_t color)
{
    const CriticalSectionScope section(m_lock);
    m_newest = (m_newest + 1) % m_capacity;
    Line& line = m_lines[m_newest];
    const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(kTextSize - 1)) : 0;
    if (length > 0)
        std::memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.color = color;
    line.framesLeft = m_lifetime;
}

void ScreenLog::Draw(const TextDrawer& drawText)
{
    const CriticalSectionScope section(m_lock);
    if (m_lines[m_newest].framesLeft <= 0)
        return;
    int32_t y = kTop;
    // Starting one past the newest visits the oldest slot first: with capacity 10 and m_newest 3
    // the order is 4 to 9, then 0 to 3.
    for (int32_t step = 1; step <= m_capacity; ++step)
    {
        Line& line = m_lines[(m_newest + step) % m_capacity];
        if (line.framesLeft <= 0)
            continue;
        drawText(kLeft + 1, y + 1, line.text, kShadowColor);
        drawText(kLeft, y, line.text, line.color);
        --line.framesLeft;
        // Skipped lines do not advance y, so they leave no gap.
        y += kLineSpacing;
    }
}
