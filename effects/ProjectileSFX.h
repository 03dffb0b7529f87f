#pragma once
// The looks, effects and sounds of the shots, read from "projectiles.sfx" in
// "data/pfx/": four families of descriptors (tracers, big-gun shells, plasma
// bolts, laser beams), each process-wide for the whole run and replaced only
// by a new configuration read. A shot keeps its descriptor alive while it
// flies, so a new read never pulls one from under it.

#include "core/Color.h"
#include "core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class INIFile;

// What every family has: the fire and hit effects and sounds.
struct ProjectileSFX
{
    ProjectileSFX() = default;
    ProjectileSFX(const ProjectileSFX&) = default;
    ProjectileSFX& operator=(const ProjectileSFX&) = default;
    virtual ~ProjectileSFX() = default;

    // Reads the common keys "<family>SFX_<n>_…"; names are upper-cased.
    void ReadCommon(const INIFile& ini, const char* section, const char* family, int32_t n);

    String fireSFX;
    String hitSFX;
    String fireSoundName;
    float fireSoundVolume = 1.0f;
    String hitSoundName;
    float hitSoundVolume = 1.0f;
    float playSoundPeriod = 0.0f;
};

struct TracerSFX final : ProjectileSFX
{
    static constexpr const char* kFamily = "Tracer";
    void Read(const INIFile& ini, const char* section, int32_t n);

    int32_t textureIndex = 0;
    float width = 1.0f;
    float lenght = 3.0f;
    uint32_t color = 0xFFFFFFFF;
    float showTime = 1.0f;
    float hideTime = 1.0f;
};

struct BigGunSFX final : ProjectileSFX
{
    static constexpr const char* kFamily = "BigGun";
    void Read(const INIFile& ini, const char* section, int32_t n);

    int32_t bulletTextureIndex = 0;
    float bulletWidth = 1.0f;
    float bulletLenght = 1.0f;
    uint32_t bulletColor = 0xFFFFFFFF;
    int32_t tailTextureIndex = 0;
    float tailWidth = 1.0f;
    float tailMaxLength = 3.0f;
    Color tailColor{1.0f, 1.0f, 1.0f, 1.0f};
    float tailLifeTime = 1.0f;
};

struct PlasmaSFX final : ProjectileSFX
{
    static constexpr const char* kFamily = "Plasma";
    void Read(const INIFile& ini, const char* section, int32_t n);

    String particleSystem{"test.pst"};
    String tailParticleSystem;
    int32_t flareTextureIndex = 0;
    float flareWidth = 1.0f;
    float flareHeight = 1.0f;
    uint32_t flareColor = 0xFFFFFFFF;
};

struct LaserSFX final : ProjectileSFX
{
    static constexpr const char* kFamily = "Laser";
    void Read(const INIFile& ini, const char* section, int32_t n);

    float lifeTime = 1.0f;
    int32_t rayTextureIndex = 0;
    float width = 1.0f;
    Color rayStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color rayEndColor{0.0f, 0.0f, 0.0f, 1.0f};
    float maxQuakeSize = 1.0f;
    float glowLifeTime = 1.0f;
    int32_t glowTextureIndex = 0;
    float glowEndSize = 1.0f;
    int32_t flareTextureIndex = 0;
    float flareWidth = 1.0f;
    float flareHeight = 1.0f;
    uint32_t flareColor = 0xFFFFFFFF;
};

// One family's descriptors, process-wide.
template <class Descriptor> class ProjectileSFXArray
{
public:
    // The family of this descriptor class.
    static ProjectileSFXArray& Instance()
    {
        static ProjectileSFXArray family;
        return family;
    }
    // A new count makes a new array of default descriptors; an unchanged one keeps the array.
    void SetCount(int32_t count)
    {
        if (count == GetCount())
            return;
        m_items.clear();
        for (int32_t i = 0; i < count; ++i)
            m_items.push_back(std::make_shared<Descriptor>());
    }
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    // Descriptor i; the first for an index outside the family, null for an empty family.
    std::shared_ptr<const Descriptor> Get(int32_t i) const
    {
        if (m_items.empty())
            return nullptr;
        return i >= 0 && i < GetCount() ? m_items[static_cast<size_t>(i)] : m_items.front();
    }
    // Replaces descriptor i (inside the family) by a fresh one for reading.
    Descriptor& Renew(int32_t i)
    {
        m_items[static_cast<size_t>(i)] = std::make_shared<Descriptor>();
        return *m_items[static_cast<size_t>(i)];
    }

private:
    std::vector<std::shared_ptr<Descriptor>> m_items;
};

// Reads "data/pfx/" + name into the four families; false after "ProjectileManager::ReadSFXConfiguration
// fail: error open file: <path>", the families then unchanged. A family count below 1 is taken as 1,
// since its first descriptor stands in for every index outside the family.
bool ReadProjectileConfiguration(const char* name);
