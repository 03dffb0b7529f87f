/*
 * Keeps a device light record in step with a scene transform and uploads it only after a change.
 * Construction, switching and movement set the light's own dirty flag and the manager's changed
 * flag; the manager's Update then finds a slot and calls Apply, which sends the record and clears
 * the dirty flag. The light also keeps the manager's count of enabled lights, so SetEnabled and
 * the destructor adjust it in step with m_enabled.
 */
#include "engine/Light.h"

#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LightManager.h"
#include "engine/render/RenderDevice.h"
#include "game/Root.h"

namespace
{
constexpr float kLightSphereRadius = 5.0f;

// The debug outline's colour by light type (point, spot, directional) and the axis lines' colours.
constexpr uint32_t kOutlineColors[3] = {0xFFFF0000, 0xFFFFFF00, 0xFF0000FF};
constexpr uint32_t kAxisColors[3] = {0xFF00FF00, 0xFFFF0000, 0xFF0000FF};
} // namespace

Light::Light(LightManager& manager, const LightDesc& parameters)
    : LayerItem(LAYER_LIGHT), m_manager(manager), m_parameters(parameters)
{
    SetKind(kSceneKindLight);
    GetBounds().outer.radius = kLightSphereRadius;
    m_manager.MarkChanged();
    // m_enabled starts at 0, so this counts as a change and raises the manager's count by one.
    SetEnabled(true);
}

Light::~Light()
{
    // A disabled light may still hold a slot: the slot must not keep pointing at it.
    if (m_slot >= 0)
    {
        if (m_enabled && m_manager.GetDevice())
            m_manager.GetDevice()->EnableLight(m_slot, false);
        if (m_manager.GetSlotLight(m_slot) == this)
            m_manager.ClearSlot(m_slot);
    }
    if (m_enabled)
    {
        m_manager.AddEnabled(-1);
        m_manager.MarkChanged();
    }
}

void Light::SetEnabled(bool on)
{
    // The early return keeps the count right: switching on twice must add one only once.
    if (on == IsEnabled())
        return;
    m_manager.AddEnabled(on ? 1 : -1);
    m_dirty = 1;
    m_manager.MarkChanged();
    m_enabled = on ? 1 : 0;
}

void Light::MarkDirty()
{
    m_dirty = 1;
    m_manager.MarkChanged();
}

void Light::OnTransformChanged(int32_t)
{
    const Vector3& position = GetWorldPosition();
    const Vector3 forward = GetWorldRotation().GetAxisZ();
    m_parameters.position[0] = position.x;
    m_parameters.position[1] = position.y;
    m_parameters.position[2] = position.z;
    m_parameters.direction[0] = forward.x;
    m_parameters.direction[1] = forward.y;
    m_parameters.direction[2] = forward.z;
    MarkDirty();
}

void Light::Apply(bool forceOff)
{
    if (!m_dirty)
        return;
    if (RenderDevice* device = m_manager.GetDevice())
    {
        device->SetLight(m_slot, m_parameters);
        device->EnableLight(m_slot, m_enabled && !forceOff);
    }
    // Cleared even without a device; RestoreDeviceObjects marks the holders of a slot again.
    m_dirty = 0;
}

void Light::RestoreDeviceObjects()
{
    SetDeviceObjectsValid(1);
    // A light without a slot needs no marking: eviction leaves it dirty, and enabling it again
    // makes it dirty.
    if (m_slot >= 0)
        MarkDirty();
}

void Light::Render(int32_t, const Matrix4& matrix)
{
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    // The outline is the box of the light's sphere, its axes as long as the sphere's radius.
    const BoundingSphere& sphere = GetBounds().outer;
    const Vector3 reach{sphere.radius, sphere.radius, sphere.radius};
    const int32_t type = m_parameters.type;
    const uint32_t outline = type >= 0 && type < 3 ? kOutlineColors[type] : kOutlineColors[LIGHT_POINT];
    engine->DrawBox(sphere.centre - reach, sphere.centre + reach, matrix, outline);
    const Vector3 origin = matrix.TransformPoint(sphere.centre);
    for (int row = 0; row < 3; ++row)
    {
        // The matrix rows serve as the axes and are not normalised, so a scale in the matrix
        // stretches the lines too.
        const Vector3 axis{matrix.m[4 * row], matrix.m[4 * row + 1], matrix.m[4 * row + 2]};
        engine->DrawLine(origin, origin + axis * sphere.radius, kAxisColors[row], kAxisColors[row]);
    }
}
