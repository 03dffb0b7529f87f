#pragma once
// The program's one log, "LOGfile.txt" in the program folder: every problem is
// written there as one entry and the program goes on. Entries carry their own
// line ends. Texts passed as formats are formats: outside text (file names,
// script messages) must be passed as an argument of "%s".
//
// All functions may be called from any thread; an entry is never interleaved
// with another.

#include <cstdint>
#include <string>

// The log's file name in the program folder.
inline constexpr const char* kLogFileName = "LOGfile.txt";

// Opens the log file of that name for writing through the virtual file system and writes the
// start line; does nothing when the log is already open. A failed open leaves the log closed.
// True when the log is open.
bool LogOpen(const char* fileName);
// Writes the stop line and closes the log; does nothing more when it is closed.
void LogClose();

// Writes the formatted text (at most 255 bytes) as one entry; nothing when the log is closed. A
// longer text is cut to its first 254 bytes and a line end, so that the next entry starts a line.
[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);
// Writes "(ERROR) " and the formatted text as one entry; nothing when the log is closed.
[[gnu::format(printf, 1, 2)]] void LogError(const char* format, ...);
// Writes "(WARN) " and the formatted text as one entry; nothing when the log is closed.
[[gnu::format(printf, 1, 2)]] void LogWarn(const char* format, ...);
// Writes "(INFO) " and the formatted text as one entry; nothing when the log is closed.
[[gnu::format(printf, 1, 2)]] void LogInfo(const char* format, ...);
// Writes the formatted text to stderr (the debugger output) and as one entry to the log.
[[gnu::format(printf, 1, 2)]] void LogDebug(const char* format, ...);
// LogError, and the same text on stderr: for the failures that stop the game or lose the
// player's data, which must be heard also where no one reads the log (or it cannot be written).
[[gnu::format(printf, 1, 2)]] void LogErrorToStderr(const char* format, ...);

// Writes the text as it stands (no format, no conversion, no cut) at the end of the log, with
// calls that are safe in a fault handler: no lock, no allocation, so a fault inside the log or
// the allocator cannot hang it. Nothing when the log is closed.
void LogFromFaultHandler(const char* text);

// The text of the last "(ERROR) " entry, without its prefix, also when the log was closed; empty
// before the first. The step of the start-up that fails logs its reason as an error last.
std::string GetLastLogError();

// Writes the error entry naming a DirectX result code and its symbolic name; returns 1.
int LogDXError(uint32_t code);
// LogDXError, then the fatal "see the log" message box.
void ShowDXError(uint32_t code);
// Shows a message box of the given Win32 type with the caption and the formatted text;
// returns the button pressed.
[[gnu::format(printf, 3, 4)]] int MessageBoxF(const char* caption, uint32_t type, const char* format, ...);
