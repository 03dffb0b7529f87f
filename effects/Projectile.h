#pragma once
// The shots of the guns: light-weight objects owned by the projectile manager,
// not scene objects. Each update a shot casts its ray for the step against the
// hulls; on a hit it stops, the hull takes its damage and its hit effect and
// sound show. Each frame the visible shots add camera-facing quads from one
// texture atlas to the engine's quad batch. Four kinds derive from the base:
// tracers, big-gun shells with a fading tail, plasma bolts carried by particle
// systems, and laser beams.

#include "core/Matrix4.h"
#include "core/UniqID.h"
#include "core/Vector3.h"
#include "effects/ProjectileSFX.h"

#include <cstdint>
#include <memory>
#include <vector>

class Engine3D;
class ParticleSystem2;
class QuadBatch;
class SceneObject;
struct CollisionHit;
struct ModulePoint;
struct TexRect;

// Width × (1 + 0.08 z) for a view depth z, the factor capped at 4; a negative factor gives 0.
float ScaleWidthByDepth(float width, float depth);

// Where the shots of one frame draw: the quad batch, the camera's view and the atlas's cells.
class ProjectileCanvas
{
public:
    ProjectileCanvas(Engine3D& engine, QuadBatch& batch, const Matrix4& view,
                     const std::vector<TexRect>* cells);

    // A point's depth in front of the camera.
    float Depth(const Vector3& world) const;
    // A band of the width between two world points, with the colour and atlas cell.
    void Segment(const Vector3& from, const Vector3& to, float width, uint32_t color, int32_t cell);
    // A camera-facing rectangle about a world point, upright.
    void Quad(const Vector3& centre, float width, float height, uint32_t color, int32_t cell);

private:
    // The texture corners of the cell; the whole texture for a cell outside the table.
    void CellCorners(int32_t cell, float uv[8]) const;

    Engine3D& m_engine;
    QuadBatch& m_batch;
    Matrix4 m_view;
    const std::vector<TexRect>* m_cells;
};

// Kind 0: flies and hits, draws nothing.
class Projectile
{
public:
    explicit Projectile(std::shared_ptr<const ProjectileSFX> descriptor);
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;
    virtual ~Projectile() = default;

    // Places the shot at the point's world position (previous and start position too); true.
    virtual bool Start(const ModulePoint& point, const Vector3& direction);
    // The range test: a shot that has flown its range stops.
    virtual void Update(float step);
    // Advances a moving shot by the step's distance.
    virtual void Move(float step);
    virtual void Stop();
    virtual void Draw(float t, ProjectileCanvas& canvas);
    // Casts the step's ray against every hull but the owner's; moves up to the hit or the whole
    // step. 1 on a hit, else 0.
    virtual int32_t CheckHit(float step);
    // Stops, damages the hit hull, shows the hit effect on the hit mesh and plays the hit sound.
    virtual void OnHit(CollisionHit& hit);
    // Sets up what the kind needs after the flight values are given; true on success.
    virtual bool Init() { return true; }

    // A particle system for a ".PST" name or a flash burst for an ".EFL" name, under the world at the
    // shot's position facing its direction; null for other names or a description that does not load.
    SceneObject* MakeEffect(const String& name) const;
    // The position between the previous and the current one at t.
    Vector3 GetDrawPosition(float t) const;

    // The flight values the manager gives after Start.
    void SetFlight(int32_t damageKind, float damage, int32_t kind, float speed, float range);
    // The firing hull, which the ray never hits; keeps the id counter above it.
    void SetOwner(UniqID owner);

    Projectile* GetNext() const { return m_next.get(); }
    std::unique_ptr<Projectile>& NextLink() { return m_next; }
    const Vector3& GetPosition() const { return m_position; }
    const Vector3& GetDirection() const { return m_direction; }
    float GetTravelled() const { return m_travelled; }
    float GetDamage() const { return m_damage; }
    int32_t GetDamageKind() const { return m_damageKind; }
    int32_t GetKind() const { return m_kind; }
    float GetSpeed() const { return m_speed; }
    float GetRange() const { return m_range; }
    UniqID GetOwner() const { return m_owner; }
    bool IsAlive() const { return m_alive != 0; }
    bool IsActive() const { return m_active != 0; }
    bool IsMoving() const { return m_moving != 0; }
    bool IsVisible() const { return m_visible != 0; }
    const ProjectileSFX& GetDescriptor() const { return *m_descriptor; }

protected:
    // The descriptor as its family's class.
    template <class Descriptor> const Descriptor& Family() const
    {
        return static_cast<const Descriptor&>(*m_descriptor);
    }
    // Fills the hit record's firing hull from the owner's id.
    void RecordOwner(CollisionHit& hit) const;

    std::unique_ptr<Projectile> m_next;
    int32_t m_damageKind = 0;
    float m_damage = 0.0f;
    int32_t m_kind = 0;
    float m_speed = 0.0f;
    Vector3 m_direction;
    Vector3 m_position;
    Vector3 m_previousPosition;
    Vector3 m_startPosition;
    float m_travelled = 0.0f;
    float m_range = 0.0f;
    int32_t m_alive = 1;
    int32_t m_moving = 1;
    int32_t m_active = 1;
    int32_t m_visible = 1;
    UniqID m_owner;
    std::shared_ptr<const ProjectileSFX> m_descriptor;
};

// A streak that flies continuously (ShowTime 0) or blinks, frozen where each blink began.
class TracerProjectile final : public Projectile
{
public:
    using Projectile::Projectile;
    void Update(float step) override;
    void Draw(float t, ProjectileCanvas& canvas) override;
    bool Init() override;

private:
    int32_t m_continuous = 0;
    float m_flightTime = 0.0f;
    float m_firstVisibleDelay = 0.0f;
    int32_t m_shownNow = 0;
    Vector3 m_streakBack;
    Vector3 m_streakFront;
};

// A shell with a bullet and a tail that fades for TailLifeTime after the shot.
class BigGunProjectile final : public Projectile
{
public:
    using Projectile::Projectile;
    void Update(float step) override;
    // Stops the bullet; the shell stays alive for its tail.
    void Stop() override;
    void Draw(float t, ProjectileCanvas& canvas) override;
    bool Init() override;

    float GetTailPhase() const { return m_tailPhase; }

private:
    float m_tailPhase = 0.0f;
};

// A bolt carried by a particle system, with an optional backward-facing trail under it.
class PlasmaProjectile final : public Projectile
{
public:
    using Projectile::Projectile;
    // Deletes the bolt's particle system, and with it the trail.
    ~PlasmaProjectile() override;
    void Update(float step) override;
    void Draw(float t, ProjectileCanvas& canvas) override;
    bool Init() override;

    ParticleSystem2* GetSystem() const { return m_system; }

private:
    // Cleared by the watch hung under it when the scene deletes the system first.
    ParticleSystem2* m_system = nullptr;
};

// A beam from the gun along its direction for the range, ending at what it hits; it deals its damage
// once and 1 % of it at every later hit, and dies with its life and glow or when its gun goes.
class LaserProjectile final : public Projectile
{
public:
    using Projectile::Projectile;
    // Deletes the beam node.
    ~LaserProjectile() override;
    // Makes the beam node under the gun's object (or in the world), turned to the direction.
    bool Start(const ModulePoint& point, const Vector3& direction) override;
    void Update(float step) override;
    // The beam does not move with the step: it follows its node.
    void Move(float) override {}
    void Stop() override;
    void Draw(float t, ProjectileCanvas& canvas) override;
    int32_t CheckHit(float step) override;
    bool Init() override;

    const Vector3& GetVisibleEnd() const { return m_visibleEnd; }
    float GetRayWidth() const { return m_rayWidth; }

private:
    SceneObject* m_node = nullptr;
    // Only compared, never followed: the node's parent when the beam was made.
    const SceneObject* m_nodeParent = nullptr;
    float m_lifePhase = 0.0f;
    float m_glowPhase = 0.0f;
    uint32_t m_rayColor = 0;
    float m_rayWidth = 0.0f;
    float m_glowWidth = 0.0f;
    uint32_t m_glowColor = 0xFFFFFFFF;
    float m_quake = 0.0f;
    Vector3 m_end;
    Vector3 m_visibleEnd;
    int32_t m_hitOnce = 0;
};
