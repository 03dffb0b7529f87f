// Feeds arbitrary bytes to the saved-game record of a material effect: loaded onto a small mesh,
// run, saved, and loaded again from what was saved.

#include "core/MemoryStream.h"
#include "effects/ShaderFX.h"
#include "fuzz/EffectsWorld.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    MeshObject& mesh = *EffectsWorld::Get("shaderfx").mesh;
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    auto* effect = new ShaderFX(mesh);
    effect->Load(in);
    mesh.Add(effect);
    for (int tick = 0; tick < 10; ++tick)
        mesh.UpdatePass2(1.0f / 30.0f);
    if (mesh.Contains(effect))
    {
        MemoryStream saved(0);
        if (effect->Save(saved))
        {
            auto* reloaded = new ShaderFX(mesh);
            reloaded->Load(saved);
            mesh.Add(reloaded);
            mesh.UpdatePass2(1.0f / 30.0f);
        }
    }
    mesh.DeleteEffects();
    return 0;
}
