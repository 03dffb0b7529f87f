/*
 * Checks how a mesh is lent out by name, filled from a file's part, read back, hit by rays and
 * released. The fixture puts a 64 x 64 engine on the root and makes a manager. A box is written to
 * bytes and parsed into a part, which supplies both the counts for GetMesh and the data for Fill.
 * The test follows one mesh through its reference count, so its steps depend on their order.
 */
#include "engine/MeshResource.h"
#include "core/MemoryFile.h"
#include "engine/Engine3D.h"
#include "engine/MeshFileChunks.h"
#include "engine/MeshManager.h"
#include "tests/engine/EngineFixture.h"
#include "tools/imd/ImdWriter.h"

namespace
{
class MeshResourceTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Engine3D* engine = g_Root->Set(std::make_unique<Engine3D>());
        engine->SetInstance(this);
        engine->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(engine->Init(), 0);
        m_meshes = new MeshManager();
    }
    void TearDown() override
    {
        // The layers are emptied and the engine released while the engine is still on the root;
        // the base fixture goes last.
        Layers().RemoveAllItems();
        Root::Find<Engine3D>()->Release(true);
        g_Root->Set<Engine3D>(nullptr);
        EngineFixture::TearDown();
    }

    // A 2 x 2 x 2 box read as a mesh file's part.
    static MeshPartChunk BoxPart()
    {
        // The file is opened on these bytes, so they are kept in a local that lives until both
        // reads are done.
        ImdWriter::Bytes body = ImdWriter::PartChunk(ImdWriter::Box(1.0f, 1.0f, 1.0f, 0));
        MemoryFile file;
        file.OpenBuffer(body.data.data(), static_cast<int32_t>(body.data.size()), kFileRead);
        MeshPartChunk part;
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(part.ReadHeader(file));
        EXPECT_TRUE(part.ReadGeometry(file));
        return part;
    }

    MeshManager* m_meshes = nullptr;
};

TEST_F(MeshResourceTest, PartsAreSharedByNameAndFilledOnce)
{
    const MeshPartChunk part = BoxPart();
    bool created = false;
    MeshResource* first = m_meshes->GetMesh("box_#0", part.vertexCount, 3 * part.triangleCount, 1, created);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(created);
    ASSERT_TRUE(first->Fill(part));
    MeshResource* second = m_meshes->GetMesh("box_#0", part.vertexCount, 3 * part.triangleCount, 1, created);
    EXPECT_EQ(second, first);
    EXPECT_FALSE(created);
    // Each GetMesh adds a reference, whether or not it created the mesh.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(m_meshes->FindMesh("BOX_#0"), nullptr);

    EXPECT_FLOAT_EQ(first->GetBoxHalfExtents().x, 1.0f);
    EXPECT_FLOAT_EQ(first->GetBoxCentre().y, 0.0f);
    // The copies read back from the device match what was written.
    ASSERT_TRUE(first->ReadBackGeometry());
    ASSERT_EQ(first->GetPositions().size(), part.vertices.size());
    EXPECT_FLOAT_EQ(first->GetPositions()[5].z, part.vertices[5].position.z);
    EXPECT_EQ(first->GetIndices()[7], part.indices[7]);

    // Picking: straight at a face, past the box, and from inside.
    EXPECT_NEAR(first->IntersectRay({0, 0, -5}, {0, 0, 1}), 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(first->IntersectRay({3, 0, -5}, {0, 0, 1}), -1.0f);
    // A ray from inside counts as a miss, though it crosses the face at x = 1.
    EXPECT_FLOAT_EQ(first->IntersectRay({0, 0, 0}, {1, 0, 0}), -1.0f);

    first->Release();
    EXPECT_EQ(first->GetDeleteFlag(), 0);
    first->Release();
    // The last release only marks the mesh, so the pointer can still be used below.
    EXPECT_EQ(first->GetDeleteFlag(), 1);
    // Lending it again before the sweep saves it.
    m_meshes->GetMesh("box_#0", 0, 0, 1, created);
    EXPECT_EQ(first->GetDeleteFlag(), 0);
    first->Release();

    // A part whose counts differ from the buffer's is refused.
    MeshResource* other = m_meshes->GetMesh("other_#0", 3, 3, 1, created);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->Fill(part));
    other->Release();
}
} // namespace
