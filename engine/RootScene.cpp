/*
 * Builds the 3D scene and its layers, sets the device states around each layer's drawing, and
 * answers whether a point can be seen from the camera. The constructor registers static begin and
 * end callbacks with the layer manager; having no object of their own, they reach the scene
 * through g_RootScene and the device through Root. A state set by one callback often lasts until
 * another resets it, so the callbacks depend on each other's order. On the update side, the first
 * pass records transforms and the third feeds the lights. The visibility queries share cached
 * lists of meshes and occluders, refreshed when stamps or the camera's placement differ.
 */
#include "engine/RootScene.h"

#include "core/TimeManager.h"
#include "effects/FlareLayer.h"
#include "effects/PlaneSymbol.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/RenderDevice.h"
#include "game/Root.h"

#include <algorithm>

RootScene* g_RootScene = nullptr;

namespace
{
// Equal to pi / 36, which is five degrees in radians.
constexpr float kCameraPitch = 0.08726647f;
// The two limits go with different comparisons: EndObjects keeps alpha 5 and above, while
// BeginLensFlares keeps only alpha above 10, so 10 itself is dropped there.
constexpr int32_t kAlphaRefObjects = 5;
constexpr int32_t kAlphaRefFlares = 10;
constexpr int32_t kAddressWrap = 0;
constexpr int32_t kAddressClamp = 2;
constexpr int32_t kFirstTextCharacter = 32;
constexpr int32_t kTextBlendMode = 1;

// One row of the constructor's table. The rows are filled by position, so a reordered field here
// silently changes the meaning of all the bools there.
struct SceneLayer
{
    int32_t id;
    bool render;
    bool update;
    bool gameTime;
    bool drawWhenEmpty;
    // Either callback may be null, for a layer that needs no state set before or after its items.
    Layer::RenderCallback begin;
    Layer::RenderCallback end;
};

Engine3D* Engine()
{
    return Root::Find<Engine3D>();
}

RenderDevice* Device()
{
    Engine3D* engine = Engine();
    return engine ? engine->GetDevice() : nullptr;
}

// Without a time manager the answer is 1, which makes GetInterpolatedMatrix return the current
// placement instead of a blend with the previous one.
float TickFraction()
{
    const TimeManager* time = Root::Find<TimeManager>();
    return time ? time->GetTickFraction() : 1.0f;
}

void SetAddress(RenderDevice& device, int32_t mode)
{
    device.SetAddressU(0, mode);
    device.SetAddressV(0, mode);
}

void BeginSky()
{
    Engine3D* engine = Engine();
    if (!engine || !g_RootScene || !g_RootScene->GetCamera())
        return;
    Matrix4 world;
    const Matrix4& eye = g_RootScene->GetCamera()->GetInterpolatedMatrix(TickFraction());
    // Only the eye's position is copied, not its rotation: the sky moves along with the camera but
    // does not turn with it. The interpolated matrix is used so that the sky follows the placement
    // between ticks too.
    world.m[12] = eye.m[12];
    world.m[13] = eye.m[13];
    world.m[14] = eye.m[14];
    engine->SetWorldMatrix(world);
    engine->SetLighting(false);
    engine->SetBlendMode(0);
    // The sky leaves no depth behind, so objects drawn after it are not hidden by it, however far
    // away they are. EndSky turns depth writing on again.
    engine->SetZWrite(false);
    if (RenderDevice* device = Device())
        SetAddress(*device, kAddressClamp);
}

void EndSky()
{
    if (RenderDevice* device = Device())
        SetAddress(*device, kAddressWrap);
    if (Engine3D* engine = Engine())
        engine->SetZWrite(true);
}

void BeginParticles()
{
    RenderDevice* device = Device();
    Engine3D* engine = Engine();
    if (!device || !engine)
        return;
    device->SetFogEnable(false);
    engine->SetLighting(false);
    device->SetCullMode(CULL_NONE);
    // With view and world both identity, the particle vertices are taken as being in view space
    // already. EndParticles must put the camera's view back, or what is drawn next would ignore
    // the camera.
    engine->SetViewMatrix(Matrix4::kIdentity);
    engine->SetWorldMatrix(Matrix4::kIdentity);
    SetAddress(*device, kAddressClamp);
}

void EndParticles()
{
    RenderDevice* device = Device();
    Engine3D* engine = Engine();
    if (!device || !engine)
        return;
    if (g_RootScene && g_RootScene->GetCamera())
        engine->SetViewMatrix(g_RootScene->GetCamera()->GetViewMatrix());
    engine->SetLighting(false);
    device->SetCullMode(CULL_CCW);
    SetAddress(*device, kAddressWrap);
}
} // namespace

void RootScene::BeginRootScene()
{
    if (Engine3D* engine = Engine())
        engine->UnbindTexture();
    // The flags must be fresh before the meshes are drawn, as they depend on where the camera is
    // now.
    if (g_RootScene)
        g_RootScene->UpdateMeshVisibility();
}

void RootScene::BeginFarObjects()
{
    Engine3D* engine = Engine();
    if (!engine)
        return;
    engine->SetBlendMode(1);
    engine->SetLighting(true);
    // Far objects neither test nor write depth, so among themselves the drawing order decides what
    // covers what, and they cannot hide the near objects drawn later.
    engine->SetZEnable(false);
    engine->SetZWrite(false);
    if (RenderDevice* device = Device())
        device->SetFogEnable(false);
    if (g_RootScene)
        g_RootScene->m_lights->DisableForFarObjects();
}

void RootScene::EndFarObjects()
{
    if (!g_RootScene)
        return;
    // Drawn before the lights are restored, so the transparent far parts get the same lighting as
    // the solid ones.
    DrawList(g_RootScene->m_farTransparent);
    g_RootScene->m_lights->RestoreAfterFarObjects();
}

void RootScene::BeginObjects()
{
    Engine3D* engine = Engine();
    if (!engine || !g_RootScene)
        return;
    // EndObjects returns early without a device and leaves its list filled. Emptying both lists
    // here keeps such item pointers from being drawn in a later frame, when the items may be gone.
    g_RootScene->m_nearTransparent.clear();
    g_RootScene->m_farTransparent.clear();
    engine->SetBlendMode(0);
    engine->SetLighting(true);
    engine->SetZEnable(true);
    engine->SetZWrite(true);
    RenderDevice* device = Device();
    // An exact comparison is sound here, because -1 is a marker stored as it is and not a computed
    // distance.
    if (device && g_RootScene->m_fogStart != -1.0f)
    {
        device->SetFogVertexMode(FOG_LINEAR);
        device->SetFogEnable(true);
        device->SetFogColor(g_RootScene->m_fogColor);
        device->SetFogStart(g_RootScene->m_fogStart);
        device->SetFogEnd(g_RootScene->m_fogEnd);
    }
}

void RootScene::EndObjects()
{
    RenderDevice* device = Device();
    if (!device || !g_RootScene || g_RootScene->m_nearTransparent.empty())
        return;
    // The states are set just before the sorted parts are drawn, after the layer's own items, so
    // the solid parts are drawn without the alpha test.
    device->SetFogEnable(false);
    device->SetAlphaTestEnable(true);
    device->SetAlphaRef(kAlphaRefObjects);
    device->SetAlphaFunc(CMP_GREATEREQUAL);
    DrawList(g_RootScene->m_nearTransparent);
    device->SetAlphaTestEnable(false);
}

void RootScene::BeginLines()
{
    Engine3D* engine = Engine();
    if (!engine)
        return;
    engine->SetTexture(nullptr, 0);
    engine->SetLighting(false);
    engine->SetBlendMode(1);
    // The batch's points are thus taken as world coordinates.
    engine->SetWorldMatrix(Matrix4::kIdentity);
}

// The line batch belongs to the engine and not to the layer's items. That is why the table marks
// this layer as drawn when empty: otherwise batched lines would be lost whenever no item is in the
// layer.
void RootScene::EndLines()
{
    Engine3D* engine = Engine();
    if (engine && engine->GetLineBatch().GetLength() > 0)
        engine->DrawLineBatch();
}

// This layer has no end callback: the depth and alpha test states set here last until EndMouse.
// Both layers are marked as drawn when empty, so the pair runs even without items.
void RootScene::BeginLensFlares()
{
    RenderDevice* device = Device();
    if (!device)
        return;
    // No null test is needed, since Device() gets the device from the engine and a device
    // therefore implies an engine.
    Engine()->SetLighting(false);
    device->SetZWriteEnable(false);
    device->SetZEnable(0);
    device->SetZFunc(CMP_ALWAYS);
    device->SetAlphaTestEnable(true);
    device->SetAlphaRef(kAlphaRefFlares);
    device->SetAlphaFunc(CMP_GREATER);
}

void RootScene::EndMouse()
{
    RenderDevice* device = Device();
    if (!device)
        return;
    device->SetZWriteEnable(false);
    device->SetZEnable(1);
    device->SetZFunc(CMP_LESSEQUAL);
    device->SetAlphaTestEnable(false);
}

RootScene::RootScene() : LayerItem(LAYER_ROOTSCENE)
{
    GetBounds().outer = {0.5f, Vector3{}};
    SetKind(kSceneKindNone);
    Engine3D* engine = Engine();
    m_lights = std::make_unique<LightManager>(nullptr, engine ? engine->GetActiveLightCount() : 0);
    m_world = new SceneObject();
    AttachChild(m_world, kInheritAll);

    // The columns are id, render, update, gameTime, drawWhenEmpty, begin and end.
    // LAYER_ALLMESHOBJECTS is neither drawn nor updated: here it serves as the list that Meshes()
    // reads.
    const SceneLayer layers[] = {
        {LAYER_ROOTSCENE, true, true, false, false, BeginRootScene, nullptr},
        {LAYER_PROCTIMER, false, true, false, false, nullptr, nullptr},
        {LAYER_CAMERA, false, true, false, false, nullptr, nullptr},
        {LAYER_FONEPLANES, true, true, false, false, BeginSky, EndSky},
        {LAYER_FAROBJECTS, true, true, false, false, BeginFarObjects, EndFarObjects},
        {LAYER_OBJECTS, true, true, true, false, BeginObjects, EndObjects},
        {LAYER_LINEOBJECTS, true, true, false, true, BeginLines, EndLines},
        {LAYER_ALLMESHOBJECTS, false, false, false, false, nullptr, nullptr},
        {LAYER_TEXTURETRASNFORM, true, true, true, false, nullptr, nullptr},
        {LAYER_LENSFLARE, true, true, false, true, BeginLensFlares, nullptr},
        {LAYER_FLATSYM, true, true, false, false, nullptr, nullptr},
        {LAYER_PLANESYM, true, true, false, false, nullptr, nullptr},
        {LAYER_MOUSE, true, true, false, true, nullptr, EndMouse},
    };
    LayerManager* manager = Root::GetLayerManager();
    if (manager)
    {
        for (const SceneLayer& entry : layers)
        {
            Layer* layer = manager->CreateLayer(entry.id, entry.begin, entry.end, entry.render, entry.update,
                                                entry.gameTime);
            if (layer && entry.drawWhenEmpty)
                layer->SetDrawWhenEmpty(true);
        }
        // Made only when the manager has none yet, so a scene built while that layer exists uses
        // it as it is.
        if (manager->GetLayer(LAYER_PARTICLES) == nullptr)
            new ParticlesLayer(manager, BeginParticles, EndParticles);
        manager->AddToLayer(LAYER_ROOTSCENE, *this);
    }
    // Set before the camera and the flare layer exist, so whoever reads g_RootScene during the
    // rest of the construction can find both null.
    g_RootScene = this;

    auto* camera = new Camera();
    camera->SetPosition({10.0f, 3.0f, -5.0f});
    camera->Pitch(kCameraPitch);
    camera->SetName("Camera 1");
    AttachChild(camera, kInheritAll);
    SetCamera(camera);
    m_flareLayer = std::make_unique<FlareLayer>();
}

RootScene::~RootScene()
{
    m_clearing = 1;
    // Done here and not left to the base destructor, because the children may still need the
    // lights, the flare layer and g_RootScene while they are deleted.
    ReleaseChildren(false);
    if (LayerManager* manager = Root::GetLayerManager())
    {
        if (Layer* objects = manager->GetLayer(LAYER_OBJECTS))
        {
            // The first link is fetched anew each time, as deleting one item can take others with
            // it and a remembered next link could dangle. The loop relies on an item leaving its
            // layer when deleted; otherwise it would not end.
            while (objects->GetFirstLink() != nullptr)
                delete objects->GetFirstLink()->item;
        }
    }
    // The meshes take their flares out of the layer as they go, so it goes after them.
    m_flareLayer.reset();
    m_lights.reset();
    m_nearTransparent.clear();
    m_farTransparent.clear();
    // Another scene may have been built before this one was deleted; its pointer must stay.
    if (g_RootScene == this)
        g_RootScene = nullptr;
}

void RootScene::UpdatePass1(float)
{
    // Has to run before anything moves in the tick: a transform recorded after the move would
    // equal the current one, and drawing would jump instead of interpolating. Objects with a
    // constant motion also take their step in here.
    RecordPreviousTransforms();
}

void RootScene::UpdatePass3(float)
{
    std::vector<BoundingSphere> visible;
    for (MeshObject* mesh : Meshes())
    {
        // Meshes out of view or of another kind are left out, so the lights are updated from the
        // spheres of visible meshes only.
        if (mesh->GetVisible() && mesh->GetKind() == kSceneKindMesh)
        {
            BoundingSphere sphere;
            mesh->GetOwnWorldSphere(sphere);
            visible.push_back(sphere);
        }
    }
    m_lights->Update(m_camera ? m_camera->GetWorldPosition() : Vector3{}, visible);
}

void RootScene::RestoreDeviceObjects()
{
    SetDeviceObjectsValid(1);
    if (RenderDevice* device = Device())
        device->SetAmbient(m_ambientColor);
    if (m_camera)
        m_camera->InvalidateTransform(kChangedTransform);
}

void RootScene::RenderView(float t)
{
    if (m_camera)
        m_camera->UpdateView(t);
    if (GetDebugFlags() != 0)
        RenderDebugShapes(t);
}

void RootScene::SetCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    // Comes before m_camera changes, so it is the outgoing camera whose debug display is cleared.
    SetDebugView(0);
    if (m_camera && m_camera != camera)
    {
        // AttachChild detaches the child from the old camera first, so the array shrinks with
        // every pass and front() is the next child. Local transforms are kept: a child two units
        // ahead of the old camera ends up two units ahead of the new one.
        while (!m_camera->GetChildren().empty())
        {
            SceneObject* child = m_camera->GetChildren().front();
            camera->AttachChild(child, child->GetInheritanceMode());
        }
        camera->InvalidateTransform(kChangedTransform);
    }
    m_camera = camera;
}

int32_t RootScene::SetDebugView(int32_t /*mode*/)
{
    if (m_camera)
    {
        m_camera->SetDebugFlags(0);
        m_camera->InvalidateTransform(kChangedTransform);
    }
    return 0;
}

void RootScene::ClearObjects()
{
    // Everything under the world node is deleted, owned or not, while the camera loses only the
    // children it owns; its others are released alive at their world placement. The world node and
    // the camera themselves stay.
    m_world->ReleaseChildren(true);
    if (m_camera)
        m_camera->ReleaseChildren(false);
}

void RootScene::ApplyLighting()
{
    if (RenderDevice* device = Device())
        device->SetAmbient(m_ambientColor);
    m_lights->MarkAllDirty();
}

void RootScene::UpdateMeshVisibility()
{
    if (m_camera == nullptr)
        return;
    for (MeshObject* mesh : Meshes())
    {
        BoundingSphere sphere;
        mesh->GetOwnWorldSphere(sphere);
        // The qualified call goes straight to the LayerItem base, past any function of the same
        // name in the mesh class.
        mesh->LayerItem::SetVisible(m_camera->IsSphereVisible(sphere.centre, sphere.radius) ? 1 : 0);
    }
}

void RootScene::SetAmbientColor(uint32_t color)
{
    m_ambientColor = color;
    if (RenderDevice* device = Device())
        device->SetAmbient(color);
}

// Only stores the values. BeginObjects hands them to the device, so a change shows the next time
// the objects layer is drawn.
void RootScene::SetFog(float start, float end, uint32_t color)
{
    m_fogStart = start;
    m_fogEnd = end;
    m_fogColor = color;
}

// Squared distances sort the same way as distances and save the root. Items at 9, 25 and 9 are
// drawn as 25, the first 9, then the second 9. The list does not own its items, so they must live
// until it is drawn.
void RootScene::DrawList(std::vector<DrawItem*>& list)
{
    // Sorted once before drawing, not on every insert: a fleet's transparent parts are hundreds.
    std::stable_sort(list.begin(), list.end(),
                     [](const DrawItem* a, const DrawItem* b)
                     { return a->GetDistanceSq() > b->GetDistanceSq(); });
    const float t = TickFraction();
    for (DrawItem* item : list)
        item->Draw(t);
    list.clear();
}

// The reference is to the kept list itself. A caller must not delete meshes or call this again
// after a layer change while looping over it. Without a manager the list is asked for with a null
// layer.
const std::vector<MeshObject*>& RootScene::Meshes()
{
    LayerManager* manager = Root::GetLayerManager();
    return m_meshes.Of(manager ? manager->GetLayer(LAYER_ALLMESHOBJECTS) : nullptr,
                       [](const LayerLink& link, std::vector<MeshObject*>& meshes)
                       {
                           if (auto* mesh = dynamic_cast<MeshObject*>(link.item))
                               meshes.push_back(mesh);
                       });
}

const std::vector<RootScene::Occluder>& RootScene::Occluders()
{
    // Must be called before the stamps are compared, because it brings the stamp of m_meshes up to
    // date.
    const std::vector<MeshObject*>& meshes = Meshes();
    if (m_meshes.GetStamp() == m_occludersLayerStamp &&
        MeshObject::GetWorldSpheresStamp() == m_occludersSpheresStamp)
        return m_occluders;
    m_occluders.clear();
    for (MeshObject* mesh : meshes)
        m_occluders.push_back({mesh->GetWorldSpheres().outer, mesh});
    // Read after the loop, so that a stamp raised while the spheres were being fetched is the one
    // remembered.
    m_occludersLayerStamp = m_meshes.GetStamp();
    m_occludersSpheresStamp = MeshObject::GetWorldSpheresStamp();
    // The first copy makes this 1 while m_occluderGridCopy is still 0, which forces the grid to be
    // built.
    ++m_occludersCopy;
    return m_occluders;
}

const OccluderGrid& RootScene::OccludersAlongLines(const Camera& camera)
{
    const std::vector<Occluder>& occluders = Occluders();
    const Vector3& eye = camera.GetWorldPosition();
    const Quaternion& turn = camera.GetWorldRotation();
    const Quaternion& was = m_occluderGridTurn;
    // The comparisons are exact on purpose: the slightest move or turn builds a new grid, and
    // repeated questions from an unmoved camera share one.
    if (m_occluderGridCopy == m_occludersCopy && eye.x == m_occluderGridEye.x &&
        eye.y == m_occluderGridEye.y && eye.z == m_occluderGridEye.z && turn.x == was.x && turn.y == was.y &&
        turn.z == was.z && turn.w == was.w)
        return m_occluderGrid;
    m_occluderGrid.Build(
        static_cast<int32_t>(occluders.size()),
        [&occluders](int32_t i) -> const BoundingSphere& { return occluders[static_cast<size_t>(i)].outer; },
        eye, turn.GetAxisX().GetNormalized(), turn.GetAxisY().GetNormalized(),
        turn.GetAxisZ().GetNormalized());
    // The grid deals in positions within m_occluders, so it may be used only with the copy it was
    // built from; this number ties the two together.
    m_occluderGridCopy = m_occludersCopy;
    m_occluderGridEye = eye;
    m_occluderGridTurn = turn;
    return m_occluderGrid;
}

bool RootScene::IsPointVisible(const Vector3& point, float radius)
{
    if (m_camera == nullptr || m_camera->GetFrustum().IsPointOutside(point))
        return false;
    const Vector3 toCamera = m_camera->GetWorldPosition() - point;
    // A point exactly at the camera has no direction to normalize and counts as not visible.
    if (toCamera.IsZero())
        return false;
    const Vector3 direction = toCamera.GetNormalized();
    // The ray starts radius units nearer to the camera, passing over whatever surrounds the point
    // itself. With the point at x = 0, the camera at x = 100 and a radius of 5, it starts at x =
    // 5.
    const Vector3 start = point + direction * radius;
    // The ray runs along the line from the point to the camera: only the occluders near that line
    // are tried.
    const OccluderGrid& grid = OccludersAlongLines(*m_camera);
    // Read directly, because OccludersAlongLines has just refreshed it; the grid's indices fit
    // this very copy.
    const std::vector<Occluder>& occluders = m_occluders;
    return !grid.AnyOnLine(point,
                           [&](int32_t i)
                           {
                               const Occluder& occluder = occluders[static_cast<size_t>(i)];
                               // The mesh's own ray test answers -1 when its outer sphere is missed.
                               if (!occluder.outer.RayMayHit(start, direction))
                                   return false;
                               MeshObject& mesh = *occluder.mesh;
                               const float outer = mesh.GetBounds().outer.radius;
                               // The cheaper tests come first and the mesh's ray test last.
                               // Neither ray test is told how far the camera is, so the frustum
                               // test is what drops meshes out of view behind it.
                               return mesh.GetVisible() &&
                                      m_camera->GetFrustum().ContainsSphere(mesh.GetWorldPosition(), outer,
                                                                            false) &&
                                      mesh.IntersectRay(start, direction, false, nullptr, 1.0f) != -1.0f;
                           });
}

// Stricter than IsPointVisible: the ray starts at the point itself, every occluder is walked
// without the grid, and the exact mesh test decides. The sphere tests before it spare most of that
// cost.
bool RootScene::IsPointUnoccluded(const Vector3& point)
{
    if (m_camera == nullptr || m_camera->GetFrustum().IsPointOutside(point))
        return false;
    const Vector3 direction = (m_camera->GetWorldPosition() - point).GetNormalized();
    for (const Occluder& occluder : Occluders())
    {
        MeshObject& mesh = *occluder.mesh;
        if (!mesh.GetVisible() || !mesh.IsVisibleFlag())
            continue;
        BoundingSphere sphere;
        mesh.GetOwnWorldSphere(sphere);
        if (m_camera->GetFrustum().ContainsSphereRecord(sphere, false) &&
            sphere.RayDistance(point, direction) != -1.0f &&
            mesh.IntersectRayExact(point, direction, false) != -1.0f)
            return false;
    }
    return true;
}

std::unique_ptr<PlaneSymbol> CreateTextSymbol(const char* text, float x, float y, SymbolTexture* font)
{
    auto symbol = std::make_unique<PlaneSymbol>();
    // A font passed in stays the caller's to release; only the reference fetched here for the
    // system font is given back.
    if (font)
        symbol->SetTexture(font);
    else if (TextureManager* textures = Root::GetTextureManager())
    {
        SymbolTexture* systemFont = textures->GetFontTexture("system");
        symbol->SetTexture(systemFont);
        // The symbol holds its own reference.
        systemFont->Release();
    }
    symbol->SetText(text, kFirstTextCharacter);
    symbol->SetPosition(x, y, -1);
    symbol->SetBlendMode(kTextBlendMode);
    return symbol;
}
