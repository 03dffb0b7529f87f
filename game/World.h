#pragma once
// The game's one root scene. It owns the game camera and the level's sky
// environment, built from an environment file ("data/environment/<name>",
// section "SKY_PARAMS"): sky box, star field, suns with their lights, planets,
// fog, ambient colour and reflection texture. Its layer item also runs the GUI
// tick and, in the debug mode, two developer reports.
#include "core/String.h"
#include "effects/TextureRef.h"
#include "engine/RootScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

class SkyBox;
class SkyStars;

// The scene-object name of everything the environment hangs under the camera.
inline constexpr const char* kEnvironmentItem = "ENVIRONMENT_ITEM";
// The folder environment and star files are read from.
inline constexpr const char* kEnvironmentFolder = "data/environment/";

class World : public RootScene
{
public:
    // An empty environment; becomes the current root scene.
    World();
    ~World() override;
    // The world step of the start-up: sounds, GUI, key actions, mouse, scene.
    void InitWorld();
    // The game camera, the default environment and the developers' "-loadmesh" viewer.
    void InitScene();
    // Clears the environment and builds it from the file; 1 when built or the name is empty, 0 when
    // the file cannot be opened.
    int32_t InitSky(const char* name);
    // Deletes what InitSky built; fog, ambient and reflection stay until the next InitSky.
    void ClearEnvironment();
    void ClearObjects() override;
    // The GUI tick, the root scene's update and, in the debug mode, the report keys.
    void UpdatePass2(float step) override { Update(step); }
    void Update(float step);
    // The developer reports: texture and mesh sizes to the log, layer and sound counts to "report.txt".
    void TraceStatistics();
    void WriteReport();

    SkyBox* GetSkyBox() const { return m_skyBox.get(); }
    SkyStars* GetStars() const { return m_stars.get(); }
    TextureResource* GetReflectionTexture() const { return m_reflection.Get(); }
    const String& GetEnvironmentName() const { return m_environmentName; }

private:
    std::unique_ptr<SkyBox> m_skyBox;
    std::unique_ptr<SkyStars> m_stars;
    TextureRef m_reflection;
    String m_environmentName;
    // The flare pictures that did not load, each reported the first time only: the sky is built
    // again for the menu and every level, and the texture manager keeps the failure.
    std::unordered_set<std::string> m_unloadedFlares;
};

// The sky position of (azimuth, angle from +Y in degrees, distance).
Vector3 SkyPosition(const Vector3& azimuthZenithDistance);
