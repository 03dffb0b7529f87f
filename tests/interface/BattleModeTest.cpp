// The battle mode in the running game's root: which mode a button, a drag or a modifier starts
// (the other modes are recording stand-ins), the keys and key actions of the demo's bindings, the
// Alt highlight, the altitude markers and the invulnerability cheat, the open message history that
// holds the world's input; the camera's turn and the movie's mode. A camera at the origin looks
// along +Z on a 160 x 120 screen; the tick is the interface's own, with the keyboard fed by SDL
// events and the mouse state written directly.
#include "tests/interface/PickingWorldFixture.h"

#include "core/Console.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputEvents.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControlCursor.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/CameraManager.h"
#include "gui/GUIApplication.h"
#include "interface/BattleMode.h"
#include "interface/GameInterface.h"
#include "interface/ObjSelector.h"
#include "interface/SceneModes.h"
#include "interface/battle/MessageLog.h"
#include "pilots/GamePilot.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "tests/interface/RecordingModes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace InputEvents;

namespace
{
// The kinds the battle mode starts, recorded in place of their classes.
constexpr int32_t kStartedKinds[] = {
    kModeCameraRotate, kModeSelectBox, kModeContextOrder,  kModeMoveHeightDrag, kModeMove,   kModeCameraBox,
    kModeAttackBox,    kModeAttack,    kModeMissileAttack, kModeEscort,         kModeGuiDrag};

class BattleModeTest : public PickingWorldTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PickingWorldTest::SetUp());
        m_input = Root::GetInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(m_input->Init(nullptr, nullptr));
        ASSERT_TRUE(m_input->CreateDevice(Input::kKeyboard, 0));
        m_input->AcquireDevices(true);
        // The demo's bindings: Escape clears the selection or opens the menu, and so on.
        ASSERT_TRUE(Root::GetConsole()->ExecFile("DATA\\GUI\\controls.cfg", 0));
        for (const int32_t kind : kStartedKinds)
            InstallMode(Modes(), kind, kind == kModeCameraRotate ? 0 : (kind == kModeGuiDrag ? 2 : 1), m_log);
        ASSERT_TRUE(Modes().Push(kModeBattle));
        Mouse(80.0f, 60.0f);
    }
    void TearDown() override
    {
        Modes().Clear();
        m_face->ClearSelection();
        InvulnerabilitySwitch = false;
        MessageLog::SetLogExpanded(false);
        PickingWorldTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    InterfaceModeStack& Modes() { return m_face->GetModes(); }
    BattleMode& Battle() { return *static_cast<BattleMode*>(Modes().Find(kModeBattle)); }

    // A player's fighter in a flight of its own, behind the camera unless placed.
    ShipCarcass* OwnFighter(const Vector3& place = {0.0f, 0.0f, -200.0f})
    {
        return Fighter(place, m_ownGroup, false);
    }

    // The keys go down (or up) in the keyboard's next reading.
    static void Keys(const std::vector<SDL_Scancode>& keys, bool down)
    {
        for (const SDL_Scancode key : keys)
            Key(key, down);
    }
    // The mouse of the coming tick: place, movement, buttons and wheel.
    void Mouse(float x, float y, int32_t left = kKeyUp, int32_t right = kKeyUp, float dx = 0.0f,
               float dy = 0.0f, float wheel = 0.0f)
    {
        MouseState& mouse = m_input->GetMouseState();
        mouse.x = mouse.rawX = x;
        mouse.y = mouse.rawY = y;
        mouse.dx = dx;
        mouse.dy = dy;
        mouse.wheel = wheel;
        mouse.buttons[0] = left;
        mouse.buttons[1] = right;
        mouse.doubleClick[0] = 0;
    }
    // One tick of the interface after the keyboard read its events.
    void Tick()
    {
        m_input->Update(Input::kKeyboard, kTick);
        m_face->UpdateTick(kTick);
    }
    // A key pressed and let go over two ticks; the actions it raises fire in the tick after.
    void Tap(SDL_Scancode key)
    {
        Key(key, true);
        Tick();
        Key(key, false);
        Tick();
    }
    // The mode stack back to the battle mode alone, with the mouse at rest in the middle.
    void Reset()
    {
        while (Modes().GetTopKind() != kModeBattle)
            Modes().Pop();
        Keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LALT}, false);
        Mouse(80.0f, 60.0f);
        Tick();
        m_log.clear();
    }

    Input* m_input = nullptr;
    std::string m_log;
};

TEST_F(BattleModeTest, ButtonsAndModifiersStartTheirModes)
{
    struct Case
    {
        const char* name;
        std::vector<SDL_Scancode> held;
        bool selection;
        int32_t left, right;
        float dx, wheel;
        int32_t top;
    };
    constexpr int32_t kDown = kKeyWentDown;
    constexpr int32_t kHeld = kKeyHeld;
    constexpr int32_t kUp = kKeyWentUp;
    const Case cases[] = {
        {"left press", {}, false, kDown, kKeyUp, 0.0f, 0.0f, kModeSelectBox},
        {"Alt + left: the camera box, not the selection box",
         {SDL_SCANCODE_LALT},
         true,
         kDown,
         kKeyUp,
         0.0f,
         0.0f,
         kModeCameraBox},
        {"Ctrl + left with a selection",
         {SDL_SCANCODE_RCTRL},
         true,
         kDown,
         kKeyUp,
         0.0f,
         0.0f,
         kModeAttackBox},
        {"Ctrl + left without one", {SDL_SCANCODE_LCTRL}, false, kDown, kKeyUp, 0.0f, 0.0f, kModeSelectBox},
        {"right drag of 3 px", {}, false, kKeyUp, kHeld, 3.0f, 0.0f, kModeCameraRotate},
        {"right drag of exactly 2 px", {}, true, kKeyUp, kHeld, 2.0f, 0.0f, kModeBattle},
        {"right click with a selection", {}, true, kKeyUp, kUp, 0.0f, 0.0f, kModeContextOrder},
        {"right click without one", {}, false, kKeyUp, kUp, 0.0f, 0.0f, kModeBattle},
        {"both buttons released together", {}, true, kUp, kUp, 0.0f, 0.0f, kModeBattle},
        {"Shift + right drag with a selection",
         {SDL_SCANCODE_LSHIFT},
         true,
         kKeyUp,
         kHeld,
         3.0f,
         0.0f,
         kModeMoveHeightDrag},
        {"Shift + right drag without one",
         {SDL_SCANCODE_RSHIFT},
         false,
         kKeyUp,
         kHeld,
         3.0f,
         0.0f,
         kModeBattle},
        {"both buttons zoom and are taken", {}, false, kHeld, kHeld, 0.0f, 0.0f, kModeBattle},
        {"the wheel zooms; both buttons stay", {}, false, kHeld, kHeld, 0.0f, 120.0f, kModeSelectBox},
    };
    ShipCarcass* own = OwnFighter();
    for (const Case& c : cases)
    {
        Reset();
        if (c.selection)
            m_face->SelectObject(own);
        else
            m_face->ClearSelection();
        Keys(c.held, true);
        Mouse(80.0f, 60.0f, c.left, c.right, c.dx, 0.0f, c.wheel);
        Tick();
        EXPECT_EQ(Modes().GetTopKind(), c.top) << c.name;
        Keys(c.held, false);
    }
}

TEST_F(BattleModeTest, TheKeysOfTheTable)
{
    ShipCarcass* own = OwnFighter();
    OwnFighter({0.0f, 10.0f, -200.0f});
    // Ctrl+A selects every flight of the player, once, when it goes down.
    Keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_A}, true);
    Tick();
    EXPECT_EQ(m_face->GetSelection().GetCount(), 2);
    EXPECT_EQ(Modes().GetTopKind(), kModeBattle) << "no attack with Ctrl";
    m_face->SelectObject(own);
    Tick();
    EXPECT_EQ(m_face->GetSelection().GetCount(), 1) << "a held A selects nothing more";
    Keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_A}, false);
    Tick();

    // The order keys start their modes, and again the one that is there.
    const struct
    {
        SDL_Scancode key;
        int32_t kind;
    } orders[] = {{SDL_SCANCODE_A, kModeAttack},
                  {SDL_SCANCODE_R, kModeMissileAttack},
                  {SDL_SCANCODE_E, kModeEscort},
                  {SDL_SCANCODE_M, kModeMove}};
    for (const auto& order : orders)
    {
        Reset();
        Key(order.key, true);
        Tick();
        Tick();
        EXPECT_EQ(Kinds(Modes()), "1 " + std::to_string(order.kind)) << order.kind;
        const std::string kind = std::to_string(order.kind);
        EXPECT_EQ(m_log, kind + ".init " + kind + ".activate " + kind + ".input ") << "made once";
        Key(order.key, false);
        Tick();
    }

    // The speed steps down to the pause and up to four times, and no further.
    const struct
    {
        int32_t before;
        SDL_Scancode key;
        int32_t after;
    } speeds[] = {{1, SDL_SCANCODE_LEFTBRACKET, 0},
                  {0, SDL_SCANCODE_LEFTBRACKET, 0},
                  {2, SDL_SCANCODE_RIGHTBRACKET, 3},
                  {3, SDL_SCANCODE_RIGHTBRACKET, 3},
                  {0, SDL_SCANCODE_RIGHTBRACKET, 1}};
    for (const auto& speed : speeds)
    {
        Reset();
        TheGame().SetTimeSpeed(speed.before);
        Tap(speed.key);
        EXPECT_EQ(TheGame().GetTimeSpeed(), speed.after) << speed.before;
    }
    TheGame().SetTimeSpeed(1);

    // The camera's action keys of the demo's bindings.
    Reset();
    m_face->GetCameraModes().SetTarget(own, 0.0f, false, Quaternion::kIdentity);
    ASSERT_EQ(m_face->GetCameraModes().GetMode(), kCameraFollow);
    const struct
    {
        SDL_Scancode key;
        int32_t mode;
    } cameras[] = {{SDL_SCANCODE_F3, kCameraChase}, {SDL_SCANCODE_F4, kCameraView},
                   {SDL_SCANCODE_G, kCameraFollow}, {SDL_SCANCODE_F1, kCameraFree},
                   {SDL_SCANCODE_F, kCameraFollow}, {SDL_SCANCODE_F2, kCameraFollow}};
    for (const auto& camera : cameras)
    {
        Tap(camera.key);
        Tick();
        EXPECT_EQ(m_face->GetCameraModes().GetMode(), camera.mode) << camera.key;
    }
}

TEST_F(BattleModeTest, EscapeClearsTheSelectionBeforeItOpensTheMenu)
{
    InstallWindow(m_face->GetWindows(), GW_INGAMEMENU, {}, m_log);
    m_face->SelectObject(OwnFighter());
    ASSERT_FALSE(m_face->GetSelection().IsEmpty());
    Tap(SDL_SCANCODE_ESCAPE);
    Tick();
    EXPECT_TRUE(m_face->GetSelection().IsEmpty());
    EXPECT_EQ(m_face->GetWindows().GetWindow(GW_INGAMEMENU), nullptr) << "the same key opens nothing more";
    Tap(SDL_SCANCODE_ESCAPE);
    Tick();
    EXPECT_NE(m_face->GetWindows().GetWindow(GW_INGAMEMENU), nullptr);
}

// Each input acts with the message history closed and does nothing while it is open.
TEST_F(BattleModeTest, TheOpenHistoryTakesTheWorldsKeysAndButtons)
{
    ShipCarcass* own = OwnFighter();
    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"a left press starts the selection box",
         [this]
         {
             Mouse(80.0f, 60.0f, kKeyWentDown);
             Tick();
         },
         [this] { return Modes().GetTopKind() == kModeSelectBox; }},
        {"A starts the attack",
         [this]
         {
             Key(SDL_SCANCODE_A, true);
             Tick();
             Key(SDL_SCANCODE_A, false);
             Tick();
         },
         [this] { return Modes().GetTopKind() == kModeAttack; }},
        {"Ctrl+A selects every flight",
         [this]
         {
             Keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_A}, true);
             Tick();
             Keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_A}, false);
         },
         [this] { return !m_face->GetSelection().IsEmpty(); }},
        {"] speeds the game up",
         [this]
         {
             TheGame().SetTimeSpeed(1);
             Tap(SDL_SCANCODE_RIGHTBRACKET);
         },
         [this] { return TheGame().GetTimeSpeed() == 2; }},
        {"F1 frees the camera",
         [this, own]
         {
             m_face->GetCameraModes().SetTarget(own, 0.0f, false, Quaternion::kIdentity);
             Tap(SDL_SCANCODE_F1);
             Tick();
         },
         [this] { return m_face->GetCameraModes().GetMode() == kCameraFree; }},
    };
    for (const bool open : {false, true})
    {
        for (const Case& c : cases)
        {
            Reset();
            m_face->ClearSelection();
            MessageLog::SetLogExpanded(open);
            c.act();
            EXPECT_EQ(c.acted(), !open) << c.name << (open ? " with the history open" : "");
            MessageLog::SetLogExpanded(false);
        }
    }
    TheGame().SetTimeSpeed(1);

    // Escape's actions are the world's group: neither the selection's clearing nor the menu.
    Reset();
    InstallWindow(m_face->GetWindows(), GW_INGAMEMENU, {}, m_log);
    m_face->SelectObject(own);
    MessageLog::SetLogExpanded(true);
    Tap(SDL_SCANCODE_ESCAPE);
    Tick();
    EXPECT_FALSE(m_face->GetSelection().IsEmpty());
    EXPECT_EQ(m_face->GetWindows().GetWindow(GW_INGAMEMENU), nullptr);
}

TEST_F(BattleModeTest, TheCheatKeysNeedTheConsoleFlag)
{
    ShipCarcass* own = OwnFighter({0.0f, 0.0f, 50.0f});
    Tap(SDL_SCANCODE_I);
    EXPECT_FALSE(InvulnerabilitySwitch) << "cheats are off";
    TheGame().m_cheats = 1;
    Tap(SDL_SCANCODE_I);
    EXPECT_TRUE(InvulnerabilitySwitch);
    // The player's ships take nothing while it is on.
    const float hitPoints = own->GetHitPoints();
    const float energy = own->GetEnergy();
    own->TakeDamage(1.0e6f, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(own->GetHitPoints(), hitPoints);
    EXPECT_EQ(own->GetEnergy(), energy);
    Tap(SDL_SCANCODE_I);
    EXPECT_FALSE(InvulnerabilitySwitch);
    ExpectInOrder(Entries(), {"cheatInifinityEnergy ON", "cheatInifinityEnergy OFF"});

    // "Y" destroys the camera's first target.
    m_face->GetCameraModes().SetTarget(own, 0.0f, false, Quaternion::kIdentity);
    Tap(SDL_SCANCODE_Y);
    EXPECT_TRUE(own->IsDead() || own->GetHitPoints() == 0.0f);
}

TEST_F(BattleModeTest, AltHighlightsTheObjectUnderTheCursorWhileHeld)
{
    BaseCarcass* rock = Hull("asteroid_a", {0.0f, 0.0f, 200.0f});
    Keys({SDL_SCANCODE_LALT}, true);
    Tick();
    EXPECT_EQ(Battle().GetHighlighted(), rock);
    EXPECT_NE(rock->GetHoverLabel(), nullptr);
    EXPECT_EQ(m_face->GetHover().GetWantedCursor(), 3);
    // Off the object the highlight goes, once the pick's hold time is over.
    Mouse(5.0f, 5.0f);
    TheGame().GetActiveSelector()->Update(2.0f);
    Tick();
    EXPECT_EQ(Battle().GetHighlighted(), nullptr);
    EXPECT_EQ(rock->GetHoverLabel(), nullptr);
    Mouse(80.0f, 60.0f);
    Tick();
    ASSERT_EQ(Battle().GetHighlighted(), rock);
    // A mode pushed over the battle takes it away, and so does letting Alt go.
    Modes().Push(kModeAttack);
    EXPECT_EQ(rock->GetHoverLabel(), nullptr);
    Modes().Pop();
    Tick();
    ASSERT_EQ(Battle().GetHighlighted(), rock);
    Keys({SDL_SCANCODE_LALT}, false);
    Tick();
    EXPECT_EQ(Battle().GetHighlighted(), nullptr);
    EXPECT_EQ(rock->GetHoverLabel(), nullptr);
}

TEST_F(BattleModeTest, AltitudeMarkersOverAFormation)
{
    // A wedge of the player's fighters ahead and below the camera, at heights round the lead's.
    const Vector3 places[] = {{0.0f, -6.0f, 30.0f},
                              {-6.0f, -9.0f, 34.0f},
                              {6.0f, -3.0f, 34.0f},
                              {-12.0f, -12.0f, 38.0f},
                              {12.0f, 0.0f, 38.0f}};
    std::vector<ShipCarcass*> wedge;
    for (const Vector3& place : places)
        wedge.push_back(OwnFighter(place));
    m_face->SelectObject(wedge.front());
    Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
    Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
    Tick();
    ASSERT_TRUE(Battle().IsShowingMarkers());
    m_face->UpdateFrame();
    EXPECT_TRUE(FrameMatches("battle_altitude_markers_formation"));
}

TEST_F(BattleModeTest, CapsLockDrawsAltitudeMarkersToTheSelectionsHeight)
{
    ShipCarcass* own = OwnFighter({0.0f, -40.0f, 100.0f});
    ShipCarcass* other = OwnFighter({30.0f, 20.0f, 120.0f});
    BaseCarcass* rock = Hull("asteroid_a", {-30.0f, 10.0f, 110.0f});
    m_face->SelectObject(own);
    const Vector3 centre = m_face->GetSelection().GetCenter();
    Engine3D& engine = *Root::Find<Engine3D>();
    const auto lines = [&engine] { return engine.GetLineBatch().GetLength() / 2; };
    engine.DrawLineBatch();
    Tick();
    m_face->UpdateFrame();
    EXPECT_EQ(lines(), 0) << "no markers without Caps Lock";

    Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
    Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
    Tick();
    ASSERT_TRUE(Battle().IsShowingMarkers());
    m_face->UpdateFrame();
    // Four lines per shown hull near the centre: the stalk and the foot's triangle.
    ASSERT_EQ(lines(), 12);
    const VertexArray<LineVertex>& batch = engine.GetLineBatch();
    const std::vector<Vector3> tops = {own->GetPosition(), other->GetPosition(), rock->GetPosition()};
    int32_t stalks = 0;
    for (int32_t i = 0; i < batch.GetLength(); i += 2)
    {
        EXPECT_EQ(batch[i].color, 0xFF1FA57Eu);
        EXPECT_EQ(batch[i + 1].color, 0xFF1FA57Eu);
        const bool stalk =
            std::any_of(tops.begin(), tops.end(),
                        [&](const Vector3& top) { return (batch[i].position - top).Length() < 1e-3f; });
        if (stalk)
        {
            ++stalks;
            EXPECT_NEAR(batch[i + 1].position.x, batch[i].position.x, 1e-3f);
            EXPECT_NEAR(batch[i + 1].position.z, batch[i].position.z, 1e-3f);
        }
        else
        {
            EXPECT_NEAR(batch[i].position.y, centre.y, 1e-3f) << "the feet lie at the centre's height";
        }
        EXPECT_NEAR(batch[i + 1].position.y, centre.y, 1e-3f);
    }
    EXPECT_EQ(stalks, 3);
    engine.DrawLineBatch();

    // A hidden hull gets none.
    rock->Hide();
    m_face->UpdateFrame();
    EXPECT_EQ(lines(), 8);
    engine.DrawLineBatch();
    Key(SDL_SCANCODE_CAPSLOCK, true);
    Key(SDL_SCANCODE_CAPSLOCK, false);
    Tick();
    m_face->UpdateFrame();
    EXPECT_FALSE(Battle().IsShowingMarkers());
    EXPECT_EQ(lines(), 0);
}

TEST_F(BattleModeTest, TheCameraTurnHidesTheCursorAndPutsItBack)
{
    MouseCursor& cursor = *Root::GetMouseControl()->GetCursor();
    cursor.Show();
    Modes().SetCreator(kModeCameraRotate, [] { return std::make_unique<CameraRotateMode>(); });
    const Quaternion before = m_world->GetCamera()->GetWorldRotation();
    Mouse(50.0f, 40.0f, kKeyUp, kKeyHeld, 5.0f, 0.0f);
    Tick();
    ASSERT_EQ(Modes().GetTopKind(), kModeCameraRotate);
    EXPECT_FALSE(cursor.IsShown());
    // The drag turns the camera; the world and the GUI get nothing meanwhile.
    Mouse(90.0f, 40.0f, kKeyUp, kKeyHeld, 40.0f, 0.0f);
    Tick();
    Root::GetCameraManager()->Update(kTick);
    m_world->GetCamera()->UpdateView(1.0f);
    EXPECT_GT(1.0f - std::fabs(before.Dot(m_world->GetCamera()->GetWorldRotation())), 1e-6f) << "turned";
    // The release puts the kept cursor back where the drag began and shows it.
    Mouse(90.0f, 40.0f, kKeyUp, kKeyWentUp);
    Tick();
    EXPECT_EQ(Modes().GetTopKind(), kModeBattle);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(m_input->GetMouseState().x, 50.0f);
    EXPECT_EQ(m_input->GetMouseState().y, 40.0f);
}

TEST_F(BattleModeTest, AMovieHidesTheInterfaceUntilItsModeGoes)
{
    m_face->SelectObject(OwnFighter());
    ASSERT_TRUE(Modes().Push(kModeMovie));
    EXPECT_FALSE(m_face->IsInterfaceShown());
    EXPECT_FALSE(m_face->GetShowObjectOverlays());
    EXPECT_FALSE(Root::GetModuleManager()->GetShowFloatingModules());
    // This world has no screen for the video window, which a window that cannot open does not keep.
    EXPECT_EQ(m_face->GetWindows().GetWindow(GW_GAMEVIDEOWINDOW), nullptr);
    // The battle below gets neither the world's nor the GUI's input.
    Mouse(80.0f, 60.0f, kKeyWentDown);
    Tick();
    EXPECT_EQ(Modes().GetTopKind(), kModeMovie);
    ASSERT_TRUE(Modes().PopIfTop(kModeMovie));
    EXPECT_TRUE(m_face->IsInterfaceShown());
    EXPECT_TRUE(m_face->GetShowObjectOverlays());
    EXPECT_TRUE(Root::GetModuleManager()->GetShowFloatingModules());
    EXPECT_EQ(m_face->GetWindows().GetWindow(GW_GAMEVIDEOWINDOW), nullptr);
}

TEST_F(BattleModeTest, TheDemoBindingsLeaveTheBattleKeysFree)
{
    const KeyMapTable& keys = *Root::GetKeyMapTable();
    using namespace Platform;
    for (const int32_t code :
         {DIK_T,          DIK_Y,        DIK_A,        DIK_D,     DIK_R,      DIK_E,
          DIK_Z,          DIK_B,        DIK_M,        DIK_C,     DIK_X,      DIK_COMMA,
          DIK_PERIOD,     DIK_LBRACKET, DIK_RBRACKET, DIK_MINUS, DIK_EQUALS, DIK_NUMPADMINUS,
          DIK_NUMPADPLUS, DIK_1,        DIK_5,        DIK_9,     DIK_GRAVE,  DIK_I,
          DIK_L,          DIK_LEFT,     DIK_UP,       DIK_RIGHT, DIK_DOWN})
        EXPECT_EQ(keys.GetBinding(code)->command, "") << code;
    EXPECT_EQ(keys.GetBinding(DIK_ESCAPE)->command,
              "ui_exec_action ClearSelection; ui_exec_action InGameMenu");
    EXPECT_EQ(keys.GetBinding(DIK_F10)->command, "ui_exec_action Quit");
}
} // namespace
