/*
 * Runs mesh objects through a real engine, file system and log over a temporary program folder
 * that the fixture fills with small box meshes. Loading a mesh object reads its parts, reference
 * points and modules; the tests then look at the resulting tree, pick and sweep against it, draw
 * it, or change it and compare the lists it keeps. Problem files are part of the set: a mesh that
 * hangs in itself, a pair that hang in each other, and one with a bad material index. Set-up and
 * tear-down order matters, because meshes, engine, root and log depend on each other.
 */
#include "engine/MeshObject.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "engine/MeshManager.h"
#include "engine/MeshResource.h"
#include "engine/TextureStage.h"
#include "engine/TextureStageFactory.h"
#include "game/Root.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A program folder with meshes in DATA/OBJECT, mounted, with a root whose engine runs offscreen.
class MeshObjectTest : public ::testing::Test
{
protected:
    // The files are written first, then the folder is mounted, and the engine is started last
    // because it belongs to the root and the root needs the log.
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMeshes();
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        // As in the program, the log is open before the root, whose start-up logs what this bare
        // folder lacks (the AI's tuning file).
        LogOpen("LOGfile.txt");
        CreateRoot();
        Root::Find<Engine3D>()->SetInstance(this);
        Root::Find<Engine3D>()->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(Root::Find<Engine3D>()->Init(), 0);
    }
    // Undoes SetUp in reverse: the engine lets go of its device, the root goes, and the log closes
    // last so that messages from the shutdown still have somewhere to go.
    void TearDown() override
    {
        // One test deletes the root itself, and then there is no engine left to release.
        if (g_Root)
            Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
        LogClose();
    }

    // The mesh becomes available under its bare name; folder and extension are added here.
    void Write(const std::string& name, const ImdWriter::Mesh& mesh)
    {
        m_folder.WriteFile("DATA/OBJECT/" + name + ".imd", ImdWriter::Write(mesh));
    }

    // A reference point that is only moved, with the translation in matrix elements 12 to 14.
    static ImdWriter::RefPoint At(const char* text, float x, float y, float z)
    {
        ImdWriter::RefPoint point;
        point.text = text;
        point.matrix[12] = x;
        point.matrix[13] = y;
        point.matrix[14] = z;
        return point;
    }

    // The box part uses material 0, so the mesh needs at least one material to be valid.
    static ImdWriter::Mesh Box(float half)
    {
        ImdWriter::Mesh mesh;
        mesh.materials.push_back({});
        mesh.parts.push_back(ImdWriter::Box(half, half, half, 0));
        return mesh;
    }

    void WriteMeshes()
    {
        Write("empty_mesh", Box(0.5f));
        Write("box", Box(1.0f));
        ImdWriter::Mesh turret = Box(0.25f);
        // Written with a capital T, while the hull's module point says "turret": module names are
        // found regardless of case.
        Write("Turret", turret);

        ImdWriter::Mesh hull = Box(1.0f);
        // One point for each path through the loader: a spinning module, a plain named point, a
        // turret with parameters and a text without a colon, which has no known type.
        hull.refPoints = {At("Module:turret ROTATE 0 90 0", 0, 2, 0), At("GunPoint:Left", -1, 0, 1),
                          At("Turret:Top|MinRiseAngle=5 BarrelsMeshName=Barrel_Twin", 0, 1, -1),
                          At("nocolon", 0, 0, 0)};
        hull.hasBounds = true;
        hull.bounds = {{0, 0, 0}, 3.0f};
        // Two unit spheres along z inside an outer sphere of radius 3. The gap between them and
        // the outer sphere lets the queries show which of the two decides.
        hull.subSpheres = {{{0, 0, 1}, 1.0f}, {{0, 0, -1}, 1.0f}};
        Write("hull", hull);

        ImdWriter::Mesh self = Box(1.0f);
        // Loading this module would load the same mesh again without end if it were not refused.
        self.refPoints = {At("Module:self", 0, 0, 0)};
        Write("self", self);
        ImdWriter::Mesh ping = Box(1.0f);
        ping.refPoints = {At("Module:pong", 0, 0, 0)};
        Write("ping", ping);
        ImdWriter::Mesh pong = Box(1.0f);
        pong.refPoints = {At("Module:ping", 0, 0, 0)};
        Write("pong", pong);

        ImdWriter::Mesh broken = Box(1.0f);
        // Only material 0 exists, so the part refers to one the file does not have.
        broken.parts[0].material = 4;
        Write("broken", broken);
    }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};

TEST_F(MeshObjectTest, LoadsPartsReferencePointsAndModules)
{
    auto hull = std::make_unique<MeshObject>("hull");
    ASSERT_TRUE(hull->IsLoaded());
    EXPECT_EQ(hull->GetPartCount(), 1);
    ASSERT_NE(hull->GetPart(0).GetMesh(), nullptr);
    EXPECT_NE(hull->GetPart(0).GetMaterial(), nullptr);
    EXPECT_FLOAT_EQ(hull->GetBounds().outer.radius, 3.0f);
    EXPECT_EQ(hull->GetRefPoints().GetCount(), 4);

    // The module hangs at its point, spinning at 90 degrees per second about y.
    ASSERT_EQ(hull->GetChildren().size(), 1u);
    auto* turret = dynamic_cast<MeshObject*>(hull->GetChildren().front());
    ASSERT_NE(turret, nullptr);
    // The name comes from the reference point and is in upper case, not spelled as the file is.
    EXPECT_STREQ(turret->GetMeshName().c_str(), "TURRET");
    EXPECT_STREQ(turret->GetAttachmentName().c_str(), "MODULE:TURRET ROTATE 0 90 0");
    // The text gives the spin in degrees and the object holds it in radians: 90 degrees are
    // 1.5707963.
    EXPECT_NEAR(turret->GetSpin().y, 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(turret->GetWorldPosition().y, 2.0f);

    EXPECT_NE(hull->FindRefPoint("GUNPOINT:LEFT"), nullptr);
    // Full names are stored in upper case and compared exactly, so the spelling used in the file
    // finds nothing.
    EXPECT_EQ(hull->FindRefPoint("GunPoint:Left"), nullptr);
    RefPoint* top = hull->FindRefPointByType(RefPoint::kTurret);
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->GetParameter("BarrelsMeshName").c_str(), "Barrel_Twin");
    EXPECT_EQ(hull->FindRefPointByType(RefPoint::kPortalIn), nullptr);

    // A second object of the mesh shares the geometry.
    MeshObject again("hull");
    // The same pointer, not an equal copy.
    EXPECT_EQ(again.GetPart(0).GetMesh(), hull->GetPart(0).GetMesh());
}

TEST_F(MeshObjectTest, ASecondObjectOfALoadedMeshReadsNoFile)
{
    // Held by pointer so that it can be dropped in the middle of the test.
    auto first = std::make_unique<MeshObject>("hull");
    ASSERT_TRUE(first->IsLoaded());
    // With the files gone only what the first object read can build the second.
    std::filesystem::remove(m_folder.Path() / "DATA" / "OBJECT" / "hull.imd");
    // The turret file has to go too, because building the second hull also builds its module.
    std::filesystem::remove(m_folder.Path() / "DATA" / "OBJECT" / "Turret.imd");
    {
        // The block ends the second object's life here, which leaves the first as the last holder.
        MeshObject second("hull");
        ASSERT_TRUE(second.IsLoaded());
        EXPECT_EQ(second.GetRefPoints().GetCount(), 4);
        EXPECT_EQ(second.GetChildren().size(), 1u);
        EXPECT_FLOAT_EQ(second.GetBounds().outer.radius, 3.0f);
    }
    // The content goes with the last object that held it.
    first.reset();
    // Nothing holds the content any more, so a new object has to go back to the file, and that is
    // gone.
    EXPECT_FALSE(MeshObject("hull").IsLoaded());
}

TEST_F(MeshObjectTest, MissingAndBrokenMeshesShowTheEmptyMesh)
{
    // Two ways to fail: a file that does not exist, and one that does but has a part with an
    // invalid material.
    for (const char* name : {"nothing_here", "broken"})
    {
        MeshObject missing(name);
        EXPECT_FALSE(missing.IsLoaded()) << name;
        EXPECT_STREQ(missing.GetMeshName().c_str(), "empty_mesh");
        EXPECT_EQ(missing.GetPartCount(), 1);
        EXPECT_NE(missing.GetDebugFlags() & SceneObject::kDebugOuterSphere, 0);
    }
}

TEST_F(MeshObjectTest, MeshesThatHangInThemselvesAreRefused)
{
    MeshObject self("self");
    // Refusing the module does not fail the mesh that asks for it; it merely goes without the
    // child.
    EXPECT_TRUE(self.IsLoaded());
    EXPECT_TRUE(self.GetChildren().empty());

    // ping hangs pong, whose own point back to ping is refused.
    MeshObject ping("ping");
    ASSERT_EQ(ping.GetChildren().size(), 1u);
    EXPECT_TRUE(ping.GetChildren().front()->GetChildren().empty());
}

TEST_F(MeshObjectTest, PickingAndCollisionQueriesInWorldSpace)
{
    MeshObject hull("hull");
    // Off the origin, so a query that forgot to go from world to object space would miss.
    hull.SetPosition({10, 0, 0});

    // Exact: the box's front face is at z = -1.
    EXPECT_NEAR(hull.IntersectRayExact({10, 0, -5}, {0, 0, 1}, false), 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hull.IntersectRayExact({14, 0, -5}, {0, 0, 1}, false), -1.0f);
    // The turret box (half 0.25) sits 2 above the centre: only the children flag finds it.
    EXPECT_FLOAT_EQ(hull.IntersectRayExact({10, 2, -5}, {0, 0, 1}, false), -1.0f);
    // The turret's front face is at z = -0.25, which is 4.75 from the ray's start.
    EXPECT_NEAR(hull.IntersectRayExact({10, 2, -5}, {0, 0, 1}, true), 4.75f, 1e-4f);

    // Spheres: the sub-sphere at z = -1 is met 3 units along a ray from z = -5.
    MeshObject* hit = nullptr;
    EXPECT_NEAR(hull.IntersectRay({10, 0, -5}, {0, 0, 1}, false, &hit, 1.0f), 3.0f, 1e-4f);
    EXPECT_EQ(hit, &hull);
    EXPECT_FLOAT_EQ(hull.IntersectRay({10, 5, -5}, {0, 0, 1}, false, &hit, 1.0f), -1.0f);
    // A miss clears the pointer left over from the hit before.
    EXPECT_EQ(hit, nullptr);

    // The sub-sphere at z = 1 ends at z = 2. A sphere of radius 0.5 at 2.4 reaches down to 1.9 and
    // overlaps; at 2.6 it stops at 2.1 and does not, although it is still inside the outer sphere.
    EXPECT_TRUE(hull.SphereOverlaps({0.5f, {10, 0, 2.4f}}, false));
    EXPECT_FALSE(hull.SphereOverlaps({0.5f, {10, 0, 2.6f}}, false));

    SphereSet probe;
    probe.outer = {1.0f, {10, 0, 8}};
    probe.subSpheres = {{1.0f, {10, 0, 8}}};
    Vector3 contact;
    // The probe touches the sub-sphere at z = 1 when its centre is 2 away, at z = 3, which is 5
    // units from its start at 8. The outer spheres would already have met after 4.
    EXPECT_NEAR(hull.SweepTest(probe, {0, 0, -10}, false, &hit, contact), 5.0f, 1e-4f);
    EXPECT_NEAR(contact.z, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hull.SweepTest(probe, {0, 0, 10}, false, &hit, contact), -1.0f);
    EXPECT_NEAR(hull.SweepDistance({1.0f, {10, 0, 8}}, {0, 0, -10}, false, &hit, contact, 100.0f), 5.0f,
                1e-4f);
    // The last argument limits the distance: a touch at 5 lies beyond 4.5 and counts as none.
    EXPECT_FLOAT_EQ(hull.SweepDistance({1.0f, {10, 0, 8}}, {0, 0, -10}, false, &hit, contact, 4.5f), -1.0f);

    // Moving the object moves its spheres.
    hull.SetPosition({10, 0, 4});
    // The near sub-sphere is now centred at z = 3 and starts at z = 2, 7 units from the ray's
    // origin.
    EXPECT_NEAR(hull.IntersectRay({10, 0, -5}, {0, 0, 1}, false, &hit, 1.0f), 7.0f, 1e-4f);

    MeshObject other("hull");
    other.SetPosition({10, 0, 7});
    int32_t a = -1;
    int32_t b = -1;
    EXPECT_TRUE(hull.SpheresOverlap(other.GetWorldSpheres(), false, a, b, &hit));
    // The first index belongs to the spheres passed in, the second to the hull's own. The hull's
    // are at z = 5 and 3, the other's at z = 8 and 6; only 5 and 6 are closer than 2, so that is
    // the other's 1 and the hull's 0.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(hull.Overlaps(other, false));
    // 6.5 apart, even the outer spheres with their radii of 3 no longer meet.
    other.SetPosition({10, 0, 10.5f});
    EXPECT_FALSE(hull.Overlaps(other, false));
}
} // namespace

namespace
{
TEST_F(MeshObjectTest, SpinVisibilityAndStageOverrides)
{
    MeshObject hull("hull");
    ASSERT_FALSE(hull.GetChildren().empty());
    auto* turret = dynamic_cast<MeshObject*>(hull.GetChildren().front());
    ASSERT_NE(turret, nullptr);
    // Half a second at 90 degrees per second about y turns the turret's z axis onto x.
    turret->UpdatePass2(0.5f);
    // Two steps of half a second together make the quarter turn.
    turret->UpdatePass2(0.5f);
    const Vector3 forward = turret->GetLocalTransform().rotation.GetAxisZ();
    // Only the axis is checked, not which way round it turned.
    EXPECT_NEAR(std::fabs(forward.x), 1.0f, 1e-4f);
    EXPECT_TRUE(turret->StopSpin());
    // Tells whether there was a spin to stop, so a second call answers false.
    EXPECT_FALSE(turret->StopSpin());

    hull.SetVisible(false);
    EXPECT_FALSE(hull.IsVisibleFlag());
    // Hiding an object hides the objects attached to it as well.
    EXPECT_FALSE(turret->IsVisibleFlag());

    DrawItem item(hull);
    auto base = std::make_unique<UntexturedStage>();
    // Kept to compare addresses only: the item owns the stage and may destroy it when a new base
    // is set.
    TextureStage* baseStage = base.get();
    item.SetBaseStage(std::move(base));
    UntexturedStage glow;
    UntexturedStage other;
    // An override is passed as a plain pointer to a stage on the stack, unlike the base, which the
    // item takes over.
    EXPECT_TRUE(item.PushOverride(&glow));
    // There is room for one override; a second is refused and the first stays in effect.
    EXPECT_FALSE(item.PushOverride(&other));
    EXPECT_EQ(item.GetStage(), &glow);
    // Setting the base under an override replaces the kept one.
    item.SetBaseStage(std::make_unique<UntexturedStage>());
    EXPECT_EQ(item.GetStage(), &glow);
    EXPECT_TRUE(item.PopOverride());
    // Popping brings back the newer base set in the meantime, not the one in place when the
    // override was pushed.
    EXPECT_NE(item.GetStage(), baseStage);
    EXPECT_NE(item.GetStage(), nullptr);
    EXPECT_FALSE(item.PopOverride());
}

// The root's stage factory gives every part its stage; deleting the root while the device is still
// open (no release first) must free the meshes, the engine's font and the factory without touching
// managers already gone.
TEST_F(MeshObjectTest, TheRootsStageFactoryServesThePartsAndTheRootGoesWithTheDeviceOpen)
{
    ASSERT_NE(g_TextureStageFactory, nullptr);
    // Made with new and not deleted here, because deleting the root below is to free it. An object
    // on the stack would be destroyed only after the managers it uses are gone.
    auto* hull = new MeshObject("hull");
    ASSERT_GT(hull->GetPartCount(), 0);
    for (int32_t i = 0; i < hull->GetPartCount(); ++i)
        EXPECT_NE(hull->GetPart(i).GetStage(), nullptr);
    // Draws a frame first, so the root is deleted after the device has been in use.
    Root::Find<Engine3D>()->RenderFrame(1.0f);

    DeleteRoot();
    // TearDown relies on this null to skip the engine's release.
    EXPECT_EQ(g_Root, nullptr);
    EXPECT_EQ(g_TextureStageFactory, nullptr);
}

// Reference points show as boxes in their colours when asked; the box flag boxes the parts, not the sphere.
TEST_F(MeshObjectTest, DebugDrawingBoxesTheReferencePointsAndTheParts)
{
    MeshObject hull("hull");
    // As the scene's culling would find it in view.
    static_cast<LayerItem&>(hull).SetVisible(1);
    Engine3D& engine = *Root::Find<Engine3D>();
    // Drawing the batch also empties it, so the counts that follow start from zero.
    engine.DrawLineBatch();
    // Counts vertices and not lines, two for each line.
    const auto countColor = [&engine](uint32_t color)
    {
        const VertexArray<LineVertex>& lines = engine.GetLineBatch();
        return std::count_if(lines.GetData(), lines.GetData() + lines.GetLength(),
                             [color](const LineVertex& v) { return v.color == color; });
    };
    hull.Render(1.0f);
    EXPECT_EQ(engine.GetLineBatch().GetLength(), 0);

    hull.SetShowRefPoints(true);
    hull.Render(1.0f);
    // A box has 12 edges with 2 ends each, hence 24 vertices per point and 96 for the hull's four.
    EXPECT_EQ(engine.GetLineBatch().GetLength(), 24 * hull.GetRefPoints().GetCount());
    for (int32_t i = 0; i < hull.GetRefPoints().GetCount(); ++i)
    {
        // The boxes come in the order of the points, so vertices 24 * i to 24 * i + 23 belong to
        // point i and must have its colour.
        for (int32_t v = 24 * i; v < 24 * (i + 1); ++v)
            EXPECT_EQ(engine.GetLineBatch().GetData()[v].color, hull.GetRefPoints().GetItem(i)->GetColor());
    }
    engine.DrawLineBatch();

    hull.SetShowRefPoints(false);
    hull.SetDebugFlags(SceneObject::kDebugBox);
    hull.Render(1.0f);
    // The hull has one part, so there is exactly one box in the box colour.
    EXPECT_EQ(countColor(0xFF9613FF), 24);
    EXPECT_EQ(countColor(0xFFFFFF00), 0);
    // The box of the unit box mesh reaches one unit out.
    const VertexArray<LineVertex>& lines = engine.GetLineBatch();
    const auto widest = std::max_element(lines.GetData(), lines.GetData() + lines.GetLength(),
                                         [](const LineVertex& a, const LineVertex& b)
                                         { return a.position.x < b.position.x; });
    EXPECT_FLOAT_EQ(widest->position.x, 1.0f);
    engine.DrawLineBatch();
}
} // namespace

namespace
{
// Counts how a part was drawn: the cheap single pass or each of its passes.
class CountingStage final : public TextureStage
{
public:
    // The counters are borrowed from the test and must outlive the stage, which the draw item
    // owns.
    CountingStage(int32_t& singlePasses, int32_t& passes)
        : TextureStage(nullptr), m_single(singlePasses), m_passes(passes)
    {
    }
    // More than one pass, so that a full draw cannot be mistaken for the single-pass one.
    int32_t PassCount() const override { return 2; }
    void SetupPass(RenderDevice&, int32_t) override { ++m_passes; }
    void SetupSinglePass(RenderDevice&) override { ++m_single; }
    void EndPasses(RenderDevice&) override {}

private:
    int32_t& m_single;
    int32_t& m_passes;
};

// Searches on from one character after each match, so overlapping occurrences count separately.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(MeshObjectTest, ReferencePointAndMeshFileProblemsAreLogged)
{
    // Only a point written exactly as an earlier point's full name is a duplicate.
    ImdWriter::Mesh points = Box(1.0f);
    // The second text equals the first point's full name and is the duplicate. The third gives the
    // same full name once in upper case, but its text is spelled differently and so it passes.
    points.refPoints = {At("SYSTEM:CORE", 0, 0, 0), At("SYSTEM:CORE", 0, 0, 1), At("System:core", 0, 0, 2),
                        At("nocolon", 0, 0, 0), At("Module:absent", 0, 1, 0)};
    // Written after the mount, which is early enough: the file only has to exist when an object
    // asks for it.
    Write("points", points);
    MeshObject mesh("points");
    MeshObject self("self");
    MeshObject missing("nothing_here");
    // Closed before reading so that the entries are complete in the file.
    LogClose();
    const std::string log = LogEntries(m_folder);

    EXPECT_EQ(Occurrences(log, "Found dublicate"), 1u) << log;
    EXPECT_NE(log.find("(WARN) MeshObject::OnRefpoint: Found dublicate RefPoint name SYSTEM:CORE, replaces "
                       "with 'empty_mesh'\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(mesh.GetRefPoints().GetCount(), 5);
    // The duplicate stays in the list and keeps its type; only its name is replaced.
    EXPECT_STREQ(mesh.GetRefPoints().GetItem(1)->GetFullName().c_str(), "SYSTEM:EMPTY_MESH");
    EXPECT_STREQ(mesh.GetRefPoints().GetItem(2)->GetFullName().c_str(), "SYSTEM:CORE");

    for (const char* line : {
             "(WARN) MeshObject::ProcessRefPoints: RefPoint(UNKNOWN:) in mesh(points) is unknown type\n",
             "(ERROR) MeshObject::OnRF_Module: while process RefPoint(MODULE:ABSENT), not found "
             "file(DATA\\OBJECT\\ABSENT.IMD)\n",
             "(ERROR) MeshObject::OnRF_Module: in mesh(self) LOOP REFERENCES!\n",
             "(ERROR) MeshObject::ProcessRefPoints: while processing RefPoint(MODULE:SELF) in mesh(self)\n",
             "(ERROR) Mesh file not loaded: \"nothing_here\"\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // The missing module's point still carries the empty mesh.
    ASSERT_EQ(mesh.GetChildren().size(), 1u);
    EXPECT_STREQ(static_cast<MeshObject*>(mesh.GetChildren().front())->GetMeshName().c_str(),
                 "empty_mesh");
}

TEST_F(MeshObjectTest, APartBeyondHalfTheFarPlaneIsDrawnInOnePass)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    engine.SetProjection(60.0f, 1.0f, 1000.0f);
    // The switch compares squared distances. With the far plane at 1000, half of it is 500 and the
    // limit is 250000.
    const float half = engine.GetFarPlane() / 2.0f;
    struct Case
    {
        const char* what;
        float distanceSq;
        int32_t singlePasses;
        int32_t passes;
    };
    // Exactly at the limit all passes are still drawn. The next larger float already takes the
    // single pass, so the comparison is strictly greater.
    const Case cases[] = {
        {"near", 1.0f, 0, 2},
        {"exactly at half the far plane", half * half, 0, 2},
        {"just beyond", std::nextafter(half * half, std::numeric_limits<float>::infinity()), 1, 0},
    };
    MeshObject hull("hull");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh counters for each case, declared before the item so that they outlive the stage it
        // owns.
        int32_t singlePasses = 0;
        int32_t passes = 0;
        DrawItem item(hull);
        MeshResource* mesh = hull.GetPart(0).GetMesh();
        // The mesh is shared with the hull's part, so a reference is added for the item before it
        // is handed over.
        mesh->AddRef();
        item.SetMesh(mesh);
        item.SetBaseStage(std::make_unique<CountingStage>(singlePasses, passes));
        item.SetDistanceSq(c.distanceSq);
        item.Draw(1.0f);
        EXPECT_EQ(singlePasses, c.singlePasses);
        EXPECT_EQ(passes, c.passes);
    }
}

TEST_F(MeshObjectTest, ASphereStartingInsideTheObjectsReachFindsNoFirstTouch)
{
    // The hull's world sphere has radius 3 about the origin; its sub-spheres sit at z = 1 and -1.
    MeshObject hull("hull");
    MeshObject* hit = nullptr;
    Vector3 contact;
    struct Case
    {
        const char* what;
        BoundingSphere moving;
        float expected;
    };
    // From z = 6 the sphere touches the sub-sphere at z = 1 when the centres are 1.5 apart, at z =
    // 2.5, so after 3.5 units. From z = 3 that touch would come after half a unit, but the start
    // is already within the outer sphere's reach of 3.5, and the sweep reports nothing.
    const Case cases[] = {
        {"from outside", {0.5f, {0, 0, 6}}, 3.5f},
        {"from inside the reach, outside every sub-sphere", {0.5f, {0, 0, 3}}, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(hull.SweepDistance(c.moving, {0, 0, -10}, false, &hit, contact, 100.0f), c.expected,
                    1e-4f);
    }
}
} // namespace

namespace
{
TEST_F(MeshObjectTest, TheChildMeshWalkMeetsTheSubtreesMeshesInCollectionOrderAndStopsWhenAsked)
{
    // hull > (plain > turret > barrel), box, (light-kind object > deep): meshes under objects of
    // other kinds count, the objects themselves do not.
    MeshObject hull("hull");
    auto* plain = new SceneObject();
    auto* turret = new MeshObject("Turret");
    auto* barrel = new MeshObject("box");
    auto* box = new MeshObject("box");
    auto* light = new SceneObject();
    // Gives the object a kind other than mesh, so the walk has to pass through it without
    // reporting it.
    light->SetKind(kSceneKindLight);
    auto* deep = new MeshObject("Turret");
    hull.AttachChild(plain, 1);
    plain->AttachChild(turret, 1);
    turret->AttachChild(barrel, 1);
    hull.AttachChild(box, 1);
    hull.AttachChild(light, 1);
    light->AttachChild(deep, 1);

    IndexedList<SceneObject> collected;
    // This collection sets the order the walk has to match. It also includes the object it starts
    // from, which the walk leaves out, so the hull is filtered away below.
    hull.CollectByKind(kSceneKindMesh, collected);
    std::vector<SceneObject*> expected;
    for (int32_t i = 0; i < collected.GetCount(); ++i)
    {
        if (collected.GetItem(i) != &hull)
            expected.push_back(collected.GetItem(i));
    }
    // The hull's own modules hang under it too.
    ASSERT_GE(expected.size(), 4u);

    std::vector<SceneObject*> walked;
    // The callback returns false each time, so the walk runs to the end and itself answers false.
    EXPECT_FALSE(hull.AnyChildMesh(
        [&walked](MeshObject& mesh)
        {
            walked.push_back(&mesh);
            return false;
        }));
    EXPECT_EQ(walked, expected);

    walked.clear();
    EXPECT_TRUE(hull.AnyChildMesh(
        [&walked, barrel](MeshObject& mesh)
        {
            walked.push_back(&mesh);
            return &mesh == barrel;
        }));
    ASSERT_FALSE(walked.empty());
    // A true from the callback ends the walk at once, so the mesh that caused it is the last one
    // seen.
    EXPECT_EQ(walked.back(), barrel);
    // What was walked before the stop must be the beginning of the full order, so the expected
    // list is cut to the same length.
    expected.resize(walked.size());
    EXPECT_EQ(walked, expected);

}

// The list the collision queries go through is kept between them; whatever joins or leaves a subtree,
// at any depth and under objects of any kind, the list of every mesh above it must be the walk's.
TEST_F(MeshObjectTest, TheKeptChildMeshesFollowEveryChangeOfTheSubtree)
{
    // The box mesh has no reference points, so the tree below it holds only what the test
    // attaches.
    MeshObject hull("box");
    MeshObject other("box");
    auto* plain = new SceneObject();
    auto* turret = new MeshObject("Turret");
    auto* barrel = new MeshObject("box");
    auto* box = new MeshObject("box");
    hull.AttachChild(plain, 1);
    plain->AttachChild(turret, 1);
    turret->AttachChild(barrel, 1);
    hull.AttachChild(box, 1);

    // Walks the tree anew on each call and so gives the answer the kept lists are measured
    // against.
    const auto walk = [](MeshObject& mesh)
    {
        std::vector<MeshObject*> walked;
        mesh.AnyChildMesh(
            [&walked](MeshObject& child)
            {
                walked.push_back(&child);
                return false;
            });
        return walked;
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other, so their order matters. The barrel moves to the box before
    // the turret is deleted, which keeps it out of that deletion, and the plain object goes to the
    // other hull before being detached from it. Two steps attach an object that still has a
    // parent, which has to remove it from the old parent's list as well.
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"a mesh attached to a mesh deep down", [&] { barrel->AttachChild(new MeshObject("Turret"), 1); }},
        {"a mesh attached under an object of no kind", [&] { plain->AttachChild(new MeshObject("box"), 1); }},
        {"an object holding a mesh attached",
         [&]
         {
             // The mesh is already inside when the holder is attached, so the hull has to notice
             // it through an object that is no mesh itself.
             auto* holder = new SceneObject();
             holder->AttachChild(new MeshObject("box"), 1);
             hull.AttachChild(holder, 1);
         }},
        {"a mesh detached and attached again to the same parent, now last",
         [&]
         {
             // The same meshes remain but in a different order, which a list refreshed only on a
             // change in number would miss.
             hull.DetachChild(box);
             hull.AttachChild(box, 1);
         }},
        {"a mesh moved from under one mesh to another", [&] { box->AttachChild(barrel, 1); }},
        {"a mesh deleted", [&] { delete turret; }},
        {"an object with its meshes moved to another hull", [&] { other.AttachChild(plain, 1); }},
        {"an object detached", [&] { other.DetachChild(plain); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The lists are taken before the change, so a list kept from before would show.
        for (MeshObject* mesh : {&hull, &other, box})
            mesh->GetChildMeshes();
        step.change();
        for (MeshObject* mesh : {&hull, &other, box})
            EXPECT_EQ(mesh->GetChildMeshes(), walk(*mesh));
    }
    // The last step left this object without a parent, so the test has to delete it, along with
    // what still hangs under it.
    delete plain;
}
} // namespace
