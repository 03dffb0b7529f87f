// The battle screen in the game started on the demo data at 800 x 600 and run into
// the demo level, driven by mouse and key events: the screen over the battle with
// its hint offered once, the pause button with its hint at once and its pressed
// look at the sixth tick, the camera menu, the tutorial's steps, the history opened
// by its button, the radio messages, plain and voiced, over the open history; the
// pilot strip's selection, pilot menu, special column and drops; the raiders in the
// flight bar once the player's ships see them, and the camera's peek at them.
#include "MenuRunFixture.h"
#include "OrderRings.h"

#include "ai/DockingTasks.h"
#include "ai/HangarImplementation.h"
#include "ai/HangarStrategies.h"
#include "ai/PilotAI.h"
#include "ai/SupportStrategies.h"
#include "audio/SoundManager.h"
#include "core/Rand.h"
#include "core/TimeManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/MouseControl.h"
#include "forces/GamePlayer.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "game/CameraManager.h"
#include "game/World.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotButton.h"
#include "interface/battle/PilotPanel.h"
#include "interface/battle/SpecialButtons.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/ShipCarcass.h"
#include "script/ScriptBase.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace InputEvents;

namespace
{
// Stands in for the hint box: it counts its openings and lies over the screen without hiding it.
class HintProbe final : public GameWindow
{
public:
    explicit HintProbe(int32_t& openings) : GameWindow(GW_HINTBOX) { ++openings; }
    bool IsExclusive() const override { return false; }
    bool Show() override { return true; }
    void PushMode() override {}
    void PopMode() override {}
};

class BattleScreenRunTest : public DemoRunFixture
{
protected:
    // Into the demo level, past its intro, with the profile "Tester" current.
    void StartLevel()
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n",
                                          "gr_init_resolution 800 600 32 0\n"));
        ASSERT_EQ(TheGame().InitApplication("-loadlevel:level_0_01"), 1);
        // The GUI's start seeded the generator from the machine's uptime; the level loads after it
        // on the run's own seed.
        SeedRand(49);
        Windows().SetCreator(GW_HINTBOX, [this] { return std::make_unique<HintProbe>(m_hintOpenings); });
        ASSERT_NO_FATAL_FAILURE(SelectTester());
        for (int i = 0; i < 400 && Entries().find("level_0_01: intro ended") == std::string::npos; ++i)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NE(Entries().find("level_0_01: intro ended"), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        // The hint box was offered on the screen's first tick; it goes so the screen is the top.
        if (Windows().GetTopKind() == GW_HINTBOX)
            Windows().PopTop(false);
        ASSERT_NE(Screen(), nullptr);
    }
    void TearDown() override
    {
        MessageLog::SetLogExpanded(false);
        DemoRunFixture::TearDown();
    }
    static GameWindowManager& Windows() { return Root::GetGameInterface()->GetWindows(); }
    static GameWindow2* Screen() { return static_cast<GameWindow2*>(Windows().GetWindow(GW_GAMEWINDOW2)); }
    template <class Component> static Component* Part(const char* name)
    {
        return dynamic_cast<Component*>(Screen()->GetRoot()->FindChild(name, true));
    }
    // The cursor at the middle of the component, for one tick.
    void PointAt(GUIVisual* component)
    {
        ASSERT_NE(component, nullptr);
        const IntPoint corner = component->GetScreenPosition();
        Root::GetMouseControl()->SetCursorPosition(static_cast<float>(corner.x + component->GetWidth() / 2),
                                                   static_cast<float>(corner.y + component->GetHeight() / 2));
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    // A left click at the middle of the component, as the player's mouse gives it.
    void ClickOn(GUIVisual* component)
    {
        ASSERT_NO_FATAL_FAILURE(PointAt(component));
        ASSERT_NO_FATAL_FAILURE(LeftClickHere(1));
    }
    // The left button pressed for a tick and released where the cursor is, then the frames given.
    void LeftClickHere(int framesAfter)
    {
        Button(SDL_BUTTON_LEFT, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Button(SDL_BUTTON_LEFT, false);
        ASSERT_NO_FATAL_FAILURE(Frames(framesAfter));
    }
    // The cursor moved by relative motion onto the point, as the player's mouse moves it.
    void MoveTo(const IntPoint& point)
    {
        const MouseState& mouse = Root::Find<Input>()->GetMouseState();
        Motion(point.x - static_cast<int>(mouse.x), point.y - static_cast<int>(mouse.y));
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    // The middle of the part of the component that its parent shows.
    static IntPoint ShownMiddle(GUIVisual& component)
    {
        auto* parent = static_cast<GUIVisual*>(component.GetParent());
        const IntPoint at = component.GetScreenPosition();
        const IntPoint frame = parent->GetScreenPosition();
        const int left = std::max(at.x, frame.x);
        const int right = std::min(at.x + component.GetWidth(), frame.x + parent->GetWidth());
        const int top = std::max(at.y, frame.y);
        const int bottom = std::min(at.y + component.GetHeight(), frame.y + parent->GetHeight());
        return {(left + right) / 2, (top + bottom) / 2};
    }
    // Two left clicks on the middle of the component, a tick apart.
    void DoubleClickOn(GUIVisual* component)
    {
        ASSERT_NO_FATAL_FAILURE(ClickOn(component));
        ASSERT_NO_FATAL_FAILURE(LeftClickHere(2));
    }
    // The ticks past the double-click time, after which a waiting single click has fired.
    void WaitOutDoubleClick()
    {
        const float wait = Root::Find<Input>()->GetDoubleClickTime();
        for (double waited = 0.0; waited <= wait; waited += m_step)
            ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    // A pilot's entry dragged by its portrait and let go over the point.
    void Drag(const PilotEntry& entry, const IntPoint& to)
    {
        const IntPoint corner = entry.GetComponent()->GetScreenPosition();
        ASSERT_NO_FATAL_FAILURE(MoveTo({corner.x + 20, corner.y + 20}));
        Button(SDL_BUTTON_LEFT, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        ASSERT_NO_FATAL_FAILURE(MoveTo({corner.x + 30, corner.y + 20}));
        EXPECT_TRUE(Root::GetGUIApplication()->IsDragging());
        ASSERT_NO_FATAL_FAILURE(MoveTo(to));
        Button(SDL_BUTTON_LEFT, false);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }
    static PilotPanel& Pilots() { return *Screen()->InterfaceQuery15()->GetPilotPanel(); }
    // The entry of the pilot of the name; null when the strip shows none.
    static PilotButton* EntryOf(const char* pilot)
    {
        for (const auto& flightPanel : Pilots().GetFlightPanels())
        {
            for (const auto& entry : flightPanel->GetEntries())
            {
                GamePilot* shown = entry->GetPilot();
                if (shown != nullptr && shown->GetName() == pilot)
                    return dynamic_cast<PilotButton*>(entry.get());
            }
        }
        return nullptr;
    }
    static ShipFlight* FlightOf(const char* pilot)
    {
        GamePilot* found = PilotManager::FindPilotByName(HashString(pilot));
        return found != nullptr ? found->GetFlight() : nullptr;
    }
    // The flights of the strip's panels, left to right, each as "name:ships".
    static std::string Strip()
    {
        std::string shown;
        for (const auto& flightPanel : Pilots().GetFlightPanels())
            shown += std::string(shown.empty() ? "" : " ") + flightPanel->GetFlight()->GetName().c_str() + ":" +
                     std::to_string(flightPanel->GetEntries().size());
        return shown;
    }
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        Key(key, false);
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    static std::string TimeHint()
    {
        const auto* text = Part<GUIText>("lbTimeView");
        return text != nullptr ? text->GetCaption().c_str() : "(none)";
    }
    void Run(const std::string& chunk)
    {
        ASSERT_TRUE(ScriptBase::ExecuteChunk((chunk + "\nreturn 1").c_str()));
    }

    static ShipCarcass* ShipOf(const char* pilot)
    {
        GamePilot* found = PilotManager::FindPilotByName(HashString(pilot));
        return found != nullptr ? found->GetShip() : nullptr;
    }
    static Strategy* StrategyOf(const char* pilot)
    {
        ShipCarcass* ship = ShipOf(pilot);
        return ship != nullptr && ship->GetPilot() != nullptr ? ship->GetPilot()->GetAI()->GetCurrentStrategy()
                                                              : nullptr;
    }
    static PilotHolder* MemberOf(const char* pilot)
    {
        ShipFlight* flight = FlightOf(pilot);
        return flight != nullptr ? flight->FindHolderByShip(ShipOf(pilot)) : nullptr;
    }
    static float GameTime() { return Root::GetTimeManager()->GetGameTime(); }
    // Frames until the test holds, the hook run after each, for at most the seconds of game time;
    // whether it held.
    bool RunUntil(const std::function<bool()>& holds, float seconds, const std::function<void()>& each = {})
    {
        const float until = GameTime() + seconds;
        while (!holds() && GameTime() < until)
        {
            if (HasFatalFailure())
                return false;
            Frames(1);
            if (each)
                each();
        }
        return holds();
    }

    int32_t m_hintOpenings = 0;
};

TEST_F(BattleScreenRunTest, TheScreenRunsOverTheBattle)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    EXPECT_TRUE(Screen()->IsShown());
    EXPECT_EQ(m_hintOpenings, 1) << "the screen's hint is offered on its first tick";
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    ASSERT_NO_FATAL_FAILURE(Frames(12));
    EXPECT_EQ(m_hintOpenings, 1) << "and never again";
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_in_mission"));

    // The pause button: its hint at once, its pressed look by the sixth tick.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btPause")));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 0);
    EXPECT_EQ(TimeHint(), "Paused") << "the hint of \"#UI_HintGamePaused\"";
    ASSERT_NO_FATAL_FAILURE(Frames(6));
    EXPECT_TRUE(Part<GUIButton>("btPause")->IsChecked());
    EXPECT_FALSE(Part<GUIButton>("btTimeSpeed4x")->IsChecked());
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btReal")));
    EXPECT_EQ(TheGame().GetTimeSpeed(), 1);
    EXPECT_EQ(TimeHint(), "");

    // The history opens and closes from its button.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btTalk")));
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    EXPECT_TRUE(Part<GUIVisual>("pGameLog")->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btTalk")));
    EXPECT_FALSE(MessageLog::IsLogExpanded());
    EXPECT_FALSE(Part<GUIVisual>("pGameLog")->IsShown());
    // And from the battle's key "L".
    for (const bool open : {true, false})
    {
        ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_L));
        EXPECT_EQ(MessageLog::IsLogExpanded(), open);
        EXPECT_EQ(Part<GUIVisual>("pGameLog")->IsShown(), open);
        EXPECT_EQ(Part<GUIButton>("btTalk")->IsChecked(), open);
    }

    // The events of one tick make one click at most: the history's button toggles the history once
    // for a press and release with motion between them, and once for two whole clicks.
    for (const int clicks : {1, 2})
    {
        const bool wasOpen = MessageLog::IsLogExpanded();
        ASSERT_NO_FATAL_FAILURE(PointAt(Part<GUIButton>("btTalk")));
        for (int i = 0; i < clicks; ++i)
        {
            Button(SDL_BUTTON_LEFT, true);
            Motion(1, 0);
            Button(SDL_BUTTON_LEFT, false);
        }
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        EXPECT_NE(MessageLog::IsLogExpanded(), wasOpen) << clicks;
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        EXPECT_NE(MessageLog::IsLogExpanded(), wasOpen) << clicks << ", the ticks after";
    }
    EXPECT_FALSE(MessageLog::IsLogExpanded()) << "opened, then closed";

    // The digit keys' selection by the pilot panel's colour numbers: a second choice of the only
    // selected flight turns the camera to it.
    GameInterface& face = *Root::GetGameInterface();
    PilotPanel* pilots = Screen()->InterfaceQuery15()->GetPilotPanel();
    ASSERT_NE(pilots, nullptr);
    ASSERT_NE(pilots->FindFlightPanel(1), nullptr);
    ShipFlight* first = pilots->FindFlightPanel(0)->GetFlight();
    ShipFlight* second = pilots->FindFlightPanel(1)->GetFlight();
    EXPECT_TRUE(face.SelectFlightByNumber(0, false));
    EXPECT_TRUE(face.GetSelection().IsSingle(first));
    EXPECT_TRUE(face.SelectFlightByNumber(1, true));
    EXPECT_EQ(face.GetSelection().GetCount(), 2);
    EXPECT_TRUE(face.SelectFlightByNumber(1, false));
    EXPECT_TRUE(face.GetSelection().IsSingle(second));
    EXPECT_TRUE(face.SelectFlightByNumber(1, false));
    EXPECT_EQ(face.GetCameraModes().GetFirstTarget(), second->GetLeaderShip());
    EXPECT_TRUE(face.SelectFlightByNumber(9, false)) << "no flight of that number";
    EXPECT_TRUE(face.GetSelection().IsSingle(second));

    const std::string log = Entries();
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}

TEST_F(BattleScreenRunTest, TheCameraMenuAndTheTutorialsSteps)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    auto* menu = Part<GUIPopupMenu>("pmCameraMenu");
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIVisual>("pCameraImage")));
    EXPECT_TRUE(menu->IsShown());
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_camera_menu_open"));
    // The items by their places: free, view, chase, follow; the modes but the free one look at the
    // camera's targets, the first flight here.
    GameInterface& face = *Root::GetGameInterface();
    ASSERT_TRUE(face.SelectFlightByNumber(0, false));
    ASSERT_TRUE(face.SelectFlightByNumber(0, false));
    ASSERT_NE(face.GetCameraModes().GetFirstTarget(), nullptr);
    const int32_t modes[] = {kCameraFree, kCameraView, kCameraChase, kCameraFollow};
    for (int32_t i = 0; i < 4; ++i)
    {
        if (i != 0)
        {
            ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIVisual>("pCameraImage")));
        }
        ASSERT_NO_FATAL_FAILURE(ClickOn(menu->GetItem(i)));
        EXPECT_FALSE(menu->IsShown()) << i;
        EXPECT_EQ(face.GetCameraModes().GetMode(), modes[i]) << i;
    }

    // The demo level is the first tutorial: two steps, then the button goes.
    auto* nextStep = Part<GUIButton>("btNextStep");
    EXPECT_TRUE(nextStep->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(nextStep));
    EXPECT_TRUE(Screen()->GetMessageLog()->IsActive()) << "the first step's hint";
    EXPECT_TRUE(nextStep->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(nextStep));
    EXPECT_FALSE(nextStep->IsShown());
}

TEST_F(BattleScreenRunTest, RadioMessagesPlainAndVoicedOverTheOpenHistory)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    MessageLog& log = *Screen()->GetMessageLog();
    Screen()->OpenLog();
    // The sounds started by each message: the plain one's "Incoming_message.wav", none beside the
    // voiced one's stream.
    SoundManager& sounds = *Root::Find<SoundManager>();
    int32_t playing = sounds.GetInstanceCount();
    ASSERT_NO_FATAL_FAILURE(Run("Message('#M01_Hint', 2)"));
    EXPECT_EQ(sounds.GetInstanceCount(), playing + 1);
    EXPECT_TRUE(log.IsActive());
    EXPECT_FLOAT_EQ(log.GetTimeLeft(), 2.0f) << "no voice: the given time";
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_message_over_history"));

    // The raiders' leader speaks the level's voiced line: it lasts the voice's length.
    playing = sounds.GetInstanceCount();
    ASSERT_NO_FATAL_FAILURE(Run("r1:GetLeader():Message('#M_level_0_01_contact', 6, 'ContactSaid')"));
    EXPECT_EQ(sounds.GetInstanceCount(), playing);
    EXPECT_TRUE(log.IsActive());
    EXPECT_NEAR(log.GetTimeLeft(), 2.5f, 0.05f);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_pilot_message_over_history"));
    // The voice plays in real time, whatever the frames' clock: the message waits for it.
    for (int i = 0; i < 200 && log.IsActive(); ++i)
    {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        SDL_Delay(50);
    }
    EXPECT_FALSE(log.IsActive());
    EXPECT_NE(Entries().find("level_0_01: contact said"), std::string::npos);

    // A message without time shows nothing.
    ASSERT_NO_FATAL_FAILURE(Run("Message('#M01_Hint')"));
    EXPECT_FALSE(log.IsActive());
    const std::string entries = Entries();
    EXPECT_EQ(entries.find("(ERROR)"), std::string::npos) << entries;
}

TEST_F(BattleScreenRunTest, ThePilotStripSelectsMovesPilotsByDragAndDropAndGivesTasks)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    // The player's one-ship flights as panels, the mothership's first with its own panel.
    EXPECT_EQ(Strip(), "Mothership:1 Flight2:1 Flight3:1 Flight4:1");
    for (const auto& flightPanel : Pilots().GetFlightPanels())
    {
        const bool first = flightPanel == Pilots().GetFlightPanels().front();
        for (const auto& entry : flightPanel->GetEntries())
            EXPECT_EQ(dynamic_cast<PilotButton*>(entry.get()) == nullptr, first) << "the mothership's panel first";
    }

    // A click on the corvette pilot's entry selects his flight, which tints his entry. The entry
    // also takes double clicks, so its click counts only once the double-click time has passed
    // after the release: a check at once sees nothing yet.
    GameInterface& face = *Root::GetGameInterface();
    face.ClearSelection();
    PilotButton* corvette = EntryOf("Wing2");
    ASSERT_NE(corvette, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickOn(corvette->GetComponent()));
    EXPECT_EQ(face.GetSelection().GetCount(), 0) << "not before the double-click time";
    for (int i = 0; i < 30 && face.GetSelection().GetCount() == 0; ++i)
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(face.GetSelection().IsSingle(FlightOf("Wing2")));
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    const auto sameColour = [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(sameColour(corvette->GetComponent()->GetTexture()->GetColor(), corvette->GetFlightPanel()->GetColor()));
    EXPECT_TRUE(sameColour(EntryOf("Hero")->GetComponent()->GetTexture()->GetColor(),
                           StandardGUIColor("ColorGroupNoSelect")));

    // The attack order's button stays pressed while its mode lives.
    auto* attack = Part<GUIButton>("btAttack");
    ASSERT_NO_FATAL_FAILURE(ClickOn(attack));
    EXPECT_EQ(face.GetModes().GetTopKind(), kModeAttack);
    EXPECT_TRUE(attack->IsChecked());
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_ESCAPE));
    EXPECT_NE(face.GetModes().GetTopKind(), kModeAttack);
    EXPECT_FALSE(attack->IsChecked());

    // The corvette's column: its weapon booster, the one switchable module.
    ASSERT_NO_FATAL_FAILURE(ClickOn(corvette->GetSpecialButton()));
    EXPECT_TRUE(corvette->GetSpecialPanel()->IsShown());
    EXPECT_EQ(corvette->GetSpecialButtons().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ClickOn(corvette->GetSpecialButton()));
    EXPECT_FALSE(corvette->GetSpecialPanel()->IsShown());

    // The wingman dropped onto the corvette pilot's entry joins his flight; the strip follows.
    ShipFlight* corvettes = FlightOf("Wing2");
    ASSERT_NE(EntryOf("Wing1"), nullptr);
    ASSERT_NO_FATAL_FAILURE(Drag(*EntryOf("Wing1"), ShownMiddle(*corvette->GetComponent())));
    EXPECT_EQ(FlightOf("Wing1"), corvettes);
    EXPECT_EQ(Strip(), "Mothership:1 Flight2:1 Flight4:2");

    // In a flight of two, the wingman's task button opens the pilot menu, whose defence item gives
    // him that task and its picture.
    PilotButton* wing = EntryOf("Wing1");
    ASSERT_NE(wing, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickOn(wing->GetAssignButton()));
    auto* menu = Part<GUIPopupMenu>("pmPilotMenu");
    EXPECT_TRUE(menu->IsShown());
    EXPECT_TRUE(wing->GetAssignButton()->IsChecked());
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_screen_pilot_menu_open"));
    ASSERT_NO_FATAL_FAILURE(ClickOn(menu->GetItem(2)));
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(wing->GetTask(), PilotHolder::kTaskDefence);
    EXPECT_FALSE(wing->GetAssignButton()->IsChecked());
    const GUITextureRect* picture = wing->GetAssignButton()->GetImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetPartTexture(0), nullptr);
    EXPECT_EQ(std::string(picture->GetPartTexture(0)->GetName().c_str()), "taskdefence.dds_tex_desc");

    // Dropped onto the empty screen he makes the flight of the lowest free number.
    ASSERT_NO_FATAL_FAILURE(Drag(*wing, {400, 300}));
    ASSERT_NE(FlightOf("Wing1"), nullptr);
    EXPECT_STREQ(FlightOf("Wing1")->GetName().c_str(), "Flight1");
    EXPECT_EQ(Strip(), "Mothership:1 Flight2:1 Flight4:1 Flight1:1");
    // The hero, alone in his flight, stays where he is.
    ShipFlight* heroes = FlightOf("Hero");
    ASSERT_NO_FATAL_FAILURE(Drag(*EntryOf("Hero"), {400, 300}));
    EXPECT_EQ(FlightOf("Hero"), heroes);

    // A click on the hero's entry, then one with Shift held on Wing1's: both flights are selected.
    ASSERT_NO_FATAL_FAILURE(ClickOn(EntryOf("Hero")->GetComponent()));
    ASSERT_NO_FATAL_FAILURE(WaitOutDoubleClick());
    Key(SDL_SCANCODE_LSHIFT, true);
    ASSERT_NO_FATAL_FAILURE(ClickOn(EntryOf("Wing1")->GetComponent()));
    ASSERT_NO_FATAL_FAILURE(WaitOutDoubleClick());
    Key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(face.GetSelection().GetCount(), 2);
    // A double click on the hero's entry selects his ship alone and turns the camera to it.
    ShipCarcass* hero = EntryOf("Hero")->GetShip();
    ASSERT_NO_FATAL_FAILURE(DoubleClickOn(EntryOf("Hero")->GetComponent()));
    EXPECT_EQ(face.GetCameraModes().GetFirstTarget(), hero);
    ASSERT_NO_FATAL_FAILURE(WaitOutDoubleClick());
    EXPECT_TRUE(face.GetSelection().IsSingle(FlightOf("Hero")));

    const std::string log = Entries();
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}

TEST_F(BattleScreenRunTest, TheRaidersJoinTheFlightBarAtTheContactRefreshAndArePeekedAt)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    FlightBar& bar = *Screen()->GetFlightBar();
    EXPECT_EQ(bar.GetEntryCount(), 0) << "the raiders patrol out of sight";
    // The raiders come into the sight of the player's ships, just ahead of the hero.
    const Vector3 hero = PilotManager::FindPilotByName(HashString("Hero"))->GetShip()->GetPosition();
    float x = -30.0f;
    for (const char* raider : {"raider_ace", "raider_wing", "sentry_pilot"})
    {
        GamePilot* pilot = PilotManager::FindPilotByName(HashString(raider));
        ASSERT_NE(pilot, nullptr);
        ASSERT_NE(pilot->GetShip(), nullptr);
        pilot->GetShip()->SetPosition(hero + Vector3(x, 0.0f, 80.0f), true);
        x += 30.0f;
    }
    for (int i = 0; i < 60 && bar.GetEntryCount() == 0; ++i)
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_EQ(bar.GetEntryCount(), 1) << "after the group's contact refresh";
    FlightBarFlight& entry = *bar.GetEntry(0);
    EXPECT_EQ(entry.GetFlight(), FlightOf("raider_ace"));
    EXPECT_EQ(entry.GetShipCount(), 3);

    // Resting on the entry for a second turns the camera to the raiders; leaving it ends that.
    CameraModeController& camera = Root::GetGameInterface()->GetCameraModes();
    ASSERT_NO_FATAL_FAILURE(MoveTo(ShownMiddle(*entry.GetPanel())));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_FALSE(camera.IsPeeking()) << "not before the second";
    ASSERT_NO_FATAL_FAILURE(Frames(15));
    EXPECT_TRUE(camera.IsPeeking());
    ASSERT_NO_FATAL_FAILURE(MoveTo({400, 300}));
    EXPECT_FALSE(camera.IsPeeking());

    const std::string log = Entries();
    EXPECT_EQ(log.find("(ERROR)"), std::string::npos) << log;
}

// A selected flight shows its rings under its ships where an unselected one shows only the frames
// every small ship on the screen carries; a right click on empty space shows the move's green ring
// where the flight is sent, growing from the click on. The camera looks at the first flight from
// close by, the mouse off the screen's edges and off the ships.
TEST_F(BattleScreenRunTest, TheSelectionAndTheMoveOrdersRingOverTheBattle)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    GameInterface& face = *Root::GetGameInterface();
    ShipFlight* flight = Pilots().FindFlightPanel(0)->GetFlight();
    ASSERT_NE(flight, nullptr);
    Root::GetMouseControl()->SetCursorPosition(600.0f, 200.0f);
    // The level fades in from black on the game's time first.
    ASSERT_NO_FATAL_FAILURE(Frames(12));
    const Vector3 centre = flight->GetCenter();
    Root::GetCameraManager()->AttachController(
        CameraManager::CreateMapControllerLookingAt(centre + Vector3(0.0f, 25.0f, -70.0f), centre), 0.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(6));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_flight_unselected"));

    ASSERT_TRUE(face.SelectFlightByNumber(0, false));
    ASSERT_TRUE(face.GetSelection().IsSingle(flight));
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_flight_selected"));

    // The click beside the flight, in its plane within the move range; 0.3 s of the game's time
    // after it.
    Camera& camera = *TheGame().GetWorld()->GetCamera();
    Vector3 flightOnScreen;
    ASSERT_TRUE(camera.WorldToScreen(centre, flightOnScreen));
    const Vector3 pixels = camera.ToScreenPixels(flightOnScreen);
    Root::GetMouseControl()->SetCursorPosition(pixels.x + 150.0f, pixels.y + 40.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    const std::vector<RingMarker*> before = OrderRings();
    Button(SDL_BUTTON_RIGHT, true);
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    Button(SDL_BUTTON_RIGHT, false);
    ASSERT_NO_FATAL_FAILURE(Frames(9));
    EXPECT_EQ(NewRingColour(before), 'g');
    EXPECT_TRUE(MatchesGolden(*Root::Find<Engine3D>(), "battle_move_ring_after_0_3_s"));
}
} // namespace

namespace
{
// The mothership's hangar driven from the battle screen: "D" sends the hero's flight home, where its
// ships queue, send the wingman in alone, hold the gate and dock; "btLaunchAll" launches them one at a
// time; a corvette given the repair task in the pilot menu beams to the damaged hero and mends him;
// "Z" recalls every flight, and the corvette, which no hangar takes, waits at the gate undocked.
TEST_F(BattleScreenRunTest, TheMothershipTakesItsFlightsHomeAndLaunchesThemAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    GamePlayer& player = *Root::GetTeamManager()->GetGamePlayer();
    ShipCarcass* mothership = player.GetMothership();
    ASSERT_NE(mothership, nullptr);
    HangarImplementation* gate = player.GetHangar()->GetImplementation();
    ASSERT_NE(gate, nullptr);
    PilotAI& captain = *mothership->GetPilot()->GetAI();

    // After the hint has sent the hero's flight off, Wing1 joins it, and it is selected and sent
    // home.
    ASSERT_TRUE(RunUntil([this] { return Entries().find("level_0_01: hint shown") != std::string::npos; }, 20.0f));
    ASSERT_NO_FATAL_FAILURE(Drag(*EntryOf("Wing1"), ShownMiddle(*EntryOf("Hero")->GetComponent())));
    ASSERT_EQ(FlightOf("Wing1"), FlightOf("Hero"));
    ASSERT_NO_FATAL_FAILURE(ClickOn(EntryOf("Hero")->GetComponent()));
    ASSERT_NO_FATAL_FAILURE(WaitOutDoubleClick());
    ASSERT_TRUE(Root::GetGameInterface()->GetSelection().IsSingle(FlightOf("Hero")));
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_D));
    auto* herosWay = dynamic_cast<ComeToHangar*>(StrategyOf("Hero"));
    ASSERT_NE(herosWay, nullptr) << "the hero heads for the hangar";

    // The leader queues first; the wingman, sent in alone, in a flight of his own, after him. While
    // a flight holds the gate the mothership keeps still.
    int32_t herosTicket = 0;
    int32_t wingmansTicket = 0;
    bool wingmanAlone = false;
    bool stillWhileHeld = true;
    bool gateHeld = false;
    const float sent = GameTime();
    const auto watch = [&]
    {
        if (auto* way = dynamic_cast<ComeToHangar*>(StrategyOf("Hero")); way != nullptr && herosTicket == 0)
            herosTicket = static_cast<int32_t>(way->GetLead().GetTicket().Get());
        if (auto* way = dynamic_cast<ComeToHangar*>(StrategyOf("Wing1")); way != nullptr && wingmansTicket == 0)
        {
            wingmansTicket = static_cast<int32_t>(way->GetLead().GetTicket().Get());
            wingmanAlone = FlightOf("Wing1") != FlightOf("Hero") && FlightOf("Wing1")->GetShipCount() == 1;
        }
        if (gate->IsGateLocked())
        {
            gateHeld = true;
            stillWhileHeld = stillWhileHeld && captain.GetMaxSpeed() == 0.0f;
        }
    };
    BigShipHangar& hangar = *player.GetHangar();
    const auto docked = [&hangar](const char* pilot) { return hangar.IndexOf(ShipOf(pilot)) >= 0; };
    ASSERT_TRUE(RunUntil([&] { return docked("Hero") && docked("Wing1"); }, 240.0f, watch))
        << "after " << GameTime() - sent << " s";
    std::cout << "[          ] docked " << GameTime() - sent << " s after the order\n";
    // The strip shows the last docking on its next tick.
    ASSERT_NO_FATAL_FAILURE(Frames(1));
    EXPECT_GT(herosTicket, 0);
    EXPECT_GT(wingmansTicket, herosTicket) << "the leader queues first";
    EXPECT_TRUE(wingmanAlone) << "the wingman comes in a flight of his own";
    EXPECT_TRUE(gateHeld);
    EXPECT_TRUE(stillWhileHeld) << "the mothership keeps still while its gate is held";
    EXPECT_FALSE(gate->IsGateLocked());
    for (const char* pilot : {"Hero", "Wing1"})
    {
        EXPECT_EQ(ShipOf(pilot)->GetPilot()->GetLocationState(), GamePilot::kLocationInBase) << pilot;
        ASSERT_NE(MemberOf(pilot), nullptr) << pilot;
        EXPECT_EQ(MemberOf(pilot)->GetTask(), PilotHolder::kTaskToBase) << pilot;
        EXPECT_STREQ(EntryOf(pilot)->GetAssignButton()->GetHint().c_str(), "Leave the hangar") << pilot;
    }

    // Launched again, a ship every "takeOff_time" (2 s) at the gate, each without collisions for its
    // first second, sent on towards the launch point and given its task back.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btLaunchAll")));
    std::vector<std::pair<const char*, float>> launches;
    const float ordered = GameTime();
    ASSERT_TRUE(RunUntil([&] { return launches.size() == 2; }, 10.0f,
                         [&]
                         {
                             for (const char* pilot : {"Hero", "Wing1"})
                             {
                                 const bool seen = std::any_of(launches.begin(), launches.end(),
                                                               [pilot](const auto& l) { return l.first == pilot; });
                                 if (!seen && ShipOf(pilot)->IsActive())
                                 {
                                     launches.emplace_back(pilot, GameTime());
                                     EXPECT_LT((ShipOf(pilot)->GetPosition() - gate->GetOuterPoint()).Length(), 20.0f);
                                     EXPECT_TRUE(static_cast<Interceptor*>(ShipOf(pilot))->IsCollisionSuspended());
                                     EXPECT_NE(MemberOf(pilot)->GetTask(), PilotHolder::kTaskToBase) << pilot;
                                 }
                             }
                         }));
    EXPECT_NEAR(launches[1].second - launches[0].second, 2.0f, 1.5f / 30.0f);
    EXPECT_LT(launches[0].second - ordered, 1.5f);
    ASSERT_TRUE(RunUntil([&] { return GameTime() > launches[1].second + 1.1f; }, 2.0f));
    for (const char* pilot : {"Hero", "Wing1"})
    {
        EXPECT_FALSE(static_cast<Interceptor*>(ShipOf(pilot))->IsCollisionSuspended()) << pilot;
        EXPECT_EQ(hangar.IndexOf(ShipOf(pilot)), -1) << pilot;
    }

    // Every flight recalled: the fighters dock again; the corvette, which no hangar takes, reaches
    // the gate's inner point and stays in space with its task.
    ASSERT_NO_FATAL_FAILURE(Tap(SDL_SCANCODE_Z));
    const auto state = [&]
    {
        std::string text;
        for (const char* pilot : {"Hero", "Wing1", "Wing2"})
            text += std::string(pilot) + (docked(pilot) ? " docked " : " out ") +
                    (StrategyOf(pilot) != nullptr ? StrategyOf(pilot)->GetName().c_str() : "none") + "; ";
        return text + (gate->IsGateLocked() ? "gate held" : "gate free");
    };
    ASSERT_TRUE(RunUntil(
        [&] { return docked("Hero") && docked("Wing1") && dynamic_cast<ComeToHangar*>(StrategyOf("Wing2")) == nullptr; },
        240.0f))
        << state();
    ShipCarcass* corvette = ShipOf("Wing2");
    EXPECT_LT((corvette->GetPosition() - gate->GetInnerPoint()).Length(), 60.0f) << "at the gate";
    EXPECT_TRUE(corvette->IsActive());
    EXPECT_EQ(hangar.IndexOf(corvette), -1);
    EXPECT_NE(MemberOf("Wing2")->GetTask(), PilotHolder::kTaskToBase);
    EXPECT_FALSE(gate->IsGateLocked());

    // Launched once more, the hero gets the corvette in his flight, which the pilot menu's repair
    // task turns into his repairer: it beams to the hurt hero and mends him.
    ASSERT_NO_FATAL_FAILURE(ClickOn(Part<GUIButton>("btLaunchAll")));
    ASSERT_TRUE(RunUntil([&] { return !docked("Hero") && !docked("Wing1"); }, 10.0f)) << state();
    ASSERT_NO_FATAL_FAILURE(Drag(*EntryOf("Wing2"), ShownMiddle(*EntryOf("Hero")->GetComponent())));
    ASSERT_EQ(FlightOf("Wing2"), FlightOf("Hero"));
    ASSERT_NO_FATAL_FAILURE(ClickOn(EntryOf("Wing2")->GetAssignButton()));
    auto* menu = Part<GUIPopupMenu>("pmPilotMenu");
    ASSERT_TRUE(menu->IsShown());
    ASSERT_NO_FATAL_FAILURE(ClickOn(menu->GetItem(5)));
    EXPECT_EQ(MemberOf("Wing2")->GetTask(), PilotHolder::kTaskRepair);
    ASSERT_NE(dynamic_cast<Repair*>(StrategyOf("Wing2")), nullptr) << "the repairer's strategy";
    ShipCarcass* hero = ShipOf("Hero");
    hero->SetHitPoints(hero->GetMaxHitPoints() * 0.5f);
    const auto beaming = []
    {
        auto* repair = dynamic_cast<Repair*>(StrategyOf("Wing2"));
        return repair != nullptr && repair->GetPatient() == ShipOf("Hero") && repair->GetBeam() != nullptr;
    };
    ASSERT_TRUE(RunUntil(beaming, 60.0f)) << "the beam to the hero; " << state();
    const float before = hero->GetHitPoints();
    const float from = GameTime();
    ASSERT_TRUE(RunUntil([from] { return GameTime() >= from + 1.0f; }, 2.0f));
    EXPECT_GT(hero->GetHitPoints(), before) << "mended";
    const std::string entries = Entries();
    EXPECT_EQ(entries.find("(ERROR)"), std::string::npos) << entries;
}
} // namespace
