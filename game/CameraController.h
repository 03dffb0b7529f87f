#pragma once
// Camera controllers compute the pose the game camera should have: free
// flight, the strategic-map view, a view on a target, an orbit around a target
// ("asimuth") and a chase view behind a target. The camera manager feeds them
// the player's five inertia axes (turn, tilt, move, strafe, zoom), plays their
// paths and copies their pose into the scene camera. Angles are in radians.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "effects/ValueRange.h"
#include "game/CameraTarget.h"
#include "game/KeyTrack.h"

#include <cstdint>
#include <memory>

class SceneObject;

class CameraController
{
public:
    // The controller types.
    enum Type : int32_t
    {
        kFree = 0,
        kMap = 1,
        kTarget = 2,
        kAsimuth = 3,
        kChase = 4,
    };

    CameraController() = default;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;
    virtual ~CameraController() = default;

    virtual int32_t GetType() const = 0;
    // Drops any roll, keeping the view direction.
    virtual void Level();
    virtual void SetPosition(const Vector3& position);
    virtual void SetOrientation(const Quaternion& orientation);
    // True when the pose must be recomputed.
    virtual bool IsChanged() const { return m_changed; }
    // Runs the path for the step; false without a path or when it does not play or has ended.
    virtual bool RunPath(float step);
    // The five inertia slots; each answers true when it acted.
    virtual bool Turn(float) { return false; }
    virtual bool Tilt(float) { return false; }
    virtual bool Move(float) { return false; }
    virtual bool Strafe(float) { return false; }
    virtual bool Zoom(float) { return false; }
    // Recomputes the pose; the base marks it recomputed and due for the camera.
    virtual bool Update();

    // The pose, recomputed first when changed.
    const Vector3& GetPosition();
    const Quaternion& GetOrientation();
    void MarkChanged() { m_changed = true; }
    // Recomputes when changed and moves the camera when the pose moved; force does both.
    void ApplyToCamera(SceneObject& camera, bool force);

    // Replaces the path (and deletes the old one).
    void SetPath(std::unique_ptr<KeyTrack> path) { m_path = std::move(path); }
    void DeletePath() { m_path.reset(); }
    KeyTrack* GetPathTrack() const { return m_path.get(); }
    // There is a path and it plays.
    bool HasPlayablePath() const { return m_path && m_path->IsPlaying(); }
    // Stops a playing path; false when there is none playing.
    bool StopPath() { return m_path && m_path->Stop(); }

protected:
    // The path of the kind T, a new one when asked to renew or when there is none of that kind.
    template <class T> T& GetPathOf(bool renew);

    // The free flight moves, shared by the kinds that move freely.
    bool FreeTurn(float value);
    bool FreeTilt(float value);
    bool FreeMove(float value);
    bool FreeStrafe(float value);
    bool FreeZoom(float value);

    Vector3 m_position;
    Quaternion m_orientation;
    std::unique_ptr<KeyTrack> m_path;
    bool m_changed = true;
    bool m_moved = true;
};

class FreeCameraController : public CameraController
{
public:
    int32_t GetType() const override { return kFree; }
    bool Turn(float value) override { return FreeTurn(value); }
    bool Tilt(float value) override { return FreeTilt(value); }
    bool Move(float value) override { return FreeMove(value); }
    bool Strafe(float value) override { return FreeStrafe(value); }
    bool Zoom(float value) override { return FreeZoom(value); }

    FreeKeyTrack& GetPath(bool renew) { return GetPathOf<FreeKeyTrack>(renew); }
};

// Looks down on the map from an azimuth and a pitch, inside a box of positions.
class MapCameraController : public FreeCameraController
{
public:
    static constexpr float kMaxPitch = 1.5533431f;

    int32_t GetType() const override { return kMap; }
    // Takes the azimuth and the pitch of the rotation's forward axis.
    void SetOrientation(const Quaternion& orientation) override;
    bool Turn(float value) override;
    bool Tilt(float value) override;
    // A zoom towards the height bounds stops exactly at them.
    bool Zoom(float value) override;
    bool Update() override;

    // The tilt of the view above the horizon (the stored pitch turns downwards).
    float GetPitch() const { return -m_pitch.GetValue(); }
    float GetAzimuth() const { return m_azimuth.GetValue(); }
    // The pitch range [-b, -a].
    void SetPitchLimits(float a, float b);
    // The azimuth range [2pi - a, 2pi - b], without wrapping; a = b locks the turn.
    void SetAzimuthLimits(float a, float b);
    // The box the position is kept in: the per-axis minimum and maximum of the corners.
    void SetBounds(const Vector3& a, const Vector3& b);
    float GetMaxTilt() const { return -m_pitch.GetMax(); }

    MapKeyTrack& GetPath(bool renew) { return GetPathOf<MapKeyTrack>(renew); }

private:
    ValueRange m_azimuth{0.0f, 6.2831855f, 0.0f, true};
    ValueRange m_pitch{-kMaxPitch, kMaxPitch, 0.0f, false};
    Vector3 m_boundsMin{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    Vector3 m_boundsMax{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
};

// Looks at a target it owns, turning and tilting around it.
class TargetCameraController : public FreeCameraController
{
public:
    explicit TargetCameraController(std::unique_ptr<CameraTarget> target);

    int32_t GetType() const override { return kTarget; }
    // Also changed whenever the target moved.
    bool IsChanged() const override;
    // Turns around the target by the value on the next update (the latest value counts).
    bool Turn(float value) override;
    // Tilts around the target on the next update; refused when the view would come within the
    // zenith limits of straight up or down.
    bool Tilt(float value) override;
    // Zooms, stopping at the target's surface.
    bool Zoom(float value) override;
    bool Update() override;

    // The zenith limits given as angles from straight down: lower pi - b, upper pi - a.
    virtual void SetZenithLimits(float a, float b);
    float GetLowerZenithLimit() const { return m_lowerZenith; }
    float GetUpperZenithLimit() const { return m_upperZenith; }

    CameraTarget& GetTarget() const { return *m_target; }
    const Vector3& GetTargetPosition() const { return m_target->GetPosition(); }

    TargetKeyTrack& GetPath(bool renew) { return GetPathOf<TargetKeyTrack>(renew); }

protected:
    // How close the camera may come: the target's radius filling the view, with a margin.
    // 0 until the engine has a field of view.
    float GetMinimumDistance() const;
    // Aims at the target, applies the pending angles and keeps the minimum distance.
    void AimAtTarget();
    // Turns the orientation towards the target without roll.
    void FaceTarget(const Vector3& targetPosition);

    std::unique_ptr<CameraTarget> m_target;
    float m_pendingTilt = 0.0f;
    float m_pendingTurn = 0.0f;
    float m_lowerZenith = 0.17453289f;
    float m_upperZenith = 2.9670599f;
};

// Orbits the target at an azimuth, a zenith angle (from straight above) and a distance.
class AsimuthCameraController : public TargetCameraController
{
public:
    static constexpr float kMinZenith = 0.08726647f;
    static constexpr float kMaxZenith = 3.0543263f;

    explicit AsimuthCameraController(std::unique_ptr<CameraTarget> target);

    int32_t GetType() const override { return kAsimuth; }
    // Places the camera on the orbit, then aims as the target controller does.
    bool Update() override;
    // The orbit computes its own pose; these do nothing.
    void SetPosition(const Vector3&) override {}
    void SetOrientation(const Quaternion&) override {}
    bool Turn(float value) override;
    bool Tilt(float value) override;
    bool Move(float) override { return false; }
    bool Strafe(float) override { return false; }
    bool Zoom(float value) override;

    // Through their ranges; each marks the controller changed.
    void SetAzimuth(float azimuth);
    void SetZenith(float zenith);
    void SetDistance(float distance);
    float GetAzimuth() const { return m_azimuth.GetValue(); }
    float GetZenith() const { return m_zenith.GetValue(); }
    float GetDistance() const { return m_distance.GetValue(); }
    // Sets the lower bound; false (upper unchanged) when the upper is not above it.
    bool SetDistanceLimits(float lower, float upper);
    // Sets the zenith range, upper bound first.
    void SetZenithRange(float upper, float lower);
    // The zenith range (the orbit's own limits).
    void SetZenithLimits(float a, float b) override { SetZenithRange(a, b); }

    AsimuthKeyTrack& GetPath(bool renew) { return GetPathOf<AsimuthKeyTrack>(renew); }

protected:
    ValueRange m_distance{0.01f, 3.4028235e38f, 10.0f, false};
    ValueRange m_azimuth{0.0f, 6.2831855f, 0.0f, true};
    ValueRange m_zenith{kMinZenith, kMaxZenith, kMinZenith, false};
};

// Follows behind the target at the offsets, closing a share of the angle on each update.
class ChaseCameraController : public AsimuthCameraController
{
public:
    ChaseCameraController(std::unique_ptr<CameraTarget> target, float azimuthOffset, float zenithOffset,
                          float followFactor);

    int32_t GetType() const override { return kChase; }
    // The player turns and tilts only with the user control flag.
    bool Turn(float value) override { return m_userControl && AsimuthCameraController::Turn(value); }
    bool Tilt(float value) override { return m_userControl && AsimuthCameraController::Tilt(value); }
    bool Update() override;

    void SetOffsets(float azimuthOffset, float zenithOffset);
    void SetUserControl(bool on) { m_userControl = on; }
    // The next update jumps to the aim instead of following.
    void Snap() { m_snap = true; }

private:
    float m_azimuthOffset = 3.1415927f;
    float m_zenithOffset = 0.34906587f;
    float m_followFactor = 0.5f;
    bool m_userControl = true;
    bool m_snap = true;
};
