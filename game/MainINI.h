#pragma once
// The settings of "main.ini" in the program folder, read once when the root
// creates this manager. Users read the members directly; only the console
// variables "texture_detail" and "mip_mapping" change two of them in memory.

#include "engine/render/RenderTypes.h"

#include <cstdint>

class MainINI
{
public:
    // Reads "main.ini"; a missing file, section or key gives the defaults.
    MainINI();
    virtual ~MainINI();
    MainINI(const MainINI&) = delete;
    MainINI& operator=(const MainINI&) = delete;

    // The "GRAPH" values the render kernel takes.
    RenderSettings GetRenderSettings() const;

    // [START_OPTION]
    int32_t m_startGame = 1;
    int32_t m_testBrae = 0;
    int32_t m_testTarn = 0;
    int32_t m_testDorr = 0;
    int32_t m_testHolt = 0;
    int32_t m_testLune = 0;
    int32_t m_editEnv = 0;
    int32_t m_editClouds = 0;
    // [GRAPH]
    int32_t m_forceTexture16 = 0;
    int32_t m_logPixelFormats = 1;
    int32_t m_zBufferBPP = 16;
    float m_zFarPlane = 1000.0f;
    float m_zNearPlane = 0.1f;
    float m_fov = 60.0f;
    int32_t m_needRefDev = 0;
    // 0..3.
    int32_t m_textureDetail = 0;
    // Never 0; -1 means a full mip chain.
    int32_t m_textureMipLevels = 1;
    float m_mipMapBias = -1.4f;
    int32_t m_collectTextureCache = 0;
    int32_t m_syncVRefresh = 0;
    int32_t m_normalizeMaterials = 0;
    // [GAME]
    float m_mapCameraDownAngle = 75.0f;
    float m_mapCameraUpAngle = 50.0f;
    float m_cameraInertionMaxRotation = 10.0f;
    // [SELECTION]
    int32_t m_useLinearShipSize = 0;
    float m_linearSizeLimit = 20.0f;
    int32_t m_useShipDistance = 0;
    float m_distanceLength = 100.0f;
    // [TRACE]
    int32_t m_traceLoadTexture = 0;
    int32_t m_traceLoadMesh = 0;
    // [DEBUG]
    int32_t m_useBackToDeleteFocus = 0;
    int32_t m_autoPauseWhileFPSLess = -1;
    // [GAME], [GRAPH], [SOUND]
    float m_minCameraFocus = 2.0f;
    float m_maxCameraFocus = 250.0f;
    int32_t m_needWindowsMouses = 0;
    int32_t m_showMovieInMenu = 1;
    int32_t m_enableCharacterSelect = 1;
    int32_t m_cameraRecord = 0;
    float m_rollofFactor = 1.0f;
    int32_t m_debugMode = 0;
};
