#pragma once
// The strategies that keep a ship busy when it has no fight of its own. Stand
// is where every pilot AI begins and returns to: the ship keeps level, weaves
// when shot at (an interceptor of a pilot with fear), and flies towards a
// missile threat. Move flies to a point and is over on arrival. Patrol flies a
// route of points once or in a loop and also answers missile threats. With
// their engage flag set, all three fight the enemies they see (DestroyTarget)
// and then go on as before.
//
// Records (after the separator):
// Stand: engage, DestroyTarget, UnderAttack, KeepLevel, MissileResponse, the
// last search time, the running task's class id.
// Move: the running task's class id, the destination, engage, the last search
// time, ComeTo, DestroyTarget, then the two helper lines.
// Patrol: the running task's class id, the point count and the points, the
// index, loop, engage, the last search time, the finished flag, ComeTo,
// DestroyTarget and MissileResponse.

#include "ai/ComeTo.h"
#include "ai/DestroyTasks.h"
#include "ai/EvasionTasks.h"
#include "ai/KeepLevel.h"
#include "ai/Task.h"

#include <vector>

class Stand final : public TaskKind<110, Strategy>
{
public:
    Stand();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Back to keeping level; engage non-zero lets the ship hunt the enemies it sees.
    void Start(int32_t engage);
    void Process(float dt) override;
    bool IsOver() override { return false; }
    // "Stand\" and the running task's name ("\IS_OVER" after it when that is over).
    String GetName() override;
    void Stop() override { m_subtasks.StopSubtask(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }
    int32_t GetEngage() const { return m_engage; }

private:
    // What every tick reads comes first.
    Subtasks m_subtasks;
    float m_lastSearch = 0.0f;
    int32_t m_engage = 0;
    KeepLevel m_keepLevel;
    DestroyTarget m_destroyTarget;
    UnderAttack m_underAttack;
    MissileResponse m_missileResponse;
};

class Move final : public TaskKind<112, Strategy>
{
public:
    Move();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // To the point; engage non-zero lets the ship fight the enemies it meets on the way.
    void Start(const Vector3& destination, int32_t engage);
    void Process(float dt) override;
    // Arrived (or nothing runs).
    bool IsOver() override;
    String GetName() override { return m_subtasks.GetName("Move\\", "Move\\no_sub_task_defined"); }
    void Stop() override { m_subtasks.StopSubtask(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }
    const Vector3& GetDestination() const { return m_destination; }

private:
    // What every tick reads comes first.
    Subtasks m_subtasks;
    Vector3 m_destination;
    int32_t m_engage = 0;
    float m_lastSearch = 0.0f;
    ComeTo m_comeTo;
    DestroyTarget m_destroyTarget;
};

class Patrol final : public TaskKind<139, Strategy>
{
public:
    Patrol();

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    // Along the points from the first; loop non-zero starts again after the last. No points end
    // the patrol at once.
    void Start(const std::vector<Vector3>& points, int32_t loop, int32_t engage);
    void Process(float dt) override;
    bool IsOver() override { return m_finished != 0; }
    String GetName() override { return m_subtasks.GetName("Patrol\\", "Patrol"); }
    void Stop() override { m_subtasks.StopSubtask(); }
    bool SaveState(StreamOut& out) override;
    // False, with the route untouched, for a point count the stream cannot hold, and for an index
    // outside the route.
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }
    int32_t GetIndex() const { return m_index; }

private:
    // Within the accuracy of the point at the index: the patrol's own for a loop and for the last
    // point, ComeTo's for the points on the way.
    bool IsWaypointReached();
    // The index names a point of the route.
    bool HasWaypoint() const;
    // ComeTo afresh towards the point at the index; with no such point the patrol is done.
    void FlyToWaypoint();

    // What every tick reads comes first.
    Subtasks m_subtasks;
    int32_t m_index = 0;
    int32_t m_loop = 0;
    int32_t m_engage = 0;
    float m_lastSearch = 0.0f;
    int32_t m_finished = 0;
    std::vector<Vector3> m_waypoints;
    ComeTo m_comeTo;
    DestroyTarget m_destroyTarget;
    MissileResponse m_missileResponse;
};
