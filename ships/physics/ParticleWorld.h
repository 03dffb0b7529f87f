#pragma once
// A small position-based solver: point masses kept by numeric id, joined by distance
// constraints. A step moves every particle freely, pulls the moved copies back until every
// constraint holds its rest length again (within a tolerance), and takes the new velocities from
// how far each particle really went. Each hull body owns one world of seven particles.
//
// Stream record (little-endian): uint32 id counter; double tolerance; int32 relaxation limit;
// int32 order flag; int32 n, then n particles in ascending id order, each a uint32 id and the 13
// doubles mass, damping, reserved, restSpeed, position, candidate position, velocity; int32 m and
// m particles of the second table in the same form; int32 k, then k constraints in list order,
// each uint32 a, uint32 b, double rest length.

#include "ships/physics/Vector3d.h"

#include <cstdint>
#include <vector>

class StreamIn;
class StreamOut;

namespace Physics::Exceptions
{
// Thrown by value and never caught: a hull body only ever names its own particles.
struct PhysicsException
{
};
// The id generator has handed out every id it has.
struct ParticleLimitReached : PhysicsException
{
};
// An id that is not in the particle table was used.
struct BadParticleID : PhysicsException
{
};
} // namespace Physics::Exceptions

// A particle as callers read and write it.
struct Particle
{
    double mass = 0.0; // +infinity: immovable
    Vector3d position;
    Vector3d velocity;
    double damping = 0.0;   // linear damping per second
    double restSpeed = 0.0; // a step at this speed or slower ends at rest
    double reserved = 0.0;  // carried and saved, never used
};

struct DistanceConstraint
{
    uint32_t a = 0;
    uint32_t b = 0;
    double restLength = 0.0;
};

// Hands out 0, 1, 2, … and never the all-bits-set value.
class ParticleIdGenerator
{
public:
    // The counter, then one more; throws ParticleLimitReached, handing out nothing, once the
    // counter holds 4294967295.
    uint32_t Next();

    // The counter as a uint32; the result of the write or read (a failed read keeps it).
    bool Save(StreamOut& out) const;
    bool Load(StreamIn& in);

private:
    uint32_t m_counter = 0;
};

class ParticleWorld
{
public:
    ParticleWorld(double tolerance, int32_t maxIterations);

    // Stores the particle under the next id and answers it; the candidate position starts at the
    // position. Throws ParticleLimitReached before storing anything.
    uint32_t AddParticle(const Particle& particle);
    // A copy of the particle; throws BadParticleID for an id not in the table.
    Particle GetParticle(uint32_t id) const
    {
        const Entry& entry = m_particles[RequireSlot(id)];
        return {entry.mass, entry.position, entry.velocity, entry.damping, entry.restSpeed, entry.reserved};
    }
    // One value of the particle, without copying the rest; throws as GetParticle does.
    const Vector3d& GetPosition(uint32_t id) const { return m_particles[RequireSlot(id)].position; }
    const Vector3d& GetVelocity(uint32_t id) const { return m_particles[RequireSlot(id)].velocity; }
    // Overwrites every field and moves the candidate position to the new position; throws
    // BadParticleID for an id not in the table, changing nothing.
    void SetParticle(uint32_t id, const Particle& particle);
    // What SetParticle does with a copy of the particle changed in that one value: the candidate
    // position goes to the position as well. The bodies change one value of all their particles
    // every tick.
    void SetPosition(uint32_t id, const Vector3d& position);
    void SetVelocity(uint32_t id, const Vector3d& velocity);
    // Adds impulse / mass to the particle's velocity, in the same way.
    void ApplyImpulse(uint32_t id, const Vector3d& impulse);
    // True when the table holds the id.
    bool HasParticle(uint32_t id) const { return FindSlot(id) != kNoSlot; }

    // Removes every constraint between a and b in either order and appends {a, b, restLength}.
    // Throws BadParticleID (a looked up before b) for an id not in the table, changing nothing.
    void AddConstraint(uint32_t a, uint32_t b, double restLength);
    // Removes every constraint {a, b} or {b, a}; unknown ids are no error.
    void RemoveConstraint(uint32_t a, uint32_t b);
    void ClearConstraints();
    // Empties the constraint list and the particle table; ids keep counting from where they were.
    void Clear();

    // One time step of dt seconds: integrate, relax, derive velocities, commit.
    void Step(double dt);
    // Asks for the memory lines a step reads: the particle table and the constraints.
    void PrefetchStep() const;

    // The record above; false when any write failed (all are attempted).
    bool Save(StreamOut& out) const;
    // Reads the record above, replacing the whole world with what could be read. False when a
    // read failed, a count is negative or larger than the bytes left, or a constraint names an
    // id the table lacks; such constraints are left out, so every later step is safe.
    bool Load(StreamIn& in);

    int GetConstraintCount() const { return int(m_links.size()); }
    // The constraint at a place of the list, 0 to GetConstraintCount() - 1.
    DistanceConstraint GetConstraint(int index) const { return m_links[size_t(index)].constraint; }
    int32_t GetMaxIterations() const { return m_maxIterations; }
    // The relaxation passes the last step ran (0 before the first).
    int GetLastPassCount() const { return m_lastPassCount; }

private:
    // The 13 doubles the world keeps per particle.
    struct Entry
    {
        uint32_t id = 0;
        double mass = 0.0;
        double damping = 0.0;
        double reserved = 0.0;
        double restSpeed = 0.0;
        Vector3d position;
        Vector3d candidate;
        Vector3d velocity;
    };
    // A constraint with the table slots of its two particles, so a pass needs no lookups.
    struct Link
    {
        DistanceConstraint constraint;
        size_t first = 0;
        size_t second = 0;
    };
    static constexpr size_t kNoSlot = size_t(-1);

    // The entry of a particle as a caller gives it, its candidate position at its position.
    static Entry MakeEntry(uint32_t id, const Particle& particle);
    // The slot of id in the table, kNoSlot when absent. A body adds its particles one after
    // another, so its ids are consecutive and the distance from the first id is the slot; only a
    // table loaded with gaps needs the search.
    size_t FindSlot(uint32_t id) const
    {
        if (!m_particles.empty())
        {
            const size_t guess = size_t(id - m_particles.front().id);
            if (guess < m_particles.size() && m_particles[guess].id == id)
                return guess;
        }
        return SearchSlot(id);
    }
    // The binary search of FindSlot.
    size_t SearchSlot(uint32_t id) const;
    // FindSlot, throwing BadParticleID when absent.
    size_t RequireSlot(uint32_t id) const
    {
        const size_t slot = FindSlot(id);
        if (slot == kNoSlot)
            ThrowBadParticleID();
        return slot;
    }
    [[noreturn]] static void ThrowBadParticleID();
    // Stores the entry at its place in id order, replacing one of the same id.
    void InsertEntry(const Entry& entry);
    // Points every link at its particles' current slots.
    void RefreshLinkSlots();
    // One relaxation pass; true when it moved a particle.
    bool RelaxPass();
    bool RelaxLink(const Link& link);

    static bool SaveEntries(StreamOut& out, const std::vector<Entry>& entries);
    // Reads count entries (the count checked first); false when it cannot read them all.
    static bool LoadEntries(StreamIn& in, std::vector<Entry>& entries);

    ParticleIdGenerator m_ids;
    std::vector<Entry> m_particles;   // ascending id order
    std::vector<Entry> m_secondTable; // no operation fills it; carried through saves
    std::vector<Link> m_links;        // insertion order
    double m_tolerance;
    int32_t m_maxIterations;
    int32_t m_forwardOrder = 1;
    int m_lastPassCount = 0;
};
