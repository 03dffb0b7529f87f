// The environment, map, portal, sound and music functions: each call with good and
// bad arguments, what it logs and the kind of its result, in a root without the
// strategic map, without hulls and without a sound device.
#include "DispatcherFixture.h"
#include "audio/SoundManager.h"
#include "core/UniqID.h"
#include "engine/LayerManager.h"
#include "game/Game.h"
#include "script/ScriptBase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScriptEnvironmentTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        m_root.Set(std::make_unique<Game>());
        m_root.Set(std::make_unique<SoundManager>());
        // Where the game's objects are looked up.
        m_root.Set(std::make_unique<LayerManager>());
        // Handles of the kinds the map and the ships would give: two navigation points and a ship.
        for (const auto& [name, classIndex, id] :
             {std::tuple{"P1", kScriptClassNavPoint, 1u}, std::tuple{"P2", kScriptClassNavPoint, 2u},
              std::tuple{"P3", kScriptClassNavPoint, 3u}, std::tuple{"Ship", kScriptClassCarcass, 4u}})
        {
            ScriptBase::PushScriptHandle(L(), classIndex, UniqID(id));
            lua_setglobal(L(), name);
        }
        MarkLog();
    }
    void TearDown() override
    {
        m_root.Set<LayerManager>(nullptr);
        m_root.Set<SoundManager>(nullptr);
        m_root.Set<Game>(nullptr);
        DispatcherFixture::TearDown();
    }
};

TEST_F(ScriptEnvironmentTest, EnvironmentAndMapFunctions)
{
    constexpr const char* kLine =
        "[ScriptSystem] Error : CreateLine() nof found one or more points for line\n";
    constexpr const char* kDraw = "[ScriptSystem] Error : DrawLine() param isn't 'mapobject' classname\n";
    const CallCase cases[] = {
        // The game of this root has no world: the sky is left alone.
        {"InitEnvironment, 'default.env'", "", "none"},
        {"InitEnvironment", "", "none"},
        {"InitEnvironment, 'a.env', 'b.env'", "", "none"},
        {"SwitchToMap", "", "none"},
        {"SwitchToGame", "", "none"},
        {"InitMap, 2", "[ScriptSystem] InitMap has invalid params!\n", "none"},
        {"InitMap", "[ScriptSystem] InitMap has invalid params!\n", "none"},
        {"InitMap, 2, 3", "", "none"},
        {"CreateCloud, 1, 2, 3, 'cloud.dds', 5", "", "none"},
        {"CreateCloud, Vector3(), Vector3(), Vector3(), 'cloud.dds', 5, 6", "", "none"},
        // No map holds a navigation point: none is made, and no line finds its points.
        {"CreateNavPoint, 'nav', Vector3(1, 2, 3)", "", "nil"},
        {"CreateNavPoint", "", "nil"},
        {"CreateLine, P1, P2", kLine, "none"},
        {"CreateLine, P1, P2, {x = 255, y = 128, z = 0}, 0.5, 1, 2, 3", kLine, "none"},
        {"DrawLine", "", "none"},
        {"DrawLine, P1", "", "none"},
        {"DrawLine, {P1}", "", "none"},
        {"DrawLine, {P1, P2, P3, P1}", "", "none"},
        {"DrawLine, {Ship, P1}", kDraw, "none"},
        {"DrawLine, {P1, P2, Ship, P3}", kDraw, "none"},
        {"DrawLine, {P1, 'text'}", kDraw, "none"},
        {"P1.Delete", "", "none"},
        {"P1.FlashOn, P1, 0.5, {x = 255, y = 0, z = 0}", "", "none"},
        {"P1.FlashOff, P1", "", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return tostring(Ship.FlashOn)"), "nil") << "a ship is no navigation point";
}

TEST_F(ScriptEnvironmentTest, PortalFunctionsFindNoHullThatIsNotThere)
{
    constexpr const char* kStart = "(ERROR) Script error: Portal:Start() - erorr params\n";
    // A portal handle of an id no object has.
    ScriptBase::PushScriptHandle(L(), kScriptClassPortal, UniqID(5));
    lua_setglobal(L(), "Gate");
    lua_pushstring(L(), "Huge");
    lua_pushnumber(L(), 4e9);
    lua_settable(L(), LUA_GLOBALSINDEX);
    const uint32_t counter = UniqID::GetCounter();
    const CallCase cases[] = {
        {"Gate.Start, Gate, 2", "", "none"},
        {"Gate.Start, Gate, 2, 1", "", "none"},
        {"Gate.Start, Gate, 2, 1, 'a.pst', 'b.pst'", "", "none"},
        {"Gate.Start, Gate", kStart, "nil"},
        {"Gate.Start, Gate, 2, 1, 'a.pst'", kStart, "nil"},
        {"Gate.GetPosition, Gate", "", "none"},
        {"Gate.GetOrientation, Gate", "", "none"},
        {"Gate.GetEntryPoint, Gate, 100", "", "none"},
        {"Gate.PlayFX, Gate, 'fade.shfx'", "", "none"},
        {"Gate.Blow, Gate", "", "none"},
        {"Gate.Blow, {id = Huge}", "", "none"},
        {"Gate.GetPosition, {id = -1}", "", "none"},
        {"Gate.GetPosition", "", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(UniqID::GetCounter(), counter) << "an id read from a script leaves the counter";
    // The module manager that makes hulls is not in this root: nothing is made, nothing pushed.
    EXPECT_EQ(Run("return Outcome(CreatePortal, 'gate_a', '', Vector3(1, 2, 3))"), "none");
}

TEST_F(ScriptEnvironmentTest, SoundAndMusicFunctionsWithoutADevice)
{
    constexpr const char* kNoParams = "[ScriptSystem] PlaySound hasn't params!\n";
    const CallCase cases[] = {
        {"PlaySound", kNoParams, "none"},
        {"PlaySound3D", kNoParams, "none"},
        {"PlaySound, 'Beep.wav'", "", "none"},
        {"PlaySound, 'Beep.wav', 0.5", "", "none"},
        {"PlaySound, 'Beep.wav', 0.5, 1", "", "none"},
        {"PlaySound3D, 'Beep.wav', Vector3(1, 2, 3)", "", "none"},
        {"PlaySound3D, 'Beep.wav', 5", "Error into ScriptBase::GetNumericField2: table absent\n", "none"},
        {"PlayMusic, 'Menu'", "", "none"},
        {"PlayMusic, 'Menu', 1, 2", "", "none"},
        {"AddMusicToPlayList, 'Menu'", "", "none"},
        {"AddMusicToBattlePlayList, 'Menu'", "", "none"},
        // Without a music manager the play list does not start.
        {"StartPlayList", "", "none"},
    };
    ExpectCalls(cases);
}
} // namespace
