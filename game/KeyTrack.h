#pragma once
// Camera paths: timed keys that drive one camera controller over a length of
// seconds, once, several times or endlessly. Key times are kept normalised to
// the length, so a longer track stretches the keys with it while each key
// keeps its time in seconds.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "effects/KeyframeCurve.h"

#include <cstdint>

class CameraController;

class KeyTrack
{
public:
    // The track kinds.
    enum Kind : int32_t
    {
        kFreeTrack = 0,
        kTargetTrack = 1,
        kAsimuthTrack = 2,
        kMapTrack = 3,
    };

    // Stopped, one second long, linear.
    explicit KeyTrack(int32_t controllerType);
    KeyTrack(const KeyTrack&) = delete;
    KeyTrack& operator=(const KeyTrack&) = delete;
    virtual ~KeyTrack() = default;

    virtual int32_t GetKind() const = 0;
    // Puts the controller where the curves are at the normalised time; true when a curve had keys.
    virtual bool Apply(CameraController& controller, float normalisedTime) const = 0;

    // Starts playing: the plays (0 for endless) and whether the keys wrap from last to first.
    void SetTiming(int32_t plays, bool loop);
    // Changes the length; keys keep their times in seconds. Lengths of 0 or less are ignored.
    void SetLength(float seconds);
    // Lengthens the track to the seconds when they exceed its length.
    void EnsureLength(float seconds);
    // Adds a key at the seconds, lengthening the track to reach them.
    void AddPosKey(const Vector3& position, float seconds);
    void AddOrientKey(const Quaternion& rotation, float seconds);

    bool IsPlaying() const { return m_time != kStopped; }
    // Stops playing; false when it was not playing.
    bool Stop();
    // Advances by the step and applies the track to the controller; false when the track does
    // not play, does not fit the controller, or has just ended (its last pose applied).
    bool Run(float step, CameraController& controller);
    // Advances by the step; false when the track does not play or its last play has ended.
    bool Advance(float step);

    int32_t GetControllerType() const { return m_controllerType; }
    int32_t GetInterpolation() const { return m_interpolation; }
    void SetInterpolation(int32_t kind) { m_interpolation = kind; }
    bool IsLooping() const { return m_loop; }
    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    float GetNormalisedTime() const { return m_normalisedTime; }
    int32_t GetPlays() const { return m_plays; }

    const VectorKeyframeCurve& GetPositionCurve() const { return m_position; }
    const QuaternionKeyframeCurve& GetOrientationCurve() const { return m_orientation; }

protected:
    static constexpr float kStopped = -1.0f;

    // Multiplies every key's normalised time by the factor.
    virtual void Rescale(float factor);
    // Applies the position and orientation curves through the controller's setters.
    bool ApplyPose(CameraController& controller, float normalisedTime, bool withOrientation) const;

    bool m_loop = false;
    int32_t m_controllerType;
    float m_normalisedTime = 1.0f;
    float m_length = 1.0f;
    float m_time = kStopped;
    int32_t m_plays = 0;
    int32_t m_interpolation = kCurveLinear;
    VectorKeyframeCurve m_position;
    QuaternionKeyframeCurve m_orientation;
};

class FreeKeyTrack : public KeyTrack
{
public:
    FreeKeyTrack();
    int32_t GetKind() const override { return kFreeTrack; }
    bool Apply(CameraController& controller, float normalisedTime) const override;
};

// The map controller turns the orientation keys into its azimuth and pitch.
class MapKeyTrack : public KeyTrack
{
public:
    MapKeyTrack();
    int32_t GetKind() const override { return kMapTrack; }
    bool Apply(CameraController& controller, float normalisedTime) const override;
};

// Positions only: the controller aims at its target itself.
class TargetKeyTrack : public KeyTrack
{
public:
    TargetKeyTrack();
    int32_t GetKind() const override { return kTargetTrack; }
    bool Apply(CameraController& controller, float normalisedTime) const override;
};

// Azimuth, zenith and distance of an orbit.
class AsimuthKeyTrack : public KeyTrack
{
public:
    AsimuthKeyTrack();
    int32_t GetKind() const override { return kAsimuthTrack; }
    bool Apply(CameraController& controller, float normalisedTime) const override;

    // Adds a key to each of the three curves at the seconds.
    void AddKey(float azimuth, float zenith, float distance, float seconds);

    const KeyframeCurve& GetAzimuthCurve() const { return m_azimuth; }
    const KeyframeCurve& GetZenithCurve() const { return m_zenith; }
    const KeyframeCurve& GetDistanceCurve() const { return m_distance; }

protected:
    void Rescale(float factor) override;

private:
    KeyframeCurve m_azimuth;
    KeyframeCurve m_zenith;
    KeyframeCurve m_distance;
};
