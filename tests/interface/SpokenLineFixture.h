#pragma once
// What the screens that show spoken lines are tested with: the interface's root
// on a device over the demo data, the demo's own pilot with the scripts his lines'
// end functions live in, and the calls those end functions record.

#include "gui/GUITextureManager.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "script/ScriptBase.h"
#include "script/ScriptDispatcher.h"
#include "tests/interface/InterfaceFixture.h"

#include <gtest/gtest.h>

#include <string>

class SpokenLineTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InterfaceTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        RegisterGUIPrototypes(*m_gui);
        ASSERT_EQ(m_gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"), 1);
    }
    // The demo's own pilot, alive.
    UniqID Hero()
    {
        g_Root->Set(std::make_unique<ScriptDispatcher>());
        g_Root->Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
        PilotManager* pilots = g_Root->Set(std::make_unique<PilotManager>());
        EXPECT_TRUE(pilots->LoadPilotXML("DATA\\GAME\\pilots.xml"));
        GamePilot* hero = pilots->CreatePilot("Hero");
        return hero != nullptr ? hero->GetUniqID() : UniqID();
    }
    // The end functions record their calls in the script global "Ends".
    static std::string EndsCalled()
    {
        lua_State* L = ScriptBase::GetState();
        lua_getglobal(L, "Ends");
        const char* ends = lua_tostring(L, -1);
        std::string result = ends != nullptr ? ends : "";
        lua_pop(L, 1);
        return result;
    }
};
