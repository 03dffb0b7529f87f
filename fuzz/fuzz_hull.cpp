// Feeds arbitrary bytes to the saved forms of hulls the way saved games are read
// back (a class id, then the record): space objects, floating module holders,
// portals and rockets, whose seeker and detonator records follow theirs; and
// blasts. A hull that loads is ticked a few times with the collision pass beside
// a second hull (a rocket steps its parts, which may blast or split it), then
// saved and loaded again, which must succeed. A blast that loads goes at its
// first update without blasting.

#include "core/ClassID.h"
#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/Explosion.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketSeeker.h"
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
    // The rockets' parts are bound by their ids, as a saved game's are.
    static ObjectLinkResolver resolver;
}

bool IsHull(const SerializableObject& object)
{
    return object.IsKindOf(SpaceCarcass::GetStaticClassID()) ||
           object.IsKindOf(NullCarcass::GetStaticClassID()) ||
           object.IsKindOf(RocketCarcass::GetStaticClassID());
}

bool IsRocketPart(const SerializableObject& object)
{
    return object.IsKindOf(RocketSeeker::GetStaticClassID()) ||
           object.IsKindOf(RocketDetonator::GetStaticClassID());
}

// Every game object the input made dies, as at a level's end, and the trash deletes them: the
// loaded ones, the hull beside them, a blast's and the rockets a split launched.
void ClearWorld(std::vector<std::unique_ptr<SerializableObject>>& objects)
{
    for (auto& object : objects)
    {
        if (dynamic_cast<GameObject*>(object.get()) != nullptr)
            static_cast<void>(object.release());
    }
    objects.clear();
    std::vector<GameObject*> live;
    const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        if (GameObject* object = GameObject::FromLayerItem(link->item);
            object != nullptr && !object->IsDead())
            live.push_back(object);
    }
    for (GameObject* object : live)
        object->Kill();
    EmptyGameTrash();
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
    std::vector<std::unique_ptr<SerializableObject>> objects;
    objects.push_back(Serializable::CreateAndLoad(in));
    SerializableObject* first = objects.back().get();
    if (first != nullptr && first->IsKindOf(Explosion::GetStaticClassID()))
        Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT)->UpdatePass2(1.0f / 30.0f);
    if (first == nullptr || !IsHull(*first))
    {
        ClearWorld(objects);
        return 0;
    }
    // A rocket's parts follow it.
    for (int part = 0; part < 2 && first->IsKindOf(RocketCarcass::GetStaticClassID()); ++part)
    {
        std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(in);
        if (loaded != nullptr && IsRocketPart(*loaded))
            objects.push_back(std::move(loaded));
    }
    g_ObjectLinkResolver->ResolveAll();
    auto* hull = dynamic_cast<BaseCarcass*>(first);
    auto* neighbour = new SpaceCarcass();
    neighbour->SetMeshName("rock");
    neighbour->SetMass(5.0f);
    neighbour->Init();
    neighbour->SetPosition({0.5f, 0.0f, 0.0f}, true);
    for (int tick = 0; tick < 3 && !hull->IsDead(); ++tick)
    {
        hull->AddImpulse({1.0f, 0.0f, 0.0f}, tick);
        hull->Update(1.0f / 30.0f);
        neighbour->Update(1.0f / 30.0f);
        Root::Find<CollisionManager>()->Update();
    }
    MemoryStream saved(0);
    Serializable::SaveWithClassID(*hull, saved);
    std::unique_ptr<SerializableObject> reloaded = Serializable::CreateAndLoad(saved);
    if (reloaded == nullptr)
        __builtin_trap();
    objects.push_back(std::move(reloaded));
    ClearWorld(objects);
    return 0;
}
