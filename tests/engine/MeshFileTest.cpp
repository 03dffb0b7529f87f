/*
 * Feeds the mesh file readers with bytes made by the mesh writer, or patched and built by hand,
 * and checks what they accept and refuse. Each test wraps its bytes in a memory file and lets one
 * reader work on it: the chunk walker that calls a handler per chunk, or the readers of parts,
 * bounds, ellipsoids, reference points and materials. The refusal cases claim counts the data
 * cannot hold, point past the end of a table, or cut the bytes short. A reader must then return
 * false instead of reading on.
 */
#include "core/MemoryFile.h"
#include "engine/IMDFileReader.h"
#include "engine/MeshFileChunks.h"
#include "engine/MeshMaterial.h"
#include "engine/RefPoint.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Opens a memory file over the bytes (copied).
void OpenBytes(MemoryFile& file, Bytes bytes)
{
    // A failed ASSERT leaves only this helper; the calling test is marked failed but carries on
    // with the file unopened.
    ASSERT_TRUE(file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead));
}

// Records the chunk handlers it was asked to run; GNFO reads its 36 header bytes. Handler
// results come from the failing id.
class RecordingReader final : public IMDFileReader
{
public:
    // Chunk ids in the order their handlers ran, including the one that failed.
    std::vector<std::string> seen;
    // The id whose handler is to report failure.
    std::string failing;

    bool Read(Bytes bytes)
    {
        MemoryFile file;
        file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead);
        return Open(file);
    }

protected:
    // The id is noted before the header is read, so a GNFO that is too short still shows up in the
    // list. When GNFO is the failing id, the header is not read at all.
    bool OnGNFO(File& body) override
    {
        MeshInfoChunk info;
        return Note("GNFO") && info.Read(body);
    }
    bool OnGVTX(File&) override { return Note("GVTX"); }
    bool OnGMAT(File&) override { return Note("GMAT"); }
    bool OnGNIN(File&) override { return Note("GNIN"); }
    bool OnGREF(File&) override { return Note("GREF"); }
    bool OnGBND(File&) override { return Note("GBND"); }
    bool OnGELP(File&) override { return Note("GELP"); }

private:
    // Records the id first and then gives the handler's result, false only for the failing id.
    bool Note(const char* id)
    {
        seen.emplace_back(id);
        return failing != id;
    }
};

// Puts a file header before the chunks: the four letters LIBF, a zero word and the four version
// letters. The version is copied by length, so it must have at least four characters.
Bytes FileWith(const ImdWriter::Bytes& chunks, const char version[4] = "IDFM")
{
    ImdWriter::Bytes file;
    file.data = {'L', 'I', 'B', 'F'};
    file.U32(0);
    file.data.insert(file.data.end(), version, version + 4);
    file.data.insert(file.data.end(), chunks.data.begin(), chunks.data.end());
    return file.data;
}

// The fixed GNFO header is 28 + 4 + 4 = 36 bytes with the part count at byte 28. Nested chunks can
// be appended to the returned body.
ImdWriter::Bytes InfoBody(int32_t parts)
{
    ImdWriter::Bytes body;
    body.Zeros(28);
    body.I32(parts);
    body.I32(0);
    return body;
}

TEST(IMDFileReaderTest, DispatchesChunksAndNestsOnlyInsideGNFO)
{
    ImdWriter::Bytes leaf;
    // The handlers for these chunks read none of this body, so the walker itself has to step over
    // it to find the next chunk.
    leaf.I32(7);
    ImdWriter::Bytes info = InfoBody(1);
    for (const char* id : {"GMAT", "GVTX", "GREF", "GBND", "GELP", "GNIN", "ZZZZ"})
        info.Chunk(id, leaf);
    ImdWriter::Bytes outer;
    outer.Chunk("GNFO", info);
    // A GVTX holding a chunk: its body is not read as chunks.
    ImdWriter::Bytes nested;
    nested.Chunk("GMAT", leaf);
    outer.Chunk("GVTX", nested);

    RecordingReader reader;
    EXPECT_TRUE(reader.Read(FileWith(outer)));
    // The unknown ZZZZ is passed over without an error. The list ends with the top-level GVTX and
    // has no second GMAT, since the one inside that GVTX was never looked at.
    const std::vector<std::string> expected = {"GNFO", "GMAT", "GVTX", "GREF",
                                               "GBND", "GELP", "GNIN", "GVTX"};
    EXPECT_EQ(reader.seen, expected);
}

TEST(IMDFileReaderTest, RefusesOtherVersionsAndFailingChunks)
{
    ImdWriter::Bytes chunks;
    ImdWriter::Bytes info = InfoBody(0);
    info.Chunk("GREF", ImdWriter::Bytes{});
    info.Chunk("GBND", ImdWriter::Bytes{});
    chunks.Chunk("GNFO", info);

    RecordingReader wrongVersion;
    // One differing version letter refuses the file before any handler runs.
    EXPECT_FALSE(wrongVersion.Read(FileWith(chunks, "IDFN")));
    EXPECT_TRUE(wrongVersion.seen.empty());

    RecordingReader failing;
    failing.failing = "GREF";
    EXPECT_FALSE(failing.Read(FileWith(chunks)));
    // GBND follows GREF in the file but is missing here: the first failing handler ends the walk,
    // and its failure passes up through GNFO to the whole read.
    EXPECT_EQ(failing.seen, (std::vector<std::string>{"GNFO", "GREF"}));

    // A GNFO too short for its header fails before its nested chunks.
    ImdWriter::Bytes shortInfo;
    shortInfo.Chunk("GNFO", ImdWriter::Bytes{});
    RecordingReader cut;
    EXPECT_FALSE(cut.Read(FileWith(shortInfo)));
}

// One triangle whose corners run clockwise when seen from -z. Its face normal, (0, 1, 0) x (1, 0,
// 0), is therefore (0, 0, -1), which the geometry test expects to read back.
ImdWriter::Part Triangle()
{
    ImdWriter::Part part;
    part.material = 3;
    part.vertices.resize(3);
    part.vertices[0].position = {0, 0, 0};
    part.vertices[1].position = {0, 1, 0};
    part.vertices[2].position = {1, 0, 0};
    part.vertices[2].u = 0.25f;
    part.vertices[2].v = 0.75f;
    part.vertices[1].normal = {0, 0, -1};
    part.indices = {0, 1, 2};
    return part;
}

TEST(MeshPartChunkTest, ReadsGeometryIntoThirtyTwoByteVertices)
{
    MemoryFile file;
    OpenBytes(file, ImdWriter::PartChunk(Triangle()).data);
    MeshPartChunk part;
    ASSERT_TRUE(part.ReadHeader(file));
    EXPECT_EQ(part.materialIndex, 3);
    EXPECT_EQ(part.vertexCount, 3);
    EXPECT_EQ(part.triangleCount, 1);
    // The header must be read first, since its counts tell how much geometry follows. The normals
    // are stored after the indices and are merged into the vertices here.
    ASSERT_TRUE(part.ReadGeometry(file));
    // The counts have to account for the chunk to the last byte.
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(sizeof(MeshVertex), 32u);
    EXPECT_FLOAT_EQ(part.vertices[1].position.y, 1.0f);
    EXPECT_FLOAT_EQ(part.vertices[2].u, 0.25f);
    EXPECT_FLOAT_EQ(part.vertices[2].v, 0.75f);
    EXPECT_FLOAT_EQ(part.vertices[1].normal.z, -1.0f);
    EXPECT_EQ(part.indices, (std::vector<uint16_t>{0, 1, 2}));
    ASSERT_EQ(part.faceNormals.size(), 1u);
    EXPECT_FLOAT_EQ(part.faceNormals[0].z, -1.0f);
}

TEST(MeshPartChunkTest, RefusesCountsAndIndicesTheChunkCannotHold)
{
    struct Case
    {
        const char* what;
        int32_t vertexCount;
        int32_t triangleCount;
        uint16_t lastIndex;
        bool headerOk;
        bool geometryOk;
    };
    // The chunk as written takes 130 bytes: a header of 16, three vertices of 20, three indices of
    // 2, and three vertex normals and one face normal of 12 each. Claiming a fourth vertex would
    // need 32 bytes more. The huge triangle count would overflow 32 bits once multiplied by the
    // size of a triangle, so the size check must not wrap around. A 16-bit index reaches 65536
    // vertices at most, one fewer than the 65537 claimed.
    const Case cases[] = {
        {"as written", 3, 1, 2, true, true},
        {"negative vertices", -1, 1, 2, false, false},
        {"negative triangles", 3, -1, 2, false, false},
        {"more vertices than the chunk holds", 4, 1, 2, false, false},
        {"huge triangle count", 3, 0x7FFFFFFF, 2, false, false},
        {"more vertices than 16-bit indices reach", 65537, 1, 2, false, false},
        {"index past the vertices", 3, 1, 3, true, false},
    };
    for (const Case& c : cases)
    {
        ImdWriter::Part triangle = Triangle();
        triangle.indices[2] = c.lastIndex;
        if (c.lastIndex >= 3)
            triangle.vertices.resize(c.lastIndex + 1);
        ImdWriter::Bytes body = ImdWriter::PartChunk(triangle);
        if (c.lastIndex >= 3)
        {
            // Keep the written geometry of four vertices but claim three.
            body = ImdWriter::Bytes{};
            // Every count in this body fits its size, so the header passes. Only the index 3, one
            // past the vertices 0 to 2, is wrong, and that shows up when the geometry is read.
            body.I32(0);
            body.I32(0);
            body.I32(3);
            body.I32(1);
            for (int i = 0; i < 3; ++i)
                body.Zeros(20);
            body.U16(0);
            body.U16(1);
            body.U16(c.lastIndex);
            body.Zeros(3 * 12 + 12);
        }
        else
        {
            // The vertex count sits at byte 8 and the triangle count at byte 12. Changing them in
            // place leaves the geometry behind them as it was, so only the claim is off.
            std::memcpy(&body.data[8], &c.vertexCount, 4);
            std::memcpy(&body.data[12], &c.triangleCount, 4);
        }
        MemoryFile file;
        OpenBytes(file, body.data);
        MeshPartChunk part;
        EXPECT_EQ(part.ReadHeader(file), c.headerOk) << c.what;
        // After a refused header there are no valid counts to read geometry with, so geometryOk is
        // not looked at for those cases.
        if (c.headerOk)
        {
            EXPECT_EQ(part.ReadGeometry(file), c.geometryOk) << c.what;
        }
    }
}

TEST(MeshBoundsTest, ReadsSpheresAndRefusesImpossibleCounts)
{
    ImdWriter::Mesh mesh;
    // The writer's spheres give the centre first and the radius second, the other way round from
    // the engine's BoundingSphere.
    mesh.bounds = {{1, 2, 3}, 5};
    mesh.subSpheres = {{{0, 0, 1}, 1}, {{0, 0, -1}, 2}};
    MemoryFile file;
    OpenBytes(file, ImdWriter::BoundsChunk(mesh).data);
    SphereSet spheres;
    ASSERT_TRUE(ReadMeshBounds(file, spheres));
    EXPECT_FLOAT_EQ(spheres.outer.radius, 5.0f);
    EXPECT_FLOAT_EQ(spheres.outer.centre.y, 2.0f);
    ASSERT_EQ(spheres.subSpheres.size(), 2u);
    EXPECT_FLOAT_EQ(spheres.subSpheres[1].radius, 2.0f);

    // Two sub-spheres are written, so 3 is one more than the chunk holds. At 16 bytes a sphere,
    // 0x10000000 of them come to exactly 2^32 bytes, which would wrap to 0 in 32 bits and slip
    // past a careless size check.
    for (int32_t count : {-1, 3, 0x10000000})
    {
        ImdWriter::Bytes body = ImdWriter::BoundsChunk(mesh);
        // The count follows the outer sphere, whose four floats take the first 16 bytes.
        std::memcpy(&body.data[16], &count, 4);
        MemoryFile bad;
        OpenBytes(bad, body.data);
        SphereSet out;
        EXPECT_FALSE(ReadMeshBounds(bad, out)) << count;
    }
}

TEST(MeshEllipsoidTest, KeepsRadiiPositive)
{
    ImdWriter::Bytes body;
    body.V3({1, 2, 3});
    // Negative radii come back as their absolute values, and the positive one stays as it is.
    body.V3({-2, 3, -4});
    MemoryFile file;
    OpenBytes(file, body.data);
    MeshEllipsoidChunk ellipsoid;
    ellipsoid.Read(file);
    EXPECT_FLOAT_EQ(ellipsoid.centre.z, 3.0f);
    EXPECT_FLOAT_EQ(ellipsoid.radii.x, 2.0f);
    EXPECT_FLOAT_EQ(ellipsoid.radii.y, 3.0f);
    EXPECT_FLOAT_EQ(ellipsoid.radii.z, 4.0f);
}

TEST(RefPointTest, SplitsTypeNameAndParameters)
{
    struct Case
    {
        const char* text;
        const char* type;
        const char* name;
        const char* fullName;
    };
    // The first colon ends the type, so a later one stays in the name, and a bar ends the name and
    // starts the parameters. Type and name are turned to upper case. Without a colon the type
    // becomes UNKNOWN and the name stays empty, so the text itself appears in neither.
    const Case cases[] = {
        {"Module:hull_b ROTATE 0 90 0", "MODULE", "HULL_B ROTATE 0 90 0", "MODULE:HULL_B ROTATE 0 90 0"},
        {"fire:trail.tl engine.efx", "FIRE", "TRAIL.TL ENGINE.EFX", "FIRE:TRAIL.TL ENGINE.EFX"},
        {"nocolon", "UNKNOWN", "", "UNKNOWN:"},
        {"PortalIn:a:b", "PORTALIN", "A:B", "PORTALIN:A:B"},
        {"Turret:t1|MinRiseAngle=5", "TURRET", "T1", "TURRET:T1"},
    };
    for (const Case& c : cases)
    {
        RefPoint point;
        point.SetText(c.text);
        EXPECT_STREQ(point.GetType().c_str(), c.type) << c.text;
        EXPECT_STREQ(point.GetName().c_str(), c.name) << c.text;
        EXPECT_STREQ(point.GetFullName().c_str(), c.fullName) << c.text;
    }
    RefPoint turret;
    turret.SetText("TURRET:T1|MinRiseAngle=5 MaxRiseAngle=80 BarrelsMeshName=Barrel_Twin");
    EXPECT_TRUE(turret.IsType(RefPoint::kTurret));
    EXPECT_STREQ(turret.GetParameter("MinRiseAngle").c_str(), "5");
    // Parameter names are matched without regard to case, while the values keep the case they were
    // written in, as Barrel_Twin shows.
    EXPECT_STREQ(turret.GetParameter("maxriseangle").c_str(), "80");
    EXPECT_STREQ(turret.GetParameter("BarrelsMeshName").c_str(), "Barrel_Twin");
    EXPECT_TRUE(turret.GetParameter("Missing").IsEmpty());
}

TEST(RefPointTest, ReadsEntriesAndSnapsUnitScale)
{
    struct Case
    {
        ImdWriter::Vec3 scale;
        float expectedX;
        float expectedZ;
    };
    // A scale within a hair of 1 becomes exactly 1, and anything farther off is kept: 0.0000005
    // away snaps, 0.00001 away does not.
    const Case cases[] = {
        {{1.0000005f, 1.0f, 0.9999995f}, 1.0f, 1.0f},
        {{1.00001f, 1.0f, 1.0f}, 1.00001f, 1.0f},
        {{2.0f, 1.0f, 0.5f}, 2.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        ImdWriter::RefPoint entry;
        entry.text = "Flare:Light1";
        // Elements 12 to 14 of the matrix hold the translation.
        entry.matrix[12] = 4.0f;
        entry.matrix[14] = -2.0f;
        entry.scale = c.scale;
        entry.value = 0x80FF0000;
        MemoryFile file;
        ImdWriter::Bytes body = ImdWriter::RefPointsChunk({entry});
        // Drops the four bytes in front of the first entry, because the point reads a single entry
        // and not the whole chunk.
        body.data.erase(body.data.begin(), body.data.begin() + 4);
        OpenBytes(file, body.data);
        RefPoint point;
        ASSERT_TRUE(point.Read(file));
        // Compared exactly, since a tolerant comparison would pass even without the snapping.
        EXPECT_EQ(point.GetScale().x, c.expectedX);
        EXPECT_EQ(point.GetScale().z, c.expectedZ);
        EXPECT_EQ(point.GetColor(), 0x80FF0000u);
        EXPECT_TRUE(point.IsType(RefPoint::kFlare));
        EXPECT_FLOAT_EQ(point.GetTransform().position.x, 4.0f);
        EXPECT_FLOAT_EQ(point.GetTransform().position.z, -2.0f);

        // The same entry cut anywhere after its text fails.
        const size_t textEnd = 4 + entry.text.size();
        // Steps of 7 share no factor with the four-byte fields, so the cuts fall inside fields as
        // well as between them.
        for (size_t cut = textEnd; cut < body.data.size(); cut += 7)
        {
            MemoryFile shortFile;
            OpenBytes(shortFile, Bytes(body.data.begin(), body.data.begin() + static_cast<long>(cut)));
            RefPoint partial;
            EXPECT_FALSE(partial.Read(shortFile)) << cut;
        }
    }
}
} // namespace

namespace
{
TEST(MeshMaterialTest, RenderKindFollowsTransparencyAndTextures)
{
    struct Case
    {
        const char* what;
        float alpha;
        int32_t transparency;
        std::vector<ImdWriter::TextureEntry> textures;
        int32_t kind;
    };
    // Alpha comes first: at 1 the transparency type has no effect, as the first case shows with
    // type 2. Below 1 the kind depends on the type and on whether slot 0 has a texture, so type 2
    // gives 4 without one and 9 with one. A texture in slot 6 changes the kind even when the
    // material is opaque.
    const Case cases[] = {
        {"opaque", 1.0f, 2, {}, 0},
        {"half transparent, type 2", 0.5f, 2, {}, 4},
        {"half transparent, type 2, textured", 0.5f, 2, {{0, "hull", 0}}, 9},
        {"half transparent, type 0, textured", 0.5f, 0, {{0, "hull", 0}}, 7},
        {"unknown type stays opaque", 0.5f, 5, {{0, "hull", 0}}, 0},
        {"opaque with slot 6", 1.0f, 0, {{6, "glass", 3}}, 2},
    };
    for (const Case& c : cases)
    {
        ImdWriter::Material written;
        written.name = "paint";
        written.diffuse[3] = c.alpha;
        written.transparency = c.transparency;
        written.textures = c.textures;
        written.power = 7.0f;
        MemoryFile file;
        OpenBytes(file, ImdWriter::MaterialChunk(written).data);
        MeshMaterial material;
        ASSERT_TRUE(material.Read(file, false)) << c.what;
        EXPECT_EQ(material.GetRenderKind(), c.kind) << c.what;
        EXPECT_STREQ(material.GetName().c_str(), "paint");
        EXPECT_FLOAT_EQ(material.GetRecord().power, 7.0f);
    }

    ImdWriter::Material glass;
    glass.diffuse[3] = 0.5f;
    glass.emissive[1] = 0.25f;
    MemoryFile file;
    OpenBytes(file, ImdWriter::MaterialChunk(glass).data);
    MeshMaterial normalized;
    // With the flag set, the written alpha of 0.5 is replaced by 1 and specular and power read as
    // 0, while the emissive colour is kept.
    ASSERT_TRUE(normalized.Read(file, true));
    EXPECT_FLOAT_EQ(normalized.GetRecord().diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(normalized.GetRecord().specular.r, 0.0f);
    EXPECT_FLOAT_EQ(normalized.GetRecord().power, 0.0f);
    EXPECT_FLOAT_EQ(normalized.GetRecord().emissive.g, 0.25f);
}

TEST(MeshMaterialTest, RefusesBadSlotsAndCutChunks)
{
    ImdWriter::Material written;
    // Slot 12 lies outside the range a material accepts, so the whole read fails instead of
    // dropping the one texture.
    written.textures = {{12, "far", 0}};
    MemoryFile badSlot;
    OpenBytes(badSlot, ImdWriter::MaterialChunk(written).data);
    MeshMaterial material;
    EXPECT_FALSE(material.Read(badSlot, false));

    written.textures = {{3, "ok", 0}};
    const Bytes whole = ImdWriter::MaterialChunk(written).data;
    // The first pass reads an empty file, the later ones stop ever deeper in the chunk. No cut may
    // count as a complete material.
    for (size_t cut = 0; cut < whole.size(); cut += 5)
    {
        MemoryFile file;
        OpenBytes(file, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        MeshMaterial partial;
        EXPECT_FALSE(partial.Read(file, false)) << cut;
    }
    ImdWriter::Bytes huge = ImdWriter::MaterialChunk(ImdWriter::Material{});
    const int32_t count = 0x7FFFFFFF;
    // With no textures written, the chunk ends in the texture count, so its last four bytes are
    // the ones to overwrite.
    std::memcpy(&huge.data[huge.data.size() - 4], &count, 4);
    MemoryFile file;
    OpenBytes(file, huge.data);
    EXPECT_FALSE(material.Read(file, false));
}
} // namespace
