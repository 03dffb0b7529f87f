/*
 * Registers the script constants in a Lua state and reads them back through small chunks,
 * comparing their values and asking whether their names are marked as unsaved. The player's team,
 * group and mothership names come from g_WellKnownNames at the time of registration, so Init has
 * to run before RegisterScriptConstants; otherwise they are empty texts.
 */
#include "script/ScriptConstants.h"

#include "ScriptFixture.h"
#include "forces/WellKnownNames.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ScriptConstantsTest = ScriptFixture;

TEST_F(ScriptConstantsTest, ScriptsReadTheConstants)
{
    g_WellKnownNames->Init();
    RegisterScriptConstants(L());
    // Released before the first read, so the texts scripts see must already be held by the Lua
    // state.
    g_WellKnownNames->Release();
    struct Case
    {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"_EVENT_INSIDEVOLUME", 6}, {"_EVENT_ONCAMERASWITCH", 19}, {"_EVENT_ONUSESPECIAL", 22},
        {"ROTATE_BOTH", 4},         {"TYPE_FOCUSEDCAM", 5},        {"ROLE_MISSLEDEFENCE", 6},
        {"RELATION_FRIEND", 2},     {"QUEST_PROCESS", 2},          {"MISSION_COMPLETED", 0},
        {"MISSION_EXITCODE9", 9},   {"MISSION_EXITCODE91", 91},    {"MISSION_EXITCODE93", 93},
    };
    for (const Case& c : cases)
    {
        const std::string chunk = std::string("return ") + c.name;
        EXPECT_EQ(Run(chunk.c_str()), c.value) << c.name;
        EXPECT_TRUE(ScriptBase::IsUnsavedName(c.name)) << c.name;
    }
    // The exit codes have a gap: 9 and 91 exist, 10 and 90 must be nil.
    EXPECT_EQ(Run("return MISSION_EXITCODE10 == nil and MISSION_EXITCODE90 == nil and 1 or 0"), 1);
    EXPECT_EQ(Run("return PLAYER_TEAM == 'Player' and PLAYER_GROUP == 'PlayerGroup' and "
                  "PLAYER_MOTHERSHIP == 'Mothership' and 1 or 0"),
              1);
}

TEST_F(ScriptConstantsTest, TheNamesAreEmptyTextsBeforeTheyAreMade)
{
    RegisterScriptConstants(L());
    EXPECT_EQ(Run("return PLAYER_TEAM == '' and PLAYER_GROUP == '' and PLAYER_MOTHERSHIP == '' and 1 or 0"),
              1);
}

TEST_F(ScriptConstantsTest, AnAssignedConstantStaysUnsaved)
{
    RegisterScriptConstants(L());
    EXPECT_EQ(Run("ROLE_LEADER = 9 return ROLE_LEADER"), 9);
    EXPECT_TRUE(ScriptBase::IsUnsavedName("ROLE_LEADER"));
}
} // namespace
