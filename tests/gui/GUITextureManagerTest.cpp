/*
 * Checks how descriptions of textures and pictures get into the texture manager and how a name is
 * turned into a picture. Description files register textures, which pictures share, and named
 * pictures made of parts; short lists map a name to a texture stem, a coordinate stem, a cell and
 * mirroring. GetTextureRect hands out a new picture owned by the caller, so the pictures have to
 * be deleted before the manager goes, or it reports them as leaks. The tests write their files
 * into a temporary folder, read them through Textures() and compare the entries and the log.
 */
#include "gui/GUITextureManager.h"
#include "core/MemoryFile.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "tests/gui/GUIFixture.h"

#include <filesystem>
#include <string>

namespace
{
class GUITextureManagerTest : public GUITest
{
protected:
    void Write(const std::string& name, const std::string& text)
    {
        // The names contain folders, which have to exist before the file can be written.
        std::filesystem::create_directories((m_folder.Path() / name).parent_path());
        m_folder.WriteFile(name, text);
    }
};

// Shared by most of the tests. PANELS differs from the declared name in case and still matches;
// "later" is declared nowhere in this file, so that part has no texture to use.
constexpr const char* kCommonDef = "[FileHeader]\nFileDesc=TextureFile\n"
                                   "[Images]\ncount=2\n"
                                   "[Image1]\nname=Panels\ncolor=GUI\\panels.dds\ncoord=GUI\\panels.tuv\n"
                                   "[Image2]\nname=Hires\ncolor=GUI\\hires.dds\nhiresformat=1\n"
                                   "[Textures]\ncount=2\n"
                                   // The picture uses an image declared before it, and one of a later file.
                                   "[Texture1]\nname=Button\nrect=2\nRect1Tex=PANELS\nRect1Index=3\n"
                                   "Rect1Size=1 2 30 10\nRect2Tex=later\n"
                                   "[Texture2]\nname=Ok\nrect=1\nRect1Tex=hires\n";

TEST_F(GUITextureManagerTest, DescriptionsRegisterOnceAndLaterFilesKeepTheFirstEntries)
{
    Write("DATA/GUI/common.def", kCommonDef);
    Write("DATA/GUI/second.def",
          "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=2\n"
          "[Image1]\nname=panels\ncolor=GUI\\other.dds\n[Image2]\nname=later\ncolor=l.dds\n"
          "[Textures]\ncount=1\n[Texture1]\nname=BUTTON\nrect=1\nRect1Tex=later\n");
    // Set before the reading, so that the textures get this format; Hires asks for its own with
    // hiresformat=1 and gets the 32-bit one.
    Textures().SetFormatSelector(GUITextureManager::kPixelFormatARGB4444);
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    // The same file under another spelling of its path, with other case and slashes, counts as
    // read already and succeeds without adding anything.
    ASSERT_EQ(Textures().ReadTextureFile("data/gui/COMMON.def"), 1);
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\second.def"), 1);
    // Panels, Hires and later make three; the second file's panels is dropped, as its BUTTON is,
    // which leaves Button and Ok as the two pictures.
    EXPECT_EQ(Textures().GetTextureCount(), 3);
    EXPECT_EQ(Textures().GetTextureRectCount(), 2);

    const GUITexture* panels = Textures().FindTexture(HashString("panels"));
    ASSERT_NE(panels, nullptr);
    EXPECT_STREQ(panels->GetTextureFile().c_str(), "GUI\\panels.dds");
    EXPECT_STREQ(panels->GetCoordFile().c_str(), "GUI\\panels.tuv");
    EXPECT_EQ(panels->GetPixelFormat(), GUITextureManager::kPixelFormatARGB4444);
    EXPECT_EQ(Textures().FindTexture(HashString("hires"))->GetPixelFormat(),
              GUITextureManager::kPixelFormatARGB8888);

    const GUITextureRect* button = Textures().FindTextureRect("bUtToN");
    ASSERT_NE(button, nullptr);
    // The part whose texture was not found is left out and not filled in when the later file
    // declares it, so the two parts in the file become one. Asking for a part outside the range
    // gives null or -1.
    ASSERT_EQ(button->GetPartCount(), 1);
    EXPECT_EQ(button->GetPartTexture(0), panels);
    EXPECT_EQ(button->GetPartCell(0), 3);
    // The four numbers of Rect1Size arrive in the order of the file.
    EXPECT_EQ(button->GetPart(0).GetRect(), (GUIRect{1, 2, 30, 10}));
    EXPECT_EQ(button->GetPartTexture(1), nullptr);
    EXPECT_EQ(button->GetPartCell(-1), -1);
    // The picture is read once, so its missing texture is reported once.
    EXPECT_EQ(
        LinesWith("not found"),
        "(ERROR) GUITexture(button)::CreateRectanglesFromINI(DATA\\GUI\\common.def) - texture description "
        "with name 'later' not found!\n");
}

TEST_F(GUITextureManagerTest, NamesResolveShortListFirstThenNamedPictureThenFileStem)
{
    Write("DATA/GUI/common.def", kCommonDef);
    // The fields are the texture stem, the coordinate stem, the cell and the mirroring. Button
    // repeats the name of a picture in common.def, which does not stop the reading.
    Write("DATA/TEXTURE/GUI/list.ini",
          "[Textures]\nButton = sheet , , 0x2\nArrow=\tsigns\t, signcells, 5, xy\n"
          "Plain=a,b,c\n\xCA\xED\xEE\xEF\xEA\xE0=cyr,,7\n");
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    ASSERT_EQ(Textures().ReadShortTextureFile("DATA\\TEXTURE\\GUI\\list.ini"), 1);

    const std::optional<ShortTextureDesc> arrow = Textures().GetShortTextureDesc("ARROW");
    ASSERT_TRUE(arrow);
    // Blanks and tabs around a field are dropped.
    EXPECT_STREQ(arrow->textureStem.c_str(), "signs");
    EXPECT_STREQ(arrow->coordStem.c_str(), "signcells");
    EXPECT_EQ(arrow->cell, 5);
    // The letters x and y each set a mirror flag, giving 3 together.
    EXPECT_EQ(arrow->mirror, kMirrorHorizontal | kMirrorVertical);
    // A third field that is no number, here "c", reads as cell 0 and does not make the entry
    // illegal.
    EXPECT_EQ(Textures().GetShortTextureDesc("plain")->cell, 0);
    // Cyrillic names fold case by the CP1251 tables.
    EXPECT_EQ(Textures().GetTextureRect("\xEA\xCD\xCE\xCF\xCA\xC0")->GetPartCell(0), 7);
    EXPECT_FALSE(Textures().GetShortTextureDesc("none"));

    // A short description wins over the named picture of the same name; its blank second field
    // takes the first field's stem.
    const std::unique_ptr<GUITextureRect> button = Textures().GetTextureRect("BUTTON");
    ASSERT_NE(button, nullptr);
    // A picture made from a file is named after the file with _texture appended, its texture with
    // _tex_desc; the .dds and .tuv extensions and the GUI folder are added to the stems.
    EXPECT_STREQ(button->GetName().c_str(), "sheet.dds_texture");
    const GUITexture* sheet = button->GetPartTexture(0);
    EXPECT_STREQ(sheet->GetName().c_str(), "sheet.dds_tex_desc");
    EXPECT_STREQ(sheet->GetTextureFile().c_str(), "GUI\\sheet.dds");
    EXPECT_STREQ(sheet->GetCoordFile().c_str(), "GUI\\sheet.tuv");
    // The cell was written as 0x2, so hexadecimal numbers are accepted.
    EXPECT_EQ(button->GetPartCell(0), 2);
    EXPECT_EQ(button->GetPart(0).GetMirror(), 0);
    EXPECT_EQ(Textures().GetTextureRect("arrow")->GetPart(0).GetMirror(), 3);

    // A named picture is copied: every call gives a new picture of its own.
    const std::unique_ptr<GUITextureRect> ok1 = Textures().GetTextureRect("OK");
    const std::unique_ptr<GUITextureRect> ok2 = Textures().GetTextureRect("ok");
    ASSERT_NE(ok1, nullptr);
    EXPECT_NE(ok1.get(), ok2.get());
    // The caller's copy is not the registered picture either, so changing or deleting it leaves
    // the manager's entry alone. The texture behind the copies stays shared.
    EXPECT_NE(ok1.get(), Textures().FindTextureRect("ok"));
    EXPECT_STREQ(ok1->GetName().c_str(), "ok");
    EXPECT_EQ(ok1->GetPartTexture(0), ok2->GetPartTexture(0));

    // Anything else is a file stem under the GUI folder, lower-cased.
    const std::unique_ptr<GUITextureRect> stem = Textures().GetTextureRect("Scroll_Bar_Fon");
    const GUITexture* stemTexture = stem->GetPartTexture(0);
    EXPECT_STREQ(stemTexture->GetTextureFile().c_str(), "GUI\\scroll_bar_fon.dds");
    EXPECT_STREQ(stemTexture->GetCoordFile().c_str(), "GUI\\scroll_bar_fon.tuv");
    // A null name gives no picture instead of a stem.
    EXPECT_EQ(Textures().GetTextureRect(nullptr), nullptr);
}

TEST_F(GUITextureManagerTest, AFileTextureIsRegisteredOnceByTheNameAsPassed)
{
    const std::unique_ptr<GUITextureRect> inFolder =
        Textures().CreateTextureRect("Pic.dds", "pic.tuv", 0, 0, true, 1, kMirrorVertical);
    const std::unique_ptr<GUITextureRect> outside =
        Textures().CreateTextureRect("Pic.dds", "other.tuv", 5, 6, false, 2, 0);
    ASSERT_NE(inFolder, nullptr);
    // The texture is looked up by the file name alone: another coordinate file or folder setting
    // does not make a second one, and the path stays the one from the first call, under GUI.
    EXPECT_EQ(inFolder->GetPartTexture(0), outside->GetPartTexture(0));
    EXPECT_STREQ(outside->GetPartTexture(0)->GetTextureFile().c_str(), "GUI\\Pic.dds");
    // The name keeps its capital letter when it is registered, so the hash of the lower-case
    // spelling finds nothing.
    EXPECT_EQ(Textures().FindTexture(HashString("pic.dds_tex_desc")), nullptr);
    // The part stretches with the picture.
    EXPECT_EQ(outside->GetPart(0).GetRect(), (GUIRect{0, 0, 5, 6}));
    EXPECT_EQ(inFolder->GetPart(0).GetMirror(), kMirrorVertical);
    // Both file names are required; a null for either one gives no picture.
    EXPECT_EQ(Textures().CreateTextureRect(nullptr, "a.tuv", 0, 0, true, 0, 0), nullptr);
    EXPECT_EQ(Textures().CreateTextureRect("a.dds", nullptr, 0, 0, true, 0, 0), nullptr);
}

TEST_F(GUITextureManagerTest, ShortListsStopAtAnIllegalEntryAndWarnAboutNamedPictures)
{
    Write("DATA/GUI/common.def", kCommonDef);
    // "short" has two fields where a cell is needed as well. The reading ends there with 0, first
    // and Ok stay registered, and "after" is not reached.
    Write("DATA/TEXTURE/GUI/bad.ini", "[Textures]\nfirst=a,,1\nOk=b,,2\nshort=c,d\nafter=e,,3\n");
    // An empty value ends the reading in the same way, so kept is registered and lost is not.
    Write("DATA/TEXTURE/GUI/empty.ini", "[Textures]\nkept=a,,1\nnothing=\nlost=b,,2\n");
    Write("DATA/TEXTURE/GUI/nosection.ini", "[Other]\nx=a,,1\n");
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    EXPECT_EQ(Textures().ReadShortTextureFile("DATA\\TEXTURE\\GUI\\bad.ini"), 0);
    EXPECT_EQ(Textures().ReadShortTextureFile("DATA\\TEXTURE\\GUI\\empty.ini"), 0);
    EXPECT_EQ(Textures().ReadShortTextureFile("DATA\\TEXTURE\\GUI\\nosection.ini"), 0);
    EXPECT_EQ(Textures().ReadShortTextureFile("DATA\\TEXTURE\\GUI\\missing.ini"), 0);
    EXPECT_TRUE(Textures().GetShortTextureDesc("first"));
    // The clash with the named picture Ok is logged, but the entry is taken all the same.
    EXPECT_TRUE(Textures().GetShortTextureDesc("ok"));
    EXPECT_FALSE(Textures().GetShortTextureDesc("short"));
    EXPECT_FALSE(Textures().GetShortTextureDesc("after"));
    EXPECT_TRUE(Textures().GetShortTextureDesc("kept"));
    EXPECT_FALSE(Textures().GetShortTextureDesc("lost"));
    EXPECT_FALSE(Textures().GetShortTextureDesc("x"));
    // Two messages for four failed readings: the empty value, the missing section and the missing
    // file leave no line with this method's name. Entry names appear in upper case.
    EXPECT_EQ(
        LinesWith("ReadShortTextureFile"),
        "(ERROR) GUITextureManager::ReadShortTextureFile(DATA\\TEXTURE\\GUI\\bad.ini) - texture 'OK' already "
        "exists!\n"
        "(ERROR) GUITextureManager::ReadShortTextureFile(DATA\\TEXTURE\\GUI\\bad.ini) - key param 'SHORT' is "
        "illegal: 'c,d'\n");
}

TEST_F(GUITextureManagerTest, BadDescriptionsAreLoggedAndReadingGoesOn)
{
    // Refused as a whole with "wrong file format", so its image x is not registered.
    Write("DATA/GUI/nofile.def", "[FileHeader]\nFileDesc=texturefile\n[Images]\ncount=1\n[Image1]\nname=x\n");
    // Counts far beyond the sections, gaps and names left empty.
    Write("DATA/GUI/gaps.def", "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=2000000000\n"
                               "[Image2]\nname=second\ncolor=s.dds\n"
                               "[Textures]\ncount=-5\n");
    // The image has no name key and the picture an empty name; both are logged with their number
    // and skipped, and the reading still returns 1.
    Write("DATA/GUI/empty.def",
          "[FileHeader]\nFileDesc=TextureFile\n[Images]\ncount=1\n[Image1]\ncolor=a.dds\n"
          "[Textures]\ncount=1\n[Texture1]\nname=\nrect=2000000000\n");
    EXPECT_EQ(Textures().ReadTextureFile("DATA\\GUI\\missing.def"), 0);
    EXPECT_EQ(Textures().ReadTextureFile("DATA\\GUI\\nofile.def"), 0);
    EXPECT_EQ(Textures().ReadTextureFile("DATA\\GUI\\gaps.def"), 1);
    EXPECT_EQ(Textures().ReadTextureFile("DATA\\GUI\\empty.def"), 1);
    // Of the three files, only the image "second" gets through: an entry without a name is
    // skipped, and the ones after it are still read.
    EXPECT_EQ(Textures().GetTextureCount(), 1);
    EXPECT_NE(Textures().FindTexture(HashString("second")), nullptr);
    EXPECT_EQ(Textures().FindTexture(HashString("x")), nullptr);
    EXPECT_EQ(
        LinesWith("ReadTextureFile"),
        "(ERROR) GUITextureManager::ReadTextureFile('DATA\\GUI\\missing.def') - cannot open file!\n"
        "(ERROR) GUITextureManager::ReadTextureFile('DATA\\GUI\\nofile.def') - wrong file format!\n"
        // The count is capped at the file's four sections: the gaps 1, 3 and 4 are logged.
        "(ERROR) GUITextureManager::ReadTextureFile(DATA\\GUI\\gaps.def) - имя описания текстуры № 1 - "
        "пустое!\n"
        "(ERROR) GUITextureManager::ReadTextureFile(DATA\\GUI\\gaps.def) - имя описания текстуры № 3 - "
        "пустое!\n"
        "(ERROR) GUITextureManager::ReadTextureFile(DATA\\GUI\\gaps.def) - имя описания текстуры № 4 - "
        "пустое!\n"
        "(ERROR) GUITextureManager::ReadTextureFile(DATA\\GUI\\empty.def) - имя описания текстуры № 1 - "
        "пустое!\n"
        "(ERROR) GUITextureManager::ReadTextureFile(DATA\\GUI\\empty.def) - имя текстуры № 1 - пустое!\n");
}

TEST_F(GUITextureManagerTest, TheLeakReportListsEveryPictureStillAlive)
{
    Write("DATA/GUI/common.def", kCommonDef);
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    std::unique_ptr<GUITextureRect> kept = Textures().GetTextureRect("ok");
    std::unique_ptr<GUITextureRect> forgotten = Textures().GetTextureRect("ok");
    std::unique_ptr<GUITextureRect> stem = Textures().GetTextureRect("stem");
    // Deleted in time, so "ok" appears once in the report although two copies were handed out.
    kept.reset();
    // Release destroys the manager, and its destructor writes the report.
    m_gui->Release();
    // Deleted after the report, as a leaked picture would never be.
    forgotten.reset();
    stem.reset();
    const std::string log = LoggedText();
    const size_t report = log.find("-------- GUITextureManager::~GUITextureManager ----");
    ASSERT_NE(report, std::string::npos);
    // Compared from the start of the report on, so earlier log lines do not matter; the cut also
    // drops the level mark in front of the first line.
    EXPECT_EQ(log.substr(report),
              "-------- GUITextureManager::~GUITextureManager ------------------------\n"
              "(ERROR) LEAK: texture found: name='ok'\n"
              "(ERROR) LEAK: texture found: name='stem.dds_texture'\n"
              "(INFO) -------- GUITextureManager::~GUITextureManager OK ---------------------\n"
              "(INFO) GUIApplication::Release() OK\n");
}

TEST_F(GUITextureManagerTest, NothingLeaksWhenEveryPictureIsDeleted)
{
    Write("DATA/GUI/common.def", kCommonDef);
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    // Each temporary picture is deleted on the spot. The registered pictures Button and Ok are
    // still in the manager at Release and do not count as leaks.
    Textures().GetTextureRect("button").reset();
    Textures().GetTextureRect("whatever").reset();
    m_gui->Release();
    EXPECT_EQ(LinesWith("LEAK"), "");
}

TEST_F(GUITextureManagerTest, AnOpenedFileIsReadAndLeftOpen)
{
    std::string text = kCommonDef;
    MemoryFile file;
    // The text is copied into a std::string first, because the buffer is opened on memory that can
    // be changed, and the constant cannot.
    ASSERT_TRUE(file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead));
    EXPECT_EQ(Textures().ReadTextureFile(file), 1);
    EXPECT_EQ(Textures().GetTextureRectCount(), 2);
    std::string list = "[Textures]\nname=a,,4\n";
    MemoryFile listFile;
    ASSERT_TRUE(listFile.OpenBuffer(list.data(), static_cast<int32_t>(list.size()), kFileRead));
    // A short list from an opened file gives the same entries as one read by its path: a blank
    // second field is fine, and the third is the cell.
    EXPECT_EQ(Textures().ReadShortTextureFile(listFile), 1);
    EXPECT_EQ(Textures().GetShortTextureDesc("name")->cell, 4);
}

TEST_F(GUITextureManagerTest, StartingAgainBeginsWithAnEmptyManager)
{
    Write("DATA/GUI/common.def", kCommonDef);
    ASSERT_EQ(Textures().ReadTextureFile("DATA\\GUI\\common.def"), 1);
    // A second Init without a Release in between. The entries of the first start are gone, and
    // dropping them reports neither leaks nor unregistered pictures.
    ASSERT_EQ(m_gui->Init(nullptr), 1);
    EXPECT_EQ(Textures().GetTextureRectCount(), 0);
    EXPECT_EQ(Textures().FindTexture(HashString("panels")), nullptr);
    EXPECT_EQ(LinesWith("LEAK") + LinesWith("not registered"), "");
}
} // namespace
