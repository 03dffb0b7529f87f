#pragma once
// Test fixtures over a program folder of the test's own, mounted as the virtual
// file system the way the program mounts its data.

#include "core/TempFolder.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <gtest/gtest.h>

class MountedFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
    }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};

// The same folder reached through the program's root, as file names in the game are.
class MountedRootTest : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        MountedFolderTest::SetUp();
        if (!HasFatalFailure())
            CreateRoot();
    }
    void TearDown() override { DeleteRoot(); }
};
