/*
 * Turns a wanted point, velocity or orientation into pushes on the ship, with all reading and
 * pushing done through PilotServices. Turning runs down a chain: a direction becomes a wanted
 * orientation, and the attitude step turns the remaining error into opposed pushes on the six
 * outer particles. Thrust is separate and adds to the steering sum of the tick. The skipper and
 * follow devices decide in each step which of the two to use, by distance and by the angle between
 * nose and way. Attach hands the services down to the nested devices, so it has to come before any
 * Process call.
 */
#include "ai/SkipperDevices.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "ships/hulls/ShipCarcass.h"

#include <array>
#include <cmath>

namespace
{
// No push below this angle.
constexpr float kAttitudeDeadZone = 0.017278760075569152f;
// The angle left unturned, so the ship stops just short rather than overshooting.
constexpr float kAttitudeSlack = 0.017453292f;
// Within this angle the heading also rolls the ship upright.
constexpr float kHeadingLookAngle = 0.06981317f;
// A small ship keeps this share of its full thrust ahead while it turns.
constexpr float kTurnThrust = 0.3f;

Vector3 Forward(PilotServices& services)
{
    return services.GetOrientation().GetAxisZ();
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The look-ahead from the ship's position clipped to the target, the obstacle there and the mass
// test.
BaseCarcass* ObstacleAlong(PilotServices& services, const Vector3& position, const Vector3& target,
                           Vector3 look)
{
    const Vector3 toTarget = target - position;
    if (toTarget.Length() < 1.0f)
        return nullptr;
    // Clipped to the target, the look cannot report something that lies beyond the point the ship
    // is going to.
    if (toTarget.Length() < look.Length())
        look = toTarget;
    BaseCarcass* obstacle = services.FindObstacleOnWay(position + look);
    // Light obstacles don't count: a ship of mass 500 ignores a carcass below 50.
    if (obstacle != nullptr && obstacle->GetMass() < 0.1f * services.GetMass())
        return nullptr;
    return obstacle;
}

// The value is multiplied by a velocity, so it works as a time in spite of the field's name: 2 at
// a speed of 50 looks 100 ahead. Without parameters it is 0 and the look shrinks to the ship's own
// position.
float AvoidanceSeconds()
{
    return g_AIParameters != nullptr ? g_AIParameters->m_collisionAvoidanceDistance : 0.0f;
}
} // namespace

Vector3 ProjectPointOnLine(const Vector3& a, const Vector3& u, const Vector3& p)
{
    if (u.Length() <= 0.01f)
        return a;
    // Dividing by u.Dot(u) lets u have any length above 0.01. With a = (0,0,0), u = (0,0,2) and p
    // = (3,0,4), t is 8 / 4 = 2 and the foot is (0,0,4).
    const float t = (p.Dot(u) - a.Dot(u)) / u.Dot(u);
    return a + u * t;
}

Vector3 ClampLength(const Vector3& v, float length)
{
    return v.Length() > length ? v.GetNormalized() * length : v;
}

// Looks along the present velocity, which may point away from the target; the target only limits
// how far. FindObstacleTowards looks along the way to the target instead, whatever the ship's
// motion.
BaseCarcass* FindObstacleAhead(PilotServices& services, const Vector3& target)
{
    return ObstacleAlong(services, services.GetPosition(), target,
                         services.GetVelocity() * AvoidanceSeconds());
}

BaseCarcass* FindObstacleTowards(PilotServices& services, const Vector3& target)
{
    const Vector3 position = services.GetPosition();
    const Vector3 toTarget = target - position;
    const Vector3 direction = toTarget.IsZero() ? toTarget : toTarget.GetNormalized();
    // The reach assumes three quarters of the maximum speed, so even a ship at rest looks ahead: a
    // maximum of 100 and 2 seconds give 150.
    return ObstacleAlong(services, position, target,
                         direction * (services.GetMaxSpeed() * 0.75f * AvoidanceSeconds()));
}

int AttitudeDevice::Process(const Quaternion& desired, float dt)
{
    return Process(desired, m_services->GetOrientation(), dt);
}

// Returns 1 when it has pushed and 0 when the error is too small to act on or there is no mass to
// push. LevelDevice passes this answer on to its caller.
int AttitudeDevice::Process(const Quaternion& desired, const Quaternion& current, float dt)
{
    PilotServices& services = *m_services;
    // The order of the factors matters: HeadingDevice builds desired as orientation * turn, and
    // this product gives that turn back. Its axis is then used directly with the particle
    // positions.
    Quaternion error = current.Inverse() * desired;
    if (error.Dot(error) > 1.0f)
        error.Normalize();
    // q and -q are one orientation: take the shorter way round rather than a turn past half a circle.
    if (error.w < 0.0f)
        error = Quaternion(-error.x, -error.y, -error.z, -error.w);
    Vector3 axis;
    float angle = 0.0f;
    error.ToAxisAngle(axis, angle);
    // Each outer particle is reckoned at 0.12 of the ship's mass, both for the push and for the
    // stopping speed.
    const float mass = 0.12f * services.GetMass();
    // The negated comparisons also catch NaN. A lost ship answers a mass of 0 and ends here,
    // before power is divided by it.
    if (!(angle >= kAttitudeDeadZone) || axis.LengthSq() < 0.001f || !(mass > 0.0f))
        return 0;
    const float power = services.GetSteeringPower();
    // The centre and the outer particles pushed: the +Z, +X and +Y ends.
    static constexpr std::array<int, 4> kRead = {0, 1, 4, 6};
    std::array<PilotServices::ParticleState, kRead.size()> particles;
    // Three ends are enough, since each opposite end gets the same push reversed.
    services.GetParticleStates(kRead, particles);
    const Vector3 centre = particles[0].position;
    const Vector3 centreVelocity = particles[0].velocity;
    // Between the dead zone and the slack this is 0, so the push then only takes out the turning
    // speed the ship still has. An angle of 0.1 leaves about 0.0825 to turn.
    const float remaining = angle < kAttitudeSlack ? 0.0f : angle - kAttitudeSlack;

    // The velocity each outer particle should have: the centre's plus the turning speed from which
    // the push stops it over the remaining arc.
    const auto push = [&](const PilotServices::ParticleState& particle)
    {
        const Vector3 foot = ProjectPointOnLine(centre, axis, particle.position);
        const Vector3 inward = foot - particle.position;
        // The radius turns the remaining angle into an arc, and the speed is the root of 2 x
        // acceleration x arc. With power / mass = 2, radius 4 and 0.25 left, that is sqrt(4) = 2.
        // A particle on the axis has no arc and only follows the centre.
        const float radius = inward.Length();
        Vector3 turning;
        if (radius >= 0.001f)
            turning =
                inward.Cross(axis).GetNormalized() * std::sqrt(2.0f * (power / mass) * radius * remaining);
        return (centreVelocity + turning - particle.velocity) * mass;
    };
    const Vector3 f1 = push(particles[1]);
    const Vector3 f4 = push(particles[2]);
    const Vector3 f6 = push(particles[3]);
    // The pushes are mass times a change of velocity, so they are compared with power times the
    // step: a power of 50 over 0.04 allows 2.
    const float limit = power * dt;
    // Each pair of pushes cancels out, so the ship turns without its centre being driven off. The
    // order is that of particles 1 to 6, which puts the plus end first on Z but second on X and Y.
    services.ApplyOuterForces({ClampLength(f1, limit), ClampLength(-f1, limit), ClampLength(-f4, limit),
                               ClampLength(f4, limit), ClampLength(-f6, limit), ClampLength(f6, limit)});
    return 1;
}

// The nested device needs the services too, as it does the pushing; this one reads the orientation
// for the short Process.
void HeadingDevice::Attach(PilotServices* services)
{
    SteeringDevice::Attach(services);
    m_attitude.Attach(services);
}

void HeadingDevice::Process(const Vector3& direction, float dt)
{
    Process(direction, m_services->GetOrientation(), dt);
}

void HeadingDevice::Process(const Vector3& direction, const Quaternion& orientation, float dt)
{
    if (direction.Length() < 0.001f)
        return;
    const Vector3 forward = orientation.GetAxisZ();
    const Vector3 look = direction.GetNormalized();
    // Far off the direction, only the shortest turn of the nose is asked for and the roll is left
    // alone. Only within 4 degrees does the wanted orientation fix the roll as well.
    const float angle = AngleBetweenVectors(look, forward);
    Quaternion desired;
    if (angle < kHeadingLookAngle)
    {
        desired = Quaternion::FromLookDirection(look, GetUpVector(look));
    }
    else
    {
        const Vector3 normal = forward.Cross(look);
        Quaternion turn;
        // At 4 degrees or more off the nose the squared sine is at least 0.0048, so a value below
        // 0.001 means that look lies within about 2 degrees of straight behind.
        if (normal.LengthSq() >= 0.001f)
            turn = Quaternion::FromAxisAngle(normal.GetNormalized(), angle);
        else if (look.Dot(forward) < 0.0f)
            // Straight behind no cross product names an axis: the ship turns about its up axis.
            turn = Quaternion::FromAxisAngle(orientation.GetAxisY().GetNormalized(), angle);
        desired = orientation * turn;
    }
    desired.Normalize();
    m_attitude.Process(desired, orientation, dt);
}

void ThrustDevice::Process(const Vector3& point, float dt, float speed)
{
    ProcessWay(point - m_services->GetPosition(), dt, speed);
}

void ThrustDevice::Process(const Vector3& point, float dt)
{
    ProcessWay(point - m_services->GetPosition(), dt);
}

// Holds the given speed all the way, without slowing near the end. Inside m_arrival it does
// nothing, so it doesn't brake there either.
void ThrustDevice::ProcessWay(const Vector3& way, float dt, float speed)
{
    if (!(dt > 0.0f))
        return;
    PilotServices& services = *m_services;
    if (!(way.Length() > m_arrival))
        return;
    // Subtracting the whole velocity also cancels sideways drift. With mass 10, a wanted 20 and 15
    // already flown along the way, the push is 50; a full force of 1000 over 0.04 cuts it to 40.
    Vector3 force = (way.GetNormalized() * speed - services.GetVelocity()) * services.GetMass();
    const float limit = services.GetFullSpeedForce() * dt;
    if (limit < force.Length())
        force = force.GetNormalized() * limit;
    services.AddSteering(force);
}

void ThrustDevice::ProcessWay(const Vector3& way, float dt)
{
    if (!(dt > 0.0f))
        return;
    PilotServices& services = *m_services;
    const float distance = way.Length();
    if (!(distance > m_arrival))
        return;
    // The wanted speed shrinks with the distance left, so the ship slows as it comes in: 100
    // beyond the arrival distance asks for about 35.
    Vector3 wanted = way.GetNormalized() * services.GetSpeedFactor(distance - m_arrival);
    // A flight flies at its slowest ship's speed, a leader of others at 0.7 of it; a ship on its
    // own keeps to its own maximum.
    float limit = services.GetMaxSpeed();
    if (ShipFlight* flight = services.GetFlight())
    {
        limit = flight->GetMinMaxSpeed();
        // With a slowest ship of 100 the leader flies at 70, which leaves the others speed in hand
        // to close up. A flight of one keeps the 100.
        if (flight->GetShipCount() > 1 && services.IsFlightLeader())
            limit *= 0.7f;
    }
    if (wanted.Length() > limit)
        wanted = wanted.GetNormalized() * limit;
    Vector3 force = (wanted - services.GetVelocity()) * services.GetMass();
    const float full = services.GetFullSpeedForce() * dt;
    if (full < force.Length() && force.LengthSq() > 0.001f)
        force = force.GetNormalized() * full;
    services.AddSteering(force);
}

bool ThrustDevice::SaveState(StreamOut& out)
{
    return out.WriteFloat(m_arrival);
}

bool ThrustDevice::LoadState(StreamIn& in)
{
    return in.ReadFloat(m_arrival);
}

void SkipperDevice::Attach(PilotServices* services)
{
    SteeringDevice::Attach(services);
    m_heading.Attach(services);
    m_thrust.Attach(services);
}

// Fills way in either case, so the caller needs no second read of the position.
bool SkipperDevice::IsAway(const Vector3& point, Vector3& way)
{
    way = point - m_services->GetPosition();
    return way.Length() > m_arrival;
}

bool SkipperDevice::IsFacing(const Vector3& way, const Quaternion& orientation) const
{
    return AngleBetweenVectors(way, orientation.GetAxisZ()) < m_turnAngle;
}

// The ship's position and orientation are read once a step: the pushes of a step only add up for
// the body's next move, so the ship stands as read until the step is over.
template <class ThrustFn> void SkipperDevice::Steer(const Vector3& point, float dt, ThrustFn thrust)
{
    Vector3 way;
    if (!IsAway(point, way))
        return;
    const Quaternion orientation = m_services->GetOrientation();
    // Thrust acts along the way and not along the nose, so without this test the ship would slide
    // sideways or backwards while still turning.
    if (IsFacing(way, orientation))
        thrust(way);
    m_heading.Process(way, orientation, dt);
}

void SkipperDevice::Process(const Vector3& point, float dt, float speed)
{
    Steer(point, dt, [&](const Vector3& way) { m_thrust.ProcessWay(way, dt, speed); });
}

void SkipperDevice::Process(const Vector3& point, float dt)
{
    Steer(point, dt, [&](const Vector3& way) { m_thrust.ProcessWay(way, dt); });
}

bool SkipperDevice::SaveState(StreamOut& out)
{
    // Each call stands before "&& ok", so the later values are still written after a failure.
    // LoadState must read in this same order.
    bool ok = out.WriteFloat(m_arrival);
    ok = out.WriteFloat(m_turnAngle) && ok;
    ok = m_heading.SaveState(out) && ok;
    return m_thrust.SaveState(out) && ok;
}

bool SkipperDevice::LoadState(StreamIn& in)
{
    bool ok = in.ReadFloat(m_arrival);
    ok = in.ReadFloat(m_turnAngle) && ok;
    ok = m_heading.LoadState(in) && ok;
    return m_thrust.LoadState(in) && ok;
}

template <class ThrustFn>
void SmallShipSkipperDevice::SteerSmall(const Vector3& point, float dt, ThrustFn thrust)
{
    // A bad number would spread through the body into every position it touches.
    if (!IsFinite(point))
    {
        LogError("SmallShipSkipperDevice::Process desiredPos bad\n");
        return;
    }
    Vector3 way;
    if (!IsAway(point, way))
        return;
    const Quaternion orientation = m_services->GetOrientation();
    if (IsFacing(way, orientation))
    {
        // The same step as in SkipperDevice::Steer; only the turning case below differs.
        thrust(way);
        m_heading.Process(way, orientation, dt);
        return;
    }
    // Turning, with some thrust ahead towards a point farther than three ship sizes.
    m_heading.Process(way, orientation, dt);
    PilotServices& services = *m_services;
    // This push follows the nose, so the ship flies a curve instead of turning on the spot: at
    // size 20 it applies beyond 60.
    if (way.Length() > 3.0f * services.GetSize())
        services.AddSteering(orientation.GetAxisZ() * (services.GetFullSpeedForce() * dt * kTurnThrust));
}

void SmallShipSkipperDevice::Process(const Vector3& point, float dt, float speed)
{
    // NaN fails every comparison, so the force limit in ProcessWay would let it through. The point
    // is checked here as well because SteerSmall is not reached.
    if (std::isnan(speed))
    {
        LogError("SmallShipSkipperDevice::Process desiredSpeed bad\n");
        if (!IsFinite(point))
            LogError("SmallShipSkipperDevice::Process desiredPos bad\n");
        return;
    }
    SteerSmall(point, dt, [&](const Vector3& way) { m_thrust.ProcessWay(way, dt, speed); });
}

void SmallShipSkipperDevice::Process(const Vector3& point, float dt)
{
    SteerSmall(point, dt, [&](const Vector3& way) { m_thrust.ProcessWay(way, dt); });
}

void FollowDevice::Attach(PilotServices* services)
{
    SteeringDevice::Attach(services);
    m_thrust.Attach(services);
    m_heading.Attach(services);
    m_attitude.Attach(services);
}

// Chooses by the speed of the slot and the distance to it. With a maximum of 100, a wingman near a
// slot moving at up to 40 only copies its leader's orientation. Otherwise a slot at up to 30 is
// approached with slowing thrust, a faster one nearby has its velocity matched, and a faster one
// far off is chased at full speed.
void FollowDevice::Process(const Vector3& point, const Vector3& velocity, float dt)
{
    if (!(dt > 0.0f))
        return;
    PilotServices& services = *m_services;
    const Vector3 way = point - services.GetPosition();
    const Vector3 forward = Forward(services);
    const float speed = velocity.Length();
    const float maxSpeed = services.GetMaxSpeed();
    const bool near = way.Length() < m_near;
    if (speed <= 0.4f * maxSpeed && near && !services.IsFlightLeader())
    {
        // Parked at a slow slot, a wingman takes its leader's orientation.
        ShipFlight* flight = services.GetFlight();
        // Without a flight or a leader's ship nothing is pushed in this step.
        if (ShipCarcass* leader = flight != nullptr ? flight->GetLeaderShip() : nullptr)
            m_attitude.Process(leader->GetOrientation(), dt);
        return;
    }
    if (speed <= 0.3f * maxSpeed)
    {
        // A way this short has no usable direction, so the angle test of 15 degrees is passed
        // over.
        if (way.Length() <= 0.001f || AngleBetweenVectors(forward, way) < 0.2617994f)
            m_thrust.Process(point, dt);
    }
    else if (near)
    {
        // Position plus velocity makes the way equal to the slot's velocity, so the ship matches
        // its direction and speed rather than aiming at the slot itself.
        if (speed <= 0.001f || AngleBetweenVectors(forward, velocity) < 0.5235988f)
            m_thrust.Process(services.GetPosition() + velocity, dt, speed);
        m_heading.Process(velocity, dt);
        return;
    }
    else if (AngleBetweenVectors(forward, way) < 0.5235988f)
    {
        // No slowing is needed here: once within m_near, the branch above takes over and matches
        // the slot's speed.
        m_thrust.Process(point, dt, maxSpeed);
    }
    m_heading.Process(way, dt);
}

bool FollowDevice::SaveState(StreamOut& out)
{
    bool ok = out.WriteFloat(m_near);
    ok = m_thrust.SaveState(out) && ok;
    ok = m_heading.SaveState(out) && ok;
    return m_attitude.SaveState(out) && ok;
}

bool FollowDevice::LoadState(StreamIn& in)
{
    bool ok = in.ReadFloat(m_near);
    ok = m_thrust.LoadState(in) && ok;
    ok = m_heading.LoadState(in) && ok;
    return m_attitude.LoadState(in) && ok;
}

void LevelDevice::Attach(PilotServices* services)
{
    SteeringDevice::Attach(services);
    m_attitude.Attach(services);
}

// Returns 1 while it is still levelling, and also for a step without time; 0 once AttitudeDevice
// finds nothing left to correct.
int LevelDevice::Process(float dt)
{
    if (!(dt > 0.0f))
        return 1;
    const Quaternion orientation = m_services->GetOrientation();
    const Vector3 forward = orientation.GetAxisZ();
    // Dropping y takes out the pitch and keeps the compass heading: a forward of (0.6, 0.8, 0)
    // becomes (1, 0, 0) once normalized. The fixed up axis below takes out the roll.
    Vector3 heading(forward.x, 0.0f, forward.z);
    if (std::fabs(forward.z) + std::fabs(forward.x) < 0.001f)
    {
        // Nose straight up or down: the belly names the heading.
        const Vector3 up = orientation.GetAxisY();
        // With the nose up and the up axis at (0, 0, -1), the heading is (0, 0, 1), the way the
        // ship faced before it pitched up.
        heading = Vector3(-up.x, 0.0f, -up.z);
    }
    heading.Normalize();
    return m_attitude.Process(Quaternion::FromLookDirection(heading, Vector3::kAxisY), orientation, dt);
}

bool LevelDevice::SaveState(StreamOut& out)
{
    // Unlike the skipper devices, this stops at the first failure and leaves the attitude
    // unwritten.
    return out.WriteFloat(m_spare) && m_attitude.SaveState(out);
}

bool LevelDevice::LoadState(StreamIn& in)
{
    return in.ReadFloat(m_spare) && m_attitude.LoadState(in);
}

bool PeriodTimer::SaveState(StreamOut& out)
{
    return out.WriteFloat(m_counter) && out.WriteFloat(m_period);
}

bool PeriodTimer::LoadState(StreamIn& in)
{
    // The counter comes first, as in SaveState; if reading it fails, m_period keeps its value.
    return in.ReadFloat(m_counter) && in.ReadFloat(m_period);
}
