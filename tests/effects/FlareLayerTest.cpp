#include "effects/FlareLayer.h"
#include "core/VFS.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "engine/RootScene.h"
#include "game/Root.h"
#include "tests/core/TempFolder.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A program folder with meshes carrying FLARE points, and a root whose engine runs offscreen with
// a scene whose camera stands at the origin looking along +z.
class FlareLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        Write("box", {});
        // A red steady flare 2 x 1 at the centre and a pulsing one to its right.
        Write("lights", {At("Flare:T0", 0, 0, 0, 2.0f, 1.0f, 0xFFFF0000), At("Flare:T1", 1, 0, 0)});
        // A flare that grows with its distance.
        Write("beacon", {At("Flare:G10", 0, 1, 0)});
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        CreateRoot();
        Engine3D* engine = Root::Find<Engine3D>();
        engine->SetInstance(this);
        engine->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(engine->Init(), 0);
        m_scene = new RootScene();
        Camera* camera = m_scene->GetCamera();
        camera->SetPosition({0, 0, 0});
        camera->SetRotation(Quaternion());
        camera->SnapTransform();
    }
    void TearDown() override
    {
        if (g_Root)
            Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
    }

    static ImdWriter::RefPoint At(const char* text, float x, float y, float z, float width = 1.0f,
                                  float height = 1.0f, uint32_t color = 0xFFFFFFFF)
    {
        ImdWriter::RefPoint point;
        point.text = text;
        point.matrix[12] = x;
        point.matrix[13] = y;
        point.matrix[14] = z;
        point.scale = {width, height, 1.0f};
        point.value = color;
        return point;
    }

    void Write(const std::string& name, const std::vector<ImdWriter::RefPoint>& points)
    {
        ImdWriter::Mesh mesh;
        mesh.materials.push_back({});
        mesh.parts.push_back(ImdWriter::Box(0.1f, 0.1f, 0.1f, 0));
        mesh.refPoints = points;
        m_folder.WriteFile("DATA/OBJECT/" + name + ".imd", ImdWriter::Write(mesh));
    }

    // A mesh object of the scene's world placed at z.
    MeshObject* Place(const char* mesh, float z)
    {
        auto* object = new MeshObject(mesh);
        object->SetPosition({0, 0, z});
        object->SnapTransform();
        m_scene->GetWorld().AttachChild(object, 1);
        return object;
    }

    // A flare made from a point of that name, for the parsing and animation rules.
    GlowFlare Flare(const char* name)
    {
        RefPoint point;
        point.SetText(std::string("FLARE:").append(name).c_str());
        return GlowFlare(point, *m_anyMesh);
    }

    FlareLayer& Layer() { return *m_scene->GetFlareLayer(); }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    RootScene* m_scene = nullptr;
    MeshObject* m_anyMesh = nullptr;
};

TEST_F(FlareLayerTest, NamesGiveKindSpeedPhaseGrowthCellAndSwitches)
{
    m_anyMesh = Place("box", 5.0f);
    struct Case
    {
        const char* name;
        int32_t kind;
        float speed, phase, growth;
        int32_t cell, animateSize, constantColor;
    };
    const Case cases[] = {
        {"", 0, 0.0f, 0.0f, 1.0f, 0, 0, 0},               // no codes: a steady flare
        {"T1S20F50", 1, 2.0f, 0.5f, 1.0f, 0, 0, 0},       // pulses twice a second from mid-cycle
        {"t2", 2, 10.0f, 0.0f, 1.0f, 0, 0, 0},            // lower case; blinking defaults to 10 a second
        {"T1S0", 1, 0.0f, 0.0f, 1.0f, 0, 0, 0},           // an explicit speed of 0 holds the phase
        {"NAVT", 0, 0.0f, 0.0f, 1.0f, 0, 0, 0},           // a final "T" has no digit: the kind stays 0
        {"T3", 0, 0.0f, 0.0f, 1.0f, 0, 0, 0},             // no such kind
        {"T1S150F-5G101", 1, 10.0f, 0.0f, 1.0f, 0, 0, 0}, // numbers out of range are ignored
        {"S5.5G20U3", 0, 0.55f, 0.0f, 20.0f, 3, 0, 0},
        {"U-1R", 0, 0.0f, 0.0f, 1.0f, 0, 1, 0},  // a negative cell is ignored; R animates the size
        {"CF", 0, 0.0f, 0.0f, 1.0f, 0, 0, 1},    // nothing readable after F gives 0
        {"F1E2", 0, 0.0f, 0.01f, 1.0f, 0, 0, 0}, // no exponents
    };
    for (const Case& c : cases)
    {
        const GlowFlare flare = Flare(c.name);
        EXPECT_EQ(flare.kind, c.kind) << c.name;
        EXPECT_FLOAT_EQ(flare.speed, c.speed) << c.name;
        EXPECT_FLOAT_EQ(flare.phaseOffset, c.phase) << c.name;
        EXPECT_FLOAT_EQ(flare.phase, c.phase) << c.name;
        EXPECT_FLOAT_EQ(flare.growth, c.growth) << c.name;
        EXPECT_EQ(flare.cell, c.cell) << c.name;
        EXPECT_EQ(flare.animateSize, c.animateSize) << c.name;
        EXPECT_EQ(flare.constantColor, c.constantColor) << c.name;
    }
}

// Pulse and blink flares dim their colour (alpha too) by their brightness at the phase reached.
TEST_F(FlareLayerTest, BrightnessFollowsThePhase)
{
    m_anyMesh = Place("box", 5.0f);
    struct Case
    {
        const char* name;
        float phase, brightness;
    };
    const Case cases[] = {
        {"T1S10", 0.0f, 1.0f},  {"T1S10", 0.25f, 0.5f}, {"T1S10", 0.5f, 0.0f},   {"T1S10", 1.0f, 1.0f},
        {"T2S10", 0.5f, 0.0f},  {"T2S10", 0.95f, 0.0f}, {"T2S10", 0.955f, 1.0f}, {"T2S10", 0.97f, 0.6f},
        {"T2S10", 0.99f, 0.2f}, {"T2S10", 1.7f, 0.0f}, // past 1 the phase keeps its fraction
        {"T0S10", 0.5f, 1.0f},                         // steady flares keep their colour
    };
    for (const Case& c : cases)
    {
        GlowFlare flare = Flare(c.name);
        flare.baseColor = Color(1.0f, 0.5f, 0.25f, 1.0f);
        flare.currentColor = flare.baseColor;
        flare.Update(c.phase); // a speed of 1 cycle per second
        EXPECT_NEAR(flare.currentColor.r, c.brightness, 1e-4f) << c.name << " " << c.phase;
        EXPECT_NEAR(flare.currentColor.g, 0.5f * c.brightness, 1e-4f) << c.name << " " << c.phase;
        EXPECT_NEAR(flare.currentColor.a, c.brightness, 1e-4f) << c.name << " " << c.phase;
        EXPECT_FLOAT_EQ(flare.sizeFactorX, 1.0f);
    }

    GlowFlare constant = Flare("T1S10CR");
    constant.Update(0.5f);
    EXPECT_FLOAT_EQ(constant.currentColor.r, constant.baseColor.r);
    EXPECT_FLOAT_EQ(constant.sizeFactorX, 0.0f);
    EXPECT_FLOAT_EQ(constant.sizeFactorY, 0.0f);
}

// Meshes register their FLARE points as they are made and take them away when deleted; the flares
// of one mesh stand together whatever order they come in.
TEST_F(FlareLayerTest, MeshesBringAndTakeTheirFlaresKeptTogether)
{
    MeshObject* lights = Place("lights", 10.0f);
    MeshObject* beacon = Place("beacon", 20.0f);
    ASSERT_EQ(Layer().GetFlares().size(), 3u);
    RefPoint extra;
    extra.SetText("FLARE:T2");
    EXPECT_TRUE(Layer().AddFlare(extra, *lights));
    const MeshObject* order[] = {lights, lights, lights, beacon};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Layer().GetFlares()[i].mesh, order[i]) << i;
    EXPECT_EQ(Layer().GetFlares()[2].kind, GlowFlare::kBlink);
    EXPECT_EQ(Layer().GetVertices().GetLength(), 16);

    const GlowFlare& red = Layer().GetFlares()[0];
    EXPECT_EQ(red.currentColor.ToARGB(), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(red.width, 2.0f);
    EXPECT_FLOAT_EQ(red.height, 1.0f);

    delete lights;
    ASSERT_EQ(Layer().GetFlares().size(), 1u);
    EXPECT_EQ(Layer().GetFlares()[0].mesh, beacon);
    EXPECT_TRUE(Layer().RemoveFlares(*beacon));
    EXPECT_TRUE(Layer().GetFlares().empty());
    EXPECT_FALSE(Layer().RemoveFlares(*beacon));
}

// A node about to release its children takes away the flares of every mesh below it, deeper ones
// too, and leaves the others.
TEST_F(FlareLayerTest, ANodesMeshesLoseTheirFlaresBeforeItReleasesThem)
{
    auto* group = new SceneObject();
    m_scene->GetWorld().AttachChild(group, 1);
    auto* lights = new MeshObject("lights");
    group->AttachChild(lights, 1);
    auto* deeper = new MeshObject("beacon");
    lights->AttachChild(deeper, 1);
    MeshObject* outside = Place("beacon", 20.0f);
    ASSERT_EQ(Layer().GetFlares().size(), 4u);
    EXPECT_TRUE(Layer().RemoveFlaresUnder(*group));
    ASSERT_EQ(Layer().GetFlares().size(), 1u);
    EXPECT_EQ(Layer().GetFlares()[0].mesh, outside);
    EXPECT_FALSE(Layer().RemoveFlaresUnder(*group));
}

// Each flare is a quad facing the camera at its point; a hidden mesh's flares take no place in the
// batch, and a growing flare widens with its distance.
TEST_F(FlareLayerTest, QuadsFaceTheCameraAndSkipHiddenMeshes)
{
    MeshObject* lights = Place("lights", 10.0f);
    Place("beacon", 20.0f);
    Engine3D& engine = *Root::Find<Engine3D>();
    engine.RenderFrame(1.0f);
    ASSERT_EQ(Layer().GetDrawnCount(), 3);
    const QuadVertex* quad = &Layer().GetVertices()[0];
    const Vector3 expected[4] = {
        {-1.0f, 0.5f, 10.0f}, {1.0f, 0.5f, 10.0f}, {-1.0f, -0.5f, 10.0f}, {1.0f, -0.5f, 10.0f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(quad[i].position.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(quad[i].position.y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(quad[i].position.z, expected[i].z, 1e-4f) << i;
        EXPECT_EQ(quad[i].color, 0xFFFF0000u);
    }
    // The flare's one cell, or the whole texture without a cell file.
    EXPECT_FLOAT_EQ(quad[3].u, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 1.0f);

    // The beacon at depth 20 with growth 10 is 2 log2(21) + 1 times its size.
    const float grown = 2.0f * std::log2(21.0f) + 1.0f;
    const QuadVertex* beacon = &Layer().GetVertices()[8];
    EXPECT_NEAR(beacon[1].position.x - beacon[0].position.x, grown, 1e-3f);
    EXPECT_NEAR((beacon[0].position.y + beacon[2].position.y) / 2.0f, 1.0f, 1e-4f);

    lights->SetVisible(false);
    engine.RenderFrame(1.0f);
    ASSERT_EQ(Layer().GetDrawnCount(), 1);
    EXPECT_NEAR(Layer().GetVertices()[0].position.z, 20.0f, 1e-4f);
}

} // namespace
