/*
 * Runs an escort order as a choice made at every step between fighting, detouring and following.
 * Start registers the ship with the escorted hull's dispatcher and keeps the id it gets; later
 * steps use that id to ask for the place, and Stop hands it back. An enemy found by the search
 * takes over from following or a detour, and an obstacle on the way to the place starts a detour.
 * When no subtask is running, the follower steers to the moving place.
 */
#include "ai/EscortStrategy.h"

#include "ai/CommandQueue.h"
#include "ai/EscortDispatcher.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kEscortRow(Escort::kClassID.GetID(), "Escort", 109);

// The carcass of a live game object, or null.
BaseCarcass* AsCarcass(GameObject* object)
{
    return object != nullptr && object->IsKindOf(BaseCarcass::GetStaticClassID())
               ? static_cast<BaseCarcass*>(object)
               : nullptr;
}
} // namespace

Escort::Escort()
{
    m_subtasks.Add(m_destroyTarget);
    m_subtasks.Add(m_avoidCollision);
}

void Escort::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
    m_follower.Attach(services);
}

bool Escort::IsAttached() const
{
    return Task::IsAttached() && m_destroyTarget.IsAttached() && m_avoidCollision.IsAttached();
}

void Escort::Start(GameObject* object)
{
    m_subtasks.StopSubtask();
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    // A pilot cannot escort the ship he flies himself. Releasing the reference makes IsOver true,
    // so the order ends without a place having been registered.
    if (object != nullptr && object->IsKindOf(ShipCarcass::GetStaticClassID()))
    {
        const GamePilot* pilot = static_cast<ShipCarcass*>(object)->GetPilot();
        if (pilot != nullptr && pilot->GetUniqID() == services.GetPilotUID())
        {
            m_escorted.Release();
            return;
        }
    }
    m_lastSearch = services.GetTime();
    m_escorted.Assign(object);
    // The object is read back through the reference, so one that no longer resolves, or is no
    // carcass, is dropped here before anything is registered.
    BaseCarcass* escorted = AsCarcass(m_escorted.Get());
    if (escorted == nullptr)
    {
        m_escorted.Release();
        return;
    }
    m_escorterId.Set(static_cast<uint32_t>(escorted->GetEscortDispatcher().Register(services.GetSize())));
    // The strategic map's helper lines towards the escorted object come with the map.
}

void Escort::Stop()
{
    // Unregistering needs both the id and the reference, so it comes before the two are reset
    // below.
    if (BaseCarcass* escorted = AsCarcass(m_escorted.Get()))
        escorted->GetEscortDispatcher().Unregister(static_cast<EscorterID>(m_escorterId.Get()));
    m_escorterId = UniqID();
    m_subtasks.StopSubtask();
    m_escorted.Release();
}

bool Escort::IsOver()
{
    return !IsAttached() || m_escorted.Get() == nullptr;
}

void Escort::QueryEscortPlace(Vector3& position, Vector3& velocity)
{
    // Without a live carcass the arguments stay as they were, so callers fill them with a usable
    // fallback first.
    if (BaseCarcass* escorted = AsCarcass(m_escorted.Get()))
        escorted->GetEscortDispatcher().QueryEscorterPositionAndVelocity(
            static_cast<EscorterID>(m_escorterId.Get()), &position, &velocity);
}

void Escort::Process(float dt)
{
    if (IsOver())
        return;
    PilotServices& services = *GetServices();
    // A running fight is not interrupted by another search, but a detour is: the switch happens
    // before the subtask is processed, so the attack begins in this same step.
    if (m_subtasks.GetCurrent() != &m_destroyTarget)
    {
        if (ShipCarcass* enemy = SearchEnemy(services, m_lastSearch))
            m_subtasks.Switch(m_destroyTarget, [enemy](DestroyTarget& task) { task.Start(enemy); });
    }
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        // A finished subtask is stopped before it is cleared. Following resumes only in the next
        // step, because this branch has already been taken.
        if (current->IsOver())
        {
            current->Stop();
            m_subtasks.ClearCurrent();
        }
        // The place moves with the escorted hull, so the detour's target is renewed after each of
        // its steps. The current task is asked for again because it may just have been cleared.
        // The velocity is needed only for the call.
        if (m_subtasks.GetCurrent() == &m_avoidCollision)
        {
            Vector3 position = m_avoidCollision.GetTarget();
            Vector3 velocity;
            QueryEscortPlace(position, velocity);
            m_avoidCollision.SetTarget(position);
        }
    }
    else
    {
        // The ship's own position is the fallback: with no answer from a dispatcher the follower
        // is told to stay where it is.
        Vector3 position = services.GetPosition();
        Vector3 velocity;
        QueryEscortPlace(position, velocity);
        m_follower.Process(position, velocity, dt);
        // The place lies beside the escorted hull by design: that hull is never in the way to it.
        BaseCarcass* obstacle = FindObstacleTowards(services, position);
        if (obstacle != nullptr && obstacle != m_escorted.Get())
            m_subtasks.Switch(m_avoidCollision, [&position](AvoidCollision& task) { task.Start(position); });
    }
    services.GetCommandQueue()->Clear();
}

bool Escort::SaveState(StreamOut& out)
{
    // Each call stands before "&& ok", so a failed write does not skip the later ones. LoadState
    // must read in this same order.
    bool ok = WriteSeparator(out);
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = out.WriteFloat(m_lastSearch) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = m_follower.SaveState(out) && ok;
    ok = out.WriteInt32(static_cast<int32_t>(m_escorterId.Get())) && ok;
    ok = m_escorted.Save(out) && ok;
    return SaveUnsetHelperLines(out) && ok;
}

bool Escort::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_subtasks.LoadCurrent(in) && ok;
    ok = in.ReadFloat(m_lastSearch) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    ok = m_avoidCollision.LoadState(in) && ok;
    ok = m_follower.LoadState(in) && ok;
    // Read into a local first, so a failed read leaves the present id alone. The dispatcher saves
    // its own entries under the same ids, so a loaded escort does not register again.
    int32_t escorter = 0;
    if (in.ReadInt32(escorter))
        m_escorterId.Set(static_cast<uint32_t>(escorter));
    else
        ok = false;
    ok = m_escorted.Load(in) && ok;
    return SkipHelperLines(in) && ok;
}
