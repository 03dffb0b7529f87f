#pragma once
// Explosions over a destroyed hull: shared out among the hull and its
// sub-meshes in proportion to their size, put at random points of their
// surfaces and spread over a time span. A name ending in "EXP" makes each one a
// composite explosion; any other name is a flash description and each is one
// burst of flashes hung under this object, which follows the hull.

#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

class MeshExplosionFX final : public SceneObject
{
public:
    // One mesh to cover and its number of explosions.
    struct Share
    {
        SceneObject* mesh = nullptr;
        int32_t count = 0;
    };

    // A scene object at the origin, not yet attached.
    MeshExplosionFX() = default;

    // Attaches itself under the hull and covers it with count explosions (-1: from the hull's
    // size) starting over time seconds (0 or less: 1). For flash descriptions, size sets the flashes'
    // base size (-1: a third of the hull's radius; other values of 0 or less keep the description's)
    // and non-zero flags let them outlive the hull; composite explosions get flags as their own.
    // 1 for composite explosions; for flashes 1 when the count is positive, else 0.
    int32_t Start(SceneObject* hull, const char* name, int32_t count, float time, float size, int32_t flags);
    // The composite path of Start: one CreateExplosion per explosion; returns 1.
    int32_t StartComposite(SceneObject* hull, const char* name, int32_t count, float time, int32_t flags);

    // The hull and its direct mesh children, with their share of count by the radius of their own
    // spheres; what rounding leaves over goes to meshes drawn at random.
    static std::vector<Share> ShareOut(SceneObject& hull, int32_t count);
    // A random point of the mesh's sphere set, as an offset from its origin in world orientation;
    // the origin when the ray meets none of the spheres.
    static Vector3 RandomPointOnHull(const SceneObject& mesh);
    // The start delay of explosion j of n: evenly spread for even j, random for odd j.
    static float ExplosionDelay(int32_t j, int32_t n, float time);
};
