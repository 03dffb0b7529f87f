/*
 * Shares a limited number of device light slots among the scene's lights. Update does nothing
 * while the changed flag is clear; otherwise it walks the layer, looks for a slot for each enabled
 * dirty light that lacks one and has the light apply itself. Importances are worked out first, but
 * only when enabled lights outnumber the slots. A slot and its light refer to each other, so the
 * two Find methods, Assign and the light's destructor work together to keep both sides in step.
 * The far-object switches bypass Update and apply their lights at once.
 */
#include "engine/LightManager.h"

#include "engine/Engine3D.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/Light.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kNearCameraSq = 1e-7f;
constexpr float kNearCameraFactor = 3.0f;

// How strongly the light reaches the mesh sphere; -1 when it does not.
float Intensity(const Light& light, const BoundingSphere& mesh)
{
    const LightDesc& parameters = light.GetParameters();
    const float reach = parameters.range + mesh.radius;
    const Vector3& origin = light.GetWorldPosition();
    switch (parameters.type)
    {
    case LIGHT_POINT:
    {
        // With range 10 and mesh radius 2 the reach is 12, so a mesh centre 3 away gives (12 - 3)
        // / 12 = 0.75.
        const float distance = (mesh.centre - origin).Length();
        return distance < reach ? (reach - distance) / reach : -1.0f;
    }
    case LIGHT_SPOT:
    {
        const Vector3 forward = light.GetLocalTransform().rotation.GetAxisZ().GetNormalized();
        const Vector3 toMesh = mesh.centre - origin;
        const float along = toMesh.Dot(forward);
        if (along > reach)
            return -1.0f;
        const float cone = std::sin(parameters.phi) * along + mesh.radius;
        const float off = (mesh.centre - (origin + forward * along)).Length();
        if (cone < off)
            return -1.0f;
        // The falloff over distance times the falloff away from the cone's axis. Range 9, mesh
        // radius 1, sin(phi) 0.75 and a mesh 4 along and 3 off the axis: reach 10, distance 5,
        // cone 4, so 0.5 * 0.25 = 0.125.
        return ((reach - toMesh.Length()) / reach) * ((cone - off) / cone);
    }
    case LIGHT_DIRECTIONAL:
        return 1.0f;
    default:
        return -1.0f;
    }
}
} // namespace

RenderDevice* LightManager::GetDevice() const
{
    if (m_device != nullptr)
        return m_device;
    const Engine3D* engine = Root::Find<Engine3D>();
    return engine ? engine->GetDevice() : nullptr;
}

LightManager::LightManager(RenderDevice* device, int32_t slotCount)
    : m_device(device), m_slots(static_cast<size_t>(std::max(slotCount, 0)), nullptr)
{
    if (LayerManager* layers = Root::GetLayerManager())
        m_layer = layers->CreateLayer(LAYER_LIGHT, nullptr, nullptr, true, true, false);
}

LightManager::~LightManager()
{
    // Lights() returns a separate list, so deleting does not disturb the walk. Each light's
    // destructor calls back into this manager, which works because the members outlive this body.
    for (Light* light : Lights())
        delete light;
}

std::vector<Light*> LightManager::Lights() const
{
    std::vector<Light*> lights;
    for (const LayerLink* link = m_layer ? m_layer->GetFirstLink() : nullptr; link; link = link->next)
    {
        if (Light* light = dynamic_cast<Light*>(link->item))
            lights.push_back(light);
    }
    return lights;
}

void LightManager::Assign(int32_t slot, Light& light)
{
    m_slots[static_cast<size_t>(slot)] = &light;
    light.SetSlot(slot);
}

int32_t LightManager::FindFreeSlot()
{
    int32_t disabledSlot = -1;
    for (int32_t slot = 0; slot < GetSlotCount(); ++slot)
    {
        Light* holder = m_slots[static_cast<size_t>(slot)];
        if (holder == nullptr)
            return slot;
        if (disabledSlot < 0 && !holder->IsEnabled())
            disabledSlot = slot;
    }
    // The slot itself still points at its former holder, so the caller must follow up with Assign.
    if (disabledSlot >= 0)
        m_slots[static_cast<size_t>(disabledSlot)]->SetSlot(-1);
    return disabledSlot;
}

int32_t LightManager::FindSlotByImportance(float importance)
{
    if (const int32_t slot = FindFreeSlot(); slot >= 0)
        return slot;
    // Every slot holds an enabled light: the first of the least important gives way to a more
    // important one.
    const auto weakest = std::min_element(m_slots.begin(), m_slots.end(),
                                          [](const Light* a, const Light* b)
                                          { return a->GetImportance() < b->GetImportance(); });
    // Strictly greater, so equally important lights do not push each other out. The end is reached
    // only when there are no slots at all.
    if (weakest != m_slots.end() && importance > (*weakest)->GetImportance())
    {
        Light* evicted = *weakest;
        evicted->SetSlot(-1);
        evicted->MarkDirty();
        return static_cast<int32_t>(weakest - m_slots.begin());
    }
    return -1;
}

float LightManager::Influence(const Light& light, const BoundingSphere& mesh, const Vector3& view)
{
    const float intensity = Intensity(light, mesh);
    if (intensity == -1.0f)
        return 0.0f;
    const Vector3 toMesh = (mesh.centre - light.GetWorldPosition()).GetNormalized();
    // Maps the cosine from -1..1 to 0..1: light travelling the way the camera looks counts in
    // full, light coming towards the camera not at all. At a right angle an intensity of 0.75
    // becomes 0.375.
    return intensity * (toMesh.Dot(view) + 1.0f) / 2.0f;
}

void LightManager::ComputeImportances(const Vector3& cameraPosition,
                                      std::span<const BoundingSphere> visibleMeshes)
{
    const std::vector<Light*> lights = Lights();
    for (Light* light : lights)
        light->SetImportance(0.0f);
    for (Light* light : lights)
    {
        if (!light->IsEnabled())
            continue;
        float importance = 0.0f;
        for (const BoundingSphere& mesh : visibleMeshes)
        {
            const Vector3 view = (mesh.centre - cameraPosition).GetNormalized();
            const float distanceSq = (mesh.centre - cameraPosition).LengthSq();
            // A mesh of radius 2 at distance 4 weighs 2 / 16 * 2 = 0.25. The fixed factor avoids
            // dividing by nearly zero when the camera sits at the mesh centre.
            const float screen =
                distanceSq < kNearCameraSq ? kNearCameraFactor : mesh.radius / distanceSq * 2.0f;
            importance += screen * Influence(*light, mesh, view) * light->GetImportanceWeight();
        }
        light->SetImportance(importance);
    }
}

void LightManager::Update(const Vector3& cameraPosition, std::span<const BoundingSphere> visibleMeshes)
{
    if (!m_changed)
        return;
    const bool enoughSlots = GetSlotCount() >= m_enabledCount;
    if (!enoughSlots)
        ComputeImportances(cameraPosition, visibleMeshes);
    for (Light* light : Lights())
    {
        if (!light->IsDirty())
            continue;
        if (light->GetSlot() < 0)
        {
            // A disabled light without a slot is passed over and stays dirty; one that still holds
            // a slot goes on to Apply, which switches the device light off.
            if (!light->IsEnabled())
                continue;
            const int32_t slot = enoughSlots ? FindFreeSlot() : FindSlotByImportance(light->GetImportance());
            if (slot < 0)
                continue;
            Assign(slot, *light);
        }
        light->Apply(false);
    }
    // Cleared last, because an eviction inside the loop sets the flag through MarkDirty.
    m_changed = 0;
}

void LightManager::MarkAllDirty()
{
    for (Light* light : m_slots)
    {
        if (light)
            light->MarkDirty();
    }
    m_changed = 1;
}

void LightManager::DisableForFarObjects()
{
    for (Light* light : Lights())
    {
        if (light->GetSlot() >= 0 && !light->GetLightsFarObjects())
        {
            // Must come before SetEnabled, which overwrites the state. A second call before
            // RestoreAfterFarObjects would save the off state, and the light would stay off.
            light->SetSavedEnabled(light->IsEnabled());
            light->SetEnabled(false);
            light->Apply(false);
        }
    }
}

void LightManager::RestoreAfterFarObjects()
{
    for (Light* light : Lights())
    {
        if (!light->GetLightsFarObjects() && light->GetSavedEnabled())
        {
            light->SetEnabled(true);
            light->Apply(false);
        }
    }
}
