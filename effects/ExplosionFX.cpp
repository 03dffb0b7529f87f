/*
 * Runs a burst of flashes from a description, which ReadKeys fills from a section, optionally with
 * prefixed keys. Init sizes the flash list, the vertices and the animation cells together; flash i
 * owns vertices 4i to 4i + 3 from then on. Update waits out the global delay, then ages each flash
 * into a size, colour and cell, and FillFlashQuads later writes those into the quads. The two
 * burst classes share all of this and differ in the corner rule they pass to FillFlashQuads and in
 * their draw state.
 */
#include "effects/ExplosionFX.h"

#include "audio/SoundControlActive.h"
#include "core/INIFile.h"
#include "core/MathUtil.h"
#include "effects/EffectRandom.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>
#include <string>

DescriptionCache<ExplosionFXProperties>& ExplosionFXProperties::Cache()
{
    static DescriptionCache<ExplosionFXProperties> cache;
    return cache;
}

void ExplosionFXProperties::Read(const INIFile& ini, const char* section)
{
    // The temporary holding the defaults lives until the call returns, so the reference ReadKeys
    // takes stays valid.
    ReadKeys(ini, section, "", ExplosionFXProperties(), true);
}

void ExplosionFXProperties::ReadOverrides(const INIFile& ini, const char* section, const char* prefix)
{
    // A snapshot keeps the defaults apart from the members being overwritten. As the middle colour
    // falls back to the loaded one, overriding only the start or end colour does not shift it.
    const ExplosionFXProperties loaded = *this;
    ReadKeys(ini, section, prefix, loaded, false);
}

void ExplosionFXProperties::ReadKeys(const INIFile& ini, const char* section, const char* prefix,
                                     const ExplosionFXProperties& d, bool middleFromEnds)
{
    const std::string p = prefix;
    // The joined key is a temporary that lasts to the end of its statement, long enough for the
    // c_str() passed to the reader.
    auto key = [&p](const char* name) { return p + name; };
    textureName = ini.GetString(section, key("textureName").c_str(), d.textureName);
    isAdditive = ini.GetBool(section, key("isAdditive").c_str(), d.isAdditive);
    flashCount = ini.GetInt(section, key("flashCount").c_str(), d.flashCount);
    flashLiveTime = ini.GetFloat(section, key("flashLiveTime").c_str(), d.flashLiveTime);
    flashLiveTimeSpread = ini.GetFloat(section, key("flashLiveTimeSpread").c_str(), d.flashLiveTimeSpread);
    explosionGlobalLiveTime =
        ini.GetFloat(section, key("explosionGlobalLiveTime").c_str(), d.explosionGlobalLiveTime);
    explosionGlobalDelay = ini.GetFloat(section, key("explosionGlobalDelay").c_str(), d.explosionGlobalDelay);
    startFlashDelayChangeStep =
        ini.GetInt(section, key("startFlashDelayChangeStep").c_str(), d.startFlashDelayChangeStep);
    maxStartFlashDelay = ini.GetFloat(section, key("maxStartFlashDelay").c_str(), d.maxStartFlashDelay);
    baseFlashSize = ini.GetFloat(section, key("baseFlashSize").c_str(), d.baseFlashSize);
    flashSizeSpread = ini.GetFloat(section, key("flashSizeSpread").c_str(), d.flashSizeSpread);
    flashGrowSizeFactor = ini.GetFloat(section, key("flashGrowSizeFactor").c_str(), d.flashGrowSizeFactor);
    minPositionRadius = ini.GetFloat(section, key("minPositionRadius").c_str(), d.minPositionRadius);
    positionRadiusSpread = ini.GetFloat(section, key("positionRadiusSpread").c_str(), d.positionRadiusSpread);
    frameCountInOneFlame = ini.GetInt(section, key("frameCountInOneFlame").c_str(), d.frameCountInOneFlame);
    startFrameInTexture = ini.GetInt(section, key("startFrameInTexture").c_str(), d.startFrameInTexture);
    textureWidthInFrames = ini.GetInt(section, key("textureWidthInFrames").c_str(), d.textureWidthInFrames);
    textureHeightInFrames =
        ini.GetInt(section, key("textureHeightInFrames").c_str(), d.textureHeightInFrames);
    startColor = ini.GetIntColor(section, key("startColor").c_str(), d.startColor);
    endColor = ini.GetIntColor(section, key("endColor").c_str(), d.endColor);
    // Must follow the start and end colours, whose new values it averages: white with alpha 1 and
    // black with alpha 0 give 0.5 in all four channels.
    const Color middle = middleFromEnds
                             ? Color((startColor.r + endColor.r) * 0.5f, (startColor.g + endColor.g) * 0.5f,
                                     (startColor.b + endColor.b) * 0.5f, (startColor.a + endColor.a) * 0.5f)
                             : d.middleColor;
    middleColor = ini.GetIntColor(section, key("middleColor").c_str(), middle);
    changeColorPeriods = ini.GetFloat(section, key("changeColorPeriods").c_str(), d.changeColorPeriods);
    rotateAngle = ini.GetFloat(section, key("rotateAngle").c_str(), d.rotateAngle);
    isZTestEnable = ini.GetBool(section, key("isZTestEnable").c_str(), d.isZTestEnable);
    soundName = ini.GetString(section, key("soundName").c_str(), d.soundName);
    soundVolume = ini.GetFloat(section, key("soundVolume").c_str(), d.soundVolume);
}

ExplosionFX::ExplosionFX() : ParticleFX(LAYER_PARTICLES) {}

bool ExplosionFX::Init(const ExplosionFXProperties& properties)
{
    m_properties = properties;
    const ExplosionFXProperties& p = m_properties;
    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Set(textures ? textures->GetTexture(p.textureName.c_str(), 2, -1, 1) : nullptr);
    m_blendMode = p.isAdditive ? 3 : 6;

    // The limited count, not the raw one from the description, sizes both the flashes and the
    // vertices, so the two stay in step.
    const int32_t flashCount = LimitDescriptionCount(p.flashCount, "ExplosionFX flashCount");
    if (static_cast<int32_t>(m_flashes.size()) != flashCount)
        m_flashes.assign(static_cast<size_t>(flashCount), ExplosionFlash{});
    AllocParticles(flashCount, false);
    m_globalLifeLeft = p.explosionGlobalLiveTime;
    m_globalDelayLeft = p.explosionGlobalDelay;
    // InitFlash sets every field, so flashes kept from an earlier Init carry nothing over.
    for (int32_t i = 0; i < flashCount; ++i)
        InitFlash(m_flashes[static_cast<size_t>(i)], i);

    // The farthest a flash can be placed plus the largest size it can have, whether it grows or
    // shrinks: the default description gives 0 + 1 + max(1, 2) = 3.
    const float largest = p.baseFlashSize + p.flashSizeSpread;
    m_radius =
        p.minPositionRadius + p.positionRadiusSpread + std::max(largest, largest * p.flashGrowSizeFactor);

    // An animation of no cells would leave the quads nothing to show: one cell, the whole texture.
    const int32_t cellCount =
        std::max(1, LimitDescriptionCount(p.frameCountInOneFlame, "ExplosionFX frameCountInOneFlame"));
    m_cells.assign(static_cast<size_t>(cellCount), TexRect{});
    // A texture of 4 × 4 frames has cells of 0.25 × 0.25; with startFrameInTexture 8 the animation
    // takes grid cells 8, 9, 10 and so on.
    const float cellU = 1.0f / static_cast<float>(p.textureWidthInFrames);
    const float cellV = 1.0f / static_cast<float>(p.textureHeightInFrames);
    for (int32_t j = 0; j < cellCount; ++j)
        m_cells[static_cast<size_t>(j)].SetGridCell(p.startFrameInTexture + j, cellU, cellV, 1.0f, 1.0f);
    return true;
}

// Used both for the first start and for each restart, so a flash keeps its index and with it the
// delay rule.
void ExplosionFX::InitFlash(ExplosionFlash& flash, int32_t index)
{
    const ExplosionFXProperties& p = m_properties;
    const int32_t step = p.startFlashDelayChangeStep;
    // With a step of 3, flashes 1, 4 and 7 may wait and the others start at once. A step of 1
    // delays none, as the remainder is then 0, and the test for a positive step guards the modulo
    // against zero.
    flash.delay = step > 0 && index % step == 1 ? RandUnitFloat() * p.maxStartFlashDelay : 0.0f;
    // The spread works both ways: 1 with a spread of 0.25 gives 0.75 to 1.25 seconds. A life drawn
    // at 0 or below counts as burnt out on the next tick.
    flash.life = p.flashLiveTime + RandSignedFloat() * p.flashLiveTimeSpread;
    flash.lifeLeft = flash.life;
    flash.cell = 0;
    // Forces the texture corners of cell 0 to be written, as the quad may still hold those of the
    // previous life's last cell.
    flash.cellChanged = 1;
    const float distance = p.minPositionRadius + RandUnitFloat() * p.positionRadiusSpread;
    flash.offset = RandomDirection() * distance;
    // A negative rotateAngle asks for a random angle over the full turn; otherwise it is a fixed
    // angle in degrees.
    flash.angle = p.rotateAngle >= 0.0f ? p.rotateAngle * kDegreesToRadians : RandUnitFloat() * 2.0f * kPi;
    flash.startSize = p.baseFlashSize + RandSignedFloat() * p.flashSizeSpread;
    flash.endSize = flash.startSize * p.flashGrowSizeFactor;
    // With a global delay the flash stays hidden until Update first ages it; without one it shows
    // at its start size straight away, even while its own delay runs.
    flash.size = p.explosionGlobalDelay == 0.0f ? flash.startSize : 0.0f;
    flash.color = p.startColor.ToARGB();
}

void ExplosionFX::Update(float dt)
{
    if (dt == 0.0f)
        return;
    if (m_globalDelayLeft > 0.0f)
    {
        // The tick that ends the delay goes on with its full dt: with 0.05 left and a dt of 0.1,
        // the flashes age by 0.1.
        m_globalDelayLeft -= dt;
        if (m_globalDelayLeft > 0.0f)
            return;
    }
    if (!m_soundStarted)
        PlaySound();
    if (m_globalLifeLeft != 0.0f)
        m_globalLifeLeft = std::max(0.0f, m_globalLifeLeft - dt);

    const ExplosionFXProperties& p = m_properties;
    const auto cellCount = static_cast<float>(m_cells.size());
    size_t dead = 0;
    for (size_t i = 0; i < m_flashes.size(); ++i)
    {
        ExplosionFlash& flash = m_flashes[i];
        if (flash.lifeLeft > 0.0f)
        {
            flash.delay -= dt;
            if (flash.delay > 0.0f)
                continue;
            flash.delay = 0.0f;
            flash.lifeLeft = std::max(0.0f, flash.lifeLeft - dt);
            // The division is sound because lifeLeft starts out equal to life, so a flash that
            // gets here has a positive life. Holding the age at 0.999 keeps the last cell in range
            // (8 cells give 7, not 8) and stops a whole even number of colour periods from jumping
            // back to the start colour.
            float age = 1.0f - flash.lifeLeft / flash.life;
            if (age == 1.0f)
                age = 0.999f;
            // The phase runs from 0 to 2 in each period, with the middle colour at 1. With one
            // period, age 0.25 gives 0.5, halfway from start to middle, and age 0.75 gives 1.5,
            // halfway from middle to end.
            const float phase = 2.0f * CycleFraction(p.changeColorPeriods * age);
            flash.color = phase <= 1.0f ? p.startColor.LerpToARGB(p.middleColor, phase)
                                        : p.middleColor.LerpToARGB(p.endColor, phase - 1.0f);
            const auto cell = static_cast<int32_t>(cellCount * age);
            // Accumulated rather than assigned, so a change survives several updates until
            // WriteCellCorners has handled it.
            flash.cellChanged |= cell != flash.cell ? 1 : 0;
            flash.cell = cell;
            flash.size = flash.startSize + age * (flash.endSize - flash.startSize);
        }
        else if (m_globalLifeLeft > 0.0f)
            InitFlash(flash, static_cast<int32_t>(i));
        else
        {
            // A flash that has just run out is still shown at age 0.999 for that tick; it is
            // hidden and counted here on the next one.
            flash.size = 0.0f;
            ++dead;
        }
    }
    // Restarted and waiting flashes are not counted, so the burst stays while one of them remains.
    // A burst without flashes meets the condition on its first tick after the global delay.
    if (dead == m_flashes.size())
        SetDeleteFlag(1);
    InvalidateVertices();
}

int32_t ExplosionFX::PlaySound()
{
    // Set even when there is no sound name, so Update does not ask again. The flag is tested in
    // Update, not here: a direct call plays the sound again.
    m_soundStarted = 1;
    if (m_properties.soundName.IsEmpty())
        return 0;
    if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
        sounds->PlaySound3D(m_properties.soundName.c_str(), 0, GetWorldPosition(), m_properties.soundVolume,
                            1);
    return 1;
}

// Reached only for flashes with a size, so a hidden flash keeps its pending change until it is
// shown.
void ExplosionFX::WriteCellCorners(ExplosionFlash& flash, QuadVertex* quad)
{
    if (!flash.cellChanged)
        return;
    flash.cellChanged = 0;
    // An age of 0.999 keeps the cell inside the animation; a cell past it shows the last one.
    const TexRect& c = m_cells[static_cast<size_t>(
        std::clamp<int32_t>(flash.cell, 0, static_cast<int32_t>(m_cells.size()) - 1))];
    quad[0].u = c.u1;
    quad[0].v = c.v1;
    quad[1].u = c.u2;
    quad[1].v = c.v2;
    quad[2].u = c.u3;
    quad[2].v = c.v3;
    quad[3].u = c.u4;
    quad[3].v = c.v4;
}

// The corner rule sees only the flash and fills four positions, in the same order in which
// WriteCellCorners assigns the texture corners. A hidden flash keeps its slot with all corners at
// one point, which covers no area, so the number of quads need not change.
template <typename CornerRule> int32_t ExplosionFX::FillFlashQuads(CornerRule cornersOf)
{
    for (size_t i = 0; i < m_flashes.size(); ++i)
    {
        ExplosionFlash& flash = m_flashes[i];
        QuadVertex* quad = &m_vertices[4 * i];
        if (flash.size > 0.0f)
        {
            Vector3 corners[4];
            cornersOf(flash, corners);
            for (int k = 0; k < 4; ++k)
            {
                quad[k].position = corners[k];
                quad[k].color = flash.color;
            }
            WriteCellCorners(flash, quad);
        }
        else
            for (int k = 0; k < 4; ++k)
                quad[k].position = Vector3::kZero;
    }
    return UploadVertices();
}

int32_t ExplosionFX::FillVertices(const Matrix4& matrix)
{
    // Only the centre goes through the matrix; size and angle are applied afterwards, so turning
    // the effect moves the flashes about its origin without setting their angle.
    return FillFlashQuads(
        [&matrix](const ExplosionFlash& flash, Vector3 corners[4])
        {
            ComputeRotatedRectCorners(TransformPointByMatrix(flash.offset, matrix), flash.size, flash.size,
                                      flash.angle, corners);
        });
}

int32_t ExplosionFX::Draw()
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return 0;
    if (m_properties.isZTestEnable)
    {
        engine->SetZEnable(true);
        return ParticleFX::Draw();
    }
    engine->SetZEnable(false);
    // The result is held back so that the depth test is on again before returning, for whatever is
    // drawn next.
    const int32_t result = ParticleFX::Draw();
    engine->SetZEnable(true);
    return result;
}

// Offset and angle are ignored, so all flashes lie on top of each other. The size is half a side
// here: 2 gives a square of 4 × 4. All four corners go through the matrix, so the squares tilt
// with the effect.
int32_t PlanarExplosionFX::FillVertices(const Matrix4& matrix)
{
    // A square in the effect's own x-z plane about its origin.
    return FillFlashQuads(
        [&matrix](const ExplosionFlash& flash, Vector3 corners[4])
        {
            const float s = flash.size;
            const Vector3 square[4] = {Vector3(-s, 0.0f, s), Vector3(s, 0.0f, s), Vector3(-s, 0.0f, -s),
                                       Vector3(s, 0.0f, -s)};
            for (int k = 0; k < 4; ++k)
                corners[k] = TransformPointByMatrix(square[k], matrix);
        });
}

int32_t PlanarExplosionFX::Draw()
{
    Engine3D* engine = Root::Find<Engine3D>();
    RenderDevice* device = engine ? engine->GetDevice() : nullptr;
    if (device != nullptr)
    {
        // Flushing comes before the change of state, so that quads already batched are drawn under
        // the cull mode in force when they were queued.
        engine->FlushBatches();
        device->SetCullMode(CULL_NONE);
    }
    // The particle layer draws without culling, so that is the mode left in force: restoring
    // counter-clockwise culling here would hide the reversed quads drawn after this one.
    return ExplosionFX::Draw();
}
