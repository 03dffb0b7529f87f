#pragma once
// A modal message box that works before any window or device exists. Its text
// goes to the standard error stream as well, so that it is seen also where no
// one watches the screen, and where there is no display it goes there alone.
// As on the system the game was made for, the program's close ends a box: the
// close of its window or a closing signal, asked for while a box waits, takes
// the box down and stays queued for the message loop, and no box shows after it.

#include <cstdint>
#include <optional>

namespace Platform
{
// Message-box types and answers, with the values of the system the game was made for.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// Writes "<caption>: <text>" to stderr and shows the UTF-8 text with the caption and an OK button,
// with no owner window, and waits for the answer or the program's close; returns IDOK, also
// without a display. Called on the thread that takes the window's messages.
int MessageBoxA(const char* text, const char* caption, uint32_t type);

// Called first in the program's main. The program shows its boxes in processes of its own,
// started from its own file, so that waiting for one leaves the caller free to see the close;
// such a process shows its box and gets its exit status here, any other run gets nothing and
// goes on. A program that does not call it shows its boxes in its own process, deaf to a close.
std::optional<int> RunAsMessageBox(int argc, char** argv);
} // namespace Platform
