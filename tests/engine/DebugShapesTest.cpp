/*
 * Tests the debug outlines of scene objects, cameras and lights by reading the line vertices they
 * add to the engine's batch. A test sets debug flags, renders or updates the object, then compares
 * line counts, colours and positions. The batch is shared and keeps growing until ClearLines, so
 * counts hold only if it was emptied before the shape was drawn.
 */
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Light.h"
#include "engine/LightManager.h"
#include "engine/SceneObject.h"
#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{
// A root whose engine has no device: the debug shapes only fill its line batch, which the tests read.
class DebugShapesTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The root takes ownership of the engine; m_engine is only a borrowed pointer for reading
        // the batch.
        m_engine = g_Root->Set(std::make_unique<Engine3D>());
    }

    // The line vertices of the batch by colour.
    std::map<uint32_t, int> VerticesByColor() const
    {
        std::map<uint32_t, int> counts;
        const VertexArray<LineVertex>& batch = m_engine->GetLineBatch();
        for (int32_t i = 0; i < batch.GetLength(); ++i)
            ++counts[batch.GetData()[i].color];
        return counts;
    }
    // A line is two vertices in a row, with no sharing between neighbouring lines.
    int32_t LineCount() const { return m_engine->GetLineBatch().GetLength() / 2; }
    // Drawing the batch also empties it, which is the only effect needed here.
    void ClearLines() { m_engine->DrawLineBatch(); }

    Engine3D* m_engine = nullptr;
};

TEST_F(DebugShapesTest, EachFlagDrawsItsShapeInItsColour)
{
    // A sphere is three circles of 32 lines, so two sub-spheres make 192. A colour of 0 marks a
    // case without one common colour, for which the colour count is skipped.
    const struct
    {
        int32_t flags;
        int lines;
        uint32_t color; // the colour every line of the shape starts with
    } cases[] = {
        {0, 0, 0},
        {SceneObject::kDebugBox, 12, 0xFFFFFF00},
        {SceneObject::kDebugAxes, 3, 0},
        {SceneObject::kDebugOuterSphere, 3 * 32, 0xFF17FFF9},
        {SceneObject::kDebugSubSpheres, 2 * 3 * 32, 0xFFFF00D8},
        {SceneObject::kDebugMergedSphere, 3 * 32, 0xFF20455F},
    };
    SceneObject object;
    object.GetBounds().outer = {2.0f, {0, 0, 1}};
    object.GetBounds().subSpheres = {{1.0f, {0, 0, 0}}, {1.0f, {0, 0, 2}}};
    object.SetPosition({10, 0, 0});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ClearLines();
        object.SetDebugFlags(c.flags);
        object.RenderDebugShapes(1.0f);
        EXPECT_EQ(LineCount(), c.lines);
        if (c.color != 0)
        {
            // Both ends of each line carry the colour, so 12 box lines give 24 vertices.
            EXPECT_EQ(VerticesByColor()[c.color], 2 * c.lines);
        }
    }

    // The box spans the outer sphere, moved with the object.
    ClearLines();
    object.SetDebugFlags(SceneObject::kDebugBox);
    object.RenderDebugShapes(1.0f);
    const VertexArray<LineVertex>& batch = m_engine->GetLineBatch();
    float lowX = 1e9f;
    float highZ = -1e9f;
    for (int32_t i = 0; i < batch.GetLength(); ++i)
    {
        lowX = std::min(lowX, batch.GetData()[i].position.x);
        highZ = std::max(highZ, batch.GetData()[i].position.z);
    }
    // The sphere of radius 2 has its centre at (10, 0, 1) once the object is moved, so the box
    // starts at x = 10 - 2 and ends at z = 1 + 2.
    EXPECT_FLOAT_EQ(lowX, 8.0f);
    EXPECT_FLOAT_EQ(highZ, 3.0f);

    // Axes run red, green and blue from the sphere's centre, 1.4 radii long.
    ClearLines();
    object.SetDebugFlags(SceneObject::kDebugAxes);
    object.RenderDebugShapes(1.0f);
    ASSERT_EQ(LineCount(), 3);
    // The data pointer is fetched again after the refill, since a growing array may move its
    // storage.
    const LineVertex* axes = batch.GetData();
    EXPECT_EQ(axes[0].color, 0xFFFF0000u);
    // The far end of an axis is a lighter shade than its start; even indices are starts, odd ones
    // ends.
    EXPECT_EQ(axes[1].color, 0xFFFF5555u);
    EXPECT_EQ(axes[2].color, 0xFF00FF00u);
    EXPECT_EQ(axes[4].color, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(axes[1].position.x, 10.0f + 2.8f);
    EXPECT_FLOAT_EQ(axes[5].position.z, 1.0f + 2.8f);
}

TEST_F(DebugShapesTest, SphereCirclesWithoutColourAreRedGreenAndBlue)
{
    // Colour 0 selects a colour per circle, and the 100 segments asked for are cut to 64, so each
    // colour has 64 * 2 = 128 vertices.
    m_engine->DrawSphereCircles({1.0f, {0, 0, 0}}, Matrix4::kIdentity, 0, 100);
    // At most 64 segments per circle.
    EXPECT_EQ(LineCount(), 3 * 64);
    std::map<uint32_t, int> counts = VerticesByColor();
    EXPECT_EQ(counts[0xFFFF0000], 128);
    EXPECT_EQ(counts[0xFF00FF00], 128);
    EXPECT_EQ(counts[0xFF0000FF], 128);
}

TEST_F(DebugShapesTest, TheCameraDrawsItsViewPyramidToTheFarPlane)
{
    // Declared before the camera that is given its address, so it is destroyed after it.
    ViewProjection view;
    view.farPlane = 100.0f;
    view.halfFovX = 0.7853982f; // 45 degrees: the far corners lie 100 to the side
    view.halfFovY = 0.4636476f; // tan = 0.5
    Camera camera;
    camera.SetViewProjection(&view);
    camera.SetPosition({0, 0, -5});

    camera.SetDebugFlags(0);
    camera.UpdateView(1.0f);
    EXPECT_EQ(LineCount(), 0);

    camera.SetDebugFlags(SceneObject::kDebugAxes);
    camera.UpdateView(1.0f);
    // The axes, four lines from the eye and the four edges of the far rectangle.
    ASSERT_EQ(LineCount(), 3 + 4 + 4);
    // Skips the six vertices of the three axes. The next eight are pairs of eye and far corner: z
    // is -5 + 100 = 95, x is 100 * tan(45 degrees) = 100 and y is 100 * 0.5 = 50, either side.
    const LineVertex* lines = m_engine->GetLineBatch().GetData() + 6;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lines[2 * i].color, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(lines[2 * i].position.z, -5.0f);
        EXPECT_EQ(lines[2 * i + 1].color, 0xFFDDDDDDu);
        EXPECT_NEAR(lines[2 * i + 1].position.z, 95.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(lines[2 * i + 1].position.x), 100.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(lines[2 * i + 1].position.y), 50.0f, 1e-3f);
    }
    // Four corner ends of the lines from the eye, plus two vertices for each of the four far
    // edges.
    EXPECT_EQ(VerticesByColor()[0xFFDDDDDD], 4 + 8);
}

TEST_F(DebugShapesTest, LightsOutlineThemselvesInTheirTypesColourOnlyWhenAsked)
{
    LightManager manager(nullptr, 8);
    const struct
    {
        int32_t type;
        uint32_t color;
    } cases[] = {{LIGHT_POINT, 0xFFFF0000}, {LIGHT_SPOT, 0xFFFFFF00}, {LIGHT_DIRECTIONAL, 0xFF0000FF}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        LightDesc desc;
        desc.type = c.type;
        // Destroyed at the end of each pass, before the manager it was built with.
        auto light = std::make_unique<Light>(manager, desc);
        // The pass before leaves its 15 lines in the batch, which would spoil the check for zero
        // below.
        ClearLines();
        light->Render(1.0f);
        EXPECT_EQ(LineCount(), 0);

        light->SetDebugFlags(SceneObject::kDebugAxes);
        light->Render(1.0f);
        ASSERT_EQ(LineCount(), 12 + 3);
        const LineVertex* lines = m_engine->GetLineBatch().GetData();
        // The 12 outline lines come first and fill vertices 0 to 23; the axes start at 24, here in
        // the order green, red, blue.
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(lines[i].color, c.color);
        EXPECT_EQ(lines[24].color, 0xFF00FF00u);
        EXPECT_EQ(lines[26].color, 0xFFFF0000u);
        EXPECT_EQ(lines[28].color, 0xFF0000FFu);
    }
}
} // namespace
