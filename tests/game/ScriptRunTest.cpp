// The script dispatcher in the game started on the demo data: the demo level's
// scripts build its sky and start its music and the menu's scripts bring the
// default sky back; "runscript"; the script message box's buttons; and the
// functions whose effects reach the world, the music, the game's speed and the
// screen flashes.
#include "MenuRunFixture.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Console.h"
#include "effects/FlashFX.h"
#include "effects/SkyBox.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/World.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"
#include "tests/core/ConsoleRecorder.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <cmath>
#include <string>

namespace
{
// Starts the whole game for each test and reaches into it from two sides: Lua chunks go in through
// Run, and the effects are read from the game's own objects.
class ScriptRunTest : public MenuRunFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in a called function ends that function alone; the wrapper makes this
        // one stop too instead of going on with a half-started game.
        ASSERT_NO_FATAL_FAILURE(MenuRunFixture::SetUp());
        ASSERT_EQ(TheGame().InitApplication(""), 1);
        ASSERT_NO_FATAL_FAILURE(Frames(3));
    }
    ScriptDispatcher& Scripts() { return *Root::GetScriptDispatcher(); }
    World& TheWorld() { return *TheGame().GetWorld(); }
    // Runs a chunk and answers its first result as text ("nil" for none).
    std::string Run(const std::string& chunk)
    {
        // Emptying the stack first puts the chunk's first result at index 1. Numbers count as
        // strings, so -1 comes back as "-1". The text is copied before the stack is emptied again,
        // since Lua may then free it.
        lua_State* L = GetLuaState();
        lua_settop(L, 0);
        EXPECT_EQ(Lua4::DoString(L, chunk.c_str()), Lua4::kStatusOk) << chunk;
        const std::string value = lua_gettop(L) > 0 && lua_isstring(L, 1) ? lua_tostring(L, 1) : "nil";
        lua_settop(L, 0);
        return value;
    }
    // The first script of every load, then the level's own.
    int LoadLevel(const char* folder)
    {
        // The order matters: the reset comes first, then the common script, which clears what an
        // earlier level defined, and last the level's script, whose definitions must survive.
        Scripts().Reset();
        EXPECT_TRUE(Scripts().LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
        return Scripts().LoadLevel(folder);
    }
    // Counts the flashes among whatever else lies on the layer; a missing layer counts as none.
    int32_t FlashCount()
    {
        int32_t count = 0;
        if (const Layer* layer = Root::GetLayerManager()->GetLayer(LAYER_FLATSYM))
            for (const LayerLink* link = layer->GetFirstLink(); link; link = link->next)
                count += dynamic_cast<FlashFX*>(link->item) != nullptr ? 1 : 0;
        return count;
    }
};

TEST_F(ScriptRunTest, TheDemoLevelBuildsItsSkyAndPlaysItsMusicAndTheMenuBringsTheDefaultSkyBack)
{
    EXPECT_EQ(LoadLevel("DATA\\Scripts\\level_0_01\\"), 1);
    EXPECT_STREQ(TheWorld().GetEnvironmentName().c_str(), "level_0_01.env");
    ASSERT_NE(TheWorld().GetSkyBox(), nullptr);
    // A second on, once the sun's flare has faded in.
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "script_level_0_01_sky"));

    // Checked before the call, because calling a function that does not exist passes quietly, as
    // the menu part below relies on.
    ASSERT_TRUE(IsScriptFunction("OnStartGame"));
    Scripts().ExecuteScriptFunction("OnStartGame");
    const MusicManager* music = Root::GetSoundManager()->GetMusicManager();
    ASSERT_NE(music, nullptr);
    EXPECT_STREQ(const_cast<MusicManager*>(music)->GetCurrentPlayListName().c_str(), "Ambient");
    EXPECT_NE(const_cast<MusicManager*>(music)->GetCurrentStream(), nullptr);

    EXPECT_EQ(LoadLevel("DATA\\Scripts\\Menu\\"), 1);
    EXPECT_STREQ(TheWorld().GetEnvironmentName().c_str(), "default.env");
    // The menu defines no start of its own: the level's went with MapInitialization.script.
    Scripts().ExecuteScriptFunction("OnStartGame");

    const std::string log = Entries();
    ExpectInOrder(
        log, {"[ScriptSystem] level_0_01: level script loaded", "[ScriptSystem] level_0_01: OnStartGame"});
    // The first and last match being the same place means one entry, so the call made after the
    // menu loaded did not run the level's function again. The order check above has already shown
    // that the entry exists.
    EXPECT_EQ(log.find("[ScriptSystem] level_0_01: OnStartGame"),
              log.rfind("[ScriptSystem] level_0_01: OnStartGame"));
    for (const char* bad : {"[ScriptError]", "World::InitSky:", "(ERROR)"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
}

TEST_F(ScriptRunTest, RunScriptPrintsWhetherTheChunkYieldedNonZero)
{
    ConsoleRecorder recorder;
    Console& console = *Root::GetConsole();
    ConsoleWindow* window = console.GetWindow();
    // The recorder is a local, so the real window is put back before the test ends.
    console.SetWindow(&recorder);
    EXPECT_EQ(console.Execute(String("runscript \"return 2\""), 0, 1), 1);
    EXPECT_EQ(console.Execute(String("runscript \"return 0\""), 0, 1), 0);
    // A chunk that does not compile gives the same answer and the same printed line as one
    // returning 0.
    EXPECT_EQ(console.Execute(String("runscript \"this is no lua\""), 0, 1), 0);
    console.SetWindow(window);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"@tab@</color:0 1 0/>Script result = true",
                                                        "@tab@</color:1 0 0/>Script result = false",
                                                        "@tab@</color:1 0 0/>Script result = false"}));
}

TEST_F(ScriptRunTest, TheMessageBoxButtonsRunTheScriptsFunctions)
{
    // Both functions leave their mark in the global Pressed, which a later chunk can read. The box
    // is given the functions themselves, not their names.
    Run("function Yes() Pressed = 'yes' end function No() Pressed = 'no' end");
    for (const auto& [key, pressed] :
         {std::pair{SDL_SCANCODE_RETURN, "yes"}, std::pair{SDL_SCANCODE_ESCAPE, "no"}})
    {
        // Clearing Pressed keeps the answer of the first round from passing for that of the
        // second.
        Run("Pressed = nil ShowMsgBox('Question', 'Go on?', Yes, No)");
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        EXPECT_TRUE(TheGame().IsPaused()) << "the box holds the game";
        // Press and release are separated by frames, so the game sees the key go down and come up.
        InputEvents::Key(key, true);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        InputEvents::Key(key, false);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        EXPECT_EQ(Run("return Pressed"), pressed);
    }
    // With two arguments no box shows.
    Run("Pressed = nil ShowMsgBox('Question', 'Go on?')");
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    // A box would pause the game, as the loop showed, so an unpaused game means that none opened.
    EXPECT_FALSE(TheGame().IsPaused());
}

TEST_F(ScriptRunTest, FunctionsReachTheWorldTheMusicTheGameSpeedAndTheScreenFlashes)
{
    SkyBox* sky = TheWorld().GetSkyBox();
    ASSERT_NE(sky, nullptr);
    Run("RotateSkyBox(Vector3(90, 0, 45))");
    EXPECT_TRUE(sky->IsRotating());
    // The script gives degrees and the sky keeps radians: 90 becomes pi/2 and 45 becomes pi/4.
    EXPECT_NEAR(sky->GetSpeed().x, M_PI / 2, 1e-6);
    EXPECT_NEAR(sky->GetSpeed().z, M_PI / 4, 1e-6);
    // The zero vector would stop the sky if the call were accepted, so continued rotation proves
    // that the extra argument made it void.
    Run("RotateSkyBox(Vector3(0, 0, 0), 1)");
    EXPECT_TRUE(sky->IsRotating()) << "two arguments change nothing";
    Run("RotateSkyBox(Vector3(0, 0, 0))");
    EXPECT_FALSE(sky->IsRotating());

    Run("Pause(2)");
    EXPECT_TRUE(TheGame().IsPaused());
    // 0.5 is not zero, yet it is expected to lift the pause.
    Run("Pause(0.5)");
    EXPECT_FALSE(TheGame().IsPaused());

    // Flashes already on the layer are counted first, so the checks below measure the change
    // alone.
    const int32_t flashes = FlashCount();
    Run("CreateFadeScreen(0.1, 0.1)");
    EXPECT_EQ(FlashCount(), flashes);
    Run("CreateFadeScreen(0.1, 0.1, 0.1)");
    EXPECT_EQ(FlashCount(), flashes + 1);
    // Thirty frames are about a second, well beyond the three times of 0.1 given to the fade.
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    EXPECT_EQ(FlashCount(), flashes) << "the fade deletes itself when done";

    MusicManager& music = *Root::GetSoundManager()->GetMusicManager();
    Run("AddMusicToBattlePlayList('Ambient_1') PlayMusic('Ambient_1')");
    EXPECT_NE(music.GetCurrentStream(), nullptr);
    // An unknown sound answers -1 rather than nil, which Run would report as "nil".
    EXPECT_EQ(Run("return SoundLength('missing')"), "-1");

    Run("InitEnvironment('level_0_01.env', 'extra')");
    // The menu's environment from the start of the game is still in place.
    EXPECT_STREQ(TheWorld().GetEnvironmentName().c_str(), "default.env") << "only with exactly one argument";
    Run("InitEnvironment('level_0_01.env')");
    EXPECT_STREQ(TheWorld().GetEnvironmentName().c_str(), "level_0_01.env");
}

// A portal made by the script from the hull database: placed, turned, switched on, and its methods.
TEST_F(ScriptRunTest, CreatePortalMakesThePortalsHullAndItsMethodsReachIt)
{
    // The hull databases must be loaded before the script can find 'gate_a'.
    TheGame().LoadModuleDatabases();
    // Gate is a global so that the later chunks can use it. The closing "and 1" turns a true
    // condition into something Run can report; a false one would come back as "nil".
    EXPECT_EQ(Run("Gate = CreatePortal('gate_a', 'ignored', Vector3(10, 0, 0), Vector3(1, 0, 0)) "
                  "return tag(Gate) == tag(Gate) and Gate.id > 0 and 1"),
              "1");
    EXPECT_EQ(Run("local p = Gate:GetPosition() return p.x .. ' ' .. p.y .. ' ' .. p.z"), "10 0 0");
    EXPECT_EQ(Run("local d = Gate:GetOrientation() return string.format('%.3f %.3f %.3f', d.x, d.y, d.z)"),
              "1.000 0.000 0.000");
    // The entry point lies the given distance along the orientation: 10 + 5 * 1 = 15 on x.
    EXPECT_EQ(Run("local e = Gate:GetEntryPoint(5) return string.format('%.3f %.3f %.3f', e.x, e.y, e.z)"),
              "15.000 0.000 0.000");
    // With no fourth argument the portal is expected to face along z.
    EXPECT_EQ(
        Run("local g = CreatePortal('gate_a', 'ignored', Vector3(0, 0, 30)) local d = g:GetOrientation() "
            "return string.format('%.3f %.3f %.3f', d.x, d.y, d.z)"),
        "0.000 0.000 1.000");
    // For an unknown hull the call hands back the very vector it was given, which rawequal tells
    // from a mere copy.
    EXPECT_EQ(Run("local v = Vector3() return rawequal(CreatePortal('no_such_hull', '', v), v) and 'none'"),
              "none");
    Run("Gate:Blow()");
    // No frame runs after Blow, so the portal must be gone at once. A method called on a lost
    // portal answers the Gate object itself, and the comparison uses that as the sign.
    EXPECT_EQ(Run("return Gate:GetPosition() == Gate and 'gone' or 'there'"), "gone");
}
} // namespace
