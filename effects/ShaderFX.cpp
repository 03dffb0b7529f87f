/*
 * Animates the material of a mesh and the meshes under it by laying override texture stages over
 * their draw items. Init picks the kind of stage from the properties, pushes one onto each draw
 * item that has no override yet and keeps ownership in m_parts. Update runs the start delay, the
 * lifetime and the phase, turns the phase into a factor through ShaderFXCurve and hands it to the
 * stages. Draw items hold plain pointers to these stages, so overrides must be popped before the
 * stages are freed. Save and Load carry the properties and the running state in one fixed order.
 */
#include "effects/ShaderFX.h"

#include "core/INIFile.h"
#include "core/IndexedList.h"
#include "core/MathUtil.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "engine/SceneObjectKind.h"
#include "engine/TextureResource.h"
#include "engine/TextureStage.h"

#include <algorithm>
#include <cmath>

namespace
{

// The fractional part of a phase, except that a whole odd number gives 1 and an even one 0.
float WrapPhase(float phase)
{
    // nearbyint rounds halves to the even number in the default rounding mode, which gives the odd
    // and even cases: 1.25 becomes 0.25, 1 stays 1, 2 becomes 0. A negative phase wraps upwards,
    // -0.25 to 0.75.
    return phase - std::nearbyint(phase - 0.5f);
}

// The object's mesh objects and every mesh object under it, in pre-order.
std::vector<MeshObject*> MeshesOf(SceneObject& mesh)
{
    // Collecting goes by kind and the cast then drops whatever is not a MeshObject, so callers
    // never meet a null entry.
    IndexedList<SceneObject> found;
    mesh.CollectByKind(kSceneKindMesh, found);
    std::vector<MeshObject*> meshes;
    for (int32_t i = 0; i < found.GetCount(); ++i)
        if (auto* object = dynamic_cast<MeshObject*>(found.GetItem(i)))
            meshes.push_back(object);
    return meshes;
}
} // namespace

DescriptionCache<ShaderFXProperties>& ShaderFXProperties::Cache()
{
    static DescriptionCache<ShaderFXProperties> cache;
    return cache;
}

bool ShaderFXProperties::Init(const char* description)
{
    name = description ? description : "";
    if (LoadDescription(*this, description))
        return true;
    // A failed load leaves no name behind, so the properties do not claim a description they were
    // not read from.
    name = "";
    return false;
}

void ShaderFXProperties::Read(const INIFile& ini, const char* section)
{
    // The defaults come from a fresh object, so a missing key resets its field instead of keeping
    // what an earlier read left.
    const ShaderFXProperties d;
    effectType = ini.GetInt(section, "effectType", d.effectType);
    texture = ini.GetString(section, "texture", d.texture);
    ignoreLight = ini.GetBool(section, "ignoreLight", d.ignoreLight);
    needAddReflection = ini.GetBool(section, "needAddReflection", d.needAddReflection);
    startDelay = ini.GetFloat(section, "startDelay", d.startDelay);
    lifeTimeAfterStart = ini.GetFloat(section, "lifeTimeAfterStart", d.lifeTimeAfterStart);
    startFase = ini.GetFloat(section, "startFase", d.startFase);
    animationPeriod = ini.GetFloat(section, "animationPeriod", d.animationPeriod);
    animationType = ini.GetInt(section, "animationType", d.animationType);
    startAnimFactor = ini.GetFloat(section, "startAnimFactor", d.startAnimFactor);
    endAnimFactor = ini.GetFloat(section, "endAnimFactor", d.endAnimFactor);
    // The factor applies to all three parts: 90 in the file becomes 1.571, which Update uses as
    // radians per second for z and as texture shift per second for x and y.
    transformVector = ini.GetVector(section, "transformVector", d.transformVector) * kDegreesToRadians;
}

// Load reads the fields back in exactly this order, so a change here needs the same change there.
// The flags are written as whole integers, and the first failed write ends the chain.
bool ShaderFXProperties::Save(StreamOut& out) const
{
    return out.WriteInt32(effectType) && out.WriteString(texture) && out.WriteInt32(ignoreLight ? 1 : 0) &&
           out.WriteInt32(needAddReflection ? 1 : 0) && out.WriteFloat(startDelay) &&
           out.WriteFloat(lifeTimeAfterStart) && out.WriteFloat(startFase) &&
           out.WriteFloat(animationPeriod) && out.WriteInt32(animationType) &&
           out.WriteFloat(startAnimFactor) && out.WriteFloat(endAnimFactor) &&
           out.WriteVector3(transformVector) && out.WriteString(name);
}

bool ShaderFXProperties::Load(StreamIn& in)
{
    int32_t ignore = 0;
    int32_t add = 0;
    // The string reads check their lengths against the bytes left before they allocate.
    const bool read = in.ReadInt32(effectType) && in.ReadString(texture) && in.ReadInt32(ignore) &&
                      in.ReadInt32(add) && in.ReadFloat(startDelay) && in.ReadFloat(lifeTimeAfterStart) &&
                      in.ReadFloat(startFase) && in.ReadFloat(animationPeriod) &&
                      in.ReadInt32(animationType) && in.ReadFloat(startAnimFactor) &&
                      in.ReadFloat(endAnimFactor) && in.ReadVector3(transformVector) && in.ReadString(name);
    // The flags are set even after a failed read, when the fields are a mix of new and old values;
    // a caller should drop the object on false.
    ignoreLight = ignore != 0;
    needAddReflection = add != 0;
    return read;
}

// Keeps the upper left 3 by 3 part, so the texture shift sits in the third row, at m[6] and m[7].
TexMatrix3 TexMatrix3::FromMatrix4(const Matrix4& matrix)
{
    TexMatrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[3 * r + c] = matrix.m[4 * r + c];
    return result;
}

void TexMatrix3::Multiply(const TexMatrix3& other)
{
    // The product is built aside because each row of this matrix is still needed while its new
    // values are worked out.
    TexMatrix3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[3 * r + c] =
                m[3 * r] * other.m[c] + m[3 * r + 1] * other.m[3 + c] + m[3 * r + 2] * other.m[6 + c];
    *this = product;
}

// The rotation is multiplied on the right, so it also turns the shift already gathered: a shift of
// (1, 0) turned by a quarter circle becomes (0, 1).
void TexMatrix3::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Multiply(TexMatrix3{{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f}});
}

Matrix4 TexMatrix3::ToMatrix4() const
{
    Matrix4 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[4 * r + c] = m[3 * r + c];
    return result;
}

// Maps a phase from 0 to 1 to a value between start and end. With start 0, end 1 and t 0.25, type
// 0 gives 0.25, type 1 gives 0.75, type 2 gives 0.5 and type 3 gives 0.707. An unknown type holds
// the start value.
float ShaderFXCurve(float t, float start, float end, int32_t type)
{
    // Rises from 0 to 1 at the middle and falls back to 0, so types 2 and 3 begin and end each
    // cycle at the start value.
    const float upAndDown = t <= 0.5f ? 2.0f * t : 1.0f - 2.0f * (t - 0.5f);
    switch (type)
    {
    case 0:
        return start + (end - start) * t;
    case 1:
        return start + (end - start) * (1.0f - t);
    case 2:
        return start + (end - start) * upAndDown;
    case 3:
        return start + (end - start) * std::sin(upAndDown * kHalfPi);
    default:
        return start;
    }
}

// Nothing is laid over the mesh until Init or Load has run.
ShaderFX::ShaderFX(MeshObject& mesh) : m_mesh(&mesh) {}

ShaderFX::~ShaderFX()
{
    RemoveParts();
}

void ShaderFX::RemoveParts()
{
    // With no stages there is nothing to pop, which spares the walk through the meshes.
    if (m_parts.empty())
        return;
    // Popping comes first because it recognises this effect's overrides by the pointers in
    // m_parts; clearing first would leave draw items pointing at freed stages.
    PopOwnOverrides(MeshesOf(*m_mesh));
    m_parts.clear();
}

void ShaderFX::OnSubtreeDetached(SceneObject& root)
{
    if (m_parts.empty())
        return;
    // Once detached, these meshes are out of reach of RemoveParts, so their overrides have to go
    // now. The stages themselves stay in m_parts until the whole set is removed.
    PopOwnOverrides(MeshesOf(root));
}

void ShaderFX::PopOwnOverrides(const std::vector<MeshObject*>& meshes)
{
    for (MeshObject* mesh : meshes)
        for (int32_t i = 0; i < mesh->GetPartCount(); ++i)
        {
            DrawItem& item = mesh->GetPart(i);
            const auto ours = [&item](const std::unique_ptr<TextureStage>& part)
            { return part.get() == item.GetOverride(); };
            // Only a current override that belongs to this effect is popped; one pushed by
            // something else stays.
            if (item.GetOverride() != nullptr && std::any_of(m_parts.begin(), m_parts.end(), ours))
                item.PopOverride();
        }
}

bool ShaderFX::Init(const ShaderFXProperties& properties)
{
    // One material effect per mesh: the one there goes first, and so do this effect's own stages
    // when it is set up again.
    MeshEffect* other = m_mesh->FindByKey(0);
    if (other != nullptr && other != this)
    {
        // The other effect is taken off the mesh before it is deleted, so the mesh never keeps a
        // pointer to a freed object.
        m_mesh->Remove(other);
        delete other;
    }
    // This has to precede the loop below, which passes over draw items that still carry an
    // override, this effect's own included.
    RemoveParts();

    m_properties = properties;
    m_kind = m_properties.effectType;
    m_phase = WrapPhase(m_properties.startFase);
    // The factor is worked out at once, so the stages show the starting look during the start
    // delay.
    m_factor = ShaderFXCurve(m_phase, m_properties.startAnimFactor, m_properties.endAnimFactor,
                             m_properties.animationType);
    if (m_kind < ShaderFXProperties::kFade || m_kind > ShaderFXProperties::kOverlay)
    {
        // -1 marks an effect that is not running: Update then returns false at once.
        m_kind = -1;
        return false;
    }
    m_delayElapsed = 0.0f;
    m_lifeElapsed = 0.0f;
    m_textureMatrix = Matrix4::kIdentity;

    bool pushed = true;
    for (MeshObject* mesh : MeshesOf(*m_mesh))
        for (int32_t i = 0; i < mesh->GetPartCount(); ++i)
        {
            DrawItem& item = mesh->GetPart(i);
            // One override per draw item: an item that already has one keeps it and gets no stage
            // from this effect.
            if (item.GetOverride() != nullptr)
                continue;
            const TextureStage* own = item.GetStage();
            // A draw item may lack a stage or a texture; its override is then made with an empty
            // texture name.
            const TextureResource* texture = own ? own->GetTexture() : nullptr;
            const char* textureName = texture ? texture->GetName().c_str() : "";
            std::unique_ptr<TextureStage> stage;
            switch (m_kind)
            {
            case ShaderFXProperties::kFade:
            {
                auto fade = std::make_unique<FadeStage>(textureName);
                fade->SetAlpha(m_factor);
                stage = std::move(fade);
                break;
            }
            case ShaderFXProperties::kReflection:
            {
                auto reflection = std::make_unique<ReflectionAmountStage>(textureName);
                reflection->SetAmount(m_factor);
                reflection->SetAdditive(m_properties.needAddReflection);
                reflection->SetNoDiffuse(m_properties.ignoreLight);
                stage = std::move(reflection);
                break;
            }
            // The range check above has let through only valid kinds, so whatever is neither fade
            // nor reflection becomes an overlay.
            default:
            {
                auto overlay = std::make_unique<OverlayStage>(textureName, m_properties.texture.c_str());
                overlay->SetFactor(m_factor);
                overlay->SetNoDiffuse(m_properties.ignoreLight);
                stage = std::move(overlay);
                break;
            }
            }
            // The push stands before the && so that it runs for every draw item, even after an
            // earlier one failed; the result still remembers the failure.
            pushed = item.PushOverride(stage.get()) && pushed;
            // Moving the pointer leaves the stage at its address, so the one just given to the
            // draw item stays valid.
            m_parts.push_back(std::move(stage));
        }
    return pushed;
}

// Returns true while the effect waits or runs, and false once its lifetime is over or when it was
// never set up.
bool ShaderFX::Update(float dt)
{
    if (m_kind == -1)
        return false;
    const ShaderFXProperties& p = m_properties;
    if (m_delayElapsed < p.startDelay)
    {
        // The tick that completes the delay goes on to animate with its whole dt: a delay of 1 s
        // at 0.95 with dt 0.1 passes 0.1 on, not 0.05.
        m_delayElapsed += dt;
        if (m_delayElapsed < p.startDelay)
            return true;
    }
    m_lifeElapsed += dt;
    // Exactly -1 means no end; any other negative lifetime ends the effect on its first tick after
    // the delay.
    if (p.lifeTimeAfterStart != -1.0f && m_lifeElapsed > p.lifeTimeAfterStart)
        return false;
    // A period of 0 or less would divide by it: the phase stands still.
    if (p.animationPeriod > 0.0f)
    {
        m_phase += dt / p.animationPeriod;
        // A phase of exactly 1 is kept, so a rising curve can reach its end value; 1.1 wraps to
        // 0.1.
        if (m_phase > 1.0f)
            m_phase = WrapPhase(m_phase);
    }
    m_factor = ShaderFXCurve(m_phase, p.startAnimFactor, p.endAnimFactor, p.animationType);
    if (m_kind == ShaderFXProperties::kOverlay && dt > 0.0f)
    {
        // The texture matrix gathers turn and shift from tick to tick. The turn comes first, so
        // this tick's shift is added along unturned axes.
        TexMatrix3 matrix = TexMatrix3::FromMatrix4(m_textureMatrix);
        if (p.transformVector.z != 0.0f)
            matrix.Rotate(dt * p.transformVector.z);
        matrix.m[6] += dt * p.transformVector.x;
        matrix.m[7] += dt * p.transformVector.y;
        m_textureMatrix = matrix.ToMatrix4();
    }
    ApplyToParts();
    return true;
}

void ShaderFX::ApplyToParts()
{
    // The casts below rest on Init having made every stage for the current m_kind, so the kind
    // must not change while stages exist.
    for (const std::unique_ptr<TextureStage>& part : m_parts)
        switch (m_kind)
        {
        case ShaderFXProperties::kFade:
            static_cast<FadeStage&>(*part).SetAlpha(m_factor);
            break;
        case ShaderFXProperties::kReflection:
            static_cast<ReflectionAmountStage&>(*part).SetAmount(m_factor);
            break;
        default:
        {
            auto& overlay = static_cast<OverlayStage&>(*part);
            overlay.SetFactor(m_factor);
            *overlay.GetTextureMatrix() = m_textureMatrix;
            break;
        }
        }
}

bool ShaderFX::Save(StreamOut& out) const
{
    // The running state follows the properties: delay, life, phase, factor, then the 16 matrix
    // values, as Load expects them.
    bool written = m_properties.Save(out) && out.WriteFloat(m_delayElapsed) &&
                   out.WriteFloat(m_lifeElapsed) && out.WriteFloat(m_phase) && out.WriteFloat(m_factor);
    for (int i = 0; i < 16 && written; ++i)
        written = out.WriteFloat(m_textureMatrix.m[i]);
    return written;
}

bool ShaderFX::Load(StreamIn& in)
{
    // Reading into a local object leaves the effect untouched when the properties cannot be read.
    ShaderFXProperties properties;
    if (!properties.Load(in))
        return false;
    // Init comes before the state is read because it resets the timers, phase, factor and matrix.
    // Its failure does not stop the reading, so the stream still moves past this effect's data.
    const bool setUp = Init(properties);
    bool read = in.ReadFloat(m_delayElapsed) && in.ReadFloat(m_lifeElapsed) && in.ReadFloat(m_phase) &&
                in.ReadFloat(m_factor);
    for (int i = 0; i < 16 && read; ++i)
        read = in.ReadFloat(m_textureMatrix.m[i]);
    // Init gave the stages the starting factor, so the loaded factor and matrix have to be handed
    // to them here, without waiting for the next Update.
    if (m_kind != -1)
        ApplyToParts();
    return setUp && read;
}
