// The demo mission played in the game started on the demo data at 800 x 600, from the main
// menu's tutorial item, on fixed ticks of 1/30 s and a fixed seed, with SDL events: the tutorial
// loads the mission under ambient music, the pilot strip selects flights and a right click
// moves them towards the beacon; at the beacon the raiders' leader calls and the first contact
// pauses the game under the battle music; the attack orders of the keys, the mouse and the
// flight bar start the fight that wins the mission, and the menu returns. The lost run destroys
// the hero's ship with the cheat key after a double click has turned the camera to it.
#include "MissionEndLog.h"
#include "MissionPlayFixture.h"
#include "OrderRings.h"

#include "ai/AttackStrategies.h"
#include "ai/PilotAI.h"
#include "ai/StandMovePatrol.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Console.h"
#include "core/Rand.h"
#include "core/TimeManager.h"
#include "effects/ProjectileManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/QuestList.h"
#include "forces/ShipFlight.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/World.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/CarcassOverlays.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
// The cell of the cursors' picture that the attack order adds to the cursor.
constexpr int32_t kAttackCursorCell = 4;

class MissionRunTest : public MissionPlayFixture
{
protected:
    static std::string MusicList()
    {
        MusicManager* music = Root::GetSoundManager()->GetMusicManager();
        return music->GetCurrentPlayListName().c_str();
    }
    static Strategy* LeaderStrategy(const char* pilot)
    {
        ShipCarcass* ship = ShipOf(pilot);
        ShipCarcass* leader = ship != nullptr ? ship->GetFlight()->GetLeaderShip() : nullptr;
        return leader != nullptr ? leader->GetPilot()->GetAI()->GetCurrentStrategy() : nullptr;
    }
    // The leader of the raiders' flight while one of them lives.
    static ShipCarcass* RaidersLeader()
    {
        for (const char* pilot : {"raider_ace", "raider_wing", "sentry_pilot"})
            if (ShipCarcass* ship = ShipOf(pilot); ship != nullptr && !ship->IsDead() && ship->GetFlight() != nullptr)
                return ship->GetFlight()->GetLeaderShip();
        return nullptr;
    }
    // The screen log's lines, oldest first.
    static std::vector<std::string> ScreenLog()
    {
        std::vector<std::string> lines;
        if (const auto* log = Part<GUIScreenLog>("logMainInfo"))
            for (int32_t i = 0; i < log->GetMessageCount(); ++i)
                lines.emplace_back(log->GetMessageText(i).c_str());
        return lines;
    }
    static size_t Count(const std::string& text, const std::string& line)
    {
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }
    // Runs the mission's end: the leaving state for a tick, then the main menu, the level's music
    // stopped.
    void ExpectBackInTheMenu(const char* endLine)
    {
        std::vector<GameStateKind> states;
        for (int i = 0; i < 30 * 12 && State() != kStateMainMenu; ++i)
        {
            // A contact that pauses the game meanwhile is answered by the real-time button.
            if (State() == kStateMission && TheGame().GetTimeSpeed() == 0)
                ClickOn(Part<GUIButton>("btReal"));
            Frames(1);
            if (states.empty() || states.back() != State())
                states.push_back(State());
        }
        EXPECT_EQ(states, (std::vector<GameStateKind>{kStateMission, kStateLeaveLevel, kStateMainMenu}));
        EXPECT_NE(Windows().GetWindow(GW_GAMEMAINMENU2), nullptr);
        EXPECT_EQ(MusicList(), "Menu_PlayList");
        const std::string log = Entries();
        EXPECT_NE(log.find(endLine), std::string::npos);
        EXPECT_EQ(Count(log, "level_0_01: mission won") + Count(log, "level_0_01: mission lost"), 1u) << "one end only";
        EXPECT_EQ(FaultLines(log), std::vector<std::string>{}) << log;
        EXPECT_EQ(log.find("[ScriptError]"), std::string::npos) << log;
    }
};

TEST_F(MissionRunTest, TheTutorialFromTheMenuToTheWin)
{
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    // 1. The tutorial item, taken when the button goes up: four ticks of loading, then the mission
    // under ambient music.
    const std::vector<GameStateKind> states = EnterTutorial();
    // The first tick of loading is the click's own; the fourth enters the mission.
    EXPECT_EQ(states, (std::vector<GameStateKind>{kStateMainMenu, kStateLoadLevel, kStateLoadLevel, kStateLoadLevel,
                                                  kStateMission}));
    ASSERT_EQ(State(), kStateMission);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_first_tick"));
    ExpectInOrder(Entries(), {"[ScriptSystem] level_0_01: level script loaded", "[ScriptSystem] level_0_01: OnStartGame"});
    const float started = GameTime();
    ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended", 200), 0);
    // The movie's three seconds, then its fade to black of 0.4 s before it ends and calls its
    // action, on whole ticks.
    EXPECT_GE(GameTime() - started, 3.4f);
    EXPECT_LT(GameTime() - started, 3.5f);
    EXPECT_EQ(MusicList(), "Ambient");
    if (Windows().GetTopKind() == GW_HINTBOX)
        Windows().PopTop(false);
    Frames(12);
    // The intro gives the camera back to the level's view of the player's ships.
    EXPECT_EQ(Root::GetGameInterface()->GetCameraModes().GetMode(), kCameraFollow);
    for (const char* pilot : {"Hero", "Wing1", "Wing2"})
    {
        Vector3 pixels;
        EXPECT_TRUE(OnScreen(ShipOf(pilot)->GetPosition(), pixels)) << pilot;
    }
    // The battle screen over the ships once the intro has shown them (the first tick still shows
    // the level's splash picture).
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_start"));

    // 2. Wing1's entry selects his flight; Shift adds Wing2's; a right click towards the beacon
    // moves both.
    ClickEntry("Wing1");
    ShipFlight* wing1 = ShipOf("Wing1")->GetFlight();
    GameInterface& face = *Root::GetGameInterface();
    EXPECT_TRUE(face.GetSelection().IsSingle(wing1));
    ASSERT_NE(ShipOf("Wing1")->GetSelectionMarker(), nullptr);
    EXPECT_TRUE(ShipOf("Wing1")->GetSelectionMarker()->IsActive());
    const Color tint = EntryOf("Wing1")->GetComponent()->GetTexture()->GetColor();
    const Color unselected = g_StandartColors->GetColor("ColorGroupNoSelect");
    EXPECT_FALSE(tint.r == unselected.r && tint.g == unselected.g && tint.b == unselected.b)
        << "the entry takes its flight's colour";
    Key(SDL_SCANCODE_LSHIFT, true);
    Frames(1);
    ClickEntry("Wing2");
    Key(SDL_SCANCODE_LSHIFT, false);
    Frames(1);
    EXPECT_EQ(face.GetSelection().GetCount(), 2);
    Vector3 beacon;
    ASSERT_TRUE(TurnUntilOnScreen([] { return kBeaconPoint; }, beacon)) << "the beacon in view";
    PointAt(beacon);
    const std::vector<RingMarker*> rings = OrderRings();
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(NewRingColour(rings), 'g') << "the move's green ring";
    for (const char* pilot : {"Wing1", "Wing2"})
        EXPECT_NE(dynamic_cast<Move*>(LeaderStrategy(pilot)), nullptr) << pilot;

    // 3. The hint, then the beacon: the raiders' leader on the radio and his flight on the hero.
    // The first contact pauses the game with its line in the screen log; the real-time button
    // resumes it, and the battle music follows within the music's period.
    ASSERT_GE(FramesUntilLogged("level_0_01: hint shown", 30 * 12), 0);
    const float hinted = GameTime() - started;
    float contact = -1.0f;
    float attacked = -1.0f;
    for (int i = 0; i < 30 * 60 && (contact < 0.0f || attacked < 0.0f); ++i)
    {
        Frames(1);
        if (attacked < 0.0f && Entries().find("level_0_01: raiders attack") != std::string::npos)
            attacked = GameTime();
        if (contact < 0.0f && TheGame().GetTimeSpeed() == 0)
        {
            contact = GameTime();
            const std::vector<std::string> lines = ScreenLog();
            EXPECT_NE(std::find(lines.begin(), lines.end(), "Enemy detected!"), lines.end())
                << "the contact's line";
            ClickOn(Part<GUIButton>("btReal"));
            EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
        }
    }
    EXPECT_NEAR(hinted, 9.0f, 0.5f) << "the hint";
    ASSERT_GE(contact, 0.0f) << "the contact paused the game";
    ExpectInOrder(Entries(), {"level_0_01: hint shown", "[ScriptSystem] level_0_01: beacon reached by a pilot of Player",
                              "[ScriptSystem] level_0_01: raiders attack"});
    EXPECT_TRUE(Part<GUIVisual>("pPilotInfo")->IsShown()) << "the radio panel";
    EXPECT_STREQ(Part<GUIText>("lbPilotName")->GetCaption().c_str(), "Oskar Vane") << "the raiders' leader";
    while (MusicList() != "Battle" && GameTime() - contact < 2.5f)
        Frames(1);
    EXPECT_EQ(MusicList(), "Battle");
    EXPECT_LE(GameTime() - contact, 2.0f + 1.0f / 30.0f) << "the battle music within its period";

    // 4. The orders given in the pause. The camera on the hero at the beacon by a double click on
    // his entry, every flight selected by the "All" button: "A" and a click on the raiders' leader,
    // seen on the screen; the attack cursor over him after the mouse's rest, the attack button
    // pressed while the order is being given. Wing2 alone: the flight bar's right click on the
    // raiders' entry. Then the fight runs in real time to its picture, and on at four times the
    // speed, the player's ships sent after the next raider each time the raiders' leader falls.
    ClickOn(Part<GUIButton>("btPause"));
    ASSERT_EQ(TheGame().GetTimeSpeed(), 0);
    DoubleClickEntry("Hero");
    ASSERT_TRUE(face.GetSelection().IsSingle(ShipOf("Hero")->GetFlight()));
    EXPECT_EQ(face.GetCameraModes().GetFirstTarget(), ShipOf("Hero"));
    ClickOn(Part<GUIButton>("btSelectAll"));
    EXPECT_EQ(face.GetSelection().GetCount(), 4) << "every flight of the player's, the mothership's among them";
    ShipCarcass* leader = ShipOf("raider_ace");
    ASSERT_NE(leader, nullptr);
    Vector3 raider;
    ASSERT_TRUE(TurnUntilOnScreen([leader] { return leader->GetPosition(); }, raider)) << "the raider in view";
    Tap(SDL_SCANCODE_A);
    EXPECT_EQ(face.GetModes().GetTopKind(), kModeAttack);
    EXPECT_TRUE(Part<GUIButton>("btAttack")->IsChecked());
    ASSERT_TRUE(OnScreen(leader->GetPosition(), raider));
    PointAt(raider);
    Frames(15);
    EXPECT_EQ(Root::GetMouseControl()->GetCursor()->GetAdditionCell(), kAttackCursorCell);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_attack_order"));
    Click(SDL_BUTTON_LEFT);
    EXPECT_NE(face.GetModes().GetTopKind(), kModeAttack);
    for (const char* pilot : {"Hero", "Wing1"})
        EXPECT_NE(dynamic_cast<Destruction*>(LeaderStrategy(pilot)), nullptr) << pilot << " attacks";
    EXPECT_FALSE(Part<GUIButton>("btAttack")->IsChecked());

    ClickEntry("Wing2");
    ASSERT_TRUE(face.GetSelection().IsSingle(ShipOf("Wing2")->GetFlight()));
    FlightBarFlight* raiders = EntryOfFlight(leader->GetFlight());
    ASSERT_NE(raiders, nullptr) << "the raiders in the flight bar";
    ClickOn(raiders->GetPanel(), SDL_BUTTON_RIGHT);
    EXPECT_NE(dynamic_cast<Destruction*>(LeaderStrategy("Wing2")), nullptr) << "Wing2 attacks";
    // 5. The pilots fight it out. The fight starts with "raiders attack"; 300 ticks of the game's
    // clock later (the pauses stop it) shots have flown and their leader's second call is on the
    // radio panel, which stays as long as his voice. Then the fight runs at
    // four times the speed until the raiders' flight dies, within three and a half minutes of the
    // game's time; whenever their leader has fallen, every flight is selected again and sent after the
    // new one from the flight bar.
    ClickOn(Part<GUIButton>("btReal"));
    ASSERT_EQ(TheGame().GetTimeSpeed(), 1);
    int32_t mostShots = 0;
    auto fightFrame = [this, &mostShots](const char* speedButton)
    {
        // A new contact that pauses the game meanwhile is answered by the speed button.
        if (TheGame().GetTimeSpeed() == 0)
            ClickOn(Part<GUIButton>(speedButton));
        Frames(1);
        const ProjectileManager* shots = ProjectileManager::GetCurrent();
        mostShots = std::max(mostShots, shots != nullptr ? shots->GetCount() : 0);
    };
    constexpr float kFightPictureAt = 300.0f / 30.0f;
    for (int i = 0; i < 30 * 20 && GameTime() - attacked < kFightPictureAt - 0.5f / 30.0f; ++i)
        fightFrame("btReal");
    EXPECT_NEAR(GameTime() - attacked, kFightPictureAt, 0.5f / 30.0f);
    EXPECT_GT(mostShots, 0) << "shots fly";
    EXPECT_NE(Entries().find("[ScriptSystem] level_0_01: raiders press"), std::string::npos);
    EXPECT_TRUE(Part<GUIVisual>("pPilotInfo")->IsShown()) << "the radio panel";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_fight"));
    ClickOn(Part<GUIButton>("btTimeSpeed4x"));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 3);
    ShipCarcass* attackedLeader = leader;
    for (int i = 0; i < 30 * 180 && GameTime() - started < 210.0f &&
                    Entries().find("level_0_01: mission won") == std::string::npos;
         ++i)
    {
        fightFrame("btTimeSpeed4x");
        ShipCarcass* next = RaidersLeader();
        if (next != nullptr && next != attackedLeader && SendAllAfter(next->GetFlight()))
            attackedLeader = next;
    }
    EXPECT_GT(mostShots, 0) << "shots flew";
    ASSERT_NE(Entries().find("[ScriptSystem] level_0_01: mission won"), std::string::npos)
        << "after " << GameTime() - started << " s";
    EXPECT_LE(GameTime() - started, 210.0f);
    const Quest* quest = TheGame().GetQuestList()->FindQuest("q_raiders");
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->state, Quest::kDone);
    // At the win the fighters dock in the mothership's hangar, the hero's "lost" trigger silent;
    // the corvette, no interceptor, stays out.
    ExpectInOrder(Entries(), {"[ScriptSystem] level_0_01: mission won", "[ScriptSystem] level_0_01: ships docked"});
    for (const char* pilot : {"Hero", "Wing1"})
        EXPECT_FALSE(ShipOf(pilot)->IsActive()) << pilot << " docked";
    EXPECT_TRUE(ShipOf("Wing2")->IsActive());
    Frames(1);
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "mission_won"));
    ExpectBackInTheMenu("[ScriptSystem] level_0_01: mission won");
}

TEST_F(MissionRunTest, TheHerosShipIsLostAndTheMenuReturns)
{
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EnterTutorial();
    ASSERT_EQ(State(), kStateMission);
    ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: intro ended", 200), 0);
    if (Windows().GetTopKind() == GW_HINTBOX)
        Windows().PopTop(false);
    Root::GetConsole()->Execute(String("g_cheats 1"), 0, 0);
    // A double click on the hero's entry turns the camera to his ship; "Y" destroys it.
    DoubleClickEntry("Hero");
    ShipCarcass* hero = ShipOf("Hero");
    ASSERT_EQ(Root::GetGameInterface()->GetCameraModes().GetFirstTarget(), hero);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_Y));
    ASSERT_GE(FramesUntilLogged("[ScriptSystem] level_0_01: mission lost", 30 * 4), 0);
    const Quest* raiders = TheGame().GetQuestList()->FindQuest("q_raiders");
    EXPECT_TRUE(raiders == nullptr || raiders->state == Quest::kFailed);
    ExpectBackInTheMenu("[ScriptSystem] level_0_01: mission lost");
}
} // namespace
