#include "effects/EffectCreation.h"

#include "core/Quaternion.h"
#include "effects/FlashFX.h"
#include "effects/ParticleSystem2.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/RootScene.h"

int32_t CreateFlashFX(const char* name, float visibleRadius, const Vector3& position)
{
    FlashFXProperties properties;
    properties.Init(name);
    Camera* camera = ParticleCamera();
    if (visibleRadius >= 0.0f)
    {
        if (visibleRadius == 0.0f)
            visibleRadius = properties.visibleRadius;
        if (visibleRadius >= 0.0f && camera != nullptr &&
            !camera->GetFrustum().ContainsSphere(position, visibleRadius, false))
            return 0;
    }
    auto* flash = new FlashFX(properties.isAdditive ? 3 : 1);
    Color start = properties.startColor;
    Color middle = properties.middleColor;
    Color end = properties.endColor;
    if (properties.maxDistance != 0.0f && camera != nullptr)
    {
        const float distance = (position - camera->GetWorldPosition()).Length();
        const float t = distance > properties.maxDistance ? properties.maxDistance / distance : 1.0f;
        const Color black(0.0f, 0.0f, 0.0f, 1.0f);
        start.FromARGB(black.LerpToARGB(start, t));
        middle.FromARGB(black.LerpToARGB(middle, t));
        end.FromARGB(black.LerpToARGB(end, t));
    }
    flash->Setup(start, middle, end, properties.startTime, properties.endTime, properties.middleTime, true);
    flash->Start(properties.startDelay);
    return 1;
}

ParticleSystem2* CreateParticleSystem(const char* name, const Vector3& position, const Vector3& direction,
                                      SceneObject* parent, int32_t inheritance)
{
    ParticleSystem2Properties properties;
    if (!properties.Init(name))
        return nullptr;
    auto* system = new ParticleSystem2();
    system->Init(properties, 0);
    system->SetPosition(position);
    system->SetRotation(QuaternionFromDirection(direction.GetNormalized()));
    if (parent == nullptr && g_RootScene != nullptr)
    {
        parent = &g_RootScene->GetWorld();
        inheritance = 1;
    }
    if (parent != nullptr)
        parent->AttachChild(system, inheritance);
    return system;
}
