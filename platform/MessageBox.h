#pragma once
// A modal message box that works before any window or device exists; where
// there is no display the message goes to the standard error stream instead.

#include <cstdint>

namespace Platform
{
// Message-box types and answers, with the values of the system the game was made for.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// Shows a UTF-8 text with a caption and an OK button, with no owner window, and waits
// for the answer; returns IDOK, also when it could only write the text to stderr.
int MessageBoxA(const char* text, const char* caption, uint32_t type);
} // namespace Platform
