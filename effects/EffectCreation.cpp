/*
 * Makes effects ready to show, mostly from a description or file name: each function creates the
 * object, fills it, and attaches it where a parent or the world node applies. Flashes and
 * explosions report only 1 or 0, while the others hand back the object. Without a texture manager
 * the dust and beam are made untextured.
 */
#include "effects/EffectCreation.h"

#include "core/Quaternion.h"
#include "effects/CompositeExplosion.h"
#include "effects/DustFX.h"
#include "effects/EffectRandom.h"
#include "effects/ExplosionFX.h"
#include "effects/FlashFX.h"
#include "effects/ParticleSystem2.h"
#include "effects/RayFX.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"

#include <string>

int32_t CreateFlashFX(const char* name, float visibleRadius, const Vector3& position)
{
    FlashFXProperties properties;
    properties.Init(name);
    Camera* camera = ParticleCamera();
    // A negative radius skips the visibility test. Zero borrows the description's radius, which is
    // checked again because it may be negative too.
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
        // Beyond maxDistance the colours move towards black in proportion: with a limit of 100, a
        // flash 400 away gets t = 0.25. A limit of 0 switches this off.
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
    // Checked before the system is allocated, so a failure leaves nothing to free.
    if (!properties.Init(name))
        return nullptr;
    auto* system = new ParticleSystem2();
    system->Init(properties, 0);
    system->SetPosition(position);
    system->SetRotation(QuaternionFromDirection(direction.GetNormalized()));
    // The caller's mode counts only with a parent; under the world it is replaced by 1. Without a
    // scene the system is returned unattached.
    if (parent == nullptr && g_RootScene != nullptr)
    {
        parent = &g_RootScene->GetWorld();
        inheritance = 1;
    }
    if (parent != nullptr)
        parent->AttachChild(system, inheritance);
    return system;
}

int32_t CreateExplosionEffect(const char* name, const Vector3& position, SceneObject* parent)
{
    if (parent == nullptr)
        return 0;
    // Flag bit 0 makes the parent own the parts. The result is 0 when the description file cannot
    // be opened.
    if (NamesCompositeExplosion(name))
        return CreateExplosion(name, position, parent, 1, 0.0f, 1);
    ExplosionFXProperties description;
    description.Init(name);
    auto* burst = new ExplosionFX();
    burst->Init(description);
    burst->SetPosition(position);
    parent->AttachChild(burst, 1);
    return 1;
}

DustFX* CreateDustFX(const char* name, int32_t n, int32_t count, const Vector3& size, int32_t concentrate)
{
    auto* cloud = new DustFX();
    // Comes first because the sizes, angles and texture corners below are set on existing sprites.
    cloud->Generate(count, size, concentrate != 0, false);
    SymbolTexture* texture = nullptr;
    if (TextureManager* textures = Root::Find<TextureManager>(); textures != nullptr && n > 0)
    {
        const std::string file = std::string(name != nullptr ? name : "") + ".dds";
        // For n = 4 this asks for 16 cells of 64 by 64; the test for n above 0 keeps the division
        // valid.
        texture = textures->GetSymbollTexture(file.c_str(), n * n, 256 / n, 256 / n, -1);
    }
    cloud->SetTexture(texture);
    // Sizes fall between 0.1 and 2.1 whatever the distance from the centre.
    cloud->SetSizesByDistance(0.1f, 2.0f, 0);
    cloud->SetAngles(0.0f, 3.1415927f);
    const int32_t cells = n * n;
    for (int32_t i = 0; i < cloud->GetCount(); ++i)
    {
        const int32_t cell = cells > 0 ? Rand() % cells : 0;
        // A cell the texture does not have (as when it did not load) shows the whole texture.
        TexRect rect;
        // SetTexture gave the reference to the cloud, which keeps the texture alive while its
        // cells are read.
        if (texture != nullptr && cell < texture->GetCellCount())
            rect = texture->Cells()[static_cast<size_t>(cell)];
        cloud->SetParticleTexCoords(i, rect.u1, rect.v1, rect.u4, rect.v4);
    }
    cloud->InvalidateVertices();
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(cloud, 1);
    return cloud;
}

DustFX* LoadDustFX(const char* name)
{
    auto* cloud = new DustFX();
    if (!cloud->InitFromFile(name))
    {
        // A failed read can leave the cloud partly filled, so it is discarded whole.
        delete cloud;
        return nullptr;
    }
    if (g_RootScene != nullptr)
        g_RootScene->GetWorld().AttachChild(cloud, 1);
    return cloud;
}

// Sets up only the look; the beam is not attached here, so placing it is left to the caller.
RayStripFX* CreateTractorBeam()
{
    auto* beam = new RayStripFX();
    if (TextureManager* textures = Root::Find<TextureManager>())
        beam->SetTexture(textures->GetTexture("tractorbeam.dds", 2, -1, 1));
    beam->SetBlendMode(3);
    beam->SetLifeTime(0.0f, 0.0f);
    beam->SetSegmentSpeed(-3.0f);
    beam->SetSegmentation(4, 2, 2, 3.0f);
    return beam;
}
