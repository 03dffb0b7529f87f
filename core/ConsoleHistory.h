#pragma once
// The lines entered into the console, newest first, which the console window
// steps through with the arrow keys.

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class ConsoleHistory
{
public:
    static constexpr int32_t kMaxCount = 256;

    ConsoleHistory() = default;
    ~ConsoleHistory();
    ConsoleHistory(const ConsoleHistory&) = delete;
    ConsoleHistory& operator=(const ConsoleHistory&) = delete;

    // Puts a copy of the line first, keeps the newest 256 and stops browsing; returns the
    // count, or 0 for an empty line, which is not kept.
    int32_t Add(const String& line);
    // The next older line, stopping at the oldest; the empty text when there is none.
    String Older();
    // The next newer line, stopping at the newest; the empty text when there is none.
    String Newer();
    // Stops browsing, so Older starts again from the newest line.
    void ResetPosition() { m_position = -1; }
    // The number of lines kept.
    int32_t GetCount() const { return m_lines.GetCount(); }

private:
    IndexedList<String> m_lines;
    int32_t m_position = -1;
};
