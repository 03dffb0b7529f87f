#pragma once
// The script dispatcher with its whole API in a root of the test's own, over a
// program folder of its own, with a console whose lines are kept.

#include "core/Console.h"
#include "core/Log.h"
#include "core/MountedFolder.h"
#include "game/Root.h"
#include "script/ScriptDispatcher.h"
#include "tests/core/ConsoleRecorder.h"
#include "tests/script/ScriptCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DispatcherFixture : public ScriptCalls<MountedFolderTest>
{
protected:
    void SetUp() override
    {
        ScriptCalls::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
        LogOpen("LOGfile.txt");
        m_root.Set(std::make_unique<Console>())->SetWindow(&m_console);
        m_dispatcher = m_root.Set(std::make_unique<ScriptDispatcher>());
        m_dispatcher->Register();
        ASSERT_NE(L(), nullptr);
        DefineOutcome();
    }
    void TearDown() override
    {
        m_root.Set<ScriptDispatcher>(nullptr);
        m_root.Set<Console>(nullptr);
        LogClose();
        g_Root = nullptr;
    }

    ScriptDispatcher& Dispatcher() { return *m_dispatcher; }

    Root m_root;
    ConsoleRecorder m_console;

private:
    ScriptDispatcher* m_dispatcher = nullptr;
};
