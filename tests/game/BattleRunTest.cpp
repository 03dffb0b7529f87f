// The battle in the game started on the demo level, through SDL events on the stepped clock: the
// mission's modes; the mouse selecting the player's flights by click, Shift+click and box, with
// their frames and the hover label; the orders of the right click, "A", "M" and the height move,
// read back from the flight leaders' AI; the camera turned by a right-button drag; the speed,
// console and cheat keys; the altitude markers under Caps Lock; the flights picked by number; the
// battle screen's keys and its message history, which holds the world's keys while it is open; the
// camera's follow and round of modes, its edge turn and its lost target; a script's movie.
#include "MenuRunFixture.h"
#include "OrderRings.h"

#include "ai/AttackStrategies.h"
#include "ai/PilotAI.h"
#include "ai/StandMovePatrol.h"
#include "core/Console.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/DiplomacyManager.h"
#include "forces/FlightControls.h"
#include "forces/GamePlayer.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/CameraManager.h"
#include "game/MainINI.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/World.h"
#include "gui/GUIApplication.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIWindow.h"
#include "interface/BattleMode.h"
#include "interface/battle/CarcassOverlays.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "script/ScriptBase.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
class BattleRunTest : public MenuRunFixture
{
protected:
    // The demo level loaded from the command line, its intro played to its end, with the tester's
    // profile free of the automatic pauses (the intro's movie holds them off while it plays). The
    // level's camera, which follows the player's ships, is set free where the intro ended, so the
    // run's ships stay where it points at them, with the mouse in the middle of the screen, off
    // its edges.
    void StartLevel()
    {
        // The command line names a level only in the debug mode.
        Root::Find<MainINI>()->m_debugMode = 1;
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        for (int i = 0; i < 600 && Entries().find("level_0_01: intro ended") == std::string::npos; ++i)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NE(Entries().find("level_0_01: intro ended"), std::string::npos);
        ASSERT_EQ(State(), kStateMission);
        CameraModeController& cameras = Root::GetGameInterface()->GetCameraModes();
        EXPECT_EQ(cameras.GetMode(), kCameraFollow);
        cameras.SetFreeMode(0.0f);
        Root::GetMouseControl()->SetCursorPosition(160.0f, 120.0f);
        Root::GetCameraManager()->AttachController(
            CameraManager::CreateMapController(Vector3(0.0f, 20.0f, 0.0f),
                                               Quaternion(0.0436194f, 0.0f, 0.0f, 0.9990482f)),
            0.0f);
        UserProfile* tester = TheGame().GetUserProfileManager()->GetCurrent();
        ASSERT_NE(tester, nullptr);
        tester->SetPauseSettingsEnabled(false);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }
    void TearDown() override
    {
        // The open history is the run's.
        MessageLog::SetLogExpanded(false);
        MenuRunFixture::TearDown();
    }
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Key(key, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    static BattleMode& Battle()
    {
        return *static_cast<BattleMode*>(Root::GetGameInterface()->GetModes().Find(kModeBattle));
    }
    static ShipCarcass* ShipOf(const char* pilot)
    {
        GamePilot* found = PilotManager::FindPilotByName(HashString(pilot));
        return found != nullptr ? found->GetShip() : nullptr;
    }
    // Where the object's centre lies on the screen, in pixels.
    Vector3 OnScreen(const BaseCarcass& object)
    {
        Camera& camera = *TheGame().GetWorld()->GetCamera();
        Vector3 relative;
        EXPECT_TRUE(camera.WorldToScreen(object.GetPosition(), relative)) << "on the screen";
        return camera.ToScreenPixels(relative);
    }
    // The game-kept cursor put at the point, for one frame.
    void PointAt(const Vector3& pixels)
    {
        Root::GetMouseControl()->SetCursorPosition(pixels.x, pixels.y);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    void Click(Uint8 button)
    {
        Button(button, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Button(button, false);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }
    // A fighter of a team at war with the player's, in the player's sight.
    ShipCarcass* MakeEnemy(const Vector3& at)
    {
        GameTeam* enemy = Root::GetTeamManager()->GetOrCreateTeam("Enemy");
        ShipGroup* group = enemy->GetOrCreateGroup(HashString("EnemyGroup"));
        const int32_t war = kRelationWar;
        Root::GetDiplomacyManager()->SetTeamRelation(HashString("Enemy"), HashString("Player"), &war, true);
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->AssignUID();
        ship->SetPosition(at, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot("raider_ace"));
        group->GetOrCreateFlight(HashString())->AddShip(ship);
        return ship;
    }
    static ShipSelection& Selection() { return Root::GetGameInterface()->GetSelection(); }
    static std::vector<ShipFlight*> Selected()
    {
        std::vector<ShipFlight*> flights;
        for (int32_t i = 0; i < Selection().GetCount(); ++i)
            flights.push_back(Selection().GetFlight(i));
        return flights;
    }
    // The strategy the flight leader's AI took up; null when none.
    static Strategy* LeaderStrategy(ShipFlight& flight)
    {
        ShipCarcass* leader = flight.GetLeaderShip();
        GamePilot* pilot = leader != nullptr ? leader->GetPilot() : nullptr;
        PilotAI* ai = pilot != nullptr ? pilot->GetAI() : nullptr;
        return ai != nullptr ? ai->GetCurrentStrategy() : nullptr;
    }
    static const Move* LeaderMove(ShipFlight& flight)
    {
        return dynamic_cast<const Move*>(LeaderStrategy(flight));
    }
    // The battle screen, made the top window: the hint it offers on its first tick goes.
    static GameWindow2& BattleScreen()
    {
        GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
        if (windows.GetTopKind() == GW_HINTBOX)
            windows.PopTop(false);
        EXPECT_EQ(windows.GetTopKind(), GW_GAMEWINDOW2);
        return *static_cast<GameWindow2*>(windows.GetWindow(GW_GAMEWINDOW2));
    }
    // The flight of the pilot panel's number.
    static ShipFlight* Numbered(GameWindow2& screen, int32_t number)
    {
        const PilotPanel* pilots = screen.InterfaceQuery15()->GetPilotPanel();
        FlightPanel* panel = pilots != nullptr ? pilots->FindFlightPanel(number) : nullptr;
        return panel != nullptr ? panel->GetFlight() : nullptr;
    }
    // The flight bar's entries' states, "11" for two expanded.
    static std::string BarStates(const FlightBar& bar)
    {
        std::string states;
        for (int32_t i = 0; i < bar.GetEntryCount(); ++i)
            states += std::to_string(bar.GetEntry(i)->GetState());
        return states;
    }
    void ExpectNoErrorLogged()
    {
        const std::string log = Entries();
        EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
    }
    // A destroyed ship's dropped modules ask for their sign's picture, which the demo data does not
    // have yet; nothing else is an error.
    void ExpectNoErrorButTheSignLogged()
    {
        std::istringstream log(Entries());
        for (std::string line; std::getline(log, line);)
        {
            if (line.find("(ERROR)") != std::string::npos)
            {
                EXPECT_NE(line.find("selection_mark"), std::string::npos) << line;
            }
        }
    }
};

TEST_F(BattleRunTest, TheMouseSelectsThePlayersFlightsWithTheirFramesAndLabels)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    EXPECT_EQ(ModeKinds(), "2 3 1");
    ShipCarcass* hero = ShipOf("Hero");
    ShipCarcass* corvette = ShipOf("Wing2");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(corvette, nullptr);
    // The ships hold still; the interface runs on the real time.
    TheGame().SetTimeSpeed(0);

    // A click on a ship of the player selects its flight, whose frame is shown.
    ASSERT_NO_FATAL_FAILURE(PointAt(OnScreen(*hero)));
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_LEFT));
    EXPECT_EQ(Selected(), std::vector<ShipFlight*>{hero->GetFlight()});
    EXPECT_TRUE(hero->GetFlight()->GetUIControl()->IsSelected());
    ASSERT_NE(hero->GetSelectionMarker(), nullptr);
    EXPECT_TRUE(hero->GetSelectionMarker()->IsActive());
    EXPECT_EQ(ModeKinds(), "2 3 1");

    // Shift and a click add a second flight; the click comes late enough not to be a double click.
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    Key(SDL_SCANCODE_LSHIFT, true);
    ASSERT_NO_FATAL_FAILURE(PointAt(OnScreen(*corvette)));
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_LEFT));
    Key(SDL_SCANCODE_LSHIFT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(Selected(), (std::vector<ShipFlight*>{hero->GetFlight(), corvette->GetFlight()}));

    // An enemy ahead, which the player's ships see after a while; the mouse at rest on it: its
    // label after the rest, and the attack cursor while ships are selected.
    ShipCarcass* raider = MakeEnemy(Vector3(0.0f, -10.0f, 220.0f));
    TheGame().SetTimeSpeed(1);
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    TheGame().SetTimeSpeed(0);
    ASSERT_NO_FATAL_FAILURE(PointAt(OnScreen(*raider)));
    EXPECT_EQ(raider->GetHoverLabel(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(15));
    EXPECT_NE(raider->GetHoverLabel(), nullptr);
    EXPECT_EQ(Root::GetGameInterface()->GetHover().GetWantedCursor(), HoverTracker::kAttackCursor);

    // A box round the corvette and the enemy selects the player's flight only.
    const Vector3 ours = OnScreen(*corvette);
    const Vector3 theirs = OnScreen(*raider);
    Root::GetGameInterface()->ClearSelection();
    ASSERT_NO_FATAL_FAILURE(
        PointAt(Vector3(std::min(ours.x, theirs.x) - 12.0f, std::min(ours.y, theirs.y) - 12.0f, 0.0f)));
    Button(SDL_BUTTON_LEFT, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(ModeKinds(), "2 3 1 8");
    // The box starts once the mouse has moved more than 2 pixels, where it is then.
    Motion(4, 4);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Motion(static_cast<int>(std::fabs(ours.x - theirs.x)) + 20,
           static_cast<int>(std::fabs(ours.y - theirs.y)) + 20);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Button(SDL_BUTTON_LEFT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    EXPECT_EQ(Selected(), std::vector<ShipFlight*>{corvette->GetFlight()});
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheOrdersOfTheMouseAndKeysReachTheLeadersAI)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    ShipCarcass* corvette = ShipOf("Wing2");
    ASSERT_NE(corvette, nullptr);
    ShipFlight& flight = *corvette->GetFlight();
    ShipCarcass* raider = MakeEnemy(Vector3(0.0f, -10.0f, 220.0f));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    // The ships hold still, and so do the orders their AI keeps; the interface runs on the real time.
    TheGame().SetTimeSpeed(0);
    Root::GetGameInterface()->SelectObject(corvette);
    ASSERT_EQ(Selected(), std::vector<ShipFlight*>{&flight});
    const Vector3 centre = Selection().GetCenter();
    const Vector3 corvetteAt = OnScreen(*corvette);

    // A right click on empty space moves the flight to the point in its plane, marked green; with
    // Ctrl the move fights on its way, marked red.
    for (const bool ctrl : {false, true})
    {
        SCOPED_TRACE(ctrl ? "Ctrl" : "plain");
        const Vector3 empty(corvetteAt.x + (ctrl ? -50.0f : 40.0f), corvetteAt.y + 30.0f, 0.0f);
        if (ctrl)
            Key(SDL_SCANCODE_LCTRL, true);
        ASSERT_NO_FATAL_FAILURE(PointAt(empty));
        const std::vector<RingMarker*> before = OrderRings();
        ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_RIGHT));
        if (ctrl)
            Key(SDL_SCANCODE_LCTRL, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_EQ(ModeKinds(), "2 3 1");
        const Move* move = LeaderMove(flight);
        ASSERT_NE(move, nullptr);
        EXPECT_NEAR(move->GetDestination().y, centre.y, 0.5f) << "in the flight's plane";
        EXPECT_EQ(move->GetDestination().x > centre.x, !ctrl) << "on the clicked side";
        EXPECT_EQ(NewRingColour(before), ctrl ? 'r' : 'g');
    }

    // "A" and a click on the enemy: the attack.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_A));
    EXPECT_EQ(ModeKinds(), "2 3 1 15");
    ASSERT_NO_FATAL_FAILURE(PointAt(OnScreen(*raider)));
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_LEFT));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    EXPECT_NE(dynamic_cast<Destruction*>(LeaderStrategy(flight)), nullptr) << "the fight with the enemy";

    // "A" ended by Escape gives no order: the move given before it goes on.
    ASSERT_NO_FATAL_FAILURE(PointAt(Vector3(corvetteAt.x + 40.0f, corvetteAt.y + 30.0f, 0.0f)));
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_RIGHT));
    ASSERT_NE(LeaderMove(flight), nullptr);
    const Vector3 moving = LeaderMove(flight)->GetDestination();
    ASSERT_NO_FATAL_FAILURE(PointAt(OnScreen(*raider)));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_A));
    EXPECT_EQ(ModeKinds(), "2 3 1 15");
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    ASSERT_NE(LeaderMove(flight), nullptr);
    EXPECT_EQ((LeaderMove(flight)->GetDestination() - moving).Length(), 0.0f);
    EXPECT_EQ(Selected(), std::vector<ShipFlight*>{&flight});

    // "M", a click, the mouse raised, a click: a move above the point of the first click.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_M));
    EXPECT_EQ(ModeKinds(), "2 3 1 11");
    ASSERT_NO_FATAL_FAILURE(PointAt(Vector3(corvetteAt.x + 40.0f, corvetteAt.y + 30.0f, 0.0f)));
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_LEFT));
    EXPECT_EQ(ModeKinds(), "2 3 1 12");
    Motion(0, -40);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    const std::vector<RingMarker*> before = OrderRings();
    ASSERT_NO_FATAL_FAILURE(Click(SDL_BUTTON_LEFT));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    const Move* raised = LeaderMove(flight);
    ASSERT_NE(raised, nullptr);
    EXPECT_GT(raised->GetDestination().y, centre.y + 1.0f) << "above the flight's plane";
    EXPECT_EQ(NewRingColour(before), 'g');
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheRightButtonDragTurnsTheCameraAndPutsTheCursorBack)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    MouseControl& mouse = *Root::GetMouseControl();
    ASSERT_NO_FATAL_FAILURE(PointAt(Vector3(100.0f, 80.0f, 0.0f)));
    const Quaternion before = TheGame().GetWorld()->GetCamera()->GetWorldRotation();
    Button(SDL_BUTTON_RIGHT, true);
    Motion(6, 0);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(ModeKinds(), "2 3 1 7");
    EXPECT_FALSE(mouse.GetCursor()->IsShown());
    Motion(40, 10);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    Button(SDL_BUTTON_RIGHT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    EXPECT_TRUE(mouse.GetCursor()->IsShown());
    const MouseState& state = Root::GetInput()->GetMouseState();
    // Back where the turn began, after the first movement.
    EXPECT_FLOAT_EQ(state.x, 106.0f);
    EXPECT_FLOAT_EQ(state.y, 80.0f);
    const Quaternion after = TheGame().GetWorld()->GetCamera()->GetWorldRotation();
    EXPECT_LT(std::fabs(before.Dot(after)), 0.99999f) << "the camera turned";
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheSpeedConsoleAndCheatKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    // The speed stops at the pause and at its fastest.
    TheGame().SetTimeSpeed(0);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_LEFTBRACKET));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 0);
    for (const int32_t expected : {1, 2, 3, 3})
    {
        ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RIGHTBRACKET));
        EXPECT_EQ(TheGame().GetTimeSpeed(), expected);
    }
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_LEFTBRACKET));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 2);
    TheGame().SetTimeSpeed(1);

    // Shift and the grave accent open the console only in the debug mode.
    GUIApplication& gui = *Root::GetGUIApplication();
    Root::Find<MainINI>()->m_debugMode = 0;
    Key(SDL_SCANCODE_LSHIFT, true);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_GRAVE));
    EXPECT_FALSE(gui.IsConsoleOpen());
    Root::Find<MainINI>()->m_debugMode = 1;
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_GRAVE));
    EXPECT_TRUE(gui.IsConsoleOpen());
    EXPECT_EQ(ModeKinds(), "2 3 1 5");
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_GRAVE));
    Key(SDL_SCANCODE_LSHIFT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_EQ(ModeKinds(), "2 3 1");

    // "I" switches the invulnerability only with the cheats on.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_I));
    EXPECT_FALSE(InvulnerabilitySwitch);
    Root::GetConsole()->Execute(String("g_cheats 1"), 0, 0);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_I));
    EXPECT_TRUE(InvulnerabilitySwitch);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_I));
    EXPECT_FALSE(InvulnerabilitySwitch);
    EXPECT_NE(Entries().find("cheatInifinityEnergy ON"), std::string::npos);
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, CapsLockDrawsTheAltitudeMarkers)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
    Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    ASSERT_TRUE(Battle().IsShowingMarkers());
    Key(SDL_SCANCODE_CAPSLOCK, true);
    Key(SDL_SCANCODE_CAPSLOCK, false);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_FALSE(Battle().IsShowingMarkers());
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheDigitsAndTheGraveAccentPickFlightsByTheirNumbers)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    GameWindow2& screen = BattleScreen();
    ShipFlight* first = Numbered(screen, 0);
    ShipFlight* second = Numbered(screen, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GameInterface& face = *Root::GetGameInterface();
    ShipSelection& selection = face.GetSelection();
    Root::Find<MainINI>()->m_debugMode = 0;
    const struct
    {
        const char* name;
        ShipFlight* before;
        std::vector<SDL_Scancode> held;
        SDL_Scancode key;
        std::vector<ShipFlight*> after;
    } cases[] = {
        {"the digit", first, {}, SDL_SCANCODE_1, {second}},
        {"Shift and the digit add", first, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_1, {first, second}},
        {"with Ctrl no digit", first, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_1, {first}},
        {"the grave accent", second, {}, SDL_SCANCODE_GRAVE, {first}},
        {"Shift and the grave accent, no debug mode",
         second,
         {SDL_SCANCODE_RSHIFT},
         SDL_SCANCODE_GRAVE,
         {second}},
        {"with Ctrl no grave accent", second, {SDL_SCANCODE_RCTRL}, SDL_SCANCODE_GRAVE, {second}},
    };
    for (const auto& c : cases)
    {
        face.ClearSelection();
        selection.Add(c.before);
        for (const SDL_Scancode key : c.held)
            Key(key, true);
        ASSERT_NO_FATAL_FAILURE(Tap(c.key));
        for (const SDL_Scancode key : c.held)
            Key(key, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_EQ(Selected(), c.after) << c.name;
    }
    EXPECT_FALSE(Root::GetGUIApplication()->IsConsoleOpen());

    // A digit held down picks once.
    face.ClearSelection();
    Key(SDL_SCANCODE_2, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_FALSE(selection.IsEmpty());
    face.ClearSelection();
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    EXPECT_TRUE(selection.IsEmpty()) << "held, not gone down";
    Key(SDL_SCANCODE_2, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheBattleScreensKeysAndItsOpenHistory)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    // An enemy the player's group sees fills the flight bar.
    MakeEnemy(Vector3(0.0f, -10.0f, 220.0f));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    GameWindow2& screen = BattleScreen();
    PilotPanel& pilots = *screen.InterfaceQuery15()->GetPilotPanel();
    FlightBar& bar = *screen.GetFlightBar();
    ASSERT_GT(bar.GetEntryCount(), 0);

    // "X" shows and hides the special buttons; "," and "." open and close every flight of the bar.
    const bool special = pilots.IsShowingSpecial();
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_X));
    EXPECT_EQ(pilots.IsShowingSpecial(), !special);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_X));
    EXPECT_EQ(pilots.IsShowingSpecial(), special);
    const std::string expanded(static_cast<size_t>(bar.GetEntryCount()), '0' + FlightBarFlight::kExpanded);
    const std::string collapsed(static_cast<size_t>(bar.GetEntryCount()), '0' + FlightBarFlight::kCollapsed);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_COMMA));
    EXPECT_EQ(BarStates(bar), expanded);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_PERIOD));
    EXPECT_EQ(BarStates(bar), collapsed);

    // "L" opens the history, which takes the world's keys until "L" closes it.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_L));
    ASSERT_TRUE(MessageLog::IsLogExpanded());
    TheGame().SetTimeSpeed(1);
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RIGHTBRACKET));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_COMMA));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_A));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    EXPECT_EQ(BarStates(bar), collapsed);
    EXPECT_EQ(ModeKinds(), "2 3 1");
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_L));
    EXPECT_FALSE(MessageLog::IsLogExpanded());
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_RIGHTBRACKET));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 2);

    // Without its pilot panel and flight bar the screen's rows are skipped, and only they: the
    // speed key let go in the same tick still acts.
    screen.OnLevelReleased();
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_COMMA, true);
    Key(SDL_SCANCODE_LEFTBRACKET, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Key(SDL_SCANCODE_X, false);
    Key(SDL_SCANCODE_COMMA, false);
    Key(SDL_SCANCODE_LEFTBRACKET, false);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    EXPECT_TRUE(screen.OnLevelStart());
    ExpectNoErrorLogged();
}

TEST_F(BattleRunTest, TheBattleCameraFollowsGoesRoundTurnsAtTheEdgeAndFreesItselfWhenItsShipIsLost)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    GameInterface& face = *Root::GetGameInterface();
    CameraModeController& cameras = face.GetCameraModes();
    ShipCarcass* corvette = ShipOf("Wing2");
    ASSERT_NE(corvette, nullptr);
    face.SelectObject(corvette);
    face.FocusCameraOn(corvette, true);
    EXPECT_EQ(cameras.GetMode(), kCameraFollow);
    // The camera key goes round follow, chase and view.
    for (const int32_t mode : {kCameraChase, kCameraView, kCameraFollow})
    {
        ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_G));
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_EQ(cameras.GetMode(), mode);
    }

    // With the edge scrolling on, the cursor at the left edge turns the camera and shows its arrow.
    ASSERT_EQ(Root::GetConsole()->Execute(String("mouse_scrolling 1"), 0, 1), 1);
    const MouseCursor& cursor = *Root::GetMouseControl()->GetCursor();
    const Quaternion before = TheGame().GetWorld()->GetCamera()->GetWorldRotation();
    ASSERT_NO_FATAL_FAILURE(PointAt(Vector3(0.0f, 120.0f, 0.0f)));
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    EXPECT_EQ(cursor.GetScrollCell(), 2);
    EXPECT_LT(std::fabs(before.Dot(TheGame().GetWorld()->GetCamera()->GetWorldRotation())), 0.99999f);
    ASSERT_NO_FATAL_FAILURE(PointAt(Vector3(160.0f, 120.0f, 0.0f)));
    EXPECT_EQ(cursor.GetScrollCell(), -1);

    // The selected ship destroyed: its frame and its flight's place in the selection go, and the
    // camera that followed it is free again.
    ASSERT_NE(corvette->GetSelectionMarker(), nullptr);
    // Held so that the dead hull can still be asked.
    GameObjectRef held(corvette);
    corvette->Destroy();
    for (int i = 0; i < 300 && !corvette->IsDead(); ++i)
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_TRUE(corvette->IsDead());
    EXPECT_EQ(corvette->GetSelectionMarker(), nullptr);
    held.Release();
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(Selection().IsEmpty());
    EXPECT_EQ(cameras.GetMode(), kCameraFree);
    ExpectNoErrorButTheSignLogged();
}

TEST_F(BattleRunTest, AScriptsMovieHoldsTheSelectionsRingsAndThePausesUntilEscapeEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    UserProfile& tester = *TheGame().GetUserProfileManager()->GetCurrent();
    tester.SetPauseSettingsEnabled(true);
    tester.SetPauseOnEnemyDetected(true);
    ShipCarcass* corvette = ShipOf("Wing2");
    ASSERT_NE(corvette, nullptr);
    Root::GetGameInterface()->SelectObject(corvette);
    const FlightUIControl& rings = *corvette->GetFlight()->GetUIControl();
    ASSERT_TRUE(rings.IsSelected());
    ASSERT_TRUE(ScriptBase::ExecuteChunk("local m = CreateMovie(_FREECAM)\n"
                                         "m:InitMovie(2)\n"
                                         "m:AddPosKey(Vector3(0, 20, 0), 0)\n"
                                         "m:AddPosKey(Vector3(0, 20, 10), 5)\n"
                                         "m:AddOrientKey(Quaternion(0, 0, 0, 1), 0)\n"
                                         "m:AddOrientKey(Quaternion(0, 0, 0, 1), 5)\n"
                                         "m:SetLength(5)\n"
                                         "m:Play()\n"
                                         "return 1"));
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_EQ(ModeKinds(), "2 3 1 18");
    EXPECT_FALSE(rings.IsSelected());
    EXPECT_FALSE(tester.IsPauseOnEnemyDetected());
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_EQ(ModeKinds(), "2 3 1");
    EXPECT_TRUE(rings.IsSelected());
    EXPECT_TRUE(tester.IsPauseOnEnemyDetected());
    tester.SetPauseSettingsEnabled(false);
    ExpectNoErrorLogged();
}

// A player's ship falling below half its hull, and a player's ship lost, put their warning on the
// screen log and pause the game when the profile asks; a ship already below half, one still above
// it and another side's ship do not.
TEST_F(BattleRunTest, APlayersShipBelowHalfItsHullOrLostWarnsAndPausesWhenTheProfileAsks)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    UserProfile& tester = *TheGame().GetUserProfileManager()->GetCurrent();
    tester.SetPauseSettingsEnabled(true);
    tester.SetPauseOnShipArmor50(true);
    tester.SetPauseOnPlayerShipDestroyed(true);
    const auto* screenLog =
        dynamic_cast<GUIScreenLog*>(BattleScreen().GetRoot()->FindChild("logMainInfo", true));
    ASSERT_NE(screenLog, nullptr);
    const auto lastLine = [screenLog]
    {
        return screenLog->GetMessageCount() > 0
                   ? std::string(screenLog->GetMessageText(screenLog->GetMessageCount() - 1).c_str())
                   : "";
    };
    const std::string halfLine = "A ship's armour is below half!";
    const struct
    {
        const char* pilot;
        float from, to;
        bool profileAsks, warns;
    } hits[] = {
        {"Wing2", 0.6f, 0.4f, true, true},   {"Wing2", 0.45f, 0.3f, true, false},
        {"Wing2", 0.8f, 0.55f, true, false}, {"raider_wing", 0.6f, 0.4f, true, false},
        {"Wing2", 0.6f, 0.4f, false, false},
    };
    for (const auto& c : hits)
    {
        SCOPED_TRACE(testing::Message()
                     << c.pilot << " " << c.from << " to " << c.to << " asks " << c.profileAsks);
        ShipCarcass* ship = ShipOf(c.pilot);
        ASSERT_NE(ship, nullptr);
        tester.SetPauseOnShipArmor50(c.profileAsks);
        TheGame().SetTimeSpeed(1);
        const int32_t lines = screenLog->GetMessageCount();
        // Without shields the whole hit reaches the hull.
        ship->SetEnergy(0.0f);
        ship->SetHitPoints(c.from * ship->GetMaxHitPoints());
        ship->TakeDamage((c.from - c.to) * ship->GetMaxHitPoints(), 0, nullptr, nullptr, nullptr);
        EXPECT_NEAR(ship->GetHitPoints(), c.to * ship->GetMaxHitPoints(), 1.0f)
            << "the demo's hooks take nothing off";
        EXPECT_EQ(TheGame().GetTimeSpeed(), c.warns ? 0 : 1);
        EXPECT_EQ(screenLog->GetMessageCount(), lines + (c.warns ? 1 : 0));
        if (c.warns)
        {
            EXPECT_EQ(lastLine(), halfLine);
        }
    }

    for (const char* pilot : {"raider_wing", "Wing1"})
    {
        SCOPED_TRACE(pilot);
        TheGame().SetTimeSpeed(1);
        ShipCarcass* ship = ShipOf(pilot);
        ASSERT_NE(ship, nullptr);
        const bool players = std::string(pilot) == "Wing1";
        const int32_t lines = screenLog->GetMessageCount();
        ship->Destroy();
        EXPECT_EQ(TheGame().GetTimeSpeed(), players ? 0 : 1);
        EXPECT_EQ(screenLog->GetMessageCount(), lines + (players ? 1 : 0));
        if (players)
        {
            EXPECT_EQ(lastLine(), "A ship of ours is destroyed!");
        }
    }
    tester.SetPauseSettingsEnabled(false);
    ExpectNoErrorButTheSignLogged();
}
// The player's mothership falling below a fifth of its hull warns and pauses when the profile asks;
// a fall that stays above it, or starts below it, does not.
TEST_F(BattleRunTest, TheMothershipBelowAFifthOfItsHullWarnsAndPausesWhenTheProfileAsks)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    UserProfile& tester = *TheGame().GetUserProfileManager()->GetCurrent();
    tester.SetPauseSettingsEnabled(true);
    // The level's own mothership, flown by its captain.
    ShipCarcass* mothership = Root::GetTeamManager()->GetGamePlayer()->GetMothership();
    ASSERT_NE(mothership, nullptr);
    ASSERT_NE(mothership->GetPilot(), nullptr);
    const auto* screenLog =
        dynamic_cast<GUIScreenLog*>(BattleScreen().GetRoot()->FindChild("logMainInfo", true));
    ASSERT_NE(screenLog, nullptr);
    const struct
    {
        float from, to;
        bool profileAsks, warns;
    } hits[] = {{0.3f, 0.25f, true, false}, {0.25f, 0.15f, true, true}, {0.15f, 0.1f, true, false},
                {0.25f, 0.15f, false, false}};
    for (const auto& c : hits)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " asks " << c.profileAsks);
        tester.SetPauseOnMothershipArmor20(c.profileAsks);
        TheGame().SetTimeSpeed(1);
        const int32_t lines = screenLog->GetMessageCount();
        mothership->SetEnergy(0.0f);
        mothership->SetHitPoints(c.from * mothership->GetMaxHitPoints());
        mothership->TakeDamage((c.from - c.to) * mothership->GetMaxHitPoints(), 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(TheGame().GetTimeSpeed(), c.warns ? 0 : 1);
        EXPECT_EQ(screenLog->GetMessageCount(), lines + (c.warns ? 1 : 0));
    }
    tester.SetPauseSettingsEnabled(false);
}

} // namespace
