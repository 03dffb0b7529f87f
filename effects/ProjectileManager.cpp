/*
 * Keeps the shots in a singly linked list that owns them, and runs them through firing, ticking
 * and drawing. Firing picks a class and descriptor by kind, puts the shot at the head and sets it
 * up, then gives the muzzle its effect and sound. A tick lets a shot test its path before it ages,
 * and unlinks it once it is dead. A frame sets the atlas and blend state, collects the quads of
 * the visible shots and flushes them together.
 */
#include "effects/ProjectileManager.h"

#include "audio/SoundControlActive.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/TimeManager.h"
#include "effects/Projectile.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "ships/ModulePoint.h"

ProjectileManager* ProjectileManager::s_current = nullptr;

namespace
{
// A shot of the kind with its family's descriptor at the index; null for an unknown kind or an
// empty family.
std::unique_ptr<Projectile> MakeProjectile(int32_t kind, int32_t index)
{
    switch (kind)
    {
    // The plain shot draws nothing and takes the first tracer descriptor whatever the index, for
    // its effects and sounds.
    case 0:
        if (auto sfx = ProjectileSFXArray<TracerSFX>::Instance().Get(0))
            return std::make_unique<Projectile>(std::move(sfx));
        break;
    case 1:
        // The descriptor family must fit the shot's class, because Projectile::Family casts
        // without a check. A null descriptor falls through to the null return.
        if (auto sfx = ProjectileSFXArray<TracerSFX>::Instance().Get(index))
            return std::make_unique<TracerProjectile>(std::move(sfx));
        break;
    case 2:
        if (auto sfx = ProjectileSFXArray<BigGunSFX>::Instance().Get(index))
            return std::make_unique<BigGunProjectile>(std::move(sfx));
        break;
    case 3:
        if (auto sfx = ProjectileSFXArray<PlasmaSFX>::Instance().Get(index))
            return std::make_unique<PlasmaProjectile>(std::move(sfx));
        break;
    case 4:
        if (auto sfx = ProjectileSFXArray<LaserSFX>::Instance().Get(index))
            return std::make_unique<LaserProjectile>(std::move(sfx));
        break;
    default:
        break;
    }
    return nullptr;
}
} // namespace

ProjectileManager::ProjectileManager() : LayerItem(LAYER_PARTICLES)
{
    SetVisible(1);
}

ProjectileManager::~ProjectileManager()
{
    // Unlinked one by one, so a long list does not unwind through nested destructors.
    while (m_first != nullptr)
        m_first = std::move(m_first->NextLink());
    // A newer manager may have become current since, and its registration must survive this one's
    // deletion.
    if (s_current == this)
        s_current = nullptr;
}

int32_t ProjectileManager::Init(const char* textureName, const char* coordsName,
                                const char* configurationName)
{
    TextureManager* textures = Root::Find<TextureManager>();
    TextureResource* atlas =
        textures ? textures->GetSymbollTextureWithCoords(textureName, coordsName, -1) : nullptr;
    // A missing atlas does not end the setup; the result depends on the configuration alone.
    m_atlas.Set(atlas);
    // The texture manager lends a texture for a missing file too, one without a device texture.
    if (atlas == nullptr || atlas->GetDeviceTexture() == nullptr)
        LogError("ProjectileManager::Init: error load SFX plain_texture and coods (%s, %s)\n", textureName,
                 coordsName);
    s_current = this;
    return ReadSFXConfiguration(configurationName);
}

int32_t ProjectileManager::ReadSFXConfiguration(const char* name)
{
    return ReadProjectileConfiguration(name) ? 1 : 0;
}

int32_t ProjectileManager::CreateProjectile(ModulePoint& point, const Vector3& direction, int32_t damageKind,
                                            float damage, int32_t kind, int32_t index, float speed,
                                            float range, UniqID owner)
{
    std::unique_ptr<Projectile> made = MakeProjectile(kind, index);
    if (made == nullptr)
        return 0;
    // The shot is linked before it is set up, so the list owns it even when setup fails, and it
    // must then cope with ticks and drawing.
    made->NextLink() = std::move(m_first);
    m_first = std::move(made);
    Projectile& shot = *m_first;
    if (owner.IsValid())
        shot.SetOwner(owner);

    const bool started = shot.Start(point, direction);
    // The flight values go between Start and Init: Init divides by the speed and builds the beam
    // from the range, and the laser's Init also needs the node made by Start. SetFlight zeroes the
    // travelled distance, so it cannot come after Init.
    shot.SetFlight(damageKind, damage, kind, speed, range);
    const bool ready = shot.Init();

    const ProjectileSFX& sfx = shot.GetDescriptor();
    if (SceneObject* effect = shot.MakeEffect(sfx.fireSFX))
    {
        if (point.object != nullptr)
        {
            // Under the gun's object the effect takes the point's local placement and moves with
            // the gun; without an object it stays in the world where the shot was fired.
            effect->SetPosition(point.localPosition);
            effect->SetRotation(point.localRotation);
            point.object->AttachChild(effect, 1);
        }
        else
        {
            effect->SetPosition(point.GetWorldPosition());
            effect->SetRotation(point.GetWorldOrientation());
        }
    }
    const TimeManager* clock = Root::Find<TimeManager>();
    const float now = clock != nullptr ? clock->GetGameTime() : 0.0f;
    // The time is kept in the point, so shots fired from one muzzle share the limit. With a period
    // of 0.1 and a last sound at 5.00, a shot at 5.08 is silent and one at 5.12 is heard.
    if (now - point.lastFireSoundTime > sfx.playSoundPeriod)
    {
        point.lastFireSoundTime = now;
        if (!sfx.fireSoundName.IsEmpty())
            if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
                sounds->PlaySound3D(sfx.fireSoundName.c_str(), 0, point.GetWorldPosition(),
                                    sfx.fireSoundVolume, 1);
    }
    return started && ready ? 1 : 0;
}

void ProjectileManager::Update(float step)
{
    // Points at the owning pointer rather than the shot, so the head and later entries are removed
    // in the same way.
    std::unique_ptr<Projectile>* link = &m_first;
    while (*link != nullptr)
    {
        Projectile& shot = **link;
        // The hit test moves the shot, so it goes first: Update then sees the new position, and
        // the step that uses up the range can still hit.
        shot.CheckHit(step);
        shot.Update(step);
        if (shot.IsAlive())
            link = &shot.NextLink();
        else
            *link = std::move(shot.NextLink());
    }
}

void ProjectileManager::Draw(float t)
{
    Engine3D* engine = Root::Find<Engine3D>();
    QuadBatch* batch = engine ? engine->GetQuadBatch() : nullptr;
    const Camera* camera = g_RootScene != nullptr ? g_RootScene->GetCamera() : nullptr;
    // The batch is null when the engine is, so this test covers both.
    if (batch == nullptr || camera == nullptr || m_first == nullptr)
        return;
    engine->SetTexture(m_atlas.Get(), 0);
    engine->SetBlendMode(8);
    // A paused game runs its clock at speed 0; the shots then stand at their current place.
    if (const TimeManager* clock = Root::Find<TimeManager>();
        clock != nullptr && clock->GetSpeedFactor() == 0.0f)
        t = 1.0f;
    const SymbolTexture* atlas = m_atlas.GetSymbol();
    // Without an atlas the canvas gets no cell table and uses the whole texture for its quads.
    ProjectileCanvas canvas(*engine, *batch, camera->GetViewMatrix(),
                            atlas != nullptr ? &atlas->Cells() : nullptr);
    for (Projectile* shot = m_first.get(); shot != nullptr; shot = shot->GetNext())
        if (shot->IsVisible())
            shot->Draw(t, canvas);
    // Flushed here so that the quads are drawn with the atlas and blend mode set above, before
    // other drawing changes them.
    engine->FlushBatches();
}

int32_t ProjectileManager::GetCount() const
{
    // Walks the whole list, so the cost grows with the number of shots.
    int32_t count = 0;
    for (const Projectile* shot = m_first.get(); shot != nullptr; shot = shot->GetNext())
        ++count;
    return count;
}
