/*
 * Turns the last logged error into a message for the user and an exit status for the program. The
 * functions that return a status share LastReason, so the error to be told must still be the
 * latest one logged when they are called.
 */
#include "game/StartUpFailure.h"

#include "core/Log.h"
#include "core/VFS.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kFailedStartUpStatus = 1;
constexpr int kLostSettingsStatus = 1;

// The last error logged, without its line end.
std::string LastReason()
{
    std::string reason = GetLastLogError();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return reason.empty() ? "no reason was logged" : reason;
}
} // namespace

int ReportFailedStartUp()
{
    const std::string reason = LastReason();
    MessageBoxF("Start-up failed", Platform::MB_OK | Platform::MB_ICONERROR, "%s (see LOGfile.txt)",
                reason.c_str());
    return kFailedStartUpStatus;
}

void ReportUnwritableLog(const char* fileName)
{
    const VFS* vfs = VFS::GetInstance();
    // A null folder must not reach the "%s" below, so "(none)" stands in for it.
    const char* folder = vfs && vfs->GetWriteDir() ? vfs->GetWriteDir() : "(none)";
    std::fprintf(stderr,
                 "Log: cannot write \"%s\" in the program folder %s: nothing is logged, and the settings "
                 "may not be saved\n",
                 fileName, folder);
}

int ReportLostSettings()
{
    std::fprintf(stderr, "The settings were not all saved at the end: %s\n", LastReason().c_str());
    return kLostSettingsStatus;
}
