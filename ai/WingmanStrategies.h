#pragma once
// The strategies of a wingman, given by its flight: both keep the ship at its
// place in the formation (FollowLeader) and weave away when an interceptor of a
// pilot with fear is shot at (UnderAttack). ActLikeMe joins the leader's own
// fights: it attacks what the leader asks it to, fires its missiles where the
// leader fires and returns to the leader when told. Defend attacks whoever
// attacks a member of the flight, and keeps the flight's cloaking modules on
// while it runs. Neither ends by itself.
//
// Records (after the separator): ActLikeMe the running task's class id,
// UnderAttack, DestroyTarget and FollowLeader; Defend FollowLeader, UnderAttack,
// DestroyTarget and the running task's class id.

#include "ai/DestroyTasks.h"
#include "ai/EvasionTasks.h"
#include "ai/KeepLevel.h"
#include "ai/Task.h"

class ActLikeMe final : public TaskKind<113, Strategy>
{
public:
    ActLikeMe();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Follows the leader.
    void Start();
    void Process(float dt) override;
    bool IsOver() override { return false; }
    String GetName() override { return m_subtasks.GetName("ActLikeMe\\", "ActLikeMe\\no_sub_task_defined"); }
    void Stop() override { m_subtasks.StopSubtask(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

private:
    // The first of the queued orders that applies.
    void HandleCommands();
    void FollowLeader();

    UnderAttack m_underAttack;
    DestroyTarget m_destroyTarget;
    ::FollowLeader m_followLeader;
    Subtasks m_subtasks;
};

class Defend final : public TaskKind<118, Strategy>
{
public:
    Defend();

    void Attach(PilotServices* services) override;
    // Cloaks the flight and follows the leader.
    void Start();
    void Process(float dt) override;
    bool IsOver() override { return false; }
    String GetName() override { return m_subtasks.GetName("Defend\\", "Defend\\no subtask selected"); }
    // Stops the running task and uncloaks the flight.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

private:
    void HandleCommands();
    void FollowLeader();

    ::FollowLeader m_followLeader;
    UnderAttack m_underAttack;
    DestroyTarget m_destroyTarget;
    Subtasks m_subtasks;
};

// An attack report this tick makes an interceptor of a pilot with fear evade.
bool IsShotAtAndAfraid(PilotServices& services);
