#pragma once
// A test whose code under test logs: the log is opened in the test's own folder
// and its entries can be read back as one text.

#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/VFS.h"

#include <gtest/gtest.h>

#include <string>

class LogCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
    }
    void TearDown() override { LogClose(); }

    // Every entry written since the log was opened (closes the log).
    std::string LoggedText()
    {
        LogClose();
        const std::string log = m_folder.ReadFile("LOGfile.txt");
        const size_t start = log.find("\n\n");
        const size_t stop = log.rfind("\nLog stopped: ");
        if (start == std::string::npos || stop == std::string::npos || stop < start + 2)
            return "<no log>";
        return log.substr(start + 2, stop - start - 2);
    }

private:
    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};
