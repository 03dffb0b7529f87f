/*
 * Emits, ages and draws sprites as a description in m_properties tells. Init must come first,
 * since it sizes the pool and picks the texture cells; UpdatePass2 then removes dead particles and
 * emits new ones, and FillVertices turns the live ones into quads when the base class renders.
 * Live particles are a run of m_liveCount entries in the ring m_pool, beginning at m_oldest, and
 * m_count passes their number to the base class. Positions are in the emitter's space, or in the
 * world for free particles, and PlaceParticle and FillVertices must agree on which.
 */
#include "effects/ParticleSystem2.h"

#include "core/INIFile.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// Uniform in 0..1 and in -1..1; every call draws a new number.
float RandUnit()
{
    return static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}
float RandSigned()
{
    return static_cast<float>(Rand()) * (2.0f / static_cast<float>(kRandMax)) - 1.0f;
}

// The value at age (0..1) of a curve through start, middle (at the middle point, a fraction) and end.
// A middle point of 1 or more keeps to the first piece, so age 1 gives the middle value instead of 0/0.
float ThreePoint(float age, float middlePoint, float start, float middle, float end)
{
    // With a middle point of 0.25 and values 1, 3 and 0, age 0.125 gives 2 and age 0.625 gives
    // 1.5. A middle point of 0 goes straight to the second piece, so the first never divides by 0.
    if (age < middlePoint || middlePoint >= 1.0f)
        return start + (middle - start) * age / middlePoint;
    return middle + (age - middlePoint) / (1.0f - middlePoint) * (end - middle);
}

uint32_t ThreePointColor(float age, float middlePoint, const Color& start, const Color& middle,
                         const Color& end)
{
    if (age < middlePoint || middlePoint >= 1.0f)
        return start.LerpToARGB(middle, age / middlePoint);
    return middle.LerpToARGB(end, (age - middlePoint) / (1.0f - middlePoint));
}

// Component-wise a + (b - a) * t.
Color Lerp(const Color& a, const Color& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

DescriptionCache<ParticleSystem2Properties>& ParticleSystem2Properties::Cache()
{
    // Built at the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static DescriptionCache<ParticleSystem2Properties> cache;
    return cache;
}

void ParticleSystem2Properties::Read(const INIFile& ini, const char* section)
{
    // A fresh object supplies the fallback for each key, so nothing from an earlier Read survives
    // in the fields set here.
    const ParticleSystem2Properties d;
    textureName = ini.GetString(section, "textureName", d.textureName);
    isAdditive = ini.GetBool(section, "isAdditive", d.isAdditive);
    isParticleFreeFromEmmiter =
        ini.GetBool(section, "isParticleFreeFromEmmiter", d.isParticleFreeFromEmmiter);
    particleLiveTime = ini.GetFloat(section, "particleLiveTime", d.particleLiveTime);
    particleLiveTimeSpread = ini.GetFloat(section, "particleLiveTimeSpread", d.particleLiveTimeSpread);
    stretchFactor = ini.GetFloat(section, "stretchFactor", d.stretchFactor);
    // Angles are written in degrees and kept in radians. The default goes through the same factor,
    // so it is in degrees too.
    rotateSpeed = ini.GetFloat(section, "rotateSpeed", d.rotateSpeed) * kDegreesToRadians;
    rotateSpeedSpread = ini.GetFloat(section, "rotateSpeedSpread", d.rotateSpeedSpread) * kDegreesToRadians;
    emitFrequency = ini.GetFloat(section, "emitFrequency", d.emitFrequency);
    emiterLiveTime = ini.GetFloat(section, "emiterLiveTime", d.emiterLiveTime);
    emiterLiveTimeSpread = ini.GetFloat(section, "emiterLiveTimeSpread", d.emiterLiveTimeSpread);
    emitterDelayTime = ini.GetFloat(section, "emitterDelayTime", d.emitterDelayTime);
    emitterDelayTimeSpread = ini.GetFloat(section, "emitterDelayTimeSpread", d.emitterDelayTimeSpread);
    sprayRadiusAngle = ini.GetFloat(section, "sprayRadiusAngle", d.sprayRadiusAngle) * kDegreesToRadians;
    startSpeed = ini.GetFloat(section, "startSpeed", d.startSpeed);
    startSpeedSpread = ini.GetFloat(section, "startSpeedSpread", d.startSpeedSpread);
    middleSpeedFactor = ini.GetFloat(section, "middleSpeedFactor", d.middleSpeedFactor);
    endSpeedFactor = ini.GetFloat(section, "endSpeedFactor", d.endSpeedFactor);
    // The three middle points are percentages of a particle's life; AdvanceParticle multiplies
    // them by 0.01.
    speedMiddlePointPos = ini.GetFloat(section, "speedMiddlePointPos", d.speedMiddlePointPos);
    startColorMin = ini.GetIntColor(section, "startColorMin", d.startColorMin);
    startColorMax = ini.GetIntColor(section, "startColorMax", d.startColorMax);
    middleColor = ini.GetIntColor(section, "middleColor", d.middleColor);
    endColor = ini.GetIntColor(section, "endColor", d.endColor);
    colorMiddlePointPos = ini.GetFloat(section, "colorMiddlePointPos", d.colorMiddlePointPos);
    startSize = ini.GetFloat(section, "startSize", d.startSize);
    startSizeSpread = ini.GetFloat(section, "startSizeSpread", d.startSizeSpread);
    middleSizeFactor = ini.GetFloat(section, "middleSizeFactor", d.middleSizeFactor);
    endSizeFactor = ini.GetFloat(section, "endSizeFactor", d.endSizeFactor);
    sizeMiddlePointPos = ini.GetFloat(section, "sizeMiddlePointPos", d.sizeMiddlePointPos);
    spawnArea = ini.GetVector(section, "spawnArea", d.spawnArea);
    textureWidthInFrames = ini.GetInt(section, "textureWidthInFrames", d.textureWidthInFrames);
    textureHeightInFrames = ini.GetInt(section, "textureHeightInFrames", d.textureHeightInFrames);
    startFrameInTexture = ini.GetInt(section, "startFrameInTexture", d.startFrameInTexture);
    frameCountToSelect = ini.GetInt(section, "frameCountToSelect", d.frameCountToSelect);
}

ParticleSystem2::ParticleSystem2() : ParticleFX(LAYER_PARTICLES) {}

bool ParticleSystem2::Init(const ParticleSystem2Properties& description, int32_t maxParticles)
{
    m_properties = description;
    const ParticleSystem2Properties& p = m_properties;
    // Without a given maximum the pool holds what is alive at a steady rate: 20 per second living
    // 2 seconds need 20 * 2 + 1 = 41. The spread of the life is not counted, so longer lives can
    // fill the pool, and emission then waits for a free place.
    const int32_t n =
        maxParticles != 0
            ? LimitDescriptionCount(maxParticles, "ParticleSystem2 pool")
            : LimitDescriptionCount(static_cast<double>(p.emitFrequency) * p.particleLiveTime + 1.0,
                                    "ParticleSystem2 pool");

    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Set(textures ? textures->GetTexture(p.textureName.c_str(), 2, -1, 1) : nullptr);
    m_blendMode = p.isAdditive ? 3 : 6;
    // This sets m_count to n, which is put back to 0 at the end of Init because nothing is alive
    // yet.
    AllocParticles(n, false);

    m_pool.assign(static_cast<size_t>(n), SpriteParticle{});
    m_oldest = 0;
    m_liveCount = 0;

    m_emitterTimeLeft = p.emiterLiveTime + RandSigned() * p.emiterLiveTimeSpread;
    m_emitterDelayLeft = p.emitterDelayTime + RandSigned() * p.emitterDelayTimeSpread;

    // Free particles stay behind when the emitter moves, so no sphere around it would hold them;
    // radius 0 makes the view test pass.
    if (p.isParticleFreeFromEmmiter)
        m_radius = 0.0f;
    else
    {
        float size = p.startSize + p.startSizeSpread;
        if (p.endSizeFactor > 1.0f)
            size *= p.endSizeFactor;
        float speed = p.startSpeed;
        if (p.middleSpeedFactor > 1.0f)
            speed *= std::max(p.middleSpeedFactor, p.endSpeedFactor);
        else if (p.endSpeedFactor > 1.0f)
            speed *= p.endSpeedFactor;
        // A positive factor stretches by speed, a negative one by a fixed length, so subtracting
        // it adds that length.
        if (p.stretchFactor > 0.0f)
            size += speed * p.stretchFactor;
        else if (p.stretchFactor < 0.0f)
            size -= p.stretchFactor;
        // Size plus the way travelled in the longest life: size 2, speed 10 and a life of 2 with
        // spread 0.5 give 2 + 2.5 * 10 = 27.
        m_radius = size + (p.particleLiveTime + p.particleLiveTimeSpread) * speed;
    }

    // Fewer than one cell to choose from would leave nothing to pick: one is used. A cell outside the
    // grid shows the whole texture.
    const int32_t cells = std::max(1, LimitDescriptionCount(p.frameCountToSelect, "ParticleSystem2 frames"));
    const int32_t columns = LimitDescriptionCount(p.textureWidthInFrames, "ParticleSystem2 frame columns");
    const int32_t rows = LimitDescriptionCount(p.textureHeightInFrames, "ParticleSystem2 frame rows");
    m_frameCells.assign(static_cast<size_t>(cells), TexRect{});
    for (int32_t m = 0; m < cells; ++m)
    {
        // Added in 64 bits, since a large start frame plus m could overflow an int; a sum that is
        // too large becomes -1, a cell outside the grid.
        const int64_t cell = static_cast<int64_t>(p.startFrameInTexture) + m;
        const int index = cell <= INT_MAX ? static_cast<int>(cell) : -1;
        m_frameCells[static_cast<size_t>(m)].SetGridCell(index, columns > 0 ? 1.0f / columns : 0.0f,
                                                         rows > 0 ? 1.0f / rows : 0.0f, 1.0f, 1.0f);
    }

    m_accumulator = 0.0f;
    m_count = 0;
    return true;
}

void ParticleSystem2::UpdatePass2(float dt)
{
    // With no time passed the vertices stay valid, so a paused system can be drawn again without a
    // rebuild.
    if (dt == 0.0f || m_pool.empty())
        return;
    // Nothing is emitted while the delay runs. The update that ends it goes on with its full dt,
    // not just the part past the delay.
    if (m_emitterDelayLeft > 0.0f)
    {
        m_emitterDelayLeft -= dt;
        if (m_emitterDelayLeft > 0.0f)
            return;
    }
    // Only a positive time counts down, and it stops at exactly 0, which is what ends emission
    // below. A negative time never gets there, so such an emitter runs without end.
    if (m_emitterTimeLeft > 0.0f)
        m_emitterTimeLeft = std::max(m_emitterTimeLeft - dt, 0.0f);

    // Aged from the oldest on, the survivors close up behind the first of them, keeping their order;
    // the usual deaths, at the old end, move nothing.
    int32_t read = m_oldest;
    int32_t write = m_oldest;
    int32_t kept = 0;
    // With A, B, C and D alive and B dying, A stays, C moves into B's place and D into C's. If A
    // dies instead, nothing has been kept yet, so m_oldest steps past it and no particle is
    // copied. The bound m_liveCount must stay unchanged until the loop is done.
    for (int32_t i = 0; i < m_liveCount; ++i, read = Wrap(read + 1))
    {
        SpriteParticle& particle = m_pool[static_cast<size_t>(read)];
        AdvanceParticle(particle, dt);
        // AdvanceParticle marks death by setting life to exactly 0, so the comparison is reliable.
        if (particle.life != 0.0f)
        {
            if (write != read)
                m_pool[static_cast<size_t>(write)] = particle;
            write = Wrap(write + 1);
            ++kept;
        }
        else if (kept == 0)
            write = m_oldest = Wrap(read + 1);
    }
    m_liveCount = kept;

    // The fraction of a particle left over is carried to the next update. At 10 per second and dt
    // 0.125 the sum is 1.25, which emits 1 and keeps 0.25; the next two updates emit 1 each and
    // the fourth reaches 2.0 and emits 2, five in half a second.
    m_accumulator += dt * m_properties.emitFrequency;
    float k = std::nearbyint(m_accumulator - 0.5f);
    m_accumulator -= k;
    // Tested after the accumulator is reduced, so no backlog builds up. Particles without a life
    // would also make AdvanceParticle divide by 0.
    if (m_properties.particleLiveTime <= 0.0f)
        k = 0.0f;
    // Spreads the new particles over the tick: four in a dt of 0.1 are aged by 0, 0.025, 0.05 and
    // 0.075, so they do not leave as one clump.
    const float step = k != 0.0f ? dt / k : 0.0f;
    const int32_t size = static_cast<int32_t>(m_pool.size());
    // Particles that find the pool full are dropped, not postponed, as the accumulator has already
    // paid for them.
    for (int32_t j = 0; j < k && m_liveCount < size && m_emitterTimeLeft != 0.0f; ++j)
    {
        // The first free place is the one behind the newest particle, so its index is taken before
        // the count goes up.
        SpriteParticle& particle = m_pool[static_cast<size_t>(Wrap(m_oldest + m_liveCount))];
        ++m_liveCount;
        // The order matters: AdvanceParticle divides by the life set in InitParticle and moves
        // along the direction set in PlaceParticle.
        InitParticle(particle);
        PlaceParticle(particle);
        if (j > 0)
            AdvanceParticle(particle, static_cast<float>(j) * step);
    }

    // The object goes only when the emitter has run out and the last particle is gone, so the
    // final ones can finish.
    if (m_liveCount == 0 && m_emitterTimeLeft == 0.0f)
        SetDeleteFlag(1);
    m_count = m_liveCount;
    // Particles move even if emitter and camera stand still, a case in which Render would
    // otherwise reuse the old vertices.
    m_verticesValid = 0;
}

void ParticleSystem2::InitParticle(SpriteParticle& particle)
{
    const ParticleSystem2Properties& p = m_properties;
    particle.age = 0.0f;
    // A spread wider than the life can give a negative value: life 1 with spread 2 can reach -1,
    // which becomes 1.
    particle.life = std::fabs(p.particleLiveTime + RandSigned() * p.particleLiveTimeSpread);
    // One random number serves all four channels, so the colour lies on the line between the two
    // limits.
    particle.startColor = Lerp(p.startColorMin, p.startColorMax, RandUnit());
    particle.startSpeed = p.startSpeed + RandSigned() * p.startSpeedSpread;
    particle.startSize = p.startSize + RandSigned() * p.startSizeSpread;
    particle.spin = p.rotateSpeed + RandSigned() * p.rotateSpeedSpread;
    if (Rand() & 1)
        particle.spin = -particle.spin;
    // From here on the fields that AdvanceParticle normally updates get first values, because the
    // first particle of a tick is drawn without having been advanced.
    particle.size = particle.startSize;
    particle.angle = RandUnit() * kTwoPi;
    particle.cosAngle = std::cos(particle.angle);
    particle.sinAngle = std::sin(particle.angle);
    particle.color = particle.startColor.ToARGB();
    particle.speed = particle.startSpeed;
    // Init makes at least one cell, so the modulo has a divisor.
    particle.frame = Rand() % static_cast<int32_t>(m_frameCells.size());
}

void ParticleSystem2::PlaceParticle(SpriteParticle& particle)
{
    const ParticleSystem2Properties& p = m_properties;
    // sprayRadiusAngle is the full opening of the cone, so the tilt away from the z axis is at
    // most half of it: 60 degrees allow 30. The second rotation uses a random angle of up to a
    // full turn about z.
    Quaternion cone =
        Quaternion::FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), RandUnit() * p.sprayRadiusAngle * 0.5f);
    cone *= Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), RandUnit() * kTwoPi);
    particle.direction = Vector3(0.0f, 0.0f, 1.0f);
    cone.Rotate(particle.direction);
    if (p.isParticleFreeFromEmmiter)
    {
        // A free particle takes the emitter's rotation and position once, at birth; later moves of
        // the emitter do not touch it.
        GetWorldRotation().Rotate(particle.direction);
        particle.position = GetWorldPosition();
    }
    else
        particle.position = Vector3(0.0f, 0.0f, 0.0f);
    // The offset is turned like the direction for free particles, so the spawn area keeps its
    // orientation relative to the emitter.
    if (p.spawnArea.x != 0.0f || p.spawnArea.y != 0.0f || p.spawnArea.z != 0.0f)
    {
        Vector3 offset = RandomVector3();
        offset = Vector3(offset.x * p.spawnArea.x * 0.5f, offset.y * p.spawnArea.y * 0.5f,
                         offset.z * p.spawnArea.z * 0.5f);
        if (p.isParticleFreeFromEmmiter)
            GetWorldRotation().Rotate(offset);
        particle.position += offset;
    }
}

void ParticleSystem2::AdvanceParticle(SpriteParticle& particle, float dt) const
{
    // A particle that reaches age 1 is still drawn with its end values and dies at the next
    // update.
    if (particle.age >= 1.0f)
    {
        particle.life = 0.0f;
        return;
    }
    const ParticleSystem2Properties& p = m_properties;
    // Age is the fraction of life used up: dt 0.5 of a life of 2 adds 0.25. The cap keeps the
    // curves from running past their end.
    particle.age = std::min(particle.age + dt / particle.life, 1.0f);
    const float age = particle.age;
    const float start = particle.startSpeed;
    particle.speed = ThreePoint(age, p.speedMiddlePointPos * 0.01f, start, start * p.middleSpeedFactor,
                                start * p.endSpeedFactor);
    // The whole step uses the speed at its end, so the path depends slightly on the length of the
    // ticks.
    particle.position += particle.direction * (dt * particle.speed);
    // Without spin the sine and cosine from InitParticle stay correct and need no new calculation.
    if (particle.spin != 0.0f)
    {
        particle.angle += dt * particle.spin;
        particle.cosAngle = std::cos(particle.angle);
        particle.sinAngle = std::sin(particle.angle);
    }
    const float size = particle.startSize;
    particle.size = ThreePoint(age, p.sizeMiddlePointPos * 0.01f, size, size * p.middleSizeFactor,
                               size * p.endSizeFactor);
    particle.color =
        ThreePointColor(age, p.colorMiddlePointPos * 0.01f, particle.startColor, p.middleColor, p.endColor);
}

int32_t ParticleSystem2::FillVertices(const Matrix4& matrix)
{
    // The matrix passed in contains the emitter's transform, which would be applied to free
    // particles a second time.
    const Camera* camera = ParticleCamera();
    // Free particles hold world positions already.
    const Matrix4& toCamera = m_properties.isParticleFreeFromEmmiter
                                  ? (camera ? camera->GetViewMatrix() : Matrix4::kIdentity)
                                  : matrix;
    const float stretch = m_properties.stretchFactor;
    const SegmentProjection projection;
    QuadVertex* vertex = m_vertices.data();
    // The count is held to the room in m_vertices, so the loop cannot write past its end.
    const int32_t quads = std::min(m_liveCount, static_cast<int32_t>(m_vertices.size() / 4));
    const int32_t size = static_cast<int32_t>(m_pool.size());
    // Newest first, going back round the ring.
    int32_t index = quads > 0 ? Wrap(m_oldest + m_liveCount - 1) : 0;
    // In a pool of 5 with the oldest at 3 and 4 alive, the places used are 3, 4, 0 and 1, and they
    // are drawn as 1, 0, 4, 3.
    for (int32_t i = 0; i<quads; ++i, vertex += 4, index = index> 0 ? index - 1 : size - 1)
    {
        const SpriteParticle& particle = m_pool[static_cast<size_t>(index)];
        Vector3 corners[4];
        const Vector3 head = toCamera.TransformPoint(particle.position);
        // Only unstretched particles show their spin; stretched ones are lined up between two
        // projected points and ignore the angle.
        if (stretch == 0.0f)
            ComputeRotatedRectCorners(head, particle.size, particle.size, particle.cosAngle,
                                      particle.sinAngle, corners);
        else
        {
            // A factor of 0.1 at speed 20 gives length 2, while -2 gives length 2 at any speed.
            const float length = stretch < 0.0f ? -stretch : stretch * particle.speed;
            const Vector3 tail = toCamera.TransformPoint(particle.position + particle.direction * length);
            projection.Corners(head, tail, particle.size, false, corners);
        }
        const TexRect& cell = m_frameCells[static_cast<size_t>(particle.frame)];
        vertex[0] = QuadVertex{corners[0], particle.color, cell.u1, cell.v1};
        vertex[1] = QuadVertex{corners[1], particle.color, cell.u2, cell.v2};
        vertex[2] = QuadVertex{corners[2], particle.color, cell.u3, cell.v3};
        vertex[3] = QuadVertex{corners[3], particle.color, cell.u4, cell.v4};
    }
    // Init asks for no geometry buffer, so nothing is copied and the result of 1 marks the
    // vertices valid.
    return UploadVertices();
}

void ParticleSystem2::ClearParticles()
{
    // The emitter's time and delay are left alone, so emission goes on from where it was, and the
    // pool keeps its size.
    m_oldest = 0;
    m_liveCount = 0;
    m_accumulator = 0.0f;
    m_count = 0;
    m_verticesValid = 0;
}
