/*
 * Carries out two attack orders and the aiming task that one of them uses. Attach hands the
 * pilot's services down to the subtasks, Start stores the target and picks the first subtask, and
 * Process then drops a target that has become friendly, tests IsOver and runs the current subtask.
 * Destruction has one subtask for the whole fight, whereas LongRangeAttack changes between
 * approaching and aiming as the distance to the target changes. Targets are held by reference
 * objects and looked up again in each step, because a ship can vanish between steps. Each
 * LoadState reads in the order in which its SaveState writes.
 */
#include "ai/AttackStrategies.h"

#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "ships/hulls/BaseCarcass.h"

namespace
{
// Strategies are members of the pilot AI, never created from their ids.
const ClassRegistrar kDestructionRow(Destruction::kClassID.GetID(), "Destruction", 109);
const ClassRegistrar kLongRangeAttackRow(LongRangeAttack::kClassID.GetID(), "LongRangeAttack", 109);
const TaskRegistration<Bombardment> kBombardmentRegistration("Bombardment");

// The bow counts as on the target within 5 degrees.
constexpr float kBombardmentAngle = 0.08726647f;

// The running game pauses when the current profile asks for it on a destroyed enemy.
void PauseOnEnemyDestroyed()
{
    Game* game = Root::Find<Game>();
    if (game == nullptr || game->GetUserProfileManager() == nullptr)
        return;
    const UserProfile* profile = game->GetUserProfileManager()->GetCurrent();
    // A speed already at 0 is not set again, since Destruction::IsOver can come here more than
    // once for the same lost target.
    if (profile != nullptr && profile->IsPauseOnEnemyDestroyed() && game->GetTimeSpeed() != 0)
        game->SetTimeSpeed(0);
}
} // namespace

void Bombardment::Attach(PilotServices* services)
{
    Task::Attach(services);
    // The turner needs the same services as the task, because it turns the ship whose bow Process
    // measures.
    m_turner.Attach(services);
}

void Bombardment::Start(BaseCarcass* target)
{
    m_target.Assign(target);
}

void Bombardment::Process(float dt)
{
    BaseCarcass* target = GetTargetCarcass(m_target);
    if (target == nullptr || !IsAttached())
        return;
    PilotServices& services = *GetServices();
    const Vector3 forward = services.GetOrientation().GetAxisZ();
    Vector3 way = target->GetPosition() - services.GetPosition();
    // Closer than 0.001 the difference gives no usable direction. The bow's own direction stands
    // in, so the angle is 0 and the ship does not turn.
    if (way.Length() < 0.001f)
        way = forward;
    // Within the limit the turner is not called at all: at 7 degrees off it runs, at 4 it does
    // not.
    if (AngleBetweenVectors(way, forward) >= kBombardmentAngle)
        m_turner.Process(way, dt);
}

bool Bombardment::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_target.Save(out) && ok;
    // The call stands before ok on purpose. With ok first, an earlier failure would skip the write
    // and shorten the record.
    return m_turner.SaveState(out) && ok;
}

bool Bombardment::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_target.Load(in) && ok;
    return m_turner.LoadState(in) && ok;
}

void Destruction::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_destroyTarget.Attach(services);
}

void Destruction::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    BaseCarcass* live = GetTargetCarcass(m_target);
    // Without a live target no fight starts, and IsOver reports the end at once because it finds
    // no target either.
    if (live != nullptr)
        SwitchTask(m_current, m_destroyTarget, [live](DestroyTarget& task) { task.Start(live); });
    // The strategic map's helper lines towards the target come with the map.
}

void Destruction::Stop()
{
    // Null until a fight has been started or loaded.
    if (m_current != nullptr)
        m_current->Stop();
    m_target.Release();
}

// More than a question: when an attached strategy has lost its target, the call may pause the
// game. Without services it reports the end and leaves the game running.
bool Destruction::IsOver()
{
    if (!IsAttached())
        return true;
    BaseCarcass* target = GetTargetCarcass(m_target);
    if (target != nullptr && GetServices()->CanSee(target, 0.0f))
        return false;
    PauseOnEnemyDestroyed();
    return true;
}

void Destruction::Process(float dt)
{
    if (!IsAttached())
        return;
    // Comes before the IsOver test so that a target dropped here ends the strategy in this same
    // step, before the fight acts again.
    DropFriendlyTarget(*GetServices(), m_target);
    if (IsOver())
        return;
    if (m_current != nullptr)
        m_current->Process(dt);
    // Commands still queued after the fight's step are discarded and do not wait for the next one.
    // A strategy that is over returns earlier and leaves the queue alone.
    GetServices()->GetCommandQueue()->Clear();
}

bool Destruction::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_destroyTarget.SaveState(out) && ok;
    ok = m_target.Save(out) && ok;
    return SaveUnsetHelperLines(out) && ok;
}

bool Destruction::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_destroyTarget.LoadState(in) && ok;
    ok = m_target.Load(in) && ok;
    ok = SkipHelperLines(in) && ok;
    // The record does not say which task was running. DestroyTarget is the only candidate, so it
    // becomes current even if none was when saving.
    m_current = &m_destroyTarget;
    return ok;
}

LongRangeAttack::LongRangeAttack()
{
    // Attaching, switching and saving the running task all go through m_subtasks, so both members
    // are added before any of that can happen.
    m_subtasks.Add(m_comeTo);
    m_subtasks.Add(m_bombardment);
}

void LongRangeAttack::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void LongRangeAttack::Start(BaseCarcass* target)
{
    m_target.Assign(target);
    BaseCarcass* live = GetTargetCarcass(m_target);
    if (live == nullptr || !IsAttached())
        return;
    PilotServices& services = *GetServices();
    services.SetRocketTarget(live, 2);
    CommandSupportAttackMissile support(live);
    SendToWingmen(services, support);
    // The approach comes first even if the target is already in range; the next Process then
    // changes to Bombardment.
    FlyTowards(live->GetPosition());
}

void LongRangeAttack::Stop()
{
    // Stopping must precede clearing, which forgets the task that is to be stopped.
    m_subtasks.StopSubtask();
    m_subtasks.ClearCurrent();
    m_target.Release();
    // The subtasks and the target are reset in any case; only the weapons and the wingmen need the
    // services.
    if (!IsAttached())
        return;
    GetServices()->StopWeapons();
    CommandStopMissleAttack stop;
    SendToWingmen(*GetServices(), stop);
}

bool LongRangeAttack::IsOver()
{
    if (IsTargetLost(*this, m_target))
        return true;
    ShipFlight* flight = GetServices()->GetFlight();
    // Ending without a flight also lets Process use the flight pointer with no test of its own.
    return flight == nullptr || !flight->AnyPilotRocketReady();
}

void LongRangeAttack::Process(float dt)
{
    if (!IsAttached())
        return;
    DropFriendlyTarget(*GetServices(), m_target);
    if (IsOver())
        return;
    // Not tested for null: the code relies on IsOver having ended the step for a lost target.
    BaseCarcass* target = GetTargetCarcass(m_target);
    const Vector3 position = target->GetPosition();
    if (Task* current = m_subtasks.GetCurrent())
    {
        // ComeTo holds a fixed point and must be told where the target has moved. Bombardment
        // keeps its own reference to the target.
        if (current == &m_comeTo)
            m_comeTo.UpdateDestination(position);
        current->Process(dt);
    }
    // The whole flight must be within missile range, so the formation's reach is taken off.
    ShipFlight* flight = GetServices()->GetFlight();
    // With a best rocket value of 5000 and a formation radius of 800 the ship must come within
    // 4200. A radius larger than the value gives a negative range, which no distance meets, so the
    // ship keeps approaching.
    const float range = flight->GetBestRocketValue() - flight->GetFormationRadius();
    const bool inRange = (position - GetServices()->GetPosition()).Length() <= range;
    Task* current = m_subtasks.GetCurrent();
    // The comparison with the current task makes the switch happen only when the limit is crossed,
    // not in each step. A target that moves out of range again sends the ship back to ComeTo.
    if (inRange && current != &m_bombardment)
        m_subtasks.Switch(m_bombardment, [target](Bombardment& task) { task.Start(target); });
    else if (!inRange && current != &m_comeTo)
        FlyTowards(position);
}

void LongRangeAttack::FlyTowards(const Vector3& position)
{
    m_subtasks.Switch(m_comeTo, [&position](ComeTo& task) { task.SetDestination(position); });
}

bool LongRangeAttack::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = m_comeTo.SaveState(out) && ok;
    ok = m_bombardment.SaveState(out) && ok;
    return SaveUnsetHelperLines(out) && ok;
}

// Restores the subtasks without going through Start, so neither the missiles nor the wingmen get
// their orders again.
bool LongRangeAttack::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_subtasks.LoadCurrent(in) && ok;
    ok = m_comeTo.LoadState(in) && ok;
    ok = m_bombardment.LoadState(in) && ok;
    return SkipHelperLines(in) && ok;
}
