#pragma once
// How the rest of the game makes one-off effects without knowing the effect
// classes: each function builds an effect from a description name or a few
// numbers, places it in the scene and hands it to its layer, which updates and
// draws it until it deletes itself or its parent goes. The caller may keep the
// returned pointer to steer the effect but does not delete it, except the
// tractor beam, which belongs to the caller.

#include "core/Vector3.h"

#include <cstdint>

class DustFX;
class ParticleSystem2;
class RayStripFX;
class SceneObject;

// A screen flash of the description (a missing file gives the default one), unless the sphere of
// the visible radius about the position is outside the camera's view: radius 0 takes the
// description's visibleRadius, a negative one never culls. Dims the colours towards opaque black
// beyond the description's maxDistance. 0 when culled, else 1.
int32_t CreateFlashFX(const char* name, float visibleRadius, const Vector3& position);
// A particle system of the description at the position, its z axis along the direction, under the
// parent with the inheritance mode (the world node with mode 1 for a null parent); null when the
// description cannot be loaded.
ParticleSystem2* CreateParticleSystem(const char* name, const Vector3& position, const Vector3& direction,
                                      SceneObject* parent, int32_t inheritance);
// An explosion by name at the position in the parent's frame (parent required): an explosion
// description (CreateExplosion with 1, 0, 1) for a name ending in "EXP", else one burst of flashes of
// that flash description (a missing file gives the default one) that goes with the parent. 1 when
// something was made.
int32_t CreateExplosionEffect(const char* name, const Vector3& position, SceneObject* parent);
// A cloud of count sprites in a box of the size about the world node's origin, with the texture
// name + ".dds" cut into n × n cells of 256 / n pixels, each sprite a random cell, size and angle.
DustFX* CreateDustFX(const char* name, int32_t n, int32_t count, const Vector3& size, int32_t concentrate);
// The cloud of the file "DATA\PFX\DustFX\" + name under the world node; null (nothing left behind)
// when the file cannot be opened or read.
DustFX* LoadDustFX(const char* name);
// An endless, additive, scrolling beam of "tractorbeam.dds", attached to nothing: the caller owns it.
RayStripFX* CreateTractorBeam();
