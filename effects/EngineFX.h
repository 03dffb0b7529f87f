#pragma once
// The glow of one ship engine, three quads and an optional exhaust: a glow that
// faces the camera and fades in only while the camera looks into the engine and
// the engine point is not hidden, a cross of two quads along the exhaust axis
// whose length and colour follow the power, and a particle system whose
// particles live longer the more power the engine gives.

#include "core/Color.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "effects/ParticleFX.h"

#include <cstdint>
#include <memory>

class INIFile;
class ParticleSystem2;

// An engine-glow description: section "EngineFX" of "data/pfx/EngineFX/" + name (".efx").
class EngineFXProperties
{
public:
    static constexpr const char* kFolder = "data/pfx/EngineFX/";
    static constexpr const char* kSection = "EngineFX";
    static constexpr const char* kClassName = "EngineFXProperties";

    EngineFXProperties() = default;
    EngineFXProperties(const EngineFXProperties&) = default;
    EngineFXProperties& operator=(const EngineFXProperties&) = default;
    virtual ~EngineFXProperties() = default;

    // Fills the description from the cache or its file; false (values kept) when the file cannot be
    // opened.
    bool Init(const char* name) { return LoadDescription(*this, name); }
    void Read(const INIFile& ini, const char* section);
    static DescriptionCache<EngineFXProperties>& Cache();

    // Upper half the glow, lower half the cross.
    String textureName{"fire.dds"};
    // The exhaust's particle-system description; empty: none.
    String partSystemName;
    float powerChangeSpeed = 1.0f;
    Color strickColor{1.0f, 1.0f, 1.0f, 1.0f};
    float strickFadeK = 6.0f;
    float strickSizeScale = 1.0f;
    float strickXSizeScale = 2.0f;
    float crossSizeScale = 1.0f;
    Color crossStartColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color crossEndColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class EngineFX : public ParticleFX
{
public:
    // Idle, size (1, 1, 1), shown, of kind 6, in "LAYER_PARTICLES".
    EngineFX();
    ~EngineFX() override;

    // Takes the description and the size (x, y: the cross's widths; z: its length), the texture and
    // the exhaust; returns true.
    bool Init(const EngineFXProperties& properties, const Vector3& size);
    // The target power, clamped to 0..1; with immediate the power jumps to just below it.
    bool SetPower(float power, bool immediate);
    // Uses another description, keeping the first one given up for RestoreProperties (a forgotten
    // one is dropped first).
    bool ChangeProperties(const EngineFXProperties& properties, bool forget);
    // Returns to the kept description; false when there is none.
    bool RestoreProperties();
    // Follows the target power, fades the glow and sizes the cross; hides an idle engine.
    void Update(float dt);
    void UpdatePass2(float dt) override { Update(dt); }
    // The glow's fade by the scene camera (on the real-time step) and its size.
    void UpdateGlow();
    int32_t FillVertices(const Matrix4& matrix) override;
    // The glow without depth test (when faded in at all), then the cross.
    int32_t DrawQuads(int32_t n, int32_t first) override;

    // Set by the owning mesh's visibility.
    void SetShown(bool shown) { m_shown = shown ? 1 : 0; }
    const EngineFXProperties& GetProperties() const { return m_properties; }
    bool HasSavedProperties() const { return m_savedProperties != nullptr; }
    float GetPower() const { return m_power; }
    float GetTargetPower() const { return m_targetPower; }
    float GetFade() const { return m_fade; }
    float GetGlowSize() const { return m_glowSize; }
    float GetCrossLength() const { return m_crossLength; }
    uint32_t GetCrossColor() const { return m_crossColor; }
    uint32_t GetGlowColor() const { return m_glowColor; }
    bool IsIdle() const { return m_idle != 0; }
    ParticleSystem2* GetExhaust() const { return m_exhaust; }
    float GetParticleLifePerPower() const { return m_particleLifePerPower; }

private:
    EngineFXProperties m_properties;
    float m_power = 0.0f;
    float m_glowSize = 0.0f;
    float m_crossLength = 0.0f;
    float m_targetPower = 0.0f;
    float m_fade = 0.0f;
    Vector3 m_glowCentre;
    uint32_t m_crossColor = 0;
    uint32_t m_glowColor = 0;
    Vector3 m_size{1.0f, 1.0f, 1.0f};
    float m_largestWidth = 1.0f;
    // A child of this object, which deletes it.
    ParticleSystem2* m_exhaust = nullptr;
    float m_particleLifePerPower = 0.0f;
    int32_t m_idle = 0;
    int32_t m_shown = 1;
    std::unique_ptr<EngineFXProperties> m_savedProperties;
};
