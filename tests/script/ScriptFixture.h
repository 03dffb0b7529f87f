#pragma once
// A fresh script state and an open log in a folder of its own, for one test.

#include "core/Log.h"
#include "core/MountedFolder.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ScriptFixture : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        MountedFolderTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Scripts read their files through the root's file system.
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
        LogOpen("LOGfile.txt");
        m_base = std::make_unique<ScriptBase>();
        ScriptBase::InitState();
        m_state = GetLuaState();
        ASSERT_NE(m_state, nullptr);
    }
    void TearDown() override
    {
        m_base.reset();
        LogClose();
        g_Root = nullptr;
    }

    lua_State* L() const { return m_state; }

    // Runs a chunk that must succeed and answers its first result read as a number.
    double Run(const char* chunk)
    {
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), chunk), Lua4::kStatusOk) << chunk;
        const double value = lua_gettop(L()) > 0 ? Lua4::ToNumber(L(), 1) : -12345;
        lua_settop(L(), 0);
        return value;
    }

    // The program folder of the test's file system.
    const TempFolder& Folder() const { return m_folder; }
    // The log written so far.
    std::string LogText() const { return m_folder.ReadFile("LOGfile.txt"); }
    // How often the text occurs in the log.
    int LogCount(const std::string& text) const
    {
        const std::string log = LogText();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

private:
    Root m_root;
    std::unique_ptr<ScriptBase> m_base;
    lua_State* m_state = nullptr;
};
