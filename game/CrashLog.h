#pragma once
// The log entry of a fatal fault of the main thread: its name and description.

#include <cstdint>

// Writes "[Exception] <image offset> <name> (<description>)" for the exception code; the offset
// reads "0x????????" when it is unknown (null). Unknown codes have an empty name.
void LogException(uint32_t code, const uintptr_t* imageOffset);
// Reports the fatal faults of the program to the log from now on; false when that cannot be set up.
bool InstallCrashLog();
