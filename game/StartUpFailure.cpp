#include "game/StartUpFailure.h"

#include "core/Log.h"
#include "platform/MessageBox.h"

#include <string>

namespace
{
constexpr int kFailedStartUpStatus = 1;
} // namespace

int ReportFailedStartUp()
{
    std::string reason = GetLastLogError();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    if (reason.empty())
        reason = "no reason was logged";
    MessageBoxF("Start-up failed", Platform::MB_OK | Platform::MB_ICONERROR, "%s (see LOGfile.txt)",
                reason.c_str());
    return kFailedStartUpStatus;
}
