/*
 * Keeps the battle camera's mode and the objects it looks at, and builds the matching camera
 * controller whenever either changes. Target and mode changes lead to SetCameraMode, which drops
 * dead targets, falls back to the free camera when none is left, fixes the focus distance and has
 * MakeController attach the new controller. Update must run once a tick: it turns the mouse at the
 * screen's edges into speeds, applies them, zeroes them and notices a lost target. A peek sets the
 * current controller aside and gives it back later. Loading takes two steps, Load and then
 * RestoreAfterLoad.
 */
#include "interface/CameraModeController.h"

#include "core/GameObject.h"
#include "core/IndexedList.h"
#include "core/MathUtil.h"
#include "core/Stream.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "game/CameraManager.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Movie.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "ships/hulls/BaseCarcass.h"

#include <algorithm>
#include <cmath>

// The map mode has no row, so GetCameraModeName answers it with an empty caption.
const CameraModeRecord CameraModeTable[6] = {
    {kCameraNone, ""},
    {kCameraFree, "#UI_CameraFree"},
    {kCameraFollow, "#UI_CameraFollow"},
    {kCameraChase, "#UI_CameraChase"},
    {kCameraToEnemy, "#UI_CameraToEnemy"},
    {kCameraView, "#UI_CameraView"},
};

namespace
{
// About 20 degrees, in radians.
constexpr float kChaseZenith = 0.34906587f;
constexpr float kChaseFollowFactor = 0.5f;
constexpr float kRemoveBlend = 0.001f;
constexpr float kLostTargetBlend = 0.8f;
constexpr int32_t kBackspace = 0x0E;
constexpr int32_t kScrollLeft = 2;
constexpr int32_t kScrollRight = 3;
constexpr int32_t kScrollUp = 0;
constexpr int32_t kScrollDown = 1;
constexpr int32_t kNormalCursor = -1;
// A target is saved as its object's 32-bit id.
constexpr int64_t kTargetIdBytes = 4;

// The modes in which the target list does not steer the camera; the others need at least one live
// target.
bool HasNoTargets(int32_t mode)
{
    return mode == kCameraNone || mode == kCameraFree || mode == kCameraMap;
}

// The rotation of the camera the interface works with; the identity without one.
Quaternion CameraRotation()
{
    const CameraManager* cameras = Root::Find<CameraManager>();
    const Camera* camera = cameras != nullptr ? cameras->GetCamera() : nullptr;
    return camera != nullptr ? camera->GetWorldRotation() : Quaternion::kIdentity;
}

int32_t Trunc(float value)
{
    return static_cast<int32_t>(std::trunc(value));
}

void SetScrollCursor(int32_t cell)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    if (MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr)
        cursor->SetScrollCursor(cell);
}

// The live objects of the list, in order, the dead and empty entries removed on the way.
void TakeLiveTargets(GameObjectRefList& targets, IndexedList<GameObject>& live)
{
    // The dead entries are erased from the controller's own list, not just skipped, so the
    // caller's list shrinks.
    std::erase_if(targets, [](const std::unique_ptr<GameObjectRef>& ref) { return ref->Get() == nullptr; });
    for (const std::unique_ptr<GameObjectRef>& ref : targets)
        live.Append(ref->Get());
}
} // namespace

const char* GetCameraModeName(int32_t mode)
{
    for (const CameraModeRecord& record : CameraModeTable)
        if (record.mode == mode)
            return record.caption;
    return "";
}

float DirectionAzimuth(const Vector3& direction)
{
    // Measured from +Z towards +X and brought into 0 to two pi: (0, 0, 1) gives 0, (1, 0, 0) gives
    // half pi, and (-1, 0, 0) gives -half pi, which becomes one and a half pi.
    const float azimuth = std::atan2(direction.x, direction.z);
    return azimuth < 0.0f ? azimuth + kTwoPi : azimuth;
}

float DirectionElevation(const Vector3& direction)
{
    // The angle is measured from straight up: 0 looks up, half pi is level and pi looks down. The
    // direction must have unit length.
    return std::fabs(direction.y) > 1.0f ? 0.0f : std::acos(direction.y);
}

CameraModeController::~CameraModeController()
{
    // Also hands back a controller still set aside by a peek.
    ClearTargets();
}

void CameraModeController::HideMap()
{
    // The strategic map's own hiding joins with the map; what it does to the modes is this.
    LeaveMapMode();
}

void CameraModeController::ReadFocusBounds()
{
    if (m_boundsRead)
        return;
    // Set before the settings are looked up, so a first call without them fixes the defaults of 2
    // and 250 for good.
    m_boundsRead = true;
    const MainINI* ini = Root::Find<MainINI>();
    m_minFocus = ini != nullptr ? ini->m_minCameraFocus : 2.0f;
    m_maxFocus = ini != nullptr ? ini->m_maxCameraFocus : 250.0f;
    // The clamp in SetCameraMode needs the smaller bound first; bounds given as 250 and 2 become 2
    // and 250.
    if (m_maxFocus <= m_minFocus)
        std::swap(m_minFocus, m_maxFocus);
}

void CameraModeController::SetCameraMode(int32_t mode, float blend, bool hasRotation,
                                         const Quaternion& rotation)
{
    // The map is entered through EnterMapMode alone; asking for it here changes nothing.
    if (mode == kCameraMap)
        return;
    if (m_mode == kCameraMap)
    {
        // Coming from the map the view cuts to the new camera, whatever blend was asked for.
        blend = 0.0f;
        HideMap();
    }
    CameraManager* cameras = Root::Find<CameraManager>();
    if (mode == kCameraNone)
    {
        if (cameras != nullptr)
            cameras->AttachController(nullptr, 0.0f);
        m_mode = kCameraNone;
        m_targets.clear();
        return;
    }
    IndexedList<GameObject> live;
    if (mode != kCameraFree)
    {
        TakeLiveTargets(m_targets, live);
        // This fallback is why callers may ask for a target mode without checking the targets
        // first.
        if (live.GetCount() == 0)
            mode = kCameraFree;
    }
    ReadFocusBounds();
    // Taken while the old controller is still attached, so that a new orbit starts as far from its
    // target as the camera is now. Zero means there is no target to measure, and the last distance
    // stays. With the default bounds 300 becomes 250 and 1 becomes 2.
    if (const float distance = GetTargetDistance(); distance != 0.0f)
        m_focusDistance = distance;
    m_focusDistance = std::min(std::max(m_focusDistance, m_minFocus), m_maxFocus);
    if (cameras != nullptr)
        MakeController(mode, live, blend, hasRotation, rotation);
    // Stored only after MakeController, which reads the old mode to decide how the free camera
    // starts.
    m_mode = mode;
    if (GameInterface* face = Root::Find<GameInterface>())
        face->ShowCameraMode(&m_mode);
}

void CameraModeController::MakeController(int32_t mode, const IndexedList<GameObject>& live, float blend,
                                          bool hasRotation, const Quaternion& rotation)
{
    // The caller has checked that the manager exists, and passes a filled list for the modes that
    // look at targets.
    CameraManager& cameras = *Root::Find<CameraManager>();
    Vector3 position;
    if (!cameras.GetCameraPosition(position))
        position = Vector3::kZero;
    const Quaternion turn = hasRotation ? rotation : CameraRotation();
    std::unique_ptr<CameraController> controller;
    switch (mode)
    {
    case kCameraFree:
        // Coming from a mode without targets, or with a rotation given, the free camera simply
        // keeps the position and the turn.
        if (HasNoTargets(m_mode) || hasRotation)
            controller = CameraManager::CreateMapController(position, turn);
        else
        {
            // Leaving a target mode, the free camera goes on looking where the last one looked.
            Vector3 aim{0.0f, 0.0f, 1.0f};
            // The aim is a point, not a direction. Without a target it is set one unit ahead of
            // the camera along the current controller's view.
            if (CameraTarget* target = cameras.GetCameraTarget())
                aim = target->GetPosition();
            else if (CameraController* current = cameras.GetController())
                aim = position + current->GetOrientation().GetAxisZ();
            controller = CameraManager::CreateMapControllerLookingAt(position, aim);
        }
        cameras.AttachController(std::move(controller), blend);
        return;
    case kCameraFollow:
    {
        // The orbit wants to know where the camera stands as seen from the target, which is
        // opposite to where it looks. A level view along +Z has azimuth 0 and elevation half pi,
        // so the camera stands at azimuth pi, level with the target; a view straight down has
        // elevation pi, so the zenith is 0 and it stands above.
        const Vector3 forward = turn.GetAxisZ();
        auto orbit = CameraManager::CreateAsimuthController(
            CameraManager::CreateGroupTarget(live), DirectionAzimuth(forward) + kPi,
            kPi - DirectionElevation(forward), m_focusDistance);
        // The plain pointer is taken before the move, because the unique pointer is empty once the
        // manager owns the orbit.
        AsimuthCameraController* placed = orbit.get();
        cameras.AttachController(std::move(orbit), blend);
        // The bounds as main.ini has them: a maximum not above the minimum stays as it was.
        const MainINI* ini = Root::Find<MainINI>();
        if (placed != nullptr && ini != nullptr)
            placed->SetDistanceLimits(ini->m_minCameraFocus, ini->m_maxCameraFocus);
        return;
    }
    case kCameraChase:
        cameras.AttachController(CameraManager::CreateChaseController(CameraManager::CreateGroupTarget(live),
                                                                      kPi, kChaseZenith, kChaseFollowFactor),
                                 blend);
        return;
    // The camera stays at its present position and turns to the targets from there.
    case kCameraView:
        cameras.AttachController(
            CameraManager::CreateTargetController(CameraManager::CreateGroupTarget(live), position), blend);
        return;
    default:
        cameras.AttachController(nullptr, 0.0f);
        return;
    }
}

void CameraModeController::ToggleFocus(float blend)
{
    // With no live target the follow mode asked for here becomes the free camera in SetCameraMode.
    SetCameraMode(HasNoTargets(m_mode) ? kCameraFollow : kCameraFree, blend, false, Quaternion::kIdentity);
}

void CameraModeController::NextMode(float blend)
{
    if (HasNoTargets(m_mode) || m_targets.empty())
        return;
    // The round is follow, chase, view and follow again; a mode outside it is asked for anew.
    int32_t next = m_mode;
    if (m_mode == kCameraFollow)
        next = kCameraChase;
    else if (m_mode == kCameraChase)
        next = kCameraView;
    else if (m_mode == kCameraView)
        next = kCameraFollow;
    SetCameraMode(next, blend, false, Quaternion::kIdentity);
}

void CameraModeController::EnterMapMode()
{
    // The controller and the targets are not touched, only the mode and the note of the one
    // before.
    m_modeBeforeMap = m_mode;
    m_mode = kCameraMap;
}

void CameraModeController::SwitchForNewTargets(float blend, bool hasRotation, const Quaternion& rotation)
{
    // New targets keep the target mode the player has chosen; only a mode without targets changes,
    // to follow.
    SetCameraMode(HasNoTargets(m_mode) ? kCameraFollow : m_mode, blend, hasRotation, rotation);
}

void CameraModeController::SetTarget(GameObject* object, float blend, bool hasRotation,
                                     const Quaternion& rotation)
{
    // A null object leaves the present targets and camera as they were.
    if (object == nullptr)
        return;
    m_targets.clear();
    AppendRef(m_targets, object);
    SwitchForNewTargets(blend, hasRotation, rotation);
}

void CameraModeController::SetTargets(const IndexedList<GameObject>& objects, float blend, bool hasRotation,
                                      const Quaternion& rotation)
{
    // Tested before the old list is cleared, so an empty list does not cost the camera its
    // targets.
    if (objects.GetCount() == 0)
        return;
    m_targets.clear();
    for (auto it = objects.Begin(); it != objects.End(); ++it)
        AppendRef(m_targets, *it);
    SwitchForNewTargets(blend, hasRotation, rotation);
}

bool CameraModeController::RemoveTarget(GameObject* object)
{
    // A hull leaving play calls this when it is already dead: it is looked for before the dead
    // entries go, or it would never be found.
    const auto found = std::find_if(m_targets.begin(), m_targets.end(),
                                    [object](const std::unique_ptr<GameObjectRef>& ref)
                                    { return object != nullptr && ref->Peek() == object; });
    if (found == m_targets.end())
    {
        PurgeTargets();
        return false;
    }
    m_targets.erase(found);
    PurgeTargets();
    int32_t mode = m_mode;
    if (m_targets.empty() && !HasNoTargets(mode))
        mode = kCameraFree;
    // The mode is set again even when it stays the same, because the attached controller was built
    // around a group that still holds the removed object. In map mode the call returns at once and
    // only the list changes.
    SetCameraMode(mode, kRemoveBlend, false, Quaternion::kIdentity);
    return true;
}

void CameraModeController::ClearTargets()
{
    // The mode is left as it is; a target mode finds out about the empty list the next time
    // SetCameraMode runs.
    m_targets.clear();
    if (m_peeking)
    {
        if (CameraManager* cameras = Root::Find<CameraManager>())
            cameras->AttachController(std::move(m_savedController), 0.0f);
        // Matters when there is no camera manager: the controller was not moved away then and has
        // to be dropped here.
        m_savedController.reset();
        m_peeking = 0;
    }
}

void CameraModeController::PurgeTargets()
{
    // Goes from the back, so that an erase shifts only entries already seen. The decrement in the
    // test lets the unsigned index reach 0 and stop: a size of 3 visits 2, 1, 0.
    for (size_t i = m_targets.size(); i-- > 0;)
        if (m_targets[i]->Get() == nullptr)
            m_targets.erase(m_targets.begin() + static_cast<std::ptrdiff_t>(i));
}

int32_t CameraModeController::IndexOfTarget(GameObject* object)
{
    if (object == nullptr)
        return -1;
    for (GameObjectRefIterator it(m_targets, 0); it.IsValid(); ++it)
        if (it.GetObject() == object)
            return it.GetIndex();
    return -1;
}

GameObject* CameraModeController::GetFirstTarget()
{
    for (GameObjectRefIterator it(m_targets, 0); it.IsValid(); ++it)
        if (GameObject* object = it.GetObject())
            return object;
    return nullptr;
}

float CameraModeController::GetTargetDistance() const
{
    const CameraManager* cameras = Root::Find<CameraManager>();
    CameraTarget* target = cameras != nullptr ? cameras->GetCameraTarget() : nullptr;
    Vector3 position;
    // Zero is the answer for "nothing to measure", and SetCameraMode reads it that way.
    if (target == nullptr || !cameras->GetCameraPosition(position))
        return 0.0f;
    return (target->GetPosition() - position).Length();
}

void CameraModeController::SetFollowAngles(float azimuth, float elevation, float distance)
{
    const CameraManager* cameras = Root::Find<CameraManager>();
    if (cameras == nullptr || cameras->GetCameraTarget() == nullptr)
        return;
    CameraController* controller = cameras->GetController();
    // Only the orbiting camera has these angles, and the type test is what makes the cast below
    // valid.
    if (controller->GetType() != CameraController::kAsimuth)
        return;
    auto* orbit = static_cast<AsimuthCameraController*>(controller);
    orbit->SetAzimuth(azimuth);
    orbit->SetZenith(elevation);
    orbit->SetDistance(distance);
}

void CameraModeController::PeekAt(const IndexedList<GameObject>& objects, float blend)
{
    CameraManager* cameras = Root::Find<CameraManager>();
    if (cameras == nullptr)
        return;
    Vector3 position;
    if (!cameras->GetCameraPosition(position))
        position = Vector3::kZero;
    auto look = CameraManager::CreateTargetController(CameraManager::CreateGroupTarget(objects), position);
    // The controller is taken out before the new one goes in, so it survives the peek and comes
    // back with its own state. Mode and targets stay untouched throughout.
    m_savedController = cameras->DetachController();
    cameras->AttachController(std::move(look), blend);
    m_peeking = 1;
}

void CameraModeController::EndPeek(float blend, bool mapShown)
{
    // The strategic map takes the controller while it is shown; it comes with the map.
    static_cast<void>(mapShown);
    // The saved controller goes back as it was, with no new one built from the mode.
    if (CameraManager* cameras = Root::Find<CameraManager>())
        cameras->AttachController(std::move(m_savedController), blend);
    m_savedController.reset();
    m_peeking = 0;
}

void CameraModeController::Update()
{
    // The chase and view cameras do not steer at the edges. The map does so even when the
    // interface reports no mouse scrolling.
    if (m_mode != kCameraChase && m_mode != kCameraView)
    {
        const GameInterface* face = Root::Find<GameInterface>();
        if ((face != nullptr && face->IsMouseScrolling()) || m_mode == kCameraMap)
            SteerAtEdges();
    }
    // Must come after the edges have had their say and before the speeds are zeroed below.
    ApplySpeeds();
    if (!HasNoTargets(m_mode))
    {
        const CameraManager* cameras = Root::Find<CameraManager>();
        CameraTarget* target = cameras != nullptr ? cameras->GetCameraTarget() : nullptr;
        if (target != nullptr)
        {
            // Reading the position first drops the points whose objects left the scene.
            target->GetPosition();
            if (!target->IsValid())
                SetCameraMode(kCameraFree, kLostTargetBlend, false, Quaternion::kIdentity);
        }
    }
    // A speed lasts one tick. Whoever wants to go on turning sets it again, otherwise the camera
    // would keep moving after the key is let go.
    m_horizontalSpeed = 0.0f;
    m_verticalSpeed = 0.0f;

    const MainINI* ini = Root::Find<MainINI>();
    const Input* input = Root::Find<Input>();
    // With the setting on, releasing Backspace kills the objects in focus. The emptied references
    // stay in the list until the next purge or mode change drops them.
    if (ini == nullptr || ini->m_useBackToDeleteFocus == 0 || input == nullptr ||
        input->GetKeyState(kBackspace) != kKeyWentUp)
        return;
    for (const std::unique_ptr<GameObjectRef>& ref : m_targets)
    {
        if (GameObject* object = ref->Get())
            object->Kill();
        ref->Release();
    }
}

void CameraModeController::SteerAtEdges()
{
    const Input* input = Root::Find<Input>();
    const Engine3D* engine = Root::Find<Engine3D>();
    if (input == nullptr || engine == nullptr)
        return;
    const float x = input->GetMouseState().x;
    const float y = input->GetMouseState().y;
    const auto w = static_cast<float>(engine->GetScreenWidth());
    const auto h = static_cast<float>(engine->GetScreenHeight());
    const float speed = m_mode == kCameraMap ? 2.0f : 1.0f;
    // The last pixel counts as the edge: at a width of 1024 that is x from 1023 on.
    const bool atEdge = x <= 0.0f || x >= w - 1.0f || y <= 0.0f || y >= h - 1.0f;
    const Vector3 forward = CameraRotation().GetAxisZ();
    const float azimuth = DirectionAzimuth(forward);
    const float elevation = DirectionElevation(forward);
    // The starting angles are noted only when the mouse arrives at an edge. Sliding along the
    // border to another side keeps them, and the stops with them.
    if (atEdge && !m_atEdge)
    {
        m_startAzimuth = azimuth;
        m_startElevation = elevation;
        m_horizontalStop = 0;
        m_verticalStop = 0;
        m_atEdge = 1;
    }
    // One edge turn stops once the angle has come back round to where it began; only the map
    // keeps turning.
    const auto turn = [this, speed](float sign, int32_t& stop, float& value, float angle, float start)
    {
        if (!stop)
        {
            value = sign * speed;
            // The angles are compared in whole tenths of a radian: with sign 1 and a start of 1.0,
            // an angle of 1.15 gives Trunc(10.5) = 10, equal to Trunc(10.0), and sets the stop.
            // The speed still goes out on that tick.
            stop = Trunc((angle - sign * 0.1f) * 10.0f) == Trunc(start * 10.0f) ? 1 : 0;
        }
        else if (m_mode == kCameraMap)
            value = sign * speed;
    };
    // The sides are tested before top and bottom, so a corner turns the camera sideways only.
    if (x <= 0.0f)
    {
        SetScrollCursor(kScrollLeft);
        turn(-1.0f, m_horizontalStop, m_horizontalSpeed, azimuth, m_startAzimuth);
    }
    else if (x >= w - 1.0f)
    {
        SetScrollCursor(kScrollRight);
        turn(1.0f, m_horizontalStop, m_horizontalSpeed, azimuth, m_startAzimuth);
    }
    else if (y <= 0.0f)
    {
        SetScrollCursor(kScrollUp);
        turn(-1.0f, m_verticalStop, m_verticalSpeed, elevation, m_startElevation);
    }
    else if (y >= h - 1.0f)
    {
        SetScrollCursor(kScrollDown);
        turn(1.0f, m_verticalStop, m_verticalSpeed, elevation, m_startElevation);
    }
    else
        SetScrollCursor(kNormalCursor);
    // Leaving the border arms the next edge turn, which then notes new starting angles.
    if (x > 0.0f && x < w - 1.0f && y > 0.0f && y < h - 1.0f)
        m_atEdge = 0;
}

void CameraModeController::ApplySpeeds()
{
    // These modes pass the speeds to the camera manager; follow mode sends them through the
    // interface's own rotation instead. In the remaining modes they have no effect.
    if (m_mode == kCameraFree || m_mode == kCameraView || m_mode == kCameraMap)
    {
        CameraManager* cameras = Root::Find<CameraManager>();
        if (cameras == nullptr)
            return;
        if (m_horizontalSpeed != 0.0f)
            cameras->SetTurnInput(m_horizontalSpeed);
        if (m_verticalSpeed != 0.0f)
            cameras->SetTiltInput(-m_verticalSpeed);
    }
    else if (m_mode == kCameraFollow && (m_horizontalSpeed != 0.0f || m_verticalSpeed != 0.0f))
    {
        if (GameInterface* face = Root::Find<GameInterface>())
            face->RotateCamera(-m_horizontalSpeed, -m_verticalSpeed);
    }
}

void CameraModeController::PlayDeathCamera(GameObject* object)
{
    const Game* game = Root::Find<Game>();
    const MovieManager* movies = game != nullptr ? game->GetMovieManager() : nullptr;
    Movie* movie = movies != nullptr ? movies->GetSpecialMovie() : nullptr;
    CameraManager* cameras = Root::Find<CameraManager>();
    auto* carcass = dynamic_cast<BaseCarcass*>(object);
    // A special movie without a key has no orbit to start from.
    if (carcass == nullptr || movie == nullptr || movie->m_orbitKeys.GetCount() == 0 || cameras == nullptr)
        return;
    // The orbit is built around the position the carcass has now, not around the carcass, so it
    // goes on when the object is gone.
    auto orbit =
        MovieManager::BuildOrbitCamera(*movie, std::make_unique<FixedCameraTarget>(carcass->GetPosition()));
    cameras->AttachController(std::move(orbit), 0.0f);
    // The path starts on the attached controller, so the attach has to come first.
    cameras->StartPath(movie->m_startBlend);
}

bool CameraModeController::Save(StreamOut& out)
{
    // The map mode must not be what is stored: SetCameraMode ignores it, so RestoreAfterLoad could
    // do nothing with it.
    if (m_mode == kCameraMap)
        HideMap();
    const CameraManager* cameras = Root::Find<CameraManager>();
    // During a peek the real camera is the one set aside, and that one is saved.
    CameraController* controller =
        m_peeking ? m_savedController.get() : (cameras != nullptr ? cameras->GetController() : nullptr);
    if (controller == nullptr)
        return false;
    const Vector3 position = controller->GetPosition();
    const Quaternion rotation = controller->GetOrientation();
    // Position, four rotation values, mode, target count and targets: Load reads them in this
    // order, so both must change together.
    bool written = out.WriteVector3(position);
    // The write stands before the flag in the test, so after a failure the remaining values are
    // still attempted and the result stays false.
    for (const float value : {rotation.x, rotation.y, rotation.z, rotation.w})
        written = out.WriteFloat(value) && written;
    written = out.WriteInt32(m_mode) && written;
    written = out.WriteInt32(static_cast<int32_t>(m_targets.size())) && written;
    for (const std::unique_ptr<GameObjectRef>& ref : m_targets)
        written = ref->Save(out) && written;
    return written;
}

bool CameraModeController::Load(StreamIn& in)
{
    if (m_mode == kCameraMap)
        HideMap();
    CameraManager* cameras = Root::Find<CameraManager>();
    // A peek is ended first, or its saved controller could later replace the loaded camera.
    if (m_peeking)
    {
        if (cameras != nullptr)
            cameras->AttachController(std::move(m_savedController), 0.0f);
        m_savedController.reset();
        m_peeking = 0;
    }
    if (cameras == nullptr || cameras->GetCamera() == nullptr)
        return false;
    Vector3 position;
    Quaternion rotation;
    // A short read leaves here before the loaded camera is attached and before the targets are
    // cleared.
    if (!in.ReadVector3(position) || !in.ReadFloat(rotation.x) || !in.ReadFloat(rotation.y) ||
        !in.ReadFloat(rotation.z) || !in.ReadFloat(rotation.w))
        return false;
    // A plain camera holds the saved view until RestoreAfterLoad builds the real mode.
    cameras->AttachController(CameraManager::CreateFreeController(position, rotation), 0.0f);
    m_loadedPosition = position;
    int32_t mode = 0;
    int32_t count = 0;
    // The count is checked against what the stream can still hold: with 20 bytes left at most 5
    // targets are accepted, so a damaged count cannot start a huge loop.
    bool loaded =
        in.ReadInt32(mode) && in.ReadInt32(count) && count >= 0 && count <= in.BytesLeft() / kTargetIdBytes;
    m_targets.clear();
    for (int32_t i = 0; loaded && i < count; ++i)
        loaded = AppendRef(m_targets, nullptr).Load(in);
    m_mode = kCameraFree;
    m_modeBeforeMap = kCameraNone;
    // The saved mode only waits here. After a failed read kCameraNone waits instead, and
    // RestoreAfterLoad then detaches the camera and clears the targets.
    m_pendingMode = loaded ? mode : kCameraNone;
    return loaded;
}

bool CameraModeController::RestoreAfterLoad()
{
    CameraManager* cameras = Root::Find<CameraManager>();
    CameraController* controller = cameras != nullptr ? cameras->GetController() : nullptr;
    if (controller == nullptr)
        return true;
    // The loaded rotation is handed over explicitly, so the free camera keeps it and the orbit
    // takes its angles from it.
    SetCameraMode(m_pendingMode, 0.0f, true, controller->GetOrientation());
    controller = cameras->GetController();
    CameraTarget* target = cameras->GetCameraTarget();
    // The free controller from Load gave SetCameraMode no target distance to measure, so the
    // orbit's distance is worked out here from the saved position.
    if (controller != nullptr && target != nullptr && controller->GetType() == CameraController::kAsimuth)
        static_cast<AsimuthCameraController*>(controller)
            ->SetDistance((target->GetPosition() - m_loadedPosition).Length());
    return true;
}
