#pragma once
// The detour around the first obstacle between a ship and the point it wants to
// reach. Every way check (at once after Start, then every AI.ini
// "wayCheckFrequency" seconds) asks whether the way to the point is free; when
// it is, the task is over. Otherwise it turns the way to the point away from
// the obstacle in steps of 10 degrees up to 100 and steers for the first
// candidate that is free, or, when none is, for a point straight sideways.
//
// Record: the separator; the small and the big skipper; the target point; the
// waypoint; the timer; the done flag.

#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/Vector3.h"

// A ship's pair of skippers: a big ship steers with the big one, any other with the small one.
class ShipSkippers
{
public:
    ShipSkippers(float smallArrival, float smallTurn, float bigArrival, float bigTurn)
        : m_small(smallArrival, smallTurn), m_big(bigArrival, bigTurn)
    {
    }
    void Attach(PilotServices* services);
    // Towards the point, at the speed the skipper chooses.
    void Steer(const Vector3& point, float dt);
    bool Save(StreamOut& out);
    bool Load(StreamIn& in);

private:
    SmallShipSkipperDevice m_small;
    SkipperDevice m_big;
};

class AvoidCollision final : public TaskKind<136>
{
public:
    AvoidCollision();

    void Attach(PilotServices* services) override;
    // The way check comes in the next step.
    void Start(const Vector3& point);
    // A new point to reach; the detour goes on.
    void SetTarget(const Vector3& point) { m_target = point; }
    void Process(float dt) override;
    bool IsOver() override { return m_done != 0; }
    String GetName() override { return String("AvoidCollision"); }
    void Stop() override {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const Vector3& GetTarget() const { return m_target; }
    const Vector3& GetWaypoint() const { return m_waypoint; }
    float GetTimer() const { return m_timer; }

private:
    // Finds the waypoint around the obstacle on the way to the target; false when the way is free.
    bool CheckWay();

    ShipSkippers m_skippers;
    Vector3 m_target;
    Vector3 m_waypoint;
    float m_timer = 0.0f;
    int32_t m_done = 0;
};
