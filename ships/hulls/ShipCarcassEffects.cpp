// What a ship shows and sounds beyond its mesh: the repair and cloaking shader
// effects that share one slot, the booster engines, auras and the poison smoke
// (kept in the save), the selection ring, and the engine loop that follows the
// engine power.

#include "ai/AIParameters.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "audio/SoundObject.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "effects/ParticleSystem2.h"
#include "effects/SelectionRingFX.h"
#include "effects/ShaderFX.h"
#include "engine/MeshObject.h"
#include "engine/SceneObject.h"
#include "engine/TextureManager.h"
#include "game/Root.h"
#include "ships/hulls/ShipCarcass.h"

#include <cstring>
#include <vector>

namespace
{
constexpr const char* kSmokePrefix = "BROCKENENGINE";
// The scene kinds of the effects the switches turn off and on.
constexpr int32_t kParticleKind = 14;
// The selection ring: opaque green, additive, its texture.
constexpr uint32_t kSelectionRingColor = 0xFF00A000;
constexpr int32_t kSelectionRingBlend = 3;
constexpr const char* kSelectionRingTexture = "ship_selection.dds";
// The smallest saved smoke entry: an empty name, the emitter life, a position and a rotation.
constexpr int64_t kMinSmokeBytes = 4 + 4 + 12 + 16;

// The smoke particle systems under the mesh.
std::vector<ParticleSystem2*> SmokeEffects(MeshObject* mesh)
{
    IndexedList<SceneObject> found;
    if (mesh != nullptr)
        mesh->FindByName(kSmokePrefix, found);
    std::vector<ParticleSystem2*> smokes;
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        if (auto* smoke = dynamic_cast<ParticleSystem2*>(found.GetItem(i)))
            smokes.push_back(smoke);
    }
    return smokes;
}

// The part of an effect's name after its prefix and the separator.
String NameAfterPrefix(const String& full, const char* prefix)
{
    const size_t skip = std::strlen(prefix) + 1;
    return full.GetLength() > static_cast<int32_t>(skip) ? String(full.c_str() + skip) : String();
}
} // namespace

int ShipCarcass::SetRepairEffect(bool on)
{
    return SetShaderEffect(on, true);
}

int ShipCarcass::SetCloakEffect(bool on)
{
    return SetShaderEffect(on, false);
}

int ShipCarcass::SetShaderEffect(bool on, bool repair)
{
    MeshObject* mesh = GetMesh();
    // An effect that ended by itself has left the mesh's list and is gone.
    if (m_shaderEffect != nullptr && (mesh == nullptr || !mesh->Contains(m_shaderEffect)))
        m_shaderEffect = nullptr;
    int32_t& count = repair ? m_repairCount : m_cloakCount;
    count += on ? 1 : -1;
    if (count != 0)
    {
        if (m_shaderEffect != nullptr)
            return 0;
        if (mesh != nullptr)
        {
            ShaderFXProperties properties;
            auto effect = std::make_unique<ShaderFX>(*mesh);
            if (properties.Init(repair ? "RepairerReflection.shfx" : "Cloaking.shfx") &&
                effect->Init(properties))
            {
                m_shaderEffect = effect.release();
                mesh->Add(m_shaderEffect);
            }
        }
        return 1;
    }
    if (m_shaderEffect == nullptr || mesh == nullptr)
        return 1;
    mesh->Remove(m_shaderEffect);
    delete m_shaderEffect;
    m_shaderEffect = nullptr;
    int32_t& other = repair ? m_cloakCount : m_repairCount;
    if (other != 0)
    {
        --other;
        SetShaderEffect(true, !repair);
    }
    return 1;
}

int ShipCarcass::SetBoosterEffect(bool on)
{
    m_boosterCount += on ? 1 : -1;
    if (MeshObject* mesh = GetMesh())
    {
        if (m_boosterCount != 0)
            mesh->ChangeEngineFX("Booster.efx");
        else
            mesh->RestoreEngineFX();
        mesh->SetVisible(mesh->IsVisibleFlag());
    }
    return 1;
}

int ShipCarcass::RestoreEngineFX()
{
    MeshObject* mesh = GetMesh();
    if (mesh == nullptr)
        return 0;
    mesh->RestoreEngineFX();
    mesh->SetVisible(mesh->IsVisibleFlag());
    return 1;
}

bool ShipCarcass::ApplyAuraFX(const char* name, float lifeTime)
{
    if (GetMesh() == nullptr || name == nullptr || name[0] == '\0')
        return false;
    if (lifeTime <= 0.0f)
        LogWarn("WARNING: ShipCarcass::ApplyAuraFX: effect '%s' with <= life_time(%f)!\n", name, lifeTime);
    // Auras are an effect family still to be built: nothing can be shown yet.
    return false;
}

void ShipCarcass::AddSmokeEffect(const char* description, float emitterLife, const Vector3& position,
                                 const Quaternion& rotation)
{
    MeshObject* mesh = GetMesh();
    ParticleSystem2Properties properties;
    if (mesh == nullptr || !properties.Init(description))
        return;
    properties.emiterLiveTime = emitterLife;
    auto* smoke = new ParticleSystem2();
    smoke->Init(properties, 0);
    smoke->SetPosition(position);
    smoke->SetRotation(rotation);
    String name;
    name.Format("%s@%s", kSmokePrefix, description);
    smoke->SetName(name.c_str());
    mesh->AttachChild(smoke, 1);
}

bool ShipCarcass::SaveEffectLists(StreamOut& out)
{
    // Auras cannot be made yet, so none hangs on the mesh; the list is written empty.
    bool written = out.WriteInt32(0);
    const std::vector<ParticleSystem2*> smokes = SmokeEffects(GetMesh());
    written = out.WriteInt32(static_cast<int32_t>(smokes.size())) && written;
    for (ParticleSystem2* smoke : smokes)
    {
        const Transform& local = smoke->GetLocalTransform();
        written = out.WriteString(NameAfterPrefix(smoke->GetName(), kSmokePrefix)) && written;
        written = out.WriteFloat(smoke->GetProperties().emiterLiveTime) && written;
        written = out.WriteVector3(local.position) && written;
        written = out.WriteFloat(local.rotation.x) && out.WriteFloat(local.rotation.y) &&
                  out.WriteFloat(local.rotation.z) && out.WriteFloat(local.rotation.w) && written;
    }
    return written;
}

bool ShipCarcass::LoadEffectLists(StreamIn& in)
{
    int32_t auras = 0;
    if (!in.ReadInt32(auras) || auras < 0 || auras > in.BytesLeft() / 8)
        return false;
    for (int32_t i = 0; i < auras; ++i)
    {
        String name;
        float life = 0.0f;
        if (!in.ReadString(name) || !in.ReadFloat(life))
            return false;
        ApplyAuraFX(name.c_str(), life);
    }
    int32_t smokes = 0;
    if (!in.ReadInt32(smokes) || smokes < 0 || smokes > in.BytesLeft() / kMinSmokeBytes)
        return false;
    for (int32_t i = 0; i < smokes; ++i)
    {
        String name;
        float life = 0.0f;
        Vector3 position;
        Quaternion rotation;
        if (!in.ReadString(name) || !in.ReadFloat(life) || !in.ReadVector3(position) ||
            !in.ReadFloat(rotation.x) || !in.ReadFloat(rotation.y) || !in.ReadFloat(rotation.z) ||
            !in.ReadFloat(rotation.w))
            return false;
        AddSmokeEffect(name.c_str(), life, position, rotation);
    }
    return true;
}

void ShipCarcass::SetSelectionRing(bool on, bool forced)
{
    if (!forced && on == m_ringShown.Get())
        return;
    m_ringShown.Set(on);
    // Its destructor empties the pointer.
    delete m_selectionRing;
    MeshObject* mesh = GetMesh();
    if (!on || mesh == nullptr)
        return;
    m_selectionRing = new SelectionRingFX();
    m_selectionRing->SetOwnerSlot(&m_selectionRing);
    m_selectionRing->Setup(kSelectionRingColor, GetSize() * 0.5f);
    m_selectionRing->SetBlendMode(kSelectionRingBlend);
    if (TextureManager* textures = Root::Find<TextureManager>())
        m_selectionRing->SetTexture(textures->GetTexture(kSelectionRingTexture, 0, -1, 1));
    m_selectionRing->SetName("mark");
    m_selectionRing->SetOwnedByParent(false);
    // Translation only: the ring stays level while the ship banks.
    mesh->AttachChild(m_selectionRing, kInheritPosition);
    m_selectionRing->SnapTransform();
}

void ShipCarcass::SwitchEffects(bool on)
{
    MeshObject* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    // Auras and shield bubbles join with the effects; the particle effects are switched now.
    IndexedList<SceneObject> particles;
    mesh->CollectByKind(kParticleKind, particles);
    for (int32_t i = 0; i < particles.GetCount(); ++i)
    {
        if (auto* effect = dynamic_cast<ParticleFX*>(particles.GetItem(i)))
            effect->SetVisible(on ? 1 : 0);
    }
}

void ShipCarcass::ShowEffects()
{
    SwitchEffects(true);
}

void ShipCarcass::HideEffects()
{
    SwitchEffects(false);
}

void ShipCarcass::DeleteEngineSound()
{
    delete m_engineSound;
    m_engineSound = nullptr;
}

void ShipCarcass::EngineSoundStep(float dt)
{
    if (dt == 0.0f)
        return;
    if (!m_engineSoundCreated)
    {
        m_engineSoundCreated = true;
        if (MeshObject* mesh = GetMesh())
        {
            DeleteEngineSound();
            SoundManager* sounds = Root::Find<SoundManager>();
            Sound3D* sound = sounds != nullptr
                                 ? sounds->CreateSound3D(m_engineSoundName.Get().c_str(), Vector3::kZero,
                                                         1.0f, kEngineSoundFlags)
                                 : nullptr;
            if (sound == nullptr)
                return;
            const float minRatio = g_AIParameters != nullptr ? g_AIParameters->m_minDistanceRatio : 0.0f;
            const float maxFactor = g_AIParameters != nullptr ? g_AIParameters->m_maxDistance : 0.0f;
            const float minDistance = GetSize() * minRatio;
            sound->SetMinDistance(minDistance);
            sound->SetMaxDistance(minDistance * maxFactor);
            sound->SetVolume(0.0f);
            // The ship deletes the sound, so a scene clearing the mesh first leaves it alone.
            m_engineSound = new SoundObject(sound);
            m_engineSound->SetOwnedByParent(false);
            mesh->AttachChild(m_engineSound, 1);
            m_engineLevel = 0.0f;
        }
    }
    if (m_engineSound == nullptr || m_engineSound->GetSound() == nullptr)
        return;
    Sound3D* sound = m_engineSound->GetSound();
    const float d = m_enginePower - m_engineLevel;
    const float level =
        std::clamp(m_engineLevel + d * (d > 0.0f ? m_engineRise : m_engineFall) * dt, 0.0f, 1.0f);
    if (level == 0.0f)
    {
        if (m_engineLevel > 0.0f)
        {
            m_engineLevel = 0.0f;
            sound->SetVolume(0.0f);
            sound->Stop();
        }
        return;
    }
    const bool wasSilent = m_engineLevel == 0.0f;
    m_engineLevel = level;
    sound->SetVolume(level);
    if (wasSilent)
        sound->Play();
}
