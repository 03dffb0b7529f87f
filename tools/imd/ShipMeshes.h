#pragma once
// The meshes of the demo ships and their fitted modules, shared by the mesh tool
// (which writes them into the data tree) and the tests, golden images and
// benchmarks that fit modules to ships:
//   "fighter_a"  a fighter hull pointing along +z with the places its module
//                arrays use: "SMALLGUN:Left", "SMALLGUN:Right", "BIGGUN:Nose",
//                "ROCKETS:Pod" and "TURRET:Top", and two engines at the stern;
//   "biggun_a"   a big gun barrel with its "GUNPOINT:Muzzle";
//   "launcher_a" a rocket pod with its "GUNPOINT:Tube";
//   "turret_a"   a turret base whose "TURRETGUNS:Guns" point carries the rise
//                angles and names the barrels' mesh "barrels_a";
//   "barrels_a"  three barrels side by side along +z, a "GUNPOINT" at each muzzle;
//   "laser_a"    a laser emitter with its "GUNPOINT:Lens";
//   "corvette_a" a larger hull along +z with four "SMALLGUN" points, two
//                "BIGGUN", one "TURRET", two engines and two glow flares.

#include "tools/imd/ImdWriter.h"

namespace ImdWriter
{
// A material of the name with one texture on stage 1.
inline Material Textured(const char* name, const char* texture)
{
    Material material;
    material.name = name;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 0.6f;
    material.specular[0] = material.specular[1] = material.specular[2] = 0.4f;
    material.power = 20.0f;
    material.textures.push_back({1, texture, 0});
    return material;
}

// A reference point at (x, y, z), unrotated.
inline RefPoint At(const char* text, float x, float y, float z, Vec3 scale = {1, 1, 1},
                   uint32_t value = 0xFFFFFFFF)
{
    RefPoint point;
    point.text = text;
    point.matrix[12] = x;
    point.matrix[13] = y;
    point.matrix[14] = z;
    point.scale = scale;
    point.value = value;
    return point;
}

// An engine point at (x, 0, z) whose exhaust points astern (along -z).
inline RefPoint Engine(const char* text, float x, float z, Vec3 scale)
{
    RefPoint engine = At(text, x, 0.0f, z, scale, 0xFF60A0FF);
    engine.matrix[0] = -1.0f;
    engine.matrix[10] = -1.0f;
    return engine;
}

// Moves and stretches a part's vertices (normals are left as they are: the stretch is mild).
inline void Place(Part& part, Vec3 offset, Vec3 stretch)
{
    for (Vertex& vertex : part.vertices)
    {
        vertex.position = {vertex.position.x * stretch.x + offset.x, vertex.position.y * stretch.y + offset.y,
                           vertex.position.z * stretch.z + offset.z};
    }
}

inline Mesh FighterMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("fighter", "demo\\hull.dds"));
    mesh.parts.push_back(Box(0.7f, 0.4f, 2.0f, 0));
    Part wings = Box(2.2f, 0.08f, 0.7f, 0);
    Place(wings, {0.0f, -0.1f, -0.5f}, {1, 1, 1});
    mesh.parts.push_back(wings);
    for (const float x : {-0.4f, 0.4f})
        mesh.refPoints.push_back(Engine("Fire:trail.dds hull.efx", x, -2.1f, {0.4f, 0.4f, 2.5f}));
    mesh.refPoints.push_back(At("SMALLGUN:Left", -1.9f, -0.1f, 0.2f));
    mesh.refPoints.push_back(At("SMALLGUN:Right", 1.9f, -0.1f, 0.2f));
    mesh.refPoints.push_back(At("BIGGUN:Nose", 0.0f, -0.3f, 1.9f));
    mesh.refPoints.push_back(At("ROCKETS:Pod", 0.0f, -0.55f, -0.4f));
    mesh.refPoints.push_back(At("TURRET:Top", 0.0f, 0.45f, -0.6f));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 2.6f};
    mesh.subSpheres = {{{0.0f, 0.0f, 1.1f}, 1.0f},
                       {{0.0f, 0.0f, -1.0f}, 1.0f},
                       {{-1.5f, -0.1f, -0.5f}, 0.7f},
                       {{1.5f, -0.1f, -0.5f}, 0.7f}};
    return mesh;
}

inline Mesh CorvetteMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("corvette", "demo\\hull.dds"));
    mesh.parts.push_back(Box(1.6f, 0.9f, 5.0f, 0));
    Part bridge = Box(0.8f, 0.5f, 1.4f, 0);
    Place(bridge, {0.0f, 0.7f, -1.0f}, {1, 1, 1});
    mesh.parts.push_back(bridge);
    Part fins = Box(4.4f, 0.15f, 1.6f, 0);
    Place(fins, {0.0f, -0.2f, -2.6f}, {1, 1, 1});
    mesh.parts.push_back(fins);
    for (const float x : {-0.8f, 0.8f})
    {
        mesh.refPoints.push_back(Engine("Fire:fighter.tl fighter.efx", x, -5.2f, {0.7f, 0.7f, 4.0f}));
        mesh.refPoints.push_back(At("FLARE:T1", x * 5.0f, -0.2f, -2.6f, {1, 1, 1}, 0xFFFF4040));
    }
    mesh.refPoints.push_back(At("SMALLGUN:FrontLeft", -1.0f, -0.3f, 3.0f));
    mesh.refPoints.push_back(At("SMALLGUN:FrontRight", 1.0f, -0.3f, 3.0f));
    mesh.refPoints.push_back(At("SMALLGUN:RearLeft", -2.0f, -0.3f, -2.0f));
    mesh.refPoints.push_back(At("SMALLGUN:RearRight", 2.0f, -0.3f, -2.0f));
    mesh.refPoints.push_back(At("BIGGUN:Nose", 0.0f, -0.6f, 4.9f));
    mesh.refPoints.push_back(At("BIGGUN:Keel", 0.0f, -1.05f, 3.0f));
    mesh.refPoints.push_back(At("TURRET:Top", 0.0f, 1.0f, 1.0f));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 5.6f};
    mesh.subSpheres = {{{0.0f, 0.0f, 2.6f}, 1.6f},
                       {{0.0f, 0.0f, -0.4f}, 1.6f},
                       {{0.0f, 0.0f, -3.2f}, 1.6f},
                       {{-1.9f, -0.2f, -2.6f}, 0.9f},
                       {{1.9f, -0.2f, -2.6f}, 0.9f}};
    return mesh;
}

// A barrel along +z from the point it hangs at, its muzzle at the far end.
inline Mesh BigGunMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("biggun", "demo\\panel.dds"));
    Part barrel = Box(0.12f, 0.12f, 0.9f, 0);
    Place(barrel, {0.0f, 0.0f, 0.9f}, {1, 1, 1});
    mesh.parts.push_back(barrel);
    mesh.refPoints.push_back(At("GUNPOINT:Muzzle", 0.0f, 0.0f, 1.8f));
    return mesh;
}

// A flat pod of two tubes under the hull.
inline Mesh LauncherMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("launcher", "demo\\panel.dds"));
    mesh.parts.push_back(Box(0.45f, 0.15f, 0.8f, 0));
    mesh.refPoints.push_back(At("GUNPOINT:Tube", 0.0f, 0.0f, 0.85f));
    return mesh;
}

inline Mesh TurretModuleMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("turret", "demo\\panel.dds"));
    mesh.parts.push_back(SpherePart(0.3f, 6, 12, 0));
    mesh.refPoints.push_back(
        At("TURRETGUNS:Guns|MinRiseAngle=0 MaxRiseAngle=80 BarrelsMeshName=barrels_a", 0.0f, 0.2f, 0.0f));
    return mesh;
}

inline Mesh BarrelsMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("barrels", "demo\\panel.dds"));
    for (const float x : {-0.15f, 0.0f, 0.15f})
    {
        Part barrel = Box(0.04f, 0.04f, 0.35f, 0);
        Place(barrel, {x, 0.0f, 0.35f}, {1, 1, 1});
        mesh.parts.push_back(barrel);
    }
    mesh.refPoints.push_back(At("GUNPOINT:Left", -0.15f, 0.0f, 0.75f));
    mesh.refPoints.push_back(At("GUNPOINT:Middle", 0.0f, 0.0f, 0.75f));
    mesh.refPoints.push_back(At("GUNPOINT:Right", 0.15f, 0.0f, 0.75f));
    return mesh;
}

inline Mesh LaserMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("laser", "demo\\panel.dds"));
    Part emitter = Box(0.15f, 0.15f, 0.6f, 0);
    Place(emitter, {0.0f, 0.0f, 0.6f}, {1, 1, 1});
    mesh.parts.push_back(emitter);
    mesh.parts.push_back(SpherePart(0.2f, 6, 8, 0));
    mesh.refPoints.push_back(At("GUNPOINT:Lens", 0.0f, 0.0f, 1.25f));
    return mesh;
}
} // namespace ImdWriter
