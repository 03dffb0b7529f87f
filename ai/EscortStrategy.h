#pragma once
// The escort order: the ship takes a place of its own beside another hull
// from that hull's escort dispatcher, follows the place as it moves, fights
// the enemies it sees on the way (DestroyTarget) and detours around what
// blocks the way to its place (AvoidCollision). It is over when the escorted
// object has gone.
//
// Record (after the separator): the running task's class id, the last search
// time, DestroyTarget, AvoidCollision, the follower, the escort place's id,
// the escorted object's UniqID and the two helper lines.

#include "ai/AvoidCollision.h"
#include "ai/DestroyTasks.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"
#include "core/UniqID.h"

class GameObject;

class Escort final : public TaskKind<121, Strategy>
{
public:
    Escort();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override;
    // Registers a place with the live object's dispatcher; the own ship and a dead object are not
    // escorted.
    void Start(GameObject* object);
    void Process(float dt) override;
    // Not attached, or no live escorted object.
    bool IsOver() override;
    String GetName() override { return m_subtasks.GetName("Escort\\", "Escort"); }
    // Gives the place back while the escorted object lives.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }
    UniqID GetEscorterID() const { return m_escorterId; }
    GameObject* GetEscorted() { return m_escorted.Get(); }

private:
    // The place's position and velocity from the live escorted object's dispatcher; both are left
    // as they were otherwise.
    void QueryEscortPlace(Vector3& position, Vector3& velocity);

    float m_lastSearch = 0.0f;
    DestroyTarget m_destroyTarget;
    AvoidCollision m_avoidCollision;
    FollowDevice m_follower;
    UniqID m_escorterId;
    GameObjectRef m_escorted;
    Subtasks m_subtasks;
};
