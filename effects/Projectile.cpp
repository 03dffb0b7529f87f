/*
 * Flies, collides and draws single shots. For the base flow, CheckHit casts a ray over the coming
 * step, Move carries the shot along it, and OnHit turns a contact into a stop, an effect, damage
 * and a sound; Update then applies the range test or the kind's own ageing. Start, SetFlight and
 * Init have to run in that order, since Init reads the speed, range and beam node set by the first
 * two. Drawing goes through a canvas that moves world points into view space and puts quads into a
 * shared batch. The kinds differ mostly in what Stop leaves running: a plain shot dies at once,
 * while a shell keeps its tail and a beam fades out.
 */
#include "effects/Projectile.h"

#include "audio/SoundControlActive.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "effects/EffectCreation.h"
#include "effects/EffectRandom.h"
#include "effects/ExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "engine/QuadBatch.h"
#include "engine/RootScene.h"
#include "engine/TexRect.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "ships/ModulePoint.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The ray's radius in the hull queries.
constexpr float kRayRadius = 0.03f;

// Whether the name ends in the extension, in any letter case.
bool HasExtension(const String& name, const char* extension)
{
    // Only the name's letters are raised to upper case, so the extension has to be given in
    // capitals: "blast.pst" matches ".PST", but would not match ".pst".
    const size_t length = static_cast<size_t>(name.GetLength());
    const size_t tail = std::strlen(extension);
    // A shorter name must leave here, or the end pointer below would start before the string.
    if (length < tail)
        return false;
    const char* end = name.c_str() + length - tail;
    for (size_t i = 0; i < tail; ++i)
        if (std::toupper(static_cast<unsigned char>(end[i])) != extension[i])
            return false;
    return true;
}

void PlayWorldSound(const String& name, const Vector3& position, float volume)
{
    if (name.IsEmpty())
        return;
    if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
        sounds->PlaySound3D(name.c_str(), 0, position, volume, 1);
}

// A child that clears its holder's pointer when its parent, the watched object, is deleted.
class DeletionWatch final : public SceneObject
{
public:
    explicit DeletionWatch(ParticleSystem2** holder) : m_holder(holder) {}
    ~DeletionWatch() override
    {
        // The holder is written during destruction, so the projectile that owns the pointer must
        // outlive the watch or delete the watched object itself.
        if (m_holder != nullptr)
            *m_holder = nullptr;
    }

private:
    ParticleSystem2** m_holder;
};

} // namespace

float ScaleWidthByDepth(float width, float depth)
{
    // Width 0.5 at depth 10 gives 0.5 × 1.8 = 0.9. The cap is reached at depth 37.5, and the
    // factor turns negative for points more than 12.5 behind the camera, where the width becomes
    // 0.
    const float factor = std::min(1.0f + 0.08f * depth, 4.0f);
    return factor < 0.0f ? 0.0f : width * factor;
}

ProjectileCanvas::ProjectileCanvas(Engine3D& engine, QuadBatch& batch, const Matrix4& view,
                                   const std::vector<TexRect>* cells)
    : m_engine(engine), m_batch(batch), m_view(view), m_cells(cells)
{
}

float ProjectileCanvas::Depth(const Vector3& world) const
{
    return TransformPointByMatrix(world, m_view).z;
}

void ProjectileCanvas::CellCorners(int32_t cell, float uv[8]) const
{
    TexRect whole;
    // A missing table or a cell number outside it falls back to the default rectangle, so a wrong
    // index in a descriptor cannot read past the table.
    const TexRect& c = m_cells != nullptr && cell >= 0 && cell < static_cast<int32_t>(m_cells->size())
                           ? (*m_cells)[static_cast<size_t>(cell)]
                           : whole;
    const float corners[8] = {c.u1, c.v1, c.u2, c.v2, c.u3, c.v3, c.u4, c.v4};
    std::copy(corners, corners + 8, uv);
}

void ProjectileCanvas::Segment(const Vector3& from, const Vector3& to, float width, uint32_t color,
                               int32_t cell)
{
    float uv[8];
    CellCorners(cell, uv);
    // Both ends are taken into view space first, because the quad is built there and can face the
    // camera without knowing its world placement.
    m_engine.BuildSegmentQuad(m_batch.NextQuad(), TransformPointByMatrix(from, m_view),
                              TransformPointByMatrix(to, m_view), width, color, uv, true);
}

void ProjectileCanvas::Quad(const Vector3& centre, float width, float height, uint32_t color, int32_t cell)
{
    float uv[8];
    CellCorners(cell, uv);
    Engine3D::BuildQuad(m_batch.NextQuad(), TransformPointByMatrix(centre, m_view), width, height, 0.0f,
                        color, uv);
}

Projectile::Projectile(std::shared_ptr<const ProjectileSFX> descriptor) : m_descriptor(std::move(descriptor))
{
}

bool Projectile::Start(const ModulePoint& point, const Vector3& direction)
{
    m_position = point.GetWorldPosition();
    // With the previous position equal to the current one, a frame drawn before the first move
    // shows the shot at the muzzle instead of sweeping in from the origin.
    m_previousPosition = m_position;
    m_startPosition = m_position;
    m_direction = direction;
    return true;
}

void Projectile::SetFlight(int32_t damageKind, float damage, int32_t kind, float speed, float range)
{
    m_damageKind = damageKind;
    m_damage = damage;
    m_kind = kind;
    m_speed = speed;
    m_range = range;
    // Init runs after this, so a kind that wants another starting distance, as the laser does,
    // sets it there.
    m_travelled = 0.0f;
}

void Projectile::SetOwner(UniqID owner)
{
    m_owner.Set(owner.Get());
}

void Projectile::Update(float)
{
    // This calls the virtual Stop, so reaching the range kills a plain shot but leaves a big-gun
    // shell its tail.
    if (m_travelled >= m_range)
        Stop();
}

void Projectile::Move(float step)
{
    // Taken before the early return: a zero step makes both positions equal, and drawing then
    // gives the same place for any t.
    m_previousPosition = m_position;
    if (!m_moving || step == 0.0f)
        return;
    const float distance = step * m_speed;
    // The travelled distance matches the real path only when the direction has unit length, which
    // callers must provide.
    m_travelled += distance;
    m_position += m_direction * distance;
}

void Projectile::Stop()
{
    // Only marks the shot; the manager's update loop deletes it after the shot's own Update.
    m_alive = 0;
}

void Projectile::Draw(float, ProjectileCanvas&) {}

void Projectile::RecordOwner(CollisionHit& hit) const
{
    // The cast yields null when the object found is not a hull, so users of the record must accept
    // an empty mover.
    hit.mover = dynamic_cast<BaseCarcass*>(FindGameObjectByUID(m_owner));
}

int32_t Projectile::CheckHit(float step)
{
    if (!m_moving || !m_active)
        return 0;
    CollisionManager* collision = Root::Find<CollisionManager>();
    CollisionHit hit;
    // TraceRay returning true means the path is free. The whole step is then flown, as it is when
    // there is no collision manager.
    if (collision == nullptr ||
        collision->TraceRay(kRayRadius, m_position, m_direction * (step * m_speed), hit, m_owner))
    {
        Move(step);
        return 0;
    }
    RecordOwner(hit);
    // The fraction is the part of the ray flown before contact: speed 100 and step 0.1 cast a ray
    // of 10, and a fraction of 0.4 moves the shot by 4. The move comes before OnHit because
    // MakeEffect places its effect at the shot's position.
    Move(step * hit.fraction);
    OnHit(hit);
    return 1;
}

void Projectile::OnHit(CollisionHit& hit)
{
    Stop();
    // The hit effect goes onto the hit mesh before the damage: a hull the hit destroys deletes its
    // mesh, and the effect with it.
    Vector3 local;
    // No effect is made unless the hit has a local point. MakeEffect hangs the effect under the
    // world first; here its position is replaced by the mesh-local one and it is attached to the
    // hit part.
    if (hit.GetLocalHitPoint(local))
        if (SceneObject* effect = MakeEffect(m_descriptor->hitSFX))
        {
            effect->SetPosition(local);
            hit.otherPart->AttachChild(effect, 1);
        }
    if (hit.other != nullptr)
        hit.other->TakeDamage(m_damage, m_damageKind, &m_direction, &hit, nullptr);
    PlayWorldSound(m_descriptor->hitSoundName, hit.contact, m_descriptor->hitSoundVolume);
}

SceneObject* Projectile::MakeEffect(const String& name) const
{
    if (name.IsEmpty() || g_RootScene == nullptr)
        return nullptr;
    SceneObject& world = g_RootScene->GetWorld();
    if (HasExtension(name, ".PST"))
        return CreateParticleSystem(name.c_str(), m_position, m_direction, &world, 1);
    if (!HasExtension(name, ".EFL"))
        return nullptr;
    // The description is loaded before the effect is allocated, so a failed load leaves nothing to
    // delete.
    ExplosionFXProperties properties;
    if (!properties.Init(name.c_str()))
        return nullptr;
    auto* flashes = new ExplosionFX();
    flashes->Init(properties);
    flashes->SetPosition(m_position);
    flashes->SetRotation(QuaternionFromDirection(m_direction));
    // The returned effect already has a parent, so a caller may ignore it or attach it elsewhere.
    world.AttachChild(flashes, 1);
    return flashes;
}

Vector3 Projectile::GetDrawPosition(float t) const
{
    // At t 0 this is the previous position and at t 1 the current one; going from 10 to 14, t 0.25
    // gives 11.
    return m_previousPosition + (m_position - m_previousPosition) * t;
}

bool TracerProjectile::Init()
{
    const TracerSFX& sfx = Family<TracerSFX>();
    m_continuous = sfx.showTime == 0.0f ? 1 : 0;
    m_flightTime = m_range / m_speed;
    // The time to fly one streak length, so a first streak does not reach back behind the muzzle:
    // length 5 at speed 100 waits 0.05. A blinking tracer adds a random share of its hidden time,
    // which spreads the blinks of shots fired together.
    m_firstVisibleDelay = sfx.lenght / m_speed;
    if (!m_continuous)
        m_firstVisibleDelay += RandUnitFloat() * sfx.hideTime;
    return true;
}

void TracerProjectile::Update(float step)
{
    const TracerSFX& sfx = Family<TracerSFX>();
    // Turns distance into flight time: with range 1000 and speed 500 the full flight takes 2, so
    // 250 travelled is 0.25 of it, or 0.5. A zero or used-up range counts as fully flown.
    const float flown = m_range > 0.0f && m_travelled < m_range ? m_travelled / m_range : 1.0f;
    const float flight = flown * m_flightTime;
    m_visible = 0;
    if (flight >= m_firstVisibleDelay)
    {
        if (m_continuous)
        {
            // On the first visible update the previous position is dropped, so the streak appears
            // in place rather than gliding in from the step before.
            if (!m_shownNow)
                m_previousPosition = m_position;
            m_shownNow = 1;
            m_visible = 1;
        }
        else
        {
            const float period = sfx.showTime + sfx.hideTime;
            const float g = (flight - m_firstVisibleDelay) / period;
            // The fractional part of g, times the period, is the time inside the current blink.
            // With 0.1 shown and 0.3 hidden, 0.46 after the delay gives g 1.15 and 0.06 into the
            // blink, so it shows; 0.6 gives 0.2, so it is hidden.
            if (period * (g - std::floor(g)) <= sfx.showTime)
            {
                // The ends are captured only on the change from hidden to shown, which keeps the
                // streak still while the shot flies on.
                if (!m_shownNow)
                {
                    m_streakFront = m_position;
                    m_streakBack = m_position - m_direction * sfx.lenght;
                }
                m_shownNow = 1;
                m_visible = 1;
            }
            else
                m_shownNow = 0;
        }
    }
    Projectile::Update(step);
}

void TracerProjectile::Draw(float t, ProjectileCanvas& canvas)
{
    const TracerSFX& sfx = Family<TracerSFX>();
    if (!m_continuous)
    {
        canvas.Segment(m_streakBack, m_streakFront, ScaleWidthByDepth(sfx.width, canvas.Depth(m_streakBack)),
                       sfx.color, sfx.textureIndex);
        return;
    }
    const Vector3 head = GetDrawPosition(t);
    // The streak is no longer than the distance flown: with length 5 and 2 travelled it is 2 long.
    const Vector3 back = head - m_direction * std::min(m_travelled, sfx.lenght);
    canvas.Segment(back, head, ScaleWidthByDepth(sfx.width, canvas.Depth(back)), sfx.color, sfx.textureIndex);
}

bool BigGunProjectile::Init()
{
    m_tailPhase = 0.0f;
    return true;
}

void BigGunProjectile::Update(float step)
{
    // The phase counts from the shot, not from the hit. With a tail life of 2, a shell stopped at
    // 0.5 lives about 1.5 longer, while one that hits at 3 is gone in the same tick.
    m_tailPhase += step / Family<BigGunSFX>().tailLifeTime;
    if (m_active)
        Projectile::Update(step);
    else
        m_alive = m_tailPhase <= 1.0f ? 1 : 0;
}

void BigGunProjectile::Stop()
{
    // Clearing both flags makes CheckHit return at once, so a spent shell neither moves nor hits
    // again. The alive flag is left to Update.
    m_active = 0;
    m_moving = 0;
}

void BigGunProjectile::Draw(float t, ProjectileCanvas& canvas)
{
    const BigGunSFX& sfx = Family<BigGunSFX>();
    const Vector3 head = GetDrawPosition(t);
    const float h = std::min(m_travelled, sfx.bulletLenght);
    const Vector3 back = head - m_direction * h;
    const float depth = canvas.Depth(back);
    if (m_active)
        canvas.Segment(back, head, ScaleWidthByDepth(sfx.bulletWidth, depth), sfx.bulletColor,
                       sfx.bulletTextureIndex);
    const float tail = m_travelled - h;
    if (m_tailPhase > 1.0f || tail <= 0.0f)
        return;
    // The tail reaches back to the muzzle until it exceeds its maximum. With bullet length 4 and
    // maximum 30, 20 travelled leaves a tail of 16 ending at the start; 50 travelled leaves 46, so
    // it is cut 30 behind the bullet.
    const Vector3 tailEnd =
        tail <= sfx.tailMaxLength ? m_startPosition : back - m_direction * sfx.tailMaxLength;
    const uint32_t color = sfx.tailColor.LerpToARGB(Color(0.0f, 0.0f, 0.0f, 1.0f), m_tailPhase);
    canvas.Segment(back, tailEnd, ScaleWidthByDepth(sfx.tailWidth, depth), color, sfx.tailTextureIndex);
}

PlasmaProjectile::~PlasmaProjectile()
{
    // The watch under the system nulls the pointer when the scene deletes the system first, and
    // this delete then does nothing; without it the system would be deleted twice.
    delete m_system;
}

bool PlasmaProjectile::Init()
{
    const PlasmaSFX& sfx = Family<PlasmaSFX>();
    if (g_RootScene == nullptr)
        return false;
    m_system = CreateParticleSystem(sfx.particleSystem.c_str(), m_position, m_direction,
                                    &g_RootScene->GetWorld(), 1);
    if (m_system == nullptr)
        return false;
    m_system->AttachChild(new DeletionWatch(&m_system), 1);
    if (sfx.tailParticleSystem.IsEmpty())
        return true;
    // The trail is a child of the bolt's system, so its zero position and backward direction are
    // in that system's space and it follows the bolt unaided.
    return CreateParticleSystem(sfx.tailParticleSystem.c_str(), Vector3::kZero, Vector3(0.0f, 0.0f, -1.0f),
                                m_system, 1) != nullptr;
}

void PlasmaProjectile::Update(float step)
{
    // The scene may have deleted the system already; the shot then flies on and still draws its
    // flare.
    if (step > 0.0f && m_system != nullptr)
        m_system->SetPosition(m_position);
    Projectile::Update(step);
}

void PlasmaProjectile::Draw(float t, ProjectileCanvas& canvas)
{
    const PlasmaSFX& sfx = Family<PlasmaSFX>();
    canvas.Quad(GetDrawPosition(t), sfx.flareWidth, sfx.flareHeight, sfx.flareColor, sfx.flareTextureIndex);
}

LaserProjectile::~LaserProjectile()
{
    delete m_node;
}

bool LaserProjectile::Start(const ModulePoint& point, const Vector3& direction)
{
    Projectile::Start(point, direction);
    m_node = new SceneObject();
    // The destructor deletes the node, so the parent must not own it. The node can then outlast
    // its gun, and Update notices the loss by the changed parent.
    m_node->SetOwnedByParent(false);
    if (point.object != nullptr)
    {
        Vector3 local = direction;
        // The world direction is turned into the gun object's own space, because the node's
        // rotation is relative to its parent.
        point.object->GetWorldRotation().Inverse().Rotate(local);
        m_node->SetPosition(point.localPosition);
        m_node->SetRotation(QuaternionFromDirection(local));
        point.object->AttachChild(m_node, 1);
    }
    else
    {
        m_node->SetPosition(point.GetWorldPosition());
        m_node->SetRotation(QuaternionFromDirection(direction));
        if (g_RootScene != nullptr)
            g_RootScene->GetWorld().AttachChild(m_node, 1);
    }
    // Read after the attachment, since Update takes any difference from this value as the end of
    // the beam.
    m_nodeParent = m_node->GetParent();
    return true;
}

bool LaserProjectile::Init()
{
    const LaserSFX& sfx = Family<LaserSFX>();
    // The far end is fixed in the world here, once; later only the near end follows the gun
    // through the node.
    m_end = m_node->GetWorldPosition() + m_node->GetWorldRotation().GetAxisZ() * m_range;
    m_position = m_end;
    m_visibleEnd = m_end;
    m_travelled = m_range;
    m_lifePhase = 0.0f;
    m_glowPhase = 0.0f;
    m_rayColor = sfx.rayStartColor.ToARGB();
    m_rayWidth = sfx.width;
    m_glowWidth = sfx.width;
    m_glowColor = 0xFFFFFFFF;
    m_hitOnce = 0;
    return true;
}

int32_t LaserProjectile::CheckHit(float step)
{
    // The active flag is not tested, so a beam goes on hitting after OnHit has called Stop, until
    // it is deleted.
    if (m_node == nullptr || step == 0.0f)
        return 0;
    CollisionManager* collision = Root::Find<CollisionManager>();
    const Vector3 start = m_node->GetWorldPosition();
    const Vector3 ray = m_end - start;
    CollisionHit hit;
    if (collision == nullptr || collision->TraceRay(kRayRadius, start, ray, hit, m_owner))
    {
        // Restores the full length once nothing blocks the ray, after an earlier hit had shortened
        // it.
        m_visibleEnd = m_end;
        return 0;
    }
    RecordOwner(hit);
    m_travelled = hit.distance;
    m_visibleEnd = hit.contact;
    m_direction = ray.GetNormalized();
    OnHit(hit);
    // The cut comes after OnHit, so the first hit deals full damage: 200 at first, then 2 at each
    // later one.
    if (!m_hitOnce)
    {
        m_hitOnce = 1;
        m_damage *= 0.01f;
    }
    return 1;
}

void LaserProjectile::Update(float step)
{
    // Tested before the phases advance, so the beam stays listed for one more tick after both
    // reach 1. The base range test is not used, as the travelled distance starts at the full
    // range.
    if ((m_lifePhase >= 1.0f && m_glowPhase >= 1.0f) || m_node == nullptr ||
        m_node->GetParent() != m_nodeParent)
    {
        m_alive = 0;
        return;
    }
    const LaserSFX& sfx = Family<LaserSFX>();
    m_lifePhase += step / sfx.lifeTime;
    if (m_lifePhase > 1.0f)
    {
        m_active = 0;
        m_lifePhase = 1.0f;
    }
    m_glowPhase = std::min(1.0f, m_glowPhase + step / sfx.glowLifeTime);
    // One random value per update widens the ray, the glow and the flare in Draw together, so they
    // shake as one.
    m_quake = RandUnitFloat() * sfx.maxQuakeSize;
    m_rayColor = sfx.rayStartColor.LerpToARGB(sfx.rayEndColor, m_lifePhase);
    m_rayWidth = (m_quake + sfx.width) * (1.0f - m_lifePhase);
    // The ray narrows to nothing over its life while the glow widens: from width 0.2 to end size
    // 1.0, a glow phase of 0.5 without quake gives 0.6.
    m_glowWidth = (m_quake + sfx.width) + (sfx.glowEndSize - sfx.width) * m_glowPhase;
    m_glowColor = Color(1.0f, 1.0f, 1.0f, 1.0f).LerpToARGB(Color(0.0f, 0.0f, 0.0f, 1.0f), m_glowPhase);
}

void LaserProjectile::Stop()
{
    m_active = 0;
}

void LaserProjectile::Draw(float t, ProjectileCanvas& canvas)
{
    if (m_node == nullptr)
        return;
    const LaserSFX& sfx = Family<LaserSFX>();
    const Matrix4& matrix = m_node->GetInterpolatedMatrix(t);
    // Elements 12 to 14 hold the translation, so the beam's near end follows the gun smoothly
    // between ticks.
    const Vector3 start(matrix.m[12], matrix.m[13], matrix.m[14]);
    canvas.Segment(start, m_visibleEnd, m_rayWidth, m_rayColor, sfx.rayTextureIndex);
    canvas.Segment(start, m_visibleEnd, m_glowWidth, m_glowColor, sfx.glowTextureIndex);
    canvas.Quad(start, sfx.flareWidth + m_quake, sfx.flareHeight + m_quake, sfx.flareColor,
                sfx.flareTextureIndex);
}
