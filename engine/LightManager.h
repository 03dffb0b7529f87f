#pragma once
// Owns the layer of the lights and hands out the device's light slots. While
// there are enough slots every enabled light gets one; when enabled lights
// outnumber them, the lights most important for the visible meshes keep them.

#include "core/Vector3.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <span>
#include <vector>

class Layer;
class Light;
class RenderDevice;

class LightManager
{
public:
    // Creates "LAYER_LIGHT" and slotCount empty slots; lights are set on the device (null: on the
    // engine's device of the moment, none without one, so a reset or released device is never kept).
    LightManager(RenderDevice* device, int32_t slotCount);
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    // Deletes the lights still in the layer.
    virtual ~LightManager();

    // Once per tick: when something changed, gives dirty lights slots and applies them. The camera's
    // world position and the world spheres of the visible meshes decide which lights matter most when
    // slots are scarce.
    void Update(const Vector3& cameraPosition, std::span<const BoundingSphere> visibleMeshes);
    // Every light with a slot is set again at the next update.
    void MarkAllDirty();
    // Switches off the lights that do not light far objects, remembering their state.
    void DisableForFarObjects();
    // Switches those lights back on.
    void RestoreAfterFarObjects();

    // The first empty slot, else the slot of the first disabled light (which loses it); -1 when none.
    int32_t FindFreeSlot();
    // As FindFreeSlot, else the slot of the least important light when the importance is greater
    // (that light loses it and becomes dirty); -1 otherwise.
    int32_t FindSlotByImportance(float importance);

    // How much the light matters to a mesh sphere seen from the camera along the unit vector; 0 for none.
    static float Influence(const Light& light, const BoundingSphere& mesh, const Vector3& view);

    // Asks the next update to run; true until it has.
    void MarkChanged() { m_changed = 1; }
    bool IsChanged() const { return m_changed != 0; }
    // The number of enabled lights, kept by the lights themselves.
    int32_t GetEnabledCount() const { return m_enabledCount; }
    void AddEnabled(int32_t delta) { m_enabledCount += delta; }
    // The number of device light slots, and the light in a slot (null when free; the slot must exist).
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    Light* GetSlotLight(int32_t slot) const { return m_slots[static_cast<size_t>(slot)]; }
    // Empties the slot (the light keeps its own slot number).
    void ClearSlot(int32_t slot) { m_slots[static_cast<size_t>(slot)] = nullptr; }
    // The device the lights are set on and the lights' layer; null for none.
    RenderDevice* GetDevice() const;
    Layer* GetLayer() const { return m_layer; }

private:
    // The lights in layer order.
    std::vector<Light*> Lights() const;
    void ComputeImportances(const Vector3& cameraPosition, std::span<const BoundingSphere> visibleMeshes);
    // Gives the slot to the light.
    void Assign(int32_t slot, Light& light);

    RenderDevice* m_device;
    Layer* m_layer = nullptr;
    int32_t m_enabledCount = 0;
    std::vector<Light*> m_slots;
    int32_t m_changed = 1;
};
