#pragma once
// A test whose code under test logs: the log is opened in the test's own folder
// and its entries can be read back as one text.

#include "core/Log.h"
#include "core/MountedFolder.h"

#include <string>

// The entries of a closed log file: its text between the start line and the stop line;
// "<no log>" when either is missing.
inline std::string LogEntries(const TempFolder& folder)
{
    const std::string log = folder.ReadFile("LOGfile.txt");
    const size_t start = log.find("\n\n");
    const size_t stop = log.rfind("\nLog stopped: ");
    if (start == std::string::npos || stop == std::string::npos || stop < start + 2)
        return "<no log>";
    return log.substr(start + 2, stop - start - 2);
}

class LogCaptureTest : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        MountedFolderTest::SetUp();
        if (!HasFatalFailure())
            LogOpen("LOGfile.txt");
    }
    void TearDown() override { LogClose(); }

    // Every entry written since the log was opened (closes the log).
    std::string LoggedText()
    {
        LogClose();
        return LogEntries(m_folder);
    }
};
