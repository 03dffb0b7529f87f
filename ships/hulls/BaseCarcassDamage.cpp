// The damage and destruction of hulls: hit points, smoke, the pilot's remarks,
// the destruction by explosion script, debris and wrecks, and poisoning.

#include "ai/MotionGeometry.h"
#include "core/LocalizationManager.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/PoisoningRecord.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"

#include <cfloat>
#include <cmath>

namespace
{
// A uniform draw in [0, 1] of the game's generator.
float RandUnit()
{
    return static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}

// The strength step of a hit-point fraction: below half, every 5 % is one step.
long SmokeStep(float fraction)
{
    return std::lround(fraction * 20.0f - 0.5f);
}

// The display text of every piece of debris and wreck.
String GarbageText()
{
    const String key("#M_Name_Garbage");
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    return localization != nullptr ? localization->GetString(key) : key;
}

// Hangs a new object under the scene's world node, where the game's objects live.
void AddToScene(SceneObject* object)
{
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(object, 1);
}
} // namespace

int32_t BaseCarcass::DamageSpeechEvent(float oldHitPoints, float hitPoints, float maxHitPoints)
{
    const float half = maxHitPoints * 0.5f;
    if (oldHitPoints > half && hitPoints < half)
        return 15;
    const float mostly = maxHitPoints * 0.9f;
    if (oldHitPoints > mostly && mostly > hitPoints)
        return 14;
    return 0;
}

float BaseCarcass::TakeDamage(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit,
                              GamePilot* pilot)
{
    const float current = GetHitPoints();
    const float maximum = GetMaxHitPoints();
    amount = std::min(amount, current);
    const float fraction = maximum > 0.0f ? current / maximum : 0.0f;
    if (fraction < 0.5f && hit != nullptr && hit->otherPart != nullptr && m_dyingFlag == 0 &&
        SmokeStep(fraction) != SmokeStep((current - amount) / maximum))
        HeavyDamageFX(kind, direction, hit);
    const float left = current - amount;
    SetHitPoints(left);
    // The remark itself is spoken through the pilot manager, which comes with the pilots.
    static_cast<void>(pilot);
    if (left <= 0.0f)
    {
        SetHitPoints(0.0f);
        Destroy();
        return 0.0f;
    }
    return left;
}

void BaseCarcass::HeavyDamageFX(int32_t /*kind*/, const Vector3* /*direction*/, const CollisionHit* /*hit*/)
{
    // The smoke is a particle system of the effect subsystem, which is not built yet.
}

float BaseCarcass::TakeSplashDamage(float amount, const Vector3& direction)
{
    // A splash has no mover and no part that was hit, so it never smokes.
    CollisionHit hit;
    hit.other = this;
    return TakeDamage(amount, 2, &direction, &hit, nullptr);
}

void BaseCarcass::CreateExplosion(const char* /*name*/, const Vector3& /*position*/, SceneObject* /*parent*/,
                                  int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
{
    // The explosions of the effect subsystem are not built yet: nothing is shown.
}

int BaseCarcass::Destroy()
{
    if (m_dyingFlag != 0)
        return 0;
    m_dyingFlag = 1;
    if (m_mesh == nullptr)
    {
        Kill();
        return 0;
    }
    String script = GetExplosionScript();
    script.ToLower();
    const int32_t length = script.GetLength();
    const bool plainExplosion = length >= 3 && std::string_view(script.c_str() + length - 3) == "exp";
    if (plainExplosion)
        CreateExplosion(script.c_str(), GetPosition(), nullptr, 1, 0, 1);
    // An explosion script has no reader yet and so cannot be loaded: like an empty name or a plain
    // explosion, it ends the hull at once.
    OnDestroyed();
    Kill();
    return 0;
}

void BaseCarcass::RandomPush()
{
    float k = GetMass() * 0.5f;
    if (GetMass() > 10000.0f)
        k /= 3.0f;
    const Vector3 push = RandomVector3() * k;
    const Vector3 at = RandomVector3() * (m_size * 0.5f);
    ApplyImpulseAtPosition(push, at);
}

void BaseCarcass::ThrowDebris(const DebrisParams& params)
{
    const float reach = m_size * 0.4f;
    const int count = static_cast<int>(std::floor(RandUnit() * static_cast<float>(params.maxCount)));
    if (count <= 0 || params.meshCount <= 0)
        return;
    const Vector3 hullPosition = GetPosition();
    const Vector3 hullVelocity = GetPhysicsVelocity();
    const String text = GarbageText();
    for (int i = 0; i < count; ++i)
    {
        const Vector3 offset = RandomVector3() * reach;
        String meshName;
        meshName.Format("%s%02i", params.meshStem.c_str(), Rand() % params.meshCount);
        if (!MeshObject::MeshFileExists(meshName.c_str()))
            continue;
        auto* mesh = new MeshObject(meshName.c_str());
        AddToScene(mesh);
        mesh->SetPosition(hullPosition + offset);
        const Vector3 axis = RandomVector3().GetNormalized();
        const float angle = (RandUnit() * 2.0f - 1.0f) * 3.14159265f;
        mesh->SetRotation(Quaternion(axis.x * std::sin(angle), axis.y * std::sin(angle),
                                     axis.z * std::sin(angle), std::cos(angle)));
        if (params.baseScale + params.extraScale != 1.0f)
        {
            const float scale = params.baseScale + params.extraScale * RandUnit();
            mesh->SetScale(Vector3(scale, scale, scale));
        }
        // The particle system burning on the piece belongs to the effect subsystem, not built yet.
        auto* piece = new SpaceCarcass("Garbage");
        piece->SetPendingMesh(mesh);
        piece->SetShortName(text.c_str());
        piece->SetShortDesc(text.c_str());
        piece->SetLongDesc(text.c_str());
        piece->SetActive(true, false);
        piece->SetMaxHitPoints(5.0f);
        piece->SetMass(20.0f);
        piece->SetSignature(1.0f);
        piece->Init();
        piece->SetPosition(mesh->GetWorldPosition(), true);
        piece->SetOrientation(mesh->GetWorldRotation(), true);
        piece->SetCollidable(false);
        piece->SetLifetime(1.0f + RandUnit() * params.lifetimeBound);
        const Vector3 direction = NormalizedOrRandom(piece->GetPosition() - hullPosition);
        const Vector3 throwImpulse = direction * (4.0f * RandUnit());
        piece->AddImpulse(hullVelocity * 5.0f + throwImpulse, 0);
        piece->AddImpulse(throwImpulse, 4);
        piece->SetDamping(0.1f);
    }
}

BaseCarcass* BaseCarcass::CreateWreck(const WreckParams& params)
{
    const String name = GetWreckMeshName();
    if (name.IsEmpty() || !MeshObject::MeshFileExists(name.c_str()))
        return nullptr;
    auto* wreck = new MeshObject(name.c_str());
    AddToScene(wreck);
    wreck->SetPosition(GetPosition());
    wreck->SetRotation(GetOrientation());
    wreck->SnapTransform();
    IndexedList<SceneObject> pieces;
    if (SplitWreck())
        wreck->CollectByKind(kSceneKindMesh, pieces);
    else
        pieces.Append(wreck);
    for (int i = 1; i < pieces.GetCount(); ++i)
    {
        SceneObject* piece = pieces.GetItem(i);
        const Transform world = piece->GetWorldTransform();
        if (piece->GetParent() != nullptr)
            piece->GetParent()->DetachChild(piece);
        piece->SetLocalTransform(world);
        AddToScene(piece);
    }
    // The flames on the pieces are mesh explosions of the effect subsystem, not built yet.
    static_cast<void>(params);
    const float hullMass = GetMass();
    const Vector3 hullPosition = GetPosition();
    const Vector3 hullVelocity = GetPhysicsVelocity();
    const String text = GarbageText();
    const String pieceName = String(GetName().c_str()) + "_garbage";
    BaseCarcass* first = nullptr;
    for (int i = 0; i < pieces.GetCount(); ++i)
    {
        auto* mesh = static_cast<MeshObject*>(pieces.GetItem(i));
        auto* piece = new SpaceCarcass(pieceName.c_str());
        piece->SetPendingMesh(mesh);
        piece->SetShortName(text.c_str());
        piece->SetShortDesc(text.c_str());
        piece->SetLongDesc(text.c_str());
        piece->SetActive(true, false);
        piece->SetMaxHitPoints(GetMaxHitPoints() * 0.5f);
        piece->SetMass(hullMass / static_cast<float>(pieces.GetCount()));
        piece->SetSignature(1.0f);
        piece->Init();
        piece->SetPosition(mesh->GetWorldPosition(), true);
        piece->SetOrientation(mesh->GetWorldRotation(), true);
        const Vector3 direction = NormalizedOrRandom(piece->GetPosition() - hullPosition);
        piece->AddImpulse(hullVelocity * hullMass, 0);
        piece->ApplyImpulseAtPosition(direction * (hullMass * 0.6f),
                                      RandomVector3() * (piece->GetSize() * 0.5f));
        if (first == nullptr)
            first = piece;
    }
    return first;
}

void PoisoningRecord::Apply(BaseCarcass& carcass, float dt)
{
    if (m_remaining <= 0.0f)
        return;
    const Vector3 direction = RandomUnitVector();
    carcass.TakeDamage(dt * m_rate, 3, &direction, nullptr, nullptr);
    m_remaining -= dt;
}

bool PoisoningRecord::Transfer(StreamTransfer& transfer)
{
    const bool rate = transfer.TransferFloat(m_rate);
    return transfer.TransferFloat(m_remaining) && rate;
}

bool PoisoningRecord::SaveState(StreamOut& out)
{
    StreamTransfer transfer(out);
    return Transfer(transfer);
}

bool PoisoningRecord::LoadState(StreamIn& in)
{
    StreamTransfer transfer(in);
    return Transfer(transfer);
}
