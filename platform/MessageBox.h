#pragma once
// A modal message box that works before any window or device exists. Its text
// goes to the standard error stream as well, so that it is seen also where no
// one watches the screen, and where there is no display it goes there alone.

#include <cstdint>

namespace Platform
{
// Message-box types and answers, with the values of the system the game was made for.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// Writes "<caption>: <text>" to stderr and shows the UTF-8 text with the caption and an OK button,
// with no owner window, and waits for the answer; returns IDOK, also without a display.
int MessageBoxA(const char* text, const char* caption, uint32_t type);
} // namespace Platform
