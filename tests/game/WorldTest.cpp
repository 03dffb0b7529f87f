// The world's environment from ".env" files over the demo data: what each key builds,
// the fallbacks of missing keys and files, and the reports.
#include "GameFixture.h"

#include "core/IndexedList.h"
#include "effects/SkyBox.h"
#include "effects/SkyStars.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/Light.h"
#include "engine/MeshObject.h"
#include "engine/SceneObjectKind.h"
#include "game/World.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
// The tests feed World::InitSky small ".env" files, or one of the demo's, and read back what it
// built through the world's getters, its scene objects and the log text in Entries(). A build
// replaces the one before it, so one test may build several times on the same world. SetUp gives
// the world a camera before any build, since planets are looked up beneath it. The log is searched
// as one growing text, so a check that something was not reported needs a name or position that
// earlier steps cannot match.
class WorldTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PrepareFolder("");
        StartRun();
        m_world = std::make_unique<World>();
        // The camera is handed to the world through AttachChild and the fixture keeps no pointer
        // to it; tests reach it again through GetCamera().
        auto* camera = new Camera();
        m_world->AttachChild(camera, 1);
        m_world->SetCamera(camera);
    }
    void TearDown() override
    {
        // The world was made after StartRun and goes before the base TearDown, so its whole life
        // lies inside the run.
        m_world.reset();
        GameFixture::TearDown();
    }
    void WriteEnv(const char* name, const std::string& keys)
    {
        // The section header is added here, so keys holds bare "Key=value" lines, each with its
        // own newline. InitSky is then given the same name without the folder.
        m_folder.WriteFile(std::string("DATA/environment/") + name, "[SKY_PARAMS]\n" + keys);
    }
    int32_t CountKind(int32_t kind)
    {
        // A fresh list for each call keeps counts from adding up between builds.
        IndexedList<SceneObject> list;
        m_world->CollectByKind(kind, list);
        return list.GetCount();
    }
    int32_t CountItems()
    {
        IndexedList<SceneObject> list;
        // Environment items share one name. Suns are not among them: the demo sky has two lights,
        // yet its two items are the streak field and the planet.
        m_world->FindByName(kEnvironmentItem, list);
        return list.GetCount();
    }
    Light* FirstLight()
    {
        IndexedList<SceneObject> list;
        m_world->CollectByKind(kSceneKindLight, list);
        // Null when the world has no light, so a caller checks the pointer or asserts the count
        // first.
        return list.GetCount() ? dynamic_cast<Light*>(list.GetItem(0)) : nullptr;
    }

    std::unique_ptr<World> m_world;
};

TEST_F(WorldTest, EmptyNameClearsAndBuildsNothing)
{
    WriteEnv("sun.env", "Sun1_Pos=0 90 10\n");
    ASSERT_EQ(m_world->InitSky("sun.env"), 1);
    EXPECT_EQ(CountKind(kSceneKindLight), 1);
    // The sun built first makes the zero counts below show a real clearing, not a world that was
    // empty from the start. An empty name counts as success and returns 1.
    EXPECT_EQ(m_world->InitSky(""), 1);
    EXPECT_EQ(CountKind(kSceneKindLight), 0);
    EXPECT_EQ(CountItems(), 0);
    EXPECT_TRUE(m_world->GetEnvironmentName().IsEmpty());
}

TEST_F(WorldTest, MissingFileIsLoggedAndKeepsItsName)
{
    EXPECT_EQ(m_world->InitSky("nothing.env"), 0);
    EXPECT_STREQ(m_world->GetEnvironmentName().c_str(), "nothing.env");
    EXPECT_NE(Entries().find("(ERROR) World::InitSky: cant open data/environment/nothing.env\n"),
              std::string::npos);
    EXPECT_EQ(m_world->GetSkyBox(), nullptr);
    EXPECT_EQ(m_world->GetStars(), nullptr);
}

TEST_F(WorldTest, FogAmbientAndSunColoursFollowTheirRules)
{
    struct Case
    {
        const char* what;
        std::string keys;
        // Fog distances are held as the file's fractions and scaled in the loop; colours are
        // 0xAARRGGBB.
        float fogStart;
        float fogEnd;
        uint32_t fogColor;
        uint32_t ambient;
        uint32_t sunDiffuse;
    };
    // The first case leaves out BaseAmbient and the sun's diffuse colour, so it also pins their
    // defaults, 0x3F3F3F3F and 0xFFFF0000. In the second, "128 10 20 30" becomes 80, 0A, 14, 1E in
    // hex, hence 0x800A141E.
    const Case cases[] = {
        {"fog -1 ignores its end and colour",
         "FogStart=-1\nFogEnd=0.5\nFogColor=255 1 2 3\nSun1_Pos=10 80 5\n", -1.0f, 1.0f, 0xFF808080,
         0x3F3F3F3F, 0xFFFF0000},
        {"fog in fractions of the far plane, colours alpha first",
         "FogStart=0.25\nFogEnd=0.5\nFogColor=255 1 2 3\nBaseAmbient=128 10 20 30\n"
         "Sun1_Pos=10 80 5\nSun1_ColorDiffuse=255 9 8 7\n",
         0.25f, 0.5f, 0xFF010203, 0x800A141E, 0xFF090807},
    };
    const float farPlane = Root::Find<Engine3D>()->GetFarPlane();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both cases reuse one file name, so the second pass also shows that the file is read anew
        // and that the sun found is the current one.
        WriteEnv("case.env", c.keys);
        ASSERT_EQ(m_world->InitSky("case.env"), 1);
        // A start of -1 means no scaling: the world reports -1 and 1 as they are. Otherwise both
        // ends are multiplied by the far plane; at a far plane of 1000, 0.25 and 0.5 would give
        // 250 and 500.
        const float scale = c.fogStart == -1.0f ? 1.0f : farPlane;
        EXPECT_FLOAT_EQ(m_world->GetFogStart(), c.fogStart * scale);
        EXPECT_FLOAT_EQ(m_world->GetFogEnd(), c.fogEnd * scale);
        EXPECT_EQ(m_world->GetFogColor(), c.fogColor);
        EXPECT_EQ(m_world->GetAmbientColor(), c.ambient);
        Light* sun = FirstLight();
        ASSERT_NE(sun, nullptr);
        EXPECT_EQ(sun->GetParameters().diffuse.ToARGB(), c.sunDiffuse);
    }
}

TEST_F(WorldTest, SunsFaceTheOriginFromTheirSkyPosition)
{
    // Azimuth 90, straight from the side, at distance 50: the point (50, 0, 0).
    const Vector3 p = SkyPosition({90.0f, 90.0f, 50.0f});
    EXPECT_NEAR(p.x, 50.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    WriteEnv("sides.env", "Sun1_Pos=0 0 0\nSun2_Pos=90 90 50\n");
    ASSERT_EQ(m_world->InitSky("sides.env"), 1);
    ASSERT_EQ(CountKind(kSceneKindLight), 1); // a sun at (0, 0, 0) is absent
    Light* sun = FirstLight();
    // The light stands on the axis worked out above but at 100, not at the key's distance of 50.
    EXPECT_NEAR(sun->GetLocalTransform().position.x, 100.0f, 1e-3f);
    EXPECT_TRUE(sun->GetLightsFarObjects());
    // Turning +z by the sun's rotation gives the way it shines: from (100, 0, 0) towards the
    // origin, that is (-1, 0, 0).
    Vector3 forward(0.0f, 0.0f, 1.0f);
    sun->GetLocalTransform().rotation.Rotate(forward);
    EXPECT_NEAR(forward.x, -1.0f, 1e-4f);
}

TEST_F(WorldTest, PlanetsAreReadOneByOneAndFaceTheCamera)
{
    // Planet 2 is left out and planet 3 has no position. Neither gap may stop the reading, so
    // planets 1 and 4 are built and planet 3 only leaves a warning.
    WriteEnv("planets.env", "Planet1_MeshName=sphere\nPlanet1_Pos=30 60 40\nPlanet3_MeshName=sphere\n"
                            "Planet4_MeshName=box\nPlanet4_Pos=-90 90 20\n");
    ASSERT_EQ(m_world->InitSky("planets.env"), 1);
    EXPECT_NE(Entries().find("(WARN) World::InitSky: not found position for planet sphere:\n"),
              std::string::npos);
    IndexedList<SceneObject> planets;
    // Searching from the camera instead of the world shows that the planets hang beneath it, so
    // their local positions are relative to the viewer.
    m_world->GetCamera()->FindByName(kEnvironmentItem, planets);
    // The streak field is an environment item too.
    ASSERT_EQ(planets.GetCount(), 3);
    const Layer* far = Root::GetLayerManager()->GetLayer(LAYER_FAROBJECTS);
    const Layer* near = Root::GetLayerManager()->GetLayer(LAYER_OBJECTS);
    for (int32_t i = 0; i < planets.GetCount(); ++i)
    {
        // The streak field is no MeshObject, so the cast gives null and it is passed over.
        auto* planet = dynamic_cast<MeshObject*>(planets.GetItem(i));
        if (planet == nullptr)
            continue;
        EXPECT_TRUE(planet->IsInLayer(*far));
        EXPECT_FALSE(planet->IsInLayer(*near));
        // The forward axis points from the planet back to the camera.
        const Vector3 p = planet->GetLocalTransform().position;
        Vector3 forward(0.0f, 0.0f, 1.0f);
        planet->GetLocalTransform().rotation.Rotate(forward);
        // The camera is the origin of p, so the reversed unit vector points back to it: a planet
        // at (-20, 0, 0) must face (1, 0, 0).
        const Vector3 d = p.GetNormalized() * -1.0f;
        EXPECT_NEAR(forward.x, d.x, 1e-4f);
        EXPECT_NEAR(forward.y, d.y, 1e-4f);
        EXPECT_NEAR(forward.z, d.z, 1e-4f);
    }
}

TEST_F(WorldTest, TheDemoEnvironmentLoadedTwiceLeavesOneSet)
{
    // If the second build added to the first, the counts would double to 4.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_EQ(m_world->InitSky("default.env"), 1);
        EXPECT_EQ(CountKind(kSceneKindLight), 2);
        EXPECT_EQ(CountItems(), 2); // the streak field and the planet; no device, so no lens flare
        ASSERT_NE(m_world->GetSkyBox(), nullptr);
        EXPECT_TRUE(m_world->GetSkyBox()->GetFaceTexture(0).Get() != nullptr);
        ASSERT_NE(m_world->GetStars(), nullptr);
        EXPECT_GT(m_world->GetStars()->GetStarCount(), 600);
    }
    m_world->ClearObjects();
    EXPECT_EQ(CountKind(kSceneKindLight), 0);
    EXPECT_EQ(m_world->GetSkyBox(), nullptr);
}

TEST_F(WorldTest, ABrokenStarFileLeavesNoStarField)
{
    // The file holds nothing but this short text, so loading fails and is logged, yet InitSky
    // still returns 1: stars are optional.
    m_folder.WriteFile("DATA/environment/broken.stars", "STARSV1.0");
    WriteEnv("stars.env", "StarsFile=broken.stars\n");
    ASSERT_EQ(m_world->InitSky("stars.env"), 1);
    EXPECT_EQ(m_world->GetStars(), nullptr);
    EXPECT_NE(Entries().find("SkyStars::LoadFromFile: error loading file data/environment/broken.stars\n"),
              std::string::npos);
    // A star file that does not exist is passed over without a word, unlike one that fails to
    // load.
    WriteEnv("nostars.env", "StarsFile=absent.stars\n");
    ASSERT_EQ(m_world->InitSky("nostars.env"), 1);
    EXPECT_EQ(m_world->GetStars(), nullptr);
    EXPECT_EQ(Entries().find("absent.stars"), std::string::npos);
}

TEST_F(WorldTest, AFlarePictureThatDoesNotLoadIsReportedOnce)
{
    // The menu and every level build the sky again.
    WriteEnv("flare.env", "Sun1_Pos=10 80 5\nSun1_LensFlareFile=flares\\absent\n");
    for (int build = 0; build < 3; ++build)
        ASSERT_EQ(m_world->InitSky("flare.env"), 1);
    EXPECT_EQ(CountKind(kSceneKindLight), 1) << "the sun keeps its light";
    const std::string log = Entries();
    const std::string line = "World::InitSky: error load lenseffect: flares\\absent\n";
    // The second search starts one character past the first hit, so a repeat from the second or
    // third build would be found.
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
}

TEST_F(WorldTest, ReportListsTheLayersAndTheSoundCounts)
{
    m_world->WriteReport();
    const std::string report = m_folder.ReadFile("report.txt");
    // With position 0, rfind can match only at the very start, so this checks that the report
    // begins with the header.
    EXPECT_EQ(report.rfind("World report file:\n\n<Registered layers>\nLayer:                Items:\n", 0),
              0u);
    EXPECT_NE(report.find("LAYER_FONEPLANES       "), std::string::npos) << report;
    // The root's sound manager has no device here, so it has no music manager either.
    EXPECT_NE(report.find("\n<SoundManager>\nLoaded sounds: 0\nLoaded musics: <not loaded>\n"),
              std::string::npos);
    // The statistics go to the log, not to report.txt, so they are looked for in Entries().
    m_world->TraceStatistics();
    // Each line once, though it also goes to the debugger output.
    const std::string log = Entries();
    for (const char* line : {"(STAT): TextureManager:\n", "(STAT): All meshes size: "})
    {
        const size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line;
    }
}
} // namespace
