/*
 * Runs the engine against a real device object and checks its numbers, its counters and the pixels
 * it leaves in the back buffer. The fixture registers an engine in the global root, and the tests
 * that draw open it, issue calls and read the result back. The quad tests need no window: they set
 * a projection on a bare engine and compare corner positions, first with worked values, then
 * between the free functions and the engine's own builders. The free functions reach the engine
 * through g_Root, so that pointer must be set before they are called and cleared before the root
 * it names dies.
 */
#include "engine/Engine3D.h"
#include "effects/PlaneSymbol.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFactory.h"
#include "tests/engine/EngineFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Two floats per corner, in the order BuildQuad writes its corners: top left, top right, bottom
// left, bottom right.
constexpr float kUV[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// The float comparison tolerates a few units in the last place, so both sides must come from
// practically the same arithmetic.
void ExpectSame(const Vector3& actual, const Vector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class Engine3DTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base creates g_Root, which the next line needs.
        EngineFixture::SetUp();
        // The root takes ownership; m_engine only borrows the pointer and dangles once the base
        // TearDown deletes the root.
        m_engine = g_Root->Set(std::make_unique<Engine3D>());
    }
    void TearDown() override
    {
        // Must come before the base deletes the root and the engine with it. Tests that have
        // already released the engine pass through here too, so a second Release has to be
        // harmless.
        m_engine->Release(true);
        EngineFixture::TearDown();
    }

    // The instance and the display size have to be in place before Init, which answers 0 on
    // success. The result is returned rather than asserted so that callers can stop their test
    // with ASSERT_TRUE.
    bool Open(int32_t width = 160, int32_t height = 120)
    {
        m_engine->SetInstance(this);
        m_engine->SetDisplayParams(width, height, 32);
        return m_engine->Init() == 0;
    }

    // The back buffer's pixel as 0xRRGGBB.
    uint32_t Pixel(int x, int y)
    {
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
        static_cast<D3D9_RenderKernel*>(m_engine->GetKernel())
            ->GetD3DDevice()
            ->ReadBackBuffer(rgba, width, height);
        // The width reported by the read-back gives the row length, at four bytes per pixel: in a
        // buffer 160 wide, pixel (80, 20) starts at (20 * 160 + 80) * 4 = 13120.
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        // Red comes first in memory, and the fourth byte, alpha, is dropped. A buffer cleared to
        // 0xFF000000 therefore reads as 0.
        return static_cast<uint32_t>(rgba[at]) << 16 | static_cast<uint32_t>(rgba[at + 1]) << 8 |
               rgba[at + 2];
    }

    Engine3D* m_engine = nullptr;
};

TEST_F(Engine3DTest, InitNeedsItsParametersAndSetsUpTheProjection)
{
    Engine3D unset;
    unset.SetInstance(this);
    // With a width of 0, Init must give a negative result instead of opening.
    unset.SetDisplayParams(0, 600, 16);
    EXPECT_LT(unset.Init(), 0);

    ASSERT_TRUE(Open(160, 120));
    EXPECT_EQ(m_engine->GetScreenWidth(), 160);
    // The ratio is height over width, 120 / 160.
    EXPECT_FLOAT_EQ(m_engine->GetRatio(), 0.75f);
    EXPECT_FLOAT_EQ(m_engine->GetHalfFovX(), 30.0f * 0.017453292f);
    // The ratio scales the angle itself, not its tangent: 30 degrees across gives 22.5 degrees up.
    EXPECT_FLOAT_EQ(m_engine->GetHalfFovY(), 30.0f * 0.017453292f * 0.75f);
    const Matrix4& p = m_engine->GetProjection();
    // About 2.414 for 22.5 degrees; the horizontal term below is that times 0.75, about 1.811.
    EXPECT_FLOAT_EQ(p.m[5], 1.0f / std::tan(m_engine->GetHalfFovY()));
    EXPECT_FLOAT_EQ(p.m[0], p.m[5] * 0.75f);
    EXPECT_FLOAT_EQ(p.m[11], 1.0f);
    // Minus near times far over their difference, with the near plane at 0.1 and the far plane at
    // 1000.
    EXPECT_FLOAT_EQ(p.m[14], -0.1f * 1000.0f / (1000.0f - 0.1f));
    EXPECT_GT(m_engine->GetActiveLightCount(), 0);
    EXPECT_LE(m_engine->GetActiveLightCount(), 64);
    EXPECT_NE(m_engine->GetQuadIndices(), nullptr);

    EXPECT_EQ(m_engine->Release(true), 0);
    EXPECT_EQ(m_engine->GetKernel(), nullptr);
}

// A mode the display cannot give ends the window, and the device made on it goes first.
TEST_F(Engine3DTest, AFailedModeChangeReleasesTheDeviceWithTheWindow)
{
    ASSERT_TRUE(Open());
    // Zero here goes with a failed change, whereas Open takes zero from Init as success.
    EXPECT_EQ(m_engine->ChangeDisplayMode(true, 160, 120, 24), 0);
    EXPECT_EQ(m_engine->GetWindow(), nullptr);
    EXPECT_EQ(m_engine->GetKernel(), nullptr);
    EXPECT_EQ(m_engine->GetQuadIndices(), nullptr);
    // The game's shut-down still releases, and the engine can start again.
    EXPECT_EQ(m_engine->Release(false), 0);
    ASSERT_TRUE(Open());
    EXPECT_NE(m_engine->GetWindow(), nullptr);
}

TEST_F(Engine3DTest, BlendModesCountOnlyRealChanges)
{
    ASSERT_TRUE(Open());
    struct Step
    {
        int32_t mode;
        int32_t addedChanges;
    };
    // From the initial -1: mode 5 touches neither stages nor blending; a repeat counts nothing; a
    // mode with a blend case counts the six plus the depth-write change.
    const Step steps[] = {{5, 6}, {5, 0}, {1, 7}, {6, 7}, {2, 7}, {0, 7}, {12, 6}, {9, 7}};
    int32_t before = m_engine->GetStateChanges();
    for (const Step& step : steps)
    {
        m_engine->SetBlendMode(step.mode);
        EXPECT_EQ(m_engine->GetStateChanges() - before, step.addedChanges) << step.mode;
        EXPECT_EQ(m_engine->GetBlendMode(), step.mode);
        // Moving the baseline lets each step be measured alone, whatever Open and the earlier
        // steps counted.
        before = m_engine->GetStateChanges();
    }
}

// A texture bound twice in a frame counts two binds but one distinct texture and its bytes once;
// unbinding counts nothing, and the next frame counts afresh.
TEST_F(Engine3DTest, TextureBindsAreCountedPerFrame)
{
    ASSERT_TRUE(Open());
    TextureFactory* factory = m_engine->GetKernel()->GetTextureFactory();
    // These owners are destroyed at the end of the test body, before TearDown releases the device.
    // The two sizes differ so that a sum of bytes cannot match by counting one texture twice.
    const std::unique_ptr<Texture> hull(factory->CreateTexture(16, 16, PIXELFORMAT_XRGB_8888));
    const std::unique_ptr<Texture> glow(factory->CreateTexture(8, 8, PIXELFORMAT_XRGB_8888));
    ASSERT_TRUE(hull && glow);
    ASSERT_GT(hull->GetByteSize(), 0u);

    // Starts the counted frame: the getters below report what is bound after this call.
    m_engine->RenderFrame(1.0f);
    m_engine->BindDeviceTexture(hull.get(), 0);
    m_engine->BindDeviceTexture(hull.get(), 0);
    m_engine->BindDeviceTexture(glow.get(), 1);
    m_engine->BindDeviceTexture(nullptr, 1);
    EXPECT_EQ(m_engine->GetTextureBinds(), 3);
    EXPECT_EQ(m_engine->GetDistinctTextures(), 2);
    // Widened to 64 bits before the addition, to match the getter's total.
    EXPECT_EQ(m_engine->GetDistinctTextureBytes(), int64_t{hull->GetByteSize()} + glow->GetByteSize());

    m_engine->RenderFrame(1.0f);
    m_engine->BindDeviceTexture(hull.get(), 0);
    EXPECT_EQ(m_engine->GetTextureBinds(), 1);
    EXPECT_EQ(m_engine->GetDistinctTextures(), 1);
    EXPECT_EQ(m_engine->GetDistinctTextureBytes(), int64_t{hull->GetByteSize()});
    // Takes hull out of slot 0 before its owner destroys it; glow was already taken out of slot 1
    // above.
    m_engine->BindDeviceTexture(nullptr, 0);
}

TEST_F(Engine3DTest, LineBatchGrowsInStepsAndGivesStorageBack)
{
    VertexArray<LineVertex> lines(32, 1024);
    for (int i = 0; i < 3000; ++i)
        lines.Add({});
    // Capacity is a multiple of the step of 32: 3000 needs 94 steps, and 94 * 32 = 3008.
    EXPECT_EQ(lines.GetCapacity(), 3008);
    EXPECT_EQ(lines.GetLength(), 3000);

    VertexArray<LineVertex> shortfall(32, 1024);
    // A request for exactly one step does not stop at 32 but gets a further step, hence 64.
    shortfall.Resize(32, true);
    EXPECT_EQ(shortfall.GetCapacity(), 64);
    EXPECT_EQ(shortfall.Resize(64, true), 0);
    EXPECT_EQ(shortfall.Resize(1, true), 0);

    ASSERT_TRUE(Open());
    // Each line adds two vertices, so 1500 lines fill the batch with 3000 and reach the same 3008
    // as above.
    for (int i = 0; i < 1500; ++i)
        m_engine->DrawLine({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(m_engine->GetLineBatch().GetCapacity(), 3008);
    // Drawing empties the batch and also cuts its storage, from 3008 down to 960.
    m_engine->DrawLineBatch();
    EXPECT_EQ(m_engine->GetLineBatch().GetCapacity(), 960);
    EXPECT_EQ(m_engine->GetLineBatch().GetLength(), 0);
    // 450 lines are 900 vertices, which fit in 960, so drawing them neither grows nor shrinks the
    // storage.
    for (int i = 0; i < 450; ++i)
        m_engine->DrawLine({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFF, 0xFFFFFFFF);
    m_engine->DrawLineBatch();
    EXPECT_EQ(m_engine->GetLineBatch().GetCapacity(), 960);
}

TEST_F(Engine3DTest, LinesAreDrawnInWorldSpaceInOneBatch)
{
    ASSERT_TRUE(Open(160, 120));
    RenderDevice& device = *m_engine->GetDevice();
    // With an identity view, world coordinates are view coordinates, so z = 5 is 5 units ahead.
    device.SetViewMatrix(Matrix4::kIdentity);
    device.Clear(0xFF000000);
    device.BeginScene();
    // Keeps the vertex colour unchanged on its way to the buffer, where it is compared exactly.
    m_engine->SetLighting(false);
    // A horizontal line across the view at the height of the centre, 5 units ahead.
    m_engine->DrawLine({-10, 0, 5}, {10, 0, 5}, 0xFFFF0000, 0xFFFF0000);
    EXPECT_EQ(m_engine->DrawLineBatch(), 1);
    device.EndScene();
    int found = 0;
    // The centre lies between rows 59 and 60, and rasterising may settle on a nearby row, so one
    // red pixel among these six is enough.
    for (int y = 57; y <= 62; ++y)
        found += Pixel(80, y) == 0xFF0000 ? 1 : 0;
    EXPECT_GE(found, 1);
    EXPECT_EQ(Pixel(80, 20), 0u);
}

TEST(Engine3DQuadTest, QuadsAreRotatedAboutTheirCentre)
{
    QuadVertex quad[4];
    Engine3D::BuildQuad(quad, {1, 2, 3}, 4, 2, 0.0f, 0xFF00FF00, kUV);
    // The centre is (1, 2) and the size 4 by 2, so x runs from 1 - 2 to 1 + 2 and y from 2 - 1 to
    // 2 + 1.
    const float expected[4][2] = {{-1, 3}, {3, 3}, {-1, 1}, {3, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(quad[i].position.x, expected[i][0]);
        EXPECT_FLOAT_EQ(quad[i].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(quad[i].position.z, 3.0f);
        EXPECT_EQ(quad[i].color, 0xFF00FF00u);
        EXPECT_FLOAT_EQ(quad[i].u, kUV[2 * i]);
    }
    // A quarter turn counter-clockwise moves the top-left corner (-2, 1) to (-1, -2).
    Engine3D::BuildQuad(quad, {0, 0, 0}, 4, 2, 1.5707964f, 0, kUV);
    // x = -2 * cos - 1 * sin = -1 and y = -2 * sin + 1 * cos = -2. The tolerance is there because
    // the cosine of the float angle is not exactly 0.
    EXPECT_NEAR(quad[0].position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(quad[0].position.y, -2.0f, 1e-5f);
    // With no size the corners all collapse onto the centre, whatever the angle.
    Engine3D::BuildQuad(quad, {5, 5, 5}, 0, 0, 0.7f, 0, kUV);
    for (const QuadVertex& vertex : quad)
        EXPECT_NEAR(vertex.position.x, 5.0f, 1e-6f);
}

// The corner-only names give exactly the builders' corners, the segment forms with the root engine's
// projection and near plane.
TEST(Engine3DQuadTest, CornerFunctionsMatchTheBuilders)
{
    Root root;
    Engine3D& engine = *root.Set(std::make_unique<Engine3D>());
    engine.SetDisplayParams(200, 100, 32);
    engine.SetProjection(90.0f, 1.0f, 100.0f);
    // Lets the free functions below find this engine and use its projection and near plane.
    g_Root = &root;

    const struct
    {
        Vector3 from;
        Vector3 to;
        float width;
    } segments[] = {
        {{-1, 0, 10}, {1, 0, 10}, 2.0f},  // across the screen
        {{0, 0, 5}, {0, 0, 20}, 1.0f},    // straight ahead: one point on the screen
        {{0, 1, -5}, {2, 0, 10}, 0.5f},   // crossing the near plane
        {{0, 0, 0.5f}, {0, 1, -3}, 1.0f}, // wholly behind it
    };
    for (const auto& c : segments)
    {
        QuadVertex capped[4];
        QuadVertex strip[4];
        // The last argument leaves the caps out when true. ComputeSegmentQuadCorners must match
        // the capped form, the strip and beam functions the one without caps.
        engine.BuildSegmentQuad(capped, c.from, c.to, c.width, 0, kUV, false);
        engine.BuildSegmentQuad(strip, c.from, c.to, c.width, 0, kUV, true);
        Vector3 quad[4];
        Vector3 band[4];
        Vector3 beam[4];
        ComputeSegmentQuadCorners(c.from, c.to, c.width, quad);
        ComputeStripSegmentCorners(c.from, c.to, c.width, band);
        ComputeBeamQuad(c.from, c.to, c.width, beam);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(testing::Message() << "from z " << c.from.z << ", corner " << i);
            ExpectSame(quad[i], capped[i].position);
            ExpectSame(band[i], strip[i].position);
            ExpectSame(beam[i], strip[i].position);
        }
    }
    // Cleared while the local root still lives, and needed by the last check, which runs with no
    // engine to find.
    g_Root = nullptr;

    QuadVertex built[4];
    Engine3D::BuildQuad(built, {1, 2, 3}, 4, 2, 0.6f, 0, kUV);
    Vector3 corners[4];
    ComputeRotatedRectCorners({1, 2, 3}, 4, 2, 0.6f, corners);
    for (int i = 0; i < 4; ++i)
        ExpectSame(corners[i], built[i].position);

    // Before the engine exists the segment is taken as it is, with no near plane to keep before.
    ComputeStripSegmentCorners({-1, 0, 4}, {1, 0, 4}, 2.0f, corners);
    // Half the width of 2 goes to either side of the segment, so the corners lie at y = 1 and y =
    // -1 while z stays 4.
    ExpectSame(corners[0], {-1, 1, 4});
    ExpectSame(corners[3], {1, -1, 4});
}

TEST(Engine3DQuadTest, SegmentsFaceTheScreenAndStayBeforeTheNearPlane)
{
    Engine3D engine;
    engine.SetDisplayParams(200, 100, 32);
    engine.SetProjection(90.0f, 1.0f, 100.0f);
    QuadVertex quad[4];
    // A horizontal segment: the band spreads along y.
    engine.BuildSegmentQuad(quad, {-1, 0, 10}, {1, 0, 10}, 2.0f, 0, kUV, true);
    // Corners 0 and 3 are diagonal opposites, so these four values fix the whole band.
    EXPECT_FLOAT_EQ(quad[0].position.x, -1.0f);
    EXPECT_FLOAT_EQ(quad[0].position.y, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].position.x, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].position.y, -1.0f);
    // Caps reach half the width past both ends.
    engine.BuildSegmentQuad(quad, {-1, 0, 10}, {1, 0, 10}, 2.0f, 0, kUV, false);
    EXPECT_FLOAT_EQ(quad[0].position.x, -2.0f);
    EXPECT_FLOAT_EQ(quad[1].position.x, 2.0f);
    // Both ends behind the near plane: drawn at z = -near.
    engine.BuildSegmentQuad(quad, {0, 0, 0.5f}, {0, 1, -3}, 1.0f, 0, kUV, true);
    for (const QuadVertex& vertex : quad)
        EXPECT_FLOAT_EQ(vertex.position.z, -1.0f);
    // One end behind: it moves to 0.001 from the other end, towards where it was.
    engine.BuildSegmentQuad(quad, {0, 0, -5}, {0, 0, 10}, 1.0f, 0, kUV, true);
    // The tolerance is a tenth of the 0.001 gap, so an end placed right on the other one would
    // fail.
    EXPECT_NEAR(quad[0].position.z, 10.0f - 0.001f, 1e-4f);
    EXPECT_FLOAT_EQ(quad[1].position.z, 10.0f);
}

TEST_F(Engine3DTest, ScreenSymbolsDrawInScreenPixels)
{
    ASSERT_TRUE(Open(160, 120));
    Engine3D* engine = m_engine;
    // Open has set a scale of 0.2, but the symbol below ignores it: its 20 by 10 covers 20 by 10
    // pixels, not 4 by 2.
    EXPECT_FLOAT_EQ(PlaneSymbol::s_screenScaleX, 0.2f);
    {
        // The inner block destroys the symbol while the engine is still open.
        PlaneSymbol symbol;
        symbol.SetQuadCount(1);
        symbol.SetSize(20, 10, 0);
        symbol.SetPosition(40, 30, 0);
        symbol.SetColor(0xFF00FF00, 0);
        RenderDevice& device = *engine->GetDevice();
        device.Clear(0xFF000000);
        device.BeginScene();
        device.SetLighting(false);
        symbol.Render(0.0f);
        device.EndScene();
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
        static_cast<D3D9_RenderKernel*>(engine->GetKernel())
            ->GetD3DDevice()
            ->ReadBackBuffer(rgba, width, height);
        // Captures by reference, so after the second read-back the same lambda looks at the new
        // pixels.
        const auto green = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 1]; };
        EXPECT_EQ(green(40, 30), 255);
        // The last covered pixel is 40 + 20 - 1 across and 30 + 10 - 1 down; the next column and
        // row stay black.
        EXPECT_EQ(green(59, 39), 255);
        EXPECT_EQ(green(60, 30), 0);
        EXPECT_EQ(green(40, 40), 0);
        EXPECT_EQ(green(39, 30), 0);

        // Hidden symbols draw nothing.
        symbol.SetVisible(0);
        // Without this clear the green from the first drawing could still be there.
        device.Clear(0xFF000000);
        device.BeginScene();
        symbol.Render(0.0f);
        device.EndScene();
        static_cast<D3D9_RenderKernel*>(engine->GetKernel())
            ->GetD3DDevice()
            ->ReadBackBuffer(rgba, width, height);
        EXPECT_EQ(green(45, 35), 0);
    }
    // The scales are static and outlive the engine, so they are put back to 1 for tests that run
    // later in the same process.
    PlaneSymbol::s_screenScaleX = 1.0f;
    PlaneSymbol::s_screenScaleY = 1.0f;
}
} // namespace
