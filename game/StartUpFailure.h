#pragma once
// The program's last word on a start-up that failed: the log alone is easily
// missed, and a program started from a script or a terminal must say why too.

// Shows the reason of the failed start-up (the last error logged: the step that failed logs its
// reason) in an error message box, which writes it to standard error as well; returns the
// program's exit status for a failed start-up.
int ReportFailedStartUp();
