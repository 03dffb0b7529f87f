/*
 * Turns the battle's keys and mouse into calls on the selection, the camera and the mode stack,
 * and draws altitude markers in the world. HandleInput spends the tick's pass bits: the game bit
 * goes to HandleWorld, then the GUI bit serves the quit and menu actions and the GUI itself.
 * HandleWorld tests gestures from the most specific to the plainest and clears a mouse button once
 * a gesture has claimed it, so the order of its blocks decides which mode starts. It ends with
 * HandleKeys and then the camera controller's update, which uses the speeds the arrow keys have
 * just set. Update draws from the marker flag HandleWorld left behind.
 */
#include "interface/BattleMode.h"

#include "core/IndexedList.h"
#include "core/Log.h"
#include "effects/ProjectileManager.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/MouseControl.h"
#include "forces/GamePlayer.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/World.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "interface/HullKinds.h"
#include "interface/ModeInput.h"
#include "interface/ObjSelector.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/MessageLog.h"
#include "interface/battle/PilotPanel.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/ModulePoint.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <array>
#include <cmath>

bool InvulnerabilitySwitch = false;

void ToggleInvulnerabilitySwitch()
{
    InvulnerabilitySwitch = !InvulnerabilitySwitch;
    Log(InvulnerabilitySwitch ? "cheatInifinityEnergy ON\n" : "cheatInifinityEnergy OFF\n");
}

namespace
{

constexpr uint32_t kAltitudeMarkerColor = 0xFF1FA57Eu;
constexpr float kAltitudeMarkerRadius = 0.5f;
constexpr float kAltitudeMarkerRange = 1000.0f;
constexpr float kBattleCameraBlend = 0.8f;
constexpr float kArrowKeySpeed = 5.0f;
constexpr float kKeyZoomStep = 2.0f;
constexpr float kButtonDragZoom = 3.0f;
// The cursor cells the modifier keys want.
constexpr int32_t kAltCursor = 3;
constexpr int32_t kShiftCursor = 9;
// The time speed moves one step per key release within 0 to this value.
constexpr int32_t kMaxBattleTimeSpeed = 3;

// A test shot of a big gun from the scene camera along its view.
void FireTestShot(const Game& game)
{
    ProjectileManager* shots = game.GetProjectileManager();
    const World* world = game.GetWorld();
    const Camera* camera = world != nullptr ? world->GetCamera() : nullptr;
    // The camera is already null when there is no world, so this one test covers a missing world
    // too.
    if (shots == nullptr || camera == nullptr)
        return;
    constexpr int32_t kDamageKind = 1;
    constexpr float kDamage = 50.0f;
    constexpr int32_t kBigGunShot = 2;
    constexpr float kSpeed = 50.0f;
    constexpr float kRange = 500.0f;
    ModulePoint point;
    // The shot needs a point to leave from, so one is made on the spot with no object behind it,
    // at the camera's place and rotation.
    point.Set(nullptr, camera->GetWorldPosition(), camera->GetWorldRotation());
    shots->CreateProjectile(point, camera->GetWorldRotation().GetAxisZ(), kDamageKind, kDamage, kBigGunShot,
                            0, kSpeed, kRange, UniqID());
}

void OpenBattleWindow(GameInterface& face, int32_t kind)
{
    face.GetWindows().OpenWindow(kind, false);
}

// The battle screen when it is the top window.
GameWindow2* TopBattleScreen(GameInterface& face)
{
    GameWindow* top = face.GetWindows().GetTop();
    // The kind is compared first, so the cast is tried only on a window that claims to be the
    // battle screen; a different window on top gives null.
    return top != nullptr && top->GetKind() == GW_GAMEWINDOW2 ? dynamic_cast<GameWindow2*>(top) : nullptr;
}

// The three corners of a marker's foot around its centre, computed once.
const std::array<Vector3, 3>& FootCorners()
{
    // The lambda runs on the first call and the array is kept for later ones. With radius 0.5 the
    // corners are about (0.5, 0, 0), (-0.25, 0, 0.433) and (-0.25, 0, -0.433).
    static const std::array<Vector3, 3> corners = []
    {
        constexpr float kThirdTurn = 2.0943952f;
        std::array<Vector3, 3> made;
        for (size_t k = 0; k < made.size(); ++k)
        {
            const float angle = static_cast<float>(k) * kThirdTurn;
            made[k] = Vector3(kAltitudeMarkerRadius * std::cos(angle), 0.0f,
                              kAltitudeMarkerRadius * std::sin(angle));
        }
        return made;
    }();
    return corners;
}

} // namespace

void DrawAltitudeMarkers(GameInterface& face, const Game& game)
{
    // This point serves twice: it is the middle of the search sphere, and its height is the plane
    // on which each marker's foot stands. With an active selector it is first taken to view space,
    // so both uses see the converted point.
    Vector3 centre = face.GetSelection().GetCenter();
    if (const ObjSelector* selector = game.GetActiveSelector())
        centre = selector->ToViewSpace(centre);
    if (CollisionManager* collisions = Root::Find<CollisionManager>())
    {
        IndexedList<BaseCarcass> near;
        collisions->GetCarcassesInSphere(near, kAltitudeMarkerRange, centre);
        for (auto it = near.Begin(); it != near.End(); ++it)
        {
            if ((*it)->IsShown())
                DrawAltitudeMarker((*it)->GetPosition(), centre);
        }
    }
    // The second pass walks the carcass layer link by link for the floating modules, which are
    // culled by the camera's view and not by the distance from the centre.
    const LayerManager* layers = Root::Find<LayerManager>();
    const Layer* layer = layers != nullptr ? layers->GetLayer(LAYER_GAMECARCAS) : nullptr;
    Camera* camera = face.GetCamera();
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
    {
        auto* holder = dynamic_cast<NullCarcass*>(link->item);
        // The cast also accepts classes derived from NullCarcass; the class id comparison narrows
        // it to that exact class. Holders already flagged for deletion are passed over.
        if (holder == nullptr || holder->GetDeleteFlag() != 0 ||
            holder->GetClassID() != NullCarcass::GetStaticClassID())
            continue;
        // A holder without a mesh has no place to mark.
        const MeshObject* mesh = holder->GetMesh();
        if (mesh == nullptr)
            continue;
        BoundingSphere sphere;
        mesh->GetOwnWorldSphere(sphere);
        // Without a camera there is nothing to cull against, and the marker is drawn.
        if (camera == nullptr || camera->IsSphereVisible(sphere.centre, sphere.radius))
            DrawAltitudeMarker(holder->GetPosition(), centre);
    }
}

void DrawAltitudeMarker(const Vector3& position, const Vector3& centre)
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    // The foot keeps the object's x and z and takes the centre's height: an object at (10, 40, 5)
    // with a centre at height 15 gets a line down to (10, 15, 5).
    const Vector3 foot(position.x, centre.y, position.z);
    engine->DrawLine(position, foot, kAltitudeMarkerColor, kAltitudeMarkerColor);
    const std::array<Vector3, 3>& corners = FootCorners();
    for (size_t k = 0; k < corners.size(); ++k)
    {
        // The remainder closes the triangle: the edges run 0-1, 1-2 and 2-0.
        engine->DrawLine(foot + corners[k], foot + corners[(k + 1) % corners.size()], kAltitudeMarkerColor,
                         kAltitudeMarkerColor);
    }
}

BaseCarcass* BattleMode::GetHighlighted()
{
    // The static cast holds because HighlightUnderAlt assigns nothing but a BaseCarcass to this
    // reference. Keep it that way, or change the cast with it.
    return static_cast<BaseCarcass*>(m_highlighted.Get());
}

void BattleMode::HandleInput(float realStep, PassBits* bits)
{
    Input* input = Root::GetInput();
    if (input == nullptr)
        return;
    if (*bits & kPassGUI)
        ModeInput::GuiPass();
    if (*bits & kPassGame)
    {
        GameInterface* face = Root::GetGameInterface();
        GameWindow2* screen = face != nullptr ? TopBattleScreen(*face) : nullptr;
        // Read before the test for the expanded log, so that the same key can also close the log
        // while it holds back the rest of the world's input.
        if (screen != nullptr && ModeInput::WasKeyReleased(Platform::DIK_L))
            screen->ToggleLog();
        // The open message history takes the world's keys and buttons; the GUI still gets them.
        if (!MessageLog::IsLogExpanded() && !HandleWorld(realStep, *input, bits))
            return;
    }
    if (*bits & kPassGUI)
    {
        // HandleWorld may have left the game's key group enabled; the actions below belong to the
        // GUI's group, so it is switched before they are asked.
        ModeInput::EnableGroups(kKeyGroupGUI);
        if (TestAndClearAction(String("Quit")))
            AskLeaveLevel();
        if (TestAndClearAction(String("InGameMenu")))
        {
            if (GameInterface* face = Root::GetGameInterface())
                OpenBattleWindow(*face, GW_INGAMEMENU);
        }
        if (GUIApplication* gui = Root::GetGUIApplication())
        {
            gui->ProcessKeyboard();
            gui->ProcessMouse();
        }
    }
    *bits &= ~(kPassGUI | kPassGame);
}

// Returning true lets HandleInput go on to its GUI part. Returning false ends the tick there, with
// the bits as this method left them.
bool BattleMode::HandleWorld(float realStep, Input& input, PassBits* bits)
{
    GameInterface* face = Root::GetGameInterface();
    if (face == nullptr)
        return true;
    InterfaceModeStack& modes = *GetStack();
    ShipSelection& selection = face->GetSelection();
    HoverTracker& hover = face->GetHover();
    ModeInput::EnableGroups(kKeyGroupGame);

    // A drag that began in the GUI takes over before any world gesture is looked at. The test of
    // the top kind keeps a second drag mode from being pushed over the first.
    if (const GUIApplication* gui = Root::GetGUIApplication();
        gui != nullptr && gui->IsDragging() && modes.GetTopKind() != kModeGuiDrag)
    {
        modes.Push(kModeGuiDrag);
        *bits &= ~kPassAll;
        return false;
    }

    const MouseState& mouse = input.GetMouseState();
    const MouseControl* mouseControl = Root::GetMouseControl();
    const float wheel = mouseControl != nullptr ? mouseControl->GetScrollAmount() : 0.0f;
    // The wheel wins over the two-button zoom: in a tick with wheel movement the buttons are
    // neither used for zooming nor cleared.
    if (wheel != 0.0f)
    {
        face->ZoomCamera(wheel);
    }
    else if (ModeInput::IsButtonDown(ModeInput::kLeftButton) &&
             ModeInput::IsButtonDown(ModeInput::kRightButton))
    {
        // Only the direction of the movement counts, not its size: a dy of -7 zooms by 3 and a dy
        // of 4 by -3. Both buttons are then cleared, or the same hold would also start a selection
        // box or a camera turn below.
        face->ZoomCamera(Sign(-mouse.dy) * kButtonDragZoom);
        input.ClearMouseButton(ModeInput::kLeftButton);
        input.ClearMouseButton(ModeInput::kRightButton);
    }

    // Update reads this flag later. While the expanded log keeps HandleWorld from running, the
    // flag holds its last value.
    m_markers = ModeInput::IsKeyDown(Platform::DIK_CAPITAL) ? 1 : 0;
    const bool alt = ModeInput::IsAltDown();
    const bool ctrl = ModeInput::IsCtrlDown();
    const bool shift = ModeInput::IsShiftDown();
    // Called without Alt as well, since that call is what takes the highlight away again.
    HighlightUnderAlt(*face, alt);
    if (ctrl && !selection.IsEmpty())
        hover.SetWantedCursor(HoverTracker::kAttackCursor);
    // HandleKeys leaves A alone while Ctrl is down, so this does not also start the attack mode.
    if (ctrl && input.GetKeyState(Platform::DIK_A) == kKeyWentDown)
        face->SelectAllFlights();
    if (shift)
        hover.SetWantedCursor(kShiftCursor);
    // The left button is offered to Alt, then to Ctrl, then to the plain selection box, and each
    // taker clears it. Alt and Ctrl together therefore open the camera box.
    if (alt && ModeInput::IsButtonDown(ModeInput::kLeftButton))
    {
        modes.Push(kModeCameraBox);
        input.ClearMouseButton(ModeInput::kLeftButton);
    }
    // The strategic map comes with its issue; its key is taken so that it does not wait.
    TestAndClearAction(String("ToggleMinimap"));
    // A key bound to both clears the selection first and opens the menu only when none is left.
    if (TestAndClearAction(String("ClearSelection")) && !selection.IsEmpty())
    {
        face->ClearSelection();
        TestAndClearAction(String("InGameMenu"));
    }
    // The action is taken before the selection is tested, so it is used up even when nothing is
    // selected. Taking MoveCameraUp with it keeps a key bound to both from stopping the flights
    // and moving the camera at once.
    if (TestAndClearAction(String("StopSelection")) && !selection.IsEmpty())
    {
        selection.StopFlights(1);
        TestAndClearAction(String("MoveCameraUp"));
    }
    if (ctrl && ModeInput::IsButtonDown(ModeInput::kLeftButton) && !selection.IsEmpty())
    {
        modes.Push(kModeAttackBox);
        input.ClearMouseButton(ModeInput::kLeftButton);
    }
    // Shift is left out because Shift with a right drag belongs to the move-height mode further
    // down.
    if (!shift && ModeInput::IsButtonDown(ModeInput::kRightButton) && ModeInput::HasMouseDragged())
    {
        modes.Push(kModeCameraRotate);
        input.ClearMouseButton(ModeInput::kRightButton);
    }
    // A press that reaches this point was claimed by neither Alt nor Ctrl with a selection. With
    // Ctrl down and nothing selected, it still opens the selection box.
    if (ModeInput::IsButtonDown(ModeInput::kLeftButton))
    {
        modes.Push(kModeSelectBox);
        input.ClearMouseButton(ModeInput::kLeftButton);
    }
    if (input.GetDoubleClick(ModeInput::kLeftButton))
    {
        if (BaseCarcass* object = ModeInput::PickUnderCursor())
        {
            face->SelectObject(object);
            const Game* game = Root::GetGame();
            const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
            const UserProfile* profile = profiles != nullptr ? profiles->GetCurrent() : nullptr;
            // The camera jumps to the object only when a profile exists and does not ask to keep
            // its camera type; the selection itself happens either way.
            if (profile != nullptr && !profile->GetSaveSelectionCameraType())
                face->FocusCameraOn(object, true);
        }
        input.ClearMouseButton(ModeInput::kLeftButton);
    }
    // Runs after the modifiers have asked for their cursors, so the tracker sees this tick's
    // wishes.
    hover.Update(realStep);
    // Letting go of both buttons in one tick is the end of a two-button gesture and must not give
    // an order.
    if (ModeInput::WasButtonReleased(ModeInput::kRightButton) &&
        !ModeInput::WasButtonReleased(ModeInput::kLeftButton) && !selection.IsEmpty())
    {
        modes.Push(kModeContextOrder);
        input.ClearMouseButton(ModeInput::kRightButton);
    }
    if (shift && ModeInput::IsButtonDown(ModeInput::kRightButton) && ModeInput::HasMouseDragged() &&
        !selection.IsEmpty())
    {
        modes.Push(kModeMoveHeightDrag);
        input.ClearMouseButton(ModeInput::kRightButton);
    }
    // The arrow keys set the camera speeds in HandleKeys, and the controller's update applies and
    // then zeroes them. In the other order they would act a tick late.
    HandleKeys(input, *face);
    face->GetCameraModes().Update();
    return true;
}

void BattleMode::HighlightUnderAlt(GameInterface& face, bool alt)
{
    if (!alt)
    {
        ReleaseHighlight();
        return;
    }
    face.GetHover().SetWantedCursor(kAltCursor);
    // Nothing is picked while the camera is in map mode, which also drops a highlight made before
    // it.
    BaseCarcass* picked =
        face.GetCameraModes().GetMode() != kCameraMap ? ModeInput::PickUnderCursor() : nullptr;
    if (picked == nullptr)
    {
        ReleaseHighlight();
        return;
    }
    // The object already highlighted is left alone, so its label focus is not taken away and given
    // back on each tick.
    if (picked == GetHighlighted())
        return;
    // The old object must lose its label focus before the reference changes, for afterwards
    // nothing here could reach it.
    ReleaseHighlight();
    m_highlighted.Assign(picked);
    picked->SetHoverLabelFocus(true);
}

void BattleMode::ReleaseHighlight()
{
    // A dead object is only let go of.
    if (BaseCarcass* held = GetHighlighted())
        held->SetHoverLabelFocus(false);
    m_highlighted.Release();
}

void BattleMode::Deactivate()
{
    ReleaseHighlight();
}

void BattleMode::HandleKeys(Input& input, GameInterface& face)
{
    Game* game = Root::GetGame();
    if (game == nullptr)
        return;
    CameraModeController& cameras = face.GetCameraModes();
    ShipSelection& selection = face.GetSelection();
    InterfaceModeStack& modes = *GetStack();
    const bool ctrl = ModeInput::IsCtrlDown();
    const bool shift = ModeInput::IsShiftDown();
    const bool cheats = game->m_cheats != 0;

    if (cheats && ModeInput::WasKeyReleased(Platform::DIK_T))
        FireTestShot(*game);
    if (cheats && ModeInput::WasKeyReleased(Platform::DIK_Y))
    {
        // The cast gives null both for no target and for a target that is no carcass, and then
        // nothing is destroyed.
        if (auto* target = dynamic_cast<BaseCarcass*>(cameras.GetFirstTarget()))
            target->Destroy();
    }
    // The strategic map reads as hidden until it comes, so the focus always blends.
    if (TestAndClearAction(String("ToggleFocus")))
        cameras.ToggleFocus(kBattleCameraBlend);
    if (TestAndClearAction(String("SwitchCamera")))
        cameras.NextMode(kBattleCameraBlend);
    const struct
    {
        const char* action;
        int32_t mode;
    } cameraKeys[] = {
        {"SelectFreeCamera", kCameraFree},
        {"SelectAsimuthCamera", kCameraFollow},
        {"SelectChaseCamera", kCameraChase},
        {"SelectTargetCamera", kCameraView},
    };
    // Each row is tested, so with several of these actions in one tick the last one in the table
    // decides the mode.
    for (const auto& key : cameraKeys)
    {
        if (TestAndClearAction(String(key.action)))
            cameras.SetCameraMode(key.mode, kBattleCameraBlend, false, Quaternion::kIdentity);
    }
    if (TestAndClearAction(String("ToggleQuestLog")))
        OpenBattleWindow(face, GW_QUESTLOG);

    float horizontal = 0.0f;
    float vertical = 0.0f;
    const struct
    {
        int32_t code;
        float* speed;
        float value;
    } arrows[] = {
        {Platform::DIK_LEFT, &horizontal, -kArrowKeySpeed},
        {Platform::DIK_UP, &vertical, -kArrowKeySpeed},
        {Platform::DIK_RIGHT, &horizontal, kArrowKeySpeed},
        {Platform::DIK_DOWN, &vertical, kArrowKeySpeed},
    };
    bool arrowDown = false;
    // Later rows overwrite earlier ones: Left and Right held together give a horizontal speed of
    // 5, and Up and Down a vertical speed of 5.
    for (const auto& arrow : arrows)
    {
        if (!ModeInput::IsKeyDown(arrow.code))
            continue;
        *arrow.speed = arrow.value;
        input.ClearKey(arrow.code);
        arrowDown = true;
    }
    // Without an arrow key the controller's speeds are left as they are, not set to zero.
    if (arrowDown)
        cameras.SetSpeeds(horizontal, vertical);

    if (TestAndClearAction(String("ShowHelp")))
        OpenBattleWindow(face, GW_HELPSCREEN);
    if (ModeInput::IsKeyDown(Platform::DIK_A) && !ctrl)
        modes.PopToOrPush(kModeAttack);
    if (ModeInput::IsKeyDown(Platform::DIK_D))
    {
        GamePlayer* player = FindGamePlayer();
        selection.ComeToHangar(player != nullptr ? player->GetMothership() : nullptr);
    }
    if (ModeInput::IsKeyDown(Platform::DIK_R))
        modes.PopToOrPush(kModeMissileAttack);
    if (ModeInput::IsKeyDown(Platform::DIK_E))
        modes.PopToOrPush(kModeEscort);
    // Z alone recalls as soon as the key is down; with Ctrl the same key launches, on its release,
    // further down.
    if (ModeInput::IsKeyDown(Platform::DIK_Z) && !ctrl)
    {
        if (GamePlayer* player = FindGamePlayer())
            player->RecallAllShips();
    }
    if (ModeInput::WasKeyReleased(Platform::DIK_B) && game->m_tutorial == 0)
        OpenBattleWindow(face, GW_BASEWINDOW2);
    if (ModeInput::IsKeyDown(Platform::DIK_M))
        modes.PopToOrPush(kModeMove);
    if (ModeInput::IsKeyDown(Platform::DIK_C))
        selection.StopFlights(0);
    // A battle screen without its pilot panel or flight bar (between levels) skips only that row.
    if (GameWindow2* screen = TopBattleScreen(face))
    {
        PilotPanel* pilots = screen->InterfaceQuery15()->GetPilotPanel();
        if (pilots != nullptr && ModeInput::WasKeyReleased(Platform::DIK_X))
            pilots->ShowSpecialButtons(!pilots->IsShowingSpecial());
        if (FlightBar* bar = screen->GetFlightBar())
        {
            if (ModeInput::WasKeyReleased(Platform::DIK_COMMA))
                bar->SetAllExpanded(true);
            if (ModeInput::WasKeyReleased(Platform::DIK_PERIOD))
                bar->SetAllExpanded(false);
        }
    }
    // Read once, so both brackets work from the same value. At 3 only the left bracket acts,
    // giving 2; at 0 only the right one, giving 1; a speed outside 0 to 3 is not changed by
    // either.
    const int32_t speed = game->GetTimeSpeed();
    if (ModeInput::WasKeyReleased(Platform::DIK_LBRACKET) && speed >= 1 && speed <= kMaxBattleTimeSpeed)
        game->SetTimeSpeed(speed - 1);
    if (ModeInput::WasKeyReleased(Platform::DIK_RBRACKET) && speed >= 0 && speed < kMaxBattleTimeSpeed)
        game->SetTimeSpeed(speed + 1);
    if (CameraManager* cameraManager = Root::Find<CameraManager>())
    {
        if (ModeInput::IsKeyDown(Platform::DIK_NUMPADMINUS) || ModeInput::IsKeyDown(Platform::DIK_MINUS))
            cameraManager->SetZoomInput(kKeyZoomStep);
        if (ModeInput::IsKeyDown(Platform::DIK_NUMPADPLUS) || ModeInput::IsKeyDown(Platform::DIK_EQUALS))
            cameraManager->SetZoomInput(-kKeyZoomStep);
    }
    // With Ctrl only the launch is asked; otherwise the digits and the grave accent pick flights
    // by the pilot panel's numbers.
    if (ctrl)
    {
        if (ModeInput::WasKeyReleased(Platform::DIK_Z))
        {
            if (GamePlayer* player = FindGamePlayer())
                player->LaunchAllShips();
        }
    }
    else
    {
        for (int32_t digit = 1; digit <= 9; ++digit)
        {
            // Relies on the key codes of 1 to 9 being consecutive: digit 3 asks for DIK_1 + 2,
            // which is DIK_3. Shift is passed on to the selection.
            if (input.GetKeyState(Platform::DIK_1 + digit - 1) == kKeyWentDown)
                face.SelectFlightByNumber(digit, shift);
        }
        // The grave accent stands for flight number 0. With Shift it is kept for the debug console
        // below.
        if (!shift && ModeInput::WasKeyReleased(Platform::DIK_GRAVE))
            face.SelectFlightByNumber(0, false);
    }
    const MainINI* ini = Root::Find<MainINI>();
    if (shift && ModeInput::WasKeyReleased(Platform::DIK_GRAVE) && ini != nullptr && ini->m_debugMode != 0)
    {
        if (GUIApplication* gui = Root::GetGUIApplication())
            gui->ToggleConsole(false);
    }
    if (cheats && ModeInput::WasKeyReleased(Platform::DIK_I))
        ToggleInvulnerabilitySwitch();
}

bool BattleMode::Update()
{
    if (m_markers == 0)
        return true;
    // The strategic map comes with its issue; until then it reads as hidden.
    GameInterface* face = Root::GetGameInterface();
    const Game* game = Root::GetGame();
    const MovieManager* movies = game != nullptr ? game->GetMovieManager() : nullptr;
    // A movie manager is found only through a game, so past this test the game pointer is set as
    // well. No markers are drawn over a playing movie.
    if (face == nullptr || movies == nullptr || movies->IsPlaying())
        return true;
    DrawAltitudeMarkers(*face, *game);
    return true;
}
