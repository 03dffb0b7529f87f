#pragma once
// The battle screen as far as its message log goes: it records each line with its display time,
// and, like the battle screen, leaves the game running and the mode stack alone, so a level run
// goes on under it.

#include "interface/GameWindow.h"

#include <string>
#include <vector>

class ScreenLogWindow final : public GameWindow
{
public:
    explicit ScreenLogWindow(std::vector<std::string>& lines) : GameWindow(GW_GAMEWINDOW2), m_lines(lines) {}
    bool Show() override { return true; }
    void PushMode() override {}
    void PopMode() override {}
    void AddScreenLogLine(const char* text, float time) override
    {
        m_lines.push_back(std::string(text) + " @" + std::to_string(static_cast<int>(time)));
    }

private:
    std::vector<std::string>& m_lines;
};
