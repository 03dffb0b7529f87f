/*
 * Draws one image through the whole chain, from an archive entry to pixels, and compares the
 * picture with a stored one. The texture manager loads the image by name, the stage factory picks
 * a stage for each of two mesh materials, and each stage sets up the device for one quad. Between
 * the quads EndPasses resets the texture stages, so the first cannot colour the second. The stages
 * and the material must be let go before the root is deleted, as the managers in it own the
 * resources.
 */
#include "core/Log.h"
#include "core/VFS.h"
#include "engine/LayerManager.h"
#include "engine/MaterialManager.h"
#include "engine/MaterialResource.h"
#include "engine/MeshMaterial.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/TextureStage.h"
#include "engine/TextureStageFactory.h"
#include "game/Root.h"
#include "tests/core/TempFolder.h"
#include "tests/core/VFSTestArchives.h"
#include "tests/engine/DdsImages.h"
#include "tests/engine/MeshMaterialBytes.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The device reads these as raw bytes with the stride sizeof(ScreenVertex), so the order and types
// of the fields must match the format passed to the draw call. Positions are in pixels and need no
// matrices.
struct ScreenVertex // format 5
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// An 8 x 8 DDS image in quadrants: red opaque, green clear, blue half, white opaque.
std::string QuadrantDds()
{
    return QuadrantDdsBytes(8, 8, {0xFFFF0000u, 0x0000FF00u, 0x800000FFu, 0xFFFFFFFFu});
}

MeshMaterial ReadMaterial(const std::vector<ImdWriter::TextureEntry>& textures)
{
    ImdWriter::Material written;
    written.diffuse[0] = 0.5f;
    written.textures = textures;
    return ReadWrittenMaterial(written);
}

// A texture read by name from a ".DAT" archive through the texture manager, drawn with the
// stages the factory makes for two mesh materials: plain and self-illuminated.
TEST(TextureStageDrawTest, GoldenTexturedAndSelfIllumStages)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "DATA");
    TestArchives::WriteBytes(folder / "DATA/STAGES.DAT",
                             TestArchives::MakeZip({{"data/texture/hull.dds", QuadrantDds()}}));
    VFS vfs(folder.Path().c_str());
    ASSERT_TRUE(vfs.Init(nullptr));
    ASSERT_TRUE(vfs.Mount("DATA", "DAT"));
    RenderFixture f;
    ASSERT_TRUE(f.Open(96, 64));
    g_Root = new Root();
    g_Root->SetVFS(&vfs);
    g_Root->Set(std::make_unique<LayerManager>());
    g_Root->Set(std::make_unique<TextureManager>());
    Root::Find<TextureManager>()->SetTextureFactory(f.kernel->GetTextureFactory());
    g_Root->Set(std::make_unique<MaterialManager>());
    {
        // The inner scope destroys the stages and the factory before delete g_Root below, because
        // the stages still hold references to textures in the root's manager.
        TextureStageFactory factory;
        const MeshMaterial plain = ReadMaterial({{1, "hull.dds", 0}});
        const MeshMaterial glowing = ReadMaterial({{1, "hull.dds", 0}, {5, "hull.dds", 0}});
        std::unique_ptr<TextureStage> stages[] = {factory.CreateStage(plain), factory.CreateStage(glowing)};
        ASSERT_NE(stages[0]->GetTexture(), nullptr);
        ASSERT_NE(stages[0]->GetTexture()->GetDeviceTexture(), nullptr);
        MaterialResource* material = Root::Find<MaterialManager>()->GetMaterial(plain.GetRecord());

        RenderDevice& d = f.Device();
        d.SetLighting(false);
        d.SetMaterial(material->GetRecord());
        // Point sampling keeps the borders of the 8 x 8 image sharp when it is stretched to 40
        // pixels. Stage 1 needs it too, since the self-illuminated stage binds the image there as
        // well.
        d.SetMagFilter(0, TEXF_POINT);
        d.SetMagFilter(1, TEXF_POINT);
        ASSERT_TRUE(d.BeginScene());
        ASSERT_TRUE(d.Clear(0xFF203040));
        // The second quad is dark on purpose: its stage adds the image's alpha to the vertex
        // colour, so the opaque quadrants appear bright while the clear one stays dim.
        const uint32_t colors[] = {0xFFC0C0C0, 0xFF404040};
        for (int i = 0; i < 2; ++i)
        {
            // The quads span x 4 to 44 and 52 to 92, which leaves a gap between them inside the
            // 96-pixel target.
            const float x0 = 4.0f + 48.0f * static_cast<float>(i), x1 = x0 + 40.0f;
            const ScreenVertex quad[] = {{x0, 12, 0.5f, 1, colors[i], 0, 0},
                                         {x1, 12, 0.5f, 1, colors[i], 1, 0},
                                         {x0, 52, 0.5f, 1, colors[i], 0, 1},
                                         {x1, 52, 0.5f, 1, colors[i], 1, 1}};
            stages[i]->SetupPass(d, 0);
            EXPECT_TRUE(d.DrawPrimitiveUP(PRIMITIVE_TRIANGLESTRIP, 5, sizeof(ScreenVertex), quad, 4));
            stages[i]->EndPasses(d);
        }
        ASSERT_TRUE(d.EndScene());
        EXPECT_TRUE(MatchesGolden(f, "texture_stages_plain_and_self_illuminated"));
        material->Release();
    }
    delete g_Root; // its layer manager deletes the managers' layers with their resources
    g_Root = nullptr;
}
} // namespace
