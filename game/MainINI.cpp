/*
 * Fills the settings from the file through one table: each row names a section, a key and the
 * member that receives the value, and the row's type picks the INI getter. The constructor walks
 * the table once, then bounds the two texture values that have limits. GetRenderSettings copies a
 * subset into the form the renderer takes, turning stored flags back into bool.
 */
#include "game/MainINI.h"

#include "core/INIFile.h"

#include <algorithm>
#include <variant>

namespace
{
// How a key is read: a flag (an INI boolean stored as 0 or 1), an integer or a real.
struct Flag
{
    int32_t MainINI::*member;
};
// Holds the same pointer type as Flag; the separate struct is what lets the variant tell a number
// from a yes-or-no key. Listed as a Flag, ZBufferBPP would end up as 0 or 1 instead of 16.
struct Integer
{
    int32_t MainINI::*member;
};
struct Real
{
    float MainINI::*member;
};

// The member pointer is bound to no object, so the table can be constant and the constructor
// applies it to the instance being built. A new key needs a member with an initial value and one
// row in kSettings.
struct Setting
{
    const char* section;
    const char* key;
    std::variant<Flag, Integer, Real> target;
};

// Every key in file order; the member's initial value is its default.
const Setting kSettings[] = {
    {"START_OPTION", "StartGame", Flag{&MainINI::m_startGame}},
    {"START_OPTION", "TestBrae", Flag{&MainINI::m_testBrae}},
    {"START_OPTION", "TestTarn", Flag{&MainINI::m_testTarn}},
    {"START_OPTION", "TestDorr", Flag{&MainINI::m_testDorr}},
    {"START_OPTION", "TestHolt", Flag{&MainINI::m_testHolt}},
    {"START_OPTION", "TestLune", Flag{&MainINI::m_testLune}},
    {"START_OPTION", "EditEnv", Flag{&MainINI::m_editEnv}},
    {"START_OPTION", "EditClouds", Flag{&MainINI::m_editClouds}},
    {"GRAPH", "ForceTexture16", Flag{&MainINI::m_forceTexture16}},
    {"GRAPH", "LogPixelFormats", Flag{&MainINI::m_logPixelFormats}},
    {"GRAPH", "ZBufferBPP", Integer{&MainINI::m_zBufferBPP}},
    {"GRAPH", "ZFarPlane", Real{&MainINI::m_zFarPlane}},
    {"GRAPH", "ZNearPlane", Real{&MainINI::m_zNearPlane}},
    {"GRAPH", "FOV", Real{&MainINI::m_fov}},
    {"GRAPH", "NeedRefDev", Flag{&MainINI::m_needRefDev}},
    {"GRAPH", "TextureDetail", Integer{&MainINI::m_textureDetail}},
    {"GRAPH", "TextureMipLevels", Integer{&MainINI::m_textureMipLevels}},
    {"GRAPH", "MipMapBias", Real{&MainINI::m_mipMapBias}},
    {"GRAPH", "CollectTextureCache", Flag{&MainINI::m_collectTextureCache}},
    {"GRAPH", "SyncVRefresh", Flag{&MainINI::m_syncVRefresh}},
    {"GRAPH", "NormalizeMaterials", Flag{&MainINI::m_normalizeMaterials}},
    {"GAME", "MapCameraDownAngle", Real{&MainINI::m_mapCameraDownAngle}},
    {"GAME", "MapCameraUpAngle", Real{&MainINI::m_mapCameraUpAngle}},
    {"GAME", "CameraInertionMaxRotation", Real{&MainINI::m_cameraInertionMaxRotation}},
    {"SELECTION", "useLinearShipSize", Flag{&MainINI::m_useLinearShipSize}},
    {"SELECTION", "linearSizeLimit", Real{&MainINI::m_linearSizeLimit}},
    {"SELECTION", "useShipDistance", Flag{&MainINI::m_useShipDistance}},
    {"SELECTION", "distanceLength", Real{&MainINI::m_distanceLength}},
    {"TRACE", "TraceLoadTexture", Flag{&MainINI::m_traceLoadTexture}},
    {"TRACE", "TraceLoadMesh", Flag{&MainINI::m_traceLoadMesh}},
    {"DEBUG", "UseBackToDeleteFocus", Flag{&MainINI::m_useBackToDeleteFocus}},
    {"DEBUG", "AutoPauseWhileFPSLess", Integer{&MainINI::m_autoPauseWhileFPSLess}},
    {"GAME", "MinCameraFocus", Real{&MainINI::m_minCameraFocus}},
    {"GAME", "MaxCameraFocus", Real{&MainINI::m_maxCameraFocus}},
    {"GRAPH", "NeedWindowsMouses", Flag{&MainINI::m_needWindowsMouses}},
    {"GAME", "ShowMovieInMenu", Flag{&MainINI::m_showMovieInMenu}},
    {"GAME", "EnableCharacterSelect", Flag{&MainINI::m_enableCharacterSelect}},
    {"GAME", "CameraRecord", Flag{&MainINI::m_cameraRecord}},
    {"SOUND", "rollofFactor", Real{&MainINI::m_rollofFactor}},
    {"GAME", "DebugMode", Flag{&MainINI::m_debugMode}},
};
} // namespace

MainINI::MainINI()
{
    // Without the file the document stays empty and every getter answers its default.
    const INIFile file("main.ini");
    // The in-class initialisers have already run, so each member still holds its default when it
    // is passed to the getter, and an absent key writes that same value back. No member appears in
    // two rows, so row order does not affect the result.
    for (const Setting& setting : kSettings)
    {
        const char* section = setting.section;
        const char* key = setting.key;
        if (const Flag* flag = std::get_if<Flag>(&setting.target))
            this->*flag->member = file.GetBool(section, key, this->*flag->member != 0) ? 1 : 0;
        else if (const Integer* integer = std::get_if<Integer>(&setting.target))
            this->*integer->member = file.GetInt(section, key, this->*integer->member);
        else if (const Real* real = std::get_if<Real>(&setting.target))
            this->*real->member = file.GetFloat(section, key, this->*real->member);
    }
    // Comes after the loop so that values from the file are bounded: 7 becomes 3 and -2 becomes 0.
    m_textureDetail = std::clamp(m_textureDetail, 0, 3);
    // Only 0 is replaced; -1 passes through and keeps its meaning.
    if (m_textureMipLevels == 0)
        m_textureMipLevels = 1;
}

// Builds a new struct from the members' current values, so a member changed afterwards shows up
// only in a later call.
RenderSettings MainINI::GetRenderSettings() const
{
    RenderSettings settings;
    settings.needRefDev = m_needRefDev != 0;
    settings.syncVRefresh = m_syncVRefresh != 0;
    settings.zBufferBPP = m_zBufferBPP;
    settings.mipMapBias = m_mipMapBias;
    settings.logPixelFormats = m_logPixelFormats != 0;
    settings.forceTexture16 = m_forceTexture16 != 0;
    return settings;
}

MainINI::~MainINI() = default;
