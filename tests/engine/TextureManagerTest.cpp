/*
 * Runs the texture and material managers against a real device and a small archive of generated
 * images. The fixture writes the archive, mounts it, builds the root with its layer manager and
 * gives the texture manager the device's factory, in that order. Tests then request textures by
 * name and watch sizes, reference counts, cell tables and the number of cached entries. EndTick
 * runs the layer pass after which textures with auto-release and no references are gone from the
 * cache. Warnings are checked by closing the log and reading it back from the temporary folder.
 */
#include "engine/TextureManager.h"
#include "core/Log.h"
#include "core/VFS.h"
#include "engine/LayerManager.h"
#include "engine/MaterialManager.h"
#include "engine/MaterialResource.h"
#include "engine/TextureResource.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFactory.h"
#include "game/Root.h"
#include "tests/core/TempFolder.h"
#include "tests/core/VFSTestArchives.h"
#include "tests/engine/DdsImages.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A DDS file of width x height: four quadrants red, green, blue, white; the green one half transparent.
std::string DdsBytes(uint32_t width, uint32_t height)
{
    return QuadrantDdsBytes(width, height, {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
}

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The images are requested later by bare name, such as "big.dds", without the data/texture
        // folder. The broken font promises 3 cells in its .tuv but has a line for only one, which
        // lets its image load while its cells fail.
        const ArchiveEntries entries = {
            {"data/texture/big.dds", DdsBytes(256, 256)},
            {"data/texture/tall.dds", DdsBytes(16, 64)},
            {"data/texture/sheet.dds", DdsBytes(256, 128)},
            {"data/texture/fonts/small.fnt", DdsBytes(64, 32)},
            {"data/texture/fonts/small.tuv", "TUVTXT\nTUVCOUNT 2\nTUVBASE 64 32\n0 0 32 32\n32 0 64 16\n"},
            {"data/texture/fonts/broken.fnt", DdsBytes(64, 32)},
            {"data/texture/fonts/broken.tuv", "TUVTXT\nTUVCOUNT 3\nTUVBASE 64 32\n0 0 32 32\n"},
        };
        std::filesystem::create_directories(m_folder.Path() / "DATA");
        TestArchives::WriteBytes(m_folder / "DATA/TEXTURES.DAT", TestArchives::MakeZip(entries));
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        ASSERT_TRUE(f.Open(128, 128));
        g_Root = new Root();
        g_Root->SetVFS(m_vfs.get());
        g_Root->Set(std::make_unique<LayerManager>());
        // The test never hands this pointer to an owner, yet the layer manager deletes it, so the
        // LayerManager must already be in the root when the manager is constructed.
        m_manager = new TextureManager();
        m_manager->SetTextureFactory(f.kernel->GetTextureFactory());
    }
    void TearDown() override
    {
        // This has to happen while the device in f is still open, since the textures deleted here
        // belong to it; f is destroyed only after TearDown.
        delete g_Root; // its layer manager deletes the manager's layer with the textures
        g_Root = nullptr;
        LogClose();
    }
    void EndTick() { Root::Find<LayerManager>()->UpdatePass3(0.1f); }
    std::string LoggedText()
    {
        // Closing first makes sure that buffered lines are in the file. Messages logged afterwards
        // are not captured, so tests call this once, after the actions they check.
        LogClose();
        return m_folder.ReadFile("LOGfile.txt");
    }
    static int Width(const TextureResource* t) { return t->GetTextureWidth(); }

    // Members are destroyed in reverse order, so the VFS goes before the folder that holds its
    // archive.
    TempFolder m_folder;
    std::unique_ptr<VFS> m_vfs;
    RenderFixture f;
    TextureManager* m_manager = nullptr; // owned by the layer manager
};

TEST_F(TextureManagerTest, DetailLevelDividesTheLoadedSizeByPriority)
{
    struct Case
    {
        int32_t level;
        int32_t priority;
        const char* name;
        int width, height;
    };
    // A level halves the size that many times: level 3 turns 256 into 256 / 8 = 32. Priority 0 is
    // exempt, and the narrow 16 x 64 image keeps its size even at level 3. Levels outside the
    // range act like the nearest end, so 7 gives the result of 3 and -2 that of 0.
    const Case cases[] = {
        {0, 1, "big.dds", 256, 256}, {1, 1, "big.dds", 128, 128},  {2, 2, "big.dds", 64, 64},
        {3, 1, "big.dds", 32, 32},   {3, 0, "big.dds", 256, 256},  {3, 1, "tall.dds", 16, 64},
        {7, 1, "big.dds", 32, 32},   {-2, 1, "big.dds", 256, 256},
    };
    for (const Case& c : cases)
    {
        m_manager->SetDetailLevel(c.level);
        TextureResource* texture = m_manager->GetTexture(c.name, c.priority, -1, 1);
        ASSERT_NE(texture->GetDeviceTexture(), nullptr) << c.name;
        EXPECT_EQ(texture->GetTextureWidth(), c.width) << c.level << " " << c.priority << " " << c.name;
        EXPECT_EQ(texture->GetTextureHeight(), c.height) << c.level << " " << c.priority << " " << c.name;
        // Without auto-release the texture would stay cached, and the next case would get it back
        // at the size of the old detail level.
        texture->SetAutoRelease(1);
        texture->Release();
        EndTick();
    }
}

TEST_F(TextureManagerTest, ReloadAllWithTheFlagLeavesUnscaledTexturesAlone)
{
    TextureResource* scaled = m_manager->GetTexture("big.dds", 1, -1, 1);
    TextureResource* fixed = m_manager->GetTexture("sheet.dds", 0, -1, 1);
    m_manager->SetDetailLevel(2);
    // An unchanged pointer after the reload shows that the device texture was not replaced.
    const Texture* fixedBefore = fixed->GetDeviceTexture();
    m_manager->ReloadAll(true);
    EXPECT_EQ(Width(scaled), 64);
    EXPECT_EQ(fixed->GetDeviceTexture(), fixedBefore) << "priority 0 is not reloaded";
    // With false the priority 0 texture is included too. It still comes back at 256, because the
    // detail level does not divide its size.
    m_manager->ReloadAll(false);
    EXPECT_NE(fixed->GetDeviceTexture(), nullptr);
    EXPECT_EQ(Width(fixed), 256);
    scaled->Release();
    fixed->Release();
}

TEST_F(TextureManagerTest, TexturesAreSharedByNameAndReleasedByTheirFlag)
{
    TextureResource* first = m_manager->GetTexture("big.dds", 2, -1, 1);
    TextureResource* again = m_manager->GetTexture("big.dds", 2, -1, 1);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_TRUE(first->HasAlpha());
    first->Release();
    first->Release();
    EndTick();
    EXPECT_EQ(m_manager->GetCount(), 1) << "a texture without auto-release stays cached";
    // The cached entry is found again and its count rises from 0 to 1, so the Release below is
    // needed before it can go.
    EXPECT_EQ(m_manager->GetTexture("big.dds", 2, -1, 1), first);
    first->SetAutoRelease(1);
    first->Release();
    EndTick();
    EXPECT_EQ(m_manager->GetCount(), 0);

    // A file that cannot be found still gives a resource with a reference to release; only its
    // device texture is null. Callers therefore have to test the device texture, not the resource.
    TextureResource* missing = m_manager->GetTexture("missing.dds", 1, -1, 1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetDeviceTexture(), nullptr);
    EXPECT_FALSE(missing->HasAlpha());
    missing->Release();
}

TEST_F(TextureManagerTest, GridAndCoordinateCells)
{
    SymbolTexture* sheet = m_manager->GetSymbollTexture("sheet.dds", 8, 64, 64, -1);
    ASSERT_EQ(sheet->GetCellCount(), 8);
    // Cells of 64 x 64 in a 256 x 128 image form 4 columns and 2 rows, so index 5 is column 1, row
    // 1.
    const TexRect& cell = sheet->Cells()[5];
    EXPECT_FLOAT_EQ(cell.u1, 0.25f);
    EXPECT_FLOAT_EQ(cell.u2, 0.5f);
    EXPECT_FLOAT_EQ(cell.v1, 0.5f);
    EXPECT_FLOAT_EQ(cell.v3, 1.0f);
    EXPECT_FLOAT_EQ(sheet->GetCellWidth(5), 64);
    EXPECT_FLOAT_EQ(sheet->GetCellHeight(5), 64);
    // Index 8 is one past the last cell and yields width 0 instead of reading beyond the table.
    EXPECT_EQ(sheet->GetCellWidth(8), 0);
    // A count of -1 or a cell size of 0 still matches the sheet that is already loaded.
    EXPECT_EQ(m_manager->GetSymbollTexture("sheet.dds", -1, 64, 64, -1), sheet);
    EXPECT_EQ(m_manager->GetSymbollTexture("sheet.dds", 8, 0, 0, -1), sheet);
    // One cell with size -1 covers the full image, 256 x 128.
    SymbolTexture* whole = m_manager->GetSymbollTexture("sheet.dds", 1, -1, -1, -1);
    EXPECT_NE(whole, sheet) << "another cell count is another texture";
    EXPECT_FLOAT_EQ(whole->GetCellWidth(0), 256);
    EXPECT_FLOAT_EQ(whole->GetCellHeight(0), 128);

    SymbolTexture* font = m_manager->GetFontTexture("small");
    EXPECT_EQ(font->GetSymbolKind(), TEXTURE_FONT);
    ASSERT_EQ(font->GetCellCount(), 2);
    // The second line of small.tuv runs from 32,0 to 64,16, which makes the cell 32 wide and 16
    // high.
    EXPECT_FLOAT_EQ(font->GetCellWidth(1), 32);
    EXPECT_FLOAT_EQ(font->GetCellHeight(1), 16);
    EXPECT_EQ(m_manager->GetFontTexture("small"), font);
    EXPECT_EQ(font->GetRefCount(), 2);

    // A bad coordinate file costs only a warning; the image itself is still usable.
    SymbolTexture* broken = m_manager->GetFontTexture("broken");
    EXPECT_NE(broken->GetDeviceTexture(), nullptr);
    SymbolTexture* none = m_manager->GetSymbollTexture("none.dds", 4, 8, 8, -1);
    EXPECT_EQ(none->GetDeviceTexture(), nullptr);
    EXPECT_EQ(none->GetCellWidth(0), 0);

    const std::string log = LoggedText();
    EXPECT_NE(log.find("(WARN) TextureManager::GetSymbollTextureWithCoords: error while load coor file "
                       "'FONTS\\broken.tuv'\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("(WARN) TextureManager::GetSymbollTexture: error while init 4 symbols in 'none.dds'\n"),
        std::string::npos)
        << log;
}

TEST_F(TextureManagerTest, DynamicTexturesAreEmptyAndSquaredWhenTheDeviceNeedsIt)
{
    SymbolTexture* dynamic = m_manager->CreateDynamicTexture(64, 32, PIXELFORMAT_XRGB_8888);
    ASSERT_NE(dynamic->GetDeviceTexture(), nullptr);
    EXPECT_EQ(dynamic->GetPriority(), 0);
    EXPECT_EQ(dynamic->GetAutoRelease(), 1);
    EXPECT_EQ(dynamic->GetCellCount(), 1);
    // A device limited to square textures gets the larger side for both, so 64 x 32 becomes 64 x
    // 64.
    const int expectedHeight = f.kernel->GetTextureFactory()->CanUseNonSquareTextures() ? 32 : 64;
    EXPECT_EQ(dynamic->GetTextureHeight(), expectedHeight);
    // The same size and format give a new texture each time, since the contents are meant to
    // differ per caller and nothing is shared by name.
    EXPECT_NE(m_manager->CreateDynamicTexture(64, 32, PIXELFORMAT_XRGB_8888), dynamic);
    dynamic->Release();
}

TEST_F(TextureManagerTest, AfterADeviceResetOnlyReferencedTexturesComeBack)
{
    TextureResource* held = m_manager->GetTexture("big.dds", 1, -1, 1);
    TextureResource* cached = m_manager->GetTexture("tall.dds", 1, -1, 1);
    cached->Release();
    // This drops the device textures but keeps the resources, so pointers such as held stay usable
    // across the reset.
    m_manager->ReleaseDeviceObjects();
    EXPECT_EQ(held->GetDeviceTexture(), nullptr);
    EXPECT_EQ(held->GetDeviceObjectsValid(), 0);
    m_manager->RestoreDeviceObjects();
    EXPECT_NE(held->GetDeviceTexture(), nullptr);
    EXPECT_EQ(held->GetDeviceObjectsValid(), 1);
    EXPECT_EQ(m_manager->GetCount(), 1) << "the unreferenced texture is dropped";
    held->Release();
}

TEST_F(TextureManagerTest, PrecacheListsRoundTripAndSkipShortLivedTextures)
{
    TextureResource* texture = m_manager->GetTexture("big.dds", 1, -1, 1);
    // The count is 0 when the list is saved; the texture is still written because it stays cached
    // without auto-release.
    texture->Release();
    ASSERT_TRUE(m_manager->SavePrecache("level1"));
    const std::string written = m_folder.ReadFile("DATA/PreCache/level1.txtcache");
    const std::string header =
        "PRIORITY    FORMAT WIDTH HEIGHT MIPCNT MAXRFC ZERORFC LIFETIME SIZE Kb NAME\r\n";
    ASSERT_EQ(written.substr(0, header.size()), header);
    const std::string line = written.substr(header.size());
    // Priority takes 8 characters, format 10 and width 6; two blanks of the height column complete
    // the 26.
    EXPECT_EQ(line.substr(0, 26), "       1      AUTO   256  ");
    EXPECT_EQ(line.substr(71), "big.dds\r\n") << "the name starts at character 71";
    EXPECT_FALSE(m_manager->SavePrecache(""));

    // Lifetime, zero-count and largest-count rules; interface textures; a bad priority; a
    // lifetime wider than its column.
    m_folder.WriteFile(
        "DATA/PreCache/level2.txtcache",
        header + "       1      AUTO   256    256      1      6       1   300.00    256  big.dds\r\n" +
            "       1      AUTO    16     64      1      1       1     1.00      4  tall.dds\r\n" +
            "       0      AUTO   256    128      1      2       1   100.00    128  sheet.dds\r\n" +
            "       1      AUTO   256    128      1      9       0   900.00    128  GUI\\x.dds\r\n" +
            "       3      AUTO   256    128      1      9       0   900.00    128  bad.dds\r\n" +
            "       1 ARGB_4444    64     32      1      9       0 123456.00   8  fonts\\small.fnt\r\n");
    // The font row comes after the bad row and is still loaded, so a bad priority fails the result
    // without ending the reading. Its nine-character lifetime also shifts the name, which must be
    // found without counting on the fixed column.
    EXPECT_FALSE(m_manager->LoadPrecache("level2")) << "the priority 3 line fails the list";
    EXPECT_EQ(m_manager->GetCount(), 2) << "big.dds and small.fnt; tall.dds and sheet.dds are short-lived";
    TextureResource* big = m_manager->GetTexture("big.dds", 1, -1, 1);
    EXPECT_EQ(big->GetAutoRelease(), 0) << "largest count above 2";
    big->Release();
    TextureResource* font = m_manager->GetTexture("fonts\\small.fnt", 1, -1, 1);
    EXPECT_EQ(font->GetRefCount(), 1) << "loaded in advance and waiting at count 0";
    EXPECT_EQ(font->GetFormat(), PIXELFORMAT_ARGB_4444);
    font->Release();

    EXPECT_FALSE(m_manager->LoadPrecache("nothing"));
    // A missing list is logged as a warning, but one with an unreadable header is logged as an
    // error; both return false.
    m_folder.WriteFile("DATA/PreCache/corrupt.txtcache", "PRIORITY FORMAT\r\n");
    EXPECT_FALSE(m_manager->LoadPrecache("corrupt"));
    const std::string log = LoggedText();
    EXPECT_NE(log.find("(WARN) TextureHistoryManager::LoadTexturesFromHistoryFile: cant find file "
                       "DATA\\PreCache\\nothing.txtcache\n"),
              std::string::npos);
    EXPECT_NE(log.find("(ERROR) TextureHistoryManager::LoadTexturesFromHistoryFile: error while read file "
                       "DATA\\PreCache\\corrupt.txtcache (corrupt?)\n"),
              std::string::npos);
}

TEST(MaterialManagerTest, IdenticalValuesShareOneMaterial)
{
    g_Root = new Root();
    g_Root->Set(std::make_unique<LayerManager>());
    auto* manager = new MaterialManager();
    MaterialRecord record;
    record.diffuse = Color(1, 0.5f, 0.25f, 1);
    record.power = 8;
    MaterialResource* first = manager->GetMaterial(record);
    EXPECT_EQ(manager->GetMaterial(record), first);
    EXPECT_EQ(first->GetRefCount(), 2);
    float MaterialRecord::*const powerField = &MaterialRecord::power;
    MaterialRecord other = record;
    // This sets other.power through the member pointer; half a unit of difference is enough for a
    // separate material.
    other.*powerField = 8.5f;
    EXPECT_NE(manager->GetMaterial(other), first);
    other = record;
    other.emissive.a = 0.001f;
    EXPECT_NE(manager->GetMaterial(other), first);
    // NaN never equals itself in a float comparison. A lookup built on that would miss its own
    // entry and add another material on each request.
    MaterialRecord withNaN = record;
    withNaN.specular.g = std::numeric_limits<float>::quiet_NaN();
    MaterialResource* nan = manager->GetMaterial(withNaN);
    EXPECT_EQ(manager->GetMaterial(withNaN), nan) << "a NaN colour from a file still shares";
    // The four are the first record, the changed power, the changed emissive alpha and the NaN
    // one.
    EXPECT_EQ(manager->GetCount(), 4);
    manager->ReleaseUnused();
    Root::Find<LayerManager>()->UpdatePass3(0.1f);
    EXPECT_EQ(manager->GetCount(), 4) << "all referenced";
    delete g_Root;
    g_Root = nullptr;
}
} // namespace
