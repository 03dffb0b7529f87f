// Feeds arbitrary bytes to the effect description readers: the same bytes as a particle-system
// description (".pst"), an engine description with its trail section (".efx") and a material-effect
// description (".shfx"). Each is read, its effect made and run for 60 ticks with its vertices built.

#include "effects/EngineFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/ShaderFX.h"
#include "effects/TailFX.h"
#include "fuzz/EffectsWorld.h"

#include <cstddef>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    EffectsWorld::World& world = EffectsWorld::Get("effects");
    EffectsWorld::WriteFile("data/pfx/particlesystem/fuzz.pst", data, size);
    EffectsWorld::WriteFile("data/pfx/EngineFX/fuzz.efx", data, size);
    EffectsWorld::WriteFile("data/pfx/ShaderFX/fuzz.shfx", data, size);
    ParticleSystem2Properties::Cache().Clear();
    TailParams::Cache().Clear();
    EngineFXProperties::Cache().Clear();
    ShaderFXProperties::Cache().Clear();
    RunParticles(world);
    RunEngine(world);
    RunMaterial(world);
    return 0;
}
