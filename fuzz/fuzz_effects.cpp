// Feeds arbitrary bytes to the effect description readers: the same bytes as a particle-system
// description (".pst"), an engine description with its trail section (".efx"), a material-effect
// description (".shfx"), a flash description (".efl"), an explosion description (".exp"), a ray
// description (".rfx"), an explosion script and the projectile configuration. Each is read, its
// effects made and run for 60 ticks with their vertices built.

#include "effects/CarcassExplosionParams.h"
#include "effects/CompositeExplosion.h"
#include "effects/EngineFX.h"
#include "effects/ExplosionFX.h"
#include "effects/MeshExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ProjectileManager.h"
#include "effects/RayFX.h"
#include "effects/ShaderFX.h"
#include "effects/TailFX.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/EffectsWorld.h"
#include "ships/ModulePoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 30.0f;
constexpr int kTicks = 60;

void RunParticles(EffectsWorld::World& world)
{
    ParticleSystem2Properties description;
    if (!description.Init("fuzz.pst"))
        return;
    auto* system = new ParticleSystem2();
    world.scene->GetWorld().AttachChild(system, 1);
    system->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    system->Init(description, 0);
    for (int tick = 0; tick < kTicks && !system->GetDeleteFlag(); ++tick)
    {
        system->UpdatePass2(kStep);
        system->Render(0.5f);
    }
    delete system;
}

void RunEngine(EffectsWorld::World& world)
{
    TailParams trailDescription;
    trailDescription.Init("fuzz.efx");
    EngineFXProperties glowDescription;
    glowDescription.Init("fuzz.efx");
    auto* trail = new TailFX();
    auto* glow = new EngineFX();
    world.scene->GetWorld().AttachChild(trail, 1);
    world.scene->GetWorld().AttachChild(glow, 1);
    trail->Init(trailDescription, false);
    glow->Init(glowDescription, Vector3(1.0f, 1.0f, 2.0f));
    trail->Start();
    glow->SetPower(1.0f, false);
    for (int tick = 0; tick < kTicks; ++tick)
    {
        const Vector3 position(static_cast<float>(tick) * 0.3f, 0.0f, 15.0f);
        trail->SetPosition(position);
        glow->SetPosition(position);
        world.scene->RecordPreviousTransforms();
        glow->Update(kStep);
        if (ParticleSystem2* exhaust = glow->GetExhaust())
            exhaust->UpdatePass2(kStep);
        trail->UpdatePass3(kStep);
        trail->Render(0.5f);
        glow->Render(0.5f);
    }
    delete trail;
    delete glow;
}

void RunMaterial(EffectsWorld::World& world)
{
    ShaderFXProperties description;
    description.Init("fuzz.shfx");
    auto* effect = new ShaderFX(*world.mesh);
    effect->Init(description);
    world.mesh->Add(effect);
    for (int tick = 0; tick < kTicks; ++tick)
        world.mesh->UpdatePass2(kStep);
    world.mesh->DeleteEffects();
}

// Deletes what the combat effects left: the effects under the world node (not the demo mesh) and
// the rays, which hang on anchors of their own.
void ClearCombat(EffectsWorld::World& world)
{
    // The rays first: their anchors hang under the world node and are theirs to delete.
    std::vector<LayerItem*> rays;
    for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(LAYER_PARTICLES)->GetFirstLink();
         link != nullptr; link = link->next)
        if (dynamic_cast<RayFX*>(link->item) != nullptr)
            rays.push_back(link->item);
    for (LayerItem* ray : rays)
        delete ray;
    std::vector<SceneObject*> effects;
    for (SceneObject* child : world.scene->GetWorld().GetChildren())
        if (child != world.mesh.get())
            effects.push_back(child);
    for (SceneObject* child : world.mesh->GetChildren())
        if (dynamic_cast<MeshExplosionFX*>(child) != nullptr || dynamic_cast<ParticleFX*>(child) != nullptr)
            effects.push_back(child);
    for (SceneObject* effect : effects)
        delete effect;
}

void RunCombat(EffectsWorld::World& world, const uint8_t* data, size_t size)
{
    ExplosionFXProperties flashes;
    if (flashes.Init("fuzz.efl"))
    {
        auto* burst = new ExplosionFX();
        world.scene->GetWorld().AttachChild(burst, 1);
        burst->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
        burst->Init(flashes);
    }
    CreateExplosion("fuzz.exp", Vector3(0.0f, 0.0f, 10.0f), nullptr, 1, 0.0f, 0);
    // Ray descriptions are kept for the whole run by name: each input is read under a name of its own.
    static int rayFile = 0;
    const std::string rayName = "fuzz" + std::to_string(rayFile++) + ".rfx";
    EffectsWorld::WriteFile("data/pfx/RayFX/" + rayName, data, size);
    LoadRayFx(rayName.c_str(), nullptr, Vector3(-1.0f, 0.0f, 5.0f), Vector3(1.0f, 0.0f, 15.0f));
    CarcassExplosionParams script;
    if (script.Init("fuzz.esc"))
    {
        CreateExplosion(script.start_exp_name.c_str(), Vector3(0.0f, 0.0f, 10.0f), nullptr, 1, 0.0f, 0);
        // A few flames over the demo box, as the hull code would make them.
        auto* flames = new MeshExplosionFX();
        world.scene->GetWorld().AttachChild(flames, 1);
        flames->Start(world.mesh.get(), script.fire_flame_efl_name.c_str(),
                      std::clamp(script.fire_flame_count, -1, 8), std::min(script.fire_time_lenght, 10.0f),
                      std::min(script.fire_flame_size, 100.0f), 1);
    }
    {
        ProjectileManager projectiles;
        projectiles.Init("fuzz.dds", "", "fuzz.sfx");
        ModulePoint gun;
        for (int32_t kind = 0; kind <= 4; ++kind)
            projectiles.CreateProjectile(gun, Vector3(0.0f, 0.0f, 1.0f), 1, 10.0f, kind, kind, 20.0f, 50.0f,
                                         UniqID());
        LayerManager* layers = Root::Find<LayerManager>();
        for (int tick = 0; tick < kTicks; ++tick)
        {
            projectiles.Update(kStep);
            layers->UpdatePass1(kStep);
            layers->UpdatePass2(kStep);
            layers->UpdatePass3(kStep);
            Root::Find<Engine3D>()->RenderFrame(0.5f);
        }
    }
    ClearCombat(world);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    EffectsWorld::World& world = EffectsWorld::Get("effects");
    EffectsWorld::WriteFile("data/pfx/particlesystem/fuzz.pst", data, size);
    EffectsWorld::WriteFile("data/pfx/EngineFX/fuzz.efx", data, size);
    EffectsWorld::WriteFile("data/pfx/ShaderFX/fuzz.shfx", data, size);
    EffectsWorld::WriteFile("data/pfx/explosion/fuzz.efl", data, size);
    EffectsWorld::WriteFile("data/pfx/explosion/fuzz.exp", data, size);
    EffectsWorld::WriteFile("data/pfx/explosionscript/fuzz.esc", data, size);
    EffectsWorld::WriteFile("data/pfx/fuzz.sfx", data, size);
    ParticleSystem2Properties::Cache().Clear();
    TailParams::Cache().Clear();
    EngineFXProperties::Cache().Clear();
    ShaderFXProperties::Cache().Clear();
    ExplosionFXProperties::Cache().Clear();
    ExplosionDescription::Cache().Clear();
    CarcassExplosionParams::Cache().Clear();
    RunParticles(world);
    RunEngine(world);
    RunMaterial(world);
    RunCombat(world, data, size);
    return 0;
}
