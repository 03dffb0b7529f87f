/*
 * Runs mesh-bound effects end to end: meshes and effect descriptions are written to a temporary
 * folder, loaded through the virtual file system and observed on a live MeshObject. "Fire:" points
 * on the mesh become a trail and a glow each, driven by the mesh's visibility and engine power. A
 * ShaderFX instead pushes override stages onto the parts of the mesh and its module, and must take
 * them back when it ends, is replaced or loses a part. The tests share the global root and the
 * description caches, so each one starts with a new root and cleared caches.
 */
#include "core/MemoryStream.h"
#include "effects/EngineFX.h"
#include "effects/ShaderFX.h"
#include "effects/TailFX.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "engine/TextureStage.h"
#include "game/Root.h"
#include "tests/core/LogCapture.h"
#include "tools/imd/ImdWriter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kMeshTick = 1.0f / 30.0f;

// Meshes with engine points and modules in a program folder of their own, with effect descriptions,
// and the program's root with an engine offscreen.
class MeshEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files have to be on disk before a test creates its first mesh, since the constructor
        // loads from them at once.
        WriteMeshes();
        WritePfx("EngineFX/ship.tl", "[TailFX]\ntextureName = trail.dds\nmaxSegmentsCount = 40\n"
                                     "segmentLength = 0.5\nsizeGrowSpeed = 2\n");
        WritePfx("EngineFX/ship.efx", "[EngineFX]\nstrickFadeK = 4\n");
        WritePfx("EngineFX/Booster.efx", "[EngineFX]\nstrickFadeK = 9\n");
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        CreateRoot();
        // No window is involved; the fixture's own address merely fills the instance handle.
        Root::Find<Engine3D>()->SetInstance(this);
        Root::Find<Engine3D>()->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(Root::Find<Engine3D>()->Init(), 0);
        // The caches are reached through static functions and can outlive a test, so entries
        // parsed from an earlier test's folder are dropped here.
        TailParams::Cache().Clear();
        EngineFXProperties::Cache().Clear();
        ShaderFXProperties::Cache().Clear();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, possibly before the root existed.
        // The engine is released while the root that owns it is still there.
        if (g_Root)
            Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
        LogClose();
    }

    // Every entry written since the log was opened (closes the log).
    std::string LoggedText()
    {
        LogClose();
        return LogEntries(m_folder);
    }
    void WritePfx(const std::string& path, const std::string& text)
    {
        m_folder.WriteFile("data/pfx/" + path, text);
    }
    void WriteMesh(const std::string& name, const ImdWriter::Mesh& mesh)
    {
        m_folder.WriteFile("DATA/OBJECT/" + name + ".imd", ImdWriter::Write(mesh));
    }
    static ImdWriter::Mesh Box(float half)
    {
        // One material and one part, so every mesh made from this adds exactly one entry to
        // Overrides.
        ImdWriter::Mesh mesh;
        mesh.materials.push_back({});
        mesh.parts.push_back(ImdWriter::Box(half, half, half, 0));
        return mesh;
    }
    void WriteMeshes()
    {
        // The ship carries one point of each sort the tests need: a trail and a glow both named by
        // file, a trail given by its texture alone, and a module that becomes a child mesh. The
        // second point names no glow file, which is what leads to the default glow.
        ImdWriter::Mesh ship = Box(1.0f);
        ImdWriter::RefPoint named;
        named.text = "Fire:ship.tl ship.efx";
        named.matrix[14] = -1.0f;
        // The three scales differ so that the axes can be told apart: the trail's width of 2 comes
        // from x, and the glow's radius of 2 is half of the 4 in z.
        named.scale = {2.0f, 3.0f, 4.0f};
        named.value = 0xFF00FF00;
        ImdWriter::RefPoint textured;
        textured.text = "Fire:trail.dds";
        textured.matrix[12] = 1.0f;
        ImdWriter::RefPoint module;
        module.text = "Module:pod";
        module.matrix[13] = 2.0f;
        ship.refPoints = {named, textured, module};
        WriteMesh("ship", ship);
        WriteMesh("pod", Box(0.5f));
    }
    // The stages pushed onto the mesh's parts and its module's.
    static std::vector<TextureStage*> Overrides(MeshObject& mesh)
    {
        // The mesh's own parts come first, so entry 0 is the hull and entry 1 the pod. Only direct
        // children are searched, and a null entry means that the part draws with its own stage.
        std::vector<TextureStage*> stages;
        std::vector<MeshObject*> meshes{&mesh};
        for (SceneObject* child : mesh.GetChildren())
            if (auto* childMesh = dynamic_cast<MeshObject*>(child))
                meshes.push_back(childMesh);
        for (MeshObject* m : meshes)
            for (int32_t i = 0; i < m->GetPartCount(); ++i)
                stages.push_back(m->GetPart(i).GetOverride());
        return stages;
    }
    // An effect of the description's keys set up on the mesh and appended to its list.
    ShaderFX* AddEffect(MeshObject& mesh, const std::string& keys, bool* initResult = nullptr)
    {
        WritePfx("ShaderFX/test.shfx", "[SHADERFX]\n" + keys);
        // Each call rewrites the same file, so the cached description must go or Init could answer
        // with the keys of the previous call.
        ShaderFXProperties::Cache().Clear();
        ShaderFXProperties properties;
        properties.Init("test.shfx");
        auto* effect = new ShaderFX(mesh);
        const bool result = effect->Init(properties);
        if (initResult)
            *initResult = result;
        // The mesh owns the effect from here on, even if Init failed. The returned pointer is good
        // only until the mesh deletes the effect, which adding another one also causes.
        mesh.Add(effect);
        return effect;
    }
    static std::vector<unsigned char> Bytes(MemoryStream& stream)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(stream.Size()));
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }

    // The folder must be declared before the file system: members are built in this order and
    // m_vfs takes the folder's path. Destruction runs the other way, so the file system goes
    // first.
    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};

TEST_F(MeshEffectsTest, FirePointsMakeTrailsAndGlows)
{
    auto ship = std::make_unique<MeshObject>("ship");
    ASSERT_TRUE(ship->IsLoaded());
    ASSERT_EQ(ship->GetTrails().size(), 2u);
    ASSERT_EQ(ship->GetGlows().size(), 2u);

    // The named trail: its file's texture and lengths, the point's colour, width and life.
    const TailParams& named = ship->GetTrails()[0]->GetParams();
    EXPECT_STREQ(named.textureName.c_str(), "trail.dds");
    EXPECT_EQ(named.maxSegmentsCount, 40);
    EXPECT_FLOAT_EQ(named.segmentLength, 0.5f);
    EXPECT_FLOAT_EQ(named.sizeGrowSpeed, 2.0f);
    EXPECT_EQ(named.segmentColor, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(named.segmentWidth, 2.0f);
    EXPECT_FLOAT_EQ(named.segmentLiveTime, 8.0f);
    EXPECT_FLOAT_EQ(ship->GetTrails()[0]->GetLocalTransform().position.z, -1.0f);
    // A texture token: the long trail of fine segments.
    const TailParams& textured = ship->GetTrails()[1]->GetParams();
    // The name taken from the point's own text comes out in upper case, while the one read from
    // the description file above keeps its spelling.
    EXPECT_STREQ(textured.textureName.c_str(), "TRAIL.DDS");
    EXPECT_EQ(textured.maxSegmentsCount, 300);
    EXPECT_FLOAT_EQ(textured.segmentLength, 0.2f);
    EXPECT_FLOAT_EQ(textured.segmentLiveTime, 2.0f);

    EXPECT_FLOAT_EQ(ship->GetGlows()[0]->GetProperties().strickFadeK, 4.0f);
    EXPECT_FLOAT_EQ(ship->GetGlows()[0]->GetRadius(), 2.0f) << "the cross is half the point's depth long";
    EXPECT_FLOAT_EQ(ship->GetGlows()[1]->GetProperties().strickFadeK, 6.0f) << "the defaults";
    // The mesh goes first so that whatever its destruction logs is written before LoggedText
    // closes the log.
    ship.reset();
    const std::string log = LoggedText();
    EXPECT_NE(log.find("EngineFXProperties init fail: error open file: data/pfx/EngineFX/not_specified.efx"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("ship.efx"), std::string::npos) << "found in another letter case: " << log;
}

TEST_F(MeshEffectsTest, TrailsRunWhileVisibleWithPowerAndGlowsFollowTheMesh)
{
    auto ship = std::make_unique<MeshObject>("ship");
    EXPECT_FALSE(ship->AreTrailsRunning());
    struct Step
    {
        bool visible;
        float power;
        bool running;
    };
    // Trails need both visibility and a power above 0.2: exactly 0.2 leaves them off and 0.21
    // starts them. The glows take over the power in every row, even while the ship is hidden.
    const Step steps[] = {{true, 0.2f, false},
                          {true, 0.21f, true},
                          {false, 0.21f, false},
                          {true, 0.21f, true},
                          {true, 0.1f, false}};
    for (const Step& step : steps)
    {
        ship->SetVisible(step.visible);
        ship->SetEnginePower(step.power);
        EXPECT_EQ(ship->AreTrailsRunning(), step.running) << step.visible << " " << step.power;
        for (TailFX* trail : ship->GetTrails())
            EXPECT_EQ(trail->IsRunning(), step.running);
        for (EngineFX* glow : ship->GetGlows())
            EXPECT_FLOAT_EQ(glow->GetTargetPower(), step.power);
    }
    // Hiding forgets the trails' length at once.
    ship->SetEnginePower(1.0f);
    // The power was raised while the ship was still visible, so the trails were running and the
    // zero life below is the work of hiding.
    ship->SetVisible(false);
    EXPECT_FLOAT_EQ(ship->GetTrails()[0]->GetNewSegmentLife(), 0.0f);
    for (EngineFX* glow : ship->GetGlows())
    {
        // A glow takes over the mesh's hidden state in its own Update, so that must run before the
        // layer flag is read.
        glow->Update(kMeshTick);
        EXPECT_EQ(glow->LayerItem::GetVisible(), 0);
    }

    // The result is the number of trails recoloured, here both.
    EXPECT_EQ(ship->SetTrailColor(0x80FF0000), 2);
    EXPECT_EQ(ship->GetTrails()[1]->GetParams().segmentColor, 0x80FF0000u);

    EXPECT_TRUE(ship->ChangeEngineFX("Booster.efx"));
    EXPECT_FLOAT_EQ(ship->GetGlows()[0]->GetProperties().strickFadeK, 9.0f);
    // A description that cannot be loaded leaves the current one in place, so the glow stays at 9.
    // Restoring then gives each glow its own original back, 4 from ship.efx and 6 from the
    // defaults.
    EXPECT_FALSE(ship->ChangeEngineFX("missing.efx"));
    EXPECT_FLOAT_EQ(ship->GetGlows()[0]->GetProperties().strickFadeK, 9.0f);
    ship->RestoreEngineFX();
    EXPECT_FLOAT_EQ(ship->GetGlows()[0]->GetProperties().strickFadeK, 4.0f);
    EXPECT_FLOAT_EQ(ship->GetGlows()[1]->GetProperties().strickFadeK, 6.0f);
}

TEST_F(MeshEffectsTest, MaterialEffectCoversTheMeshTreeAndGivesItBack)
{
    auto ship = std::make_unique<MeshObject>("ship");
    const std::vector<TextureStage*> none = Overrides(*ship);
    ASSERT_EQ(none.size(), 2u) << "the hull's part and the module's";
    for (TextureStage* stage : none)
        EXPECT_EQ(stage, nullptr);

    ShaderFX* fade = AddEffect(*ship, "effectType = 0\nstartAnimFactor = 0.5\n");
    // The effect counts the parts it covers across the tree, one on the hull and one on the
    // module.
    EXPECT_EQ(fade->GetPartCount(), 2);
    for (TextureStage* stage : Overrides(*ship))
    {
        auto* fadeStage = dynamic_cast<FadeStage*>(stage);
        ASSERT_NE(fadeStage, nullptr);
        EXPECT_FLOAT_EQ(fadeStage->GetAlpha(), 0.5f);
    }

    // A second effect takes the first one's place, which gives back its stages first.
    ShaderFX* reflection = AddEffect(*ship, "effectType = 1\nlifeTimeAfterStart = 0.1\n");
    // The list has already dropped this effect, so the old pointer serves only as an address to
    // look up and must not be dereferenced.
    EXPECT_FALSE(ship->Contains(fade));
    EXPECT_EQ(ship->GetEffectCount(), 1);
    for (TextureStage* stage : Overrides(*ship))
        EXPECT_NE(dynamic_cast<ReflectionAmountStage*>(stage), nullptr);

    // When it ends the list deletes it and the parts draw with their own stages again.
    for (int tick = 0; tick < 5 && ship->Contains(reflection); ++tick)
        ship->UpdatePass2(kMeshTick);
    EXPECT_EQ(ship->GetEffectCount(), 0);
    for (TextureStage* stage : Overrides(*ship))
        EXPECT_EQ(stage, nullptr);

    // A part that carries another override keeps it and the effect skips it.
    FadeStage foreign("");
    // With the hull's part taken, only the pod's part is left for the overlay, hence the count of
    // 1 below.
    ship->GetPart(0).PushOverride(&foreign);
    bool result = false;
    ShaderFX* overlay = AddEffect(*ship, "effectType = 2\ntexture = overlay.dds\n", &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(overlay->GetPartCount(), 1);
    EXPECT_EQ(ship->GetPart(0).GetOverride(), &foreign);
    ship->DeleteEffects();
    EXPECT_EQ(ship->GetPart(0).GetOverride(), &foreign);
    // The foreign stage is a local declared after the ship and is destroyed before it, so the part
    // must let go of it here.
    ship->GetPart(0).PopOverride();

    // An unknown kind sets nothing up and is deleted at the first update.
    AddEffect(*ship, "effectType = 3\n", &result);
    EXPECT_FALSE(result);
    ship->UpdatePass2(kMeshTick);
    EXPECT_EQ(ship->GetEffectCount(), 0);
}

// A module's mesh that leaves the hull while the hull's effect runs (a module thrown into space)
// draws with its own stage again, and the effect, deleted later, leaves nothing of its own on it.
TEST_F(MeshEffectsTest, AMeshLeavingTheTreeGivesTheEffectsStagesBack)
{
    auto ship = std::make_unique<MeshObject>("ship");
    MeshObject* pod = nullptr;
    // The child list is searched by type, because the module's mesh need not be its first entry.
    for (size_t i = 0; i < ship->GetChildren().size() && pod == nullptr; ++i)
        pod = dynamic_cast<MeshObject*>(ship->GetChildren()[i]);
    ASSERT_NE(pod, nullptr) << "the module's mesh";
    AddEffect(*ship, "effectType = 1\n");
    ASSERT_NE(pod->GetPart(0).GetOverride(), nullptr);

    ASSERT_TRUE(ship->DetachChild(pod));
    // Detaching hands the mesh to the caller, so the test has to own it; deleting the ship below
    // no longer touches it.
    const std::unique_ptr<MeshObject> loose(pod);
    EXPECT_EQ(pod->GetPart(0).GetOverride(), nullptr);
    EXPECT_NE(ship->GetPart(0).GetOverride(), nullptr) << "the hull keeps the effect";
    // Deleting the ship also ends its effect. A stage of that effect still on the pod would now be
    // a dangling pointer.
    ship.reset();
    EXPECT_EQ(pod->GetPart(0).GetOverride(), nullptr);
}

TEST_F(MeshEffectsTest, MaterialEffectTimingAndCurves)
{
    auto ship = std::make_unique<MeshObject>("ship");
    ShaderFX* delayed = AddEffect(*ship, "startDelay = 0.5\nlifeTimeAfterStart = -1\n");
    EXPECT_TRUE(delayed->Update(0.4f));
    EXPECT_FLOAT_EQ(delayed->GetLifeElapsed(), 0.0f);
    // The two steps add up to 0.8 s against a delay of 0.5 s, yet the life counts 0.4 and not the
    // 0.3 left over.
    EXPECT_TRUE(delayed->Update(0.4f));
    EXPECT_FLOAT_EQ(delayed->GetLifeElapsed(), 0.4f) << "the frame the delay runs out counts in full";
    for (int tick = 0; tick < 100; ++tick)
        EXPECT_TRUE(delayed->Update(1.0f)) << "endless";

    // Of the negative lifetimes tried here, -1 means endless while -2 ends the effect at its first
    // update.
    ShaderFX* ended = AddEffect(*ship, "lifeTimeAfterStart = -2\n");
    EXPECT_FALSE(ended->Update(kMeshTick));

    struct Phase
    {
        float step;
        float phase;
    };
    // With the default period, 1.25 wraps to 0.25. Whole steps land on either end of the range: 1
    // and 3 give 1, while 2 gives 0.
    const Phase phases[] = {{1.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}};
    for (const Phase& p : phases)
    {
        // A new effect for each row makes every step count from the same starting phase.
        ShaderFX* effect = AddEffect(*ship, "lifeTimeAfterStart = -1\n");
        effect->Update(p.step);
        EXPECT_FLOAT_EQ(effect->GetPhase(), p.phase) << p.step;
    }
    ShaderFX* still = AddEffect(*ship, "lifeTimeAfterStart = -1\nanimationPeriod = 0\nstartFase = 0.3\n");
    still->Update(0.5f);
    EXPECT_FLOAT_EQ(still->GetPhase(), 0.3f) << "no period, no animation";

    struct Curve
    {
        int32_t type;
        float atStart;
        float atHalf;
        float atEnd;
    };
    // Type 0 rises, 1 falls, and 2 and 3 rise to the middle and fall again. Types outside that
    // range give 0 throughout instead of failing.
    const Curve curves[] = {{0, 0.0f, 0.5f, 1.0f}, {1, 1.0f, 0.5f, 0.0f},  {2, 0.0f, 1.0f, 0.0f},
                            {3, 0.0f, 1.0f, 0.0f}, {-1, 0.0f, 0.0f, 0.0f}, {7, 0.0f, 0.0f, 0.0f}};
    for (const Curve& c : curves)
    {
        EXPECT_NEAR(ShaderFXCurve(0.0f, 0.0f, 1.0f, c.type), c.atStart, 1e-6f) << c.type;
        EXPECT_NEAR(ShaderFXCurve(0.5f, 0.0f, 1.0f, c.type), c.atHalf, 1e-6f) << c.type;
        EXPECT_NEAR(ShaderFXCurve(1.0f, 0.0f, 1.0f, c.type), c.atEnd, 1e-6f) << c.type;
    }
    // Types 2 and 3 agree at all three points of the table, so a quarter point shows the sine:
    // about 0.707, where a straight rise would give 0.5.
    EXPECT_NEAR(ShaderFXCurve(0.25f, 0.0f, 1.0f, 3), std::sin(0.5f * 1.5707964f), 1e-6f);
}

TEST_F(MeshEffectsTest, OverlayTurnsAndScrollsItsTextureCoordinates)
{
    auto ship = std::make_unique<MeshObject>("ship");
    // The third component turns the texture in degrees per second. Thirty ticks of 1/30 s make one
    // second and so 90 degrees, which puts cosine 0 on the diagonal and sine 1 and -1 beside it.
    // The tolerance allows for thirty rounded additions.
    ShaderFX* turning = AddEffect(*ship, "effectType = 2\ntexture = overlay.dds\nlifeTimeAfterStart = -1\n"
                                         "transformVector = 0 0 90\n");
    for (int tick = 0; tick < 30; ++tick)
        turning->Update(kMeshTick);
    const Matrix4& m = turning->GetTextureMatrix();
    EXPECT_NEAR(m.m[0], 0.0f, 1e-4f);
    EXPECT_NEAR(m.m[1], 1.0f, 1e-4f);
    EXPECT_NEAR(m.m[4], -1.0f, 1e-4f);
    EXPECT_NEAR(m.m[5], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m.m[8], 0.0f);
    auto* stage = dynamic_cast<OverlayStage*>(Overrides(*ship)[0]);
    ASSERT_NE(stage, nullptr);
    // The stage on the part has to show the effect's current matrix, not the one from when it was
    // set up.
    EXPECT_FLOAT_EQ(stage->GetTextureMatrix()->m[1], m.m[1]);

    ShaderFX* scrolling =
        AddEffect(*ship, "effectType = 2\nlifeTimeAfterStart = -1\ntransformVector = 36 -18 0\n");
    scrolling->Update(0.5f);
    // The first two components scroll, and they too are scaled from degrees to radians: 36 per
    // second over 0.5 s is 18, stored as about 0.314, and -18 becomes -9, about -0.157.
    EXPECT_NEAR(scrolling->GetTextureMatrix().m[8], 18.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(scrolling->GetTextureMatrix().m[9], -9.0f * 0.017453292f, 1e-6f);
}

TEST_F(MeshEffectsTest, SavedEffectLoadsAndSavesTheSameBytes)
{
    auto ship = std::make_unique<MeshObject>("ship");
    ShaderFX* effect =
        AddEffect(*ship, "effectType = 2\ntexture = overlay.dds\nstartFase = 0.25\nanimationType = 2\n"
                         "lifeTimeAfterStart = 5\ntransformVector = 10 20 30\nignoreLight = 1\n");
    // A few ticks move the elapsed life and the phase off their starting values, so the record
    // must carry running state as well as the description.
    for (int tick = 0; tick < 7; ++tick)
        effect->Update(kMeshTick);
    MemoryStream saved(0);
    ASSERT_TRUE(effect->Save(saved));
    const std::vector<unsigned char> bytes = Bytes(saved);

    auto copy = std::make_unique<MeshObject>("ship");
    auto* loaded = new ShaderFX(*copy);
    MemoryStream in(0);
    in.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    // Load works on an effect that never went through Init, so it has to restore the description
    // and cover the mesh's parts by itself.
    ASSERT_TRUE(loaded->Load(in));
    copy->Add(loaded);
    EXPECT_STREQ(loaded->GetProperties().name.c_str(), "test.shfx");
    EXPECT_FLOAT_EQ(loaded->GetLifeElapsed(), effect->GetLifeElapsed());
    EXPECT_FLOAT_EQ(loaded->GetPhase(), effect->GetPhase());
    EXPECT_EQ(loaded->GetPartCount(), 2);
    MemoryStream again(0);
    ASSERT_TRUE(loaded->Save(again));
    // Comparing whole records also covers saved fields that no getter above looks at.
    EXPECT_EQ(Bytes(again), bytes);

    // Cut records and lengths beyond the bytes left fail without allocating them.
    for (size_t cut : {size_t{2}, size_t{10}, bytes.size() - 1})
    {
        MemoryStream shortStream(0);
        shortStream.Write(bytes.data(), static_cast<unsigned>(cut));
        ShaderFX partial(*copy);
        EXPECT_FALSE(partial.Load(shortStream)) << cut;
    }
    std::vector<unsigned char> huge = bytes;
    // Bytes 4 to 7 become 0x7FFFFFFF in little-endian order, the largest positive 32-bit length,
    // so a test for negative values alone would not reject it.
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;
    MemoryStream hugeStream(0);
    hugeStream.Write(huge.data(), static_cast<unsigned>(huge.size()));
    ShaderFX bad(*copy);
    EXPECT_FALSE(bad.Load(hugeStream));
}

TEST_F(MeshEffectsTest, MissingDescriptionRunsOnTheDefaultsForASecond)
{
    auto ship = std::make_unique<MeshObject>("ship");
    ShaderFXProperties properties;
    // A failed Init leaves the name empty and the properties at their defaults, which the effect
    // still accepts below.
    EXPECT_FALSE(properties.Init("absent.shfx"));
    EXPECT_TRUE(properties.name.IsEmpty());
    auto* effect = new ShaderFX(*ship);
    EXPECT_TRUE(effect->Init(properties));
    ship->Add(effect);
    int ticks = 0;
    while (ship->GetEffectCount() > 0 && ticks < 100)
    {
        ship->UpdatePass2(0.1f);
        ++ticks;
    }
    // One second in steps of 0.1 takes ten updates, or eleven if the rounded sum falls just short
    // of the limit.
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 11);
    ship.reset();
    EXPECT_NE(
        LoggedText().find("ShaderFXProperties init fail: error open file: data/pfx/ShaderFX/absent.shfx"),
        std::string::npos);
}
} // namespace
