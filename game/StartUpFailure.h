#pragma once
// The program's last word on a start-up or an end that failed: the log alone is
// easily missed (or cannot be written), and a program started from a script or a
// terminal must say why too.

// Shows the reason of the failed start-up (the last error logged: the step that failed logs its
// reason) in an error message box, which writes it to standard error as well; returns the
// program's exit status for a failed start-up.
int ReportFailedStartUp();
// Says on stderr that the log of that name cannot be written in the program folder, so nothing
// will be logged and what the game saves may be lost too; the program goes on.
void ReportUnwritableLog(const char* fileName);
// Says on stderr that what the game writes as it ends (settings, profiles) was not all written
// (each file's reason has been told already); returns the program's exit status for that.
int ReportLostSettings();
