/*
 * Runs one pilot's attack on a single target as a small tree of tasks. DestroyTarget picks a
 * subtask from the kinds of the two ships and passes it the ticks; a flight leader also calls the
 * wingmen in and later releases them. The subtasks are state machines: in a tick they check that
 * the target is not lost, run the current step and, when that step is over, choose the next one;
 * the two for small ships also react to queued commands. Each task holds its own reference to the
 * target, and Attach has to come before the first tick.
 */
#include "ai/DestroyTasks.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const TaskRegistration<DestroyTarget> kDestroyTargetRegistration("DestroyTarget");
const TaskRegistration<DestroyFighterWithFighter> kDestroyFighterRegistration("DestroyFighterWithFighter");
const TaskRegistration<DestroyBigShipWithFighter> kDestroyBigShipRegistration("DestroyBigShipWithFighter");
const TaskRegistration<DestroyAnythingWithBigShip> kDestroyAnythingRegistration("DestroyAnythingWithBigShip");

constexpr int kFrontalFail = 0x2000;
constexpr int kFrontalWin = 0x4000;
constexpr int kRelationUpdate = 0x40000000;
// The bow counts as on the target within 10 degrees.
constexpr float kBowAngle = 0.17453293f;
constexpr float kDegree = 0.017453292f;

// The UniqID of the pilot flying the carcass; the invalid id for no ship or no pilot.
UniqID PilotOf(BaseCarcass* carcass)
{
    // The kind test must come first, because static_cast does no check of its own.
    if (carcass == nullptr || !carcass->IsKindOf(ShipCarcass::GetStaticClassID()))
        return UniqID();
    GamePilot* pilot = static_cast<ShipCarcass*>(carcass)->GetPilot();
    return pilot != nullptr ? pilot->GetUniqID() : UniqID();
}
} // namespace

void SendToWingmen(PilotServices& services, Command& command)
{
    if (ShipFlight* flight = services.GetFlight())
        flight->SendCommandToAll(&command, true);
}

void DropFriendlyTarget(PilotServices& services, GameObjectRef& target)
{
    BaseCarcass* carcass = GetTargetCarcass(target);
    // Relations are asked only while kRelationUpdate is queued. A target that was no enemy when
    // the task started is therefore kept until such a command arrives.
    if (carcass != nullptr && services.GetCommandQueue()->Find(kRelationUpdate) != nullptr &&
        !services.IsEnemy(carcass))
        target.Release();
}

DestroyFighterWithFighter::DestroyFighterWithFighter()
{
    // Subtasks keeps the addresses of these members, as the comparison of GetCurrent with &m_chase
    // in Process shows, so the object must stay where it was built. A new subtask has to be added
    // here as well, or Attach and LoadCurrent will not reach it.
    m_subtasks.Add(m_chase);
    m_subtasks.Add(m_attack);
    m_subtasks.Add(m_falseAttack);
    m_subtasks.Add(m_underAttack);
}

void DestroyFighterWithFighter::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void DestroyFighterWithFighter::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    m_subtasks.Switch(m_chase, [target](Chase& chase) { chase.Start(target); });
}

void DestroyFighterWithFighter::Stop()
{
    m_subtasks.StopSubtask();
    m_target.Release();
}

bool DestroyFighterWithFighter::IsOver()
{
    return IsTargetLost(*this, m_target);
}

void DestroyFighterWithFighter::Process(float dt)
{
    // Everything below uses the services and the target without a null test, so this check has to
    // stay first.
    if (IsOver())
        return;
    PilotServices& services = *GetServices();
    CommandQueue& queue = *services.GetCommandQueue();
    BaseCarcass* target = GetTargetCarcass(m_target);
    // A duel result sent by the opponent cuts short whichever subtask is running. A loss outranks
    // a win when both are queued. A fearless pilot skips the loss, but the win is still looked
    // for; with neither, the running subtask goes on.
    if (queue.Find(kFrontalFail) != nullptr && !services.IsFearless())
        m_subtasks.Switch(m_underAttack, [](UnderAttack& task) { task.Start(); });
    else if (queue.Find(kFrontalWin) != nullptr)
        m_subtasks.Switch(m_attack, [target](Attack& task) { task.Start(target); });
    Task* current = m_subtasks.GetCurrent();
    if (current == nullptr)
        return;
    current->Process(dt);
    if (!current->IsOver())
        return;
    // Only the end of a chase asks the hooks. A subtask chosen here gets its first Process in the
    // next tick.
    if (current == &m_chase)
        Decide();
    else
        m_subtasks.Switch(m_chase, [target](Chase& task) { task.Start(target); });
}

// Two questions settle the next subtask: whether the opponent is chasing this pilot too, and what
// the matching hook answers. Case_AttackFrontal serves the mutual chase, Case_Attack the one-sided
// one, and any non-zero answer means attack.
void DestroyFighterWithFighter::Decide()
{
    PilotServices& services = *GetServices();
    BaseCarcass* target = GetTargetCarcass(m_target);
    const UniqID own = services.GetPilotUID();
    const UniqID opponent = PilotOf(target);
    if (services.IsChasedBy(opponent))
    {
        // Head-on: the loser evades, and the hook's answer tells the opponent how it went.
        if (Case_AttackFrontal(own, opponent) != 0)
        {
            m_subtasks.Switch(m_attack, [target](Attack& task) { task.Start(target); });
            // The command names the receiver's result, not the sender's: this pilot won, so the
            // opponent is told of a failure. The id inside is the sender's.
            CommandAttackFrontalFail fail(own);
            SendCommandTo(*target, fail);
        }
        else
        {
            m_subtasks.Switch(m_underAttack, [](UnderAttack& task) { task.Start(); });
            CommandAttackFrontalWin win(own);
            SendCommandTo(*target, win);
        }
        return;
    }
    if (Case_Attack(own, opponent) != 0)
        m_subtasks.Switch(m_attack, [target](Attack& task) { task.Start(target); });
    else
        m_subtasks.Switch(m_falseAttack, [target](FalseAttack& task) { task.Start(target); });
}

bool DestroyFighterWithFighter::SaveState(StreamOut& out)
{
    // Each call stands to the left of && so that it runs even after an earlier failure; with ok
    // already false the remaining fields are still written and the record keeps its layout.
    // Swapping the operands would skip them.
    bool ok = WriteSeparator(out);
    ok = m_chase.SaveState(out) && ok;
    ok = m_attack.SaveState(out) && ok;
    ok = m_falseAttack.SaveState(out) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    ok = m_target.Save(out) && ok;
    return m_subtasks.SaveCurrent(out) && ok;
}

bool DestroyFighterWithFighter::LoadState(StreamIn& in)
{
    // Must read in exactly the order SaveState writes. The running subtask's id comes last, when
    // the four subtasks have their own state back.
    bool ok = ReadSeparator(in);
    ok = m_chase.LoadState(in) && ok;
    ok = m_attack.LoadState(in) && ok;
    ok = m_falseAttack.LoadState(in) && ok;
    ok = m_underAttack.LoadState(in) && ok;
    ok = m_target.Load(in) && ok;
    return m_subtasks.LoadCurrent(in) && ok;
}

void DestroyBigShipWithFighter::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_underAttack.Attach(services);
    m_avoidCollision.Attach(services);
    m_approachingShip.Attach(services);
    m_retreatingFromShip.Attach(services);
    m_thrust.Attach(services);
    m_heading.Attach(services);
}

bool DestroyBigShipWithFighter::IsAttached() const
{
    return Task::IsAttached() && m_underAttack.IsAttached() && m_approachingShip.IsAttached() &&
           m_retreatingFromShip.IsAttached();
}

Task& DestroyBigShipWithFighter::ModeTask()
{
    switch (m_mode)
    {
    case kRetreat:
        return m_retreatingFromShip;
    case kEvade:
        return m_underAttack;
    case kAvoid:
        return m_avoidCollision;
    default:
        return m_approachingShip;
    }
}

void DestroyBigShipWithFighter::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    if (IsAttached() && GetTargetCarcass(m_target) != nullptr)
        GetServices()->SetWeaponTarget(GetTargetCarcass(m_target), 1);
    SwitchToApproach();
}

// Of the modes, only evasion has its task stopped on leaving. The test reads m_mode, so this must
// be called before the mode is overwritten.
void DestroyBigShipWithFighter::StopEvasion()
{
    if (m_mode == kEvade)
        m_underAttack.Stop();
}

void DestroyBigShipWithFighter::SwitchToApproach()
{
    BaseCarcass* target = GetTargetCarcass(m_target);
    if (target == nullptr)
        return;
    StopEvasion();
    m_mode = kApproach;
    m_approachingShip.Start(
        target, g_AIParameters != nullptr ? g_AIParameters->m_destroyBigShipWithFighterMinDistance : 0.0f);
}

// Called only when an approach is over, so no evasion can be running and none is stopped here,
// unlike in SwitchToApproach.
void DestroyBigShipWithFighter::SwitchToRetreat()
{
    BaseCarcass* target = GetTargetCarcass(m_target);
    if (target == nullptr)
        return;
    m_mode = kRetreat;
    // The sector is configured in degrees and handed over in radians: 90 becomes about 1.571.
    // Without parameters both values are zero.
    const AIParameters* p = g_AIParameters;
    m_retreatingFromShip.Start(target, p != nullptr ? p->m_destroyBigShipWithFighterMaxDistance : 0.0f,
                               p != nullptr ? p->m_destroyBigShipWithFighterNextAttackPointSector * kDegree
                                            : 0.0f);
}

void DestroyBigShipWithFighter::Stop()
{
    StopEvasion();
    if (IsAttached())
        GetServices()->StopWeapons();
    m_target.Release();
}

bool DestroyBigShipWithFighter::IsOver()
{
    return IsTargetLost(*this, m_target);
}

void DestroyBigShipWithFighter::Process(float dt)
{
    if (IsOver())
        return;
    PilotServices& services = *GetServices();
    // Each tick with this command queued starts the evasion afresh, even when it is already
    // running, hence the stop before the start. The mode changes before ModeTask is asked, so the
    // evasion gets this very tick.
    if (services.GetCommandQueue()->Find(CommandIShootYou::kTypeBit) != nullptr && !services.IsFearless())
    {
        StopEvasion();
        m_mode = kEvade;
        m_underAttack.Start();
    }
    Task& task = ModeTask();
    task.Process(dt);
    if (!task.IsOver())
        return;
    // A finished evasion leads to a new approach, even if it had interrupted a retreat.
    if (m_mode == kApproach)
        SwitchToRetreat();
    else
        SwitchToApproach();
}

bool DestroyBigShipWithFighter::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    // The mode is saved as its number, so the values of Mode are part of the save format.
    ok = out.WriteInt32(m_mode) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = m_approachingShip.SaveState(out) && ok;
    ok = m_retreatingFromShip.SaveState(out) && ok;
    ok = m_thrust.SaveState(out) && ok;
    ok = m_heading.SaveState(out) && ok;
    return m_target.Save(out) && ok;
}

bool DestroyBigShipWithFighter::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    // A stored mode of 4 makes the result false and leaves m_mode as it was, yet the fields after
    // it are still read, so the stream stays in step with the record.
    int32_t mode = kApproach;
    ok = in.ReadInt32(mode) && ok;
    // A mode none of the four tasks has is a damaged record.
    if (mode < kApproach || mode > kAvoid)
        ok = false;
    else
        m_mode = mode;
    ok = m_underAttack.LoadState(in) && ok;
    ok = m_avoidCollision.LoadState(in) && ok;
    ok = m_approachingShip.LoadState(in) && ok;
    ok = m_retreatingFromShip.LoadState(in) && ok;
    ok = m_thrust.LoadState(in) && ok;
    ok = m_heading.LoadState(in) && ok;
    return m_target.Load(in) && ok;
}

void DestroyAnythingWithBigShip::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_turner.Attach(services);
    m_mover.Attach(services);
    m_leveller.Attach(services);
    m_avoidCollision.Attach(services);
}

void DestroyAnythingWithBigShip::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    if (IsAttached() && GetTargetCarcass(m_target) != nullptr)
        GetServices()->SetWeaponTarget(GetTargetCarcass(m_target), 1);
    if (m_avoiding)
        m_avoidCollision.Stop();
    m_avoiding = false;
}

void DestroyAnythingWithBigShip::Stop()
{
    if (m_avoiding)
        m_avoidCollision.Stop();
    if (IsAttached())
        GetServices()->StopWeapons();
    m_target.Release();
}

bool DestroyAnythingWithBigShip::IsOver()
{
    return IsTargetLost(*this, m_target);
}

String DestroyAnythingWithBigShip::GetName()
{
    const String name("Destroy anything with big ship");
    return m_avoiding ? name + "\\" + m_avoidCollision.GetName() : name;
}

// A running detour has the tick to itself. When it ends, the fight resumes in the next tick, not
// in this one.
void DestroyAnythingWithBigShip::Process(float dt)
{
    if (IsOver())
        return;
    if (m_avoiding)
    {
        m_avoidCollision.Process(dt);
        if (m_avoidCollision.IsOver())
        {
            m_avoidCollision.Stop();
            m_avoiding = false;
        }
        return;
    }
    if (!Fight(dt))
        m_avoiding = false;
}

// Tries the cases in order and gives the tick to the first that applies: close enough, path
// blocked, bow off the target, and last the flight itself. True says only that the target was not
// lost, not that the ship moved.
bool DestroyAnythingWithBigShip::Fight(float dt)
{
    if (IsTargetLost(*this, m_target))
        return false;
    PilotServices& services = *GetServices();
    BaseCarcass* target = GetTargetCarcass(m_target);
    const float keepDistance = g_AIParameters != nullptr ? g_AIParameters->m_keepDistance : 0.0f;
    if (GetGapToTarget(*this, m_target) <= keepDistance)
    {
        m_leveller.Process(dt);
        return true;
    }
    const Vector3 position = target->GetPosition();
    BaseCarcass* obstacle = FindObstacleTowards(services, position);
    // The target may itself be what lies on the way to its own position. Without the second test
    // the ship would start a detour around the very thing it wants to reach.
    if (obstacle != nullptr && obstacle != target)
    {
        if (m_avoiding)
            m_avoidCollision.Stop();
        m_avoiding = true;
        m_avoidCollision.Start(position);
        return true;
    }
    const Vector3 way = position - services.GetPosition();
    // At 10 degrees or more the ship only turns and the mover gets no tick; at 9 degrees it goes
    // on to the thrust below.
    if (AngleBetweenVectors(way, services.GetOrientation().GetAxisZ()) >= kBowAngle)
    {
        m_turner.Process(way, dt);
        return true;
    }
    if (way.Length() > keepDistance)
        m_mover.Process(position, dt);
    const Vector3 velocity = services.GetVelocity();
    // Under way the bow follows the actual velocity instead of the line to the target. A vector of
    // almost no length gives no usable direction, so at 0.01 or less the heading is left alone.
    if (velocity.Length() > 0.01f)
        m_turner.Process(velocity, dt);
    return true;
}

bool DestroyAnythingWithBigShip::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_target.Save(out) && ok;
    ok = out.WriteInt32(m_avoiding ? AvoidCollision::kClassID.GetID() : -1) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = m_turner.SaveState(out) && ok;
    ok = m_mover.SaveState(out) && ok;
    return m_leveller.SaveState(out) && ok;
}

bool DestroyAnythingWithBigShip::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_target.Load(in) && ok;
    int32_t current = 0;
    if (in.ReadInt32(current))
    {
        if (current == -1)
            m_avoiding = false;
        else if (current == AvoidCollision::kClassID.GetID())
            m_avoiding = true;
    }
    else
        ok = false;
    ok = m_avoidCollision.LoadState(in) && ok;
    ok = m_turner.LoadState(in) && ok;
    ok = m_mover.LoadState(in) && ok;
    return m_leveller.LoadState(in) && ok;
}

DestroyTarget::DestroyTarget()
{
    m_subtasks.Add(m_fighter);
    m_subtasks.Add(m_bigShip);
    m_subtasks.Add(m_anything);
}

void DestroyTarget::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void DestroyTarget::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    // The old subtask is stopped before the new target is checked, so a dead target ends the
    // previous fight too.
    m_subtasks.StopSubtask();
    BaseCarcass* live = GetTargetCarcass(m_target);
    if (live == nullptr || !IsAttached())
        return;
    PilotServices& services = *GetServices();
    if (services.IsFlightLeader())
    {
        CommandSupportMe support(live);
        SendToWingmen(services, support);
    }
    // The old task was stopped above; it is not stopped again.
    m_subtasks.ClearCurrent();
    const bool fighterTarget =
        live->IsKindOf(Interceptor::GetStaticClassID()) || live->IsKindOf(Corvette::GetStaticClassID());
    // The own ship is asked first: a big ship takes m_anything even against an interceptor. For a
    // small ship, any hull but an interceptor or a corvette goes to m_bigShip.
    if (services.IsBigShip())
        m_subtasks.Switch(m_anything, [live](DestroyAnythingWithBigShip& task) { task.Start(live); });
    else if (fighterTarget)
        m_subtasks.Switch(m_fighter, [live](DestroyFighterWithFighter& task) { task.Start(live); });
    else
        m_subtasks.Switch(m_bigShip, [live](DestroyBigShipWithFighter& task) { task.Start(live); });
}

void DestroyTarget::Stop()
{
    // Leadership is asked anew here, not remembered from Start, so only a pilot who leads at this
    // moment calls the wingmen off.
    if (IsAttached() && GetServices()->IsFlightLeader())
    {
        CommandStopSupport stop;
        SendToWingmen(*GetServices(), stop);
    }
    m_subtasks.StopSubtask();
    m_target.Release();
}

bool DestroyTarget::IsOver()
{
    if (IsTargetLost(*this, m_target))
        return true;
    // A ship flown by this very pilot is no target; one without a pilot is.
    const UniqID pilot = PilotOf(GetTargetCarcass(m_target));
    return pilot.IsValid() && pilot == GetServices()->GetPilotUID();
}

void DestroyTarget::Process(float dt)
{
    if (!IsAttached())
        return;
    // Stands before the dt test, so a change of relations is noticed even in a tick of zero
    // length. Only this task's reference is released; the subtask keeps its own.
    DropFriendlyTarget(*GetServices(), m_target);
    if (dt == 0.0f)
        return;
    if (Task* current = m_subtasks.GetCurrent())
        current->Process(dt);
}

bool DestroyTarget::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_target.Save(out) && ok;
    // Unlike in DestroyFighterWithFighter, the running subtask's id is written before the
    // subtasks' records, and LoadState has to match.
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = m_fighter.SaveState(out) && ok;
    ok = m_bigShip.SaveState(out) && ok;
    return m_anything.SaveState(out) && ok;
}

bool DestroyTarget::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_target.Load(in) && ok;
    ok = m_subtasks.LoadCurrent(in) && ok;
    ok = m_fighter.LoadState(in) && ok;
    ok = m_bigShip.LoadState(in) && ok;
    return m_anything.LoadState(in) && ok;
}
