#pragma once
// A console window for tests: keeps every text the console shows, and a log of
// what test callbacks were called with.

#include "core/Console.h"
#include "core/ConsoleWindow.h"

#include <string>
#include <utility>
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

// A command for tests that does nothing.
inline int Nothing(Console&, IndexedList<ConsoleArg>&)
{
    return 1;
}

// A variable's callback for tests: records the values it was told about, as "v1,v2".
inline int RecordValues(Console&, IndexedList<ConsoleArg>& values)
{
    std::string text;
    for (int i = 0; i < values.GetCount(); ++i)
        text += (i > 0 ? "," : "") + std::string(values.GetItem(i)->ToString().c_str());
    CallbackLog().push_back(text);
    return 0;
}
