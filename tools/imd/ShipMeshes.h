#pragma once
// The meshes of the demo ships and their fitted modules, shared by the mesh tool
// (which writes them into the data tree) and the tests, golden images and
// benchmarks that fit modules to ships:
//   "fighter_a"  a fighter hull pointing along +z with the places its module
//                arrays use: "SMALLGUN:Left", "SMALLGUN:Right", "BIGGUN:Nose",
//                "ROCKETS:Pod" and "TURRET:Top", and two engines at the stern;
//   "biggun_a"   a big gun barrel with its "GUNPOINT:Muzzle";
//   "launcher_a" a rocket pod with its "GUNPOINT:Tube";
//   "rocket_a"   a rocket along +z with one engine at its tail, whose trail shows;
//   "turret_a"   a turret base whose "TURRETGUNS:Guns" point carries the rise
//                angles and names the barrels' mesh "barrels_a";
//   "barrels_a"  three barrels side by side along +z, a "GUNPOINT" at each muzzle;
//   "laser_a"    a laser emitter with its "GUNPOINT:Lens";
//   "raider_a"   the raiders' fighter: another shape and colour on the same points;
//   "corvette_a" a larger hull along +z with four "SMALLGUN" points, two
//                "BIGGUN", one "TURRET", two engines and two glow flares.
// The hulls are lofted bodies and plates with flat facets, their plating textures
// written by tools/hull.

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

// A material of plain colour (0..1 per channel) without a texture, shining with the power.
inline Material Plain(const char* name, Vec3 colour, float shine)
{
    Material material;
    material.name = name;
    material.diffuse[0] = material.ambient[0] = colour.x;
    material.diffuse[1] = material.ambient[1] = colour.y;
    material.diffuse[2] = material.ambient[2] = colour.z;
    material.specular[0] = material.specular[1] = material.specular[2] = 0.9f;
    material.power = shine;
    return material;
}

// The materials of a hull: its plating texture, its canopy's glass and the engines' dark metal.
enum HullMaterial : int32_t
{
    kPlating,
    kGlass,
    kMetal
};

inline void AddHullMaterials(Mesh& mesh, const char* name, const char* plating, Vec3 glass)
{
    mesh.materials.push_back(Textured(name, plating));
    mesh.materials.push_back(Plain("glass", glass, 40.0f));
    mesh.materials.push_back(Plain("metal", {0.28f, 0.28f, 0.3f}, 10.0f));
}

// The points, bounds and sub-spheres that the fighter and the raider share: both hulls carry the same
// modules and collide the same, only their shapes and colours differ. The engines' trails take the
// colour.
inline void AddFighterPoints(Mesh& mesh, uint32_t trailColour)
{
    for (const float x : {-0.4f, 0.4f})
    {
        RefPoint engine = Engine("Fire:trail.dds hull.efx", x, -2.1f, {0.4f, 0.4f, 2.5f});
        engine.value = trailColour;
        mesh.refPoints.push_back(engine);
    }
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
}

// Two engine nozzles at the stern, at the engine points' x, from the hull's inside to its end.
inline void AddNozzles(Mesh& mesh, float x, float z, float radius)
{
    for (const float side : {-x, x})
        mesh.parts.push_back(
            Loft({{z + 0.5f, radius, radius, side, 0.0f}, {z, radius * 0.85f, radius * 0.85f, side, 0.0f}}, 8,
                 kMetal, 1.0f));
}

// The player's fighter: a slim pointed body with a blue canopy, swept wings with a gun pod at each
// tip and two canted tail fins; pale plating with a blue band.
inline Mesh FighterMesh()
{
    constexpr float kRepeats = 0.25f;
    Mesh mesh;
    AddHullMaterials(mesh, "fighter", "demo\\fighter.dds", {0.2f, 0.45f, 0.8f});
    mesh.parts.push_back(Loft({{2.3f, 0.0f, 0.0f, 0.0f, -0.05f},
                               {1.5f, 0.3f, 0.22f},
                               {0.4f, 0.52f, 0.36f, 0.0f, 0.02f},
                               {-1.3f, 0.58f, 0.4f},
                               {-2.0f, 0.5f, 0.32f}},
                              8, kPlating, kRepeats));
    mesh.parts.push_back(Loft({{1.25f, 0.0f, 0.0f, 0.0f, 0.2f},
                               {0.8f, 0.2f, 0.16f, 0.0f, 0.3f},
                               {0.0f, 0.24f, 0.18f, 0.0f, 0.34f},
                               {-0.7f, 0.0f, 0.0f, 0.0f, 0.3f}},
                              8, kGlass, 1.0f));
    const std::vector<Vec3> wing = {
        {0.45f, -0.08f, 0.7f}, {2.0f, -0.08f, -0.75f}, {2.0f, -0.08f, -1.45f}, {0.45f, -0.08f, -1.6f}};
    const std::vector<Vec3> fin = {
        {0.42f, 0.3f, -0.9f}, {0.66f, 1.0f, -1.65f}, {0.66f, 1.0f, -2.05f}, {0.42f, 0.3f, -1.95f}};
    for (const auto& outline : {wing, Mirrored(wing)})
        mesh.parts.push_back(Plate(outline, {0.0f, 0.12f, 0.0f}, kPlating, kRepeats));
    for (const auto& outline : {fin, Mirrored(fin)})
        mesh.parts.push_back(Plate(outline, {0.08f, 0.0f, 0.0f}, kPlating, kRepeats));
    for (const float x : {-1.9f, 1.9f})
        mesh.parts.push_back(Loft({{0.6f, 0.0f, 0.0f, x, -0.08f},
                                   {0.3f, 0.14f, 0.14f, x, -0.08f},
                                   {-1.3f, 0.14f, 0.14f, x, -0.08f},
                                   {-1.6f, 0.08f, 0.08f, x, -0.08f}},
                                  8, kPlating, kRepeats));
    AddNozzles(mesh, 0.4f, -2.1f, 0.24f);
    AddFighterPoints(mesh, 0xFF60A0FF);
    return mesh;
}

// The raiders' fighter: a short thick pod with an amber canopy, a narrow wing across its stern
// whose tips run forward into two long prongs past the nose, their guns at the ends, and one tall
// fin on the back: a pincer where the player's fighter is an arrow. Rust-red plating with an amber
// band.
inline Mesh RaiderMesh()
{
    constexpr float kRepeats = 0.25f;
    Mesh mesh;
    AddHullMaterials(mesh, "raider", "demo\\raider.dds", {0.9f, 0.6f, 0.15f});
    mesh.parts.push_back(Loft({{1.3f, 0.0f, 0.0f},
                               {0.8f, 0.5f, 0.36f},
                               {-0.6f, 0.72f, 0.5f},
                               {-1.6f, 0.6f, 0.42f},
                               {-2.0f, 0.5f, 0.32f}},
                              8, kPlating, kRepeats));
    mesh.parts.push_back(Loft({{0.9f, 0.0f, 0.0f, 0.0f, 0.25f},
                               {0.5f, 0.26f, 0.16f, 0.0f, 0.38f},
                               {-0.2f, 0.28f, 0.18f, 0.0f, 0.44f},
                               {-0.5f, 0.0f, 0.0f, 0.0f, 0.42f}},
                              8, kGlass, 1.0f));
    const std::vector<Vec3> wing = {
        {0.5f, 0.0f, -0.5f}, {1.9f, 0.0f, -0.8f}, {1.9f, 0.0f, -1.5f}, {0.5f, 0.0f, -1.5f}};
    const std::vector<Vec3> fin = {
        {0.0f, 0.4f, -0.3f}, {0.0f, 1.25f, -1.6f}, {0.0f, 1.25f, -2.0f}, {0.0f, 0.4f, -1.9f}};
    for (const auto& outline : {wing, Mirrored(wing)})
        mesh.parts.push_back(Plate(outline, {0.0f, 0.16f, 0.0f}, kPlating, kRepeats));
    mesh.parts.push_back(Plate(fin, {0.1f, 0.0f, 0.0f}, kPlating, kRepeats));
    for (const float x : {-1.9f, 1.9f})
    {
        mesh.parts.push_back(Loft({{1.2f, 0.2f, 0.2f, x, 0.0f},
                                   {0.2f, 0.26f, 0.24f, x, 0.0f},
                                   {-1.4f, 0.26f, 0.24f, x, 0.0f},
                                   {-1.8f, 0.0f, 0.0f, x, 0.0f}},
                                  8, kPlating, kRepeats));
        mesh.parts.push_back(
            Loft({{1.75f, 0.0f, 0.0f, x, 0.0f}, {1.55f, 0.1f, 0.1f, x, 0.0f}, {1.1f, 0.12f, 0.12f, x, 0.0f}},
                 8, kMetal, 1.0f));
    }
    AddNozzles(mesh, 0.4f, -2.1f, 0.28f);
    AddFighterPoints(mesh, 0xFFFF7040);
    return mesh;
}

// The player's corvette: a long hull with a bridge and its windows on the back, gun sponsons along
// the flanks, wide swept fins with the navigation lights at their tips, a tall fin at the stern and
// two engines; pale plating with a blue band.
inline Mesh CorvetteMesh()
{
    constexpr float kRepeats = 0.16f;
    Mesh mesh;
    AddHullMaterials(mesh, "corvette", "demo\\corvette.dds", {0.25f, 0.55f, 0.9f});
    mesh.parts.push_back(Loft({{5.3f, 0.0f, 0.0f, 0.0f, -0.2f},
                               {4.2f, 0.8f, 0.55f, 0.0f, -0.1f},
                               {2.0f, 1.5f, 0.85f},
                               {-2.5f, 1.6f, 0.9f},
                               {-4.6f, 1.3f, 0.75f},
                               {-5.0f, 1.1f, 0.6f}},
                              8, kPlating, kRepeats));
    mesh.parts.push_back(Loft({{0.4f, 0.0f, 0.0f, 0.0f, 0.85f},
                               {-0.3f, 0.55f, 0.35f, 0.0f, 1.05f},
                               {-1.7f, 0.65f, 0.4f, 0.0f, 1.05f},
                               {-2.2f, 0.5f, 0.3f, 0.0f, 1.0f}},
                              8, kPlating, kRepeats));
    mesh.parts.push_back(Loft({{0.15f, 0.0f, 0.0f, 0.0f, 1.1f},
                               {-0.3f, 0.45f, 0.2f, 0.0f, 1.22f},
                               {-0.9f, 0.45f, 0.2f, 0.0f, 1.28f},
                               {-1.1f, 0.0f, 0.0f, 0.0f, 1.22f}},
                              8, kGlass, 1.0f));
    for (const float x : {-1.55f, 1.55f})
        mesh.parts.push_back(Loft({{3.4f, 0.0f, 0.0f, x, -0.3f},
                                   {2.8f, 0.3f, 0.25f, x, -0.3f},
                                   {-1.0f, 0.35f, 0.3f, x, -0.3f},
                                   {-1.6f, 0.0f, 0.0f, x, -0.3f}},
                                  8, kPlating, kRepeats));
    const std::vector<Vec3> wing = {
        {1.4f, -0.2f, -1.0f}, {4.2f, -0.2f, -2.2f}, {4.2f, -0.2f, -3.1f}, {1.4f, -0.2f, -4.2f}};
    for (const auto& outline : {wing, Mirrored(wing)})
        mesh.parts.push_back(Plate(outline, {0.0f, 0.16f, 0.0f}, kPlating, kRepeats));
    mesh.parts.push_back(
        Plate({{0.0f, 0.8f, -3.0f}, {0.0f, 2.0f, -4.4f}, {0.0f, 2.0f, -5.1f}, {0.0f, 0.8f, -4.8f}},
              {0.14f, 0.0f, 0.0f}, kPlating, kRepeats));
    AddNozzles(mesh, 0.8f, -5.2f, 0.42f);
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

// A slim body with a pointed nose and one engine at the tail.
inline Mesh RocketMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Plain("rocket", {0.75f, 0.75f, 0.7f}, 20.0f));
    mesh.parts.push_back(Box(0.08f, 0.08f, 0.4f, 0));
    Part nose = SpherePart(0.1f, 4, 6, 0);
    Place(nose, {0.0f, 0.0f, 0.4f}, {1.0f, 1.0f, 2.0f});
    mesh.parts.push_back(nose);
    mesh.refPoints.push_back(Engine("Fire:trail.dds hull.efx", 0.0f, -0.45f, {0.15f, 0.15f, 1.5f}));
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
