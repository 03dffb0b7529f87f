/*
 * Steers a ship to a point or towards another ship. ComeTo switches between two states: flying,
 * steered by the skippers, and avoiding, steered by AvoidCollision, which begins when the
 * look-ahead finds an obstacle and ends when the avoidance reports it is over. ApproachingShip
 * drives its own ComeTo with a point recomputed from the target's position at each step. The
 * services must be attached first, and each load must read its fields in the order the save wrote
 * them.
 */
#include "ai/ComeTo.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "ships/hulls/BaseCarcass.h"

namespace
{
const TaskRegistration<ComeTo> kComeToRegistration("ComeTo");
const TaskRegistration<ApproachingShip> kApproachingShipRegistration("ApproachingShip");

// Pi / 18, ten degrees in radians, given to the small and the big skipper alike.
constexpr float kComeToTurnAngle = 0.17453292f;
// How far ahead of the ship the approach point lies.
constexpr float kApproachLead = 300.0f;
} // namespace

// The skippers are built from the two accuracy members, so these must stay declared before
// m_skippers in the class.
ComeTo::ComeTo()
    : m_smallAccuracy(GetAIParameter(&AIParameters::m_smallShipPositioningAccuracy)),
      m_bigAccuracy(GetAIParameter(&AIParameters::m_bigShipPositioningAccuracy)),
      m_skippers(m_smallAccuracy * 0.5f, kComeToTurnAngle, m_bigAccuracy * 0.5f, kComeToTurnAngle)
{
}

void ComeTo::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_skippers.Attach(services);
    m_avoidCollision.Attach(services);
}

void ComeTo::UpdateDestination(const Vector3& point)
{
    m_destination = point;
    if (m_state == kAvoiding)
        m_avoidCollision.SetTarget(point);
}

void ComeTo::SetDestination(const Vector3& point)
{
    if (IsAttached())
        m_destination = point;
    m_state = kFlying;
}

bool ComeTo::IsOver()
{
    if (!IsAttached())
        return false;
    PilotServices& services = *GetServices();
    const float accuracy = services.IsBigShip() ? m_bigAccuracy : m_smallAccuracy;
    // Written as a negated greater-than, so a distance equal to the accuracy counts as arrived,
    // and so does a NaN.
    return !((m_destination - services.GetPosition()).Length() > accuracy);
}

String ComeTo::GetName()
{
    return m_state == kAvoiding ? String("ComeTo") + m_avoidCollision.GetName() : String("ComeTo");
}

void ComeTo::Process(float dt)
{
    if (dt == 0.0f || !IsAttached() || IsOver())
        return;
    // The look-ahead runs only while no detour is under way. Finding something spends this step on
    // starting the detour; its own steps begin with the next call.
    if (m_state != kAvoiding && FindObstacleAhead(*GetServices(), m_destination) != nullptr)
    {
        m_state = kAvoiding;
        m_avoidCollision.Start(m_destination);
        return;
    }
    if (m_state == kFlying)
    {
        m_skippers.Steer(m_destination, dt);
        return;
    }
    m_avoidCollision.Process(dt);
    if (m_avoidCollision.IsOver())
    {
        m_avoidCollision.Stop();
        m_state = kFlying;
    }
}

bool ComeTo::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    // The call stands to the left of "&& ok", so an earlier failure never skips a later field.
    ok = m_skippers.Save(out) && ok;
    ok = out.WriteInt32(m_state) && ok;
    ok = m_wayChecker.SaveState(out) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = out.WriteVector3(m_destination) && ok;
    return out.WriteFloat(m_reserved) && ok;
}

bool ComeTo::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_skippers.Load(in) && ok;
    ok = in.ReadInt32(m_state) && ok;
    ok = m_wayChecker.LoadState(in) && ok;
    ok = m_avoidCollision.LoadState(in) && ok;
    ok = in.ReadVector3(m_destination) && ok;
    return in.ReadFloat(m_reserved) && ok;
}

void ApproachingShip::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_comeTo.Attach(services);
}

Vector3 ApproachingShip::ApproachPoint()
{
    const Vector3 ship = GetServices()->GetPosition();
    const BaseCarcass* target = GetTargetCarcass(m_target);
    if (target == nullptr)
        return ship;
    const Vector3 way = target->GetPosition() - ship;
    // With the target 1000 units away the point lies 300 along the way; at 100 units it lies 200
    // past the target's position. The length test keeps a near-zero vector from being normalized.
    return way.Length() < 0.001f ? ship : ship + way.GetNormalized() * kApproachLead;
}

void ApproachingShip::Start(BaseCarcass* target, float distance)
{
    // The target is assigned first because ApproachPoint reads it.
    m_target.Assign(target);
    m_distance = distance;
    m_comeTo.SetDestination(ApproachPoint());
}

bool ApproachingShip::IsOver()
{
    return IsTargetLost(*this, m_target) || !(GetGapToTarget(*this, m_target) > m_distance);
}

void ApproachingShip::Process(float dt)
{
    if (IsOver())
        return;
    // SetDestination would put the state back to flying and so drop a running detour at every
    // step.
    m_comeTo.UpdateDestination(ApproachPoint());
    m_comeTo.Process(dt);
}

bool ApproachingShip::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_comeTo.SaveState(out) && ok;
    ok = m_target.Save(out) && ok;
    return out.WriteFloat(m_distance) && ok;
}

bool ApproachingShip::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_comeTo.LoadState(in) && ok;
    ok = m_target.Load(in) && ok;
    return in.ReadFloat(m_distance) && ok;
}
