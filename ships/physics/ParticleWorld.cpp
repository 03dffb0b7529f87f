/*
 * Keeps point masses in a vector sorted by id and moves them with a position-based time step.
 * Links between particles hold vector slots next to the ids, so whatever shifts or replaces the
 * table must renew or drop the links. Step writes free moves into the candidate positions,
 * RelaxPass shifts those until the links hold, and the new velocities come from the difference to
 * the old positions, which are overwritten last. Save and Load carry the same fields in the same
 * order, and Load rebuilds the slots from the ids.
 */
#include "ships/physics/ParticleWorld.h"

#include "core/Prefetch.h"
#include "core/Stream.h"

#include <algorithm>
#include <limits>

namespace
{
// Sizes in the stream, not in memory: 4 bytes of id and 13 doubles make 108. They must follow any
// change to the saved fields, because the count check divides by them.
constexpr int64_t kEntryBytes = 4 + 13 * 8;
constexpr int64_t kConstraintBytes = 4 + 4 + 8;
// Below this distance two particles count as one point: no direction to pull them apart along.
constexpr double kCoincidentDistance = 1e-12;

// A count read from a save: not negative, and no more records than the bytes left can hold.
bool ReadRecordCount(StreamIn& in, int64_t recordBytes, int32_t& count)
{
    // Dividing the bytes left avoids a product that could overflow. With 215 bytes left, 215 / 108
    // allows one particle.
    return in.ReadInt32(count) && count >= 0 && count <= in.BytesLeft() / recordBytes;
}
} // namespace

uint32_t ParticleIdGenerator::Next()
{
    // Stopping here keeps the counter from wrapping to 0 and handing out ids that may still be in
    // the table.
    if (m_counter == std::numeric_limits<uint32_t>::max())
        throw Physics::Exceptions::ParticleLimitReached();
    return m_counter++;
}

bool ParticleIdGenerator::Save(StreamOut& out) const
{
    return out.WriteUInt32(m_counter);
}

bool ParticleIdGenerator::Load(StreamIn& in)
{
    return in.ReadUInt32(m_counter);
}

ParticleWorld::ParticleWorld(double tolerance, int32_t maxIterations)
    : m_tolerance(tolerance), m_maxIterations(maxIterations)
{
}

size_t ParticleWorld::SearchSlot(uint32_t id) const
{
    // Needs ascending ids. For an absent id the search ends at the next higher one or at the end,
    // hence the test for equality below.
    const auto found = std::lower_bound(m_particles.begin(), m_particles.end(), id,
                                        [](const Entry& entry, uint32_t key) { return entry.id < key; });
    return found != m_particles.end() && found->id == id ? size_t(found - m_particles.begin()) : kNoSlot;
}

void ParticleWorld::ThrowBadParticleID()
{
    throw Physics::Exceptions::BadParticleID();
}

void ParticleWorld::InsertEntry(const Entry& entry)
{
    // Ids come from the counter in rising order, so the new one almost always goes last; only a
    // counter loaded below the ids of its table brings one in between or onto an old one.
    if (m_particles.empty() || m_particles.back().id < entry.id)
    {
        m_particles.push_back(entry);
        return;
    }
    const auto place = std::lower_bound(m_particles.begin(), m_particles.end(), entry.id,
                                        [](const Entry& e, uint32_t key) { return e.id < key; });
    // Place is a real element here, since the last id is not below the new one. Overwriting shifts
    // nothing, so the links stay right.
    if (place->id == entry.id)
    {
        *place = entry;
        return;
    }
    // Every later particle moves up one slot, so a link to slot 3 may now have to say 4.
    m_particles.insert(place, entry);
    RefreshLinkSlots();
}

void ParticleWorld::RefreshLinkSlots()
{
    for (Link& link : m_links)
    {
        link.first = FindSlot(link.constraint.a);
        link.second = FindSlot(link.constraint.b);
    }
}

ParticleWorld::Entry ParticleWorld::MakeEntry(uint32_t id, const Particle& particle)
{
    Entry entry;
    entry.id = id;
    entry.mass = particle.mass;
    entry.damping = particle.damping;
    entry.reserved = particle.reserved;
    entry.restSpeed = particle.restSpeed;
    entry.position = particle.position;
    entry.candidate = particle.position;
    entry.velocity = particle.velocity;
    return entry;
}

uint32_t ParticleWorld::AddParticle(const Particle& particle)
{
    const uint32_t id = m_ids.Next();
    InsertEntry(MakeEntry(id, particle));
    return id;
}

void ParticleWorld::SetParticle(uint32_t id, const Particle& particle)
{
    m_particles[RequireSlot(id)] = MakeEntry(id, particle);
}

void ParticleWorld::SetPosition(uint32_t id, const Vector3d& position)
{
    Entry& entry = m_particles[RequireSlot(id)];
    entry.position = position;
    // Step sets each candidate afresh before relaxing, so this value matters only to a save made
    // before then.
    entry.candidate = position;
}

void ParticleWorld::SetVelocity(uint32_t id, const Vector3d& velocity)
{
    Entry& entry = m_particles[RequireSlot(id)];
    entry.velocity = velocity;
    entry.candidate = entry.position;
}

void ParticleWorld::ApplyImpulse(uint32_t id, const Vector3d& impulse)
{
    Entry& entry = m_particles[RequireSlot(id)];
    // A finite impulse divided by an infinite mass is zero, so an immovable particle keeps its
    // velocity.
    entry.velocity += impulse / entry.mass;
    entry.candidate = entry.position;
}

void ParticleWorld::AddConstraint(uint32_t a, uint32_t b, double restLength)
{
    const size_t first = RequireSlot(a);
    const size_t second = RequireSlot(b);
    // Leaves one link for the pair, with the new length. It goes to the end of the list, which
    // changes when a pass relaxes it.
    RemoveConstraint(a, b);
    m_links.push_back({{a, b, restLength}, first, second});
}

void ParticleWorld::RemoveConstraint(uint32_t a, uint32_t b)
{
    // Scans the whole list because a loaded one may hold the same pair more than once.
    std::erase_if(m_links,
                  [a, b](const Link& link)
                  {
                      const DistanceConstraint& c = link.constraint;
                      return (c.a == a && c.b == b) || (c.a == b && c.b == a);
                  });
}

void ParticleWorld::ClearConstraints()
{
    m_links.clear();
}

void ParticleWorld::Clear()
{
    // The links index the particle table, so they must go with it. The second table stays as it
    // is.
    m_links.clear();
    m_particles.clear();
}

// Removes nine tenths of the length error, sharing the move so that the lighter particle goes
// farther. With masses 1 and 3, rest length 2 and distance 3, k is 0.225: the first moves 0.675,
// the second 0.225, and the distance becomes 2.1.
bool ParticleWorld::RelaxLink(const Link& link)
{
    Entry& one = m_particles[link.first];
    Entry& two = m_particles[link.second];
    const double distance = (one.candidate - two.candidate).Length();
    const double error = distance - link.constraint.restLength;
    // Coinciding particles also answer false, so a link that cannot be corrected does not keep
    // Step's loop running.
    if (std::abs(error) <= m_tolerance || distance < kCoincidentDistance)
        return false;
    const double k = error / (one.mass + two.mass) * 0.9;
    const Vector3d direction = (two.candidate - one.candidate) / distance;
    one.candidate += direction * (two.mass * k);
    two.candidate -= direction * (one.mass * k);
    return true;
}

bool ParticleWorld::RelaxPass()
{
    // One loop for both orders, so that the link's relaxation is inlined into it: a body's step
    // runs two passes or more over its 21 links every tick.
    bool moved = false;
    const size_t count = m_links.size();
    const bool forward = m_forwardOrder != 0;
    // Each link sees the candidates already moved by earlier ones, so the order affects the
    // result. The |= still relaxes every link after one has moved.
    for (size_t i = 0; i < count; ++i)
        moved |= RelaxLink(m_links[forward ? i : count - 1 - i]);
    return moved;
}

void ParticleWorld::PrefetchStep() const
{
    PrefetchLines(m_particles.data(), m_particles.data() + m_particles.size());
    PrefetchLines(m_links.data(), m_links.data() + m_links.size());
}

// The time step must not be zero, because the velocities are divided by it.
void ParticleWorld::Step(double dt)
{
    for (Entry& entry : m_particles)
    {
        if (entry.velocity.IsZero())
        {
            // A loaded candidate may differ from the position. The links can still pull a resting
            // particle along.
            entry.candidate = entry.position;
            continue;
        }
        Vector3d& v = entry.velocity;
        // Scales the velocity by 1 - damping * dt before it is used: 10 with damping 0.5 and dt
        // 0.1 becomes 9.5, a move of 0.95. A product above 1 would reverse the direction.
        v.x = v.x + (-entry.damping * v.x) * dt;
        v.y = v.y + (-entry.damping * v.y) * dt;
        v.z = v.z + (-entry.damping * v.z) * dt;
        entry.candidate = entry.position + v * dt;
    }

    // The limit counts the passes after the first, so a limit of 32 allows 33.
    int passes = 0;
    bool moved = false;
    // Ends once a pass finds nothing to move, so links that already hold cost one pass. At the
    // limit the candidates are taken as they are, even if out of tolerance.
    do
    {
        moved = RelaxPass();
        ++passes;
    } while (moved && passes <= m_maxIterations);
    m_lastPassCount = passes;

    for (Entry& entry : m_particles)
    {
        if (entry.candidate == entry.position)
        {
            entry.velocity = {};
            continue;
        }
        // Takes in what the links did: a free move of 0.95 pulled back to 0.9 in 0.1 s gives 9,
        // not 9.5. At or below the rest speed the velocity becomes zero, but this step's move is
        // still committed.
        const Vector3d v = (entry.candidate - entry.position) * (1.0 / dt);
        entry.velocity = v.Length() <= entry.restSpeed ? Vector3d() : v;
    }
    for (Entry& entry : m_particles)
        entry.position = entry.candidate;
}

bool ParticleWorld::SaveEntries(StreamOut& out, const std::vector<Entry>& entries)
{
    bool ok = out.WriteInt32(int32_t(entries.size()));
    for (const Entry& e : entries)
    {
        // One statement per field: the fields go out in this order, and every one is written
        // whatever became of the one before.
        ok = out.WriteUInt32(e.id) && ok;
        ok = DoubleCodec::Write(out, e.mass) && ok;
        ok = DoubleCodec::Write(out, e.damping) && ok;
        ok = DoubleCodec::Write(out, e.reserved) && ok;
        ok = DoubleCodec::Write(out, e.restSpeed) && ok;
        ok = DoubleCodec::Write(out, e.position) && ok;
        ok = DoubleCodec::Write(out, e.candidate) && ok;
        ok = DoubleCodec::Write(out, e.velocity) && ok;
    }
    return ok;
}

bool ParticleWorld::Save(StreamOut& out) const
{
    bool ok = m_ids.Save(out);
    // Unlike &&, the &= runs its right side even when ok is already false, so a failed write does
    // not skip the later fields.
    ok &= DoubleCodec::Write(out, m_tolerance);
    ok &= out.WriteInt32(m_maxIterations);
    ok &= out.WriteInt32(m_forwardOrder);
    ok &= SaveEntries(out, m_particles);
    ok &= SaveEntries(out, m_secondTable);
    ok &= out.WriteInt32(int32_t(m_links.size()));
    for (const Link& link : m_links)
    {
        // Slots are not written; Load finds them again from the ids.
        ok &= out.WriteUInt32(link.constraint.a);
        ok &= out.WriteUInt32(link.constraint.b);
        ok &= DoubleCodec::Write(out, link.constraint.restLength);
    }
    return ok;
}

bool ParticleWorld::LoadEntries(StreamIn& in, std::vector<Entry>& entries)
{
    entries.clear();
    int32_t count = 0;
    if (!ReadRecordCount(in, kEntryBytes, count))
        return false;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        Entry e;
        // A failure inside a record drops that record but keeps the complete ones before it.
        if (!in.ReadUInt32(e.id) || !DoubleCodec::Read(in, e.mass) || !DoubleCodec::Read(in, e.damping) ||
            !DoubleCodec::Read(in, e.reserved) || !DoubleCodec::Read(in, e.restSpeed) ||
            !DoubleCodec::Read(in, e.position) || !DoubleCodec::Read(in, e.candidate) ||
            !DoubleCodec::Read(in, e.velocity))
            return false;
        entries.push_back(e);
    }
    return true;
}

bool ParticleWorld::Load(StreamIn& in)
{
    bool ok = m_ids.Load(in);
    ok &= DoubleCodec::Read(in, m_tolerance);
    ok &= in.ReadInt32(m_maxIterations);
    ok &= in.ReadInt32(m_forwardOrder);

    // Dropped before the table changes, so an early return leaves no link with a stale slot.
    m_links.clear();
    ok = ok && LoadEntries(in, m_particles);
    // A saved table is in ascending id order; any other keeps the last entry of an id, as storing
    // them one by one would.
    std::stable_sort(m_particles.begin(), m_particles.end(),
                     [](const Entry& one, const Entry& two) { return one.id < two.id; });
    // Working from the back keeps the last of equal ids and gathers the survivors at the end of
    // the vector. For 3, 3, 5 the second 3 and the 5 stay, and the erase removes the one slot in
    // front. This runs after a failed read too, so the table is always sorted.
    const auto last = std::unique(m_particles.rbegin(), m_particles.rend(),
                                  [](const Entry& one, const Entry& two) { return one.id == two.id; });
    m_particles.erase(m_particles.begin(), last.base());
    // Neither sorted nor searched, but it must be read to reach the constraints behind it.
    ok = ok && LoadEntries(in, m_secondTable);

    int32_t count = 0;
    if (!ok || !ReadRecordCount(in, kConstraintBytes, count))
        return false;
    m_links.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        Link link;
        DistanceConstraint& c = link.constraint;
        if (!in.ReadUInt32(c.a) || !in.ReadUInt32(c.b) || !DoubleCodec::Read(in, c.restLength))
            return false;
        // Looked up only now, as sorting and removing duplicates settled the slots.
        link.first = FindSlot(c.a);
        link.second = FindSlot(c.b);
        // Reading goes on after such a constraint, so valid ones behind it are still kept.
        if (link.first == kNoSlot || link.second == kNoSlot)
            ok = false;
        else
            m_links.push_back(link);
    }
    return ok;
}
