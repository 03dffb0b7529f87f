#pragma once
// The running game's root on the demo data with a world and the GUI's colours,
// for the script API's calls that make and find game objects: the player's team
// is made as a level makes it, and a script class not registered yet gets a tag
// (without methods) so that the handles the functions give and take can be told
// apart.
#include "ScriptCalls.h"
#include "game/ShipWorldFixture.h"

#include "forces/TeamManager.h"
#include "gui/GUIStandartColors.h"
#include "script/ScriptArgs.h"

#include <gtest/gtest.h>

#include <string>

class ScriptWorldFixture : public ScriptCalls<ShipWorldFixture>
{
protected:
    // After the demo folder is ready and before the databases are read.
    virtual void PrepareData() {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWorld(64, 64, 11));
        PrepareData();
        ASSERT_NO_FATAL_FAILURE(LoadDatabases(true));
        m_colors.LoadFromXML("DATA\\GUI\\StandartColors.xml");
        Root::GetTeamManager()->InitPlayerTeam();
        ASSERT_NO_FATAL_FAILURE(DefineOutcome());
    }

    // The live object of the handle the expression gives, which must carry the class's tag; null
    // for anything else.
    GameObject* ObjectOf(const std::string& expression, int classIndex)
    {
        lua_settop(L(), 0);
        EXPECT_EQ(Lua4::DoString(L(), ("return " + expression).c_str()), Lua4::kStatusOk) << expression;
        GameObject* object = nullptr;
        if (lua_gettop(L()) > 0)
        {
            EXPECT_EQ(Lua4::Tag(L(), 1), ScriptClassTable[classIndex]) << expression;
            object = ScriptArgs::FindObject(ScriptArgs::HandleID(L(), 1));
        }
        lua_settop(L(), 0);
        return object;
    }
    // Makes the global of that name a handle of the class for the object.
    void SetHandle(const char* name, int classIndex, const GameObject& object)
    {
        ScriptBase::PushScriptHandle(L(), classIndex, object.GetUniqID());
        lua_setglobal(L(), name);
    }

private:
    GUIStandartColors m_colors;
};
