/*
 * Keeps a hull as two halves that have to agree: a physics body that moves under impulses and a
 * mesh that is drawn. Update steps the body and records how far the mesh lags behind as a pending
 * move, which ApplyPendingMove later carries out; direct placement writes both halves at once.
 * Changes of place or mesh are reported to the collision manager when there is one. Loading must
 * rebuild the mesh before the saved place and the material effect can be put on it.
 */
#include "ships/hulls/BaseCarcass.h"

#include "ai/CommandKinds.h"
#include "ai/MotionGeometry.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "audio/SoundObject.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "effects/CarcassExplosionParams.h"
#include "effects/ShaderFX.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "game/DebugKeys.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/battle/CarcassOverlays.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"

#include <cmath>

namespace
{
const ClassRegistrar kBaseCarcassRegistrar(2, "BaseCarcass", 1);
const ClassID kBaseCarcassClassID(2);

// How many places along +Z a hull whose body went wrong tries before it is given up.
constexpr int kFreePlaceTries = 512;
// The differences below which mesh and body count as in the same place and turn.
constexpr float kMoveEpsilon = 0.000001f;
constexpr float kTurnEpsilon = 0.0000001f;
// The material-effect flag: whether the mesh's material effect follows in the record.
constexpr int32_t kMaterialEffectNone = 0;
constexpr int32_t kMaterialEffectSaved = 1;
// The effect key of the material effects (ShaderFX::GetKey).
constexpr int32_t kShaderFXKey = 0;

// Counts the hulls in the order they join their layer.
uint64_t g_lastLayerSequence = 0;

// One bad component is enough to condemn the whole value. Infinities pass this test.
bool HasNaN(const Vector3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

bool HasNaN(const Quaternion& q)
{
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

bool ReadQuaternion(StreamIn& in, Quaternion& q)
{
    return in.ReadFloat(q.x) && in.ReadFloat(q.y) && in.ReadFloat(q.z) && in.ReadFloat(q.w);
}

bool WriteQuaternion(StreamOut& out, const Quaternion& q)
{
    return out.WriteFloat(q.x) && out.WriteFloat(q.y) && out.WriteFloat(q.z) && out.WriteFloat(q.w);
}
} // namespace

BaseCarcass::BaseCarcass(const char* name) : AbstractModule(name)
{
    SetVariableName("BaseCarcass");
    AddVariable(m_signature, "EPR");
    AddVariable(m_translationFlag, "");
    AddVariable(m_rotationFlag, "");
    AddVariable(m_collidable, "");
    AddVariable(m_active, "");
    AddVariable(m_shown, "");
    AddVariable(m_explosionScript, "explosion_script");
    AddVariable(m_silence, "silence");
    AddVariable(m_workSoundName, "work_sound");
    AddVariable(m_alwaysVisible, "");
    AddVariable(m_pendingDamage, "");
    // Immovable until the description's mass arrives, a unit cube until the mesh gives the size.
    m_body = std::make_unique<KinematicCarcass>(
        Vector3d(), Quaternion::kIdentity, AbstractModule::GetMass(), KinematicCarcass::kHullDamping, 1.0f,
        1.0f, 1.0f, KinematicCarcass::kHullReserved, KinematicCarcass::kHullRestSpeed);
    m_body->SetChangeFlag(&m_keptVelocityValid);
    m_escortDispatcher.SetOwner(this);
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_GAMECARCAS, *this);
    // The first hull gets 1, and the number is taken even when there is no layer manager.
    m_layerSequence = ++g_lastLayerSequence;
    ResetPendingMove();
    ReportMoved();
}

BaseCarcass::~BaseCarcass()
{
    m_escortDispatcher.SetOwner(nullptr);
    DeleteWorkSound();
    RemoveDebugText();
    DeleteMarkers();
    DropMesh();
    if (m_pendingMesh != nullptr)
        delete m_pendingMesh;
    // This has to follow DropMesh, which reports the hull to the collision manager once more;
    // forgetting it earlier would leave a deleted hull filed there.
    if (CollisionManager* collision = Root::Find<CollisionManager>())
        collision->ForgetCarcass(*this);
}

void BaseCarcass::ReportMoved()
{
    if (CollisionManager* collision = Root::Find<CollisionManager>())
        collision->PlaceCarcass(*this);
}

// TakeMesh installs this listener, so a mesh whose bounds change by themselves still reaches the
// collision manager, although no method of the hull was called.
void BaseCarcass::ReachListener::OnBoundsChanged()
{
    if (CollisionManager* collision = Root::Find<CollisionManager>())
        collision->ReachChanged(m_carcass);
}

void BaseCarcass::ReachListener::OnObjectDeleted()
{
    m_carcass.OnMeshDeleted();
}

void BaseCarcass::TakeMesh(MeshObject* mesh)
{
    m_mesh = mesh;
    m_mesh->SetBoundsListener(&m_reachListener);
    ReportMoved();
}

// Reached when something other than ReleaseMesh deletes the mesh, because ReleaseMesh takes the
// listener off first. The work sound hangs under the mesh and goes with it, so both pointers are
// merely cleared; deleting either here would free it twice.
void BaseCarcass::OnMeshDeleted()
{
    m_mesh = nullptr;
    m_workSound = nullptr;
    m_size = kMinSize;
    ReportMoved();
}

const ClassID& BaseCarcass::GetStaticClassID()
{
    return kBaseCarcassClassID;
}

bool BaseCarcass::IsKindOf(const ClassID& id) const
{
    return id == kBaseCarcassClassID || AbstractModule::IsKindOf(id);
}

bool BaseCarcass::OnLoaded(const XML::XMLElement& element)
{
    AbstractModule::OnLoaded(element);
    // The body was built with the mass from before the description was read, so the new value has
    // to be passed on to it.
    SetMass(AbstractModule::GetMass());
    return true;
}

// The work sound is attached to the mesh, so InitCarcass must come first. A hull without a mesh
// name fails here even though InitCarcass has given it the empty mesh, while a work sound that
// cannot be made does not fail the hull.
bool BaseCarcass::Init()
{
    if (!AbstractModule::Init())
        return false;
    if (!InitCarcass(GetMeshName().c_str()))
        return false;
    CreateWorkSound();
    PostLoad();
    return true;
}

bool BaseCarcass::PostLoad()
{
    // A script named without an extension is a ".esc" file.
    String script = m_explosionScript.Get();
    if (!script.IsEmpty())
    {
        String extension;
        script.SplitFileName(nullptr, nullptr, &extension);
        // "boom" becomes "boom.esc", while "boom.txt" stays as it is. The result is stored back,
        // so running PostLoad again changes nothing.
        if (extension.IsEmpty())
        {
            script += ".esc";
            m_explosionScript.Set(script);
        }
    }
    return true;
}

float BaseCarcass::GetMass() const
{
    return static_cast<float>(m_body->GetMass());
}

void BaseCarcass::SetMass(float mass)
{
    AbstractModule::SetMass(mass);
    m_body->SetMass(mass);
}

// Forced, so that a hull which already counts as inactive still has its velocity cleared and its
// mesh hidden.
void BaseCarcass::OnStored(Inventory* /*inventory*/)
{
    SetActive(false, true);
}

// Chooses the mesh in this order: a pending mesh wins and brings its own name, a present mesh of
// the wanted name is kept, and otherwise a new one is made and hung in the world scene. It can
// therefore be called again on a finished hull, as LoadState does. The answer is false when no
// name was found and the empty mesh had to be used.
bool BaseCarcass::InitCarcass(const char* meshName)
{
    String name = meshName != nullptr ? meshName : "";
    if (m_pendingMesh != nullptr)
    {
        if (m_pendingMesh != m_mesh)
        {
            DropMesh();
            TakeMesh(m_pendingMesh);
        }
        m_pendingMesh = nullptr;
        name = m_mesh->GetMeshName();
    }
    bool nameMissing = false;
    if (name.IsEmpty())
    {
        SetMeshName(MeshObject::kEmptyMesh);
        LogWarn("InitCarcass(%s): MeshName not set! Used '%s'\n", GetVariableName().c_str(),
                MeshObject::kEmptyMesh);
        name = MeshObject::kEmptyMesh;
        nameMissing = true;
    }
    if (m_mesh != nullptr && !(m_mesh->GetMeshName() == name))
        DropMesh();
    if (m_mesh == nullptr)
    {
        SetMeshName(name.c_str());
        auto* mesh = new MeshObject(name.c_str());
        if (g_RootScene != nullptr)
            g_RootScene->GetWorld().AttachChild(mesh, 1);
        TakeMesh(mesh);
    }
    SetMeshName(m_mesh->GetMeshName().c_str());
    // The size is the diameter of the bounding sphere, but at least kMinSize: a radius of 15 gives
    // 30, unless kMinSize is larger.
    m_size = std::max(kMinSize, 2.0f * m_mesh->GetBoundingSphere(kSceneKindMesh).radius);
    // Extents that are already right are left alone: re-deriving the ends would only add rounding.
    const KinematicCarcass& body = *m_body;
    // With the empty mesh the body keeps the extents it had, although m_size has changed.
    if (!nameMissing &&
        (body.GetExtentZ() != m_size || body.GetExtentX() != m_size || body.GetExtentY() != m_size))
        m_body->SetSize(m_size, m_size, m_size);
    ReportMoved();
    // A hull put away by SetActive(false) must stay hidden when its mesh is built again.
    if (!IsActive())
        m_mesh->SetVisible(false);
    return !nameMissing;
}

int BaseCarcass::DropMesh()
{
    delete ReleaseMesh();
    return 1;
}

// Hands the mesh over to the caller, who has to delete it or keep it; null is a possible answer.
// The listener comes off so that a later deletion of the mesh no longer calls back into this hull.
MeshObject* BaseCarcass::ReleaseMesh()
{
    // The sound hangs under the mesh and would go with it.
    DeleteWorkSound();
    MeshObject* mesh = m_mesh;
    if (mesh != nullptr)
        mesh->SetBoundsListener(nullptr);
    m_mesh = nullptr;
    m_size = kMinSize;
    ReportMoved();
    return mesh;
}

// Without force a repeated call is ignored, so switching on a hull that is already active does not
// stop it. A real change stops the body whether it goes on or off, and collision and visibility
// follow the new state.
void BaseCarcass::SetActive(bool on, bool force)
{
    if (!force && on == IsActive())
        return;
    m_active.Set(on);
    m_body->SetVelocity(Vector3d());
    m_collidable.Set(on);
    if (m_mesh != nullptr)
        m_mesh->SetVisible(on);
}

void BaseCarcass::UpdateTrailColor()
{
    // Engine trails come with the effects of the ships; a bare hull has none to colour.
}

// Asks the mesh itself for its visibility, not the stored flag; RefreshShown uses the difference
// between the two to find out whether the flag has to be brought up to date.
bool BaseCarcass::IsShown() const
{
    return !IsDead() && IsActive() && m_mesh != nullptr && m_mesh->IsVisibleFlag();
}

int BaseCarcass::Show()
{
    m_shown.Set(true);
    if (m_mesh != nullptr)
        m_mesh->SetVisible(true);
    return 1;
}

int BaseCarcass::Hide()
{
    m_shown.Set(false);
    if (m_mesh != nullptr)
        m_mesh->SetVisible(false);
    return 1;
}

// The loaded flags have to be put on the mesh that loading has built. An inactive hull is hidden
// whatever its shown flag said, and Hide clears that flag too.
bool BaseCarcass::OnStateLoaded()
{
    if (IsActive() && IsShownFlag())
        Show();
    else
        Hide();
    return true;
}

void BaseCarcass::SetAlwaysVisible(bool visible)
{
    m_alwaysVisible.Set(visible);
    if (IsDead() || !IsActive())
        return;
    if (IsShown())
        Show();
    else
        Hide();
}

// With force the hull is shown whatever its mesh says. A change in either direction answers 1, so
// 1 does not by itself mean that the hull is visible; a dead or inactive hull answers 0 and is
// left alone.
int BaseCarcass::RefreshShown(bool force)
{
    if (IsDead() || !IsActive())
        return 0;
    const bool wanted = force || IsShown();
    if (wanted != IsShownFlag())
    {
        if (wanted)
            Show();
        else
            Hide();
        return 1;
    }
    return IsShownFlag() ? 1 : 0;
}

// Without a mesh the answer is false and the caller's list keeps its old contents. A mesh with no
// point of the type gives true and an empty list.
bool BaseCarcass::GetRefPointsOfType(RefPoint::Type type, IndexedList<RefPoint>& list) const
{
    if (m_mesh == nullptr)
        return false;
    list.Clear();
    const IndexedList<RefPoint>& points = m_mesh->GetRefPoints();
    for (int32_t i = 0; i < points.GetCount(); ++i)
    {
        if (points.GetItem(i)->IsType(type))
            list.Append(points.GetItem(i));
    }
    return true;
}

RefPoint* BaseCarcass::FindRefPoint(const char* name) const
{
    if (name == nullptr || name[0] == '\0' || m_mesh == nullptr)
        return nullptr;
    // The wanted name is trimmed and upper-cased, so " gun_1 " asks for "GUN_1". The points' own
    // names are compared as they stand, and the first match wins.
    String wanted = name;
    wanted.TrimSpaces();
    wanted.ToUpper();
    const IndexedList<RefPoint>& points = m_mesh->GetRefPoints();
    for (int32_t i = 0; i < points.GetCount(); ++i)
    {
        if (points.GetItem(i)->GetName() == wanted)
            return points.GetItem(i);
    }
    return nullptr;
}

Vector3 BaseCarcass::GetPosition() const
{
    if (m_mesh == nullptr)
    {
        LogError("The object %s has no mesh, but we try to get it's position\n", GetName().c_str());
        return Vector3::kZero;
    }
    return m_mesh->GetWorldPosition();
}

Quaternion BaseCarcass::GetOrientation() const
{
    // Without a mesh the body's turn is the hull's.
    return m_mesh != nullptr ? m_mesh->GetWorldRotation() : m_body->GetOrientation();
}

void BaseCarcass::SetPosition(const Vector3& position, bool snap)
{
    PlaceMeshAndBody(&position, nullptr, snap);
}

void BaseCarcass::SetOrientation(const Quaternion& orientation, bool snap)
{
    PlaceMeshAndBody(nullptr, &orientation, snap);
}

// A null argument leaves that part as it is. At least one must be given, since the last branch
// reads the orientation without a test. A hull without a mesh still has its body placed.
void BaseCarcass::PlaceMeshAndBody(const Vector3* position, const Quaternion* orientation, bool snap)
{
    if (m_mesh != nullptr)
    {
        // A move and a turn as one change: the mesh's subtree hears of it once, and the hull is filed
        // once rather than again, through the mesh's reach, after the turn.
        if (position != nullptr && orientation != nullptr)
            m_mesh->SetPositionAndRotation(*position, *orientation);
        else if (position != nullptr)
            m_mesh->SetPosition(*position);
        else
            m_mesh->SetRotation(*orientation);
        if (snap)
            m_mesh->SnapTransform();
        if (position != nullptr)
            ReportMoved();
    }
    // The body has to follow the mesh; otherwise the next ComputePendingMove would take the
    // difference for movement and pull the mesh back.
    if (position != nullptr)
        m_body->SetPosition(Vector3d(*position));
    if (orientation != nullptr)
        m_body->SetOrientation(*orientation);
}

// Moves the mesh alone. RepairTransform uses it after it has placed the body itself.
void BaseCarcass::PlaceMesh(const Vector3& position, const Quaternion& orientation)
{
    if (m_mesh == nullptr)
        return;
    m_mesh->SetPosition(position);
    m_mesh->SetRotation(orientation);
    m_mesh->SnapTransform();
    ReportMoved();
}

Vector3 BaseCarcass::GetPhysicsVelocity() const
{
    // The constructor gave the body the address of this flag. While it stays true, the vector
    // converted last is answered without asking the body.
    if (!m_keptVelocityValid)
    {
        m_keptVelocity = m_body->GetVelocity().ToVector3();
        m_keptVelocityValid = true;
    }
    return m_keptVelocity;
}

Vector3 BaseCarcass::GetParticleVelocity(int index) const
{
    return m_body->GetParticleVelocity(index).ToVector3();
}

Vector3 BaseCarcass::GetParticlePosition(int index) const
{
    return m_body->GetParticlePosition(index).ToVector3();
}

void BaseCarcass::AddImpulse(const Vector3& impulse, int index)
{
    m_body->AddImpulse(Vector3d(impulse), index);
}

void BaseCarcass::ApplyImpulseAtPosition(const Vector3& impulse, const Vector3& position)
{
    m_body->ApplyImpulseAtPosition(Vector3d(impulse), Vector3d(position));
}

// The shares add up to the whole impulse, 0.28 + 6 * 0.12 = 1. An impulse of 100 gives 28 to index
// 0 and 12 to each of the indices 1 to 6.
void BaseCarcass::PushWholeBody(const Vector3& impulse)
{
    AddImpulse(impulse * 0.28f, 0);
    for (int i = 1; i <= 6; ++i)
        AddImpulse(impulse * 0.12f, i);
}

float BaseCarcass::GetImpulseForSpeed(float speed) const
{
    return static_cast<float>(m_body->GetImpulseForSpeed(speed));
}

float BaseCarcass::GetUnitImpulseForSpeed(float speed)
{
    return static_cast<float>(KinematicCarcass::GetUnitImpulseForSpeed(speed));
}

void BaseCarcass::EnableRestDetection()
{
    m_body->EnableRestDetection();
}

void BaseCarcass::DisableRestDetection()
{
    m_body->DisableRestDetection();
}

void BaseCarcass::OnCollision(const CollisionHit& hit)
{
    // Set before the receiver's filter, so that RepairTransform can mention the hit in its log
    // even when the receiver does not take collision commands.
    m_collisionFlag = 1;
    if ((m_receiver.GetFlags() & static_cast<uint32_t>(CommandCollide().GetCommandType())) == 0)
        return;
    CommandCollide command(hit.contact);
    m_receiver.OnCommand(&command);
}

void BaseCarcass::SetPendingTranslation(const Vector3& translation)
{
    m_pendingTranslation = translation;
    m_translationFlag.Set(true);
}

void BaseCarcass::SetPendingRotation(const Quaternion& rotation)
{
    m_pendingRotation = rotation;
    m_rotationFlag.Set(true);
}

void BaseCarcass::ClearPendingRotation()
{
    m_pendingRotation = Quaternion::kIdentity;
    m_rotationFlag.Set(false);
}

void BaseCarcass::ResetPendingMove()
{
    m_pendingTranslation = Vector3::kZero;
    m_pendingRotation = Quaternion::kIdentity;
    m_pendingScale = Vector3::kUnitScale;
    m_pendingWord = 0;
    m_translationFlag.Set(false);
    m_rotationFlag.Set(false);
}

// After ComputePendingMove this brings the mesh to where the body already is, so the body is
// written with its own place, up to float rounding. With the mesh at (3, 0, 0) and a pending move
// of (2, 0, 0) both end at (5, 0, 0).
void BaseCarcass::ApplyPendingMove()
{
    const bool moves = m_translationFlag.Get();
    const bool turns = m_rotationFlag.Get();
    // The mesh keeps its turn while it moves, so with a mesh both ends are known before either
    // step; without one the turn is the body's, read after the body has moved.
    if (m_mesh != nullptr && moves && turns)
    {
        const Vector3 position = GetPosition() + m_pendingTranslation;
        // The order of the product matters: the left turn is applied first, so the pending one
        // comes on top of the present one.
        const Quaternion orientation = GetOrientation() * m_pendingRotation;
        PlaceMeshAndBody(&position, &orientation, false);
    }
    else
    {
        if (moves)
            SetPosition(GetPosition() + m_pendingTranslation, false);
        if (turns)
            SetOrientation(GetOrientation() * m_pendingRotation, false);
    }
    // Without this a second call would move the hull by the same amount again.
    ResetPendingMove();
}

// Overwrites any pending move set by hand. A body at (5, 0, 0) and a mesh at (3, 0, 0) give a
// translation of (2, 0, 0) with its flag set; differences within the epsilons on all axes give
// none, so a resting hull is not moved for rounding noise.
void BaseCarcass::ComputePendingMove()
{
    if (m_mesh == nullptr)
    {
        ResetPendingMove();
        return;
    }
    const Vector3 bodyPosition = m_body->GetPosition().ToVector3();
    const Vector3 meshPosition = m_mesh->GetWorldPosition();
    const Vector3 move = bodyPosition - meshPosition;
    const bool moved = std::fabs(move.x) > kMoveEpsilon || std::fabs(move.y) > kMoveEpsilon ||
                       std::fabs(move.z) > kMoveEpsilon;
    m_translationFlag.Set(moved);
    m_pendingTranslation = moved ? move : Vector3::kZero;

    const Quaternion bodyRotation = m_body->GetOrientation();
    const Quaternion meshRotation = m_mesh->GetWorldRotation();
    const bool turned = std::fabs(bodyRotation.x - meshRotation.x) > kTurnEpsilon ||
                        std::fabs(bodyRotation.y - meshRotation.y) > kTurnEpsilon ||
                        std::fabs(bodyRotation.z - meshRotation.z) > kTurnEpsilon ||
                        std::fabs(bodyRotation.w - meshRotation.w) > kTurnEpsilon;
    m_rotationFlag.Set(turned);
    // Turning by the mesh's rotation and then by this one gives the body's.
    m_pendingRotation = turned ? meshRotation.Inverse() * bodyRotation : Quaternion::kIdentity;
}

// Markers and the health label run even for a dead, inactive or paused hull. After them come
// stored damage, visibility or burning, the physics step and last the pending move, which needs
// the body's new place. Each step that can kill the hull is followed by a test, because nothing
// later may work on a dead one.
void BaseCarcass::Update(float dt)
{
    // The body's lines arrive while the markers tick.
    m_body->PrefetchUpdate();
    TickMarkers();
    if (m_healthLabelTimer > 0.0f)
        m_healthLabelTimer -= dt;
    if (IsDead() || !IsActive() || dt == 0.0f)
        return;
    // Damage gathered earlier is dealt in one blow from a random direction, then cleared so that
    // the next tick does not deal it again.
    if (m_pendingDamage.Get() > 0.0f)
    {
        const Vector3 direction = RandomUnitVector();
        TakeDamage(m_pendingDamage.Get(), 2, &direction, nullptr, nullptr);
        m_pendingDamage.Set(0.0f);
        if (IsDead())
            return;
    }
    // Only a burning hull is dying and alive.
    if (m_dyingFlag == 0)
        RefreshShown(false);
    else
    {
        DyingUpdate(dt);
        if (IsDead())
            return;
    }
    // Ctrl+9 stops physics and AI.
    if (g_DebugSwitches[9] != 0)
        return;
    const Vector3 oldPosition = m_body->GetPosition().ToVector3();
    const Quaternion oldRotation = m_body->GetOrientation();
    const bool validBefore = !HasNaN(oldPosition) && !HasNaN(oldRotation);
    // A body that already holds a NaN is not stepped; it goes straight to the repair, which then
    // has no good old place to return to.
    if (validBefore)
        m_body->Update(dt);
    const bool validAfter = !HasNaN(m_body->GetPosition().ToVector3()) && !HasNaN(m_body->GetOrientation());
    if (!validBefore || !validAfter)
    {
        RepairTransform(validBefore, oldPosition, oldRotation);
        if (IsDead())
            return;
    }
    // Cleared only now because RepairTransform still reads it; the next tick starts without a
    // recorded hit.
    m_collisionFlag = 0;
    ComputePendingMove();
}

// When the values were good before the step, body and mesh return to them. Otherwise no valid
// place is known, so the hull is put at the origin without a turn and, if that is occupied, at the
// first free place along +Z.
void BaseCarcass::RepairTransform(bool validBefore, const Vector3& oldPosition, const Quaternion& oldRotation)
{
    const int id = static_cast<int>(GetUniqID().Get());
    const char* name = GetName().c_str();
    if (validBefore)
    {
        const Vector3 p = m_body->GetPosition().ToVector3();
        const Quaternion q = m_body->GetOrientation();
        Log("Transformation of %s [%i] UID#%i has changed from pos(%f %f %f) orientation(%f %f %f %f) to "
            "pos(%f "
            "%f %f) orientation(%f %f %f %f)\n",
            name, id, id, oldPosition.x, oldPosition.y, oldPosition.z, oldRotation.x, oldRotation.y,
            oldRotation.z, oldRotation.w, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
        if (m_collisionFlag != 0)
            Log("By the way, %s [%i] UID#%i received collision this Update()\n", name, id, id);
        m_body->Place(Vector3d(oldPosition), oldRotation);
        m_body->ResetHistory();
        PlaceMesh(oldPosition, oldRotation);
        return;
    }
    m_body->ResetHistory();
    m_body->Place(Vector3d(), Quaternion::kIdentity);
    LogInfo("void BaseCarcass::Update(FLOAT dt) (corrected pos name='%s' pos=(%.2f, %.2f, %.2f))\n", name,
            0.0, 0.0, 0.0);
    PlaceMesh(Vector3::kZero, Quaternion::kIdentity);
    CollisionManager* collision = Root::GetCollisionManager();
    // Without a collision manager nothing can tell whether the origin is taken, so the hull stays
    // there.
    if (collision == nullptr || collision->IsPlaceFree(*this, Vector3::kZero))
        return;
    Vector3 place;
    for (int k = 1; k <= kFreePlaceTries; ++k)
    {
        // The steps are one hull size long: with a size of 30 the tries are at z = 30, 60, 90 and
        // so on up to 512 * 30 = 15360.
        place = Vector3(0.0f, 0.0f, static_cast<float>(k) * m_size);
        if (collision->IsPlaceFree(*this, place))
        {
            m_body->Place(Vector3d(place), Quaternion::kIdentity);
            Log("void BaseCarcass::Update(FLOAT dt) (name='%s' pos=(%.2f, %.2f, %.2f)) - корабль с "
                "проблемной "
                "трансформацией перемещен\n",
                name, place.x, place.y, place.z);
            PlaceMesh(place, Quaternion::kIdentity);
            return;
        }
    }
    if (!collision->IsPlaceFree(*this, place))
    {
        Log("void BaseCarcass::Update(FLOAT dt) (name='%s' pos=(%.2f, %.2f, %.2f)) - место занято, никак "
            "невозможно разместить корабль!\n",
            name, place.x, place.y, place.z);
        // Update tests for death after the repair because of this end.
        Kill();
    }
}

// Only writes to the log; a bad place neither fails the save or load nor is corrected here.
void BaseCarcass::CheckTransform(const char* what) const
{
    const Vector3 p = m_body->GetPosition().ToVector3();
    const Quaternion q = m_body->GetOrientation();
    if (!HasNaN(p) && !HasNaN(q))
        return;
    const int id = static_cast<int>(GetUniqID().Get());
    Log("Object %s [%i] UID#%i was %s with wrong transformation pos(%f %f %f) orientation(%f %f %f %f)\n",
        GetName().c_str(), id, id, what, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
}

void BaseCarcass::MoveToTrash()
{
    // The camera lets go while the hull still has its mesh; afterwards GetPosition can only log an
    // error and answer zero.
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetCameraModes().RemoveTarget(this);
    DropMesh();
    AbstractModule::MoveToTrash();
    DeleteMarkers();
}

// True also when there is nothing to play: a silent hull, one without a sound name or one without
// a mesh. False means that a wanted sound could not be made, which includes a missing sound
// manager. The old sound goes first, so repeated calls do not pile sounds up.
bool BaseCarcass::CreateWorkSound()
{
    if (m_silence.Get() || m_workSoundName.Get().IsEmpty())
    {
        DeleteWorkSound();
        return true;
    }
    if (m_mesh == nullptr)
        return true;
    DeleteWorkSound();
    SoundManager* sounds = Root::Find<SoundManager>();
    Sound3D* sound = sounds != nullptr
                         ? sounds->CreateSound3D(m_workSoundName.Get().c_str(), Vector3::kZero, 1.0f, 9)
                         : nullptr;
    if (sound == nullptr)
        return false;
    sound->Play();
    m_workSound = new SoundObject(sound);
    m_mesh->AttachChild(m_workSound, 1);
    return true;
}

void BaseCarcass::DeleteWorkSound()
{
    delete m_workSound;
    m_workSound = nullptr;
}

// Each write stands to the left of "&& written", so it is carried out even after an earlier one
// failed. The order is the record's format, and LoadState must read the fields in the same order.
bool BaseCarcass::SaveState(StreamOut& out)
{
    bool written = GameObject::SaveState(out);
    written = m_body->Save(out) && written;
    written = m_escortDispatcher.SaveState(out) && written;
    // Without a mesh, zero and identity fill the fields, so the record keeps its layout.
    written = out.WriteVector3(m_mesh != nullptr ? m_mesh->GetWorldPosition() : Vector3::kZero) && written;
    written = WriteQuaternion(out, m_mesh != nullptr ? m_mesh->GetWorldRotation() : Quaternion::kIdentity) &&
              written;
    written = out.WriteVector3(m_pendingTranslation) && written;
    written = WriteQuaternion(out, m_pendingRotation) && written;
    written = out.WriteVector3(m_pendingScale) && written;
    written = out.WriteInt32(m_pendingWord) && written;
    written = out.WriteFloat(m_dyingTime) && written;
    written = out.WriteInt32(m_dyingFlag) && written;
    written = out.WriteString(m_explosionParamsName) && written;
    const ShaderFX* material = GetMaterialEffect();
    written = out.WriteInt32(material != nullptr ? kMaterialEffectSaved : kMaterialEffectNone) && written;
    if (material != nullptr)
        written = material->Save(out) && written;
    written = SaveScriptEffects(out) && written;
    written = m_receiver.Save(out) && written;
    CheckTransform("saved");
    return written;
}

// Null stands for no mesh, no effect under the key, or an effect of another class.
const ShaderFX* BaseCarcass::GetMaterialEffect() const
{
    return m_mesh != nullptr ? dynamic_cast<const ShaderFX*>(m_mesh->FindByKey(kShaderFXKey)) : nullptr;
}

bool BaseCarcass::LoadMaterialEffect(StreamIn& in)
{
    int32_t flag = kMaterialEffectNone;
    if (!in.ReadInt32(flag))
        return false;
    if (flag == kMaterialEffectNone)
        return true;
    // Without a mesh to carry it the effect's record cannot be read back.
    auto effect =
        flag == kMaterialEffectSaved && m_mesh != nullptr ? std::make_unique<ShaderFX>(*m_mesh) : nullptr;
    // A flag other than the two known values also ends here, since what follows it in the stream
    // is then unknown. An effect that fails to load is freed by its pointer.
    if (effect == nullptr || !effect->Load(in))
    {
        LogError("BaseCarcass::LoadState(%s): material effect record cannot be read\n", GetName().c_str());
        return false;
    }
    // Ownership passes to the mesh only after the record was read whole.
    m_mesh->Add(effect.release());
    return true;
}

bool BaseCarcass::LoadState(StreamIn& in)
{
    const bool stateRead = GameObject::LoadState(in) && m_body->Load(in) && m_escortDispatcher.LoadState(in);
    // Done before the failure test, so the dispatcher has its owner even when loading stops here.
    m_escortDispatcher.SetOwner(this);
    if (!stateRead)
        return false;
    Vector3 position;
    Quaternion rotation;
    if (!in.ReadVector3(position) || !ReadQuaternion(in, rotation) || !in.ReadVector3(m_pendingTranslation) ||
        !ReadQuaternion(in, m_pendingRotation) || !in.ReadVector3(m_pendingScale) ||
        !in.ReadInt32(m_pendingWord))
        return false;
    // The mesh must exist before the place is set and before the material effect is read. The
    // answer is not tested: a hull without a mesh name goes on with the empty mesh.
    InitCarcass(GetMeshName().c_str());
    SetPosition(position, true);
    SetOrientation(rotation, true);
    int32_t dyingFlag = 0;
    if (!in.ReadFloat(m_dyingTime) || !in.ReadInt32(dyingFlag) || !in.ReadString(m_explosionParamsName))
        return false;
    if (dyingFlag != 0)
    {
        // A hull saved while burning is destroyed anew.
        m_dyingTime = 0.0f;
        m_dyingFlag = 0;
        Destroy();
    }
    if (!LoadMaterialEffect(in))
        return false;
    if (!LoadScriptEffects(in) || !m_receiver.Load(in))
        return false;
    // Comes after InitCarcass, which may have dropped the old mesh together with its sound.
    CreateWorkSound();
    CheckTransform("loaded");
    return true;
}

bool BaseCarcass::MinimalSaveState(StreamOut& out)
{
    // The live hull itself is restored to full hit points, not just its record.
    SetHitPoints(GetMaxHitPoints());
    const bool written = GameObject::SaveState(out) && m_receiver.Save(out);
    CheckTransform("minimal saved");
    return written;
}

bool BaseCarcass::MinimalLoadState(StreamIn& in)
{
    const bool read = GameObject::LoadState(in) && m_receiver.Load(in);
    SetHitPoints(GetMaxHitPoints());
    // The minimal record holds no pending move, so one left from before must not be applied to the
    // loaded hull.
    ResetPendingMove();
    CheckTransform("minimal loaded");
    return read;
}
