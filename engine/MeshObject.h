#pragma once
// The scene object that shows one ".imd" mesh. It reads its own file, keeps one
// draw item per mesh part with the shared geometry and material, holds the
// mesh's reference points (where modules, flares, engines, guns, turrets,
// hangars and portals sit), hangs child meshes at its MODULE points, and answers
// the collision and picking queries of the game on its spheres and triangles.

#include "core/IndexedList.h"
#include "core/String.h"
#include "engine/IMDFileReader.h"
#include "engine/LayerItem.h"
#include "engine/MeshEffect.h"
#include "engine/MeshMaterial.h"
#include "engine/RefPoint.h"
#include "engine/SceneObject.h"
#include "engine/SceneObjectKind.h"

#include <cstdint>
#include <memory>
#include <vector>

class EngineFX;
class Frustum;
class MaterialResource;
class TailFX;
class TextureStage;
class MeshObject;
class MeshResource;

// One mesh part: its shared geometry and material, held with one reference each, and its sphere.
class DrawItem
{
public:
    // An empty part of the owner: no mesh, material or stage yet.
    explicit DrawItem(MeshObject& owner);
    DrawItem(const DrawItem&) = delete;
    DrawItem& operator=(const DrawItem&) = delete;
    // Releases the mesh and the material.
    virtual ~DrawItem();

    // Holds the mesh (already referenced by the caller), releasing the one before.
    void SetMesh(MeshResource* mesh);
    // Holds the material (already referenced by the caller), releasing the one before.
    void SetMaterial(MaterialResource* material);
    // The sphere about the origin through the vertex farthest from it.
    void ComputeSphere();
    // Replaces (and deletes) the part's own stage; a pushed override stays current.
    void SetBaseStage(std::unique_ptr<TextureStage> stage);
    // Draws the part with the stage, which its caller keeps owning, instead of its own; false while
    // another override is pushed.
    bool PushOverride(TextureStage* stage);
    // Draws the part with its own stage again; the override is not deleted. False when none is pushed.
    bool PopOverride();
    // The pushed override; null when none is.
    TextureStage* GetOverride() const { return m_override; }
    // Draws the part at the tick fraction t with its owner's matrix, material and stage.
    void Draw(float t);
    // Before each draw: the squared distance between the camera and the owner.
    void SetDistanceSq(float distanceSq) { m_distanceSq = distanceSq; }
    float GetDistanceSq() const { return m_distanceSq; }
    // The current stage (the override while one is pushed); null before one is set.
    TextureStage* GetStage() const { return m_override != nullptr ? m_override : m_baseStage.get(); }

    // The part's geometry and material (null before they are set), its sphere and its object.
    MeshResource* GetMesh() const { return m_mesh; }
    MaterialResource* GetMaterial() const { return m_material; }
    const BoundingSphere& GetSphere() const { return m_sphere; }
    MeshObject& GetOwner() const { return *m_owner; }

private:
    MaterialResource* m_material = nullptr;
    MeshResource* m_mesh = nullptr;
    BoundingSphere m_sphere;
    MeshObject* m_owner;
    std::unique_ptr<TextureStage> m_baseStage;
    TextureStage* m_override = nullptr;
    float m_distanceSq = 0.0f;
};

// The mesh's timed material effects are the ShaderFXList it derives from.
class MeshObject : public SceneObject, public IMDFileReader, public LayerItem, public ShaderFXList
{
public:
    // The mesh objects show in place of a mesh that cannot be read.
    static constexpr const char* kEmptyMesh = "empty_mesh";
    // How deep meshes may hang in meshes through MODULE points.
    static constexpr int32_t kMaxModuleDepth = 16;

    // Reads the mesh "DATA\OBJECT\<name>.imd" with its reference points and child meshes; a mesh that
    // cannot be read is logged and "empty_mesh" shown instead (IsLoaded false).
    explicit MeshObject(const char* name);
    // Deletes the material effects first, while the parts they put their stages on still exist,
    // then takes the object's glow flares out of the scene's flare layer.
    ~MeshObject() override;

    // The world spheres are rebuilt at their next use; an object attached under another mesh makes
    // the meshes above it list their child meshes anew.
    void OnTransformChanged(int32_t flags) override;
    // The mesh's material effects let go of the subtree that leaves it, and its child meshes are
    // listed anew.
    void OnDescendantDetached(SceneObject& root) override;
    using SceneObject::Render;
    // Draws the debug shapes and reference points asked for, then the opaque parts, and hands the
    // transparent ones to the scene's sorted lists.
    void Render(float t) override;
    // With the box flag, the parts' bounding box instead of the sphere's box; then the scene object's shapes.
    void Render(int32_t debugFlags, const Matrix4& matrix) override;
    // Whether the reference points are drawn as boxes in their colours.
    void SetShowRefPoints(bool show) { m_showRefPoints = show ? 1 : 0; }

    // Whether "DATA\OBJECT\<name>.imd" exists.
    static bool MeshFileExists(const char* name);
    // Reads the mesh file; true when it was read completely.
    bool LoadMesh();
    // Handles the points this object acts on itself; false when any of them failed.
    virtual bool ProcessRefPoints();

    // The first point whose full name ("TYPE:NAME") is exactly the text, or null.
    RefPoint* FindRefPoint(const char* fullName) const;
    // The first point of the type, or null.
    RefPoint* FindRefPointByType(RefPoint::Type type) const;
    // Hangs the child at the point (its placement, owned by this object, snapped); true.
    bool AttachAtRefPoint(MeshObject* child, const RefPoint& point);

    // Shows or hides this object, the meshes under it and their engine glows; trails start when shown
    // with enough power and stop at once when hidden.
    void SetVisible(bool visible);
    // The engine power (0 to 1) for every glow; the trails run exactly while the object is visible and
    // the power is above 0.2.
    void SetEnginePower(float power);
    float GetEnginePower() const { return m_enginePower; }
    // Gives every glow the engine description of that name (".efx"), keeping the one each had; false
    // when the description cannot be read (the glows keep theirs) or a glow refused it.
    bool ChangeEngineFX(const char* name);
    // Every glow returns to the description it had before its first change.
    void RestoreEngineFX();
    // Starts or stops every trail when that changes the running state, or always with force, which
    // also makes stopping trails forget their length.
    void SetTrailsRunning(bool run, bool force);
    bool AreTrailsRunning() const { return m_trailsRunning != 0; }
    // The colour (0xAARRGGBB) of the new segments of every trail; returns the number of trails.
    int32_t SetTrailColor(uint32_t color);
    // The engine glows and trails of the whole subtree, collected after the reference points.
    const std::vector<EngineFX*>& GetGlows() const { return m_glows; }
    const std::vector<TailFX*>& GetTrails() const { return m_trails; }
    // True unless hidden by SetVisible.
    bool IsVisibleFlag() const { return m_visible != 0; }
    // Spins the object about its axes at radians per second; StopSpin returns whether it spun.
    void StartSpin(float x, float y, float z);
    bool StopSpin();
    // The material effects, then the spin, of each tick.
    void UpdatePass2(float step) override;
    // A mesh does nothing in the other passes.
    int32_t GetUpdatePasses() const final { return kUpdatePass2; }
    void UpdatePass1(float) final {}
    void UpdatePass3(float) final {}

    // Queries, in world space; children adds the meshes hanging under this one.
    // The distance along the unit ray to the nearest sub-sphere (radii scaled by the factor), the mesh
    // hit going to hit; -1 (hit null) when none is hit.
    float IntersectRay(const Vector3& origin, const Vector3& direction, bool children, MeshObject** hit,
                       float radiusFactor);
    // The distance along the unit ray to the nearest front face of the parts' triangles; -1 for none.
    float IntersectRayExact(const Vector3& origin, const Vector3& direction, bool children);
    // True when the sphere set meets this object's spheres; the sub-sphere pair goes to indexA and
    // indexB and the mesh met to hit.
    bool SpheresOverlap(const SphereSet& spheres, bool children, int32_t& indexA, int32_t& indexB,
                        MeshObject** hit);
    // True when the spheres of this object (and, with children, of its children) meet the other's.
    bool Overlaps(MeshObject& other, bool children);
    // True when the sphere meets one of the sub-spheres.
    bool SphereOverlaps(const BoundingSphere& sphere, bool children);
    // How far the moving set goes along motion before its sub-spheres first touch this object's; the
    // mesh touched to hit and the touching point to contact. -1 when they do not touch on the way.
    float SweepTest(const SphereSet& moving, const Vector3& motion, bool children, MeshObject** hit,
                    Vector3& contact);
    // The same for one moving sphere, counting only contacts nearer than bound.
    float SweepDistance(const BoundingSphere& moving, const Vector3& motion, bool children, MeshObject** hit,
                        Vector3& contact, float bound);
    // With all, true when the spheres of this object and all its children are wholly in the frustum;
    // else true when any of them touches it.
    bool IsInFrustum(const Frustum& frustum, bool all);
    // Hands the mesh objects of the subtree below this one to visit, parents before their children,
    // until visit answers true; whether one did. Walks the tree in place: the queries run for every
    // hull many times a tick and must not allocate.
    template <class Visit> bool AnyChildMesh(Visit visit);
    // The same meshes in the same order, kept from one walk until a node joins or leaves the subtree;
    // for the collision queries, which change no tree while they go through them.
    const std::vector<MeshObject*>& GetChildMeshes();
    // The outer sphere and sub-spheres in world space, rebuilt after a move.
    const SphereSet& GetWorldSpheres();
    // Changes whenever the world spheres of any mesh object are due for a rebuild, so world spheres
    // copied out of meshes stay right while the stamp is the one they were copied at.
    static uint64_t GetWorldSpheresStamp();

    // The mesh's name ("empty_mesh" when it could not be read) and the full name of the point it
    // hangs at (empty for none).
    const String& GetMeshName() const { return m_meshName; }
    const String& GetAttachmentName() const { return m_attachmentName; }
    // True when the mesh file was read completely.
    bool IsLoaded() const { return m_loaded != 0; }
    // The parts (i must be below the count), reference points and materials read from the file.
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    const DrawItem& GetPart(int32_t i) const { return *m_parts[static_cast<size_t>(i)]; }
    DrawItem& GetPart(int32_t i) { return *m_parts[static_cast<size_t>(i)]; }
    const IndexedList<RefPoint>& GetRefPoints() const { return m_refPoints; }
    const IndexedList<MeshMaterial>& GetMaterials() const { return m_materials; }
    // The file's collision ellipsoid, when it has one.
    bool HasEllipsoid() const { return m_hasEllipsoid != 0; }
    const Vector3& GetEllipsoidRadii() const { return m_ellipsoidRadii; }
    // The spin speeds in radians per second, and whether the object spins.
    const Vector3& GetSpin() const { return m_spinSpeed; }
    bool IsSpinning() const { return m_spinning != 0; }
    // The flag word the interface marks selected objects with (bit 1: highlighted).
    int32_t GetHighlightFlags() const { return m_highlightFlags; }
    void SetHighlightFlags(int32_t flags) { m_highlightFlags = flags; }

protected:
    bool OnGNFO(File& body) override;
    bool OnGVTX(File& body) override;
    bool OnGMAT(File& body) override;
    bool OnGNIN(File&) override { return true; }
    bool OnGREF(File& body) override;
    bool OnGBND(File& body) override;
    bool OnGELP(File& body) override;

    // Each reference point as a box of half its width and height, in its colour.
    void RenderRefPoints(const Matrix4& matrix) const;
    // A FLARE point puts a glow flare of this object into the scene's flare layer (nothing without a
    // scene), which the destructor takes out again.
    virtual bool OnRF_Flare(RefPoint& point);
    virtual bool OnRF_Module(RefPoint& point);
    // A FIRE point hangs an engine trail and an engine glow under the object, as its children, which
    // SetVisible and SetEnginePower drive.
    virtual bool OnRF_Fire(RefPoint& point);

private:
    // AnyChildMesh over the kept list of GetChildMeshes.
    template <class Visit> bool AnyKeptChildMesh(Visit visit)
    {
        for (MeshObject* child : GetChildMeshes())
        {
            if (visit(*child))
                return true;
        }
        return false;
    }
    // The outer sphere in world space, merged with the children's when asked.
    BoundingSphere ReachSphere(bool children);

    std::vector<std::unique_ptr<DrawItem>> m_parts;
    Vector3 m_ellipsoidCentre;
    Vector3 m_ellipsoidRadii;
    int32_t m_hasEllipsoid = 0;
    int32_t m_spinning = 0;
    Vector3 m_spinSpeed;
    String m_meshName;
    String m_attachmentName;
    IndexedList<MeshMaterial> m_materials;
    // The mesh file's content, shared with the other objects of this mesh through the mesh manager.
    std::shared_ptr<const std::vector<char>> m_file;
    int32_t m_partCounter = 0;
    int32_t m_loaded = 0;
    IndexedList<RefPoint> m_refPoints;
    int32_t m_visible = 1;
    int32_t m_showRefPoints = 0;
    // 1 once a FLARE point put a glow flare of this object in the scene's flare layer.
    int32_t m_hasFlares = 0;
    int32_t m_highlightFlags = 0;
    int32_t m_boundsFromFile = 0;
    SphereSet m_worldSpheres;
    int32_t m_worldSpheresValid = 0;
    std::vector<MeshObject*> m_childMeshes;
    bool m_childMeshesValid = false;
    // The nearest mesh above this one when last told of a change: another one after an attachment.
    const SceneObject* m_meshAbove = nullptr;
    // Children of the meshes of the subtree, which delete them.
    std::vector<EngineFX*> m_glows;
    std::vector<TailFX*> m_trails;
    int32_t m_trailsRunning = 0;
    float m_enginePower = 0.0f;
};

template <class Visit> inline bool MeshObject::AnyChildMesh(Visit visit)
{
    const auto walk = [&visit](const SceneObject& node, const auto& self) -> bool
    {
        for (SceneObject* child : node.GetChildren())
        {
            auto* mesh = child->GetKind() == kSceneKindMesh ? dynamic_cast<MeshObject*>(child) : nullptr;
            if ((mesh != nullptr && visit(*mesh)) || self(*child, self))
                return true;
        }
        return false;
    };
    return walk(*this, walk);
}
