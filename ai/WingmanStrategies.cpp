/*
 * Runs two wingman strategies as switches over the same three kinds of member task: following the
 * leader, evading and destroying a target. On each tick Process first lets HandleCommands turn
 * queued orders into a change of task, then steps the running one and falls back to the leader
 * when it is over. Evasion comes before the other orders in both. ActLikeMe empties the command
 * queue at the end of its tick, while Defend takes out just its own order. Process does nothing
 * before Attach, and a load restores the running task without starting it.
 */
#include "ai/WingmanStrategies.h"

#include "ai/CommandKinds.h"
#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"
#include "core/Stream.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// Strategies are members of the pilot AI, never created from their ids.
const ClassRegistrar kActLikeMeRow(ActLikeMe::kClassID.GetID(), "ActLikeMe", 109);
const ClassRegistrar kDefendRow(Defend::kClassID.GetID(), "Defend", 109);

constexpr int kWingmanShootReport = 0x800;
constexpr int kSupportMe = 0x40000;
constexpr int kStopSupport = 0x80000;
constexpr int kSupportMissile = 0x200000;
constexpr int kDefendOrder = 0x400000;
constexpr int kStopMissile = 0x1000000;

// The live carcass a target command names, or null.
BaseCarcass* TargetOf(Command* command)
{
    auto* order = dynamic_cast<TargetCommand*>(command);
    GameObject* target = order != nullptr ? order->GetTarget() : nullptr;
    return target != nullptr && target->IsKindOf(BaseCarcass::GetStaticClassID())
               ? static_cast<BaseCarcass*>(target)
               : nullptr;
}
} // namespace

bool IsShotAtAndAfraid(PilotServices& services)
{
    return services.GetCommandQueue()->Find(kWingmanShootReport) != nullptr && services.IsInterceptor() &&
           !services.IsFearless();
}

ActLikeMe::ActLikeMe()
{
    m_subtasks.Add(m_underAttack);
    m_subtasks.Add(m_destroyTarget);
    m_subtasks.Add(m_followLeader);
}

void ActLikeMe::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void ActLikeMe::FollowLeader()
{
    m_subtasks.Switch(m_followLeader, [](::FollowLeader& task) { task.Start(); });
}

void ActLikeMe::Start()
{
    FollowLeader();
}

// At most one order is acted on per tick, in the sequence evade, attack, stop support, missile
// support, stop missiles. Orders passed over are not kept for later, since Process clears the
// queue.
void ActLikeMe::HandleCommands()
{
    PilotServices& services = *GetServices();
    CommandQueue& queue = *services.GetCommandQueue();
    if (IsShotAtAndAfraid(services))
    {
        // Switch stops and starts even the task already running, so each tick with a report begins
        // the evasion afresh.
        m_subtasks.Switch(m_underAttack, [](UnderAttack& task) { task.Start(); });
        return;
    }
    if (queue.Find(kSupportMe) != nullptr)
    {
        // The command is owned here once taken and dies with the block. Without a live carcass as
        // target the running task goes on, yet the orders below are still skipped.
        std::unique_ptr<Command> support = queue.Take(kSupportMe);
        if (BaseCarcass* target =
                dynamic_cast<CommandSupportMe*>(support.get()) != nullptr ? TargetOf(support.get()) : nullptr)
            m_subtasks.Switch(m_destroyTarget, [target](DestroyTarget& task) { task.Start(target); });
        return;
    }
    if (queue.Find(kStopSupport) != nullptr)
    {
        FollowLeader();
        return;
    }
    if (queue.Find(kSupportMissile) != nullptr)
    {
        std::unique_ptr<Command> support = queue.Take(kSupportMissile);
        if (BaseCarcass* target = dynamic_cast<CommandSupportAttackMissile*>(support.get()) != nullptr
                                      ? TargetOf(support.get())
                                      : nullptr)
        {
            // The ship itself returns to its leader, dropping any attack of its own; just its
            // missiles get the target.
            FollowLeader();
            services.SetRocketTarget(target, 2);
        }
        return;
    }
    if (queue.Find(kStopMissile) != nullptr)
    {
        FollowLeader();
        services.StopWeapons();
    }
}

void ActLikeMe::Process(float dt)
{
    if (!IsAttached())
        return;
    HandleCommands();
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        // FollowLeader is left out, so that it is not stopped and started again on each tick it
        // reports itself over.
        if (current->IsOver() && current != &m_followLeader)
            FollowLeader();
    }
    GetServices()->GetCommandQueue()->Clear();
}

bool ActLikeMe::SaveState(StreamOut& out)
{
    // Each write stands before the && ok, so a failure does not skip the later records. LoadState
    // must read in the same order.
    bool ok = WriteSeparator(out);
    ok = m_subtasks.SaveCurrent(out) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    return m_followLeader.SaveState(out) && ok;
}

bool ActLikeMe::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_subtasks.LoadCurrent(in) && ok;
    ok = m_underAttack.LoadState(in) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    return m_followLeader.LoadState(in) && ok;
}

Defend::Defend()
{
    m_subtasks.Add(m_followLeader);
    m_subtasks.Add(m_underAttack);
    m_subtasks.Add(m_destroyTarget);
}

void Defend::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void Defend::FollowLeader()
{
    m_subtasks.Switch(m_followLeader, [](::FollowLeader& task) { task.Start(); });
}

void Defend::Start()
{
    if (IsAttached())
        GetServices()->StartCloaking();
    FollowLeader();
}

void Defend::Stop()
{
    m_subtasks.StopSubtask();
    if (IsAttached())
        GetServices()->StopCloaking();
}

void Defend::HandleCommands()
{
    PilotServices& services = *GetServices();
    if (IsShotAtAndAfraid(services))
    {
        m_subtasks.Switch(m_underAttack, [](UnderAttack& task) { task.Start(); });
        return;
    }
    std::unique_ptr<Command> order = services.GetCommandQueue()->Take(kDefendOrder);
    auto* defend = dynamic_cast<CommandDefend*>(order.get());
    if (ShipCarcass* attacker = defend != nullptr ? defend->GetPilotShip() : nullptr)
        m_subtasks.Switch(m_destroyTarget, [attacker](DestroyTarget& task) { task.Start(attacker); });
}

void Defend::Process(float dt)
{
    if (!IsAttached())
        return;
    HandleCommands();
    // A tick with no game time still takes orders, so a task may be switched above and get its
    // first step later.
    if (dt == 0.0f)
        return;
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        if (current->IsOver())
            FollowLeader();
    }
}

bool Defend::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_followLeader.SaveState(out) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    ok = m_destroyTarget.SaveState(out) && ok;
    // The running task's id comes last here, unlike in ActLikeMe, so the two records cannot be
    // read for each other.
    return m_subtasks.SaveCurrent(out) && ok;
}

bool Defend::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_followLeader.LoadState(in) && ok;
    ok = m_underAttack.LoadState(in) && ok;
    ok = m_destroyTarget.LoadState(in) && ok;
    return m_subtasks.LoadCurrent(in) && ok;
}
