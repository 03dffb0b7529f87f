/*
 * Covers a hull with explosions. Start hangs this object under the hull, settles the number,
 * length and size of the explosions, and then either builds the flashes itself or hands over to
 * StartComposite. Both paths take the number per mesh from ShareOut, each place from
 * RandomPointOnHull and each start time from ExplosionDelay.
 */
#include "effects/MeshExplosionFX.h"

#include "core/Quaternion.h"
#include "effects/CompositeExplosion.h"
#include "effects/DescriptionCache.h"
#include "effects/EffectRandom.h"
#include "effects/ExplosionFX.h"

#include <cmath>

namespace
{
// Every flame is an explosion of its own with its flashes; a hull never shows more at once.
constexpr int32_t kMaxFlames = 256;
} // namespace

int32_t MeshExplosionFX::Start(SceneObject* hull, const char* name, int32_t count, float time, float size,
                               int32_t flags)
{
    if (hull == nullptr)
        return 0;
    hull->AttachChild(this, 1);
    const float radius = hull->GetBoundingSphere(kSceneKindMesh).radius;
    if (time <= 0.0f)
        time = 1.0f;
    // The count, or the hull's size and the burning time, come from descriptions: either is cut
    // to the flames a hull can show.
    const double wanted = count == -1 ? 2.0 + std::trunc(radius * time * 3.0f) : count;
    // A count of -1 on a hull of radius 10 burning for 2 seconds wants 2 + trunc(60) = 62 flames;
    // radius 100 for 1 second wants 302 and is cut to 256.
    count = LimitDescriptionCount(wanted, "MeshExplosionFX flames", kMaxFlames);
    if (NamesCompositeExplosion(name))
        return StartComposite(hull, name, count, time, flags);

    // A missing description leaves the default one: a "fire.dds" flash of size 1 per explosion.
    ExplosionFXProperties description;
    description.Init(name);
    if (size == -1.0f)
        size = radius * 0.33333334f;
    if (size > 0.0f)
    {
        // Keeps the ratio of spread to base, so it must run before the base is overwritten: base 2
        // with spread 0.5 and a new size of 4 gives spread 1. A base of 0 has no ratio, and its
        // spread stays.
        if (description.baseFlashSize != 0.0f)
            description.flashSizeSpread = description.flashSizeSpread / description.baseFlashSize * size;
        description.baseFlashSize = size;
    }
    for (const Share& share : ShareOut(*hull, count))
        for (int32_t j = 0; j < share.count; ++j)
        {
            auto* flash = new ExplosionFX();
            // One description serves all flashes; only the delay changes between them, so it has
            // to be set before Init reads it.
            description.explosionGlobalDelay = ExplosionDelay(j, share.count, time);
            if (flags != 0)
                flash->SetOwnedByParent(false);
            flash->Init(description);
            flash->SetPosition(RandomPointOnHull(*share.mesh));
            AttachChild(flash, 1);
        }
    return count > 0 ? 1 : 0;
}

int32_t MeshExplosionFX::StartComposite(SceneObject* hull, const char* name, int32_t count, float time,
                                        int32_t flags)
{
    for (const Share& share : ShareOut(*hull, count))
        for (int32_t j = 0; j < share.count; ++j)
            CreateExplosion(name, RandomPointOnHull(*share.mesh), share.mesh, 2,
                            ExplosionDelay(j, share.count, time), flags);
    return 1;
}

std::vector<MeshExplosionFX::Share> MeshExplosionFX::ShareOut(SceneObject& hull, int32_t count)
{
    // The hull is the first entry even without sub-meshes, so the list is never empty and the
    // modulo below has a divisor.
    std::vector<Share> shares{{&hull, 0}};
    for (SceneObject* child : hull.GetChildren())
        if (child->GetKind() == kSceneKindMesh)
            shares.push_back({child, 0});

    float sum = 0.0f;
    for (const Share& share : shares)
        sum += share.mesh->GetBounds().outer.radius;
    if (sum <= 0.0f)
        sum = 1.0f;
    int32_t remaining = count;
    for (Share& share : shares)
    {
        // Ten explosions over radii 9.4 and 0.6 give parts of 9.4 and 0.6: the first rounds to 9,
        // the second is under 0.7 and becomes 0, and the one left over is drawn at random.
        float part = static_cast<float>(count) * (1.0f / sum * share.mesh->GetBounds().outer.radius);
        if (part < 0.7f)
            part = 0.0f;
        share.count = static_cast<int32_t>(std::nearbyint(part));
        remaining -= share.count;
    }
    // What rounding handed out too many is not taken back.
    for (; remaining > 0; --remaining)
        ++shares[static_cast<size_t>(Rand()) % shares.size()].count;
    return shares;
}

Vector3 MeshExplosionFX::RandomPointOnHull(const SceneObject& mesh)
{
    const SphereSet& spheres = mesh.GetBounds();
    const float r = spheres.outer.radius;
    const Vector3 direction = RandomDirection();
    // Two radii out is outside the outer sphere, and the ray runs back through its centre.
    const Vector3 start = spheres.outer.centre - direction * (2.0f * r);
    const float distance = spheres.RayDistance(start, direction);
    if (distance < 0.0f)
        return Vector3::kZero;
    Vector3 point = start + direction * distance;
    mesh.GetWorldRotation().Rotate(point);
    return point;
}

float MeshExplosionFX::ExplosionDelay(int32_t j, int32_t n, float time)
{
    // With n = 4 and time 2, explosions 0 and 2 start at 0 and 1.
    return j % 2 == 1 ? RandUnitFloat() * time : time * static_cast<float>(j) / static_cast<float>(n);
}
