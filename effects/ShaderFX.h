#pragma once
// Timed material effects on a mesh object and all the meshes under it: a stage
// put in front of every part's own texture stage, whose strength follows a
// curve, taken away again when the effect ends. Three kinds: a fade of the
// part's own texture, a reflection, and an overlay texture whose coordinates
// scroll and turn. Described by ".shfx" files under "data/pfx/ShaderFX/".

#include "core/Matrix4.h"
#include "core/Serializable.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "effects/DescriptionCache.h"
#include "engine/MeshEffect.h"

#include <cstdint>
#include <memory>
#include <vector>

class INIFile;
class MeshObject;
class StreamIn;
class StreamOut;
class TextureStage;

// A material-effect description: section "SHADERFX" of "data/pfx/ShaderFX/" + name.
class ShaderFXProperties
{
public:
    static constexpr const char* kFolder = "data/pfx/ShaderFX/";
    static constexpr const char* kSection = "SHADERFX";
    static constexpr const char* kClassName = "ShaderFXProperties";

    enum EffectType : int32_t
    {
        kFade = 0,
        kReflection = 1,
        kOverlay = 2,
    };

    ShaderFXProperties() = default;
    ShaderFXProperties(const ShaderFXProperties&) = default;
    ShaderFXProperties& operator=(const ShaderFXProperties&) = default;
    virtual ~ShaderFXProperties() = default;

    // Fills the description from the cache or its file and keeps the name; false (values kept, the
    // name emptied) when the file cannot be opened.
    bool Init(const char* description);
    void Read(const INIFile& ini, const char* section);
    static DescriptionCache<ShaderFXProperties>& Cache();
    // The record of a saved game; true only when every field was written or read.
    bool Save(StreamOut& out) const;
    bool Load(StreamIn& in);

    int32_t effectType = kFade;
    String texture;
    bool ignoreLight = false;
    bool needAddReflection = false;
    float startDelay = 0.0f;
    // Exactly -1: endless.
    float lifeTimeAfterStart = 1.0f;
    float startFase = 0.0f;
    float animationPeriod = 1.0f;
    // 0 linear, 1 inverse, 2 there and back, 3 sine; others keep the start factor.
    int32_t animationType = -1;
    float startAnimFactor = 0.0f;
    float endAnimFactor = 1.0f;
    // The overlay's scroll speeds (x, y) and turn speed (z), in radians per second.
    Vector3 transformVector{0.0f, 0.0f, 0.0f};
    String name;
};

// A 2D affine texture transform, row-major, the translation in row 2.
struct TexMatrix3
{
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    // The upper-left 3 x 3 of the matrix.
    static TexMatrix3 FromMatrix4(const Matrix4& matrix);
    // this = this x other.
    void Multiply(const TexMatrix3& other);
    // this = this x the turn by the angle: rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
    void Rotate(float angle);
    // The identity with this in its upper-left 3 x 3.
    Matrix4 ToMatrix4() const;
};

// The curve value at t (0..1) from start towards end.
float ShaderFXCurve(float t, float start, float end, int32_t type);

class ShaderFX : public MeshEffect, public Serializable
{
public:
    // Not set up (kind -1) on the mesh, which the caller keeps.
    explicit ShaderFX(MeshObject& mesh);
    // Takes its stages off the parts and deletes them.
    ~ShaderFX() override;

    // Sets the effect up on the mesh and the meshes under it, replacing the mesh's other material
    // effect; false for an unknown kind or when a stage could not be pushed.
    bool Init(const ShaderFXProperties& properties);
    // Waits out the delay, counts the life, runs the phase and hands the factor (and the overlay's
    // matrix) to the stages; false when the effect has ended or is not set up.
    bool Update(float dt) override;
    int32_t GetKey() const override { return 0; }
    // The parts of the meshes that leave go back to their own stages.
    void OnSubtreeDetached(SceneObject& root) override;
    // The description followed by the counters, phase, factor and texture matrix.
    bool Save(StreamOut& out) const;
    // Reads what Save wrote and sets the effect up on the mesh again with it.
    bool Load(StreamIn& in);
    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }

    int32_t GetKind() const { return m_kind; }
    float GetDelayElapsed() const { return m_delayElapsed; }
    float GetLifeElapsed() const { return m_lifeElapsed; }
    float GetPhase() const { return m_phase; }
    float GetFactor() const { return m_factor; }
    const Matrix4& GetTextureMatrix() const { return m_textureMatrix; }
    const ShaderFXProperties& GetProperties() const { return m_properties; }
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }

private:
    // Pops the stages from the parts that still show them and deletes them.
    void RemoveParts();
    // Gives the meshes' parts that draw with one of this effect's stages their own back.
    void PopOwnOverrides(const std::vector<MeshObject*>& meshes);
    // The factor (and matrix) to every stage.
    void ApplyToParts();

    float m_delayElapsed = 0.0f;
    float m_lifeElapsed = 0.0f;
    float m_phase = 0.0f;
    float m_factor = 0.0f;
    Matrix4 m_textureMatrix;
    int32_t m_kind = -1;
    ShaderFXProperties m_properties;
    MeshObject* m_mesh;
    std::vector<std::unique_ptr<TextureStage>> m_parts;
};
