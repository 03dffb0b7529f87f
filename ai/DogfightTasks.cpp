/*
 * Steers a small ship against a target: closing in on it, making firing runs, or making the same
 * runs without ordering the guns. Chase and Attack share a Pursuit, which holds the target and
 * switches between the skipper and a detour, while FalseAttack has its own skipper and no detour.
 * A tick checks that the target is still there, looks for an obstacle and then steers, the two
 * attacks towards a point worked out by FiringWindow. The target must be held before the notices
 * of Start go out and until the last notice of Stop is sent.
 */
#include "ai/DogfightTasks.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cmath>

namespace
{
const TaskRegistration<Chase> kChaseTaskRow("Chase");
const TaskRegistration<Attack> kAttackTaskRow("Attack");
const TaskRegistration<FalseAttack> kFalseAttackTaskRow("FalseAttack");

constexpr float kPursuitArrival = 3.0f;
// 10 degrees in radians.
constexpr float kPursuitTurnAngle = 0.17453292f;
// Nose to nose from 170 degrees on.
constexpr float kHeadOnAngle = 2.9670599f;

float WayCheckPeriod()
{
    return g_AIParameters != nullptr ? g_AIParameters->m_wayCheckPeriod : 0.0f;
}

// The angle between two directions with the cosine held within [-1, 1].
float HeadingAngle(const Vector3& a, const Vector3& b)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; a
    // NaN would fail the "less than" test in IsCollisionDanger and pass for a head-on course.
    return std::acos(std::clamp(a.GetNormalized().Dot(b.GetNormalized()), -1.0f, 1.0f));
}
} // namespace

FiringWindow FiringWindow::ForAttack()
{
    if (g_AIParameters == nullptr)
        return {};
    const AIParameters& p = *g_AIParameters;
    return {p.m_targetingMinTargetSpeed, p.m_targetingAreaMinDistance, p.m_targetingAreaMaxDistance,
            p.m_targetingAngle};
}

FiringWindow FiringWindow::ForFalseAttack()
{
    if (g_AIParameters == nullptr)
        return {};
    const AIParameters& p = *g_AIParameters;
    return {p.m_falseTargetingMinTargetSpeed, p.m_falseTargetingAreaMinDistance,
            p.m_falseTargetingAreaMaxDistance, p.m_falseTargetingAngle};
}

// Both distances are exclusive, so the all-zero window contains no point. Below minSpeed the
// direction of flight is ignored and the range alone decides.
bool FiringWindow::Contains(const Vector3& ship, const Vector3& target, const Vector3& velocity) const
{
    const float speed = velocity.Length();
    const float distance = (target - ship).Length();
    const bool inRange = minDistance < distance && distance < maxDistance;
    if (speed < minSpeed)
        return inRange;
    // At exactly the least speed the tail's angle is not asked.
    const float offTail = speed > minSpeed ? AngleBetweenVectors(target - ship, velocity) : 0.0f;
    return inRange && offTail < angle;
}

Vector3 FiringWindow::ApproachPoint(const Vector3& ship, const Vector3& target, const Vector3& velocity) const
{
    // With distances 100 and 300 the middle is 100 + 200 * 0.5 = 200. A target at z = 1000 flying
    // along +Z then gives the point z = 800, wherever the ship is; if it stands still and the ship
    // is at z = 1500, the point is z = 1200.
    const float middle = minDistance + (maxDistance - minDistance) * 0.5f;
    if (velocity.Length() < minSpeed)
    {
        const Vector3 away = ship - target;
        // A ship exactly at the target's position has no direction to normalize, so the zero
        // vector is kept and the point is the target itself.
        return target + (away.IsZero() ? away : away.GetNormalized()) * middle;
    }
    return target - velocity.GetNormalized() * middle;
}

void SendCommandTo(BaseCarcass& carcass, Command& command)
{
    // The notices sent from this file are locals of their senders, so the pointer is good only for
    // the length of this call.
    carcass.GetReceiver().OnCommand(&command);
}

Pursuit::Pursuit() : m_skipper(kPursuitArrival, kPursuitTurnAngle), m_wayChecker(WayCheckPeriod()) {}

void Pursuit::Attach(PilotServices* services)
{
    m_skipper.Attach(services);
    m_avoidCollision.Attach(services);
}

BaseCarcass* Pursuit::GetTarget()
{
    return GetTargetCarcass(m_target);
}

void Pursuit::SendChaseNotice(PilotServices& services, int32_t on)
{
    if (BaseCarcass* target = GetTarget())
    {
        CommandChaseSwitch notice(services.GetPilotUID(), on);
        SendCommandTo(*target, notice);
    }
}

// A target that is a ship and is merely being followed is no danger, or a pursuer would keep
// dodging the ship it is after. A target of another kind counts like any other obstacle.
bool Pursuit::IsCollisionDanger(PilotServices& services, const Vector3& target)
{
    BaseCarcass* obstacle = FindObstacleAhead(services, target);
    if (obstacle == nullptr)
        return false;
    if (obstacle != GetTarget() || !obstacle->IsKindOf(ShipCarcass::GetStaticClassID()))
        return true;
    const Vector3 own = services.GetOrientation().GetAxisZ();
    const Vector3 theirs = obstacle->GetOrientation().GetAxisZ();
    if (HeadingAngle(own, theirs) < kHeadOnAngle)
        return false;
    const Vector3 ship = services.GetPosition();
    // The nearest point on the target's line of flight gives the sideways miss distance, however
    // far apart the ships still are. With sizes 20 and 30 the limit is 25: passing 20 off the line
    // is a danger, passing 30 off is not.
    const Vector3 nearest = ProjectPointOnLine(target, theirs.GetNormalized(), ship);
    return 0.5f * (services.GetSize() + obstacle->GetSize()) > (nearest - ship).Length();
}

void Pursuit::Avoid(const Vector3& point)
{
    m_avoiding = true;
    m_avoidCollision.Start(point);
}

// While a detour runs, aim is ignored and the detour heads for the target's current position. On
// the tick it ends the skipper is not run; it takes over at the next call.
void Pursuit::Steer(const Vector3& aim, float dt)
{
    if (!m_avoiding)
    {
        m_skipper.Process(aim, dt);
        return;
    }
    if (BaseCarcass* target = GetTarget())
        m_avoidCollision.SetTarget(target->GetPosition());
    m_avoidCollision.Process(dt);
    if (m_avoidCollision.IsOver())
    {
        m_avoidCollision.Stop();
        m_avoiding = false;
    }
}

void Pursuit::StopAvoiding()
{
    if (m_avoiding)
        m_avoidCollision.Stop();
}

String Pursuit::GetName(const char* name)
{
    return m_avoiding ? String(name) + "\\" + m_avoidCollision.GetName() : String(name);
}

bool Pursuit::Save(StreamOut& out)
{
    // The call stands to the left of "&& ok" here and in the other save and load methods, so a
    // failed field does not skip the ones after it, yet the failure still reaches the result.
    bool ok = m_target.Save(out);
    ok = m_skipper.SaveState(out) && ok;
    return m_wayChecker.SaveState(out) && ok;
}

bool Pursuit::Load(StreamIn& in)
{
    m_avoiding = false;
    bool ok = m_target.Load(in);
    ok = m_skipper.LoadState(in) && ok;
    return m_wayChecker.LoadState(in) && ok;
}

void Chase::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_pursuit.Attach(services);
}

void Chase::Start(BaseCarcass* target)
{
    m_pursuit.Target().Assign(target);
    // The target is held even without services; just the notice and the weapon order need them.
    if (!IsAttached())
        return;
    m_pursuit.SendChaseNotice(*GetServices(), 1);
    if (!IsTargetLost(*this, m_pursuit.Target()))
        GetServices()->SetWeaponTarget(m_pursuit.GetTarget(), 0);
}

void Chase::Stop()
{
    if (IsAttached())
    {
        GetServices()->StopWeapons();
        // Must come before the Release below, because the notice finds its receiver through the
        // held target.
        m_pursuit.SendChaseNotice(*GetServices(), 0);
    }
    m_pursuit.Target().Release();
}

bool Chase::IsOver()
{
    // Has to come first: the lines below use the services and the target without checking them for
    // null.
    if (IsTargetLost(*this, m_pursuit.Target()))
        return true;
    PilotServices& services = *GetServices();
    const float distance = (m_pursuit.GetTarget()->GetPosition() - services.GetPosition()).Length();
    return distance <= services.GetCloseCombatDistance();
}

void Chase::Process(float dt)
{
    if (IsOver())
        return;
    const Vector3 target = m_pursuit.GetTarget()->GetPosition();
    // Checked before the dt test, so a tick of zero length can start a detour but does not move
    // the ship.
    if (m_pursuit.IsCollisionDanger(*GetServices(), target))
        m_pursuit.Avoid(target);
    if (dt == 0.0f)
        return;
    m_pursuit.Steer(target, dt);
}

bool Chase::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    return m_pursuit.Save(out) && ok;
}

bool Chase::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    return m_pursuit.Load(in) && ok;
}

void Attack::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_pursuit.Attach(services);
}

void Attack::Start(BaseCarcass* target)
{
    // StopAvoiding leaves the flag set, so without this a restarted attack would go on steering
    // with the stopped detour instead of the skipper.
    m_pursuit.ClearAvoiding();
    m_pursuit.Target().Assign(target);
    // Without the parameters the time is 0 and the attack is over at once.
    m_timeLeft = g_AIParameters != nullptr ? g_AIParameters->m_attackTimeLimit : 0.0f;
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    if (!IsTargetLost(*this, m_pursuit.Target()))
        services.SetWeaponTarget(m_pursuit.GetTarget(), 1);
    if (BaseCarcass* held = m_pursuit.GetTarget())
    {
        m_pursuit.SendChaseNotice(services, 1);
        CommandAttackNotify notify(services.GetPilotUID());
        SendCommandTo(*held, notify);
    }
}

void Attack::Stop()
{
    m_pursuit.StopAvoiding();
    if (IsAttached())
    {
        GetServices()->StopWeapons();
        m_pursuit.SendChaseNotice(*GetServices(), 0);
    }
    m_pursuit.Target().Release();
}

bool Attack::IsOver()
{
    return IsTargetLost(*this, m_pursuit.Target()) || m_timeLeft <= 0.0f;
}

void Attack::Process(float dt)
{
    if (dt == 0.0f)
        return;
    // Time is taken off before the check, so the tick that uses it up no longer steers: 0.05 left
    // and a dt of 0.1 give -0.05, which is over. Time spent on a detour counts too.
    m_timeLeft -= dt;
    if (IsOver())
        return;
    PilotServices& services = *GetServices();
    BaseCarcass& target = *m_pursuit.GetTarget();
    const Vector3 position = target.GetPosition();
    // The detour is given the target's position, not the firing point, which matters to the
    // skipper alone.
    if (m_pursuit.IsCollisionDanger(services, position))
        m_pursuit.Avoid(position);
    m_pursuit.Steer(
        FiringWindow::ForAttack().AimPoint(services.GetPosition(), position, target.GetPhysicsVelocity()),
        dt);
}

bool Attack::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_pursuit.Save(out) && ok;
    return out.WriteFloat(m_timeLeft) && ok;
}

bool Attack::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_pursuit.Load(in) && ok;
    return in.ReadFloat(m_timeLeft) && ok;
}

FalseAttack::FalseAttack() : m_skipper(kPursuitArrival, kPursuitTurnAngle), m_wayChecker(WayCheckPeriod()) {}

void FalseAttack::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_skipper.Attach(services);
}

void FalseAttack::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    m_timeLeft = g_AIParameters != nullptr ? g_AIParameters->m_falseAttackTimeLimit : 0.0f;
}

bool FalseAttack::IsOver()
{
    return IsTargetLost(*this, m_target) || m_timeLeft <= 0.0f;
}

void FalseAttack::Process(float dt)
{
    if (dt == 0.0f)
        return;
    m_timeLeft -= dt;
    if (IsOver())
        return;
    PilotServices& services = *GetServices();
    BaseCarcass& target = *GetTargetCarcass(m_target);
    const Vector3 position = target.GetPosition();
    // Anything ahead, the target included, leaves the skipper out for this tick, while the time
    // above keeps running down.
    if (FindObstacleAhead(services, position) != nullptr)
        return;
    m_skipper.Process(FiringWindow::ForFalseAttack().AimPoint(services.GetPosition(), position,
                                                              target.GetPhysicsVelocity()),
                      dt);
}

bool FalseAttack::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_target.Save(out) && ok;
    ok = m_skipper.SaveState(out) && ok;
    ok = m_wayChecker.SaveState(out) && ok;
    return out.WriteFloat(m_timeLeft) && ok;
}

// Reads the fields in the order SaveState wrote them; the time left comes last, so a restored run
// goes on with the time it had.
bool FalseAttack::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_target.Load(in) && ok;
    ok = m_skipper.LoadState(in) && ok;
    ok = m_wayChecker.LoadState(in) && ok;
    return in.ReadFloat(m_timeLeft) && ok;
}
