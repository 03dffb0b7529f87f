// Feeds arbitrary bytes to the saved forms of hulls the way saved games are read
// back (a class id, then the record): space objects, floating module holders and
// portals. A hull that loads is ticked a few times with the collision pass
// beside a second hull, then saved and loaded again, which must succeed.

#include "core/ClassID.h"
#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "tools/imd/ImdWriter.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace
{
void SetUpWorld()
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder("hull");
    std::filesystem::create_directories(folder / "DATA" / "OBJECT");
    ImdWriter::Mesh rock;
    rock.materials.push_back({});
    rock.parts.push_back(ImdWriter::SpherePart(1.0f, 4, 6, 0));
    const std::vector<uint8_t> bytes = ImdWriter::Write(rock);
    std::ofstream(folder / "DATA" / "OBJECT" / "rock.imd", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ScratchRoot::Mount();
    LayerManager* layers = g_Root->Set(std::make_unique<LayerManager>());
    // As the game makes them: only the game objects are updated.
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, id == LAYER_GAMEOBJECT);
    g_Root->Set(std::make_unique<ModuleManager>());
    g_Root->Set(std::make_unique<CollisionManager>());
}

bool IsHull(const SerializableObject& object)
{
    return object.IsKindOf(SpaceCarcass::GetStaticClassID()) ||
           object.IsKindOf(NullCarcass::GetStaticClassID());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpWorld(), true);
    static_cast<void>(ready);
    // A hull's record is a few kilobytes; larger inputs only make bigger bodies to step.
    if (size > 1u << 16)
        return 0;
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    std::unique_ptr<SerializableObject> object = Serializable::CreateAndLoad(in);
    if (object == nullptr || !IsHull(*object))
        return 0;
    auto* hull = dynamic_cast<BaseCarcass*>(object.get());
    SpaceCarcass neighbour;
    neighbour.SetMeshName("rock");
    neighbour.SetMass(5.0f);
    neighbour.Init();
    neighbour.SetPosition({0.5f, 0.0f, 0.0f}, true);
    for (int tick = 0; tick < 3; ++tick)
    {
        hull->AddImpulse({1.0f, 0.0f, 0.0f}, tick);
        hull->Update(1.0f / 30.0f);
        neighbour.Update(1.0f / 30.0f);
        Root::Find<CollisionManager>()->Update();
    }
    MemoryStream saved(0);
    Serializable::SaveWithClassID(*hull, saved);
    std::unique_ptr<SerializableObject> reloaded = Serializable::CreateAndLoad(saved);
    if (reloaded == nullptr)
        __builtin_trap();
    return 0;
}
