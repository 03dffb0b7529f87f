#pragma once
// A console window for tests: keeps every text the console shows, and a log of
// what test callbacks were called with.

#include "core/Console.h"
#include "core/ConsoleWindow.h"

#include <string>
#include <vector>

class ConsoleRecorder final : public ConsoleWindow
{
public:
    void AddText(const String& text) override { lines.emplace_back(text.c_str()); }
    void ClearText() override { ++clears; }

    std::vector<std::string> TakeLines() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
    int clears = 0;
};

// What the test callbacks were called with, in order; callbacks get no context of their own.
inline std::vector<std::string>& CallbackLog()
{
    static std::vector<std::string> log;
    return log;
}
