// The world the effect fuzz targets run in, made once per process: a scratch program folder with a
// small demo mesh, the program's root with an offscreen engine, and a scene whose camera looks
// along +z from the origin.
#pragma once

#include "core/Log.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "engine/RootScene.h"
#include "fuzz/ScratchRoot.h"
#include "game/Root.h"
#include "tools/imd/ImdWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace EffectsWorld
{
struct World
{
    std::unique_ptr<RootScene> scene;
    std::unique_ptr<MeshObject> mesh;
};

inline World* g_world = nullptr;

inline void Stop()
{
    g_world->mesh.reset();
    g_world->scene.reset();
    Root::Find<Engine3D>()->Release(true);
    DeleteRoot();
    delete g_world;
    ScratchRoot::g_vfs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(ScratchRoot::g_folder, ignored);
}

// Writes a file of the scratch folder, making its folders.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    const std::filesystem::path file = ScratchRoot::g_folder / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline World& Get(const char* target)
{
    if (g_world != nullptr)
        return *g_world;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ScratchRoot::MakeFolder(target);
    // A box with a sphere-like second part, enough for every part loop of the effects.
    ImdWriter::Mesh box;
    box.materials.push_back({});
    box.parts.push_back(ImdWriter::Box(1.0f, 1.0f, 1.0f, 0));
    box.parts.push_back(ImdWriter::Box(0.5f, 0.5f, 2.0f, 0));
    const std::vector<uint8_t> bytes = ImdWriter::Write(box);
    WriteFile("DATA/OBJECT/fuzzbox.imd", bytes.data(), bytes.size());

    ScratchRoot::g_vfs = std::make_unique<VFS>(ScratchRoot::g_folder.c_str());
    ScratchRoot::g_vfs->Init(nullptr);
    ScratchRoot::g_vfs->Mount("DATA", "DAT");
    CreateRoot();
    g_Root->SetVFS(ScratchRoot::g_vfs.get());
    Engine3D* engine = Root::Find<Engine3D>();
    static int instance = 0;
    engine->SetInstance(&instance);
    engine->SetDisplayParams(160, 120, 32);
    if (engine->Init() != 0)
        std::abort();
    engine->SetProjection(60.0f, 0.1f, 1000.0f);
    g_world = new World;
    g_world->scene = std::make_unique<RootScene>();
    g_world->mesh = std::make_unique<MeshObject>("fuzzbox");
    g_world->mesh->SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    std::atexit(Stop);
    return *g_world;
}
} // namespace EffectsWorld
