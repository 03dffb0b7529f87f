#pragma once
// The physics body of a hull: seven particles of a private ParticleWorld (the centre and one
// particle at each end of the three local axes) held rigid by constraints between all 21 pairs.
// Thrust, steering, collisions and explosions push single particles, so a push off the centre
// both moves and turns the hull. It also keeps 30-sample moving averages of three particles and,
// when asked, stops itself exactly once those have stayed put.
//
// Particles by index: 0 centre, 1 +Z end, 2 -Z end, 3 -X end, 4 +X end, 5 +Y end, 6 -Y end.
//
// Stream record: the stored variables (historyFull, historyIndex, restDetection, extentZ, extentX,
// extentY); the averages of particles 1, 4 and 0; the seven pending impulses; for each of the 30
// history slots the samples of particles 1, 4 and 0; the seven particle ids (uint32); the world.
// Vectors are three little-endian doubles.

#include "core/Quaternion.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"
#include "ships/physics/ParticleWorld.h"
#include "ships/physics/Vector3d.h"

#include <array>

class KinematicCarcass final : public VarStruct
{
public:
    static constexpr int kParticleCount = 7;
    static constexpr int kHistoryLength = 30;
    // What a hull builds its body with: the damping and rest speed are single-precision values
    // widened, the reserved value is carried along unused.
    static constexpr double kHullDamping = double(0.35f);
    static constexpr double kHullRestSpeed = double(0.0001f);
    static constexpr double kHullReserved = 200.0;
    // The relaxation settings of every body's world.
    static constexpr double kTolerance = 0.001;
    static constexpr int32_t kMaxIterations = 32;

    // Builds the world and the seven particles; a mass <= 0 makes an immovable body.
    KinematicCarcass(const Vector3d& position, const Quaternion& orientation, double mass, double damping,
                     float extentZ, float extentX, float extentY, double reserved, double restSpeed);
    KinematicCarcass(const KinematicCarcass&) = delete;
    KinematicCarcass& operator=(const KinematicCarcass&) = delete;

    // Stores the extents and rebuilds the seven particles at rest, with their constraints.
    void Init(const Vector3d& position, const Quaternion& orientation, double mass, double damping,
              float extentZ, float extentX, float extentY, double reserved, double restSpeed);
    // The seven world positions of a body with that centre, orientation and extents.
    static std::array<Vector3d, kParticleCount> ComputeParticlePositions(const Vector3d& centre,
                                                                         const Quaternion& orientation,
                                                                         float extentZ, float extentX,
                                                                         float extentY);
    // Joins every pair of particles at its current distance, in the fixed relaxation order.
    void BuildConstraints();
    // New extents along the body's current axes around the unmoved centre; velocities stay.
    void SetSize(float extentZ, float extentX, float extentY);

    // Index arguments 0 to 5 name that particle, any other value particle 6.
    Vector3d GetPosition() const { return m_world.GetPosition(m_ids[0]); }
    Vector3d GetParticlePosition(int index) const { return m_world.GetPosition(IdOf(index)); }
    Vector3d GetVelocity() const { return m_world.GetVelocity(m_ids[0]); }
    Vector3d GetParticleVelocity(int index) const { return m_world.GetVelocity(IdOf(index)); }
    // The particle's whole record, found once: for a reader that wants more than one of its values.
    Particle GetParticleAt(int index) const { return m_world.GetParticle(IdOf(index)); }
    // The sum of the particle masses; +infinity for an immovable body.
    double GetMass() const { return m_particleMass; }
    // Forward from the centre to particle 1, up from the centre to particle 5.
    Quaternion GetOrientation() const;
    // The impulse that gives this body the speed, and the same per unit of mass.
    double GetImpulseForSpeed(float speed) const;
    static double GetUnitImpulseForSpeed(float speed);
    float GetExtentZ() const { return m_extentZ.Get(); }
    float GetExtentX() const { return m_extentX.Get(); }
    float GetExtentY() const { return m_extentY.Get(); }

    // Moves the body by the offset to the target unless it is closer than 0.001.
    void SetPosition(const Vector3d& position);
    // Turns the body around its centre unless the turn is below 0.1 degree.
    void SetOrientation(const Quaternion& orientation);
    // Puts the body at rest at the place, dropping pending impulses and restarting the averages.
    void Place(const Vector3d& position, const Quaternion& orientation);
    // A mass <= 0 makes the body immovable.
    void SetMass(double mass);
    void SetVelocity(const Vector3d& velocity);
    void SetParticleVelocity(int index, const Vector3d& velocity);
    void SetDamping(double damping);

    // Adds to the particle's pending impulse, applied by the next Update; other indexes are ignored.
    void AddImpulse(const Vector3d& impulse, int index);
    // The impulse added to the particle since the last step.
    const Vector3d& GetPendingImpulse(int index) const { return m_impulses[static_cast<size_t>(index)]; }
    // Adds the impulse to the particle farthest from the position (the lower index on a tie).
    void ApplyImpulseAtPosition(const Vector3d& impulse, const Vector3d& position);
    // Changes the particle's velocity by impulse / mass at once.
    void ApplyImpulseToParticle(const Vector3d& impulse, int index);
    void ClearImpulses();

    void EnableRestDetection() { m_restDetection.Set(true); }
    void DisableRestDetection() { m_restDetection.Set(false); }
    bool IsRestDetectionEnabled() const { return m_restDetection.Get(); }
    // Starts the history again; the averages keep their values.
    void ResetHistory();

    // Applies the pending impulses and advances the body by dt seconds of game time, in sub-steps
    // of 1.1/30 s when dt is long. An immovable body is not advanced and keeps its impulses.
    void Update(float dt);
    // Records the positions of particles 1, 4 and 0 after a world step and stops a body at rest.
    void UpdateHistory();
    // Asks for the memory lines the next Update reads and writes: the bodies lie scattered through
    // memory and each tick's update finds them gone from the cache, the history slot it writes most
    // of all, as the slots take turns over 30 ticks.
    void PrefetchUpdate() const;

    bool Save(StreamOut& out) override;
    // Reads the record. A damaged one (a failed read, a history out of range, ids the world lacks,
    // a world whose relaxation limit is above the body's own) answers false and leaves the body
    // rebuilt whole at the loaded centre (or the origin) with the loaded extents, at rest.
    bool Load(StreamIn& in) override;

    // The body's world, for reading its particles.
    const ParticleWorld& GetWorld() const { return m_world; }
    // A flag of the owner's that every change of the particles clears, so the owner can keep values
    // read from them next to its own fields; null for none.
    void SetChangeFlag(bool* flag) { m_changeFlag = flag; }

private:
    static constexpr int kTracked = 3; // particles 1, 4 and 0

    // The id of the particle an index argument names.
    uint32_t IdOf(int index) const { return m_ids[index >= 0 && index <= 5 ? index : 6]; }

    // The world, for a change: every change of it goes through here, which forgets the kept
    // orientation and clears the owner's flag, so a change can never leave a value from before it
    // behind.
    ParticleWorld& WorldToChange()
    {
        m_orientationValid = false;
        if (m_changeFlag != nullptr)
            *m_changeFlag = false;
        return m_world;
    }
    // Writes the particle; its mass must stay (SetMass changes masses, then ParticlesChanged).
    void SetParticleAt(int index, const Particle& particle);
    // Sums the kept mass afresh after the particles were rebuilt or their masses changed.
    void ParticlesChanged();
    void MoveParticlesTo(const std::array<Vector3d, kParticleCount>& positions);
    bool IsLoadedStateSound() const;
    void Rebuild();

    StoredBool m_historyFull{false};
    StoredInt m_historyIndex{-1};
    StoredBool m_restDetection{false};
    StoredFloat m_extentZ;
    StoredFloat m_extentX;
    StoredFloat m_extentY;

    // What the tick, the placements and the readers of the centre ask of the body, side by side
    // before the world's own fields rather than spread over its 3 KB: the particle ids, and, kept
    // because the AI and the hull ask them many times a tick, the sum of the particle masses and the
    // orientation until a particle moves.
    std::array<uint32_t, kParticleCount> m_ids{};
    double m_particleMass = 0.0;
    mutable Quaternion m_orientation;
    mutable bool m_orientationValid = false;
    bool* m_changeFlag = nullptr;
    ParticleWorld m_world;
    std::array<Vector3d, kParticleCount> m_impulses{};
    std::array<std::array<Vector3d, kTracked>, kHistoryLength> m_history{}; // per slot: 1, 4, 0
    std::array<Vector3d, kTracked> m_averages{};

    // The settings the body is rebuilt with after a damaged load.
    double m_mass;
    double m_damping;
    double m_reserved;
    double m_restSpeed;
    // Names the body in the log.
    int m_serial;
};
