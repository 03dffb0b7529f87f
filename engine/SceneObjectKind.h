#pragma once
// The kind word of a scene object. Bounding spheres are merged by kind and
// children are collected by kind, so the numbers are shared by every
// subsystem that places objects in the scene.

#include <cstdint>

enum SceneObjectKind : int32_t
{
    kSceneKindNone = 0,
    kSceneKindMesh = 1,
    kSceneKindLight = 2,
    kSceneKindCamera = 3,
    kSceneKindTrail = 5,
    kSceneKindGlow = 6,
    kSceneKindScreenSymbol = 7,
    kSceneKindLineObject = 8,
    kSceneKindAura = 9,
    kSceneKindBoundEllipse = 10,
    kSceneKindDust = 11,
    kSceneKindStreakField = 12,
    kSceneKindLensFlare = 13,
    kSceneKindParticleEffect = 14,
};
