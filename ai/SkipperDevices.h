#pragma once
// The steering devices the AI's tasks own: each turns "face this way" or "be at
// this point at this speed" into pushes on the seven-particle body of the
// pilot's ship, through its PilotServices. A push either joins the pilot's
// steering sum (which also sets the throttle) or goes to single outer
// particles, equal and opposite on opposite ends so the ship turns in place.
// The devices keep no lists and allocate nothing while they work.
//
// Records (no separator): AttitudeDevice and HeadingDevice nothing; ThrustDevice
// the arrival distance; the skippers the arrival distance, turn angle, heading
// and thrust; FollowDevice the near distance, thrust, heading and attitude;
// LevelDevice its spare float and attitude; PeriodTimer counter and period.

#include "core/Quaternion.h"
#include "core/Serializable.h"
#include "core/Vector3.h"

class BaseCarcass;
class PilotServices;

// The foot of p on the line through a along u; a itself when u is shorter than 0.01.
Vector3 ProjectPointOnLine(const Vector3& a, const Vector3& u, const Vector3& p);
// v shortened to the length when it is longer.
Vector3 ClampLength(const Vector3& v, float length);

// The carcass on the way to the target within the look-ahead (the ship's velocity times AI.ini
// "collisionAvoidanceDistance", clipped to the target); null within 1.0 of the target and for an
// obstacle lighter than a tenth of the own ship.
BaseCarcass* FindObstacleAhead(PilotServices& services, const Vector3& target);
// The same looking towards the target at 0.75 of the ship's maximum speed.
BaseCarcass* FindObstacleTowards(PilotServices& services, const Vector3& target);

// The base of the devices: the services of the ship they steer, null until attached.
class SteeringDevice : public Serializable
{
public:
    // Sets the services here and in every device this one holds.
    virtual void Attach(PilotServices* services) { m_services = services; }
    PilotServices* GetServices() const { return m_services; }

protected:
    PilotServices* m_services = nullptr;
};

// Turns the ship towards an orientation with pairs of opposite pushes on the outer particles,
// each no longer than the steering power x dt.
class AttitudeDevice final : public SteeringDevice
{
public:
    // 0 without a push when within 0.0172788 rad of the orientation, else 1.
    int Process(const Quaternion& desired, float dt);
    // The same from the ship's orientation the caller has just read.
    int Process(const Quaternion& desired, const Quaternion& current, float dt);
    bool SaveState(StreamOut&) override { return true; }
    bool LoadState(StreamIn&) override { return true; }
};

// Turns the ship's nose towards a direction, rolling to the direction's up vector once it faces
// it within 4 degrees. A direction straight behind turns it about its up axis.
class HeadingDevice final : public SteeringDevice
{
public:
    void Attach(PilotServices* services) override;
    void Process(const Vector3& direction, float dt);
    // The same from the ship's orientation the caller has just read.
    void Process(const Vector3& direction, const Quaternion& orientation, float dt);
    bool SaveState(StreamOut& out) override { return m_attitude.SaveState(out); }
    bool LoadState(StreamIn& in) override { return m_attitude.LoadState(in); }

private:
    AttitudeDevice m_attitude;
};

// Pushes the ship towards a point beyond its arrival distance, never with more than the full-speed
// force x dt.
class ThrustDevice final : public SteeringDevice
{
public:
    explicit ThrustDevice(float arrival = 0.0f) : m_arrival(arrival) {}
    // At the speed given.
    void Process(const Vector3& point, float dt, float speed);
    // At a speed that falls with the distance, within the ship's (or its flight's) maximum.
    void Process(const Vector3& point, float dt);
    // Both forms along the way to the point from the ship's position the caller has just read.
    void ProcessWay(const Vector3& way, float dt, float speed);
    void ProcessWay(const Vector3& way, float dt);
    float GetArrival() const { return m_arrival; }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    float m_arrival;
};

// Flies a ship to a point: it turns first and thrusts once it faces the point within the turn
// angle.
class SkipperDevice : public SteeringDevice
{
public:
    SkipperDevice(float arrival, float turnAngle)
        : m_arrival(arrival), m_turnAngle(turnAngle), m_thrust(arrival)
    {
    }
    void Attach(PilotServices* services) override;
    virtual void Process(const Vector3& point, float dt, float speed);
    virtual void Process(const Vector3& point, float dt);
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

protected:
    // The way to the point when it lies beyond the arrival distance.
    bool IsAway(const Vector3& point, Vector3& way);
    // The ship in that orientation faces along the way within the turn angle.
    bool IsFacing(const Vector3& way, const Quaternion& orientation) const;

    float m_arrival;
    float m_turnAngle;
    HeadingDevice m_heading;
    ThrustDevice m_thrust;

private:
    // Both forms of Process, thrust(way) being the thrust device's call.
    template <class ThrustFn> void Steer(const Vector3& point, float dt, ThrustFn thrust);
};

// The skipper of a small ship, which keeps 30 % thrust ahead while it turns towards a distant
// point. A point or speed that is not a number is logged and steers nothing that tick.
class SmallShipSkipperDevice final : public SkipperDevice
{
public:
    using SkipperDevice::SkipperDevice;
    void Process(const Vector3& point, float dt, float speed) override;
    void Process(const Vector3& point, float dt) override;

private:
    // Both forms of Process, thrust(way) being the thrust device's call.
    template <class ThrustFn> void SteerSmall(const Vector3& point, float dt, ThrustFn thrust);
};

// Keeps a ship at a slot that moves with a velocity (a formation or escort place).
class FollowDevice final : public SteeringDevice
{
public:
    void Attach(PilotServices* services) override;
    void Process(const Vector3& point, const Vector3& velocity, float dt);
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    ThrustDevice m_thrust{1.0f};
    HeadingDevice m_heading;
    AttitudeDevice m_attitude;
    float m_near = 2.0f;
};

// Keeps a ship's heading and brings its wings level.
class LevelDevice final : public SteeringDevice
{
public:
    void Attach(PilotServices* services) override;
    // As the attitude device; 1 without a step.
    int Process(float dt);
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    AttitudeDevice m_attitude;
    // Carried in the record; nothing reads it.
    float m_spare = 0.0f;
};

// A counter and its period, kept in the records of the tasks that own one.
class PeriodTimer final : public Serializable
{
public:
    explicit PeriodTimer(float period = 0.0f) : m_period(period) {}
    float GetCounter() const { return m_counter; }
    float GetPeriod() const { return m_period; }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    float m_counter = 0.0f;
    float m_period;
};
