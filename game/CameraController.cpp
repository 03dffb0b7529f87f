/*
 * Keeps a camera's position and orientation under several styles of control and copies them to a
 * scene object when they have moved. Inputs store a pose, an angle or a pending rotation and mark
 * the controller changed; the getters and ApplyToCamera then run Update if IsChanged says so. The
 * Update overrides work out the pose first and then call their parent's Update, the base one
 * clearing m_changed and setting m_moved. The order matters: the chase controller sets angles, the
 * asimuth one turns them into a position, and the target one aims from there.
 */
#include "game/CameraController.h"

#include "core/MathUtil.h"
#include "engine/Engine3D.h"
#include "engine/SceneObject.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
// acos, with 0 for a value outside -1..1 (a rounding past a pole).
float AcosOrZero(float value)
{
    return std::fabs(value) > 1.0f ? 0.0f : std::acos(value);
}

// The heading of a direction about +Y in [0, 2pi).
float Heading(const Vector3& direction)
{
    // Measured from +Z towards +X: +X gives pi/2, while -X gives -pi/2, which becomes 3pi/2.
    const float heading = std::atan2(direction.x, direction.z);
    return heading < 0.0f ? heading + kTwoPi : heading;
}

// The horizontal unit direction of a heading: +Z turned about +Y.
Vector3 HorizontalDirection(const Vector3& direction)
{
    // Only x and z count and the result has length 1, so a steep view moves the camera as far as a
    // level one.
    Vector3 along = Vector3::kAxisZ;
    Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(direction.x, direction.z)).Rotate(along);
    return along;
}
} // namespace

// --- CameraController ---

void CameraController::Level()
{
    // Only the forward axis is carried over, so any roll about it is lost.
    SetOrientation(QuaternionFromDirection(GetOrientation().GetAxisZ()));
}

void CameraController::SetPosition(const Vector3& position)
{
    m_position = position;
    MarkChanged();
}

void CameraController::SetOrientation(const Quaternion& orientation)
{
    m_orientation = orientation;
    MarkChanged();
}

bool CameraController::RunPath(float step)
{
    return m_path && m_path->Run(step, *this);
}

bool CameraController::Update()
{
    // The pose is now current, so getters stop recomputing; m_moved stays set until ApplyToCamera
    // has copied the pose.
    m_changed = false;
    m_moved = true;
    return true;
}

const Vector3& CameraController::GetPosition()
{
    if (IsChanged())
        Update();
    return m_position;
}

const Quaternion& CameraController::GetOrientation()
{
    if (IsChanged())
        Update();
    return m_orientation;
}

void CameraController::ApplyToCamera(SceneObject& camera, bool force)
{
    // These are the flags the base Update would set, so the stored pose is copied even if nothing
    // changed.
    if (force)
    {
        m_changed = false;
        m_moved = true;
    }
    if (IsChanged())
        Update();
    if (!m_moved)
        return;
    camera.SetPosition(m_position);
    camera.SetRotation(m_orientation);
    m_moved = false;
}

// Reuses the current path if it is already a T; otherwise, or when renew is set, a new T replaces
// and destroys it. References returned earlier dangle after that.
template <class T> T& CameraController::GetPathOf(bool renew)
{
    T* path = dynamic_cast<T*>(m_path.get());
    if (renew || !path)
    {
        auto fresh = std::make_unique<T>();
        path = fresh.get();
        m_path = std::move(fresh);
    }
    return *path;
}

// The template's body is in this source file, so other source files can link only against the
// types instantiated here.
template FreeKeyTrack& CameraController::GetPathOf<FreeKeyTrack>(bool);
template MapKeyTrack& CameraController::GetPathOf<MapKeyTrack>(bool);
template TargetKeyTrack& CameraController::GetPathOf<TargetKeyTrack>(bool);
template AsimuthKeyTrack& CameraController::GetPathOf<AsimuthKeyTrack>(bool);

bool CameraController::FreeTurn(float value)
{
    SetOrientation(GetOrientation() * Quaternion::FromAxisAngle(Vector3::kAxisY, value));
    return true;
}

bool CameraController::FreeTilt(float value)
{
    const Quaternion orientation = GetOrientation();
    SetOrientation(orientation * Quaternion::FromAxisAngle(orientation.GetAxisX().GetNormalized(), value));
    return true;
}

bool CameraController::FreeMove(float value)
{
    // Uses the heading alone, so moving while looking down keeps the height.
    SetPosition(m_position + HorizontalDirection(GetOrientation().GetAxisZ()) * value);
    return true;
}

bool CameraController::FreeStrafe(float value)
{
    SetPosition(m_position + HorizontalDirection(GetOrientation().GetAxisX()) * value);
    return true;
}

bool CameraController::FreeZoom(float value)
{
    // A positive value backs away from what the camera looks at; a negative one moves in.
    SetPosition(m_position - GetOrientation().GetAxisZ() * value);
    return true;
}

// --- MapCameraController ---

void MapCameraController::SetOrientation(const Quaternion& orientation)
{
    // The quaternion is not kept: Update rebuilds it from these two angles, so roll is dropped. A
    // level view has pitch 0; straight down, forward.y is -1 and the pitch is pi - pi/2 = pi/2.
    const Vector3 forward = orientation.GetAxisZ();
    m_azimuth.SetValue(Heading(forward));
    m_pitch.SetValue(AcosOrZero(forward.y) - kHalfPi);
    MarkChanged();
}

bool MapCameraController::Turn(float value)
{
    m_azimuth.Add(value);
    MarkChanged();
    return true;
}

bool MapCameraController::Tilt(float value)
{
    m_pitch.Add(value);
    MarkChanged();
    return true;
}

bool MapCameraController::Zoom(float value)
{
    // FreeZoom will change the height by exactly -drop, so the result can be tested before moving.
    const float drop = value * GetOrientation().GetAxisZ().y;
    const float height = m_position.y - drop;
    // A level view has no drop and cannot leave the height bounds; letting it through here also
    // avoids dividing by zero below.
    if (drop == 0.0f || (height >= m_boundsMin.y && height <= m_boundsMax.y))
        return FreeZoom(value);
    // Shorten the zoom so that the height ends exactly at the nearer bound.
    const float bound = height < m_boundsMin.y ? m_boundsMin.y : m_boundsMax.y;
    // With height 100, lower bound 20, forward.y -0.5 and value -200, drop is 100 and the height
    // would be 0. The factor is (20 - 100) / -100 = 0.8, so the zoom becomes -160 and ends at
    // height 20.
    return FreeZoom(value * ((bound - m_position.y) / -drop));
}

bool MapCameraController::Update()
{
    m_orientation = Quaternion::FromAxisAngle(Vector3::kAxisX, m_pitch.GetValue()) *
                    Quaternion::FromAxisAngle(Vector3::kAxisY, m_azimuth.GetValue());
    // Clamping here rather than in the setters means a position from any source is brought into
    // the box before a getter returns it.
    m_position = {std::clamp(m_position.x, m_boundsMin.x, m_boundsMax.x),
                  std::clamp(m_position.y, m_boundsMin.y, m_boundsMax.y),
                  std::clamp(m_position.z, m_boundsMin.z, m_boundsMax.z)};
    return FreeCameraController::Update();
}

void MapCameraController::SetPitchLimits(float a, float b)
{
    // The stored pitch is positive looking down, the opposite of the arguments. Negating reverses
    // their order, hence the swap: -0.2 and 1.0 become -1.0 to 0.2.
    m_pitch.SetRange(-b, -a);
    MarkChanged();
}

void MapCameraController::SetAzimuthLimits(float a, float b)
{
    m_azimuth.SetWrap(false);
    m_azimuth.SetRange(kTwoPi - a, kTwoPi - b);
    MarkChanged();
}

void MapCameraController::SetBounds(const Vector3& a, const Vector3& b)
{
    // Any two opposite corners will do. Sorting each axis matters because std::clamp requires its
    // lower bound not to exceed the upper.
    m_boundsMin = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    m_boundsMax = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    MarkChanged();
}

// --- TargetCameraController ---

TargetCameraController::TargetCameraController(std::unique_ptr<CameraTarget> target)
    : m_target(std::move(target))
{
}

bool TargetCameraController::IsChanged() const
{
    // A target that has gone out of date forces an Update without any input, which is how the
    // camera follows it.
    return m_changed || m_target->IsOutOfDate();
}

bool TargetCameraController::Turn(float value)
{
    m_pendingTurn = value;
    MarkChanged();
    return true;
}

bool TargetCameraController::Tilt(float value)
{
    // This is the angle of the view direction from +Y as of the last Update. A tilt that would
    // pass a limit is refused whole, not shortened.
    const float zenith = AcosOrZero(m_orientation.GetAxisZ().y) + value;
    if (zenith > m_upperZenith || zenith < m_lowerZenith)
        return false;
    m_pendingTilt = value;
    MarkChanged();
    return true;
}

bool TargetCameraController::Zoom(float value)
{
    // Brings the position and aim up to date before the gap is measured, since the zoom runs along
    // the view axis.
    Update();
    const float gap = (m_position - m_target->GetPosition()).Length() - m_target->GetRadius();
    // The gap runs to the surface of the target's sphere. With a gap of 30, a zoom of -50 is cut
    // to -30 and stops at the surface.
    return FreeZoom(gap < -value ? -gap : value);
}

bool TargetCameraController::Update()
{
    AimAtTarget();
    return FreeCameraController::Update();
}

void TargetCameraController::SetZenithLimits(float a, float b)
{
    // Tilt measures the view direction, which is opposite to the camera's offset from the target,
    // so an angle z of the offset reads as pi - z and the two limits change places.
    m_lowerZenith = kPi - b;
    m_upperZenith = kPi - a;
}

float TargetCameraController::GetMinimumDistance() const
{
    const Engine3D* engine = Root::Find<Engine3D>();
    // Without an engine or a positive field of view there is no minimum; the negated test also
    // catches NaN.
    if (!engine || !(engine->GetHalfFovY() > 0.0f))
        return 0.0f;
    // A radius of 10 with a half angle of pi/4 gives 10 / 1 * 1.5 = 15.
    return m_target->GetRadius() / std::tan(engine->GetHalfFovY()) * 1.5f;
}

void TargetCameraController::FaceTarget(const Vector3& targetPosition)
{
    m_orientation = QuaternionFromDirection(targetPosition - m_position);
}

void TargetCameraController::AimAtTarget()
{
    const Vector3 target = m_target->GetPosition();
    // Facing the target first gives the tilt below a current sideways axis to turn about.
    FaceTarget(target);
    if (m_pendingTilt != 0.0f || m_pendingTurn != 0.0f)
    {
        Vector3 offset = m_position - target;
        Quaternion turn;
        if (m_pendingTilt != 0.0f)
        {
            turn = turn * Quaternion::FromAxisAngle(m_orientation.GetAxisX(), m_pendingTilt);
            // Cleared once used, or the same tilt would be applied again at the next Update.
            m_pendingTilt = 0.0f;
        }
        if (m_pendingTurn != 0.0f)
        {
            turn = turn * Quaternion::FromAxisAngle(Vector3::kAxisY, m_pendingTurn);
            m_pendingTurn = 0.0f;
        }
        // Rotating the offset carries the camera round the target at an unchanged distance, so it
        // must be aimed again afterwards.
        turn.Rotate(offset);
        m_position = target + offset;
        FaceTarget(target);
    }
    // The camera is pushed back along its own view axis, which keeps the aim valid.
    const float minimum = GetMinimumDistance();
    if ((m_position - target).Length() < minimum)
        m_position = target - m_orientation.GetAxisZ() * minimum;
}

// --- AsimuthCameraController ---

AsimuthCameraController::AsimuthCameraController(std::unique_ptr<CameraTarget> target)
    : TargetCameraController(std::move(target))
{
}

bool AsimuthCameraController::Turn(float value)
{
    m_azimuth.Add(value);
    MarkChanged();
    return true;
}

bool AsimuthCameraController::Tilt(float value)
{
    m_zenith.Add(-value);
    MarkChanged();
    return true;
}

bool AsimuthCameraController::Zoom(float value)
{
    const float minimum = GetMinimumDistance();
    // Tests the real distance, which AimAtTarget may have raised above m_distance. With a minimum
    // of 15, a distance of 20 and a zoom of -8, 12 is too close and 15 is stored.
    if ((m_position - m_target->GetPosition()).Length() + value < minimum)
        m_distance.SetValue(minimum);
    else
        m_distance.Add(value);
    MarkChanged();
    return true;
}

bool AsimuthCameraController::Update()
{
    // The position is rebuilt from the target, two angles and a distance, so one given to
    // SetPosition does not last past this.
    Vector3 offset(0.0f, 0.0f, m_distance.GetValue());
    Quaternion::FromAzimuthElevation(m_azimuth.GetValue(), m_zenith.GetValue()).Rotate(offset);
    m_position = m_target->GetPosition() + offset;
    return TargetCameraController::Update();
}

void AsimuthCameraController::SetAzimuth(float azimuth)
{
    m_azimuth.SetValue(azimuth);
    MarkChanged();
}

void AsimuthCameraController::SetZenith(float zenith)
{
    m_zenith.SetValue(zenith);
    MarkChanged();
}

void AsimuthCameraController::SetDistance(float distance)
{
    m_distance.SetValue(distance);
    MarkChanged();
}

bool AsimuthCameraController::SetDistanceLimits(float lower, float upper)
{
    // The lower limit is applied even when the call returns false; the upper one then keeps its
    // former value.
    m_distance.SetMin(lower);
    MarkChanged();
    if (upper <= lower)
        return false;
    m_distance.SetMax(upper);
    return true;
}

void AsimuthCameraController::SetZenithRange(float upper, float lower)
{
    m_zenith.SetMax(upper);
    m_zenith.SetMin(lower);
    MarkChanged();
}

// --- ChaseCameraController ---

ChaseCameraController::ChaseCameraController(std::unique_ptr<CameraTarget> target, float azimuthOffset,
                                             float zenithOffset, float followFactor)
    : AsimuthCameraController(std::move(target)), m_azimuthOffset(azimuthOffset),
      m_zenithOffset(zenithOffset), m_followFactor(followFactor)
{
}

void ChaseCameraController::SetOffsets(float azimuthOffset, float zenithOffset)
{
    m_azimuthOffset = azimuthOffset;
    m_zenithOffset = zenithOffset;
    MarkChanged();
}

bool ChaseCameraController::Update()
{
    Quaternion rotation;
    // If the target gives no orientation, the angles stay as they are and the camera only follows
    // its position.
    if (m_target->GetOrientation(rotation))
    {
        const Vector3 forward = rotation.GetAxisZ();
        float azimuth = Heading(forward) + m_azimuthOffset;
        m_azimuth.Wrap(azimuth);
        // Takes the short way round. From 6.1 to 0.2 the difference is -5.9, which becomes about
        // 0.38; a follow factor of 0.5 then adds 0.19 instead of swinging back through the circle.
        float turn = azimuth - m_azimuth.GetValue();
        if (turn > kPi)
            turn -= kTwoPi;
        else if (turn < -kPi)
            turn += kTwoPi;
        float zenith = AcosOrZero(forward.y);
        // Looking from the front, the zenith is measured from the other side.
        if (m_azimuthOffset > kHalfPi && m_azimuthOffset < 3.0f * kHalfPi)
            zenith = kPi - zenith;
        // Limited before easing, so the camera heads for a zenith it can reach.
        zenith = std::clamp(zenith - m_zenithOffset, m_zenith.GetMin(), m_zenith.GetMax());
        if (m_snap)
        {
            // A snap takes the goal at once, and only for one Update; later ones ease towards it.
            m_azimuth.SetValue(azimuth);
            m_zenith.SetValue(zenith);
            m_snap = false;
        }
        else
        {
            // Closes a fixed share of the remaining gap per Update: at 0.25, a gap of 0.8 shrinks
            // by 0.2, then by 0.15.
            m_zenith.SetValue(m_zenith.GetValue() + (zenith - m_zenith.GetValue()) * m_followFactor);
            m_azimuth.SetValue(m_azimuth.GetValue() + turn * m_followFactor);
        }
        MarkChanged();
    }
    return AsimuthCameraController::Update();
}
