#pragma once
// A program folder with a few meshes and the game's real root (layers, module and
// collision managers), the game layers made as the game makes them, and helpers
// to make hulls, tick them and read the log.

#include "core/Log.h"
#include "core/LogCapture.h"
#include "core/MemoryStream.h"
#include "core/Rand.h"
#include "core/StreamBytes.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/ObjectLinkResolver.h"
#include "game/Root.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "tools/imd/ImdWriter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A sphere mesh of the radius whose bounds are one sub-sphere of that radius.
inline ImdWriter::Mesh BallMesh(float radius)
{
    ImdWriter::Mesh mesh;
    mesh.materials.push_back({});
    mesh.parts.push_back(ImdWriter::SpherePart(radius, 6, 8, 0));
    mesh.hasBounds = true;
    mesh.bounds = {{0.0f, 0.0f, 0.0f}, radius};
    mesh.subSpheres = {{{0.0f, 0.0f, 0.0f}, radius}};
    return mesh;
}

// A value in [low, high] from the game's random sequence.
inline float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Rand()) / 32767.0f;
}

// A point in the cube of the half size about the origin.
inline Vector3 RandomPoint(float half)
{
    const float x = Uniform(-half, half);
    const float y = Uniform(-half, half);
    return {x, y, Uniform(-half, half)};
}

class HullFixture : public MountedFolderTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMesh("rock", BallMesh(1.0f));
        WriteMesh("huge", BallMesh(2000.0f));
        MountedFolderTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        LogOpen("LOGfile.txt");
        CreateRoot();
        // Mesh parts take their buffers from the device, so the engine runs offscreen.
        Engine3D* engine = Root::Find<Engine3D>();
        engine->SetInstance(this);
        engine->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(engine->Init(), 0);
        // As the game makes them: the game objects are updated on game time, the hulls' own
        // layer is only walked.
        LayerManager* layers = Root::Find<LayerManager>();
        for (const int32_t id :
             {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
            layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, id == LAYER_GAMEOBJECT);
        m_collision = Root::Find<CollisionManager>();
        m_modules = Root::Find<ModuleManager>();
        SeedRand(7);
    }
    void TearDown() override
    {
        if (g_Root != nullptr)
            Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
        LogClose();
    }

    void WriteMesh(const std::string& name, const ImdWriter::Mesh& mesh)
    {
        const std::vector<uint8_t> bytes = ImdWriter::Write(mesh);
        std::ofstream out(m_folder.Path() / "DATA" / "OBJECT" / (name + ".imd"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A space object of the mesh with 100 hit points and the mass, placed at the position.
    template <class Hull = SpaceCarcass>
    Hull* Make(const Vector3& position, float mass = 10.0f, const char* mesh = "rock")
    {
        auto* hull = new Hull();
        hull->SetName("rock");
        hull->SetMeshName(mesh);
        hull->SetMaxHitPoints(100.0f);
        hull->SetMass(mass);
        EXPECT_TRUE(hull->Init());
        hull->SetPosition(position, true);
        return hull;
    }

    // count hulls scattered over the cube of the half size: rocks, every boulderEvery-th a boulder
    // and every planetoidEvery-th a planetoid; every eleventh not collidable, every thirteenth
    // inactive.
    std::vector<SpaceCarcass*> ScatterField(int count, float half, int planetoidEvery, int boulderEvery)
    {
        WriteMesh("boulder", BallMesh(12.0f));
        WriteMesh("planetoid", BallMesh(300.0f));
        std::vector<SpaceCarcass*> hulls;
        for (int i = 0; i < count; ++i)
        {
            const char* mesh = i % planetoidEvery == 0 ? "planetoid" : i % boulderEvery == 0 ? "boulder" : "rock";
            hulls.push_back(Make(RandomPoint(half), 10.0f, mesh));
            hulls.back()->SetCollidable(i % 11 != 0);
            if (i % 13 == 0)
                hulls.back()->SetActive(false, false);
        }
        return hulls;
    }

    // One game tick: every live hull's update, then the collision pass.
    void Tick(float dt)
    {
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            auto* hull = dynamic_cast<BaseCarcass*>(link->item);
            if (hull != nullptr && !hull->IsDead())
                hull->Update(dt);
        }
        m_collision->Update();
    }

    // Every entry written so far (closes the log).
    std::string LoggedText()
    {
        LogClose();
        return LogEntries(m_folder);
    }

    // The full record of a hull, and the minimal one.
    static std::vector<unsigned char> FullRecord(BaseCarcass& hull)
    {
        MemoryStream stream(0);
        EXPECT_TRUE(hull.SaveState(stream));
        return Drain(stream);
    }
    static std::vector<unsigned char> MinimalRecord(BaseCarcass& hull)
    {
        MemoryStream stream(0);
        EXPECT_TRUE(hull.MinimalSaveState(stream));
        return Drain(stream);
    }

    // The record loaded into the object and its links to other objects resolved, as a saved level
    // loads (the minimal record when told); false when the record does not load.
    static bool LoadLinked(GameObject& object, const std::vector<unsigned char>& bytes, bool minimal = false)
    {
        std::unique_ptr<ObjectLinkResolver> resolver;
        if (g_ObjectLinkResolver == nullptr)
            resolver = std::make_unique<ObjectLinkResolver>();
        MemoryStream in = StreamOf(bytes);
        if (!(minimal ? object.MinimalLoadState(in) : object.LoadState(in)))
            return false;
        g_ObjectLinkResolver->ResolveAll();
        return true;
    }

    // Each live game object of the class, in the game-object layer's order.
    template <class Object> static void ForEachLive(const std::function<void(Object&)>& visit)
    {
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        std::vector<Object*> found;
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            auto* object = dynamic_cast<Object*>(GameObject::FromLayerItem(link->item));
            if (object != nullptr && !object->IsDead())
                found.push_back(object);
        }
        for (Object* object : found)
        {
            if (!object->IsDead())
                visit(*object);
        }
    }
    template <class Object> static int CountLive()
    {
        int count = 0;
        ForEachLive<Object>([&count](Object&) { ++count; });
        return count;
    }

    CollisionManager* m_collision = nullptr;
    ModuleManager* m_modules = nullptr;
};
