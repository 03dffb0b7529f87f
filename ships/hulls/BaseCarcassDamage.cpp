// The damage and destruction of hulls: hit points, smoke, the pilot's remarks,
// the destruction by explosion script, debris and wrecks, and poisoning.

#include "ai/MotionGeometry.h"
#include "core/LocalizationManager.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "effects/CarcassExplosionParams.h"
#include "effects/CompositeExplosion.h"
#include "effects/EffectCreation.h"
#include "effects/MeshExplosionFX.h"
#include "effects/ParticleSystem2.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/PoisoningRecord.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A uniform draw in [0, 1] of the game's generator.
float RandUnit()
{
    // The cast comes before the division because a whole-number division would give 0 for every
    // draw below kRandMax.
    return static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}

// The strength step of a hit-point fraction: below half, every 5 % is one step.
long SmokeStep(float fraction)
{
    // Taking off a half before rounding makes this act like rounding down: 0.47 gives 9.4 - 0.5 =
    // 8.9, so step 9, and 0.44 gives 8.3, so step 8. TakeDamage only compares two steps with each
    // other, so the -1 that a fraction of 0 yields does no harm.
    return std::lround(fraction * 20.0f - 0.5f);
}

// The display text of every piece of debris and wreck.
String GarbageText()
{
    // The key doubles as the fallback text, so debris still has a name when no localization
    // manager is found.
    const String key("#M_Name_Garbage");
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    return localization != nullptr ? localization->GetString(key) : key;
}

// Hangs a new object under the scene's world node, where the game's objects live.
void AddToScene(SceneObject* object)
{
    // Without a root scene the object is left without a parent, and the callers go on using it all
    // the same.
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(object, 1);
}
} // namespace

// Returns the number of the remark for a hit that crosses a threshold, or 0 for none. The half
// mark is tested first, so one blow from 95 to 40 of 100, which crosses both marks, gives 15 and
// not 14.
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

// Takes the damage off the hit points and returns what is left. The effects are chosen from the
// state before the hit, so they must run before the new hit points are stored and before Destroy
// sets the dying flag.
float BaseCarcass::TakeDamage(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit,
                              GamePilot* pilot)
{
    const float current = GetHitPoints();
    const float maximum = GetMaxHitPoints();
    // Capped at what the hull still has, so a blow of 50 against 30 points takes 30 and leaves
    // exactly 0.
    amount = std::min(amount, current);
    const float fraction = maximum > 0.0f ? current / maximum : 0.0f;
    // Smoke needs a hull that was already below half and a hit that moves it to another 5 % step.
    // With a maximum of 1000, going from 480 to 440 changes step 9 to 8 and smokes, while 480 to
    // 460 stays in step 9 and does not. Many small hits therefore do not each add a smoke system.
    if (fraction < 0.5f && hit != nullptr && hit->otherPart != nullptr && m_dyingFlag == 0 &&
        SmokeStep(fraction) != SmokeStep((current - amount) / maximum))
        HeavyDamageFX(kind, direction, hit);
    // Only hits on a hull that is already burning flare up. The killing blow itself does not,
    // since the flag is set later, in Destroy.
    if (m_dyingFlag != 0 && hit != nullptr)
        FireHitExplosion(*hit);
    const float left = current - amount;
    SetHitPoints(left);
    // The remark itself is the pilots' speech, which comes with the pilot manager's speech table.
    static_cast<void>(pilot);
    if (left <= 0.0f)
    {
        SetHitPoints(0.0f);
        // A burning hull has 0 hit points, so each further hit also ends here; the dying flag
        // makes BaseCarcass::Destroy return at once.
        Destroy();
        return 0.0f;
    }
    return left;
}

void BaseCarcass::HeavyDamageFX(int32_t /*kind*/, const Vector3* /*direction*/, const CollisionHit* hit)
{
    ParticleSystem2* smoke =
        CreateParticleSystem("heavy_damage.pst", Vector3::kZero, Vector3(0.0f, 0.0f, 1.0f), nullptr, 1);
    Vector3 local;
    // On the part that was hit, so that the smoke stays on the hull.
    if (smoke != nullptr && hit != nullptr && hit->GetLocalHitPoint(local))
    {
        // The hit point is relative to the part that was hit, so it becomes the system's own
        // position under that part and needs no conversion to world space.
        smoke->SetPosition(local);
        hit->otherPart->AttachChild(smoke, 1);
    }
}

float BaseCarcass::TakeSplashDamage(float amount, const Vector3& direction)
{
    // A splash has no mover and no part that was hit, so it never smokes.
    CollisionHit hit;
    hit.other = this;
    return TakeDamage(amount, 2, &direction, &hit, nullptr);
}

// The leading :: in the body picks the free function of the same name; without it this method
// would call itself without end.
void BaseCarcass::CreateExplosion(const char* name, const Vector3& position, SceneObject* parent, int32_t a,
                                  int32_t b, int32_t c)
{
    ::CreateExplosion(name, position, parent, a, static_cast<float>(b), c);
}

void BaseCarcass::FireHitExplosion(const CollisionHit& hit)
{
    Vector3 local;
    // The parameters are first loaded in Destroy, so a null pointer here means that no explosion
    // script has been started for this hull.
    if (m_explosionParams != nullptr && m_explosionParams->HasFirePhase() &&
        !m_explosionParams->fire_flame_efl_name.IsEmpty() && hit.GetLocalHitPoint(local))
        CreateExplosionEffect(m_explosionParams->fire_flame_efl_name.c_str(), local, hit.otherPart);
}

// Starts the destruction and runs once per hull. A script with a fire phase leaves the hull in the
// world with m_dyingTime set, and DyingUpdate finishes it later; every other path kills the hull
// before returning. The result is 1 only when an explosion script was loaded and played.
int BaseCarcass::Destroy()
{
    if (m_dyingFlag != 0)
        return 0;
    // Set before any effect or callback runs, so damage dealt during the explosion cannot start a
    // second destruction.
    m_dyingFlag = 1;
    // With no mesh there is nothing to blow up or split, and the hull goes without the OnDestroyed
    // call that the other paths make.
    if (m_mesh == nullptr)
    {
        Kill();
        return 0;
    }
    String script = GetExplosionScript();
    // Lower case makes the ending test below ignore case: "Blast.EXP" becomes "blast.exp" and
    // counts as a plain explosion.
    script.ToLower();
    const int32_t length = script.GetLength();
    // The length test comes first because stepping back three characters in a shorter text would
    // point before its start.
    const bool plainExplosion = length >= 3 && std::string_view(script.c_str() + length - 3) == "exp";
    // A name ending in "exp" is played directly as one explosion, and an empty one means no effect
    // at all. Any other name is taken as a script with phases.
    if (length == 0 || plainExplosion)
    {
        if (plainExplosion)
            CreateExplosion(script.c_str(), GetPosition(), nullptr, 1, 0, 1);
        OnDestroyed();
        Kill();
        return 0;
    }
    // Parameters that are already present are used as they are, without reading the script again.
    if (m_explosionParams == nullptr)
    {
        m_explosionParams = std::make_unique<CarcassExplosionParams>();
        m_explosionParamsName = script;
        // A script that does not load keeps the values of one never read: no fire phase.
        if (!m_explosionParams->Init(script.c_str()))
        {
            OnDestroyed();
            Kill();
            return 0;
        }
    }
    const CarcassExplosionParams& p = *m_explosionParams;
    if (!p.start_exp_name.IsEmpty())
    {
        // A hull that burns on carries its start explosion with it.
        if (p.HasFirePhase())
            CreateExplosion(p.start_exp_name.c_str(), Vector3::kZero, m_mesh, 1, 0, 1);
        else
            CreateExplosion(p.start_exp_name.c_str(), GetPosition(), nullptr, 1, 0, 1);
    }
    // Debris is thrown while the hull still exists, because ThrowDebris reads its position,
    // velocity and size.
    if (p.start_splinter_mesh_count > 0)
        ThrowDebris({p.start_splinter_mesh_count, p.start_splinter_max_trow_count,
                     CarcassExplosionParams::kStartSplinterLifeTime, p.start_splinter_mesh_name_suffix,
                     p.start_splinter_fire_part_sys_name, p.start_splinter_base_scale,
                     p.start_splinter_add_max_scale});
    if (!p.HasFirePhase())
    {
        OnDestroyed();
        Kill();
        return 1;
    }
    RandomPush();
    // With a length of 4 and a random addition of 2 the hull burns for 4 to 6 units of dt. It is
    // drawn before the flames start because they are given the same duration.
    m_dyingTime = p.fire_time_lenght + RandUnit() * p.fire_time_rand_time_add;
    if (p.fire_flame_count != 0)
        (new MeshExplosionFX())
            ->Start(m_mesh, p.fire_flame_efl_name.c_str(), p.fire_flame_count, m_dyingTime, p.fire_flame_size,
                    1);
    return 1;
}

// Counts down the fire phase begun in Destroy and, once the time is up, carries out the end phase:
// debris, wreck, last explosion, then OnDestroyed and Kill.
void BaseCarcass::DyingUpdate(float dt)
{
    m_dyingTime -= dt;
    // The player's mothership is watched burning, once.
    if (m_mothershipNotified == 0 && GetName() == HashString("mothership"))
    {
        // Set even when no interface is found, so the camera is asked for at most once.
        m_mothershipNotified = 1;
        if (GameInterface* face = Root::GetGameInterface())
            face->GetCameraModes().PlayDeathCamera(this);
    }
    if (m_dyingTime > 0.0f || m_explosionParams == nullptr)
        return;
    const CarcassExplosionParams& p = *m_explosionParams;
    if (p.end_splinter_mesh_count > 0)
        ThrowDebris({p.end_splinter_mesh_count, p.end_splinter_max_trow_count, p.end_splinter_max_life_time,
                     p.end_splinter_mesh_name_suffix, p.end_splinter_fire_part_sys_name,
                     p.end_splinter_base_scale, p.end_splinter_add_max_scale});
    // The wreck is made before the end explosion because the explosion hangs on the wreck's mesh
    // when there is one. Otherwise it is placed at the hull's last position.
    BaseCarcass* wreck = CreateWreck({p.end_trash_mesh_fire_efl_name, p.end_trash_mesh_fire_lenght,
                                      p.end_trash_mesh_fire_rand_time_add, p.end_trash_mesh_fire_flame_count,
                                      p.end_trash_mesh_fire_flame_size});
    if (!p.end_exp_name.IsEmpty())
    {
        if (wreck != nullptr && wreck->GetMesh() != nullptr)
            CreateExplosion(p.end_exp_name.c_str(), Vector3::kZero, wreck->GetMesh(), 2, 0, 0);
        else
            CreateExplosion(p.end_exp_name.c_str(), GetPosition(), nullptr, 1, 0, 1);
    }
    OnDestroyed();
    Kill();
}

// The impulse grows with the mass, so light and heavy hulls gain a similar speed, but above 10000
// it is cut to a third. A mass of 600 gives a factor of 300; a mass of 12000 gives 6000 / 3 =
// 2000.
void BaseCarcass::RandomPush()
{
    float k = GetMass() * 0.5f;
    if (GetMass() > 10000.0f)
        k /= 3.0f;
    const Vector3 push = RandomVector3() * k;
    // The point lies away from the centre, so the push also sets the hull turning.
    const Vector3 at = RandomVector3() * (m_size * 0.5f);
    ApplyImpulseAtPosition(push, at);
}

void BaseCarcass::ThrowDebris(const DebrisParams& params)
{
    const float reach = m_size * 0.4f;
    // Rounding down means a maximum of 6 gives 0 to 5 pieces, and 6 only when the draw is exactly
    // 1. No debris at all is a normal outcome.
    const int count = static_cast<int>(std::floor(RandUnit() * static_cast<float>(params.maxCount)));
    // Besides ending early, this keeps a mesh count of 0 from reaching the remainder operation in
    // the loop.
    if (count <= 0 || params.meshCount <= 0)
        return;
    const Vector3 hullPosition = GetPosition();
    const Vector3 hullVelocity = GetPhysicsVelocity();
    const String text = GarbageText();
    for (int i = 0; i < count; ++i)
    {
        const Vector3 offset = RandomVector3() * reach;
        String meshName;
        // With the stem "hull_" and 8 meshes the names run from "hull_00" to "hull_07". A name
        // without a mesh file is skipped and not drawn again, so fewer pieces than count may
        // appear.
        meshName.Format("%s%02i", params.meshStem.c_str(), Rand() % params.meshCount);
        if (!MeshObject::MeshFileExists(meshName.c_str()))
            continue;
        auto* mesh = new MeshObject(meshName.c_str());
        AddToScene(mesh);
        mesh->SetPosition(hullPosition + offset);
        const Vector3 axis = RandomVector3().GetNormalized();
        // The quaternion takes the sine and cosine of half the turn, so this range of -pi to pi
        // covers up to a full turn either way. The axis has unit length, which keeps the
        // quaternion at unit length too.
        const float angle = (RandUnit() * 2.0f - 1.0f) * 3.14159265f;
        mesh->SetRotation(Quaternion(axis.x * std::sin(angle), axis.y * std::sin(angle),
                                     axis.z * std::sin(angle), std::cos(angle)));
        if (params.baseScale + params.extraScale != 1.0f)
        {
            // One draw serves all three axes, so the piece keeps its shape: a base of 0.5 with an
            // extra of 1 gives a size between 0.5 and 1.5.
            const float scale = params.baseScale + params.extraScale * RandUnit();
            mesh->SetScale(Vector3(scale, scale, scale));
        }
        if (!params.particleSystem.IsEmpty())
            CreateParticleSystem(params.particleSystem.c_str(), Vector3::kZero, Vector3(0.0f, 0.0f, -1.0f),
                                 mesh, 1);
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
        // The mesh was placed first, and the body now takes over its world pose, so both start at
        // the same spot.
        piece->SetPosition(mesh->GetWorldPosition(), true);
        piece->SetOrientation(mesh->GetWorldRotation(), true);
        piece->SetCollidable(false);
        piece->SetLifetime(1.0f + RandUnit() * params.lifetimeBound);
        const Vector3 direction = NormalizedOrRandom(piece->GetPosition() - hullPosition);
        const Vector3 throwImpulse = direction * (4.0f * RandUnit());
        // The outward throw has a length of up to 4 and goes into both calls, while the hull's own
        // motion is added only in this one.
        piece->AddImpulse(hullVelocity * 5.0f + throwImpulse, 0);
        piece->AddImpulse(throwImpulse, 4);
        piece->SetDamping(0.1f);
    }
}

// Builds the wreck at the hull's place and returns its first piece, or nullptr when there is no
// wreck mesh. Each piece becomes a SpaceCarcass of its own, so the dying hull can be killed
// afterwards.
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
    // Starts at 1 because the first entry is left where it hangs; the others become independent
    // objects under the world node.
    for (int i = 1; i < pieces.GetCount(); ++i)
    {
        SceneObject* piece = pieces.GetItem(i);
        // Read before the piece is detached, while its parent still contributes to the transform;
        // otherwise the piece would jump from its place.
        const Transform world = piece->GetWorldTransform();
        if (piece->GetParent() != nullptr)
            piece->GetParent()->DetachChild(piece);
        piece->SetLocalTransform(world);
        AddToScene(piece);
    }
    const auto pieceCount = static_cast<int32_t>(pieces.GetCount());
    // Spreads the fires over the pieces: 10 pieces with a flame count of 12 give 120 / 30 = 4, so
    // pieces 0, 4 and 8 burn. Small products round down to 0, and the minimum of 1 then lets every
    // piece burn and avoids a remainder by zero.
    const int32_t flameStep = std::max<int32_t>(1, pieceCount * params.flameCount / 30);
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
        // The mass is shared out evenly, whereas each piece gets half of the hull's full hit
        // points however many pieces there are.
        piece->SetMass(hullMass / static_cast<float>(pieces.GetCount()));
        piece->SetSignature(1.0f);
        piece->Init();
        piece->SetPosition(mesh->GetWorldPosition(), true);
        piece->SetOrientation(mesh->GetWorldRotation(), true);
        // An unsplit wreck sits right at the hull's position, so it has no outward direction and
        // needs the random one.
        const Vector3 direction = NormalizedOrRandom(piece->GetPosition() - hullPosition);
        piece->AddImpulse(hullVelocity * hullMass, 0);
        piece->ApplyImpulseAtPosition(direction * (hullMass * 0.6f),
                                      RandomVector3() * (piece->GetSize() * 0.5f));
        if (i % flameStep == 0 && !params.flameEffect.IsEmpty() && params.flameCount != 0)
            (new MeshExplosionFX())
                ->Start(mesh, params.flameEffect.c_str(), params.flameCount,
                        params.burnTime + RandUnit() * params.randomBurnTime, params.flameSize, 1);
        if (first == nullptr)
            first = piece;
    }
    return first;
}

// Deals one time step of poison until the time runs out: a rate of 10 over a dt of 0.1 costs 1 hit
// point. No hit is passed, so poison brings neither smoke nor flames, but it can destroy the hull.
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
    // The transfer stands before the && so that the second value is moved even when the first one
    // failed.
    return transfer.TransferFloat(m_remaining) && rate;
}

bool PoisoningRecord::SaveState(StreamOut& out)
{
    // Saving and loading share Transfer, which keeps the order of the two values the same in both
    // directions.
    StreamTransfer transfer(out);
    return Transfer(transfer);
}

bool PoisoningRecord::LoadState(StreamIn& in)
{
    StreamTransfer transfer(in);
    return Transfer(transfer);
}
