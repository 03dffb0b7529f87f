/*
 * Plays timed camera keys onto a controller. Key times are held as fractions of the length, so
 * adding a key first lengthens the track if needed, rescaling the stored keys, and then divides
 * its seconds by the length. SetTiming starts the clock; Run moves it through Advance and hands
 * the resulting fraction to the subclass's Apply. Subclasses differ in the controller type they
 * accept and the curves they feed.
 */
#include "game/KeyTrack.h"

#include "game/CameraController.h"

#include <utility>

KeyTrack::KeyTrack(int32_t controllerType) : m_controllerType(controllerType) {}

void KeyTrack::SetTiming(int32_t plays, bool loop)
{
    m_plays = plays;
    // Any time other than kStopped counts as playing, so zeroing the clock starts the track or
    // restarts a running one.
    m_time = 0.0f;
    m_loop = loop;
}

void KeyTrack::SetLength(float seconds)
{
    // A length of 0 or less would make every normalised time infinite or NaN.
    if (!(seconds > 0.0f))
        return;
    // Must run while m_length still holds the old length. A key at 1 second of a 2 second track
    // sits at 0.5; stretching to 4 seconds gives a factor of 0.5 and moves it to 0.25, still 1
    // second.
    Rescale(m_length / seconds);
    m_length = seconds;
}

void KeyTrack::EnsureLength(float seconds)
{
    if (seconds > m_length)
        SetLength(seconds);
}

void KeyTrack::AddPosKey(const Vector3& position, float seconds)
{
    EnsureLength(seconds);
    m_position.AddKey(position, seconds / m_length);
}

void KeyTrack::AddOrientKey(const Quaternion& rotation, float seconds)
{
    EnsureLength(seconds);
    m_orientation.AddKey(rotation, seconds / m_length);
}

void KeyTrack::Rescale(float factor)
{
    m_position.ScaleTimes(factor);
    m_orientation.ScaleTimes(factor);
}

bool KeyTrack::Stop()
{
    if (!IsPlaying())
        return false;
    m_time = kStopped;
    m_normalisedTime = 1.0f;
    return true;
}

bool KeyTrack::Advance(float step)
{
    if (!IsPlaying())
        return false;
    m_time += step;
    if (m_time > m_length)
    {
        // The pass of the end that finds 1 is the last. A start value of 0 drops to -1 and below,
        // missing this test, so the track repeats.
        if (m_plays-- == 1)
        {
            m_time = kStopped;
            m_normalisedTime = 1.0f;
            return false;
        }
        m_time -= m_length;
    }
    m_normalisedTime = m_time / m_length;
    return true;
}

bool KeyTrack::Run(float step, CameraController& controller)
{
    // A controller of another type is turned away before Advance, so the clock does not move for
    // it.
    if (!IsPlaying() || controller.GetType() != m_controllerType)
        return false;
    if (Advance(step))
    {
        Apply(controller, m_normalisedTime);
        return true;
    }
    // IsPlaying held above, so a false Advance means the last play just ended; 1.0 settles the
    // camera on the end pose.
    Apply(controller, 1.0f);
    return false;
}

bool KeyTrack::ApplyPose(CameraController& controller, float normalisedTime, bool withOrientation) const
{
    bool applied = false;
    if (m_position.GetKeyCount() > 0)
    {
        controller.SetPosition(m_position.Evaluate(normalisedTime, m_interpolation, m_loop));
        applied = true;
    }
    if (withOrientation && m_orientation.GetKeyCount() > 0)
    {
        controller.SetOrientation(m_orientation.Evaluate(normalisedTime, m_interpolation, m_loop));
        applied = true;
    }
    return applied;
}

FreeKeyTrack::FreeKeyTrack() : KeyTrack(CameraController::kFree) {}

bool FreeKeyTrack::Apply(CameraController& controller, float normalisedTime) const
{
    return ApplyPose(controller, normalisedTime, true);
}

MapKeyTrack::MapKeyTrack() : KeyTrack(CameraController::kMap) {}

bool MapKeyTrack::Apply(CameraController& controller, float normalisedTime) const
{
    return ApplyPose(controller, normalisedTime, true);
}

TargetKeyTrack::TargetKeyTrack() : KeyTrack(CameraController::kTarget) {}

bool TargetKeyTrack::Apply(CameraController& controller, float normalisedTime) const
{
    return ApplyPose(controller, normalisedTime, false);
}

AsimuthKeyTrack::AsimuthKeyTrack() : KeyTrack(CameraController::kAsimuth) {}

void AsimuthKeyTrack::AddKey(float azimuth, float zenith, float distance, float seconds)
{
    // The first pass does any lengthening, which rescales all three curves before a new key goes
    // in; the later passes find the length sufficient.
    for (auto [curve, value] : {std::pair{&m_azimuth, azimuth}, {&m_zenith, zenith}, {&m_distance, distance}})
    {
        EnsureLength(seconds);
        curve->AddKey(value, seconds / m_length);
    }
}

void AsimuthKeyTrack::Rescale(float factor)
{
    // SetLength calls this override, so the orbit curves must scale along with the base ones or
    // their keys would shift in seconds.
    KeyTrack::Rescale(factor);
    m_azimuth.ScaleTimes(factor);
    m_zenith.ScaleTimes(factor);
    m_distance.ScaleTimes(factor);
}

bool AsimuthKeyTrack::Apply(CameraController& controller, float normalisedTime) const
{
    auto* orbit = dynamic_cast<AsimuthCameraController*>(&controller);
    if (!orbit)
        return false;
    bool applied = false;
    using Setter = void (AsimuthCameraController::*)(float);
    const std::pair<const KeyframeCurve*, Setter> curves[] = {
        {&m_azimuth, &AsimuthCameraController::SetAzimuth},
        {&m_zenith, &AsimuthCameraController::SetZenith},
        {&m_distance, &AsimuthCameraController::SetDistance}};
    for (const auto& [curve, set] : curves)
    {
        if (curve->GetKeyCount() == 0)
            continue;
        (orbit->*set)(curve->Evaluate(normalisedTime, m_interpolation, m_loop));
        applied = true;
    }
    return applied;
}
