/*
 * Checks how reference-counted resources live and die under the manager of their layer, and how
 * geometry is copied back out of render buffers. A resource enters its manager on construction, so
 * the tests create the manager first and often drop the pointer that new returns. Releasing the
 * last reference only flags a resource, and the sweep at the end of a tick does the deleting.
 * Destructors add to an int outside the resource, which lets a test count deletions after the
 * objects are gone. The geometry test shares none of this and opens its own render fixture.
 */
#include "engine/Resource.h"
#include "engine/GeometryBufferReadBack.h"
#include "engine/LayerId.h"
#include "engine/ResourceManager.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"

#include "tests/core/LogCapture.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Format 4: position, normal, texture coordinates.
struct LitTexturedVertex
{
    // Eight tightly packed floats, because the array is copied byte for byte into a vertex buffer
    // of that format.
    float x, y, z, nx, ny, nz, u, v;
};

// A resource that counts its own deletion.
class CountedResource final : public Resource
{
public:
    CountedResource(int& deletions, int32_t autoRelease)
        : Resource(LAYER_RES_PLAINRES), m_deletions(deletions)
    {
        SetAutoRelease(autoRelease);
    }
    ~CountedResource() override { ++m_deletions; }

private:
    // Held by reference so that the count outlives the resource; the int must exist until the last
    // resource is deleted.
    int& m_deletions;
};

class ResourceTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the manager places itself in the layer manager when it is
        // constructed.
        EngineFixture::SetUp();
        m_manager = new ResourceManager(LAYER_RES_PLAINRES);
    }
    // The end of a game tick: the passes and the deletion sweep of every layer.
    void EndTick() { Layers().UpdatePass3(0.1f); }

    ResourceManager* m_manager = nullptr; // owned by the layer manager
    int m_deletions = 0;
};

TEST_F(ResourceTest, CountsNotifyAndNeverDeleteOnTheSpot)
{
    auto* resource = new CountedResource(m_deletions, 1);
    EXPECT_EQ(resource->GetRefCount(), 0);
    EXPECT_EQ(resource->GetPriority(), 2);
    EXPECT_EQ(resource->AddRef(), 1);
    EXPECT_EQ(resource->AddRef(), 2);
    EXPECT_EQ(resource->Release(), 1);
    EXPECT_EQ(resource->GetDeleteFlag(), 0);
    // Going from 2 to 1 left the flag at 0; reaching 0 sets it, yet the object stays alive and
    // readable until a sweep.
    EXPECT_EQ(resource->Release(), 0);
    EXPECT_EQ(resource->GetDeleteFlag(), 1);
    EXPECT_EQ(m_deletions, 0);
    EXPECT_EQ(m_manager->GetCount(), 1);
}

TEST_F(ResourceTest, AutoReleaseDeletesAtTheTickEndUnlessLentAgain)
{
    auto* saved = new CountedResource(m_deletions, 1);
    auto* dropped = new CountedResource(m_deletions, 1);
    auto* cached = new CountedResource(m_deletions, 0);
    for (Resource* r :
         {static_cast<Resource*>(saved), static_cast<Resource*>(dropped), static_cast<Resource*>(cached)})
    {
        r->AddRef();
        r->Release();
    }
    saved->AddRef(); // lent again in the same tick
    EndTick();
    // Only dropped goes: saved is back at count 1, and cached has auto release 0, so reaching
    // count 0 did not mark it.
    EXPECT_EQ(m_deletions, 1);
    EXPECT_EQ(m_manager->GetCount(), 2);
    EXPECT_EQ(saved->GetDeleteFlag(), 0);
    EXPECT_EQ(cached->GetDeleteFlag(), 0);
    saved->Release();
    EndTick();
    EXPECT_EQ(m_deletions, 2);
    EXPECT_EQ(m_manager->GetCount(), 1) << "the cached one waits at count 0";
}

TEST_F(ResourceTest, ReleaseUnusedMarksOnlyUnreferencedResources)
{
    auto* held = new CountedResource(m_deletions, 0);
    held->AddRef();
    auto* heldAuto = new CountedResource(m_deletions, 1);
    heldAuto->AddRef();
    m_manager->ReleaseUnused();
    EndTick();
    EXPECT_EQ(m_deletions, 0);

    // Never referenced and without auto release, these two would stay at count 0 until
    // ReleaseUnused marks them.
    new CountedResource(m_deletions, 0);
    new CountedResource(m_deletions, 0);
    m_manager->ReleaseUnused();
    EndTick();
    EXPECT_EQ(m_deletions, 2);
    EXPECT_EQ(m_manager->GetCount(), 2);
    // Returns the references, since deleting a resource that is still referenced logs a warning.
    held->Release();
    heldAuto->Release();
}

TEST_F(ResourceTest, DestroyingTheManagerDeletesItsResources)
{
    new CountedResource(m_deletions, 0);
    new CountedResource(m_deletions, 1);
    // No tick is needed here: both resources go at once, whatever their auto release, and the
    // layer slot becomes empty.
    delete m_manager;
    EXPECT_EQ(m_deletions, 2);
    EXPECT_EQ(Layers().GetLayer(LAYER_RES_PLAINRES), nullptr);
}

class ResourceLogTest : public LogCaptureTest
{
};

TEST_F(ResourceLogTest, DeletingAReferencedResourceWarnsWithItsCount)
{
    // This fixture is not built on EngineFixture, so the test sets up the root and layer manager
    // before the resource manager.
    g_Root = new Root();
    g_Root->Set(std::make_unique<LayerManager>());
    new ResourceManager(LAYER_RES_PLAINRES);
    int deletions = 0;
    auto* resource = new CountedResource(deletions, 0);
    resource->AddRef();
    resource->AddRef();
    delete resource;
    delete g_Root; // its layer manager deletes the layers with their resources
    g_Root = nullptr;
    const std::string log = LoggedText();
    EXPECT_NE(log.find(") with RefCount=2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(WARN) Delete resource ("), std::string::npos) << log;
}

TEST(GeometryReadBack, CopiesPositionsAndWidensIndices)
{
    RenderFixture f;
    ASSERT_TRUE(f.Open(64, 64));
    auto geometry = f.kernel->CreateGeometryBuffer(false, false);
    ASSERT_TRUE(geometry->Create(4, PRIMITIVE_TRIANGLELIST, 3, 3));
    ASSERT_TRUE(geometry->GetVertexBuffer()->Lock(LOCK_WRITE, 0, 3));
    const LitTexturedVertex vertices[] = {
        {1, 2, 3, 0, 0, 1, 0, 0}, {-4, 5.5f, 6, 0, 0, 1, 1, 0}, {7, 8, -9, 0, 0, 1, 0, 1}};
    std::memcpy(geometry->GetVertexBuffer()->GetLockedData(), vertices, sizeof(vertices));
    geometry->GetVertexBuffer()->Unlock();
    ASSERT_TRUE(geometry->GetIndexBuffer()->Lock(LOCK_WRITE, 0, 3));
    // 65535 shows that widening is unsigned; read as a signed 16-bit value it would come back as
    // -1.
    const uint16_t indices[] = {2, 0, 65535};
    std::memcpy(geometry->GetIndexBuffer()->GetLockedData(), indices, sizeof(indices));
    geometry->GetIndexBuffer()->Unlock();

    std::vector<Vector3> positions;
    // The old 42 must vanish, as the read replaces the contents instead of appending.
    std::vector<int32_t> readIndices = {42};
    ASSERT_TRUE(ReadBackGeometry(*geometry, positions, readIndices));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[1].x, -4.0f);
    EXPECT_EQ(positions[1].y, 5.5f);
    EXPECT_EQ(positions[2].z, -9.0f);
    EXPECT_EQ(readIndices, (std::vector<int32_t>{2, 0, 65535}));

    auto unindexed = f.kernel->CreateGeometryBuffer(false, false);
    ASSERT_TRUE(unindexed->Create(4, PRIMITIVE_TRIANGLELIST, 3, 0));
    // With no indices the read fails, and it also empties the three positions left from the call
    // before.
    EXPECT_FALSE(ReadBackGeometry(*unindexed, positions, readIndices));
    EXPECT_TRUE(positions.empty());
}
} // namespace
