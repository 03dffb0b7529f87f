/*
 * Moves a rigid box as seven particles, one at the centre and one at each end of its three axes,
 * held in shape by a distance constraint between every pair. The particles carry the body's state:
 * orientation is read back from them, and the setters write new particle positions. Impulses
 * gather per particle until Update limits them, hands them to the particle world and steps it.
 * After each step three particle positions go into a ring of samples, which serves to stop a body
 * that has all but come to rest. A record that cannot be used is replaced by a freshly built body.
 */
#include "ships/physics/KinematicCarcass.h"

#include "core/Log.h"
#include "core/Prefetch.h"
#include "core/Stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The shares must add up to one body: 0.28 for the centre and six ends of 0.12 make 1.00, so a
// mass of 100 puts 28 at the centre and 12 at each end.
constexpr double kCentreShare = 0.28;
constexpr double kEndShare = 0.12;
// The body's tracked particles, in the order of the averages and of each history slot.
constexpr std::array<int, 3> kTrackedParticles = {1, 4, 0};
// The relaxation order of the 21 pairs.
constexpr std::array<std::array<int, 2>, 21> kConstraintPairs = {{
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 5}, {1, 6}, {1, 3}, {1, 4}, {2, 5},
    {2, 6}, {2, 3}, {2, 4}, {5, 3}, {4, 5}, {3, 6}, {6, 4}, {3, 4}, {5, 6}, {1, 2},
}};
// A pending impulse is cut to this many times the body's mass.
constexpr double kImpulseLimitPerMass = 50.0;
// Ticks up to 1.43/30 s are one step; longer ones are cut into steps of 1.1/30 s. The countdown
// subtracts the single-precision step, as the frame time it counts down is single precision.
constexpr double kSingleStepLimit = 0.047666666666666667;
constexpr double kSubStep = 0.036666666666666667;
constexpr float kSubStepCountdown = 0.036666665f;
constexpr double kMinimalMove = 0.001;
constexpr double kMinimalTurn = 0.0017453294; // 0.1 degree
constexpr double kRestDistance = double(0.001f);

int g_nextBodySerial = 1;

// A mass of zero or less means a body that nothing moves. Infinity comes back unchanged, so
// converting twice does no harm, as when the constructor hands m_mass to Init.
double BodyMass(double mass)
{
    return mass <= 0.0 ? std::numeric_limits<double>::infinity() : mass;
}

double ParticleShare(int index)
{
    return index == 0 ? kCentreShare : kEndShare;
}

// q v q* in double precision (the same expansion as Quaternion::Rotate).
Vector3d RotateByQuaternion(const Quaternion& q, const Vector3d& v)
{
    const Vector3d u(q.x, q.y, q.z);
    const auto cross = [](const Vector3d& a, const Vector3d& b)
    { return Vector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); };
    // Needs a unit quaternion. A quarter turn about y, (0, 0.7071, 0, 0.7071), takes (0, 0, 1) to
    // (1, 0, 0): t is (1.4142, 0, 0), t times w adds (1, 0, 0) and the last cross product adds (0,
    // 0, -1).
    const Vector3d t = cross(u, v) * 2.0;
    return v + t * double(q.w) + cross(u, t);
}
} // namespace

KinematicCarcass::KinematicCarcass(const Vector3d& position, const Quaternion& orientation, double mass,
                                   double damping, float extentZ, float extentX, float extentY,
                                   double reserved, double restSpeed)
    : m_extentZ(extentZ), m_extentX(extentX), m_extentY(extentY),
      m_world(kTolerance, kMaxIterations), m_mass(BodyMass(mass)),
      m_damping(damping), m_reserved(reserved), m_restSpeed(restSpeed), m_serial(g_nextBodySerial++)
{
    AddVariable(m_historyFull, nullptr);
    AddVariable(m_historyIndex, nullptr);
    AddVariable(m_restDetection, nullptr);
    AddVariable(m_extentZ, nullptr);
    AddVariable(m_extentX, nullptr);
    AddVariable(m_extentY, nullptr);
    Init(position, orientation, m_mass, damping, extentZ, extentX, extentY, reserved, restSpeed);
}

// Fills an emptied world with seven new particles and takes over their ids. It leaves m_mass,
// m_damping, the pending impulses and the history alone, so Rebuild has to deal with those itself.
void KinematicCarcass::Init(const Vector3d& position, const Quaternion& orientation, double mass,
                            double damping, float extentZ, float extentX, float extentY, double reserved,
                            double restSpeed)
{
    m_extentZ.Set(extentZ);
    m_extentX.Set(extentX);
    m_extentY.Set(extentY);
    const std::array<Vector3d, kParticleCount> positions =
        ComputeParticlePositions(position, orientation, extentZ, extentX, extentY);
    WorldToChange().Clear();
    mass = BodyMass(mass);
    for (int i = 0; i < kParticleCount; ++i)
        m_ids[i] = WorldToChange().AddParticle(
            {ParticleShare(i) * mass, positions[i], {}, damping, restSpeed, reserved});
    ParticlesChanged();
    BuildConstraints();
}

std::array<Vector3d, KinematicCarcass::kParticleCount>
KinematicCarcass::ComputeParticlePositions(const Vector3d& centre, const Quaternion& orientation,
                                           float extentZ, float extentX, float extentY)
{
    // Extents are full lengths, so the ends sit at half of them: an extentZ of 10 puts particles 1
    // and 2 at +5 and -5 on the body's z axis.
    const double z = double(extentZ) / 2;
    const double x = double(extentX) / 2;
    const double y = double(extentY) / 2;
    // The order is fixed: GetOrientation and SetSize take particle 1 as forward and 5 as up,
    // SetSize also 3 as left, and the constraint pairs and tracked particles use the same indices.
    const std::array<Vector3d, kParticleCount> offsets = {
        Vector3d(), {0, 0, z}, {0, 0, -z}, {-x, 0, 0}, {x, 0, 0}, {0, y, 0}, {0, -y, 0},
    };
    std::array<Vector3d, kParticleCount> positions;
    for (int i = 0; i < kParticleCount; ++i)
        positions[i] = centre + RotateByQuaternion(orientation, offsets[i]);
    return positions;
}

// Rest lengths are measured from where the particles stand now, so they must be in their final
// places first. The old constraints go, or the pairs would be held to two lengths at once.
void KinematicCarcass::BuildConstraints()
{
    WorldToChange().ClearConstraints();
    for (const auto& [a, b] : kConstraintPairs)
    {
        const double rest = (GetParticlePosition(a) - GetParticlePosition(b)).Length();
        WorldToChange().AddConstraint(m_ids[a], m_ids[b], rest);
    }
}

void KinematicCarcass::SetParticleAt(int index, const Particle& particle)
{
    WorldToChange().SetParticle(IdOf(index), particle);
}

// Refreshes the cached mass sum. SetParticleAt does not do this, so whoever changes particle
// masses through it must call this afterwards, as SetMass does.
void KinematicCarcass::ParticlesChanged()
{
    // Summed in index order, as the masses were always summed.
    m_particleMass = 0.0;
    for (int i = 0; i < kParticleCount; ++i)
        m_particleMass += GetParticleAt(i).mass;
}

void KinematicCarcass::MoveParticlesTo(const std::array<Vector3d, kParticleCount>& positions)
{
    for (int i = 0; i < kParticleCount; ++i)
        WorldToChange().SetPosition(m_ids[i], positions[i]);
}

void KinematicCarcass::SetSize(float extentZ, float extentX, float extentY)
{
    m_extentZ.Set(extentZ);
    m_extentX.Set(extentX);
    m_extentY.Set(extentY);
    // The axes are read from the particles before any of them moves, so the body keeps its facing
    // while its ends slide in or out.
    const Vector3d centre = GetPosition();
    const Vector3d forward = (GetParticlePosition(1) - centre).GetNormalized();
    const Vector3d left = (GetParticlePosition(3) - centre).GetNormalized();
    const Vector3d up = (GetParticlePosition(5) - centre).GetNormalized();
    const double z = double(extentZ) / 2;
    const double x = double(extentX) / 2;
    const double y = double(extentY) / 2;
    MoveParticlesTo({centre, centre + forward * z, centre - forward * z, centre + left * x, centre - left * x,
                     centre + up * y, centre - up * y});
    BuildConstraints();
}

Quaternion KinematicCarcass::GetOrientation() const
{
    if (m_orientationValid)
        return m_orientation;
    // The differences are taken in double precision and only the unit directions are narrowed to
    // single, so a body far from the origin loses no accuracy. Two ends are enough to fix the
    // facing; the result is kept until it is marked invalid.
    const Vector3d centre = GetPosition();
    const Vector3 forward = (GetParticlePosition(1) - centre).GetNormalized().ToVector3();
    const Vector3 up = (GetParticlePosition(5) - centre).GetNormalized().ToVector3();
    m_orientation = Quaternion::FromLookDirection(forward, up);
    m_orientation.Normalize();
    m_orientationValid = true;
    return m_orientation;
}

double KinematicCarcass::GetImpulseForSpeed(float speed) const
{
    return GetMass() * speed * 0.3558718933676701; // 1 / 2.81f
}

// Not the same as GetImpulseForSpeed with a mass of one, because the divisors differ: a speed of
// 100 gives about 35.48 here and 35.59 there.
double KinematicCarcass::GetUnitImpulseForSpeed(float speed)
{
    return speed * 0.3547608946160774; // 1 / 2.8188f
}

void KinematicCarcass::SetPosition(const Vector3d& position)
{
    // Taken once, before the loop, since moving the particles changes the position it is measured
    // from. One offset for all seven keeps the shape; a move shorter than 0.001 is dropped.
    const Vector3d offset = position - GetPosition();
    if (offset.Length() < kMinimalMove)
        return;
    for (int i = 0; i < kParticleCount; ++i)
        WorldToChange().SetPosition(m_ids[i], m_world.GetPosition(m_ids[i]) + offset);
}

void KinematicCarcass::SetOrientation(const Quaternion& orientation)
{
    const Quaternion current = GetOrientation();
    // q and -q are the same rotation, hence the absolute value, and the clamp keeps rounding from
    // pushing acos out of its domain. A turn below 0.1 degree, a dot above about 0.9999996, is
    // ignored.
    const double dot = double(current.x) * orientation.x + double(current.y) * orientation.y +
                       double(current.z) * orientation.z + double(current.w) * orientation.w;
    if (2.0 * std::acos(std::clamp(std::abs(dot), -1.0, 1.0)) < kMinimalTurn)
        return;
    MoveParticlesTo(ComputeParticlePositions(GetPosition(), orientation, m_extentZ.Get(), m_extentX.Get(),
                                             m_extentY.Get()));
}

// Unlike SetPosition and SetOrientation this has no smallest step: the particles land exactly on
// the ideal shape, and the velocities and pending impulses are wiped so that the body starts
// still.
void KinematicCarcass::Place(const Vector3d& position, const Quaternion& orientation)
{
    const std::array<Vector3d, kParticleCount> positions =
        ComputeParticlePositions(position, orientation, m_extentZ.Get(), m_extentX.Get(), m_extentY.Get());
    for (int i = 0; i < kParticleCount; ++i)
    {
        WorldToChange().SetPosition(m_ids[i], positions[i]);
        WorldToChange().SetVelocity(m_ids[i], {});
    }
    ClearImpulses();
    for (int t = 0; t < kTracked; ++t)
        m_averages[t] = positions[kTrackedParticles[t]];
}

// Each particle is read back whole and only its mass replaced, which keeps its other values. The
// converted mass stays in m_mass for a later Rebuild.
void KinematicCarcass::SetMass(double mass)
{
    m_mass = BodyMass(mass);
    for (int i = 0; i < kParticleCount; ++i)
    {
        Particle particle = GetParticleAt(i);
        particle.mass = ParticleShare(i) * m_mass;
        SetParticleAt(i, particle);
    }
    ParticlesChanged();
}

void KinematicCarcass::SetVelocity(const Vector3d& velocity)
{
    for (int i = 0; i < kParticleCount; ++i)
        SetParticleVelocity(i, velocity);
}

void KinematicCarcass::SetParticleVelocity(int index, const Vector3d& velocity)
{
    WorldToChange().SetVelocity(IdOf(index), velocity);
}

void KinematicCarcass::SetDamping(double damping)
{
    m_damping = damping;
    for (int i = 0; i < kParticleCount; ++i)
    {
        Particle particle = GetParticleAt(i);
        particle.damping = damping;
        SetParticleAt(i, particle);
    }
}

// Only gathers: the impulse acts at the next Update that steps the body. An index outside the
// seven particles is dropped silently.
void KinematicCarcass::AddImpulse(const Vector3d& impulse, int index)
{
    if (index >= 0 && index < kParticleCount)
        m_impulses[index] += impulse;
}

// The whole impulse goes to the one particle farthest from the position; among equals the lowest
// index wins. In a box of extents 10, 4 and 4, a position at particle 1 picks particle 2, 10 away,
// over the side ends at about 5.4.
void KinematicCarcass::ApplyImpulseAtPosition(const Vector3d& impulse, const Vector3d& position)
{
    if (impulse.HasNaN())
        Log("KinematicCarcass [%i] ApplyImpulseAtPosition((%f %f %f), pos)\n", m_serial, impulse.x, impulse.y,
            impulse.z);
    int farthest = 0;
    double farthestDistance = (GetParticlePosition(0) - position).Length();
    for (int i = 1; i < kParticleCount; ++i)
    {
        const double distance = (GetParticlePosition(i) - position).Length();
        if (distance > farthestDistance)
        {
            farthest = i;
            farthestDistance = distance;
        }
    }
    m_impulses[farthest] += impulse;
}

// Acts on the world at once, past the gathering and the limit that Update applies to pending
// impulses.
void KinematicCarcass::ApplyImpulseToParticle(const Vector3d& impulse, int index)
{
    WorldToChange().ApplyImpulse(IdOf(index), impulse);
}

void KinematicCarcass::ClearImpulses()
{
    m_impulses.fill({});
}

// An index of -1 makes the next sample land in slot 0 and, with the full flag off, holds rest
// detection back until every slot has been written again.
void KinematicCarcass::ResetHistory()
{
    m_historyFull.Set(false);
    m_historyIndex.Set(-1);
}

void KinematicCarcass::Update(float dt)
{
    const double mass = GetMass();
    // A body of infinite mass is neither stepped nor sampled, and its pending impulses stay where
    // they are. The negated test catches a mass that is not a number as well.
    if (!(mass < std::numeric_limits<double>::infinity()))
        return;
    // The limit uses the whole body's mass but applies to each particle separately. With a mass of
    // 1000 it is 50000, so an impulse of 80000 is scaled by 0.625 and keeps its direction.
    const double limit = kImpulseLimitPerMass * mass;
    for (int i = 0; i < kParticleCount; ++i)
    {
        Vector3d impulse = m_impulses[i];
        const double length = impulse.Length();
        if (length > limit)
            impulse = impulse * (limit / length);
        ApplyImpulseToParticle(impulse, i);
    }
    ClearImpulses();

    if (dt <= kSingleStepLimit)
    {
        WorldToChange().Step(dt);
        UpdateHistory();
        return;
    }
    // A tick of 0.1 s becomes steps of about 0.0367, 0.0367 and 0.0267 s, after which dt is
    // negative and the loop ends. Each step adds its own history sample.
    while (dt > 0)
    {
        WorldToChange().Step(std::min(double(dt), kSubStep));
        UpdateHistory();
        dt = dt - kSubStepCountdown;
    }
}

// Changes nothing; it only warms the cache for a coming Update. The slot is the one UpdateHistory
// writes next, wrapping from 29 to 0, and the first range relies on m_impulses being declared
// after the members it should cover.
void KinematicCarcass::PrefetchUpdate() const
{
    PrefetchLines(this, &m_impulses + 1);
    const std::array<Vector3d, kTracked>& slot = m_history[size_t((m_historyIndex.Get() + 1) % kHistoryLength)];
    PrefetchLines(&slot, &slot + 1);
    PrefetchLines(&m_averages, &m_averages + 1);
    m_world.PrefetchStep();
}

void KinematicCarcass::UpdateHistory()
{
    std::array<Vector3d, kTracked> positions;
    for (int t = 0; t < kTracked; ++t)
        positions[t] = GetParticlePosition(kTrackedParticles[t]);

    int index = m_historyIndex.Get();
    if (m_historyFull.Get())
    {
        index = index > kHistoryLength - 2 ? 0 : index + 1;
        for (int t = 0; t < kTracked; ++t)
        {
            // Samples are stored already divided by the history length, so replacing the oldest is
            // one subtraction of the value once added and one addition, without summing all 30
            // slots.
            const Vector3d sample = positions[t] * (1.0 / kHistoryLength);
            m_averages[t] -= m_history[index][t];
            m_history[index][t] = sample;
            m_averages[t] += sample;
        }
    }
    else
    {
        ++index;
        for (int t = 0; t < kTracked; ++t)
        {
            const Vector3d sample = positions[t] * (1.0 / kHistoryLength);
            m_averages[t] += sample;
            m_history[index][t] = sample;
        }
        if (index == kHistoryLength - 1)
            m_historyFull.Set(true);
    }
    m_historyIndex.Set(index);

    if (!m_restDetection.Get() || !m_historyFull.Get())
        return;
    // The three distances are summed. With averages over the last 30 samples, a body gliding by d
    // a step is 14.5 d ahead of each, 43.5 d in all, so it counts as resting below roughly
    // 0.000023 a step. An end on z and one on x are tracked because a turn about any axis moves at
    // least one of them.
    double drift = 0.0;
    for (int t = 0; t < kTracked; ++t)
        drift += (m_averages[t] - positions[t]).Length();
    if (drift >= kRestDistance)
        return;
    double speeds = 0.0;
    for (int i = 0; i < kParticleCount; ++i)
        speeds += GetParticleVelocity(i).Length();
    // A body already still is left alone, which spares seven writes to the world at every step it
    // rests.
    if (speeds == 0.0)
        return;
    for (int i : {1, 2, 3, 4, 5, 6, 0})
        SetParticleVelocity(i, {});
}

bool KinematicCarcass::Save(StreamOut& out)
{
    bool ok = VarStruct::Save(out);
    for (const Vector3d& average : m_averages)
        ok &= DoubleCodec::Write(out, average);
    for (const Vector3d& impulse : m_impulses)
        ok &= DoubleCodec::Write(out, impulse);
    for (const auto& slot : m_history)
        for (const Vector3d& sample : slot)
            ok &= DoubleCodec::Write(out, sample);
    for (uint32_t id : m_ids)
        ok &= out.WriteUInt32(id);
    ok &= m_world.Save(out);
    return ok;
}

// Reads in exactly the order Save writes; a change to one needs the same change in the other. On
// false the body is still usable, but it is the one Rebuild made.
bool KinematicCarcass::Load(StreamIn& in)
{
    bool ok = VarStruct::Load(in);
    for (Vector3d& average : m_averages)
        ok &= DoubleCodec::Read(in, average);
    for (Vector3d& impulse : m_impulses)
        ok &= DoubleCodec::Read(in, impulse);
    for (auto& slot : m_history)
        for (Vector3d& sample : slot)
            ok &= DoubleCodec::Read(in, sample);
    for (uint32_t& id : m_ids)
        ok &= in.ReadUInt32(id);
    ok &= WorldToChange().Load(in);
    if (ok && IsLoadedStateSound())
    {
        ParticlesChanged();
        return true;
    }
    Rebuild();
    return false;
}

// Guards what later code uses without checking: the index addresses a history slot, the iteration
// limit bounds the work of a step, and each id must name a particle in the loaded world.
bool KinematicCarcass::IsLoadedStateSound() const
{
    // The history index must name a slot the next sample can follow: up to 28 while filling.
    const int index = m_historyIndex.Get();
    const int highest = m_historyFull.Get() ? kHistoryLength - 1 : kHistoryLength - 2;
    if (index < -1 || index > highest)
        return false;
    if (m_world.GetMaxIterations() > kMaxIterations)
        return false;
    return std::all_of(m_ids.begin(), m_ids.end(), [this](uint32_t id) { return m_world.HasParticle(id); });
}

void KinematicCarcass::Rebuild()
{
    // Copied out before the world is replaced. The centre survives if its particle does, otherwise
    // the body goes to the origin; its facing is reset either way.
    const Vector3d centre =
        m_world.HasParticle(m_ids[0]) ? m_world.GetParticle(m_ids[0]).position : Vector3d();
    // A fresh world: the damaged one may have run its ids out or carry any relaxation limit.
    WorldToChange() = ParticleWorld(kTolerance, kMaxIterations);
    Init(centre, Quaternion::kIdentity, m_mass, m_damping, m_extentZ.Get(), m_extentX.Get(), m_extentY.Get(),
         m_reserved, m_restSpeed);
    // Init leaves the impulses as the failed load left them, so Place clears them here.
    Place(centre, Quaternion::kIdentity);
    ResetHistory();
}
