#pragma once
// A scene object standing for one fixed-function light of the device. Its
// position and direction follow its world transform; the light manager gives it
// one of the device's few light slots and sets it on the device when it changed.

#include "engine/LayerItem.h"
#include "engine/SceneObject.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>

class LightManager;

class Light final : public SceneObject, public LayerItem
{
public:
    // Joins "LAYER_LIGHT", enabled and dirty, without a slot, with a copy of the parameters.
    Light(LightManager& manager, const LightDesc& parameters);
    // Gives back its slot (switching the device's light off when it was on) and leaves the count.
    ~Light() override;

    // Switches the light on or off; a change makes it dirty.
    void SetEnabled(bool on);
    // True while switched on.
    bool IsEnabled() const { return m_enabled != 0; }
    // The device's copy is set again at the next update.
    void MarkDirty();
    // Takes position and forward axis from the world transform.
    void OnTransformChanged(int32_t flags) override;
    // When dirty: sets the parameters into the slot and switches it on (unless forceOff) or off.
    void Apply(bool forceOff);

    using SceneObject::Render;
    // Draws the debug outline when any debug flag is set.
    void Render(float t) override { RenderDebugShapes(t); }
    // A box in the colour of the light's type and three axis lines.
    void Render(int32_t debugFlags, const Matrix4& matrix) override;
    // Marks the device objects invalid; the light has none of its own.
    void ReleaseDeviceObjects() override { SetDeviceObjectsValid(0); }
    // A light holding a slot is set again after the device came back.
    void RestoreDeviceObjects() override;

    // The device light record, kept in step with the world transform.
    const LightDesc& GetParameters() const { return m_parameters; }
    // The device light slot held, -1 for none; the manager alone sets it.
    int32_t GetSlot() const { return m_slot; }
    void SetSlot(int32_t slot) { m_slot = slot; }
    // True while the device's copy is out of date.
    bool IsDirty() const { return m_dirty != 0; }
    // Whether the light stays on while far objects draw (the sun does).
    bool GetLightsFarObjects() const { return m_lightsFarObjects != 0; }
    void SetLightsFarObjects(bool on) { m_lightsFarObjects = on ? 1 : 0; }
    // How much the light matters to the visible meshes (recomputed while slots are scarce), and the
    // weight that scales it (1: nothing weighs lights differently yet).
    float GetImportance() const { return m_importance; }
    void SetImportance(float importance) { m_importance = importance; }
    float GetImportanceWeight() const { return m_importanceWeight; }
    // The state remembered while far objects draw.
    bool GetSavedEnabled() const { return m_savedEnabled != 0; }
    void SetSavedEnabled(bool on) { m_savedEnabled = on ? 1 : 0; }

private:
    LightManager& m_manager;
    int32_t m_lightsFarObjects = 0;
    LightDesc m_parameters;
    int32_t m_slot = -1;
    float m_importanceWeight = 1.0f;
    int32_t m_dirty = 1;
    int32_t m_enabled = 0;
    float m_importance = 0.0f;
    int32_t m_savedEnabled = 0;
};
