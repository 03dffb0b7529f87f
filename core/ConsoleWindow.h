#pragma once
// What the console needs of the GUI's console window. The GUI installs its window
// with Console::SetWindow once the window exists and removes it before the window
// goes; until then the console's output goes only to its output file.

#include "core/String.h"

#include <functional>

class ConsoleWindow
{
public:
    virtual ~ConsoleWindow() = default;
    // Appends finished text, with its colour markup, as a new line; the text is no format.
    virtual void AddText(const String& text) = 0;
    // Empties the window's text.
    virtual void ClearText() = 0;
};

// Turns marked-up console text into plain text (colour tags removed, tab marks as blanks).
using ConsoleMarkupStripper = String (*)(const String& text);

// The path of the current user profile's ".cfg" file, or the empty text without a current profile.
using ConsoleProfileConfigSource = std::function<String()>;
