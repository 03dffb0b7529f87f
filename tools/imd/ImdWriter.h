#pragma once
// Builds ".imd" mesh files in memory: a "LIBF" chunk file of version "IDFM" whose
// GNFO chunk holds the materials, the parts, the reference points and the bounds.
// Shared by the mesh tool and the tests, so both write exactly what the game reads.
// Face normals are computed from the triangles; unused header fields are zero.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ImdWriter
{
struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vertex
{
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

struct TextureEntry
{
    int32_t slot = 0;
    std::string name;
    int32_t value = 0;
};

struct Material
{
    std::string name = "material";
    int32_t number = 0;
    int32_t transparency = 0;
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    std::vector<TextureEntry> textures;
};

struct Part
{
    int32_t material = 0;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

struct RefPoint
{
    std::string text;
    // Row vectors, translation in the fourth row.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    uint32_t value = 0xFFFFFFFF;
};

struct Sphere
{
    Vec3 centre;
    float radius = 0.0f;
};

struct Mesh
{
    std::vector<Material> materials;
    std::vector<Part> parts;
    std::vector<RefPoint> refPoints;
    bool hasBounds = false;
    Sphere bounds;
    std::vector<Sphere> subSpheres;
};

// Little-endian output.
class Bytes
{
public:
    std::vector<uint8_t> data;

    // Append one value: 32-bit words, 16-bit words, floats, vectors of three floats, a text as
    // its 32-bit length and bytes, or count zero bytes.
    void U32(uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U16(uint16_t value)
    {
        data.push_back(static_cast<uint8_t>(value));
        data.push_back(static_cast<uint8_t>(value >> 8));
    }
    void F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void V3(const Vec3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Str(const std::string& text)
    {
        I32(static_cast<int32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    void Zeros(size_t count) { data.insert(data.end(), count, 0); }
    // A chunk: id letters in file order, size with the 12-byte header, a zero third word, the body.
    void Chunk(const char id[4], const Bytes& body)
    {
        data.insert(data.end(), id, id + 4);
        U32(static_cast<uint32_t>(body.data.size() + 12));
        U32(0);
        data.insert(data.end(), body.data.begin(), body.data.end());
    }
};

// Vector helpers: a - b, the cross product, the unit vector (zero for a zero vector).
inline Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 Normalized(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{};
}

// The outward normal of a triangle wound clockwise when seen from its front (the game's front faces).
inline Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return Normalized(Cross(Sub(b, a), Sub(c, a)));
}

// The bodies of the material, part, reference-point and bounds chunks.
inline Bytes MaterialChunk(const Material& material)
{
    Bytes body;
    body.Str(material.name);
    body.I32(material.number);
    body.I32(material.transparency);
    for (const float* colour : {material.ambient, material.diffuse, material.specular, material.emissive})
    {
        for (int i = 0; i < 4; ++i)
            body.F32(colour[i]);
    }
    body.F32(material.power);
    body.I32(static_cast<int32_t>(material.textures.size()));
    for (const TextureEntry& entry : material.textures)
    {
        body.I32(entry.slot);
        body.Str(entry.name);
        body.I32(entry.value);
    }
    return body;
}

inline Bytes PartChunk(const Part& part)
{
    Bytes body;
    body.I32(part.material);
    body.I32(0);
    body.I32(static_cast<int32_t>(part.vertices.size()));
    body.I32(static_cast<int32_t>(part.indices.size() / 3));
    for (const Vertex& vertex : part.vertices)
    {
        body.V3(vertex.position);
        body.F32(vertex.u);
        body.F32(vertex.v);
    }
    for (uint16_t index : part.indices)
        body.U16(index);
    for (const Vertex& vertex : part.vertices)
        body.V3(vertex.normal);
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3)
    {
        body.V3(FaceNormal(part.vertices[part.indices[t]].position,
                           part.vertices[part.indices[t + 1]].position,
                           part.vertices[part.indices[t + 2]].position));
    }
    return body;
}

inline Bytes RefPointsChunk(const std::vector<RefPoint>& points)
{
    Bytes body;
    body.I32(static_cast<int32_t>(points.size()));
    for (const RefPoint& point : points)
    {
        body.Str(point.text);
        for (float value : point.matrix)
            body.F32(value);
        body.V3(point.scale);
        body.U32(point.value);
    }
    return body;
}

inline Bytes BoundsChunk(const Mesh& mesh)
{
    Bytes body;
    body.V3(mesh.bounds.centre);
    body.F32(mesh.bounds.radius);
    body.I32(static_cast<int32_t>(mesh.subSpheres.size()));
    for (const Sphere& sphere : mesh.subSpheres)
    {
        body.V3(sphere.centre);
        body.F32(sphere.radius);
    }
    return body;
}

// The whole file.
inline std::vector<uint8_t> Write(const Mesh& mesh)
{
    Bytes info;
    info.Zeros(28);
    info.I32(static_cast<int32_t>(mesh.parts.size()));
    info.I32(0);
    for (const Material& material : mesh.materials)
        info.Chunk("GMAT", MaterialChunk(material));
    for (const Part& part : mesh.parts)
        info.Chunk("GVTX", PartChunk(part));
    if (!mesh.refPoints.empty())
        info.Chunk("GREF", RefPointsChunk(mesh.refPoints));
    if (mesh.hasBounds)
        info.Chunk("GBND", BoundsChunk(mesh));

    Bytes file;
    file.data = {'L', 'I', 'B', 'F'};
    file.U32(0);
    file.data.insert(file.data.end(), {'I', 'D', 'F', 'M'});
    file.Chunk("GNFO", info);
    return file.data;
}

// An axis-aligned box of the half-extents about the origin: 24 vertices, flat normals, each face
// mapped to the whole texture.
inline Part Box(float hx, float hy, float hz, int32_t material)
{
    Part part;
    part.material = material;
    struct Face
    {
        Vec3 normal, right, up;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& face : faces)
    {
        const auto base = static_cast<uint16_t>(part.vertices.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            const float sr = (corner & 1) ? 1.0f : -1.0f;
            const float su = (corner & 2) ? -1.0f : 1.0f;
            Vertex vertex;
            vertex.position = {(face.normal.x + face.right.x * sr + face.up.x * su) * hx,
                               (face.normal.y + face.right.y * sr + face.up.y * su) * hy,
                               (face.normal.z + face.right.z * sr + face.up.z * su) * hz};
            vertex.normal = face.normal;
            vertex.u = (corner & 1) ? 1.0f : 0.0f;
            vertex.v = (corner & 2) ? 1.0f : 0.0f;
            part.vertices.push_back(vertex);
        }
        // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, seen from the front.
        for (uint16_t index : {0, 1, 2, 2, 1, 3})
            part.indices.push_back(static_cast<uint16_t>(base + index));
    }
    return part;
}

// A sphere of the radius about the origin from rings and segments, smooth normals.
inline Part SpherePart(float radius, int rings, int segments, int32_t material)
{
    Part part;
    part.material = material;
    constexpr float kPi = 3.14159265f;
    for (int ring = 0; ring <= rings; ++ring)
    {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float phi = 2.0f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
            const Vec3 normal{std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi)};
            Vertex vertex;
            vertex.normal = normal;
            vertex.position = {normal.x * radius, normal.y * radius, normal.z * radius};
            vertex.u = static_cast<float>(segment) / static_cast<float>(segments);
            vertex.v = static_cast<float>(ring) / static_cast<float>(rings);
            part.vertices.push_back(vertex);
        }
    }
    const int stride = segments + 1;
    for (int ring = 0; ring < rings; ++ring)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            const auto a = static_cast<uint16_t>(ring * stride + segment);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + stride);
            const auto d = static_cast<uint16_t>(c + 1);
            for (uint16_t index : {a, b, c, c, b, d})
                part.indices.push_back(index);
        }
    }
    return part;
}
// Adds a flat-shaded triangle turned so that its front faces away from the inside point; its
// texture coordinates are its corners projected along the axis its normal is nearest, repeats
// times per unit, so panels keep one size over every face. A triangle of no area is left out.
inline void AddFacet(Part& part, Vec3 a, Vec3 b, Vec3 c, const Vec3& inside, float repeats)
{
    Vec3 normal = FaceNormal(a, b, c);
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
        return;
    const Vec3 out =
        Sub({(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f}, inside);
    if (normal.x * out.x + normal.y * out.y + normal.z * out.z < 0.0f)
    {
        std::swap(b, c);
        normal = {-normal.x, -normal.y, -normal.z};
    }
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    for (const Vec3& corner : {a, b, c})
    {
        Vertex vertex;
        vertex.position = corner;
        vertex.normal = normal;
        const float along = ax >= ay && ax >= az ? corner.z : corner.x;
        const float across = ay >= ax && ay >= az ? corner.z : corner.y;
        vertex.u = along * repeats;
        vertex.v = across * repeats;
        part.indices.push_back(static_cast<uint16_t>(part.vertices.size()));
        part.vertices.push_back(vertex);
    }
}

// One cross-section of a loft: at z, half width and half height about the centre (x, y).
struct Station
{
    float z = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// A body along z through the stations in order: each cross-section a polygon of the sides' count
// with flat top, bottom and flanks (sides a multiple of 4), facets flat-shaded; an end that is not a
// point is closed.
inline Part Loft(const std::vector<Station>& stations, int sides, int32_t material, float repeats)
{
    constexpr float kPi = 3.14159265f;
    Part part;
    part.material = material;
    const auto corner = [sides](const Station& s, int k)
    {
        const float angle = 2.0f * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
        return Vec3{s.x + s.halfWidth * std::cos(angle), s.y + s.halfHeight * std::sin(angle), s.z};
    };
    for (size_t i = 0; i + 1 < stations.size(); ++i)
    {
        const Station& a = stations[i];
        const Station& b = stations[i + 1];
        const Vec3 inside{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
        for (int k = 0; k < sides; ++k)
        {
            const Vec3 a0 = corner(a, k), a1 = corner(a, (k + 1) % sides);
            const Vec3 b0 = corner(b, k), b1 = corner(b, (k + 1) % sides);
            AddFacet(part, a0, a1, b0, inside, repeats);
            AddFacet(part, b0, a1, b1, inside, repeats);
        }
    }
    const std::pair<const Station&, const Station&> ends[] = {
        {stations.front(), stations[1]}, {stations.back(), stations[stations.size() - 2]}};
    for (const auto& [end, next] : ends)
    {
        const Vec3 centre{end.x, end.y, end.z};
        const Vec3 inside{end.x, end.y, (end.z + next.z) / 2.0f};
        for (int k = 0; k < sides; ++k)
            AddFacet(part, centre, corner(end, k), corner(end, (k + 1) % sides), inside, repeats);
    }
    return part;
}

// A flat plate: the convex outline (its corners in order round it) thickened by half the offset to
// either side.
inline Part Plate(const std::vector<Vec3>& outline, const Vec3& thickness, int32_t material, float repeats)
{
    Part part;
    part.material = material;
    Vec3 inside;
    for (const Vec3& point : outline)
        inside = {inside.x + point.x, inside.y + point.y, inside.z + point.z};
    const auto count = static_cast<float>(outline.size());
    inside = {inside.x / count, inside.y / count, inside.z / count};
    const auto side = [&thickness](const Vec3& point, float sign)
    {
        return Vec3{point.x + thickness.x * sign / 2.0f, point.y + thickness.y * sign / 2.0f,
                    point.z + thickness.z * sign / 2.0f};
    };
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vec3& a = outline[i];
        const Vec3& b = outline[(i + 1) % outline.size()];
        for (const float sign : {1.0f, -1.0f})
        {
            if (i > 0 && i + 1 < outline.size())
                AddFacet(part, side(outline[0], sign), side(a, sign), side(b, sign), inside, repeats);
        }
        AddFacet(part, side(a, 1.0f), side(b, 1.0f), side(a, -1.0f), inside, repeats);
        AddFacet(part, side(a, -1.0f), side(b, 1.0f), side(b, -1.0f), inside, repeats);
    }
    return part;
}

// The points mirrored across the ship's middle plane (x = 0).
inline std::vector<Vec3> Mirrored(std::vector<Vec3> points)
{
    for (Vec3& point : points)
        point.x = -point.x;
    return points;
}
} // namespace ImdWriter
