/*
 * Checks how the settings object fills itself from main.ini when it is constructed. Each case
 * first builds a program folder, which publishes its root through g_Root, and then constructs the
 * settings, which read through that root. The cases cover absent input, values that need
 * correcting, and integers and floats from several sections.
 */
#include "game/MainINI.h"

#include "core/TempFolder.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A program folder with the given main.ini (none for null), mounted as the file system of a root
// without managers, through which files are read.
class ProgramFolder
{
public:
    explicit ProgramFolder(const char* mainIni)
    {
        // An empty string is not null, so it still writes a file, one with no lines.
        if (mainIni)
            m_folder.WriteFile("main.ini", mainIni);
        EXPECT_TRUE(m_vfs.Init(nullptr));
        EXPECT_TRUE(m_vfs.Mount("DATA", "DAT"));
        m_root.SetVFS(&m_vfs);
        g_Root = &m_root;
    }
    // The body runs before the members are destroyed, so g_Root never points at a dead root
    // between cases.
    ~ProgramFolder() { g_Root = nullptr; }

private:
    // Declaration order matters: m_vfs takes its path from m_folder, and destruction runs in
    // reverse, root first and folder last.
    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
    Root m_root;
};

TEST(MainINITest, AMissingOrEmptyFileGivesTheDefaults)
{
    // The cast gives both list elements one type, without which the loop could not deduce it.
    for (const char* mainIni : {static_cast<const char*>(nullptr), ""})
    {
        const ProgramFolder folder(mainIni);
        const MainINI settings;
        EXPECT_EQ(settings.m_startGame, 1);
        EXPECT_EQ(settings.m_zBufferBPP, 16);
        EXPECT_FLOAT_EQ(settings.m_fov, 60.0f);
        EXPECT_FLOAT_EQ(settings.m_zNearPlane, 0.1f);
        EXPECT_FLOAT_EQ(settings.m_zFarPlane, 1000.0f);
        EXPECT_FLOAT_EQ(settings.m_mipMapBias, -1.4f);
        EXPECT_EQ(settings.m_logPixelFormats, 1);
        EXPECT_EQ(settings.m_autoPauseWhileFPSLess, -1);
        EXPECT_EQ(settings.m_showMovieInMenu, 1);
        EXPECT_EQ(settings.m_debugMode, 0);
    }
}

TEST(MainINITest, ValuesAreReadAndCorrected)
{
    // Detail is held to 0 to 3, so 7 gives 3 and -2 gives 0. A mip level count of 0 becomes 1,
    // while -1 stays. "true" and "T" switch debug mode on, "yes" does not, and the last row shows
    // that case in section and key names is ignored.
    const struct
    {
        const char* text;
        int32_t textureDetail;
        int32_t mipLevels;
        int32_t debugMode;
    } cases[] = {
        {"[GRAPH]\nTextureDetail=7\nTextureMipLevels=0\n[GAME]\nDebugMode=yes\n", 3, 1, 0},
        {"[GRAPH]\nTextureDetail=-2\nTextureMipLevels=-1\n[GAME]\nDebugMode=true\n", 0, -1, 1},
        {"[graph]\ntexturedetail=2\nTextureMipLevels=4\n[game]\ndebugmode=T\n", 2, 4, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ProgramFolder folder(c.text);
        const MainINI settings;
        EXPECT_EQ(settings.m_textureDetail, c.textureDetail);
        EXPECT_EQ(settings.m_textureMipLevels, c.mipLevels);
        EXPECT_EQ(settings.m_debugMode, c.debugMode);
    }
}

TEST(MainINITest, EveryKindOfValueReachesItsMember)
{
    // StartGame, ZBufferBPP, ZFarPlane and AutoPauseWhileFPSLess differ here from their defaults
    // of 1, 16, 1000 and -1, so an unread key would fail.
    const ProgramFolder folder("[START_OPTION]\nStartGame=0\nEditClouds=1\n[GRAPH]\nZBufferBPP=24\n"
                               "ZFarPlane=20000.5\n[SOUND]\nrollofFactor=0.25\n[DEBUG]\n"
                               "AutoPauseWhileFPSLess=20\n[SELECTION]\nuseShipDistance=1\n");
    const MainINI settings;
    EXPECT_EQ(settings.m_startGame, 0);
    EXPECT_EQ(settings.m_editClouds, 1);
    EXPECT_EQ(settings.m_zBufferBPP, 24);
    EXPECT_FLOAT_EQ(settings.m_zFarPlane, 20000.5f);
    EXPECT_FLOAT_EQ(settings.m_rollofFactor, 0.25f);
    EXPECT_EQ(settings.m_autoPauseWhileFPSLess, 20);
    EXPECT_EQ(settings.m_useShipDistance, 1);
}
} // namespace
