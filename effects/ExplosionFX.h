#pragma once
// Bursts of explosion flashes: a fixed number of textured quads scattered about
// the effect's origin, each living a short random time in which it grows, steps
// through a row of animation cells and blends its colour from a start colour
// through a middle colour to an end colour. While the burst's global lifetime
// lasts, a burnt-out flash starts again at a new random place; after that the
// flashes die one by one and the effect deletes itself. It can wait for a delay
// before it starts and plays one 3D sound when it does. The flat variant lays
// its flashes as squares in the effect's own horizontal plane.

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "effects/ParticleFX.h"
#include "engine/TexRect.h"

#include <cstdint>
#include <vector>

class INIFile;

// A flash description: section "ExplosionFlashes" of "data/pfx/explosion/" + name (".EFL").
class ExplosionFXProperties
{
public:
    static constexpr const char* kFolder = "data/pfx/explosion/";
    static constexpr const char* kSection = "ExplosionFlashes";
    static constexpr const char* kClassName = "ExplosionFXProperties";

    ExplosionFXProperties() = default;
    ExplosionFXProperties(const ExplosionFXProperties&) = default;
    ExplosionFXProperties& operator=(const ExplosionFXProperties&) = default;
    virtual ~ExplosionFXProperties() = default;

    // Fills the description from the cache or its file; false (values kept) when the file cannot be
    // opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    // Reads every key of the section with a fresh description's value as its default; the middle
    // colour defaults to the midpoint of the start and end colours just read.
    void Read(const INIFile& ini, const char* section);
    // Reads the 26 keys spelt prefix + key, each defaulting to this description's own value (the
    // middle colour too).
    void ReadOverrides(const INIFile& ini, const char* section, const char* prefix);
    static DescriptionCache<ExplosionFXProperties>& Cache();

    String textureName{"fire.dds"};
    bool isAdditive = false;
    int32_t flashCount = 1;
    float flashLiveTime = 1.0f;
    float flashLiveTimeSpread = 0.0f;
    float explosionGlobalLiveTime = 1.0f;
    float explosionGlobalDelay = 0.0f;
    int32_t startFlashDelayChangeStep = 0;
    float maxStartFlashDelay = 0.0f;
    float baseFlashSize = 1.0f;
    float flashSizeSpread = 0.0f;
    float flashGrowSizeFactor = 2.0f;
    float minPositionRadius = 0.0f;
    float positionRadiusSpread = 1.0f;
    int32_t frameCountInOneFlame = 1;
    int32_t startFrameInTexture = 0;
    int32_t textureWidthInFrames = 1;
    int32_t textureHeightInFrames = 1;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color middleColor{127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f};
    Color endColor{0.0f, 0.0f, 0.0f, 0.0f};
    float changeColorPeriods = 1.0f;
    float rotateAngle = -1.0f;
    bool isZTestEnable = true;
    String soundName;
    float soundVolume = 1.0f;

private:
    // Reads the keys prefix + name in the order of the table, each defaulting to defaults' value,
    // except that the middle colour defaults to the midpoint of the colours just read when asked.
    void ReadKeys(const INIFile& ini, const char* section, const char* prefix,
                  const ExplosionFXProperties& defaults, bool middleFromEnds);
};

// One flash of a burst.
struct ExplosionFlash
{
    // Seconds before the flash starts ageing.
    float delay = 0.0f;
    // Seconds of life left; 0 or less means burnt out.
    float lifeLeft = 0.0f;
    float life = 0.0f;
    // The animation cell shown, and whether the quad's texture corners must be rewritten.
    int32_t cell = 0;
    int32_t cellChanged = 0;
    // Relative to the effect's origin.
    Vector3 offset;
    float angle = 0.0f;
    float startSize = 0.0f;
    float endSize = 0.0f;
    // 0 or less hides the flash.
    float size = 0.0f;
    uint32_t color = 0;
};

class ExplosionFX : public ParticleFX
{
public:
    // An empty burst (no flashes, no cells, default description) in "LAYER_PARTICLES".
    ExplosionFX();

    // Sets the burst up from the description: texture, blend mode, flashes, cells, radius and the
    // global times; returns true.
    bool Init(const ExplosionFXProperties& properties);
    // Gives the flash of that index its delay, life, place, angle, sizes and start colour.
    void InitFlash(ExplosionFlash& flash, int32_t index);
    // The tick: waits out the global delay, plays the sound once, ages and restarts the flashes,
    // and marks the burst for deletion when none is left alive. A step of 0 changes nothing.
    void Update(float dt);
    void UpdatePass2(float dt) override { Update(dt); }
    // Plays the start sound once; 1 when a sound was asked for, 0 for none.
    int32_t PlaySound();

    int32_t FillVertices(const Matrix4& matrix) override;
    // Draws with the depth test the description asks for; the depth test is on afterwards.
    int32_t Draw() override;

    const ExplosionFXProperties& GetProperties() const { return m_properties; }
    const std::vector<ExplosionFlash>& GetFlashes() const { return m_flashes; }
    const std::vector<TexRect>& GetCells() const { return m_cells; }
    float GetGlobalLifeLeft() const { return m_globalLifeLeft; }
    float GetGlobalDelayLeft() const { return m_globalDelayLeft; }
    bool IsSoundStarted() const { return m_soundStarted != 0; }

protected:
    // The four texture corners of the flash's cell into its quad, when they changed.
    void WriteCellCorners(ExplosionFlash& flash, QuadVertex* quad);
    // Writes the quad of every flash: the corners given by cornersOf(flash, corners), the colour and
    // the cell; a flash without size is folded to a point. Returns UploadVertices().
    template <typename CornerRule> int32_t FillFlashQuads(CornerRule cornersOf);

    std::vector<TexRect> m_cells;
    std::vector<ExplosionFlash> m_flashes;
    ExplosionFXProperties m_properties;
    float m_globalLifeLeft = 0.0f;
    float m_globalDelayLeft = 0.0f;
    int32_t m_soundStarted = 0;
};

// A burst whose flashes are squares in the effect's own x-z plane, centred on its origin.
class PlanarExplosionFX final : public ExplosionFX
{
public:
    int32_t FillVertices(const Matrix4& matrix) override;
    // Draws without back-face culling, which the particle layer keeps off.
    int32_t Draw() override;
};
