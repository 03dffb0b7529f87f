// Writes the demo meshes of the game's data tree as ".imd" files:
//   imdwrite <output folder>
// The shapes are made in code: a box, a sphere, a small ship hull with reference
// points for engines, guns, docking and glow flares and a turret module hung on it, the fighter
// hulls and the module meshes of tools/imd/ShipMeshes.h, the big hulls, their wrecks and the rescue
// pod of tools/imd/BigHullMeshes.h, a lumpy
// asteroid with four debris pieces, a crate, a portal ring whose PORTALIN point names its gate
// function, and the fallback mesh "empty_mesh" that objects show when their own mesh is missing.

#include "tools/imd/BigHullMeshes.h"
#include "tools/imd/ImdWriter.h"
#include "tools/imd/ShipMeshes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
using namespace ImdWriter;

// A panelled box of the half-extent.
Mesh PanelBox(const char* material, float half)
{
    Mesh mesh;
    mesh.materials.push_back(Textured(material, "demo\\panel.dds"));
    mesh.parts.push_back(Box(half, half, half, 0));
    return mesh;
}

Mesh BoxMesh()
{
    return PanelBox("crate", 1.0f);
}

Mesh SphereMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("planet", "demo\\planet.dds"));
    mesh.parts.push_back(SpherePart(1.0f, 12, 24, 0));
    return mesh;
}

Mesh EmptyMesh()
{
    Mesh mesh;
    Material material;
    material.name = "empty";
    material.diffuse[0] = 1.0f;
    material.diffuse[1] = 0.0f;
    material.diffuse[2] = 1.0f;
    mesh.materials.push_back(material);
    mesh.parts.push_back(Box(0.5f, 0.5f, 0.5f, 0));
    return mesh;
}

Mesh TurretMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("turret", "demo\\panel.dds"));
    Part base = SpherePart(0.35f, 6, 12, 0);
    mesh.parts.push_back(base);
    Part barrel = Box(0.06f, 0.06f, 0.5f, 0);
    Place(barrel, {0.0f, 0.1f, 0.5f}, {1, 1, 1});
    mesh.parts.push_back(barrel);
    mesh.refPoints.push_back(At("GunPoint:Barrel", 0.0f, 0.1f, 1.0f));
    return mesh;
}

// A small ship pointing along +z: a stretched body, two wings, two engines at the stern, two guns at
// the bow, a docking point below, a turret on top and glow flares: steady red and green lights on
// the wing tips, a blue light pulsing once a second on the stern and a white beacon blinking twice
// a second under the nose.
Mesh HullMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("hull", "demo\\hull.dds"));
    Part body = Box(0.8f, 0.5f, 2.5f, 0);
    mesh.parts.push_back(body);
    Part wings = Box(2.4f, 0.1f, 0.8f, 0);
    Place(wings, {0.0f, -0.1f, -0.6f}, {1, 1, 1});
    mesh.parts.push_back(wings);
    Part nose = SpherePart(0.6f, 8, 12, 0);
    Place(nose, {0.0f, 0.0f, 2.5f}, {1.2f, 0.8f, 1.0f});
    mesh.parts.push_back(nose);

    // The engines: a named trail and the default trail with a texture, both with the hull's glow, their
    // exhaust (local z) turned to point backwards.
    for (const auto& [text, x] :
         {std::pair{"Fire:hull.tl hull.efx", -0.5f}, std::pair{"Fire:trail.dds hull.efx", 0.5f}})
    {
        RefPoint engine = At(text, x, 0.0f, -2.6f, {0.5f, 0.5f, 3.0f}, 0xFF60A0FF);
        engine.matrix[0] = -1.0f;
        engine.matrix[10] = -1.0f;
        mesh.refPoints.push_back(engine);
    }
    mesh.refPoints.push_back(At("GunPoint:Left", -1.8f, -0.1f, 0.4f));
    mesh.refPoints.push_back(At("GunPoint:Right", 1.8f, -0.1f, 0.4f));
    mesh.refPoints.push_back(At("HangarIn:Dock", 0.0f, -0.7f, 0.0f));
    mesh.refPoints.push_back(At("Module:turret", 0.0f, 0.6f, 0.5f));
    mesh.refPoints.push_back(
        At("Turret:Top|MinRiseAngle=0 MaxRiseAngle=80 BarrelsMeshName=turret", 0.0f, 0.6f, -1.2f));
    mesh.refPoints.push_back(At("Flare:T0", -2.45f, -0.1f, -0.6f, {0.5f, 0.5f, 1.0f}, 0xFFFF3030));
    mesh.refPoints.push_back(At("Flare:T0", 2.45f, -0.1f, -0.6f, {0.5f, 0.5f, 1.0f}, 0xFF30FF30));
    mesh.refPoints.push_back(At("Flare:T1S10", 0.0f, 0.55f, -2.2f, {0.6f, 0.6f, 1.0f}, 0xFF4080FF));
    mesh.refPoints.push_back(At("Flare:T2S20", 0.0f, -0.55f, 1.8f, {0.7f, 0.7f, 1.0f}, 0xFFFFFFFF));

    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 3.4f};
    mesh.subSpheres = {{{0.0f, 0.0f, 1.6f}, 1.3f},
                       {{0.0f, 0.0f, -1.2f}, 1.3f},
                       {{-1.7f, -0.1f, -0.6f}, 0.9f},
                       {{1.7f, -0.1f, -0.6f}, 0.9f}};
    return mesh;
}

// A rock of about the radius: a sphere whose surface rises and falls with the direction, the same
// for the same seed.
Part LumpyPart(float radius, float seed)
{
    Part part = SpherePart(radius, 10, 16, 0);
    for (Vertex& vertex : part.vertices)
    {
        const Vec3 d = Normalized(vertex.position);
        const float lump = 1.0f + 0.14f * std::sin(3.0f * d.x + seed) * std::sin(2.0f * d.y + 0.5f * seed) +
                           0.08f * std::cos(5.0f * d.z + seed);
        vertex.position = {d.x * radius * lump, d.y * radius * lump, d.z * radius * lump};
    }
    return part;
}

// The asteroid: a lumpy rock of about 10 with a sub-sphere for its core and each of its four lobes,
// so sweeps meet its shape rather than one ball.
Mesh AsteroidMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("rock", "demo\\rock.dds"));
    mesh.parts.push_back(LumpyPart(10.0f, 0.7f));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 12.5f};
    mesh.subSpheres = {{{0.0f, 0.0f, 0.0f}, 8.0f},
                       {{4.0f, 2.0f, 0.0f}, 6.5f},
                       {{-4.0f, -1.0f, 2.0f}, 6.5f},
                       {{0.0f, 3.0f, -4.0f}, 6.0f},
                       {{1.0f, -4.0f, 3.0f}, 6.0f}};
    return mesh;
}

// A debris piece of the asteroid, each of the four its own size and shape.
Mesh RockChipMesh(int index)
{
    Mesh mesh;
    mesh.materials.push_back(Textured("rock", "demo\\rock.dds"));
    mesh.parts.push_back(
        LumpyPart(1.5f + 0.3f * static_cast<float>(index), 1.3f * static_cast<float>(index)));
    return mesh;
}

Mesh CrateMesh()
{
    return PanelBox("crate", 1.5f);
}

// A ring of eight blocks of radius 20 about the z axis, open along z, with the PORTALIN point in
// its middle naming the mission function that answers the gate.
Mesh GateMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Textured("gate", "demo\\hull.dds"));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 23.0f};
    for (int i = 0; i < 8; ++i)
    {
        const float angle = 0.7853982f * static_cast<float>(i);
        const Vec3 at{20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f};
        Part block = Box(3.0f, 3.0f, 2.0f, 0);
        Place(block, at, {1, 1, 1});
        mesh.parts.push_back(block);
        mesh.subSpheres.push_back({at, 4.0f});
    }
    mesh.refPoints.push_back(At("PortalIn:GATE_A", 0.0f, 0.0f, 0.0f));
    return mesh;
}

bool WriteFile(const std::string& path, const Mesh& mesh)
{
    const std::vector<uint8_t> bytes = Write(mesh);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: imdwrite <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct
    {
        const char* name;
        Mesh (*make)();
    } meshes[] = {
        {"empty_mesh", EmptyMesh},
        {"box", BoxMesh},
        {"sphere", SphereMesh},
        {"turret", TurretMesh},
        {"hull", HullMesh},
        {"asteroid_a", AsteroidMesh},
        {"rock_chip00", [] { return RockChipMesh(0); }},
        {"rock_chip01", [] { return RockChipMesh(1); }},
        {"rock_chip02", [] { return RockChipMesh(2); }},
        {"rock_chip03", [] { return RockChipMesh(3); }},
        {"crate", CrateMesh},
        {"gate_a", GateMesh},
        {"fighter_a", FighterMesh},
        {"raider_a", RaiderMesh},
        {"biggun_a", BigGunMesh},
        {"launcher_a", LauncherMesh},
        {"rocket_a", RocketMesh},
        {"turret_a", TurretModuleMesh},
        {"barrels_a", BarrelsMesh},
        {"laser_a", LaserMesh},
        {"corvette_a", CorvetteMesh},
        {"mothership_a", MothershipMesh},
        {"mothership_a_destroyed", MothershipWreckMesh},
        {"station_a", StationMesh},
        {"station_a_wreck", StationWreckMesh},
        {"rescue_pod_a", RescuePodMesh},
    };
    for (const auto& mesh : meshes)
    {
        const std::string path = folder + "/" + mesh.name + ".imd";
        if (!WriteFile(path, mesh.make()))
        {
            std::fprintf(stderr, "imdwrite: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
