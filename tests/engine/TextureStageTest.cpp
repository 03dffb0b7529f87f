/*
 * Checks which device states the texture stages write, without any real graphics device. A
 * recording device keeps the last value of each texture-stage state under a short key, and marker
 * textures let it name the bound texture by a small number. A table lists for each stage the exact
 * states expected after SetupPass and after EndPasses; further tests cover clamping, failed
 * writes, the factory's choice and reference counts. The environment texture is shared by the
 * stages through a static setter, so the fixture sets it before each test and clears it before its
 * root is deleted.
 */
#include "engine/TextureStage.h"
#include "engine/LayerManager.h"
#include "engine/MeshMaterial.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/TextureStageFactory.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "game/Root.h"
#include "tests/engine/MeshMaterialBytes.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace
{
using States = std::map<std::string, int64_t>;

// A device texture that only stands for its identity.
class MarkerTexture final : public Texture
{
public:
    bool Lock(int) override { return false; }
    bool Unlock() override { return false; }
};

// Records the last value written to every texture-stage state ("C0op" is stage 0's colour
// operation, "T1" the texture bound to stage 1 by its id, 0 for none). One state can be
// made to fail.
class RecordingDevice final : public RenderDevice
{
public:
    // Only the final value of a key survives, so neither repeated writes nor their order can be
    // seen here. Tests clear it before the call they want to look at.
    States written;
    // The pointers are plain lookup keys and own nothing; the texture resources own the markers.
    std::map<const Texture*, int> textureIds;
    Matrix4 textureMatrix;
    // Key of the state whose write is to return false, in the same form as the keys of written,
    // for example "A0a2".
    std::string failing;

    const char* GetName() const override { return "RecordingDevice"; }
    bool SetColorOp(int stage, int op) override { return Write("C", stage, "op", op); }
    bool SetColorArg1(int stage, int arg) override { return Write("C", stage, "a1", arg); }
    bool SetColorArg2(int stage, int arg) override { return Write("C", stage, "a2", arg); }
    bool SetAlphaOp(int stage, int op) override { return Write("A", stage, "op", op); }
    bool SetAlphaArg1(int stage, int arg) override { return Write("A", stage, "a1", arg); }
    bool SetAlphaArg2(int stage, int arg) override { return Write("A", stage, "a2", arg); }
    bool SetTexCoordIndex(int stage, int coordinateSet, int generation) override
    {
        // If the first write fails, the generation mode is not written at all.
        return Write("TCI", stage, "", coordinateSet) && Write("GEN", stage, "", generation);
    }
    bool SetTextureTransformFlags(int stage, uint32_t flags) override
    {
        return Write("TFF", stage, "", flags);
    }
    bool SetTexture(int stage, Texture* texture) override
    {
        // Binding a texture that was never marked makes at() throw, so the test fails instead of
        // recording a wrong id.
        return Write("T", stage, "", texture ? textureIds.at(texture) : 0);
    }
    // Stage -1 leaves the number out of the key. The colour is widened from unsigned to 64 bits,
    // so 0xFF000000 stays positive and compares equal to the values in the tables.
    bool SetTextureFactor(uint32_t color) override { return Write("TF", -1, "", color); }
    bool SetTextureMatrix(int stage, const Matrix4& matrix) override
    {
        // The map holds only integers, so the matrix is copied aside and the 1 just notes that it
        // was set.
        textureMatrix = matrix;
        return Write("TM", stage, "", 1);
    }
    int GetMaxSimultaneousTextures() const override { return 8; }
    bool HasStencilBuffer() override { return false; }
    bool GetLight(int, LightDesc&, bool&) override { return false; }
    // From here on the setters accept the call and record nothing. The exact comparisons below
    // therefore would not notice a stage that changed blending, filters or lighting.
    bool SetFillMode(int) override { return true; }
    bool SetShadeMode(int) override { return true; }
    bool SetDitherEnable(bool) override { return true; }
    bool SetCullMode(int) override { return true; }
    bool SetClipping(bool) override { return true; }
    bool SetClipPlaneEnable(uint32_t) override { return true; }
    bool SetZEnable(int) override { return true; }
    bool SetZWriteEnable(bool) override { return true; }
    bool SetZFunc(int) override { return true; }
    bool SetSlopeScaleDepthBias(float) override { return true; }
    bool SetDepthBias(float) override { return true; }
    bool SetAlphaBlendEnable(bool) override { return true; }
    bool SetAlphaTestEnable(bool) override { return true; }
    bool SetAlphaRef(int) override { return true; }
    bool SetAlphaFunc(int) override { return true; }
    bool SetSrcBlend(int) override { return true; }
    bool SetDestBlend(int) override { return true; }
    bool SetBlendFactor(uint32_t) override { return true; }
    bool SetLighting(bool) override { return true; }
    bool SetLight(int, const LightDesc&) override { return true; }
    bool EnableLight(int, bool) override { return true; }
    bool SetMaterial(const MaterialRecord&) override { return true; }
    bool SetAmbient(uint32_t) override { return true; }
    bool SetSpecularEnable(bool) override { return true; }
    bool SetColorVertex(bool) override { return true; }
    bool SetLocalViewer(bool) override { return true; }
    bool SetNormalizeNormals(bool) override { return true; }
    bool SetDiffuseMaterialSource(int) override { return true; }
    bool SetSpecularMaterialSource(int) override { return true; }
    bool SetAmbientMaterialSource(int) override { return true; }
    bool SetEmissiveMaterialSource(int) override { return true; }
    bool SetColorWriteEnable(uint32_t) override { return true; }
    bool SetFogEnable(bool) override { return true; }
    bool SetFogVertexMode(int) override { return true; }
    bool SetFogTableMode(int) override { return true; }
    bool SetFogColor(uint32_t) override { return true; }
    bool SetFogStart(float) override { return true; }
    bool SetFogEnd(float) override { return true; }
    bool SetFogDensity(float) override { return true; }
    bool SetStencilEnable(bool) override { return true; }
    bool SetStencilFail(int) override { return true; }
    bool SetStencilZFail(int) override { return true; }
    bool SetStencilPass(int) override { return true; }
    bool SetStencilFunc(int) override { return true; }
    bool SetStencilRef(int) override { return true; }
    bool SetStencilMask(uint32_t) override { return true; }
    bool SetStencilWriteMask(uint32_t) override { return true; }
    bool SetWrap(int, uint32_t) override { return true; }
    bool SetAddressU(int, int) override { return true; }
    bool SetAddressV(int, int) override { return true; }
    bool SetAddressW(int, int) override { return true; }
    bool SetBorderColor(int, uint32_t) override { return true; }
    bool SetMagFilter(int, int) override { return true; }
    bool SetMinFilter(int, int) override { return true; }
    bool SetMipFilter(int, int) override { return true; }
    bool SetMipMapLodBias(int, float) override { return true; }
    bool SetMaxMipLevel(int, int) override { return true; }
    bool SetWorldMatrix(const Matrix4&) override { return true; }
    bool SetViewMatrix(const Matrix4&) override { return true; }
    bool SetProjectionMatrix(const Matrix4&) override { return true; }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    bool SetIndexBuffer(IndexBuffer*) override { return true; }
    bool Render(GeometryBuffer*) override { return true; }
    bool Clear(uint32_t) override { return true; }
    bool DrawPrimitiveUP(int, int, int, const void*, int) override { return true; }
    bool DrawIndexedPrimitiveUP(int, int, int, const void*, int, const uint16_t*, int) override
    {
        return true;
    }

private:
    bool Write(const char* kind, int stage, const char* what, int64_t value)
    {
        // Kind, stage and suffix are joined, so ("C", 0, "op") becomes "C0op" and ("T", 1, "")
        // becomes "T1".
        const std::string key = kind + (stage >= 0 ? std::to_string(stage) : std::string()) + what;
        // A failed write leaves the value recorded earlier in place, which is why the failure test
        // clears the map between its two calls.
        if (key == failing)
            return false;
        written[key] = value;
        return true;
    }
};

// A mesh material read from a GMAT chunk with these texture entries and diffuse alpha.
MeshMaterial ReadMaterial(const std::vector<ImdWriter::TextureEntry>& textures, float alpha)
{
    ImdWriter::Material written;
    written.diffuse[3] = alpha;
    written.textures = textures;
    // The material is written out and read back, so the render kind and texture names come from
    // the real reading code and not from values set by the test.
    return ReadWrittenMaterial(written);
}

// The ids start at 1 because 0 in the record means that no texture is bound.
constexpr int kBase = 1;
constexpr int kEnvironment = 2;
constexpr int kOverlay = 3;

// A root with a texture manager whose textures have no image files; the test gives
// the ones it draws with marker device textures.
class TextureStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Root = new Root();
        // The layer manager comes first, since the texture manager's layer belongs to it.
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TextureManager>());
        m_environment = Root::Find<TextureManager>()->GetTexture("env.dds", 1, -1, 1);
        Mark(m_environment, kEnvironment);
        // This is static state shared by the stages. It is set before any stage is made and holds
        // for the whole test unless the test replaces it.
        TextureStage::SetEnvironmentTexture(m_environment);
    }
    void TearDown() override
    {
        // The static pointer is cleared before the root goes, or it would point to a deleted
        // texture when the next test starts.
        TextureStage::SetEnvironmentTexture(nullptr);
        m_environment->Release();
        delete g_Root; // its layer manager deletes the texture manager's layer with its textures
        g_Root = nullptr;
    }
    void Mark(TextureResource* texture, int id)
    {
        // A fatal failure only leaves Mark; the calling test goes on after it.
        ASSERT_NE(texture, nullptr);
        auto marker = std::make_unique<MarkerTexture>();
        // The address must be noted before the move below empties marker. Assigning through []
        // also overwrites an old entry if a new marker happens to get the address of a deleted
        // one.
        m_device.textureIds[marker.get()] = id;
        // The resource takes ownership here and drops the marker it had before, so marking a
        // cached texture again in a later case works.
        texture->SetDeviceTexture(std::move(marker));
    }

    RecordingDevice m_device;
    TextureResource* m_environment = nullptr;
};

// One row of the stage table. The stage is built by a function because the table is initialised
// before any test runs, when there is no root to load textures from. Both maps are complete lists:
// a state missing from them must not be written.
struct StageCase
{
    const char* name;
    std::function<std::unique_ptr<TextureStage>()> make;
    States setup;
    States end;
};

// Codes: operations 0 disable, 1 select, 3 modulate, 5 alpha-add, 8 add, 15 factor-blend;
// arguments 0 current, 1 texture, 2 diffuse, 4 texture factor, 11 and 14 alpha replicated.
const StageCase kStageCases[] = {
    {"Textured", [] { return std::make_unique<TexturedStage>("base.dds"); }, {{"T0", kBase}}, {{"T0", 0}}},
    {"Untextured", [] { return std::make_unique<UntexturedStage>(); }, {{"T0", 0}}, {}},
    {"Transparent",
     [] { return std::make_unique<TransparentTextureStage>("base.dds"); },
     {{"T0", kBase}},
     {{"T0", 0}}},
    {"Reflection",
     [] { return std::make_unique<ReflectionStage>("base.dds"); },
     {{"T0", kBase},
      {"T1", kEnvironment},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"A0op", 1},
      {"A0a1", 1},
      {"C1op", 5},
      {"C1a1", 0},
      {"C1a2", 1},
      {"A1op", 1},
      {"A1a1", 0},
      {"TCI1", 0},
      {"GEN1", 3}},
     {{"T0", 0},
      {"T1", 0},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"C1op", 0},
      {"A1op", 0},
      {"TCI1", 0},
      {"GEN1", 0}}},
    {"SelfIllum",
     [] { return std::make_unique<SelfIllumStage>("base.dds"); },
     {{"T0", kBase},
      {"T1", kBase},
      {"C0op", 8},
      {"C0a1", 11},
      {"C0a2", 2},
      {"C1op", 3},
      {"C1a1", 1},
      {"C1a2", 0},
      {"A1op", 1},
      {"A1a1", 0},
      {"TCI1", 0},
      {"GEN1", 0}},
     {{"T0", 0}, {"C0op", 3}, {"C0a1", 1}, {"C0a2", 2}, {"C1op", 0}, {"A1op", 0}}},
    {"FadeHalf",
     []
     {
         auto stage = std::make_unique<FadeStage>("base.dds");
         // The alpha goes into the top byte of the texture factor: 0.5 * 255 = 127.5, cut to 127,
         // gives 0x7F000000.
         stage->SetAlpha(0.5f);
         return stage;
     },
     {{"T0", kBase}, {"TF", 0x7F000000}, {"A0a1", 14}, {"A0a2", 0}, {"A0op", 1}},
     {{"T0", 0}, {"A0a1", 1}, {"A0a2", 0}, {"A0op", 1}}},
    {"ReflectionAmountBlended",
     []
     {
         auto stage = std::make_unique<ReflectionAmountStage>("base.dds");
         // Half the amount becomes 0x7F in the factor's alpha, which the factor-blend operation on
         // stage 1 uses to mix the reflection with the result of stage 0.
         stage->SetAmount(0.5f);
         return stage;
     },
     {{"T0", kBase},
      {"T1", kEnvironment},
      {"TF", 0x7F000000},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"A0op", 1},
      {"A0a1", 1},
      {"C1op", 15},
      {"C1a1", 1},
      {"C1a2", 0},
      {"A1op", 1},
      {"A1a1", 0},
      {"C2op", 0},
      {"TCI1", 0},
      {"GEN1", 3}},
     {{"A0a1", 1},
      {"A0a2", 0},
      {"A0op", 1},
      {"T0", 0},
      {"T1", 0},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"C1op", 0},
      {"TCI1", 0},
      {"GEN1", 0}}},
    {"ReflectionAmountAdditiveWithoutDiffuse",
     []
     {
         auto stage = std::make_unique<ReflectionAmountStage>("base.dds");
         // An amount above 1 is limited to 1, hence 0xFF000000 and not an overflowing byte.
         stage->SetAmount(2.0f);
         // Additive mode changes stage 1 from factor-blend (15) to alpha-add (5). The factor then
         // reaches the sum as the alpha of stage 0, so A0a1 is 4 where the blended case has 1.
         stage->SetAdditive(true);
         // Without diffuse, stage 0 selects the texture alone; C0a2 is therefore absent from the
         // expected setup, yet the reset still restores it to 2.
         stage->SetNoDiffuse(true);
         return stage;
     },
     {{"T0", kBase},
      {"T1", kEnvironment},
      {"TF", 0xFF000000},
      {"C0op", 1},
      {"C0a1", 1},
      {"A0op", 1},
      {"A0a1", 4},
      {"C1op", 5},
      {"C1a1", 0},
      {"C1a2", 1},
      {"A1op", 1},
      {"A1a1", 2},
      {"C2op", 0},
      {"TCI1", 0},
      {"GEN1", 3}},
     {{"A0a1", 1},
      {"A0a2", 0},
      {"A0op", 1},
      {"T0", 0},
      {"T1", 0},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"C1op", 0},
      {"TCI1", 0},
      {"GEN1", 0}}},
    {"Overlay",
     [] { return std::make_unique<OverlayStage>("base.dds", "overlay.dds"); },
     {{"TFF1", 2},
      {"TM1", 1},
      {"T0", kBase},
      {"T1", kOverlay},
      {"TF", 0xFF000000},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"A0op", 1},
      {"A0a1", 4},
      {"C1op", 5},
      {"C1a1", 0},
      {"C1a2", 1},
      {"A1op", 1},
      {"A1a1", 2},
      {"C2op", 0},
      {"TCI1", 0},
      {"GEN1", 0}},
     {{"TFF1", 0},
      {"T0", 0},
      {"T1", 0},
      {"C0op", 3},
      {"C0a1", 1},
      {"C0a2", 2},
      {"A0a1", 1},
      {"A0a2", 0},
      {"A0op", 1},
      {"C1op", 0},
      {"TCI1", 0},
      {"GEN1", 0}}},
};

// Each row goes through the same three steps: set up, end, and the single-texture setup. The
// record is cleared before each step, so a map holds the writes of that step alone.
TEST_F(TextureStageTest, EachStageSetsAndResetsExactlyItsStates)
{
    for (const StageCase& c : kStageCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TextureStage> stage = c.make();
        // The untextured stage has no texture to mark, and its T0 is expected to be 0.
        if (stage->GetTexture())
            Mark(stage->GetTexture(), kBase);
        // The second texture is reachable only through OverlayStage itself, hence the cast; it
        // yields null for the other stages.
        if (auto* overlay = dynamic_cast<OverlayStage*>(stage.get()))
            Mark(overlay->GetOverlayTexture(), kOverlay);
        EXPECT_EQ(stage->PassCount(), 1);

        m_device.written.clear();
        stage->SetupPass(m_device, 0);
        // Comparing whole maps catches a state written in excess as well as a missing or wrong
        // one.
        EXPECT_EQ(m_device.written, c.setup);

        m_device.written.clear();
        stage->EndPasses(m_device);
        EXPECT_EQ(m_device.written, c.end);

        // Far away only the first texture is bound; the states stay as they are.
        m_device.written.clear();
        stage->SetupSinglePass(m_device);
        EXPECT_EQ(m_device.written, (States{{"T0", stage->GetTexture() ? kBase : 0}}));
    }
}

TEST_F(TextureStageTest, WithoutAWorldReflectionStage1StaysUnbound)
{
    // The fixture's own reference keeps the texture alive, so it can still be released in
    // TearDown.
    TextureStage::SetEnvironmentTexture(nullptr);
    ReflectionStage reflection("base.dds");
    ReflectionAmountStage amount("base.dds");
    // The casts give the two pointers one common type, which the braced list needs.
    for (TextureStage* stage : {static_cast<TextureStage*>(&reflection), static_cast<TextureStage*>(&amount)})
    {
        m_device.written.clear();
        stage->SetupPass(m_device, 0);
        // The unbinding has to be written explicitly: at() throws if the stage merely skipped T1,
        // which would leave the texture of an earlier draw bound there.
        EXPECT_EQ(m_device.written.at("T1"), 0);
    }
}

TEST_F(TextureStageTest, OverlayHandsItsMatrixToStage1)
{
    OverlayStage overlay("base.dds", "overlay.dds");
    // The pointer leads to the stage's own matrix, so a change made through it takes effect at the
    // next SetupPass without a setter.
    Matrix4* matrix = overlay.GetTextureMatrix();
    matrix->m[8] = 0.25f; // scrolled in u
    overlay.SetFactor(0.5f);
    overlay.SetNoDiffuse(true);
    // All settings come before this call, because the device sees them only when the pass is set
    // up.
    overlay.SetupPass(m_device, 0);
    EXPECT_EQ(m_device.textureMatrix.m[8], 0.25f);
    EXPECT_EQ(m_device.written.at("TF"), 0x7F000000);
    EXPECT_EQ(m_device.written.at("C0op"), 1);
    // Selecting a single argument makes the second one irrelevant, and the stage does not write
    // it.
    EXPECT_EQ(m_device.written.count("C0a2"), 0u);
}

TEST_F(TextureStageTest, FadeAlphaSetsTheFactorAndSorting)
{
    struct Case
    {
        float alpha;
        float stored;
        int64_t factor;
        bool sorted;
    };
    // Alpha is limited to 0 to 1 before it is stored, so 1.5 becomes 1 and -0.5 becomes 0. Only a
    // stored value below 1 asks for sorting, which makes 1.5 count as opaque.
    const Case cases[] = {
        {0.5f, 0.5f, 0x7F000000, true},
        {1.0f, 1.0f, 0xFF000000, false},
        {1.5f, 1.0f, 0xFF000000, false},
        {-0.5f, 0.0f, 0x00000000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        FadeStage fade("base.dds");
        // A new stage starts out unsorted, so any sorting seen below comes from SetAlpha.
        EXPECT_FALSE(fade.NeedsSorting());
        EXPECT_EQ(fade.GetBlendKind(), 1);
        fade.SetAlpha(c.alpha);
        EXPECT_EQ(fade.GetAlpha(), c.stored);
        EXPECT_EQ(fade.NeedsSorting(), c.sorted);
        fade.SetupPass(m_device, 0);
        // The record is not cleared between cases; this works because SetupPass writes the factor
        // anew each time.
        EXPECT_EQ(m_device.written.at("TF"), c.factor);
    }
}

TEST_F(TextureStageTest, FadeAlphaStepsStopAtTheFirstFailure)
{
    FadeStage fade("base.dds");
    // The alpha states are written in the order first argument, second argument, operation.
    // Failing the middle one shows both that the first was written and that the last was not
    // tried.
    m_device.failing = "A0a2";
    fade.SetupPass(m_device, 0);
    EXPECT_EQ(m_device.written.at("A0a1"), 14);
    EXPECT_EQ(m_device.written.count("A0op"), 0u);
    // Without this the 14 from the setup could be mistaken for a write by EndPasses.
    m_device.written.clear();
    fade.EndPasses(m_device);
    EXPECT_EQ(m_device.written.at("A0a1"), 1);
    EXPECT_EQ(m_device.written.count("A0op"), 0u);
}

TEST_F(TextureStageTest, FactoryChoosesBySlotsAndTakesSlot1sTexture)
{
    struct Case
    {
        // The entries hold slot number, file name and a further value. A null texture below means
        // that the stage must have none, and the type is a reference to an object that lives as
        // long as the program.
        std::vector<ImdWriter::TextureEntry> textures;
        float alpha;
        const std::type_info& type;
        const char* texture;
    };
    // The rows fix the precedence: slot 6 wins over 5, 5 over 9, and 9 over a plain texture in
    // slot 1. The first row fills all four and still gets the transparent stage. Slots 0, 2 and 11
    // do not influence the choice, and neither does alpha, as the rows with 0.5 show. Whatever
    // slot decides, the stage takes its texture from slot 1, so a lone slot 9 gives a reflection
    // with no base texture.
    const Case cases[] = {
        {{{1, "base.dds", 0}, {6, "glass.dds", 0}, {5, "glow.dds", 0}, {9, "env.dds", 0}},
         1.0f,
         typeid(TransparentTextureStage),
         "base.dds"},
        {{{1, "base.dds", 0}, {5, "glow.dds", 0}, {9, "env.dds", 0}},
         0.5f,
         typeid(SelfIllumStage),
         "base.dds"},
        {{{1, "base.dds", 0}, {9, "env.dds", 0}}, 1.0f, typeid(ReflectionStage), "base.dds"},
        {{{9, "env.dds", 0}}, 1.0f, typeid(ReflectionStage), nullptr},
        {{{1, "base.dds", 0}, {2, "detail.dds", 0}}, 0.5f, typeid(TexturedStage), "base.dds"},
        {{{0, "zero.dds", 0}, {11, "last.dds", 0}}, 1.0f, typeid(UntexturedStage), nullptr},
        {{}, 0.5f, typeid(UntexturedStage), nullptr},
    };
    TextureStageFactory factory;
    // The constructor publishes the factory in the global pointer.
    EXPECT_EQ(g_TextureStageFactory, &factory);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type.name());
        const MeshMaterial material = ReadMaterial(c.textures, c.alpha);
        std::unique_ptr<TextureStage> stage = factory.CreateStage(material);
        ASSERT_NE(stage, nullptr);
        // Applied to the object, typeid gives its actual class, so a class derived from the
        // expected one would not pass.
        EXPECT_EQ(typeid(*stage), c.type);
        // The factory passes the material's render kind on to the stage; it does not derive it
        // from the class chosen.
        EXPECT_EQ(stage->GetBlendKind(), material.GetRenderKind());
        if (c.texture == nullptr)
            EXPECT_EQ(stage->GetTexture(), nullptr); // nothing to bind, and no nameless texture cached
        else
            EXPECT_TRUE(stage->GetTexture() && stage->GetTexture()->GetName() == c.texture);
    }
    // The render kinds differ between the cases above: opaque, blended and textured blended.
    EXPECT_EQ(ReadMaterial({}, 0.5f).GetRenderKind(), 2);
    // With the same alpha of 0.5 the kind is 2 without a texture and 7 with one.
    EXPECT_EQ(ReadMaterial({{1, "base.dds", 0}}, 0.5f).GetRenderKind(), 7);
}

TEST_F(TextureStageTest, StagesShareTexturesAndReleaseThem)
{
    TextureStageFactory factory;
    const MeshMaterial material = ReadMaterial({{1, "shared.dds", 0}}, 1.0f);
    {
        std::unique_ptr<TextureStage> first = factory.CreateStage(material);
        std::unique_ptr<TextureStage> second = factory.CreateStage(material);
        ASSERT_NE(first->GetTexture(), nullptr);
        EXPECT_EQ(first->GetTexture(), second->GetTexture());
        // Each stage holds one reference of its own, although both use the same resource.
        EXPECT_EQ(first->GetTexture()->GetRefCount(), 2);
        // An overlay that uses the same name twice takes two references, one for each role: 2 + 2
        // = 4.
        OverlayStage overlay("shared.dds", "shared.dds");
        EXPECT_EQ(first->GetTexture()->GetRefCount(), 4);
    }
    TextureResource* texture = Root::Find<TextureManager>()->GetTexture("shared.dds", 1, -1, 1);
    // The stages gave back all four references when the scope closed, so the request just above
    // holds the only one.
    EXPECT_EQ(texture->GetRefCount(), 1);
    texture->Release();
}

TEST(TextureStageFactoryTest, DestructionClearsTheGlobalPointer)
{
    {
        TextureStageFactory factory;
        EXPECT_EQ(g_TextureStageFactory, &factory);
    }
    // The destructor resets the pointer, so code that tests it for null does not reach a destroyed
    // factory.
    EXPECT_EQ(g_TextureStageFactory, nullptr);
}
} // namespace
