/*
 * Builds an explosion from a file that names a flash and a numbered list of parts, each with an
 * optional particle system. CreateExplosion takes the description from the cache, or parses the
 * file and caches it, then creates the objects from it. The delay is added to the parts only; the
 * flash and the particle systems are created without it.
 */
#include "effects/CompositeExplosion.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "effects/EffectCreation.h"
#include "engine/RootScene.h"

#include <string>

namespace
{
constexpr const char* kExplosionFolder = "data/pfx/explosion/";
constexpr const char* kExplosionSection = "ExplosionFX";

// The parts of the file in key order: an empty key, or one whose file does not load, leaves no gap.
void ParseExplosion(const INIFile& ini, ExplosionDescription& description)
{
    description.flash = ini.GetString(kExplosionSection, "FLASHFX", String());
    for (int32_t i = 1; i <= ExplosionDescription::kMaxParts; ++i)
    {
        const std::string number = std::to_string(i);
        const String partName = ini.GetString(kExplosionSection, ("FX" + number).c_str(), String());
        if (partName.IsEmpty())
            continue;
        // The slot follows the number of parts loaded so far, not the key number: with FX2 empty,
        // FX3 lands in slot 1 but still reads "PARTSYS3" and "FX3_Planar".
        const auto k = static_cast<size_t>(description.count);
        ExplosionFXProperties& part = description.parts[k];
        // A part that failed to load leaves its slot to the next key, so the slot is reset before
        // each try.
        part = ExplosionFXProperties();
        if (!part.Init(partName.c_str()))
            continue;
        description.particleSystems[k] =
            ini.GetString(kExplosionSection, ("PARTSYS" + number).c_str(), String());
        const std::string prefix = "FX" + number + "_";
        // Must come after Init, so that the "FX3_" keys of this file win over the values from the
        // part's own file.
        part.ReadOverrides(ini, kExplosionSection, prefix.c_str());
        description.planar[k] = ini.GetBool(kExplosionSection, (prefix + "Planar").c_str(), false) ? 1 : 0;
        // Counted only once the part is complete; a failed Init skips this and the slot is used
        // again.
        ++description.count;
    }
}
} // namespace

DescriptionCache<ExplosionDescription>& ExplosionDescription::Cache()
{
    static DescriptionCache<ExplosionDescription> cache;
    return cache;
}

int32_t CreateExplosion(const char* name, const Vector3& position, SceneObject* parent, int32_t inheritance,
                        float delay, int32_t flags)
{
    const std::string key = name != nullptr ? name : "";
    ExplosionDescription description;
    if (!ExplosionDescription::Cache().Get(key, description))
    {
        const std::string path = kExplosionFolder + key;
        INIFile ini;
        // A failed load is not cached, so the next call with this name tries the file again.
        if (!ini.Load(path.c_str()))
        {
            LogError("CreateExplosion fail: error open file: %s\n", path.c_str());
            return 0;
        }
        ParseExplosion(ini, description);
        ExplosionDescription::Cache().Add(key, description);
    }

    if (!description.flash.IsEmpty())
    {
        // The flash is given no parent, so its position is turned into world space here; the parts
        // below keep the position relative to the parent they are attached to.
        const Vector3 world =
            parent != nullptr ? parent->GetWorldTransform().TransformPoint(position) : position;
        CreateFlashFX(description.flash.c_str(), 0.0f, world);
    }
    for (int32_t k = 0; k < description.count; ++k)
    {
        const auto i = static_cast<size_t>(k);
        ExplosionFX* part = description.planar[i] ? new PlanarExplosionFX() : new ExplosionFX();
        // The delay goes into a copy, which leaves the description as it was read.
        ExplosionFXProperties properties = description.parts[i];
        properties.explosionGlobalDelay += delay;
        part->Init(properties);
        part->SetPosition(position);
        part->SetOwnedByParent((flags & 1) != 0);
        if (parent != nullptr)
            parent->AttachChild(part, inheritance);
        else if (g_RootScene != nullptr)
            g_RootScene->GetWorld().AttachChild(part, 1);
        if (description.particleSystems[i].IsEmpty())
            continue;
        // Particles point straight up unless the explosion sits off the parent's origin, when they
        // point away from it: an offset of (0, 0, 5) gives (0, 0, 1). The test for zero also keeps
        // a vector without length from being normalized.
        Vector3 direction(0.0f, 1.0f, 0.0f);
        if (parent != nullptr && (position.x != 0.0f || position.y != 0.0f || position.z != 0.0f))
            direction = position.GetNormalized();
        CreateParticleSystem(description.particleSystems[i].c_str(), position, direction, parent,
                             inheritance);
    }
    // Also returned when the file was read but none of its parts loaded; 0 means only that the
    // file could not be loaded.
    return 1;
}

// Tells by the last three letters, in any case: "bigExp" and "EXP" are true, "exp.ini" is false,
// and so is null, which is taken as an empty name.
bool NamesCompositeExplosion(const char* name)
{
    const std::string text = name != nullptr ? name : "";
    if (text.size() < 3)
        return false;
    const char* tail = text.c_str() + text.size() - 3;
    return (tail[0] == 'e' || tail[0] == 'E') && (tail[1] == 'x' || tail[1] == 'X') &&
           (tail[2] == 'p' || tail[2] == 'P');
}
