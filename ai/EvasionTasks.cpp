/*
 * Steers a ship through three short reactions to danger, each handing the actual flying to a
 * device or subtask it owns. UnderAttack pushes the ship forward itself and gives a heading device
 * a direction that is drawn anew at random intervals. RetreatingFromShip and MissileResponse work
 * out one destination in Start and leave the rest to ComeTo. Attach has to come before Start,
 * since without services no direction or destination is set. The distances, angles and times of
 * UnderAttack and MissileResponse come from the AI parameters, while a retreat gets its own from
 * the caller.
 */
#include "ai/EvasionTasks.h"

#include "ai/AIParameters.h"
#include "ai/CommandQueue.h"
#include "ai/PilotServices.h"
#include "ai/RandomDirectionInCone.h"
#include "ai/TaskConventions.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "ships/hulls/BaseCarcass.h"

namespace
{
const TaskRegistration<UnderAttack> kUnderAttackRegistration("UnderAttack");
const TaskRegistration<RetreatingFromShip> kRetreatingFromShipRegistration("RetreatingFromShip");
const TaskRegistration<MissileResponse> kMissileResponseRegistration("MissileResponse");

constexpr float kEvasionFullTurn = 6.2831855f;
// The retreat point lies this many times the distance away, so ComeTo only gives the direction.
constexpr float kRetreatReach = 1000.0f;

// The game's generator in [0, 1].
float EvasionRandom()
{
    // The factor is 1/32767, so a Rand() of 32767 gives 1 and 16384 gives about 0.5.
    return static_cast<float>(Rand()) * 0.00003051851f;
}

// Uniform in [-width, width].
float EvasionSpread(float width)
{
    // With width 10, a random 0 gives 10, 0.5 gives 0 and 1 gives -10.
    return width - 2.0f * width * EvasionRandom();
}
} // namespace

void UnderAttack::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_heading.Attach(services);
}

void UnderAttack::Start()
{
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    m_timeLeft = GetAIParameter(&AIParameters::m_maxUnderAttackTime);
    // Setting the last change one full span back lets the first step with a later clock pass the
    // test in Process and draw a direction. Until then the ship keeps its present heading.
    m_lastChange = services.GetTime() - GetAIParameter(&AIParameters::m_dirChangeTimeSpan);
    m_direction = services.GetOrientation().GetAxisZ();
}

bool UnderAttack::IsOver()
{
    // The services are asked only when attached. Before Start the time left is 0, so the task
    // counts as over.
    return m_timeLeft <= 0.0f || (IsAttached() && GetServices()->IsFearless());
}

void UnderAttack::Process(float dt)
{
    if (dt == 0.0f || !IsAttached() || IsOver())
        return;
    PilotServices& services = *GetServices();
    m_timeLeft -= dt;
    const Quaternion orientation = services.GetOrientation();
    // Thrust acts along the way the ship points now, not along the chosen direction; the heading
    // device turns the nose there meanwhile. Multiplying by dt keeps the total push independent of
    // the step length.
    services.AddSteering(orientation.GetAxisZ() * (dt * services.GetFullSpeedForce()));
    const float now = services.GetTime();
    if (now - m_lastChange > GetAIParameter(&AIParameters::m_dirChangeTimeSpan))
    {
        // The stamp is put into the future by a random part of the dispersion, which lengthens the
        // next wait. With a span of 2, a dispersion of 1 and a random 0.5, the next change comes
        // after more than 2.5 seconds.
        m_lastChange = now + EvasionRandom() * GetAIParameter(&AIParameters::m_dirChangeTimeSpanDispersion);
        const float tilt = EvasionSpread(GetAIParameter(&AIParameters::m_allowedAngle));
        const float spin = EvasionRandom() * kEvasionFullTurn;
        Vector3 direction = Vector3::kAxisZ;
        // Tilting the forward axis and then spinning it about Z spreads the directions over a cone
        // around forward. In the other order the spin would leave the axis unmoved and all
        // directions would lie in one plane.
        Quaternion::FromAxisAngle(Vector3::kAxisY, tilt).Rotate(direction);
        Quaternion::FromAxisAngle(Vector3::kAxisZ, spin).Rotate(direction);
        // The cone is built in the ship's frame and turned into the world here, so each new
        // direction is relative to the present heading and not to the one at Start.
        orientation.Rotate(direction);
        m_direction = direction;
    }
    m_heading.Process(m_direction, dt);
}

bool UnderAttack::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_heading.SaveState(out) && ok;
    ok = out.WriteFloat(m_timeLeft) && ok;
    ok = out.WriteFloat(m_lastChange) && ok;
    return out.WriteVector3(m_direction) && ok;
}

bool UnderAttack::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_heading.LoadState(in) && ok;
    ok = in.ReadFloat(m_timeLeft) && ok;
    ok = in.ReadFloat(m_lastChange) && ok;
    return in.ReadVector3(m_direction) && ok;
}

void RetreatingFromShip::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_comeTo.Attach(services);
}

void RetreatingFromShip::Start(BaseCarcass* ship, float distance, float sector)
{
    // The ship and the limits are kept even when the task is not attached, but then no retreat
    // point is set.
    m_ship.Assign(ship);
    m_distance = distance;
    m_sector = sector;
    if (!IsAttached())
        return;
    PilotServices& services = *GetServices();
    const Vector3 own = services.GetPosition();
    const BaseCarcass* from = GetTargetCarcass(m_ship);
    const Vector3 away =
        RandomDirectionInCone(from != nullptr ? own - from->GetPosition() : Vector3(), sector);
    // Without a way apart (no ship, or one at the same place) the ship flies straight on.
    const Vector3 direction =
        away.LengthSq() > 0.0f ? away.GetNormalized() : services.GetOrientation().GetAxisZ();
    // With a distance of 500 the point lies 500,000 units off, so the gap test in IsOver is met
    // long before the ship could arrive.
    m_point = own + direction * (distance * kRetreatReach);
    m_comeTo.SetDestination(m_point);
}

bool RetreatingFromShip::IsOver()
{
    return IsTargetLost(*this, m_ship) || GetGapToTarget(*this, m_ship) >= m_distance;
}

void RetreatingFromShip::Process(float dt)
{
    // IsOver is tested first, so a lost ship or a wide enough gap stops the steering at once.
    if (!IsOver())
        m_comeTo.Process(dt);
}

bool RetreatingFromShip::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = out.WriteFloat(m_distance) && ok;
    ok = out.WriteFloat(m_sector) && ok;
    ok = out.WriteVector3(m_point) && ok;
    return m_comeTo.SaveState(out) && ok;
}

bool RetreatingFromShip::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = in.ReadFloat(m_distance) && ok;
    ok = in.ReadFloat(m_sector) && ok;
    ok = in.ReadVector3(m_point) && ok;
    return m_comeTo.LoadState(in) && ok;
}

void MissileResponse::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_comeTo.Attach(services);
}

void MissileResponse::Start(const Vector3& threat)
{
    if (!IsAttached())
        return;
    const Vector3 own = GetServices()->GetPosition();
    Vector3 way = threat - own;
    // A threat within 0.01 units gives no usable direction, so the world's Z axis stands in for
    // it.
    way = way.LengthSq() > 0.0001f ? way.GetNormalized() : Vector3::kAxisZ;
    // The threat gives only the direction. With a parameter of 1000 and a threat 300 away, the
    // destination lies 1000 away, beyond the threat.
    m_destination = own + way * GetAIParameter(&AIParameters::m_possibleDistanceToEnemy);
    const float blur = GetAIParameter(&AIParameters::m_enemyDistortionRadius);
    // Each axis is shifted on its own, so the blur fills a cube and not a sphere: a radius of 10
    // can move the point by up to about 17.3 along a diagonal.
    m_destination.x += EvasionSpread(blur);
    m_destination.y += EvasionSpread(blur);
    m_destination.z += EvasionSpread(blur);
    m_comeTo.SetDestination(m_destination);
}

void MissileResponse::Process(float dt)
{
    if (!IsAttached())
        return;
    m_comeTo.Process(dt);
    // What arrives during the response is thrown away.
    GetServices()->GetCommandQueue()->Clear();
}

bool MissileResponse::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = out.WriteVector3(m_destination) && ok;
    return m_comeTo.SaveState(out) && ok;
}

bool MissileResponse::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = in.ReadVector3(m_destination) && ok;
    return m_comeTo.LoadState(in) && ok;
}
