#include "core/VFS.h"
#include "effects/PlaneSymbol.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Light.h"
#include "engine/MeshObject.h"
#include "engine/MouseControl.h"
#include "engine/RootScene.h"
#include "engine/ScreenLog.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/TextureStageFactory.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "game/Root.h"
#include "tests/core/TempFolder.h"
#include "tests/engine/DdsImages.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// A program folder with a textured hull that carries a turret, the demo fonts, and a root with an offscreen
// engine.
class Engine3DSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path data = m_folder.Path() / "DATA";
        ImdWriter::Material paint;
        paint.name = "paint";
        paint.ambient[0] = paint.ambient[1] = paint.ambient[2] = 0.3f;
        paint.textures.push_back({1, "checker.dds", 0});
        ImdWriter::Mesh hull;
        hull.materials.push_back(paint);
        hull.parts.push_back(ImdWriter::Box(1.5f, 0.6f, 1.5f, 0));
        ImdWriter::RefPoint top;
        top.text = "Module:turret";
        top.matrix[13] = 1.0f;
        hull.refPoints.push_back(top);
        m_folder.WriteFile("DATA/OBJECT/hull.imd", ImdWriter::Write(hull));
        ImdWriter::Mesh turret;
        turret.materials.push_back(paint);
        turret.parts.push_back(ImdWriter::SpherePart(0.6f, 10, 16, 0));
        m_folder.WriteFile("DATA/OBJECT/turret.imd", ImdWriter::Write(turret));
        m_folder.WriteFile("DATA/TEXTURE/checker.dds",
                           DdsImageBytes(32, 32,
                                         [](uint32_t x, uint32_t y)
                                         { return ((x / 8 + y / 8) % 2) ? 0xFFE08020u : 0xFF2060C0u; }));
        // The demo fonts the build renders into its data tree, beside the test executables.
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        std::filesystem::create_directories(data / "TEXTURE");
        std::filesystem::copy(build / "DATA" / "TEXTURE" / "FONTS", data / "TEXTURE" / "FONTS");

        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        CreateRoot();
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(160, 120, 32);
        ASSERT_EQ(engine.Init(), 0);
        // The mouse cursor is drawn over every frame; the scene is what this looks at.
        if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
            cursor->Hide();
    }
    void TearDown() override
    {
        delete g_RootScene;
        Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
    }

    std::vector<uint8_t> BackBuffer(int& width, int& height)
    {
        std::vector<uint8_t> rgba;
        static_cast<D3D9_RenderKernel*>(Root::Find<Engine3D>()->GetKernel())
            ->GetD3DDevice()
            ->ReadBackBuffer(rgba, width, height);
        return rgba;
    }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    TextureStageFactory m_stages;
};

TEST_F(Engine3DSceneTest, DrawsALitTexturedMeshWithItsModuleFogAndTheScreenLog)
{
    auto* scene = new RootScene();
    scene->SetAmbientColor(0xFF303030);
    scene->SetBackgroundColor(0xFF101020);
    scene->SetFog(4.0f, 14.0f, 0xFF405070);

    LightDesc sunDesc;
    sunDesc.diffuse = Color(1.0f, 0.95f, 0.9f, 1.0f);
    auto* sun = new Light(scene->GetLightManager(), sunDesc);
    sun->SetRotation(QuaternionFromMatrix(
        []
        {
            Matrix4 m;
            // Forward (row 2) pointing down and away from the camera.
            const Vector3 forward = Vector3{0.3f, -0.8f, 0.5f}.GetNormalized();
            const Vector3 right = Vector3{0, 1, 0}.Cross(forward).GetNormalized();
            const Vector3 up = forward.Cross(right);
            const Vector3 rows[3] = {right, up, forward};
            for (int r = 0; r < 3; ++r)
            {
                m.m[4 * r] = rows[r].x;
                m.m[4 * r + 1] = rows[r].y;
                m.m[4 * r + 2] = rows[r].z;
            }
            return m;
        }()));
    scene->GetWorld().AttachChild(sun, 1);

    auto* hull = new MeshObject("hull");
    ASSERT_TRUE(hull->IsLoaded());
    ASSERT_EQ(hull->GetChildren().size(), 1u);
    hull->SetRotation(QuaternionFromMatrix(
        []
        {
            Matrix4 m;
            const float c = std::cos(0.6f);
            const float s = std::sin(0.6f);
            m.m[0] = c;
            m.m[2] = -s;
            m.m[8] = s;
            m.m[10] = c;
            return m;
        }()));
    scene->GetWorld().AttachChild(hull, 1);
    // A second hull further away shows the fog.
    auto* far = new MeshObject("hull");
    far->SetPosition({3.0f, 0.0f, 9.0f});
    scene->GetWorld().AttachChild(far, 1);

    Camera* camera = scene->GetCamera();
    camera->SetPosition({0.0f, 3.0f, -6.0f});
    camera->SetRotation(Quaternion::kIdentity);
    camera->Pitch(0.45f);
    Root::Find<ScreenLog>()->AddLine("LOG", 0xFFFFFF00);

    scene->ApplyLighting();
    scene->UpdatePass3(0.1f);
    scene->RecordPreviousTransforms();
    Root::Find<Engine3D>()->RenderFrame(1.0f);

    int width = 0;
    int height = 0;
    const std::vector<uint8_t> pixels = BackBuffer(width, height);
    EXPECT_TRUE(MatchesGolden(pixels, width, height, "engine3d_scene"));
}
} // namespace

namespace
{
TEST_F(Engine3DSceneTest, CamerasVisibilityAndClearing)
{
    auto* scene = new RootScene();
    Camera* first = scene->GetCamera();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName().c_str(), "Camera 1");
    EXPECT_FLOAT_EQ(first->GetWorldPosition().x, 10.0f);

    // A new camera takes the old one's children; null changes nothing.
    auto* sky = new SceneObject();
    first->AttachChild(sky, 1);
    auto* second = new Camera();
    second->SetViewProjection(&Root::Find<Engine3D>()->GetViewProjection());
    scene->AttachChild(second, 1);
    scene->SetCamera(nullptr);
    EXPECT_EQ(scene->GetCamera(), first);
    scene->SetCamera(second);
    EXPECT_EQ(scene->GetCamera(), second);
    EXPECT_EQ(sky->GetParent(), second);

    // The camera at the origin looks along +z; a hull at z = 10 hides what lies behind it.
    second->SetPosition({0, 0, 0});
    auto* hull = new MeshObject("hull");
    hull->SetPosition({0, 0, 10});
    scene->GetWorld().AttachChild(hull, 1);
    scene->UpdateMeshVisibility();
    EXPECT_EQ(hull->GetVisible(), 1);
    EXPECT_TRUE(scene->IsPointVisible({0, 0, 5}, 0.1f));
    // The sphere test hides points only behind sub-spheres, which this hull has none of.
    EXPECT_TRUE(scene->IsPointVisible({0, 0, 20}, 0.1f));
    EXPECT_FALSE(scene->IsPointVisible({0, 0, 0}, 0.1f));
    EXPECT_FALSE(scene->IsPointVisible({0, 0, -5}, 0.1f));
    EXPECT_TRUE(scene->IsPointUnoccluded({0, 0, 5}));
    EXPECT_FALSE(scene->IsPointUnoccluded({0, 0, 20}));
    EXPECT_TRUE(scene->IsPointUnoccluded({6, 0, 20}));

    // Behind the camera the mesh is culled.
    hull->SetPosition({0, 0, -10});
    scene->UpdateMeshVisibility();
    EXPECT_EQ(hull->GetVisible(), 0);

    // Clearing deletes the world's objects and releases the camera's children.
    scene->ClearObjects();
    EXPECT_TRUE(scene->GetWorld().GetChildren().empty());
    EXPECT_TRUE(second->GetChildren().empty());
}
// A hull in the scene's world at the point, with one sub-sphere of radius 2 about its origin.
MeshObject* AddBlocker(RootScene& scene, const Vector3& at)
{
    auto* mesh = new MeshObject("hull");
    mesh->GetBounds() = SphereSet{{2.0f, {}}, {{2.0f, {}}}};
    mesh->SetPosition(at);
    scene.GetWorld().AttachChild(mesh, 1);
    scene.UpdateMeshVisibility();
    return mesh;
}

// The scene keeps its meshes' outer spheres between questions; a mesh moved, hidden, deleted or
// added between two questions changes the answer all the same.
TEST_F(Engine3DSceneTest, APointHiddenBySpheresFollowsTheMeshesBetweenQuestions)
{
    auto* scene = new RootScene();
    Camera* camera = scene->GetCamera();
    camera->SetPosition({0, 0, 0});
    camera->SetRotation(Quaternion::kIdentity);
    const Vector3 behind{0, 0, 20};

    MeshObject* blocker = AddBlocker(*scene, {0, 0, 10});
    EXPECT_FALSE(scene->IsPointVisible(behind, 0.0f));
    EXPECT_FALSE(scene->IsPointVisible(behind, 0.0f));
    blocker->SetPosition({6, 0, 10});
    EXPECT_TRUE(scene->IsPointVisible(behind, 0.0f));
    blocker->SetPosition({0, 0, 10});
    EXPECT_FALSE(scene->IsPointVisible(behind, 0.0f));
    // A mesh culled from the view hides nothing.
    blocker->LayerItem::SetVisible(0);
    EXPECT_TRUE(scene->IsPointVisible(behind, 0.0f));
    blocker->LayerItem::SetVisible(1);
    EXPECT_FALSE(scene->IsPointVisible(behind, 0.0f));
    // The start moved past the sphere towards the camera leaves it behind the ray.
    EXPECT_TRUE(scene->IsPointVisible(behind, 12.5f));

    delete blocker;
    EXPECT_TRUE(scene->IsPointVisible(behind, 0.0f));
    AddBlocker(*scene, {0, 0, 15});
    EXPECT_FALSE(scene->IsPointVisible(behind, 0.0f));
}
// The scene keeps its list of meshes between ticks; a mesh that joined since is culled or shown with
// the others, and one deleted since is left alone.
TEST_F(Engine3DSceneTest, TheViewCullsTheMeshesThatJoinedAndLeftBetweenTicks)
{
    auto* scene = new RootScene();
    Camera* camera = scene->GetCamera();
    camera->SetPosition({0, 0, 0});
    camera->SetRotation(Quaternion::kIdentity);
    MeshObject* first = AddBlocker(*scene, {0, 0, 10});
    EXPECT_EQ(first->GetVisible(), 1);

    auto* late = new MeshObject("hull");
    late->SetPosition({0, 0, 10});
    late->LayerItem::SetVisible(0);
    scene->GetWorld().AttachChild(late, 1);
    scene->UpdateMeshVisibility();
    EXPECT_EQ(late->GetVisible(), 1);

    delete first;
    late->SetPosition({0, 0, -10});
    scene->UpdateMeshVisibility();
    EXPECT_EQ(late->GetVisible(), 0);
}

// The answer follows the camera too: moved aside it sees past the hull, turned round it sees the
// point from the other side, where only a hull on that side hides it.
TEST_F(Engine3DSceneTest, APointHiddenBySpheresFollowsTheCameraBetweenQuestions)
{
    auto* scene = new RootScene();
    Camera* camera = scene->GetCamera();
    camera->SetPosition({0, 0, 0});
    camera->SetRotation(Quaternion::kIdentity);
    const Vector3 point{0, 0, 20};
    AddBlocker(*scene, {0, 0, 10});
    EXPECT_FALSE(scene->IsPointVisible(point, 0.0f));
    camera->SetPosition({6, 0, 0});
    EXPECT_TRUE(scene->IsPointVisible(point, 0.0f));
    camera->SetPosition({0, 0, 0});
    EXPECT_FALSE(scene->IsPointVisible(point, 0.0f));

    camera->SetPosition({0, 0, 40});
    camera->SetRotation(Quaternion::FromAxisAngle({0, 1, 0}, 3.14159265f));
    scene->UpdateMeshVisibility();
    EXPECT_TRUE(scene->IsPointVisible(point, 0.0f));
    AddBlocker(*scene, {0, 0, 30});
    EXPECT_FALSE(scene->IsPointVisible(point, 0.0f));
}

// The scene has no debug camera: asking for the debug view leaves it off and clears the current
// camera's debug display, and so does a change of camera.
TEST_F(Engine3DSceneTest, TheDebugViewStaysOffAndACameraChangeClearsTheDebugDisplay)
{
    auto* scene = new RootScene();
    Camera* first = scene->GetCamera();
    for (const int32_t mode : {1, -1, 0})
    {
        first->SetDebugFlags(7);
        EXPECT_EQ(scene->SetDebugView(mode), 0);
        EXPECT_EQ(first->GetDebugFlags(), 0);
    }
    first->SetDebugFlags(7);
    auto* second = new Camera();
    scene->AttachChild(second, 1);
    scene->SetCamera(second);
    EXPECT_EQ(first->GetDebugFlags(), 0);
}

// A text symbol shows the text at its position in the given font, or in the "system" font without one.
TEST_F(Engine3DSceneTest, TextSymbolsTakeTheGivenFontOrTheSystemFont)
{
    TextureManager& textures = *Root::Find<TextureManager>();
    SymbolTexture* font = textures.GetFontTexture("int02");
    const std::unique_ptr<PlaneSymbol> given = CreateTextSymbol("Hi!", 40.0f, 30.0f, font);
    font->Release();
    EXPECT_EQ(given->GetTexture(), font);
    EXPECT_EQ(given->GetQuadCount(), 3);
    EXPECT_EQ(given->GetBlendMode(), 1);
    float x = 0.0f;
    float y = 0.0f;
    given->GetPosition(0, x, y);
    EXPECT_FLOAT_EQ(x, 40.0f);
    EXPECT_FLOAT_EQ(y, 30.0f);

    const std::unique_ptr<PlaneSymbol> fallback = CreateTextSymbol("ok", 0.0f, 0.0f, nullptr);
    SymbolTexture* systemFont = textures.GetFontTexture("system");
    EXPECT_EQ(fallback->GetTexture(), systemFont);
    systemFont->Release();
    EXPECT_EQ(CreateTextSymbol(nullptr, 0.0f, 0.0f, font)->GetQuadCount(), 0);
}
} // namespace
