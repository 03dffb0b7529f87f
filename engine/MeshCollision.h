#pragma once
// The geometry behind the collision and picking queries of mesh objects: rays
// against triangles and spheres, spheres against spheres, and spheres moving
// along a motion vector. All in one space; the callers move their data there.

#include "core/Vector3.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <span>

// The distance along the unit ray to the nearest front face of the triangle list, or -1 when none is
// hit. Faces behind the origin do not count, so an occluder test never sees what lies behind it.
// Triangles whose indices pass the positions, or without a face normal, are skipped.
float RayTrianglesDistance(std::span<const Vector3> positions, std::span<const int32_t> indices,
                           std::span<const Vector3> faceNormals, const Vector3& origin,
                           const Vector3& direction);

// Grows the box (centre, half-extents) just enough to hold the point.
void GrowBox(Vector3& centre, Vector3& halfExtents, const Vector3& point);
// The box of the positions: the first position grown by the minimum and the maximum corner of all
// others; a zero box for no positions.
void ComputeBox(std::span<const Vector3> positions, Vector3& centre, Vector3& halfExtents);

// True when the two spheres touch or overlap.
bool SpheresIntersect(const BoundingSphere& a, const BoundingSphere& b);
// True when the outer spheres meet and a sub-sphere of a meets one of b; the first pair found (by a's
// index, then b's) goes to indexA and indexB.
bool SphereSetsIntersect(const SphereSet& a, const SphereSet& b, int32_t& indexA, int32_t& indexB);
// True when sphere a, moved along motion, meets b on the way; allowBehind accepts a contact up to
// one radius sum behind the start. False for no motion.
bool SphereSweepHits(const BoundingSphere& a, const Vector3& motion, const BoundingSphere& b,
                     bool allowBehind);
// How far sphere a moves along motion before it touches b, or -1 (no motion, already overlapping, or no
// contact within the motion). The touching point goes to contact.
float SphereSweepDistance(const BoundingSphere& a, const Vector3& motion, const BoundingSphere& b,
                          Vector3& contact);
