/*
 * Builds a drawable object from a mesh file and keeps it animated, drawn and testable for
 * collisions. The constructor loads the file, whose chunk handlers fill the materials, parts,
 * bounds and reference points, and then turns reference points into flares, trails, glows and
 * nested meshes. Each tick UpdatePass2 advances effects and spin; Render draws opaque parts at
 * once and queues blended ones with the scene. Overlap and sweep tests work on world spheres that
 * are cached and rebuilt when first asked for after a move. Geometry and file content are shared
 * between objects of the same mesh.
 */
#include "engine/MeshObject.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/MemoryFile.h"
#include "core/Tokenizer.h"
#include "core/VFS.h"
#include "effects/EngineFX.h"
#include "effects/FlareLayer.h"
#include "effects/TailFX.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Frustum.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MaterialManager.h"
#include "engine/MaterialResource.h"
#include "engine/MeshCollision.h"
#include "engine/MeshFileChunks.h"
#include "engine/MeshManager.h"
#include "engine/MeshResource.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "engine/TextureStage.h"
#include "engine/TextureStageFactory.h"
#include "engine/render/RenderDevice.h"
#include "game/DebugKeys.h"
#include "game/MainINI.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Marks an outer sphere that no GBND chunk has set yet; the constructor then derives one from the
// parts.
constexpr float kRadiusNotSet = std::numeric_limits<float>::max();
constexpr int64_t kSmallestPartChunk = 28;
constexpr uint32_t kPartsBoxColor = 0xFF9613FF;

// The meshes being built, outermost first: a MODULE point naming any of them would hang a mesh in itself.
std::vector<String>& MeshesInConstruction()
{
    static std::vector<String> names;
    return names;
}

String MeshPath(const char* name)
{
    String path;
    path.Format("DATA\\OBJECT\\%s.imd", name);
    return path;
}

BoundingSphere ToWorld(const BoundingSphere& sphere, const Transform& world)
{
    // Under uneven scale a sphere would become an ellipsoid, so the largest axis is taken to keep
    // everything inside: radius 2 with scale (1, -3, 2) becomes 6.
    BoundingSphere out = sphere;
    if (world.HasScale())
    {
        const Vector3& scale = world.GetScale();
        out.radius *= std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    }
    out.centre = world.TransformPoint(sphere.centre);
    return out;
}

// Keeps the smaller of two distances where -1 stands for none.
bool Nearer(float candidate, float best)
{
    // Strictly less, so of two equal distances the first found stays: 5 beats -1, 3 beats 5,
    // another 3 changes nothing.
    return candidate != -1.0f && (best == -1.0f || candidate < best);
}

// Counts the moments any mesh's world spheres became due for a rebuild.
uint64_t g_worldSpheresStamp = 0;

// The nearest object above the node that is a mesh; null for none.
const SceneObject* NearestMeshAbove(const SceneObject& node)
{
    const SceneObject* above = node.GetParent();
    while (above != nullptr && above->GetKind() != kSceneKindMesh)
        above = above->GetParent();
    return above;
}
} // namespace

DrawItem::DrawItem(MeshObject& owner) : m_owner(&owner) {}

DrawItem::~DrawItem()
{
    m_baseStage.reset();
    SetMesh(nullptr);
    SetMaterial(nullptr);
}

// Takes over a reference the caller already holds, such as the one GetMesh adds, and gives back
// the one for the mesh held before. A pointer that is merely borrowed needs its own AddRef first,
// or the item would release what it never held.
void DrawItem::SetMesh(MeshResource* mesh)
{
    if (m_mesh)
        m_mesh->Release();
    m_mesh = mesh;
}

void DrawItem::SetMaterial(MaterialResource* material)
{
    if (m_material)
        m_material->Release();
    m_material = material;
}

void DrawItem::SetBaseStage(std::unique_ptr<TextureStage> stage)
{
    m_baseStage = std::move(stage);
}

// Holds one override at a time and refuses a second until PopOverride has cleared the first. The
// stage stays the caller's: the item does not delete it, so it has to be popped before it is
// destroyed.
bool DrawItem::PushOverride(TextureStage* stage)
{
    if (m_override != nullptr)
        return false;
    m_override = stage;
    return true;
}

bool DrawItem::PopOverride()
{
    if (m_override == nullptr)
        return false;
    m_override = nullptr;
    return true;
}

// Draws the part with the transform of its owner. The distance must have been set for this frame
// by MeshObject::Render, since it picks between the stage's single pass and its full list of
// passes.
void DrawItem::Draw(float t)
{
    Engine3D* engine = Root::Find<Engine3D>();
    RenderDevice* device = engine ? engine->GetDevice() : nullptr;
    TextureStage* stage = GetStage();
    if (device == nullptr || m_mesh == nullptr || m_mesh->GetGeometry() == nullptr || stage == nullptr)
        return;
    if (m_material)
        device->SetMaterial(m_material->GetRecord());
    // A scaled world matrix also stretches the normals, which would change the lighting unless
    // they are normalized again.
    engine->SetNormalizeNormals(m_owner->GetWorldTransform().HasScale() ? 1 : 0);
    engine->SetBlendMode(stage->GetBlendKind());
    engine->SetWorldMatrix(m_owner->GetInterpolatedMatrix(t));
    // Compared in squares to spare a root: with a far plane of 1000 the single pass starts beyond
    // 500, where the squared distance passes 250000.
    const float halfFar = engine->GetFarPlane() / 2.0f;
    if (m_distanceSq > halfFar * halfFar)
    {
        stage->SetupSinglePass(*device);
        device->Render(m_mesh->GetGeometry());
        return;
    }
    const int32_t passes = stage->PassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        stage->SetupPass(*device, pass);
        device->Render(m_mesh->GetGeometry());
    }
    stage->EndPasses(*device);
}

void DrawItem::ComputeSphere()
{
    m_sphere = BoundingSphere{};
    if (m_mesh == nullptr)
        return;
    // Measured from the mesh's own origin, not from the middle of its vertices: (3, 4, 0) and (1,
    // 0, 0) give radius 5. One root at the end is enough, as squares keep the order.
    float farthestSq = 0.0f;
    for (const Vector3& position : m_mesh->GetPositions())
        farthestSq = std::max(farthestSq, position.LengthSq());
    m_sphere.radius = std::sqrt(farthestSq);
}

// Loads the named mesh or, when that fails, falls back to the empty mesh. Bounds come from the
// file or else from the parts, and only a mesh that loaded under its own name gets its reference
// points processed. A failure is logged and not thrown, so the caller has to ask IsLoaded.
MeshObject::MeshObject(const char* name) : LayerItem(LAYER_OBJECTS), m_meshName(name)
{
    SetKind(kSceneKindMesh);
    SetVisible(1);
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_ALLMESHOBJECTS, *this);
    GetBounds().outer.radius = kRadiusNotSet;

    // Must be in place before ProcessRefPoints, where OnRF_Module looks for loops. The matching
    // pop stands at the end, so every path through the constructor has to reach it.
    MeshesInConstruction().push_back(m_meshName);
    if (LoadMesh())
    {
        if (GetBounds().outer.radius == kRadiusNotSet)
        {
            BoundingSphere merged;
            for (const auto& part : m_parts)
            {
                part->ComputeSphere();
                merged.Enclose(part->GetSphere());
            }
            GetBounds().outer = merged;
        }
        ProcessRefPoints();
    }
    else
    {
        LogError("Mesh file not loaded: \"%s\"\n", name);
        m_meshName = kEmptyMesh;
        SetDebugFlags(GetDebugFlags() | kDebugOuterSphere);
        m_parts.clear();
        m_materials.DeleteAll();
        m_refPoints.DeleteAll();
        if (LoadMesh() && GetBounds().outer.radius == kRadiusNotSet)
        {
            for (const auto& part : m_parts)
            {
                part->ComputeSphere();
                GetBounds().outer.Enclose(part->GetSphere());
            }
        }
        // The fallback does not count as loaded, even when the empty mesh was read; OnRF_Module
        // gives up such a child.
        m_loaded = 0;
    }
    // The marker must not survive, since so large a radius would pass nearly any reach test.
    if (GetBounds().outer.radius == kRadiusNotSet)
        GetBounds().outer.radius = 0.0f;
    MeshesInConstruction().pop_back();
}

MeshObject::~MeshObject()
{
    // The material effects take their stages off the parts while the parts are still there.
    DeleteEffects();
    FlareLayer* flares = g_RootScene ? g_RootScene->GetFlareLayer() : nullptr;
    // The flares were added for this object, so they have to leave the layer while it still
    // exists.
    if (m_hasFlares && flares)
        flares->RemoveFlares(*this);
    m_materials.DeleteAll();
    m_parts.clear();
    m_refPoints.DeleteAll();
}

bool MeshObject::MeshFileExists(const char* name)
{
    // A mesh that an object holds is known to exist without asking the file system.
    MeshManager* meshes = Root::Find<MeshManager>();
    if (meshes != nullptr && meshes->FindFile(MeshPath(name)) != nullptr)
        return true;
    VFS* vfs = Root::Find<VFS>();
    return vfs != nullptr && vfs->Exists(MeshPath(name).c_str());
}

// Takes the file content from an object that already holds it, or else from disk, and parses it
// through the chunk handlers. The object keeps the content in m_file, and that is what lets the
// manager offer it to later objects. The constructor may call this a second time for the empty
// mesh, so the materials and the part counter are reset here.
bool MeshObject::LoadMesh()
{
    m_loaded = 0;
    MeshManager* meshes = Root::Find<MeshManager>();
    const String path = MeshPath(m_meshName.c_str());
    // A mesh another object holds is parsed from its content; only the first object reads the file.
    if (!MeshFileExists(m_meshName.c_str()))
        return false;
    m_file = meshes != nullptr ? meshes->FindFile(path) : nullptr;
    m_materials.DeleteAll();
    m_partCounter = 0;
    if (m_file == nullptr)
    {
        MemoryFile disk;
        if (!disk.Open(path.c_str(), kFileRead))
            return false;
        auto content = std::make_shared<std::vector<char>>(static_cast<size_t>(disk.Size()));
        if (!content->empty() && !disk.Read(content->data(), disk.Size(), nullptr))
            return false;
        m_file = std::move(content);
        if (meshes != nullptr)
            meshes->KeepFile(path, m_file);
    }
    MemoryFile file;
    // Read in place, never written: the shared content stays as the file held it.
    if (!file.OpenBuffer(const_cast<char*>(m_file->data()), static_cast<int32_t>(m_file->size()),
                         kFileRead | kFileInPlace))
        return false;
    m_loaded = Open(file) ? 1 : 0;
    return m_loaded != 0;
}

bool MeshObject::OnGNFO(File& body)
{
    MeshInfoChunk info;
    if (!info.Read(body))
        return false;
    // Every part needs a GVTX chunk of at least its header in the rest of the body.
    if (info.partCount * kSmallestPartChunk > MeshBytesLeft(body))
        return false;
    // The whole table is made up front with empty items; each GVTX chunk later fills the next one
    // in file order.
    m_parts.clear();
    for (int32_t i = 0; i < info.partCount; ++i)
        m_parts.push_back(std::make_unique<DrawItem>(*this));
    return true;
}

bool MeshObject::OnGMAT(File& body)
{
    const MainINI* ini = Root::Find<MainINI>();
    auto material = std::make_unique<MeshMaterial>();
    const bool read = material->Read(body, ini != nullptr && ini->m_normalizeMaterials != 0);
    // Appended even after a failed read, so the list owns it and later materials keep the index
    // their chunk order gives them.
    m_materials.Append(material.release());
    return read;
}

// Fills the next part. Its geometry is looked up by a name made of the mesh and the part number,
// such as SHIP_#2 for the third part; the first object to ask reads it from the chunk, and later
// ones stop after the header and share it.
bool MeshObject::OnGVTX(File& body)
{
    const int32_t part = m_partCounter++;
    MeshPartChunk chunk;
    if (!chunk.ReadHeader(body))
        return false;
    // A part beyond the part table or naming a material that was not read is refused.
    if (part >= GetPartCount() || chunk.materialIndex < 0 || chunk.materialIndex >= m_materials.GetCount())
        return false;
    MeshManager* meshes = Root::Find<MeshManager>();
    MaterialManager* materials = Root::Find<MaterialManager>();
    if (meshes == nullptr || materials == nullptr)
        return false;

    String name;
    name.Format("%s_#%i", m_meshName.c_str(), part);
    bool created = false;
    MeshResource* mesh = meshes->GetMesh(name, chunk.vertexCount, 3 * chunk.triangleCount, 1, created);
    if (mesh == nullptr)
        return false;
    if (created)
    {
        const MainINI* ini = Root::Find<MainINI>();
        if (ini && ini->m_traceLoadMesh)
            LogDebug("(STAT):\tLoading MESH: %s\n", name.c_str());
        if (!chunk.ReadGeometry(body) || !mesh->Fill(chunk))
        {
            // A half-filled mesh must not be shared with the next object of this mesh.
            mesh->Release();
            mesh->SetDeleteFlag(1);
            return false;
        }
    }
    DrawItem& item = *m_parts[static_cast<size_t>(part)];
    item.SetMesh(mesh);
    const MeshMaterial& material = *m_materials.GetItem(chunk.materialIndex);
    item.SetMaterial(materials->GetMaterial(material.GetRecord()));
    if (g_TextureStageFactory)
        item.SetBaseStage(g_TextureStageFactory->CreateStage(material));
    return true;
}

bool MeshObject::OnGREF(File& body)
{
    int32_t count = 0;
    // An entry is at least its name's length, 16 floats, a scale and a value.
    constexpr int64_t kSmallestEntry = 4 + 64 + 12 + 4;
    if (!ReadMeshInt32(body, count) || count < 0 || count * kSmallestEntry > MeshBytesLeft(body))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto point = std::make_unique<RefPoint>();
        if (!point->Read(body))
            return false;
        const bool handledByType = point->IsType(RefPoint::kFlare) || point->IsType(RefPoint::kFire) ||
                                   point->IsType(RefPoint::kModule) ||
                                   point->IsType(RefPoint::kTractorBeam) ||
                                   point->IsType(RefPoint::kTurret) || point->IsType(RefPoint::kGunPoint);
        // The text as written is looked up among the upper-cased full names, so only a point
        // written in upper case without parameters can be found a duplicate.
        if (!handledByType && FindRefPoint(point->GetText().c_str()) != nullptr)
        {
            LogWarn("MeshObject::OnRefpoint: Found dublicate RefPoint name %s, replaces with '%s'\n",
                    point->GetText().c_str(), kEmptyMesh);
            String empty = kEmptyMesh;
            point->SetName(empty.ToUpper());
        }
        m_refPoints.Append(point.release());
    }
    return true;
}

bool MeshObject::OnGBND(File& body)
{
    SphereSet spheres;
    const bool read = ReadMeshBounds(body, spheres);
    GetBounds() = spheres;
    m_boundsFromFile = 1;
    m_worldSpheresValid = 0;
    ++g_worldSpheresStamp;
    return read;
}

bool MeshObject::OnGELP(File& body)
{
    MeshEllipsoidChunk ellipsoid;
    ellipsoid.Read(body);
    m_ellipsoidCentre = ellipsoid.centre;
    m_ellipsoidRadii = ellipsoid.radii;
    m_hasEllipsoid = 1;
    return true;
}

// Turns flare, module and fire points into flares, child meshes, and trails with glows; known
// types without a branch here count as handled. A failing point is logged and makes the result
// false, but the remaining points are still processed.
bool MeshObject::ProcessRefPoints()
{
    bool result = true;
    for (int32_t i = 0; i < m_refPoints.GetCount(); ++i)
    {
        RefPoint& point = *m_refPoints.GetItem(i);
        bool handled = true;
        if (point.IsType(RefPoint::kFlare))
            handled = OnRF_Flare(point);
        else if (point.IsType(RefPoint::kModule))
            handled = OnRF_Module(point);
        else if (point.IsType(RefPoint::kFire))
            handled = OnRF_Fire(point);
        else if (point.IsType(RefPoint::kUnknown))
        {
            LogWarn("MeshObject::ProcessRefPoints: RefPoint(%s) in mesh(%s) is unknown type\n",
                    point.GetFullName().c_str(), m_meshName.c_str());
            result = false;
            continue;
        }
        if (!handled)
        {
            LogError("MeshObject::ProcessRefPoints: while processing RefPoint(%s) in mesh(%s)\n",
                     point.GetFullName().c_str(), m_meshName.c_str());
            result = false;
        }
    }
    // Collected after the loop, because the handlers above attach the glows and trails looked for
    // here.
    m_glows.clear();
    m_trails.clear();
    IndexedList<SceneObject> found;
    CollectByKind(kSceneKindGlow, found);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        if (auto* glow = dynamic_cast<EngineFX*>(found.GetItem(i)))
            m_glows.push_back(glow);
    found.Clear();
    CollectByKind(kSceneKindTrail, found);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        if (auto* trail = dynamic_cast<TailFX*>(found.GetItem(i)))
        {
            // Brings each trail in line with m_trailsRunning being 0; SetTrailsRunning relies on
            // that flag to skip needless work.
            trail->Stop(true);
            m_trails.push_back(trail);
        }
    m_trailsRunning = 0;
    m_enginePower = 0.0f;
    return result;
}

bool MeshObject::OnRF_Flare(RefPoint& point)
{
    // Without a scene there is nothing for the flare to glow in.
    FlareLayer* flares = g_RootScene ? g_RootScene->GetFlareLayer() : nullptr;
    if (flares == nullptr)
        return true;
    m_hasFlares = 1;
    return flares->AddFlare(point, *this);
}

bool MeshObject::OnRF_Fire(RefPoint& point)
{
    static const Tokenizer tokenizer = []
    {
        Tokenizer t;
        t << TokenSet::Separators << " "
          << "\t";
        return t;
    }();
    DynamicArray<Token> tokens;
    if (!tokenizer.Tokenize(point.GetName(), tokens, 0, true) || tokens.GetSize() == 0)
        return false;
    for (int i = 0; i < tokens.GetSize(); ++i)
        tokens[i].m_text.ToUpper();

    // The trail: a ".TL" description by name, else a long trail of fine segments with that texture;
    // the point gives colour, width and life either way.
    const String& trailName = tokens[0].m_text;
    const int32_t dot = trailName.FindLastChar('.');
    const String extension = dot < 0 ? String() : trailName.Mid(dot + 1, trailName.GetLength() - dot - 1);
    TailParams trailParams;
    if (extension == String("TL"))
        trailParams.Init(trailName.c_str());
    else
    {
        trailParams.textureName = trailName;
        trailParams.maxSegmentsCount = 300;
        trailParams.segmentLength = 0.2f;
    }
    const Vector3& scale = point.GetScale();
    // Set after Init so that the point's values replace those of the description. A scale of (0.5,
    // 0.8, 1.5) gives width 0.5 and life 3; the glow below gets depth 0.75.
    trailParams.segmentColor = point.GetColor();
    trailParams.segmentWidth = std::min(scale.x, scale.y);
    trailParams.segmentLiveTime = scale.z * 2.0f;
    const Transform placement = point.GetTransform();
    auto* trail = new TailFX();
    AttachChild(trail, 1);
    trail->SetPosition(placement.position);
    trail->Init(trailParams, false);

    // The glow, turned as the point is; a missing description leaves the defaults.
    const char* glowName = tokens.GetSize() > 1 ? tokens[1].m_text.c_str() : "not_specified.efx";
    auto* glow = new EngineFX();
    glow->SetPosition(placement.position);
    glow->SetRotation(point.GetRotation());
    EngineFXProperties glowProperties;
    glowProperties.Init(glowName);
    glow->Init(glowProperties, Vector3(scale.x, scale.y, scale.z / 2.0f));
    AttachChild(glow, 1);
    return true;
}

// Builds another mesh as a child at the point, optionally spinning. For "turret ROTATE 0 90 0" the
// text after ROTATE is read as degrees, giving a speed of 1.57 radians about y, and the name is
// cut to TURRET. Building the child runs its constructor, which may come back here for its own
// module points, so loops are refused before that.
bool MeshObject::OnRF_Module(RefPoint& point)
{
    String name = point.GetName();
    name.ToUpper();
    Vector3 spin;
    const int32_t rotate = name.Find("ROTATE");
    const bool spins = rotate >= 0;
    if (spins)
    {
        const String speeds = name.Mid(rotate + 6, name.GetLength());
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        std::sscanf(speeds.c_str(), "%f %f %f", &x, &y, &z);
        spin = Vector3{x, y, z} * kDegreesToRadians;
        name = name.Left(rotate);
        name.TrimChar(' ');
    }
    // Mesh files are found whatever the case of their names, so the chain is compared the same way.
    const auto& building = MeshesInConstruction();
    const bool inChain = std::any_of(building.begin(), building.end(),
                                     [&name](const String& built)
                                     {
                                         String upper = built;
                                         return upper.ToUpper() == name;
                                     });
    // The depth limit also ends long chains in which no name repeats.
    const bool loop =
        name == m_meshName || inChain || static_cast<int32_t>(building.size()) >= kMaxModuleDepth;
    if (loop)
    {
        LogError("MeshObject::OnRF_Module: in mesh(%s) LOOP REFERENCES!\n", m_meshName.c_str());
        return false;
    }
    String path;
    path.Format("DATA\\OBJECT\\%s.IMD", name.c_str());
    if (!MeshFileExists(name.c_str()))
    {
        LogError("MeshObject::OnRF_Module: while process RefPoint(%s), not found file(%s)\n",
                 point.GetFullName().c_str(), path.c_str());
        // A missing file still gets a child, made from the empty mesh; a file that exists but does
        // not load is dropped below.
        name = kEmptyMesh;
    }
    auto child = std::make_unique<MeshObject>(name.c_str());
    if (!child->IsLoaded())
        return false;
    if (spins)
        child->StartSpin(spin.x, spin.y, spin.z);
    return AttachAtRefPoint(child.release(), point);
}

RefPoint* MeshObject::FindRefPoint(const char* fullName) const
{
    for (int32_t i = 0; i < m_refPoints.GetCount(); ++i)
    {
        RefPoint* point = m_refPoints.GetItem(i);
        if (point->GetFullName() == fullName)
            return point;
    }
    return nullptr;
}

RefPoint* MeshObject::FindRefPointByType(RefPoint::Type type) const
{
    for (int32_t i = 0; i < m_refPoints.GetCount(); ++i)
    {
        if (m_refPoints.GetItem(i)->IsType(type))
            return m_refPoints.GetItem(i);
    }
    return nullptr;
}

bool MeshObject::AttachAtRefPoint(MeshObject* child, const RefPoint& point)
{
    child->SetLocalTransform(point.GetTransform());
    AttachChild(child, kInheritAll);
    child->SnapTransform();
    child->m_attachmentName = point.GetFullName();
    return true;
}

// Shows or hides this mesh, the meshes below it and its engine effects. Trails depend on engine
// power as well: showing a mesh at power 0.1 leaves them off, while hiding it stops them with
// force.
void MeshObject::SetVisible(bool visible)
{
    m_visible = visible ? 1 : 0;
    AnyChildMesh(
        [this](MeshObject& child)
        {
            child.m_visible = m_visible;
            return false;
        });
    for (EngineFX* glow : m_glows)
        glow->SetShown(visible);
    if (visible)
        SetTrailsRunning(m_enginePower > 0.2f, false);
    else
        SetTrailsRunning(false, true);
}

void MeshObject::SetEnginePower(float power)
{
    // Remembered even while hidden, so SetVisible can decide about the trails when the mesh is
    // shown again.
    m_enginePower = power;
    for (EngineFX* glow : m_glows)
        glow->SetPower(power, false);
    SetTrailsRunning(m_visible && power > 0.2f, false);
}

bool MeshObject::ChangeEngineFX(const char* name)
{
    EngineFXProperties properties;
    if (!properties.Init(name))
        return false;
    bool changed = true;
    // The call stands first in the condition, so a glow that fails does not keep the later ones
    // from being changed.
    for (EngineFX* glow : m_glows)
        changed = glow->ChangeProperties(properties, false) && changed;
    return changed;
}

void MeshObject::RestoreEngineFX()
{
    for (EngineFX* glow : m_glows)
        glow->RestoreProperties();
}

// Passes a change on to the trails; a repeat of the current state does nothing, so SetEnginePower
// can be called often without restarting them. With force the call goes through regardless, so
// trails already stopped gently are stopped again with force.
void MeshObject::SetTrailsRunning(bool run, bool force)
{
    if (!force && run == (m_trailsRunning != 0))
        return;
    m_trailsRunning = run ? 1 : 0;
    for (TailFX* trail : m_trails)
    {
        if (run)
            trail->Start();
        else
            trail->Stop(force);
    }
}

int32_t MeshObject::SetTrailColor(uint32_t color)
{
    for (TailFX* trail : m_trails)
        trail->SetColor(color);
    return static_cast<int32_t>(m_trails.size());
}

void MeshObject::StartSpin(float x, float y, float z)
{
    m_spinSpeed = {x, y, z};
    m_spinning = 1;
}

bool MeshObject::StopSpin()
{
    const bool was = m_spinning != 0;
    m_spinning = 0;
    return was;
}

void MeshObject::UpdatePass2(float step)
{
    ShaderFXList::Update(step);
    if (!m_spinning)
        return;
    Quaternion rotation = GetLocalTransform().rotation;
    // Turns are applied about z, then y, then x; the order matters, since rotations about
    // different axes do not commute.
    const Vector3 axes[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const float speeds[3] = {m_spinSpeed.z, m_spinSpeed.y, m_spinSpeed.x};
    for (int i = 0; i < 3; ++i)
    {
        if (speeds[i] == 0.0f)
            continue;
        // A quaternion is built from half the angle: step 0.5 at speed 3.14 turns by 1.57, so half
        // is 0.785 and its sine and cosine are both about 0.707, a quarter turn.
        const float half = step * speeds[i] / 2.0f;
        const Vector3 axis = axes[i] * std::sin(half);
        rotation = rotation * Quaternion(axis.x, axis.y, axis.z, std::cos(half));
    }
    SetRotation(rotation);
}

// Gives each part its squared distance to the camera, then draws or queues it. Parts that need
// neither blending nor sorting are drawn at once; the others go to the scene's near or far list,
// chosen by whether the object is in LAYER_FAROBJECTS.
void MeshObject::Render(float t)
{
    if (g_DebugSwitches[kDebugHideMeshes] || GetKind() != kSceneKindMesh || !GetVisible() || !m_visible)
        return;
    const Matrix4& matrix = GetInterpolatedMatrix(t);
    RenderDebugShapes(t);
    if (m_showRefPoints)
        RenderRefPoints(matrix);
    const Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    // Stays 0 without a camera, which makes the parts use their full passes.
    float distanceSq = 0.0f;
    if (camera)
    {
        const Matrix4& eye = camera->GetInterpolatedMatrix(t);
        distanceSq =
            (Vector3{eye.m[12], eye.m[13], eye.m[14]} - Vector3{matrix.m[12], matrix.m[13], matrix.m[14]})
                .LengthSq();
    }
    LayerManager* layers = Root::GetLayerManager();
    const Layer* far = layers ? layers->GetLayer(LAYER_FAROBJECTS) : nullptr;
    const bool isFar = far != nullptr && IsInLayer(*far);
    for (const auto& part : m_parts)
    {
        part->SetDistanceSq(distanceSq);
        const TextureStage* stage = part->GetStage();
        if (stage == nullptr)
            continue;
        // Without a scene there is no list to wait in, so blended parts are drawn at once too.
        if ((stage->GetBlendKind() == 0 && !stage->NeedsSorting()) || g_RootScene == nullptr)
            part->Draw(t);
        else if (isFar)
            g_RootScene->AddFarTransparent(*part);
        else
            g_RootScene->AddNearTransparent(*part);
    }
}

void MeshObject::Render(int32_t debugFlags, const Matrix4& matrix)
{
    Engine3D* engine = Root::Find<Engine3D>();
    if ((debugFlags & kDebugBox) && engine && !m_parts.empty())
    {
        // The box holding every part's box.
        Vector3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
        // Starting inside out lets the first mesh set both corners; if no part has a mesh, low.x
        // stays above high.x and nothing is drawn.
        Vector3 high = low * -1.0f;
        for (const auto& part : m_parts)
        {
            const MeshResource* mesh = part->GetMesh();
            if (mesh == nullptr)
                continue;
            const Vector3 partLow = mesh->GetBoxCentre() - mesh->GetBoxHalfExtents();
            const Vector3 partHigh = mesh->GetBoxCentre() + mesh->GetBoxHalfExtents();
            low = {std::min(low.x, partLow.x), std::min(low.y, partLow.y), std::min(low.z, partLow.z)};
            high = {std::max(high.x, partHigh.x), std::max(high.y, partHigh.y), std::max(high.z, partHigh.z)};
        }
        if (low.x <= high.x)
            engine->DrawBox(low, high, matrix, kPartsBoxColor);
        debugFlags &= ~kDebugBox;
    }
    SceneObject::Render(debugFlags, matrix);
}

void MeshObject::RenderRefPoints(const Matrix4& matrix) const
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    for (int32_t i = 0; i < m_refPoints.GetCount(); ++i)
    {
        const RefPoint& point = *m_refPoints.GetItem(i);
        // Half the point's width and height; its depth follows its width.
        const Vector3 half{point.GetScale().x / 2.0f, point.GetScale().y / 2.0f, point.GetScale().x / 2.0f};
        Matrix4 placed = point.GetMatrix();
        // The point's own placement comes first, then the object's; the other order would misplace
        // the box once the object is turned.
        placed *= matrix;
        engine->DrawBox(half * -1.0f, half, placed, point.GetColor());
    }
}

void MeshObject::OnTransformChanged(int32_t)
{
    m_worldSpheresValid = 0;
    ++g_worldSpheresStamp;
    // Attaching a node tells every object of its subtree, never the objects above it: a mesh that
    // finds itself under another mesh than before drops the lists of the meshes now above it.
    const SceneObject* above = NearestMeshAbove(*this);
    if (above == m_meshAbove)
        return;
    m_meshAbove = above;
    // Goes all the way up, because the list of each mesh above takes in meshes nested deeper than
    // its direct children.
    for (SceneObject* node = GetParent(); node != nullptr; node = node->GetParent())
    {
        if (auto* mesh = node->GetKind() == kSceneKindMesh ? dynamic_cast<MeshObject*>(node) : nullptr)
            mesh->m_childMeshesValid = false;
    }
}

void MeshObject::OnDescendantDetached(SceneObject& root)
{
    DetachFromEffects(root);
    // The kept list may hold meshes of the leaving subtree; unless it is dropped, later tests
    // would still reach meshes that are no longer under this one.
    m_childMeshesValid = false;
}

const std::vector<MeshObject*>& MeshObject::GetChildMeshes()
{
    if (!m_childMeshesValid)
    {
        m_childMeshes.clear();
        AnyChildMesh(
            [this](MeshObject& child)
            {
                m_childMeshes.push_back(&child);
                return false;
            });
        m_childMeshesValid = true;
    }
    return m_childMeshes;
}

// Shared by all meshes: if two calls return the same number, no mesh has marked its world spheres
// stale in between.
uint64_t MeshObject::GetWorldSpheresStamp()
{
    return g_worldSpheresStamp;
}

const SphereSet& MeshObject::GetWorldSpheres()
{
    if (!m_worldSpheresValid)
    {
        const Transform& world = GetWorldTransform();
        m_worldSpheres.outer = ToWorld(GetBounds().outer, world);
        m_worldSpheres.subSpheres.clear();
        for (const BoundingSphere& sphere : GetBounds().subSpheres)
            m_worldSpheres.subSpheres.push_back(ToWorld(sphere, world));
        m_worldSpheresValid = 1;
    }
    return m_worldSpheres;
}

BoundingSphere MeshObject::ReachSphere(bool children)
{
    return children ? GetBoundingSphere(kSceneKindMesh) : GetWorldSpheres().outer;
}

// Returns the distance to the nearest sub-sphere on the ray, or -1. The reach sphere is tried
// first, so a clear miss costs one test. Only sub-spheres count as hits, so a mesh without them is
// not reported.
float MeshObject::IntersectRay(const Vector3& origin, const Vector3& direction, bool children,
                               MeshObject** hit, float radiusFactor)
{
    if (hit)
        *hit = nullptr;
    if (ReachSphere(children).RayDistance(origin, direction) == -1.0f)
        return -1.0f;
    float best = -1.0f;
    const auto test = [&](MeshObject& mesh)
    {
        // Copied, since the factor below must not change the cached sphere.
        for (BoundingSphere sphere : mesh.GetWorldSpheres().subSpheres)
        {
            sphere.radius *= radiusFactor;
            const float distance = sphere.RayDistance(origin, direction);
            if (Nearer(distance, best))
            {
                best = distance;
                if (hit)
                    *hit = &mesh;
            }
        }
    };
    test(*this);
    if (children)
    {
        AnyKeptChildMesh(
            [&test](MeshObject& child)
            {
                test(child);
                return false;
            });
    }
    return best;
}

// Asks the geometry of each part instead of the spheres, with the ray taken into this mesh's space
// once for all parts. Children are given the world ray, since each has a transform of its own.
float MeshObject::IntersectRayExact(const Vector3& origin, const Vector3& direction, bool children)
{
    const Transform& world = GetWorldTransform();
    const Vector3 localOrigin = world.InverseTransformPoint(origin);
    const Vector3 localDirection = world.InverseTransformDirection(direction);
    float best = -1.0f;
    for (const auto& part : m_parts)
    {
        if (part->GetMesh() == nullptr)
            continue;
        const float distance = part->GetMesh()->IntersectRay(localOrigin, localDirection);
        if (Nearer(distance, best))
            best = distance;
    }
    if (children)
    {
        AnyKeptChildMesh(
            [&](MeshObject& child)
            {
                // False, because the walk already reaches nested meshes and they would be tested
                // twice.
                const float distance = child.IntersectRayExact(origin, direction, false);
                if (Nearer(distance, best))
                    best = distance;
                return false;
            });
    }
    return best;
}

// Settles for the first overlap found, trying this mesh before its children; hit and both indices
// then describe that pair, which need not be the deepest one.
bool MeshObject::SpheresOverlap(const SphereSet& spheres, bool children, int32_t& indexA, int32_t& indexB,
                                MeshObject** hit)
{
    if (SphereSetsIntersect(spheres, GetWorldSpheres(), indexA, indexB))
    {
        if (hit)
            *hit = this;
        return true;
    }
    return children && AnyKeptChildMesh([&](MeshObject& child)
                                    { return child.SpheresOverlap(spheres, false, indexA, indexB, hit); });
}

// Compares this mesh, and its children if asked, with the other mesh and its children. The flag
// covers only this side; the other's children are included either way.
bool MeshObject::Overlaps(MeshObject& other, bool children)
{
    if (!SpheresIntersect(ReachSphere(true), other.ReachSphere(true)))
        return false;
    int32_t a = 0;
    int32_t b = 0;
    if (other.SpheresOverlap(GetWorldSpheres(), true, a, b, nullptr))
        return true;
    return children &&
           AnyKeptChildMesh([&](MeshObject& child)
                        { return other.SpheresOverlap(child.GetWorldSpheres(), true, a, b, nullptr); });
}

bool MeshObject::SphereOverlaps(const BoundingSphere& sphere, bool children)
{
    if (!SpheresIntersect(sphere, ReachSphere(children)))
        return false;
    // One sub-sphere has to touch; meeting the outer sphere alone is not enough.
    for (const BoundingSphere& own : GetWorldSpheres().subSpheres)
    {
        if (SpheresIntersect(sphere, own))
            return true;
    }
    return children &&
           AnyKeptChildMesh([&sphere](MeshObject& child) { return child.SphereOverlaps(sphere, false); });
}

// Moves a set of spheres along the motion and returns the smallest distance to a contact, or -1.
// The outputs hit and contact are written only together with a new nearest distance, so after a
// miss they hold what the caller put in.
float MeshObject::SweepTest(const SphereSet& moving, const Vector3& motion, bool children, MeshObject** hit,
                            Vector3& contact)
{
    if (!SphereSweepHits(moving.outer, motion, ReachSphere(children), true))
        return -1.0f;
    float best = -1.0f;
    const auto test = [&](MeshObject& mesh)
    {
        for (const BoundingSphere& mover : moving.subSpheres)
        {
            for (const BoundingSphere& target : mesh.GetWorldSpheres().subSpheres)
            {
                Vector3 point;
                const float distance = SphereSweepDistance(mover, motion, target, point);
                if (Nearer(distance, best))
                {
                    best = distance;
                    contact = point;
                    if (hit)
                        *hit = &mesh;
                    // Nothing can be nearer than 0, so true ends both loops and tells the walk
                    // over the children to stop.
                    if (distance == 0.0f)
                        return true;
                }
            }
        }
        return false;
    };
    if (!test(*this) && children)
        AnyKeptChildMesh(test);
    return best;
}

// Does for a single sphere what SweepTest does for a set, but only distances below bound count.
// With bound 10 and an own contact at 6 the children are asked with limit 6: one at 8 returns -1
// and leaves hit and contact alone, one at 4 replaces them.
float MeshObject::SweepDistance(const BoundingSphere& moving, const Vector3& motion, bool children,
                                MeshObject** hit, Vector3& contact, float bound)
{
    Vector3 point;
    // A sphere that starts inside the object's reach has no first touch: -1 as for a miss.
    const float reach = SphereSweepDistance(moving, motion, ReachSphere(children), point);
    if (reach == -1.0f || reach >= bound)
        return -1.0f;
    float best = -1.0f;
    for (const BoundingSphere& target : GetWorldSpheres().subSpheres)
    {
        const float distance = SphereSweepDistance(moving, motion, target, point);
        if (Nearer(distance, best) && distance < bound)
        {
            best = distance;
            contact = point;
            if (hit)
                *hit = this;
        }
    }
    if (children)
    {
        AnyKeptChildMesh(
            [&](MeshObject& child)
            {
                const float limit = best == -1.0f ? bound : best;
                const float distance = child.SweepDistance(moving, motion, false, hit, contact, limit);
                if (Nearer(distance, best))
                    best = distance;
                return false;
            });
    }
    return best;
}

// Tells whether the mesh and its children are in view: with all set each of them must pass,
// otherwise one is enough. This mesh's outer sphere decides first, and when it fails the children
// are not asked.
bool MeshObject::IsInFrustum(const Frustum& frustum, bool all)
{
    const SphereSet& spheres = GetWorldSpheres();
    if (!frustum.ContainsSphereRecord(spheres.outer, all))
        return false;
    const bool setPasses = frustum.ContainsSphereSet(spheres, all);
    // That all children pass is put as no child failing, which fits a walk that looks for any
    // match.
    if (all)
        return setPasses &&
               !AnyKeptChildMesh([&frustum](MeshObject& child) { return !child.IsInFrustum(frustum, true); });
    return setPasses ||
           AnyKeptChildMesh([&frustum](MeshObject& child) { return child.IsInFrustum(frustum, false); });
}
