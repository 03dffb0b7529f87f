#pragma once
// The general emitter of the effects: textured particles born in a cone about
// the emitter's local z axis, each moving along a straight line with a speed
// that follows a three-point curve over its life, and fading its colour and
// size through three points as well. Everything it does comes from a ".pst"
// description under "data/pfx/particlesystem/". The particles are pooled: all
// records are made by Init and reused, round a ring, without allocating.

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "effects/ParticleFX.h"
#include "engine/TexRect.h"

#include <cstdint>
#include <vector>

class INIFile;

// A particle-system description: section "ParticleSystem" of "data/pfx/particlesystem/" + name.
// Angles are given in degrees in the file and kept in radians.
class ParticleSystem2Properties
{
public:
    static constexpr const char* kFolder = "data/pfx/particlesystem/";
    static constexpr const char* kSection = "ParticleSystem";
    static constexpr const char* kClassName = "ParticleSystem2Properties";

    ParticleSystem2Properties() = default;
    ParticleSystem2Properties(const ParticleSystem2Properties&) = default;
    ParticleSystem2Properties& operator=(const ParticleSystem2Properties&) = default;
    virtual ~ParticleSystem2Properties() = default;

    // Fills the description from the cache or its file; false (values kept) when the file cannot be
    // opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    // Reads every key of the section with the fresh description's value as its default.
    void Read(const INIFile& ini, const char* section);
    static DescriptionCache<ParticleSystem2Properties>& Cache();

    String textureName{"fire.dds"};
    bool isAdditive = false;
    bool isParticleFreeFromEmmiter = true;
    float particleLiveTime = 1.0f;
    float particleLiveTimeSpread = 0.0f;
    float stretchFactor = 0.0f;
    float rotateSpeed = 0.0f;
    float rotateSpeedSpread = 0.0f;
    float emitFrequency = 1.0f;
    float emiterLiveTime = -1.0f;
    float emiterLiveTimeSpread = 0.0f;
    float emitterDelayTime = 0.0f;
    float emitterDelayTimeSpread = 0.0f;
    float sprayRadiusAngle = 1.5707964f;
    float startSpeed = 1.0f;
    float startSpeedSpread = 0.0f;
    float middleSpeedFactor = 1.0f;
    float endSpeedFactor = 1.0f;
    float speedMiddlePointPos = 50.0f;
    Color startColorMin{1.0f, 1.0f, 1.0f, 1.0f};
    Color startColorMax{1.0f, 1.0f, 1.0f, 1.0f};
    Color middleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 1.0f};
    float colorMiddlePointPos = 50.0f;
    float startSize = 1.0f;
    float startSizeSpread = 0.0f;
    float middleSizeFactor = 1.0f;
    float endSizeFactor = 1.0f;
    float sizeMiddlePointPos = 50.0f;
    Vector3 spawnArea{0.0f, 0.0f, 0.0f};
    int32_t textureWidthInFrames = 1;
    int32_t textureHeightInFrames = 1;
    int32_t startFrameInTexture = 0;
    int32_t frameCountToSelect = 1;
};

// One particle of the pool: what drawing reads comes first, together. The curves' middle and end
// values are the start values times the description's factors and its middle points and colours,
// the same for every particle of a system, so the particle does not repeat them.
struct SpriteParticle
{
    Vector3 position;
    float size = 0.0f;
    uint32_t color = 0;
    int32_t frame = 0;
    // The sprite angle's cosine and sine, kept so that drawing a sprite takes no trigonometry.
    float cosAngle = 1.0f;
    float sinAngle = 0.0f;
    float speed = 0.0f;
    Vector3 direction;
    // Age as a fraction of the life, 0 to 1.
    float age = 0.0f;
    // Seconds; 0 marks a dead particle.
    float life = 0.0f;
    // Radians, and radians per second.
    float angle = 0.0f;
    float spin = 0.0f;
    Color startColor;
    float startSpeed = 0.0f;
    float startSize = 0.0f;
};

class ParticleSystem2 : public ParticleFX
{
public:
    // An empty emitter in "LAYER_PARTICLES".
    ParticleSystem2();

    // Copies the description and makes the pool (maxParticles records, or, for 0, the particles
    // emitted in one life plus one), the frame cells and the emitter's times; returns true.
    bool Init(const ParticleSystem2Properties& description, int32_t maxParticles);
    // Once a tick: waits out the delay, ages the live particles, emits, and marks a finished
    // emitter without particles for deletion.
    void UpdatePass2(float dt) override;
    // The quads of the live particles: square sprites, or strips along their motion.
    int32_t FillVertices(const Matrix4& matrix) override;
    // Frees every live particle and empties the emission accumulator.
    void ClearParticles();

    // Gives a particle its life, curves, colour, spin and frame cell.
    virtual void InitParticle(SpriteParticle& particle);
    // Gives a particle its direction in the cone and its birth position.
    virtual void PlaceParticle(SpriteParticle& particle);
    // Ages and moves a particle by dt along the description's curves; one already at the end of its
    // life dies (life 0).
    void AdvanceParticle(SpriteParticle& particle, float dt) const;

    // The description copy; owners may change its values after Init.
    ParticleSystem2Properties& GetProperties() { return m_properties; }
    const std::vector<TexRect>& GetFrameCells() const { return m_frameCells; }
    int32_t GetLiveCount() const { return m_liveCount; }
    // Live particle i, counted from the newest (0) to the oldest (GetLiveCount() - 1): the order the
    // quads are drawn in.
    const SpriteParticle& GetLiveParticle(int32_t i) const
    {
        return m_pool[static_cast<size_t>(Wrap(m_oldest + m_liveCount - 1 - i))];
    }
    float GetEmitterTimeLeft() const { return m_emitterTimeLeft; }
    float GetEmitterDelayLeft() const { return m_emitterDelayLeft; }
    float GetAccumulator() const { return m_accumulator; }

private:
    // A pool index taken round the ring (index at most twice the pool size).
    int32_t Wrap(int32_t index) const
    {
        const int32_t size = static_cast<int32_t>(m_pool.size());
        return index >= size ? index - size : index;
    }

    std::vector<TexRect> m_frameCells;
    // The pool, a ring held in one array: the live particles are the m_liveCount records from
    // m_oldest on in the order of their birth, the others are free. A particle is born into the
    // record after the newest; the particles that die in a tick are closed up behind the survivors.
    std::vector<SpriteParticle> m_pool;
    int32_t m_oldest = 0;
    int32_t m_liveCount = 0;
    // Before the description, on the line of the pool, which every tick reads with them.
    float m_emitterTimeLeft = 0.0f;
    float m_emitterDelayLeft = 0.0f;
    float m_accumulator = 0.0f;
    ParticleSystem2Properties m_properties;
};
