/*
 * Builds the game's 3D scene and steps it together with the GUI. InitWorld prepares sound, GUI and
 * mouse, then InitScene makes the camera and calls InitSky, which reads an environment file and
 * creates stars, sky box, fog, reflection, suns and planets from it. Streaks, flares and planets
 * hang on the camera, so it has to exist first. ClearEnvironment takes the sky down again, finding
 * lights by kind and the camera's items by their shared name. In debug mode Update also watches
 * for keys that log texture and mesh memory or write a report file.
 */
#include "game/World.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Color.h"
#include "core/INIFile.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "effects/LensFlare.h"
#include "effects/SkyBox.h"
#include "effects/SkyStars.h"
#include "effects/StreakField.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/Input.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/Light.h"
#include "engine/MeshObject.h"
#include "engine/MeshResource.h"
#include "engine/MouseControl.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/TextureStage.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/Texture.h"
#include "engine/render/VertexBuffer.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "platform/dinput/DirectInputKeys.h"

#include <cmath>
#include <cstdarg>

namespace
{
constexpr const char* kSkySection = "SKY_PARAMS";
constexpr float kWorldSkyBoxSize = 500.0f;
// The light and flare objects of a sun are placed at these fixed distances; only their direction
// comes from the file.
constexpr float kSunLightDistance = 100.0f;
constexpr float kLensFlareDistance = 200.0f;
// Keys are numbered from 1, so Sun1 and Sun2 and Planet1 to Planet10 are read, and higher numbers
// in a file are ignored.
constexpr int32_t kWorldSunCount = 2;
constexpr int32_t kWorldPlanetCount = 10;
constexpr uint32_t kWorldNoFogColor = 0xFF808080;
constexpr int32_t kWorldSoundInstances = 8;
// The interface and weapon sounds, and the voices of the language, kept loaded for the run.
constexpr const char* kWorldPreloadedSounds[] = {
    "GUI\\PM.wav",       "GUI\\PM1.wav",        "GUI\\Touch.wav",
    "GUI\\Select.wav",   "s_fire_biggun1.wav",  "s_fire_smallgun1.wav",
    "s_hit_biggun1.wav", "s_hit_smallgun1.wav", "s_rocket_launch.wav",
};
constexpr const char* kWorldPreloadedVoices[] = {"s_ship_docked.wav", "s_ship_launched.wav"};
constexpr uint32_t kWorldDefaultAmbient = 0x3F3F3F3F;
// The colours of a sun without colour keys: opaque red.
constexpr Color kSunDefaultColor{1.0f, 0.0f, 0.0f, 1.0f};

// Turns a packed default into the form GetIntColor takes as its fallback; for fog and ambient
// colour the result is packed again with ToARGB.
Color EnvironmentColor(uint32_t argb)
{
    Color color;
    color.FromARGB(argb);
    return color;
}

// Deletes every object of the list; the objects detach themselves from their parents.
void DeleteSceneObjects(IndexedList<SceneObject>& list)
{
    // The callers pass a list of their own, filled by a search. It is not the scene's child list,
    // so objects detaching from their parents do not disturb the loop.
    for (int32_t i = 0; i < list.GetCount(); ++i)
        delete list.GetItem(i);
}

// Fills the number into a key pattern that holds one %i: "Sun%i_Pos" with 2 gives "Sun2_Pos".
String SkyKey(const char* format, int32_t n)
{
    String key;
    key.Format(format, n);
    return key;
}
} // namespace

// Turns a sky position of two angles in degrees and a distance into a point. x is the heading
// around the Y axis, counted from +Z towards +X; y is the angle down from straight up, so 0 is
// overhead and 90 the horizon; z is the distance. For example (90, 90, 100) gives about (100, 0,
// 0), and (0, 90, 100) gives about (0, 0, 100). With y at 0 the heading has no effect.
Vector3 SkyPosition(const Vector3& v)
{
    const float a = v.x * kDegreesToRadians;
    const float e = v.y * kDegreesToRadians;
    const float d = v.z;
    return Vector3(d * std::sin(a) * std::sin(e), d * std::cos(e), d * std::cos(a) * std::sin(e));
}

World::World()
{
    ClearEnvironment();
    RootScene::ClearObjects();
    g_RootScene = this;
}

World::~World()
{
    m_environmentName = String();
    // The texture stage is told to let go of the reflection texture before the reference is
    // dropped; otherwise it would still be set to a texture this world no longer holds.
    if (m_reflection.Get() != nullptr)
        TextureStage::SetEnvironmentTexture(nullptr);
    m_reflection.Reset();
    m_stars.reset();
    m_skyBox.reset();
}

void World::InitWorld()
{
    LogInfo("InitWorld: Loading sound...\n");
    SoundManager* sound = Root::Find<SoundManager>();
    if (sound)
    {
        sound->SetMaxInstancesPerSound(kWorldSoundInstances);
        sound->SetMaxInstancesPerSound3D(kWorldSoundInstances);
        // A sound that cannot be loaded is passed over.
        for (const char* name : kWorldPreloadedSounds)
            sound->Preload(name);
        for (const char* name : kWorldPreloadedVoices)
            sound->Preload(SoundManager::GetVoicePath(name).c_str());
    }
    LogInfo("InitWorld: loading sound ok\n");
    if (sound)
    {
        sound->SetImmediate3D(0);
        sound->SetDopplerFactor(0.0f);
    }
    // The GUI's start with its component prototypes and system windows; the battle screen's
    // actions join after it as they are built.
    if (Root::Find<GUIApplication>() != nullptr)
    {
        LogInfo("GUIInit\n");
        // When the GUI does not start, the method ends here: InitScene is not reached, so the
        // world has no camera and no sky.
        if (!GUIInit(this))
        {
            LogError("GUIInit ERROR\n");
            return;
        }
        LogInfo("GUIInit OK\n");
        RegisterActions();
        LogInfo("RegisterActions OK\n");
    }
    if (MouseControl* mouse = Root::Find<MouseControl>())
        mouse->Reset();
    LogInfo("Root::GetMouseControl().ChangeFullscreen() OK\n");
    InitScene();
    LogInfo("InitScene() OK\n");
}

void World::InitScene()
{
    // This ambient colour holds when InitSky cannot open its file; when it can, BaseAmbient or its
    // default replaces it.
    SetAmbientColor(kWorldDefaultAmbient);
    SetBackgroundColor(0x00000000);
    auto* camera = new Camera();
    camera->SetName("Game camera");
    AttachChild(camera, 1);
    // The camera must be set before InitSky, which gets it from GetCamera() and leaves out
    // streaks, flares and planets when it is null.
    SetCamera(camera);
    InitSky("default.env");

    const Game* game = Root::Find<Game>();
    if (game && game->GetCommandLine().Has("-loadmesh") && g_RootScene)
    {
        const String mesh = game->GetCommandLine().GetValue("-loadmesh");
        g_RootScene->AttachChild(new MeshObject(mesh.c_str()), 2);
    }
}

// Replaces the current environment with the named file from kEnvironmentFolder. A null or empty
// name only clears and returns 1; fog, ambient colour and reflection then stay as they were. A
// file that cannot be loaded returns 0, with m_environmentName already set to the new name.
// Missing keys fall back to defaults, so a file may leave out parts of the sky. The name is read
// after the clear, so it must not point into m_environmentName.
int32_t World::InitSky(const char* name)
{
    ClearEnvironment();
    m_environmentName = name ? name : "";
    if (m_environmentName.IsEmpty())
        return 1;

    Camera* camera = GetCamera();
    if (camera)
    {
        // The streaks take nothing from the file, so they are there even when it cannot be opened.
        // The name kEnvironmentItem is what lets ClearEnvironment find them again.
        auto* streaks = new StreakField();
        streaks->Setup(200, 5.0f, 0xFFFFFFFF, 0xFF808080, 0.6f, 1.1f);
        streaks->SetName(kEnvironmentItem);
        camera->AttachChild(streaks, 1);
    }

    String path;
    path.Format("%s%s", kEnvironmentFolder, m_environmentName.c_str());
    INIFile ini;
    if (!ini.Load(path.c_str()))
    {
        LogError("World::InitSky: cant open %s\n", path.c_str());
        return 0;
    }

    const String starsFile = ini.GetString(kSkySection, "StarsFile", String());
    VFS* vfs = Root::Find<VFS>();
    String starsPath;
    starsPath.Format("%s%s", kEnvironmentFolder, starsFile.c_str());
    // Random stars are only added to a loaded star file: with no StarsFile, or one that does not
    // load, StarsRandomPoint and StarsRandomPlain have no effect.
    if (!starsFile.IsEmpty() && vfs && vfs->Exists(starsPath.c_str()))
    {
        const float radius = ini.GetFloat(kSkySection, "StarsRadius", 0.0f);
        const int32_t randomPoints = ini.GetInt(kSkySection, "StarsRandomPoint", 0);
        const int32_t randomSprites = ini.GetInt(kSkySection, "StarsRandomPlain", 0);
        const float spriteSize = ini.GetFloat(kSkySection, "PlainRandomSize", 0.0f);
        // "PlainRandomSizeSpread" is part of the format; the random sprites all take one size.
        m_stars = std::make_unique<SkyStars>();
        if (!m_stars->LoadFromFile(starsPath.c_str(), radius))
            m_stars.reset();
        else
        {
            if (randomPoints > 0)
                m_stars->GeneratePointStars(randomPoints);
            if (randomSprites > 0)
                m_stars->GenerateStars(randomSprites, spriteSize);
        }
    }

    const String skyBoxName = ini.GetString(kSkySection, "SkyBoxName", String());
    if (!skyBoxName.IsEmpty())
    {
        m_skyBox = std::make_unique<SkyBox>(kWorldSkyBoxSize);
        AttachChild(m_skyBox.get(), 1);
        // m_skyBox owns the box and the scene only has it as a child; without this call both could
        // delete it.
        m_skyBox->SetOwnedByParent(false);
        m_skyBox->LoadTextures(skyBoxName.c_str());
    }

    // The default of -1 doubles as the mark for no fog. Otherwise FogStart and FogEnd are
    // fractions of the far plane: with FogStart 0.25, no FogEnd and a far plane of 2000, the fog
    // runs from 500 to 2000.
    const float fogStart = ini.GetFloat(kSkySection, "FogStart", -1.0f);
    if (fogStart == -1.0f)
        SetFog(-1.0f, 1.0f, kWorldNoFogColor);
    else
    {
        const Engine3D* engine = Root::Find<Engine3D>();
        const float farPlane = engine ? engine->GetFarPlane() : 0.0f;
        SetFog(fogStart * farPlane, ini.GetFloat(kSkySection, "FogEnd", 1.0f) * farPlane,
               ini.GetIntColor(kSkySection, "FogColor", EnvironmentColor(kWorldNoFogColor)).ToARGB());
    }
    SetAmbientColor(
        ini.GetIntColor(kSkySection, "BaseAmbient", EnvironmentColor(kWorldDefaultAmbient)).ToARGB());

    // The flag has to be set while m_reflection still refers to the old texture, since after the
    // Reset it can no longer be reached from here.
    if (TextureResource* old = m_reflection.Get())
        old->SetAutoRelease(1);
    m_reflection.Reset();
    const String reflection = ini.GetString(kSkySection, "ReflectionMap", String());
    TextureManager* textures = Root::Find<TextureManager>();
    if (!reflection.IsEmpty() && textures)
    {
        const int32_t mips = Root::Find<MainINI>() ? Root::Find<MainINI>()->m_textureMipLevels : 1;
        m_reflection.Set(textures->GetTexture(reflection.c_str(), 1, -1, mips));
    }
    // Called even with an empty reference, so that an environment without a ReflectionMap does not
    // keep the reflection of the one before.
    TextureStage::SetEnvironmentTexture(m_reflection.Get());

    for (int32_t n = 1; n <= kWorldSunCount; ++n)
    {
        const Vector3 where = ini.GetVector(kSkySection, SkyKey("Sun%i_Pos", n).c_str(), Vector3());
        // A missing position reads as the zero vector and means there is no such sun. The test is
        // on the raw angles and distance, so 0, 0, 500 counts as given and puts the sun straight
        // overhead.
        if (where.IsZero())
            continue;
        const Vector3 p = SkyPosition(where);
        LightDesc desc;
        desc.type = LIGHT_DIRECTIONAL;
        desc.position[0] = p.x;
        desc.position[1] = p.y;
        desc.position[2] = p.z;
        desc.diffuse =
            ini.GetIntColor(kSkySection, SkyKey("Sun%i_ColorDiffuse", n).c_str(), kSunDefaultColor);
        desc.specular =
            ini.GetIntColor(kSkySection, SkyKey("Sun%i_ColorSpecular", n).c_str(), kSunDefaultColor);
        desc.ambient =
            ini.GetIntColor(kSkySection, SkyKey("Sun%i_ColorAmbient", n).c_str(), kSunDefaultColor);
        auto* light = new Light(GetLightManager(), desc);
        // Only the direction of p is used for placing the light. For p = (0, 500, 0) the unit
        // vector is (0, 1, 0), the light stands at (0, 100, 0) and its Z axis is turned to (0, -1,
        // 0), back towards the origin.
        const Vector3 unit = p.GetNormalized();
        light->SetPosition(unit * kSunLightDistance);
        light->SetRotation(Quaternion::FromZAxisTo(unit * -1.0f));
        AttachChild(light, 2);
        light->SetLightsFarObjects(true);

        const String flareFile =
            ini.GetString(kSkySection, SkyKey("Sun%i_LensFlareFile", n).c_str(), String());
        if (!flareFile.IsEmpty() && textures && camera)
        {
            String image;
            image.Format("%s.dds", flareFile.c_str());
            String cells;
            cells.Format("%s.tuv", flareFile.c_str());
            TextureRef flare;
            flare.Set(textures->GetSymbollTextureWithCoords(image.c_str(), cells.c_str(), -1));
            if (flare.Get()->GetDeviceTexture() == nullptr)
            {
                // The insert succeeds only for a name not yet in the set, so a missing flare is
                // logged once however often environments are loaded. The continue below skips just
                // the flare; the sun's light is already attached.
                if (m_unloadedFlares.insert(flareFile.c_str()).second)
                    LogError("World::InitSky: error load lenseffect: %s\n", flareFile.c_str());
                continue;
            }
            auto* lensFlare = new LensFlare(flare.GetSymbol(), -1, 0);
            lensFlare->SetName(kEnvironmentItem);
            camera->AttachChild(lensFlare, 2);
            // The flare is the camera's child, so this is an offset from the camera and not a
            // point in the world. The qualified name calls SceneObject's version directly, past
            // any override in LensFlare.
            lensFlare->SceneObject::SetPosition(unit * kLensFlareDistance);
            const float scale = ini.GetFloat(kSkySection, SkyKey("Sun%i_LensFlareScale", n).c_str(), 1.0f);
            if (scale != 1.0f)
                lensFlare->ScaleSize(scale, scale, -1);
        }
    }

    // Planets are children of the camera too, so none are made without one. Unlike the suns'
    // lights they keep the full distance from the file, which together with the size of the mesh
    // decides how large they look.
    for (int32_t n = 1; n <= kWorldPlanetCount && camera; ++n)
    {
        const String mesh = ini.GetString(kSkySection, SkyKey("Planet%i_MeshName", n).c_str(), String());
        if (mesh.IsEmpty())
            continue;
        const Vector3 where = ini.GetVector(kSkySection, SkyKey("Planet%i_Pos", n).c_str(), Vector3());
        if (where.IsZero())
        {
            LogWarn("World::InitSky: not found position for planet %s:\n", mesh.c_str());
            continue;
        }
        const Vector3 p = SkyPosition(where);
        // Points from the planet back to the camera; both turning angles below are taken from it.
        const Vector3 d = p.GetNormalized() * -1.0f;
        auto* planet = new MeshObject(mesh.c_str());
        planet->SetName(kEnvironmentItem);
        camera->AttachChild(planet, 2);
        planet->SetPosition(p);
        // The first angle is the pitch, from the height of d against its horizontal length, and
        // the second the heading around Y. For a planet at (100, 0, 0), d is (-1, 0, 0), so the
        // pitch is 0 and the heading atan2(-1, 0), which is -90 degrees. The order of the two
        // turns matters, as rotations do not commute.
        Quaternion turn = Quaternion::FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f),
                                                    std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        turn *= Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), std::atan2(d.x, d.z));
        planet->SetRotation(turn);
        planet->GetWorldMatrix();
        if (LayerManager* layers = Root::Find<LayerManager>())
        {
            // Moves the planet from the ordinary objects to the far objects, the group that the
            // suns above are set to light through SetLightsFarObjects.
            layers->AddToLayer(LAYER_FAROBJECTS, *planet);
            layers->RemoveFromLayer(LAYER_OBJECTS, *planet);
        }
    }
    return 1;
}

// Lights are searched by kind and not by name, so a light that InitSky did not make is deleted as
// well when the search finds it. Fog, ambient colour and reflection texture are not touched here;
// InitSky sets them anew once it has loaded a file.
void World::ClearEnvironment()
{
    m_environmentName = String();
    IndexedList<SceneObject> lights;
    CollectByKind(kSceneKindLight, lights);
    DeleteSceneObjects(lights);
    m_skyBox.reset();
    m_stars.reset();
    IndexedList<SceneObject> items;
    // Searched only after the lights and the sky box are gone, so an object deleted above cannot
    // turn up in this list and be deleted a second time.
    FindByName(kEnvironmentItem, items);
    DeleteSceneObjects(items);
}

void World::ClearObjects()
{
    // The environment goes first, so that the base class does not meet the sky box, which belongs
    // to m_skyBox and not to the scene.
    ClearEnvironment();
    RootScene::ClearObjects();
}

void World::Update(float step)
{
    if (GUIApplication* gui = Root::Find<GUIApplication>())
        gui->Update(step, -1.0f);
    RootScene::UpdatePass2(step);
    const Input* input = Root::Find<Input>();
    if (!input || !Root::Find<MainINI>() || !Root::Find<MainINI>()->m_debugMode)
        return;
    // Either Ctrl key must be held together with a key of the numeric keypad: minus logs the
    // statistics, multiply writes the report. Both act on the release of the key, which gives one
    // output per press and not one per frame.
    if (!IsKeyStateDown(input->GetKeyState(Platform::DIK_LCONTROL)) &&
        !IsKeyStateDown(input->GetKeyState(Platform::DIK_RCONTROL)))
        return;
    if (input->GetKeyState(Platform::DIK_SUBTRACT) == kKeyWentUp)
        TraceStatistics();
    if (input->GetKeyState(Platform::DIK_MULTIPLY) == kKeyWentUp)
        WriteReport();
}

namespace
{
// Writes the line to the debugger output and, once, to the log.
[[gnu::format(printf, 1, 2)]] void StatLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String line;
    line.FormatV(format, args);
    va_end(args);
    // The finished line is passed through "%s", since a percent sign in a texture or mesh name
    // would otherwise be read as a format.
    LogDebug("%s", line.c_str());
}

// Null when there is no layer manager. The trace loops then start with a null link and print only
// their heading and a total of 0 Kb.
const Layer* StatLayer(int32_t id)
{
    const LayerManager* layers = Root::Find<LayerManager>();
    return layers ? layers->GetLayer(id) : nullptr;
}

void TraceTextures()
{
    static constexpr const char* kKindNames[] = {"DIFFUSE", "SYMBOLL", "FONT"};
    StatLine("(STAT): TextureManager:\n");
    int64_t total = 0;
    const Layer* layer = StatLayer(LAYER_RES_TEXTURES);
    for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link; link = link->next)
    {
        const auto* texture = dynamic_cast<const TextureResource*>(link->item);
        if (texture == nullptr)
            continue;
        const int32_t kind = texture->GetSymbolKind();
        const char* kindName = kind >= 0 && kind < 3 ? kKindNames[kind] : "";
        int32_t width = 0;
        int32_t height = 0;
        int32_t format = -1;
        int64_t bytes = 0;
        // A texture without a device texture is still listed, as 0 x 0 with 0 bytes.
        if (const Texture* device = texture->GetDeviceTexture())
        {
            width = texture->GetTextureWidth();
            height = texture->GetTextureHeight();
            format = device->GetDescription().format;
            // Widened to 64 bits before the multiplication, so large textures do not overflow. 512
            // x 512 at 32 bits per pixel gives 1048576 bytes, or 1024 Kb. Only the full-size image
            // is counted, not its mip levels.
            bytes = static_cast<int64_t>(GetPixelFormatDesc(format).bitsPerPixel) * width * height / 8;
        }
        total += bytes;
        StatLine("(STAT): \t %4i x %4i %7s %21s RefCount=%3i   (%s)  (%i Kb or %i bytes)\n", height, width,
                 kindName, GetPixelFormatName(format), texture->GetRefCount(), texture->GetName().c_str(),
                 static_cast<int32_t>(bytes / 1024), static_cast<int32_t>(bytes));
    }
    StatLine("(STAT): ---------------------------\n(STAT): All textures size: %i Kb\n\n",
             static_cast<int32_t>(total / 1024));
}

// Running sums over the parts of one mesh. An empty name stands for meshes that belong to no
// group, and Write prints nothing for it.
struct StatMeshGroup
{
    String name;
    int32_t vertices = 0;
    int32_t indices = 0;
    int32_t faces = 0;
    int32_t size = 0;

    void Write() const
    {
        if (!name.IsEmpty())
            StatLine("(STAT): MESH:%s.IMD \t V=%i I=%i F=%4i SizeSum=%6i bytes\n", name.c_str(), vertices,
                     indices, faces, size);
    }
};

// Lists each mesh and adds a sum line after each group of parts. The group is the name up to "_#":
// "ship_#0" and "ship_#1" both belong to "ship". A sum is written when the group name changes, so
// it covers only parts that follow one another in the layer. Meshes without "_#" get no sum line
// but still count in the total.
void TraceMeshes()
{
    StatLine("(STAT): MeshManager:\n");
    int64_t total = 0;
    StatMeshGroup group;
    const Layer* layer = StatLayer(LAYER_RES_MESHES);
    for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link; link = link->next)
    {
        const auto* mesh = dynamic_cast<const MeshResource*>(link->item);
        if (mesh == nullptr)
            continue;
        const String& name = mesh->GetName();
        const int32_t cut = name.Find("_#");
        String groupName;
        if (cut >= 0)
            groupName.Format("%.*s", cut, name.c_str());
        if (!(groupName == group.name))
        {
            group.Write();
            // Starts the next group with its name; the counts begin again at the 0 of their member
            // initialisers.
            group = StatMeshGroup{groupName};
        }
        int32_t vertices = 0;
        int32_t indices = 0;
        int32_t size = 0;
        if (const GeometryBuffer* geometry = mesh->GetGeometry())
        {
            vertices = mesh->GetVertexCount();
            indices = mesh->GetIndexCount();
            const VertexBuffer* vb = geometry->GetVertexBuffer();
            const IndexBuffer* ib = geometry->GetIndexBuffer();
            // Vertex data, index data and 12 bytes for each stored face normal. For example 24
            // vertices of 32 bytes, 36 indices of 2 bytes and 12 normals make 768 + 72 + 144 = 984
            // bytes. A missing buffer adds nothing.
            size = vertices * (vb ? vb->GetStride() : 0) + indices * (ib ? ib->GetIndexSize() : 0) +
                   12 * static_cast<int32_t>(mesh->GetFaceNormals().size());
        }
        StatLine("(STAT): \t Vertex=(cnt=%6i) Index(cnt=%6i) Faces=%4i Size=%6i bytes (%s) \n", vertices,
                 indices, indices / 3, size, name.c_str());
        group.vertices += vertices;
        group.indices += indices;
        group.faces += indices / 3;
        group.size += size;
        total += size;
    }
    // The loop writes a group only when another one begins, so the last group is written here.
    group.Write();
    StatLine("(STAT): ---------------------------\n(STAT): All meshes size: %i Kb\n\n",
             static_cast<int32_t>(total / 1024));
}
} // namespace

void World::TraceStatistics()
{
    TraceTextures();
    TraceMeshes();
}

// Collects the text in memory and writes it with one call at the end. Without a file system, or
// when the file cannot be opened, it returns without doing anything.
void World::WriteReport()
{
    VFS* vfs = Root::Find<VFS>();
    std::unique_ptr<VFSFile> file = vfs ? vfs->OpenWrite("report.txt") : nullptr;
    if (!file)
        return;
    String text("World report file:\n\n<Registered layers>\nLayer:                Items:\n");
    const LayerManager* layers = Root::Find<LayerManager>();
    // Ids for which the manager has no layer are left out; without a manager the table stays empty
    // under its heading.
    for (int32_t id = 0; layers && id < kNamedLayerCount; ++id)
        if (const Layer* layer = layers->GetLayer(id))
            text.AppendFormat("%-22s %i\n", GetLayerName(id), layer->GetCount());
    text.Append("\n<SoundManager>\n");
    const SoundManager* sound = Root::Find<SoundManager>();
    if (sound)
        text.AppendFormat("Loaded sounds: %i\n", sound->GetInstanceCount());
    else
        text.Append("Loaded sounds: <not loaded>\n");
    // The music manager is reached through the sound manager, so without sound both entries read
    // "<not loaded>".
    if (MusicManager* music = sound ? sound->GetMusicManager() : nullptr)
        text.AppendFormat("Loaded musics: %i\n", music->GetStreamCount());
    else
        text.Append("Loaded musics: <not loaded>\n");
    file->Write(text.c_str(), text.GetLength(), nullptr);
    file->Close();
}
