/*
 * Publishes two fixed tables to a Lua state as globals, one of integers and one of texts.
 * RegisterScriptConstants hands each number row to ScriptBase first, then sets the text globals
 * directly through the Lua API. The tables are constexpr and keep nothing between calls, so
 * registering again gives the same numbers but whatever texts the getters return by then.
 */
#include "script/ScriptConstants.h"

#include "forces/WellKnownNames.h"
#include "script/ScriptBase.h"

#include <cstdint>

namespace
{
// Values repeat across families: ROTATE_BY_Y, ROLE_LEADER and RELATION_WAR are all 1, so a number
// has meaning only within its own family.
struct NumberConstant
{
    const char* name;
    int32_t value;
};

// The codes 10 to 90 have no names.
constexpr NumberConstant kNumberConstants[] = {
    {"_EVENT_INSIDEVOLUME", 6},
    {"_EVENT_INSIDEOBJECTVOLUME", 7},
    {"_EVENT_OBJECTDIED", 8},
    {"_EVENT_TIMER", 9},
    {"_EVENT_SIDEINSIDEOBJECTVOLUME", 10},
    {"_EVENT_SIDEINSIDEVOLUME", 11},
    {"_EVENT_FLIGHTINSIDEVOLUME", 12},
    {"_EVENT_FLIGHTINSIDEOBJECTVOLUME", 13},
    {"_EVENT_FLIGHTDIED", 14},
    {"_EVENT_CAMERAROTATE", 15},
    {"ROTATE_BY_Z", 2},
    {"ROTATE_BY_Y", 1},
    {"ROTATE_BOTH", 4},
    {"_EVENT_CAMERAREACH", 16},
    {"_EVENT_ONFOCUS", 17},
    {"_EVENT_ONHEALTH", 18},
    {"_EVENT_ONESCORT", 20},
    {"_EVENT_ONPILOTINTOBASE", 21},
    {"_EVENT_ONUSESPECIAL", 22},
    {"TYPE_FREECAM", 0},
    {"TYPE_TARGETCAM", 2},
    {"TYPE_CHASECAM", 4},
    {"TYPE_FOCUSEDCAM", 5},
    {"_EVENT_ONCAMERASWITCH", 19},
    {"ROLE_LEADER", 1},
    {"ROLE_DEFEND", 3},
    {"ROLE_ATTACK", 2},
    {"ROLE_NOTHING", 0},
    {"ROLE_CLOACKING", 5},
    {"ROLE_MISSLEDEFENCE", 6},
    {"ROLE_REPAIR", 7},
    {"RELATION_NEUTRAL", 0},
    {"RELATION_FRIEND", 2},
    {"RELATION_WAR", 1},
    {"QUEST_DONE", 0},
    {"QUEST_PROCESS", 2},
    {"QUEST_FAILED", 1},
    {"MISSION_COMPLETED", 0},
    {"MISSION_EXITCODE1", 1},
    {"MISSION_EXITCODE2", 2},
    {"MISSION_EXITCODE3", 3},
    {"MISSION_EXITCODE4", 4},
    {"MISSION_EXITCODE5", 5},
    {"MISSION_EXITCODE6", 6},
    {"MISSION_EXITCODE7", 7},
    {"MISSION_EXITCODE8", 8},
    {"MISSION_EXITCODE9", 9},
    {"MISSION_EXITCODE91", 91},
    {"MISSION_EXITCODE92", 92},
    {"MISSION_EXITCODE93", 93},
};

struct TextConstant
{
    const char* name;
    // A getter instead of the text, so the constexpr table holds only an address.
    const HashString& (*text)();
};

// The well-known names of the player's team, group and mothership, read when the constants are
// registered: before the names are made they are empty texts.
constexpr TextConstant kTextConstants[] = {
    {"PLAYER_TEAM", &GetPlayerTeamName},
    {"PLAYER_GROUP", &GetPlayerGroupName},
    {"PLAYER_MOTHERSHIP", &GetMothershipFlightName},
};
} // namespace

void RegisterScriptConstants(lua_State* L)
{
    if (!L)
        return;
    for (const NumberConstant& constant : kNumberConstants)
        ScriptBase::RegisterScriptConstant(L, constant.name, constant.value);
    for (const TextConstant& constant : kTextConstants)
    {
        // Lua copies the characters, so a name that changes later leaves the global as it was
        // until the next registration.
        lua_pushstring(L, constant.text().GetString().c_str());
        // Pops the pushed text, which keeps the stack level from one pass to the next.
        lua_setglobal(L, constant.name);
    }
}
