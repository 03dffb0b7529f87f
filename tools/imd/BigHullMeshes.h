#pragma once
// The meshes of the demo's big hulls and of the rescue pod, shared by the mesh tool
// and the tests that fit or place them:
//   "mothership_a"           the player's carrier, about 60 long along +z (a fighter is
//                            under 5): two hulls joined by a flight deck, the hangar bay
//                            open at the bow between them; "TURRET:Fore" and
//                            "TURRET:Aft" on the deck, "TRACTORBEAM:Port" and
//                            "TRACTORBEAM:Starboard" on the flanks, their beams (local z)
//                            pointing outwards, "HANGARIN:Bay" at the back of the bay and
//                            "HANGAROUT:Gate|Dispatcher=MothershipDispatcher" before its
//                            mouth (half their x sizes, 10 and 20, are the docking
//                            distance and the corridor's radius, roomy for a fighter),
//                            four engines and navigation lights;
//   "mothership_a_destroyed" its wreck: burnt, the port bow broken off, the deck split;
//   "station_a"              a station: a round hub on a spindle standing along y, a
//                            ring of sixteen segments on four spokes, two solar panels,
//                            "TURRET:North" and "TURRET:South" on the ring;
//   "station_a_wreck"        its wreck: burnt, the ring broken, a spoke and a panel gone;
//   "rescue_pod_a"           a pod of about 2 long with a window and a blinking beacon.
// The plating textures are written by tools/hull.

#include "tools/imd/ShipMeshes.h"

#include <cmath>

namespace ImdWriter
{
// A box lofted along z from zFront to zBack with the half-extents about (x, y): faceted like
// the hulls, so its plating keeps the panels' size.
inline Part BoxLoft(float zFront, float zBack, float hx, float hy, float x, float y, int32_t material,
                    float repeats)
{
    // A four-sided loft's corners lie on the diagonals of its half-extents.
    constexpr float kDiagonal = 1.41421356f;
    return Loft(
        {{zFront, hx * kDiagonal, hy * kDiagonal, x, y}, {zBack, hx * kDiagonal, hy * kDiagonal, x, y}}, 4,
        material, repeats);
}

// Turns a part's vertices and normals about the y axis by the angle (radians, +z towards +x).
inline void TurnAboutY(Part& part, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (Vertex& vertex : part.vertices)
    {
        for (Vec3* v : {&vertex.position, &vertex.normal})
            *v = {v->x * c + v->z * s, v->y, -v->x * s + v->z * c};
    }
}

// Stands a part built along z up along y (z becomes y, y becomes -z).
inline void StandUp(Part& part)
{
    for (Vertex& vertex : part.vertices)
    {
        for (Vec3* v : {&vertex.position, &vertex.normal})
            *v = {v->x, v->z, -v->y};
    }
}

// A point whose local z axis, the direction of what it points (a beam), is turned to +x (side 1)
// or -x (side -1).
inline RefPoint Sideways(const char* text, float side, float x, float y, float z, Vec3 scale)
{
    RefPoint point = At(text, x, y, z, scale);
    // Rows are the images of the local axes: x to -side z, y kept, z to side x.
    point.matrix[0] = 0.0f;
    point.matrix[2] = -side;
    point.matrix[8] = side;
    point.matrix[10] = 0.0f;
    return point;
}

// An engine at (x, y, z) whose exhaust points astern.
inline RefPoint EngineAt(const char* text, float x, float y, float z, Vec3 scale)
{
    RefPoint engine = Engine(text, x, z, scale);
    engine.matrix[13] = y;
    return engine;
}

// The carrier's shape, whole or as its wreck: the wreck's port bow is broken off, its deck split
// in two with the fore half sagging, its superstructure crushed and nothing on it works.
inline Mesh MothershipShape(bool wreck)
{
    constexpr float kRepeats = 0.07f;
    Mesh mesh;
    AddHullMaterials(mesh, "mothership", wreck ? "demo\\wreck.dds" : "demo\\mothership.dds",
                     wreck ? Vec3{0.08f, 0.07f, 0.06f} : Vec3{0.3f, 0.6f, 0.95f});
    // The two hulls, their bows pointed.
    for (const float x : {-9.0f, 9.0f})
    {
        const bool broken = wreck && x < 0.0f;
        std::vector<Station> hull;
        if (!broken)
            hull.push_back({29.0f, 1.2f, 1.6f, x, -0.6f});
        hull.push_back({broken ? 9.0f : 23.0f, 3.6f, 4.6f, x, 0.0f});
        hull.push_back({-22.0f, 4.0f, 5.0f, x, 0.0f});
        hull.push_back({-29.0f, 3.2f, 4.0f, x, 0.0f});
        mesh.parts.push_back(Loft(hull, 8, kPlating, kRepeats));
        // A band of armour along the hull's flank.
        mesh.parts.push_back(BoxLoft(broken ? 8.0f : 20.0f, -24.0f, 0.5f, 1.4f, x + (x < 0 ? -3.8f : 3.8f),
                                     -1.0f, kPlating, kRepeats));
    }
    // The flight deck over the bay, bevelled at the bow; the wreck's is split, its fore half sagging.
    const std::vector<Vec3> deck = {{-10.0f, 5.5f, 23.0f}, {10.0f, 5.5f, 23.0f},   {13.0f, 5.5f, 18.0f},
                                    {13.0f, 5.5f, -25.0f}, {-13.0f, 5.5f, -25.0f}, {-13.0f, 5.5f, 18.0f}};
    if (wreck)
    {
        mesh.parts.push_back(Plate(
            {{13.0f, 5.5f, -2.0f}, {13.0f, 5.5f, -25.0f}, {-13.0f, 5.5f, -25.0f}, {-13.0f, 5.5f, -4.0f}},
            {0.0f, 2.0f, 0.0f}, kPlating, kRepeats));
        mesh.parts.push_back(Plate({{-6.0f, 1.5f, 21.0f},
                                    {10.0f, 4.5f, 23.0f},
                                    {13.0f, 4.6f, 18.0f},
                                    {13.0f, 5.3f, 2.0f},
                                    {-13.0f, 4.2f, 0.0f}},
                                   {0.0f, 2.0f, 0.0f}, kPlating, kRepeats));
    }
    else
    {
        mesh.parts.push_back(Plate(deck, {0.0f, 2.0f, 0.0f}, kPlating, kRepeats));
    }
    // The superstructure aft on the deck with the bridge's windows; crushed flat on the wreck.
    const float crush = wreck ? 0.45f : 1.0f;
    mesh.parts.push_back(Loft({{-4.0f, 0.0f, 0.0f, 0.0f, 7.0f},
                               {-6.0f, 3.5f, 2.5f * crush, 0.0f, 6.5f + 2.0f * crush},
                               {-18.0f, 4.0f, 3.0f * crush, 0.0f, 6.5f + 2.0f * crush},
                               {-21.0f, 3.0f, 2.0f * crush, 0.0f, 6.5f + 2.0f * crush}},
                              8, kPlating, kRepeats));
    if (!wreck)
    {
        mesh.parts.push_back(Loft({{-5.4f, 0.0f, 0.0f, 0.0f, 10.0f},
                                   {-6.4f, 2.4f, 0.8f, 0.0f, 10.3f},
                                   {-9.0f, 2.7f, 0.9f, 0.0f, 10.6f},
                                   {-10.0f, 0.0f, 0.0f, 0.0f, 10.6f}},
                                  8, kGlass, 1.0f));
        // The mast behind the bridge.
        mesh.parts.push_back(BoxLoft(-13.0f, -14.0f, 0.3f, 2.0f, 0.0f, 13.0f, kMetal, 1.0f));
    }
    // The bay: its back wall and its floor between the hulls.
    mesh.parts.push_back(BoxLoft(-19.0f, -27.0f, 5.4f, 4.6f, 0.0f, 0.0f, kPlating, kRepeats));
    mesh.parts.push_back(BoxLoft(wreck ? 6.0f : 23.0f, -19.0f, 5.4f, 0.3f, 0.0f, -4.6f, kMetal, 0.2f));
    // Four engines at the hulls' sterns.
    for (const float x : {-9.0f, 9.0f})
    {
        for (const float y : {-2.0f, 2.0f})
            mesh.parts.push_back(
                Loft({{-28.0f, 1.6f, 1.6f, x, y}, {-29.6f, 1.35f, 1.35f, x, y}}, 8, kMetal, 1.0f));
    }

    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 33.0f};
    // The hulls' spheres leave the bay between them free for a fighter (radius under 3).
    for (const float x : {-9.3f, 9.3f})
    {
        for (const float z : {22.0f, 11.0f, 0.0f, -11.0f, -22.0f})
        {
            if (!(wreck && x < 0.0f && z > 10.0f))
                mesh.subSpheres.push_back({{x, 0.0f, z}, 5.5f});
        }
    }
    mesh.subSpheres.push_back({{0.0f, 8.5f, 14.0f}, 4.0f});
    mesh.subSpheres.push_back({{0.0f, 9.0f, -13.0f}, 5.0f});
    mesh.subSpheres.push_back({{0.0f, 0.0f, -23.0f}, 5.0f});
    if (wreck)
        return mesh;

    for (const float x : {-9.0f, 9.0f})
    {
        for (const float y : {-2.0f, 2.0f})
            mesh.refPoints.push_back(
                EngineAt("Fire:fighter.tl fighter.efx", x, y, -29.7f, {2.6f, 2.6f, 14.0f}));
    }
    // The turrets stand on the deck, sized to the hull.
    constexpr Vec3 kTurretSize{2.5f, 2.5f, 2.5f};
    mesh.refPoints.push_back(At("TURRET:Fore", 0.0f, 6.5f, 15.0f, kTurretSize));
    mesh.refPoints.push_back(At("TURRET:Aft", 0.0f, 6.5f, -23.5f, kTurretSize));
    mesh.refPoints.push_back(Sideways("TRACTORBEAM:Port", -1.0f, -13.2f, -1.0f, 10.0f, {1, 1, 1}));
    mesh.refPoints.push_back(Sideways("TRACTORBEAM:Starboard", 1.0f, 13.2f, -1.0f, 10.0f, {1, 1, 1}));
    mesh.refPoints.push_back(At("HANGARIN:Bay", 0.0f, -1.0f, -14.0f, {20.0f, 20.0f, 20.0f}));
    mesh.refPoints.push_back(
        At("HANGAROUT:Gate|Dispatcher=MothershipDispatcher", 0.0f, -1.0f, 30.0f, {40.0f, 40.0f, 40.0f}));
    // Red to port and green to starboard at the bows, amber lights at the bay's mouth, a white
    // beacon blinking on the mast.
    mesh.refPoints.push_back(At("FLARE:T0", -12.0f, 0.0f, 24.0f, {2.0f, 2.0f, 1.0f}, 0xFFFF3030));
    mesh.refPoints.push_back(At("FLARE:T0", 12.0f, 0.0f, 24.0f, {2.0f, 2.0f, 1.0f}, 0xFF30FF30));
    for (const float x : {-4.8f, 4.8f})
        mesh.refPoints.push_back(At("FLARE:T1S10", x, -4.0f, 23.5f, {1.5f, 1.5f, 1.0f}, 0xFFFFB040));
    mesh.refPoints.push_back(At("FLARE:T2S20", 0.0f, 15.2f, -13.5f, {2.5f, 2.5f, 1.0f}, 0xFFFFFFFF));
    return mesh;
}

inline Mesh MothershipMesh()
{
    return MothershipShape(false);
}

inline Mesh MothershipWreckMesh()
{
    return MothershipShape(true);
}

// The station's shape, whole or as its wreck: the wreck's ring is broken, three of its segments
// torn away and two knocked askew, one spoke and one solar panel gone, its lights out.
inline Mesh StationShape(bool wreck)
{
    constexpr float kRepeats = 0.08f;
    constexpr float kPi = 3.14159265f;
    constexpr int kSegments = 16;
    constexpr float kRingRadius = 26.0f;
    Mesh mesh;
    AddHullMaterials(mesh, "station", wreck ? "demo\\wreck.dds" : "demo\\station.dds", {0.95f, 0.8f, 0.35f});
    mesh.materials.push_back(
        Plain("solar", wreck ? Vec3{0.05f, 0.05f, 0.08f} : Vec3{0.12f, 0.2f, 0.55f}, 60.0f));
    constexpr int32_t kSolar = 3;

    // The hub, a faceted ball on a spindle, standing along y.
    Part hub = Loft({{-9.0f, 0.0f, 0.0f},
                     {-8.0f, 5.0f, 5.0f},
                     {-4.5f, 8.5f, 8.5f},
                     {0.0f, 9.5f, 9.5f},
                     {4.5f, 8.5f, 8.5f},
                     {8.0f, 5.0f, 5.0f},
                     {9.0f, 0.0f, 0.0f}},
                    12, kPlating, kRepeats);
    StandUp(hub);
    mesh.parts.push_back(hub);
    Part spindle =
        Loft({{-21.0f, 0.0f, 0.0f}, {-19.0f, 2.0f, 2.0f}, {19.0f, 2.0f, 2.0f}, {21.0f, 0.0f, 0.0f}}, 8,
             kMetal, 1.0f);
    StandUp(spindle);
    mesh.parts.push_back(spindle);
    // A collar round the hub's waist where the spokes meet it.
    Part collar = Loft({{-1.5f, 10.5f, 10.5f}, {1.5f, 10.5f, 10.5f}}, 12, kMetal, 1.0f);
    StandUp(collar);
    mesh.parts.push_back(collar);

    // The ring: segments tangent to the circle, each slightly longer than its arc so they meet.
    const float half = kRingRadius * std::tan(kPi / kSegments) + 0.2f;
    for (int i = 0; i < kSegments; ++i)
    {
        if (wreck && (i == 3 || i == 4 || i == 11))
            continue;
        Part segment = BoxLoft(half, -half, 3.0f, 2.5f, 0.0f, 0.0f, kPlating, kRepeats);
        // Lay it across x at the ring's radius, then turn it to its place.
        TurnAboutY(segment, kPi / 2.0f);
        const bool askew = wreck && (i == 5 || i == 10);
        Place(segment, {0.0f, askew ? 3.0f : 0.0f, kRingRadius + (askew ? 1.0f : 0.0f)}, {1, 1, 1});
        TurnAboutY(segment, 2.0f * kPi * static_cast<float>(i) / kSegments + (askew ? 0.15f : 0.0f));
        mesh.parts.push_back(segment);
    }
    // Four spokes from the collar to the ring, between the ring's joints.
    for (int i = 0; i < 4; ++i)
    {
        if (wreck && i == 1)
            continue;
        Part spoke = BoxLoft(kRingRadius - 2.5f, 10.0f, 1.2f, 1.2f, 0.0f, 0.0f, kMetal, 1.0f);
        TurnAboutY(spoke, kPi / 4.0f + kPi / 2.0f * static_cast<float>(i));
        mesh.parts.push_back(spoke);
    }
    // The solar panels on arms at the spindle's top.
    for (const float side : {-1.0f, 1.0f})
    {
        if (wreck && side > 0.0f)
            continue;
        mesh.parts.push_back(BoxLoft(0.4f, -0.4f, 5.5f * 0.5f, 0.3f, side * 4.75f, 15.0f, kMetal, 1.0f));
        const std::vector<Vec3> panel = {{side * 7.0f, 12.0f, 0.0f},
                                         {side * 18.0f, 12.0f, 0.0f},
                                         {side * 18.0f, 18.0f, 0.0f},
                                         {side * 7.0f, 18.0f, 0.0f}};
        mesh.parts.push_back(Plate(panel, {0.0f, 0.0f, 0.3f}, kSolar, 1.0f));
    }

    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 31.0f};
    mesh.subSpheres.push_back({{0.0f, 0.0f, 0.0f}, 10.5f});
    for (const float y : {-15.0f, 15.0f})
        mesh.subSpheres.push_back({{0.0f, y, 0.0f}, 4.0f});
    for (int i = 0; i < kSegments; ++i)
    {
        if (wreck && (i == 3 || i == 4 || i == 11))
            continue;
        const float angle = 2.0f * kPi * static_cast<float>(i) / kSegments;
        mesh.subSpheres.push_back(
            {{kRingRadius * std::sin(angle), 0.0f, kRingRadius * std::cos(angle)}, 4.0f});
    }
    if (wreck)
        return mesh;

    constexpr Vec3 kTurretSize{2.5f, 2.5f, 2.5f};
    mesh.refPoints.push_back(At("TURRET:North", 0.0f, 2.5f, kRingRadius, kTurretSize));
    mesh.refPoints.push_back(At("TURRET:South", 0.0f, 2.5f, -kRingRadius, kTurretSize));
    // Lights round the ring pulsing once a second, a beacon blinking atop the spindle.
    for (int i = 0; i < 4; ++i)
    {
        const float angle = kPi / 2.0f * static_cast<float>(i) + kPi / 8.0f;
        mesh.refPoints.push_back(At("FLARE:T1S10", (kRingRadius + 3.2f) * std::sin(angle), 0.0f,
                                    (kRingRadius + 3.2f) * std::cos(angle), {2.0f, 2.0f, 1.0f}, 0xFFFFD060));
    }
    mesh.refPoints.push_back(At("FLARE:T2S20", 0.0f, 21.5f, 0.0f, {3.0f, 3.0f, 1.0f}, 0xFFFFFFFF));
    return mesh;
}

inline Mesh StationMesh()
{
    return StationShape(false);
}

inline Mesh StationWreckMesh()
{
    return StationShape(true);
}

// The rescue pod: a blunt capsule along +z in signal orange with a window at the front and a white
// beacon blinking on its back, so that a drifting pilot is seen.
inline Mesh RescuePodMesh()
{
    Mesh mesh;
    mesh.materials.push_back(Plain("pod", {0.95f, 0.5f, 0.12f}, 30.0f));
    mesh.materials.push_back(Plain("glass", {0.2f, 0.45f, 0.8f}, 40.0f));
    mesh.materials.push_back(Plain("metal", {0.28f, 0.28f, 0.3f}, 10.0f));
    mesh.parts.push_back(Loft({{0.9f, 0.0f, 0.0f},
                               {0.75f, 0.35f, 0.35f},
                               {0.4f, 0.5f, 0.5f},
                               {-0.5f, 0.5f, 0.5f},
                               {-0.8f, 0.35f, 0.35f},
                               {-0.9f, 0.0f, 0.0f}},
                              8, 0, 1.0f));
    mesh.parts.push_back(Loft({{0.85f, 0.0f, 0.0f, 0.0f, 0.12f},
                               {0.7f, 0.2f, 0.15f, 0.0f, 0.22f},
                               {0.45f, 0.22f, 0.16f, 0.0f, 0.3f},
                               {0.3f, 0.0f, 0.0f, 0.0f, 0.3f}},
                              8, 1, 1.0f));
    mesh.parts.push_back(BoxLoft(-0.1f, -0.3f, 0.08f, 0.15f, 0.0f, 0.6f, 2, 1.0f));
    mesh.refPoints.push_back(At("FLARE:T2S20", 0.0f, 0.8f, -0.2f, {0.6f, 0.6f, 1.0f}, 0xFFFFFFFF));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, 1.0f};
    return mesh;
}
} // namespace ImdWriter
