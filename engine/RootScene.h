#pragma once
// The root of the 3D scene: it owns the world node under which the game's
// objects hang, the current camera, the lights, the fog and ambient settings,
// and the render states that each scene layer sets before and after it draws.
// Transparent mesh parts wait in two depth-sorted lists and are drawn at the end
// of their layers.

#include "core/Quaternion.h"
#include "engine/Layer.h"
#include "engine/LayerItem.h"
#include "engine/LightManager.h"
#include "engine/OccluderGrid.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class DrawItem;
class FlareLayer;
class MeshObject;
class PlaneSymbol;
class SymbolTexture;

class RootScene : public SceneObject, public LayerItem
{
public:
    // Creates the scene layers, the light manager, the world node, "Camera 1" and the glow-flare
    // layer; sets g_RootScene.
    RootScene();
    // Deletes the scene's objects, the glow-flare layer and its lights; clears g_RootScene.
    ~RootScene() override;

    using SceneObject::Render;
    // The first pass of a tick records every object's previous transform.
    void UpdatePass1(float step) override;
    // The third pass updates the lights.
    void UpdatePass3(float step) override;
    // Marks the device objects invalid; the scene has none of its own.
    void ReleaseDeviceObjects() override { SetDeviceObjectsValid(0); }
    // Sets the ambient colour on the device again and has the camera set its view at the next frame.
    void RestoreDeviceObjects() override;
    // The layer item's drawing is RenderView.
    void Render(float t) override { RenderView(t); }
    // Sets the view from the camera in use, then draws the scene's own debug shapes when asked.
    void RenderView(float t);

    // Switches the debug view off and makes the camera current, moving the old camera's children to
    // it; nothing for null.
    void SetCamera(Camera* camera);
    // Asks for the view from the debug camera (mode -1 toggles, above 0 on, else off); the scene has no
    // debug camera, so the view stays off: the current camera's debug display is cleared and its view
    // set again. Returns the state, always 0.
    int32_t SetDebugView(int32_t mode);
    // The current camera; null only while the scene is being built.
    Camera* GetCamera() const { return m_camera; }
    // Deletes every object under the world node and releases the camera's children.
    virtual void ClearObjects();
    // Sets the device's ambient colour and the lights.
    virtual void ApplyLighting();
    // Each mesh object is visible exactly when its sphere is in the camera's view.
    void UpdateMeshVisibility();

    // False when the point is outside the camera's view or a visible mesh's spheres hide it from the camera.
    bool IsPointVisible(const Vector3& point, float radius);
    // False when the point is outside the view or a visible mesh's triangles stand between it and the camera.
    bool IsPointUnoccluded(const Vector3& point);

    // Stores the ambient colour and sets it on the device (when there is one).
    void SetAmbientColor(uint32_t color);
    // The colour each frame is cleared to.
    void SetBackgroundColor(uint32_t color) { m_backgroundColor = color; }
    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    // Linear fog from start to end; a start of -1 switches fog off.
    void SetFog(float start, float end, uint32_t color);
    float GetFogStart() const { return m_fogStart; }
    float GetFogEnd() const { return m_fogEnd; }
    uint32_t GetFogColor() const { return m_fogColor; }
    uint32_t GetAmbientColor() const { return m_ambientColor; }

    // Transparent parts of this frame, drawn at the end of their layer nearest last.
    void AddNearTransparent(DrawItem& item) { m_nearTransparent.push_back(&item); }
    void AddFarTransparent(DrawItem& item) { m_farTransparent.push_back(&item); }

    // The node the game's objects hang under, and the scene's light manager.
    SceneObject& GetWorld() { return *m_world; }
    LightManager& GetLightManager() { return *m_lights; }
    // The layer that draws the glow flares of the scene's meshes; null only while the scene is
    // being built or deleted.
    FlareLayer* GetFlareLayer() const { return m_flareLayer.get(); }

private:
    // A mesh object of the scene with its outer world sphere, the first thing its ray test tries.
    struct Occluder
    {
        BoundingSphere outer;
        MeshObject* mesh;
    };

    // The mesh objects of the mesh layer in layer order, listed again only when an item joined or
    // left the layer: the lights, the visibility and the occluders walk them every tick, and telling
    // a mesh among the layer's items takes a cast across its several bases.
    const std::vector<MeshObject*>& Meshes();
    // Every mesh object of the scene in layer order, visible or not, copied again only when a mesh
    // joined or left the layer or any mesh's world spheres changed since: the glows and markers ask
    // many times a tick, and most rays miss most meshes' outer spheres.
    const std::vector<Occluder>& Occluders();
    // The occluders' outer spheres sorted by the lines from the camera that may meet them, sorted
    // again only when the occluders were copied again or the camera moved: every glow and marker of
    // a tick asks along its own line to the same camera.
    const OccluderGrid& OccludersAlongLines(const Camera& camera);
    // Draws the parts farthest first, those at one distance in the order they were added, and empties
    // the list.
    static void DrawList(std::vector<DrawItem*>& list);

    static void BeginRootScene();
    static void BeginFarObjects();
    static void EndFarObjects();
    static void BeginObjects();
    static void EndObjects();
    static void BeginLines();
    static void EndLines();
    static void BeginLensFlares();
    static void EndMouse();

    std::unique_ptr<LightManager> m_lights;
    std::unique_ptr<FlareLayer> m_flareLayer;
    SceneObject* m_world = nullptr;
    std::vector<DrawItem*> m_nearTransparent;
    std::vector<DrawItem*> m_farTransparent;
    KeptLayerList<MeshObject*> m_meshes;
    std::vector<Occluder> m_occluders;
    // The mesh layer's content stamp and the world spheres' stamp m_occluders were copied at.
    uint64_t m_occludersLayerStamp = 0;
    uint64_t m_occludersSpheresStamp = 0;
    OccluderGrid m_occluderGrid;
    // The copy of m_occluders the grid was sorted from (counting copies), and the camera's place then.
    uint64_t m_occludersCopy = 0;
    uint64_t m_occluderGridCopy = 0;
    Vector3 m_occluderGridEye;
    Quaternion m_occluderGridTurn;
    float m_fogStart = -1.0f;
    float m_fogEnd = 1.0f;
    uint32_t m_fogColor = 0xFF808080;
    Camera* m_camera = nullptr;
    uint32_t m_ambientColor = 0;
    uint32_t m_backgroundColor = 0;
    int32_t m_clearing = 0;
};

// The scene being drawn; null while there is none.
extern RootScene* g_RootScene;

// A new screen symbol showing the text with its top-left at (x, y) pixels in the font (null: the
// "system" font; no texture without a texture manager), drawn with blend mode 1. No quads for a null text.
std::unique_ptr<PlaneSymbol> CreateTextSymbol(const char* text, float x, float y, SymbolTexture* font);
