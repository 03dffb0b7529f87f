/*
 * Runs a small state machine that decides, tick by tick, where the scene camera's pose comes from.
 * Inputs gather between ticks, pass through the inertia axes in Update and reach the controller as
 * motions; the controller then writes its pose to the camera. Attaching a controller or starting a
 * path can put a blend in front, which remembers the state to enter when it ends. A camera and a
 * controller must both be present at the next Update, or the state falls back to none. Changes of
 * control clear the axes, so old momentum doesn't leak into the new mode.
 */
#include "game/CameraManager.h"

#include "ships/hulls/BaseCarcass.h"

#include "core/Console.h"
#include "core/MathUtil.h"
#include "engine/Camera.h"
#include "game/MainINI.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bounds of the decay factor. Staying below 1 makes an axis without input die out; staying above 0
// keeps it from stopping dead in one tick.
constexpr float kMinInertia = 0.1f;
constexpr float kMaxInertia = 0.9f;
constexpr float kReverseFactor = 0.3f;

// The console variables of the inertia, each with the axes it sets.
struct InertiaVariable
{
    const char* name;
    CameraManager::Axis first;
    CameraManager::Axis last;
};

// The order must match kInertiaCallbacks, because registration pairs the two arrays by index and
// each callback reads its own row here. A row covers the axes from first to last inclusive, so
// they must be neighbours in the Axis enum.
constexpr InertiaVariable kInertiaVariables[] = {
    {"ui_inertion_rotation", CameraManager::kTurn, CameraManager::kTilt},
    {"ui_inertion_move", CameraManager::kMove, CameraManager::kStrafe},
    {"ui_inertion_movetofocus", CameraManager::kZoom, CameraManager::kZoom},
};

// Hands the written value to the manager, or without one clamps it and stores it back.
template <size_t Index> int SetInertiaVariable(Console&, IndexedList<ConsoleArg>& args)
{
    ConsoleArg* value = args.GetItem(0);
    if (!value)
        return 1;
    const InertiaVariable& variable = kInertiaVariables[Index];
    // The callback is a plain function without an object, so it looks the manager up at each
    // write.
    if (CameraManager* manager = Root::Find<CameraManager>())
        manager->TakeInertiaVariable(variable.first, variable.last, *value);
    else
        value->SetFloat(std::clamp(value->GetFloat(), kMinInertia, kMaxInertia));
    return 1;
}

// A new controller of the kind placed at the position with the orientation.
template <class Controller>
std::unique_ptr<Controller> MakePlaced(const Vector3& position, const Quaternion& orientation)
{
    auto controller = std::make_unique<Controller>();
    controller->SetPosition(position);
    controller->SetOrientation(orientation);
    return controller;
}

constexpr ConsoleCallback kInertiaCallbacks[] = {SetInertiaVariable<0>, SetInertiaVariable<1>,
                                                 SetInertiaVariable<2>};
} // namespace

// Works per call, not per unit of time: with a decay of 0.85 and a dead band of 0.01, a value of 1
// takes 29 calls without input to reach zero. Without the dead band it would go on shrinking and
// keep moving the camera by tiny amounts.
void CameraInertia::Update(float input)
{
    if (input == 0.0f)
    {
        if (value == 0.0f)
            return;
        value *= decay;
        if (value >= deadLow && value <= deadHigh)
            value = 0.0f;
        return;
    }
    // A zero value counts as running forwards.
    if ((value < 0.0f) != (input < 0.0f))
        value *= reverse;
    // With a reverse factor of 0.3, a value of 4 and an input of -1 give 4 * 0.3 - 1 = 0.2, so a
    // turn-round takes hold quickly instead of first working off the whole momentum.
    value = std::clamp(value + input, rangeMin, rangeMax);
}

void CameraInertia::SetRange(float a, float b)
{
    rangeMin = std::min(a, b);
    rangeMax = std::max(a, b);
}

void CameraInertia::SetDeadBand(float a, float b)
{
    deadLow = std::min(a, b);
    deadHigh = std::max(a, b);
}

CameraManager::CameraManager()
{
    for (CameraInertia& axis : m_axes)
    {
        axis.decay = 0.85f;
        axis.reverse = kReverseFactor;
        axis.SetDeadBand(-0.01f, 0.01f);
    }
    // Without settings the limit is 10. Only turn and tilt get one; the other three axes keep the
    // practically unlimited default range.
    const MainINI* settings = Root::Find<MainINI>();
    SetMaxRotation(settings ? settings->m_cameraInertionMaxRotation : 10.0f);
}

CameraManager::~CameraManager()
{
    Console* console = Root::Find<Console>();
    if (!m_variablesRegistered || !console)
        return;
    for (const InertiaVariable& variable : kInertiaVariables)
        console->Unregister(variable.name);
}

void CameraManager::RegisterConsoleVariables()
{
    Console* console = Root::GetConsole();
    if (!console)
        return;
    for (size_t i = 0; i < std::size(kInertiaVariables); ++i)
    {
        ConsoleArgList args;
        args.Add(kConsoleFloat, "0.5..0.99", 1);
        // The flag spans just this call, so a 0 arriving during registration counts as "no stored
        // value", while a 0 written later is an ordinary value and is clamped to 0.1.
        m_registering = true;
        console->RegisterVariable(kInertiaVariables[i].name, kInertiaCallbacks[i], args, 1);
        m_registering = false;
    }
    m_variablesRegistered = true;
}

float CameraManager::SetInertia(Axis first, Axis last, float decay)
{
    decay = std::clamp(decay, kMinInertia, kMaxInertia);
    for (int32_t axis = first; axis <= last; ++axis)
    {
        m_axes[axis].decay = decay;
        m_axes[axis].reverse = kReverseFactor;
    }
    return decay;
}

void CameraManager::TakeInertiaVariable(Axis first, Axis last, ConsoleArg& value)
{
    // A variable without a stored value reads 0 when it is registered; it takes the axes' decay
    // rather than cutting the inertia to the least.
    if (m_registering && value.GetFloat() == 0.0f)
    {
        // The first axis speaks for the pair, since SetInertia gives both the same decay.
        value.SetFloat(m_axes[first].decay);
        return;
    }
    // Writing the result back keeps the variable equal to the decay in use: 1.5 becomes 0.9.
    value.SetFloat(SetInertia(first, last, value.GetFloat()));
}

void CameraManager::SetCamera(Camera* camera)
{
    m_camera = camera;
    if (m_controller)
        m_controller->MarkChanged();
}

void CameraManager::SetMaxRotation(float maxRotation)
{
    // A value already outside a narrowed range is not cut here; the clamp comes with the next
    // non-zero input.
    m_axes[kTurn].SetRange(-maxRotation, maxRotation);
    m_axes[kTilt].SetRange(-maxRotation, maxRotation);
}

void CameraManager::ResetAxes()
{
    for (CameraInertia& axis : m_axes)
        axis.value = 0.0f;
    m_inputs.fill(0.0f);
    m_inputPending = false;
}

bool CameraManager::AttachController(std::unique_ptr<CameraController> controller, float blend)
{
    if (blend != 0.0f)
    {
        // Must run before the controller is replaced: without a camera, the blend starts from the
        // old controller's pose.
        BeginBlend(blend);
        m_stateAfterBlend = kInertia;
    }
    m_controller = std::move(controller);
    ResetAxes();
    if (!m_controller)
    {
        // Installing null also cancels the blend begun above.
        m_state = kNone;
        return false;
    }
    m_state = blend == 0.0f ? kInertia : kBlend;
    m_controller->MarkChanged();
    if (blend != kBlendByDistance)
        return false;
    // Replaces the -1 stored by BeginBlend, which would end the blend on its first update. A
    // distance of 100 at speed 50 gives 2 seconds.
    m_blendDuration = (m_controller->GetPosition() - m_blendStartPosition).Length() / kBlendSpeed;
    return true;
}

std::unique_ptr<CameraController> CameraManager::DetachController()
{
    if (m_state == kPath)
    {
        if (m_controller)
            m_controller->StopPath();
        m_state = kInertia;
    }
    if (m_state == kBlend)
        m_state = m_stateAfterBlend;
    ResetAxes();
    m_state = kNone;
    // The move leaves the manager without a controller; the caller gets null if there was none.
    // The camera stays where it was.
    return std::move(m_controller);
}

bool CameraManager::StartPath(float blend)
{
    // The freeze is lifted even when the path then turns out not to be playable.
    m_frozen = false;
    if (!m_controller || !m_controller->HasPlayablePath())
        return false;
    if (blend == 0.0f)
        m_state = kPath;
    else
    {
        // Has to come before RunPath, which moves the controller: without a camera, the start pose
        // is read from the controller itself.
        BeginBlend(blend);
        m_stateAfterBlend = kPath;
    }
    // Puts the controller on the path's first keys.
    m_controller->RunPath(0.0f);
    return true;
}

bool CameraManager::GetCameraPosition(Vector3& out) const
{
    // May recompute the controller's pose, although this method is const.
    if (m_controller)
        out = m_controller->GetPosition();
    else if (m_camera)
        out = m_camera->GetWorldPosition();
    else
        return false;
    return true;
}

CameraTarget* CameraManager::GetCameraTarget() const
{
    // The cast also accepts the asimuth and chase controllers, which derive from the target one.
    // The controller keeps ownership, so the pointer must not outlive it.
    const auto* following = dynamic_cast<const TargetCameraController*>(m_controller.get());
    return following ? &following->GetTarget() : nullptr;
}

bool CameraManager::SetInput(Axis axis, float value)
{
    if (m_state != kInertia)
        return false;
    // A second input for the same axis within a tick replaces the first; they don't add up.
    m_inputs[axis] = value;
    m_inputPending = true;
    return true;
}

void CameraManager::Update(float step)
{
    // A frozen manager still runs its state with a zero step: blends stand still and motions are
    // zero, yet the axes go on decaying because their update takes no step.
    if (m_frozen)
        step = 0.0f;
    if (m_state == kNone)
        return;
    if (!m_camera || !m_controller)
    {
        ResetAxes();
        // Setting a camera later doesn't bring the state back; that takes a new AttachController
        // or StartPath.
        m_state = kNone;
        return;
    }
    switch (m_state)
    {
    case kInertia:
        ApplyInertia(step);
        break;
    case kBlend:
        UpdateBlend(step);
        break;
    case kPath:
        UpdatePath(step);
        break;
    default:
        break;
    }
}

void CameraManager::ApplyInertia(float step)
{
    for (int32_t axis = 0; axis < kAxisCount; ++axis)
        m_axes[axis].Update(m_inputs[axis]);
    // Inputs last one tick. An axis that isn't fed again before the next one reads 0 and starts to
    // decay.
    m_inputs.fill(0.0f);
    m_inputPending = false;
    CameraController& controller = *m_controller;
    // The axis value acts as a speed: 10 with a step of 0.05 moves by 0.5.
    const auto motion = [this, step](Axis axis) { return m_axes[axis].value * step; };
    if (m_axes[kTurn].value != 0.0f)
        controller.Turn(motion(kTurn));
    if (m_axes[kTilt].value != 0.0f)
        controller.Tilt(motion(kTilt));
    if (m_axes[kMove].value != 0.0f)
        controller.Move(motion(kMove));
    if (m_axes[kStrafe].value != 0.0f)
        controller.Strafe(motion(kStrafe));
    if (m_axes[kZoom].value != 0.0f)
        controller.Zoom(motion(kZoom));
    m_controller->ApplyToCamera(*m_camera, false);
}

void CameraManager::BeginBlend(float duration)
{
    m_blendDuration = duration;
    m_blendElapsed = 0.0f;
    m_state = kBlend;
    if (m_camera)
    {
        // The camera's pose is preferred because it is what the player sees, so a blend that
        // interrupts another one starts without a jump.
        m_blendStartPosition = m_camera->GetLocalTransform().position;
        m_blendStartRotation = m_camera->GetLocalTransform().rotation;
    }
    else if (m_controller)
    {
        m_blendStartPosition = m_controller->GetPosition();
        m_blendStartRotation = m_controller->GetOrientation();
    }
}

void CameraManager::UpdateBlend(float step)
{
    m_blendElapsed += step;
    // A duration of zero or less fails this test at once and goes straight to the final pose.
    if (m_blendElapsed < m_blendDuration)
    {
        // Eases out: fast at first, slow on arrival.
        const float t = std::sin(m_blendElapsed / m_blendDuration * kHalfPi);
        // The end pose is read anew each tick, so the blend homes in on a controller that is
        // itself following a moving target. Halfway through the time, t is already about 0.71.
        m_camera->SetPosition(Vector3::Lerp(t, m_blendStartPosition, m_controller->GetPosition()));
        m_camera->SetRotation(m_blendStartRotation.Slerp(m_controller->GetOrientation(), t));
        return;
    }
    ResetAxes();
    // Sets the exact end pose, since the last step usually overshoots the duration.
    m_camera->SetPosition(m_controller->GetPosition());
    m_camera->SetRotation(m_controller->GetOrientation());
    m_state = m_stateAfterBlend;
}

void CameraManager::UpdatePath(float step)
{
    if (!m_controller->HasPlayablePath())
        return;
    if (!m_controller->RunPath(step))
    {
        m_state = kInertia;
        ResetAxes();
    }
    // Also runs on the tick the path ends, so the controller's last pose still reaches the camera
    // before the player takes over.
    m_controller->ApplyToCamera(*m_camera, false);
}

std::unique_ptr<FreeCameraController> CameraManager::CreateFreeController(const Vector3& position,
                                                                          const Quaternion& orientation)
{
    return MakePlaced<FreeCameraController>(position, orientation);
}

std::unique_ptr<MapCameraController> CameraManager::CreateMapController(const Vector3& position,
                                                                        const Quaternion& orientation)
{
    return MakePlaced<MapCameraController>(position, orientation);
}

std::unique_ptr<MapCameraController> CameraManager::CreateMapControllerLookingAt(const Vector3& eye,
                                                                                 const Vector3& aim)
{
    return CreateMapController(eye, QuaternionFromDirection(aim - eye));
}

std::unique_ptr<TargetCameraController>
CameraManager::CreateTargetController(std::unique_ptr<CameraTarget> target, const Vector3& position)
{
    // A target controller dereferences its target without a check, so none is made without one.
    if (!target)
        return nullptr;
    auto controller = std::make_unique<TargetCameraController>(std::move(target));
    controller->SetPosition(position);
    return controller;
}

std::unique_ptr<AsimuthCameraController>
CameraManager::CreateAsimuthController(std::unique_ptr<CameraTarget> target, float azimuth, float zenith,
                                       float distance)
{
    if (!target)
        return nullptr;
    auto controller = std::make_unique<AsimuthCameraController>(std::move(target));
    // The orbit is set through its three values because SetPosition and SetOrientation do nothing
    // on this kind. Values outside a range are adjusted by it.
    controller->SetAzimuth(azimuth);
    controller->SetZenith(zenith);
    controller->SetDistance(distance);
    return controller;
}

std::unique_ptr<ChaseCameraController>
CameraManager::CreateChaseController(std::unique_ptr<CameraTarget> target, float azimuthOffset,
                                     float zenithOffset, float followFactor)
{
    if (!target)
        return nullptr;
    return std::make_unique<ChaseCameraController>(std::move(target), azimuthOffset, zenithOffset,
                                                   followFactor);
}

std::unique_ptr<CameraTarget> CameraManager::CreateObjectTarget(GameObject* object)
{
    // The cast yields null for a null object too, so one test covers both cases.
    auto* carcass = dynamic_cast<BaseCarcass*>(object);
    if (carcass == nullptr || carcass->GetMesh() == nullptr)
        return nullptr;
    return std::make_unique<SingleCameraTarget>(std::make_unique<ObjectTargetPoint>(*carcass));
}

std::unique_ptr<GroupCameraTarget> CameraManager::CreateGroupTarget(const IndexedList<GameObject>& objects)
{
    // The result is never null, but the group stays empty when no entry qualifies. Unlike
    // CreateObjectTarget, this also requires the hull to be active.
    auto group = std::make_unique<GroupCameraTarget>();
    for (int i = 0; i < objects.GetCount(); ++i)
    {
        auto* carcass = dynamic_cast<BaseCarcass*>(objects.GetItem(i));
        if (carcass != nullptr && carcass->IsActive() && carcass->GetMesh() != nullptr)
            group->Add(new ObjectTargetPoint(*carcass));
    }
    return group;
}
