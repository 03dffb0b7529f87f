#pragma once
// Static clouds of textured sprites filling a box, denser towards the centre
// when asked, drawn as camera-facing quads. Dust clouds and nebulae add fading
// with distance, growth of every n-th sprite with distance and a slow spin of
// every n-th sprite, their own file format under "DATA\PFX\DustFX\", a stream
// form for saved games and scripts, and one list of every cloud that the ship
// code asks whether a ship sits in one.

#include "core/IndexedList.h"
#include "core/Serializable.h"
#include "core/String.h"
#include "effects/ParticleFX.h"

#include <cstdint>
#include <vector>

class StreamIn;
class StreamOut;

// A sprite of a cloud, in the cloud's local space; 24 bytes in the cloud file.
struct CloudSprite
{
    Vector3 position;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};

class ParticleCloudFX : public ParticleFX
{
public:
    static constexpr int32_t kGrowStep = 32;
    static constexpr int32_t kShrinkStep = 128;

    // An empty cloud in "LAYER_PARTICLES".
    ParticleCloudFX();

    // n sprites (the old ones dropped), each quad opaque white over the whole texture.
    virtual void SetParticleCount(int32_t n, bool useDeviceBuffer);
    // A new cloud of n sprites spread in a box of the size about the origin; with concentrate, two
    // thirds of them are pulled towards the centre. False for n of 0 or less.
    bool Generate(int32_t n, const Vector3& size, bool concentrate, bool useDeviceBuffer);
    // Every sprite's width and height: base + scale × distribution(kind, 1 - its distance from the
    // centre / radius); returns 1.
    int32_t SetSizesByDistance(float base, float scale, int32_t kind);
    // Every sprite's angle: base + spread × a uniform draw in -1..1; false without sprites.
    bool SetAngles(float base, float spread);
    // The texture corners of sprite i's quad.
    void SetParticleTexCoords(int32_t i, float left, float top, float right, float bottom);
    // Adds (or removes) sprites at the end keeping the others; the new count, or 0 when that would
    // leave no sprite.
    int32_t ChangeParticleCount(int32_t delta);
    // The largest distance of a sprite from the centre plus its width; also kept as the radius.
    virtual float ComputeRadius();
    // Whether the world point lies within the half extents in the cloud's space.
    bool Contains(const Vector3& point) const;
    // The half extents of the smallest centred box around every sprite's position.
    void ComputeHalfExtentsFromSprites();

    int32_t FillVertices(const Matrix4& matrix) override;

    std::vector<CloudSprite>& Sprites() { return m_sprites; }
    const std::vector<CloudSprite>& Sprites() const { return m_sprites; }
    const Vector3& GetHalfExtents() const { return m_halfExtents; }
    int32_t GetSpriteCapacity() const { return m_spriteCapacity; }

    // Takes over a reference the caller holds (null: untextured); the old texture is released.
    void SetTexture(TextureResource* texture) { m_texture.Set(texture); }

    // The value of a distribution kind (0 to 6, else 0) at x in 0..1.
    static float Distribution(int32_t kind, float x);

protected:
    // The capacity holding n sprites after the growth and shrink rules.
    int32_t NextCapacity(int32_t n) const;

    std::vector<CloudSprite> m_sprites;
    int32_t m_spriteCapacity = 0;
    int32_t m_doubleCapacity = 0;
    Vector3 m_halfExtents;
};

class DustFX : public ParticleCloudFX, public Serializable
{
public:
    // An empty cloud, alpha blended, joined to the list of dust clouds.
    DustFX();
    // Leaves the list of dust clouds.
    ~DustFX() override;

    // Every cloud that exists, oldest first.
    static const IndexedList<DustFX>& GetDustClouds();
    // The first cloud containing the world point; null for none.
    static DustFX* FindCloudAt(const Vector3& point);

    using SceneObject::SetRotation;
    // Every step-th sprite spins at the speed (radians per second); every sprite gets a random angle.
    void SetRotation(int32_t step, float speed);
    // Every sprite's width and height uniform in centre ± spread.
    void SetSizeRange(float centre, float spread);
    // Every step-th sprite grows by depth × factor.
    void SetDistanceGrowth(int32_t step, float factor);
    // Fading in up to near, full to far and out over range; a negative near switches fading off.
    void SetFade(float nearDistance, float farDistance, float range);

    int32_t FillVertices(const Matrix4& matrix) override;
    // Nothing while the dust debug switch is held.
    int32_t Draw() override;
    // Spins the spinning sprites of a cloud drawn in the last frame.
    void UpdatePass2(float dt) override;

    // Write or read the cloud file "DATA\PFX\DustFX\" + name; false after the logged failure.
    bool SaveToFile(const char* name);
    bool InitFromFile(const char* name);
    // The cloud's bytes; false when a write fails.
    bool SaveToStream(StreamOut& out);
    // Reads the cloud's bytes; false (the cloud keeps what was read) on a wrong id, a failed read or
    // counts and lengths larger than the bytes left.
    bool LoadFromStream(StreamIn& in);
    // The saved record: the file name, the local transform, then the cloud's bytes.
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const String& GetFileName() const { return m_fileName; }
    int32_t GetRotationStep() const { return m_rotationStep; }
    float GetFadeNear() const { return m_fadeNear; }

private:
    String m_fileName;
    int32_t m_rotationStep = 0;
    float m_rotationSpeed = 0.0f;
    float m_fadeNear = -1.0f;
    float m_fadeFar = 0.0f;
    float m_fadeRange = 0.0f;
    int32_t m_growthStep = 0;
    float m_growthFactor = 0.0f;
};
