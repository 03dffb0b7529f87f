/*
 * Loads the four descriptor families of a projectile configuration from one INI file.
 * ReadProjectileConfiguration opens the file and runs ReadFamily for each family, which sizes the
 * family's process-wide array, puts a fresh descriptor in each place, then fills it with the
 * common keys and the keys of its own class. Keys that are absent take the defaults given at each
 * read, so a sparse file still yields complete descriptors. The file has to load before the arrays
 * are touched, which keeps the earlier descriptors in place when it cannot be opened.
 */
#include "effects/ProjectileSFX.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "effects/DescriptionCache.h"

#include <algorithm>
#include <string>

namespace
{
// All four families share this one section, so only the family prefix of a key keeps them apart.
constexpr const char* kConfigurationSection = "PROJECTILE_SFX_CFG";
// A weapon names its look by a small index; each descriptor reads a score of keys, so a family of
// the general bound would cost hundreds of megabytes to read.
constexpr int32_t kMaxFamilyDescriptors = 256;

// "<family>SFX_<n>_<key>".
std::string SFXKey(const char* family, int32_t n, const char* key)
{
    // Family "Tracer", n 2 and key "Width" give "TracerSFX_2_Width".
    return std::string(family) + "SFX_" + std::to_string(n) + "_" + key;
}

String UpperString(const INIFile& ini, const char* section, const std::string& key)
{
    String value = ini.GetString(section, key.c_str(), String());
    value.ToUpper();
    return value;
}

// GetIntColor takes its default as a Color, so the packed fallback is unpacked for the call and
// the result packed again.
uint32_t PackedColor(const INIFile& ini, const char* section, const std::string& key, uint32_t fallback)
{
    Color color;
    color.FromARGB(fallback);
    return ini.GetIntColor(section, key.c_str(), color).ToARGB();
}

// Sets the family's count from its key and reads descriptors 1 to count into elements 0 to count - 1.
template <class Descriptor> void ReadFamily(const INIFile& ini, const char* countKey)
{
    // This must stay a reference: a copy would take the new descriptors and leave the process-wide
    // array as it was.
    auto& family = ProjectileSFXArray<Descriptor>::Instance();
    std::string what = "ProjectileManager ";
    what += countKey;
    // The lower bound is applied last, so a count of 0 or -3 in the file still gives one
    // descriptor, the one Get falls back to.
    const int32_t count = std::max(1, LimitDescriptionCount(ini.GetInt(kConfigurationSection, countKey, 1),
                                                            what.c_str(), kMaxFamilyDescriptors));
    family.SetCount(count);
    for (int32_t n = 1; n <= count; ++n)
    {
        // Filling a new object, not the old one in place, leaves the values of a shot in flight
        // alone, since it shares the old descriptor. Numbers start at 1 in the file and at 0 in
        // the array: "TracerSFX_1_" keys fill element 0.
        Descriptor& descriptor = family.Renew(n - 1);
        descriptor.ReadCommon(ini, kConfigurationSection, Descriptor::kFamily, n);
        descriptor.Read(ini, kConfigurationSection, n);
    }
}
} // namespace

// The family name comes in as an argument because kFamily exists only in the derived classes.
void ProjectileSFX::ReadCommon(const INIFile& ini, const char* s, const char* family, int32_t n)
{
    fireSFX = UpperString(ini, s, SFXKey(family, n, "FireSFX"));
    hitSFX = UpperString(ini, s, SFXKey(family, n, "HitSFX"));
    fireSoundName = UpperString(ini, s, SFXKey(family, n, "FireSoundName"));
    fireSoundVolume = ini.GetFloat(s, SFXKey(family, n, "FireSoundVolume").c_str(), 1.0f);
    hitSoundName = UpperString(ini, s, SFXKey(family, n, "HitSoundName"));
    hitSoundVolume = ini.GetFloat(s, SFXKey(family, n, "HitSoundVolume").c_str(), 1.0f);
    playSoundPeriod = ini.GetFloat(s, SFXKey(family, n, "PlaySoundPeriod").c_str(), 0.0f);
}

void TracerSFX::Read(const INIFile& ini, const char* s, int32_t n)
{
    textureIndex = ini.GetInt(s, SFXKey(kFamily, n, "TextureIndex").c_str(), 0);
    width = ini.GetFloat(s, SFXKey(kFamily, n, "Width").c_str(), 1.0f);
    // The key is looked up in this spelling, so the configuration files have to use it too.
    lenght = ini.GetFloat(s, SFXKey(kFamily, n, "Lenght").c_str(), 3.0f);
    color = PackedColor(ini, s, SFXKey(kFamily, n, "Color"), 0xFFFFFFFF);
    showTime = ini.GetFloat(s, SFXKey(kFamily, n, "ShowTime").c_str(), 1.0f);
    hideTime = ini.GetFloat(s, SFXKey(kFamily, n, "HideTime").c_str(), 1.0f);
}

void BigGunSFX::Read(const INIFile& ini, const char* s, int32_t n)
{
    bulletTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "BulletTextureIndex").c_str(), 0);
    bulletWidth = ini.GetFloat(s, SFXKey(kFamily, n, "BulletWidth").c_str(), 1.0f);
    bulletLenght = ini.GetFloat(s, SFXKey(kFamily, n, "BulletLenght").c_str(), 1.0f);
    bulletColor = PackedColor(ini, s, SFXKey(kFamily, n, "BulletColor"), 0xFFFFFFFF);
    tailTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "TailTextureIndex").c_str(), 0);
    tailWidth = ini.GetFloat(s, SFXKey(kFamily, n, "TailWidth").c_str(), 1.0f);
    tailMaxLength = ini.GetFloat(s, SFXKey(kFamily, n, "TailMaxLength").c_str(), 3.0f);
    // Unlike bulletColor, this one stays an unpacked Color, so it is read without PackedColor.
    tailColor = ini.GetIntColor(s, SFXKey(kFamily, n, "TailColor").c_str(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    tailLifeTime = ini.GetFloat(s, SFXKey(kFamily, n, "TailLifeTime").c_str(), 1.0f);
}

void PlasmaSFX::Read(const INIFile& ini, const char* s, int32_t n)
{
    // The particle system names keep the case they have in the file, unlike the names in
    // ReadCommon.
    particleSystem = ini.GetString(s, SFXKey(kFamily, n, "ParticleSystem").c_str(), String("test.pst"));
    tailParticleSystem = ini.GetString(s, SFXKey(kFamily, n, "TailParticleSystem").c_str(), String());
    flareTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "FlareTextureIndex").c_str(), 0);
    flareWidth = ini.GetFloat(s, SFXKey(kFamily, n, "FlareWidth").c_str(), 1.0f);
    flareHeight = ini.GetFloat(s, SFXKey(kFamily, n, "FlareHeight").c_str(), 1.0f);
    flareColor = PackedColor(ini, s, SFXKey(kFamily, n, "FlareColor"), 0xFFFFFFFF);
}

void LaserSFX::Read(const INIFile& ini, const char* s, int32_t n)
{
    lifeTime = ini.GetFloat(s, SFXKey(kFamily, n, "LifeTime").c_str(), 1.0f);
    rayTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "RayTextureIndex").c_str(), 0);
    width = ini.GetFloat(s, SFXKey(kFamily, n, "Width").c_str(), 1.0f);
    rayStartColor =
        ini.GetIntColor(s, SFXKey(kFamily, n, "RayStartColor").c_str(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The default is opaque black, so a beam with neither colour given runs from white to black.
    rayEndColor =
        ini.GetIntColor(s, SFXKey(kFamily, n, "RayEndColor").c_str(), Color(0.0f, 0.0f, 0.0f, 1.0f));
    maxQuakeSize = ini.GetFloat(s, SFXKey(kFamily, n, "MaxQuakeSize").c_str(), 1.0f);
    // The glow lasts as long as the beam unless the file says otherwise, so lifeTime has to be
    // read first: LifeTime 2.5 without a GlowLifeTime gives 2.5.
    glowLifeTime = ini.GetFloat(s, SFXKey(kFamily, n, "GlowLifeTime").c_str(), lifeTime);
    glowTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "GlowTextureIndex").c_str(), 0);
    glowEndSize = ini.GetFloat(s, SFXKey(kFamily, n, "GlowEndSize").c_str(), 1.0f);
    flareTextureIndex = ini.GetInt(s, SFXKey(kFamily, n, "FlareTextureIndex").c_str(), 0);
    flareWidth = ini.GetFloat(s, SFXKey(kFamily, n, "FlareWidth").c_str(), 1.0f);
    flareHeight = ini.GetFloat(s, SFXKey(kFamily, n, "FlareHeight").c_str(), 1.0f);
    flareColor = PackedColor(ini, s, SFXKey(kFamily, n, "FlareColor"), 0xFFFFFFFF);
}

bool ReadProjectileConfiguration(const char* name)
{
    // A null name must not reach the string concatenation; it leaves just the directory as the
    // path, which then goes to Load like any other.
    const std::string path = std::string("data/pfx/") + (name != nullptr ? name : "");
    INIFile ini;
    if (!ini.Load(path.c_str()))
    {
        LogError("ProjectileManager::ReadSFXConfiguration fail: error open file: %s\n", path.c_str());
        return false;
    }
    // Each family has its own count key; one that is missing gives a single descriptor, numbered
    // 1.
    ReadFamily<TracerSFX>(ini, "TracerSFXCount");
    ReadFamily<BigGunSFX>(ini, "BigGunSFXCount");
    ReadFamily<PlasmaSFX>(ini, "PlasmaSFXCount");
    ReadFamily<LaserSFX>(ini, "LaserSFXCount");
    return true;
}
