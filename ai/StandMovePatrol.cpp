/*
 * Decides each tick which subtask flies the ship. Process first lets the queued commands and the
 * enemy search switch the current subtask, then runs it, picks what follows once it is over, and
 * clears the command queue last. The subtasks are members of their strategy, and Subtasks keeps
 * track of the one that runs. Process does nothing until the strategy is attached. LoadState has
 * to read the fields in the order in which SaveState writes them.
 */
#include "ai/StandMovePatrol.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"
#include "ai/TaskConventions.h"
#include "core/Stream.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// Strategies are members of the pilot AI, never created from their ids.
const ClassRegistrar kStandRow(Stand::kClassID.GetID(), "Stand", 109);
const ClassRegistrar kMoveRow(Move::kClassID.GetID(), "Move", 109);
const ClassRegistrar kPatrolRow(Patrol::kClassID.GetID(), "Patrol", 109);

constexpr int kBombardReport = 0x10000000;
// Each saved waypoint takes three floats.
constexpr int64_t kWaypointBytes = 12;

// The missile threat queued for this tick, which stays in the queue; null for none.
const CommandIBombardYou* FindBombardment(PilotServices& services)
{
    Command* command = services.GetCommandQueue()->Find(kBombardReport);
    return RTTI_cast<CommandIBombardYou>(command);
}
// While engage is set and no fight runs: at most once per search period, a fight with an enemy in
// sight.
void HuntEnemy(PilotServices& services, int32_t engage, float& lastSearch, Subtasks& subtasks,
               DestroyTarget& destroyTarget)
{
    // A running fight is left alone, so a second enemy in sight does not replace the target. Any
    // other subtask, a missile response included, gives way to the enemy found here.
    if (engage == 0 || subtasks.GetCurrent() == &destroyTarget)
        return;
    // lastSearch refers to the strategy's own saved member, so each strategy paces its searches by
    // itself.
    if (ShipCarcass* enemy = SearchEnemy(services, lastSearch))
        subtasks.Switch(destroyTarget, [enemy](DestroyTarget& task) { task.Start(enemy); });
}
} // namespace

// Process compares GetCurrent with the addresses of these members, so the list refers to the tasks
// themselves and not to copies. Each task that Start and Process switch to is added here.
Stand::Stand()
{
    m_subtasks.Add(m_keepLevel);
    m_subtasks.Add(m_underAttack);
    m_subtasks.Add(m_destroyTarget);
    m_subtasks.Add(m_missileResponse);
}

// IsAttached asks for both the strategy and its subtasks, so with only one of these two calls made
// Process would return at once.
void Stand::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void Stand::Start(int32_t engage)
{
    m_engage = engage;
    m_subtasks.Switch(m_keepLevel, [](KeepLevel& task) { task.Start(); });
    // The search clock is set to the present, so the wait for the first search counts from this
    // order. Without services there is no time to read, and the old value stays.
    if (IsAttached())
        m_lastSearch = GetServices()->GetTime();
}

String Stand::GetName()
{
    Task* current = m_subtasks.GetCurrent();
    if (current == nullptr)
        return String("Stand\\no_sub_task_defined");
    String name = String("Stand\\") + current->GetName();
    return current->IsOver() ? name + "\\IS_OVER" : name;
}

void Stand::Process(float dt)
{
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    CommandQueue& queue = *services.GetCommandQueue();
    // The order of the three checks sets the priority, since a later switch replaces an earlier
    // one. With a shot, a missile threat and a newly found enemy in one tick, UnderAttack gives
    // way to MissileResponse and that to DestroyTarget, the only one of them whose Process is then
    // called.
    if (queue.Find(CommandIShootYou::kTypeBit) != nullptr && services.IsInterceptor() && !services.IsFearless())
        m_subtasks.Switch(m_underAttack, [](UnderAttack& task) { task.Start(); });
    if (const CommandIBombardYou* threat = FindBombardment(services))
    {
        const Vector3 point = threat->GetPosition();
        m_subtasks.Switch(m_missileResponse, [&](MissileResponse& task) { task.Start(point); });
    }
    HuntEnemy(services, m_engage, m_lastSearch, m_subtasks, m_destroyTarget);
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        // KeepLevel is the resting state, so it is left in place even when it is over. Any other
        // finished task hands over to it here, and KeepLevel first runs on the next tick.
        if (current->IsOver() && current != &m_keepLevel)
            m_subtasks.Switch(m_keepLevel, [](KeepLevel& task) { task.Start(); });
    }
    // Cleared after the subtask has run, so the commands of this tick are still queued while it
    // works. Left in the queue, the same shot or threat would switch the subtask again on the next
    // tick.
    queue.Clear();
}

bool Stand::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    // The write stands before "&& ok" so that it runs even after an earlier failure. With the
    // operands swapped, one failed field would leave out all those after it.
    ok = out.WriteInt32(m_engage) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    ok = m_keepLevel.SaveState(out) && ok;
    ok = m_missileResponse.SaveState(out) && ok;
    ok = out.WriteFloat(m_lastSearch) && ok;
    return m_subtasks.SaveCurrent(out) && ok;
}

bool Stand::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = in.ReadInt32(m_engage) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    ok = m_underAttack.LoadState(in) && ok;
    ok = m_keepLevel.LoadState(in) && ok;
    ok = m_missileResponse.LoadState(in) && ok;
    ok = in.ReadFloat(m_lastSearch) && ok;
    // The running task's class id closes the record here, but in Move and Patrol it comes right
    // after the separator, so this order cannot be copied from one strategy to another.
    return m_subtasks.LoadCurrent(in) && ok;
}

Move::Move()
{
    m_subtasks.Add(m_comeTo);
    m_subtasks.Add(m_destroyTarget);
}

void Move::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void Move::Start(const Vector3& destination, int32_t engage)
{
    // Kept in the strategy because Process needs the point again to restart ComeTo after a fight.
    m_destination = destination;
    m_engage = engage;
    if (IsAttached())
        m_lastSearch = GetServices()->GetTime();
    m_subtasks.Switch(m_comeTo, [&](ComeTo& task) { task.SetDestination(destination); });
    // The strategic map's helper lines towards the point come with the map.
}

// A fight that has ended does not finish the move: with DestroyTarget current the result is false
// whatever its state, and only ComeTo being over counts as the arrival.
bool Move::IsOver()
{
    Task* current = m_subtasks.GetCurrent();
    return current == nullptr || (current == &m_comeTo && m_comeTo.IsOver());
}

void Move::Process(float dt)
{
    if (!IsAttached())
        return;
    HuntEnemy(*GetServices(), m_engage, m_lastSearch, m_subtasks, m_destroyTarget);
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        // After a fight the flight resumes; after the arrival ComeTo stays over and so does Move.
        if (current->IsOver())
            m_subtasks.Switch(m_comeTo, [this](ComeTo& task) { task.SetDestination(m_destination); });
    }
    // Move itself acts on no command, yet the queue is emptied so that old ones do not wait for
    // the strategy that runs next.
    GetServices()->GetCommandQueue()->Clear();
}

bool Move::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = out.WriteVector3(m_destination) && ok;
    ok = out.WriteInt32(m_engage) && ok;
    ok = out.WriteFloat(m_lastSearch) && ok;
    ok = m_comeTo.SaveState(out) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    return SaveUnsetHelperLines(out) && ok;
}

bool Move::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_subtasks.LoadCurrent(in) && ok;
    ok = in.ReadVector3(m_destination) && ok;
    ok = in.ReadInt32(m_engage) && ok;
    ok = in.ReadFloat(m_lastSearch) && ok;
    ok = m_comeTo.LoadState(in) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    // The helper lines are read past, which leaves the stream at the end of this record for
    // whatever follows it.
    return SkipHelperLines(in) && ok;
}

Patrol::Patrol()
{
    m_subtasks.Add(m_comeTo);
    m_subtasks.Add(m_destroyTarget);
    m_subtasks.Add(m_missileResponse);
}

void Patrol::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void Patrol::Start(const std::vector<Vector3>& points, int32_t loop, int32_t engage)
{
    m_waypoints = points;
    m_loop = loop;
    m_engage = engage;
    if (IsAttached())
        m_lastSearch = GetServices()->GetTime();
    // Stopped ahead of the check for an empty route, so that such an order leaves no flight or
    // fight of the former route running.
    m_subtasks.StopSubtask();
    if (m_waypoints.empty())
    {
        m_finished = 1;
        return;
    }
    m_index = 0;
    m_finished = 0;
    FlyToWaypoint();
}

bool Patrol::HasWaypoint() const
{
    // The sign is tested first because the cast would turn a negative index into a huge unsigned
    // one. In a route of 3 points the indexes 0 to 2 pass, while -1 and 3 do not.
    return m_index >= 0 && static_cast<size_t>(m_index) < m_waypoints.size();
}

void Patrol::FlyToWaypoint()
{
    // A loaded route may hold no point to go on to: it is then done.
    if (!HasWaypoint())
    {
        m_finished = 1;
        return;
    }
    const Vector3 point = m_waypoints[static_cast<size_t>(m_index)];
    m_subtasks.Switch(m_comeTo, [&](ComeTo& task) { task.SetDestination(point); });
}

bool Patrol::IsWaypointReached()
{
    if (!HasWaypoint())
        return false;
    PilotServices& services = *GetServices();
    const bool big = services.IsBigShip();
    float accuracy = 0.0f;
    // On a single pass over 4 points, indexes 0 to 2 take the positioning accuracy and index 3 the
    // patrol accuracy; in a loop all four take the patrol accuracy.
    if (m_loop != 0 || static_cast<size_t>(m_index) + 1 == m_waypoints.size())
        accuracy = GetAIParameter(big ? &AIParameters::m_patrolBigShipMotionAccuracy
                                      : &AIParameters::m_patrolSmallShipMotionAccuracy);
    else
        accuracy = GetAIParameter(big ? &AIParameters::m_bigShipPositioningAccuracy
                                      : &AIParameters::m_smallShipPositioningAccuracy);
    // Written as "not farther than", so a distance equal to the accuracy counts as reached, and so
    // does one that is not a number, which would otherwise never let the route move on.
    return !((m_waypoints[static_cast<size_t>(m_index)] - services.GetPosition()).Length() > accuracy);
}

void Patrol::Process(float dt)
{
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    if (const CommandIBombardYou* threat = FindBombardment(services))
    {
        const Vector3 point = threat->GetPosition();
        m_subtasks.Switch(m_missileResponse, [&](MissileResponse& task) { task.Start(point); });
    }
    HuntEnemy(services, m_engage, m_lastSearch, m_subtasks, m_destroyTarget);
    // Index 2 in a route of 3 points is the last, as 2 + 1 == 3. The value holds for the whole
    // tick, because the index changes only after its final use below.
    const bool last = static_cast<size_t>(m_index) + 1 == m_waypoints.size();
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        // At the last point of a single pass, coming within the accuracy is not enough: the patrol
        // ends when ComeTo itself is over. The waypoint step below does nothing for that point.
        if (current == &m_comeTo && m_loop == 0 && last && m_comeTo.IsOver())
            m_finished = 1;
        // After a fight, or the response to a threat, the route goes on towards the same point.
        else if (current != &m_comeTo && current->IsOver() && m_finished == 0)
            FlyToWaypoint();
    }
    if (m_finished == 0 && IsWaypointReached())
    {
        if (!last)
        {
            ++m_index;
            FlyToWaypoint();
        }
        else if (m_loop != 0)
        {
            // In a loop of 3 points the index runs 0, 1, 2 and then 0 again, so the patrol never
            // finishes by itself.
            m_index = 0;
            FlyToWaypoint();
        }
    }
    services.GetCommandQueue()->Clear();
}

bool Patrol::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = out.WriteInt32(static_cast<int32_t>(m_waypoints.size())) && ok;
    for (const Vector3& point : m_waypoints)
        ok = out.WriteVector3(point) && ok;
    ok = out.WriteInt32(m_index) && ok;
    ok = out.WriteInt32(m_loop) && ok;
    ok = out.WriteInt32(m_engage) && ok;
    ok = out.WriteFloat(m_lastSearch) && ok;
    ok = out.WriteInt32(m_finished) && ok;
    ok = m_comeTo.SaveState(out) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    return m_missileResponse.SaveState(out) && ok;
}

bool Patrol::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_subtasks.LoadCurrent(in) && ok;
    int32_t count = 0;
    // The count is checked before it sizes the vector: with 100 bytes left, 100 / 12 allows at
    // most 8 points, so 9 is refused, as is a negative count. Loading stops here because the place
    // of the later fields depends on the count.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kWaypointBytes)
        return false;
    m_waypoints.resize(static_cast<size_t>(count));
    for (Vector3& point : m_waypoints)
        ok = in.ReadVector3(point) && ok;
    ok = in.ReadInt32(m_index) && ok;
    ok = in.ReadInt32(m_loop) && ok;
    ok = in.ReadInt32(m_engage) && ok;
    ok = in.ReadFloat(m_lastSearch) && ok;
    ok = in.ReadInt32(m_finished) && ok;
    ok = m_comeTo.LoadState(in) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    ok = m_missileResponse.LoadState(in) && ok;
    // A point the route does not have would be read outside it: the route starts over.
    if (count > 0 && (m_index < 0 || m_index >= count))
    {
        // The loaded points stay and only the index is put back, but false still reports the bad
        // record. An empty route skips this check, and HasWaypoint turns its index down later.
        m_index = 0;
        return false;
    }
    return ok;
}
