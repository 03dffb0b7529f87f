// Feeds arbitrary bytes to the three record forms of a hold and to the rescue
// pod's records; the first byte chooses: 0 the hold with its objects embedded,
// 1 the hold by ids (bound to whatever objects the input made), 2 the hold by
// names, 3 the pod's full record, and the pod's minimal record otherwise. A record
// that loads is worked on (the filters, a take-out, an add by name), saved and
// loaded again into a fresh hold or pod, which must succeed; every object then goes.

#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ShipWorld.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "ships/Inventory.h"
#include "ships/RescuePodModule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
enum Form : uint8_t
{
    kEmbedded = 0,
    kById = 1,
    kByNames = 2,
    kPodFull = 3,
};

bool Load(Inventory& hold, StreamIn& in, uint8_t form)
{
    return form == kByNames ? hold.LoadNames(in) : hold.Load(in, form == kEmbedded);
}

bool Save(Inventory& hold, StreamOut& out, uint8_t form)
{
    return form == kByNames ? hold.SaveNames(out) : hold.Save(out, form == kEmbedded);
}

// Every game object the input made dies, as at a level's end, and the trash deletes them.
void ClearWorld()
{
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

void WorkOn(Inventory& hold)
{
    for (int32_t filter = 0; filter <= 5; ++filter)
    {
        hold.SetFilter(filter);
        int32_t visited = 0;
        for (auto it = hold.FilteredBegin(); it.GetIndex() >= 0; ++it)
            ++visited;
        if (visited != hold.GetFilteredCount())
            __builtin_trap();
    }
    if (AbstractModule* taken = hold.TakeAt(0, 1))
        hold.AddObject(taken, 1);
    hold.AddModuleWithName("RadarModule", 2);
    hold.ConsumeRocketsWithName("SimpleRocket", 3);
}

void RunHold(StreamIn& in, uint8_t form)
{
    auto hold = std::make_unique<Inventory>();
    if (Load(*hold, in, form))
    {
        g_ObjectLinkResolver->ResolveAll();
        WorkOn(*hold);
        MemoryStream saved(0);
        if (!Save(*hold, saved, form))
            __builtin_trap();
        auto copy = std::make_unique<Inventory>();
        if (!Load(*copy, saved, form))
            __builtin_trap();
        g_ObjectLinkResolver->ResolveAll();
    }
}

void RunPod(ModuleManager& modules, StreamIn& in, bool full)
{
    auto* pod = static_cast<RescuePodModule*>(modules.CreateModule("rescuePod"));
    if (pod == nullptr)
        __builtin_trap();
    if (full ? pod->LoadState(in) : pod->MinimalLoadState(in))
    {
        g_ObjectLinkResolver->ResolveAll();
        pod->GetPilot();
        MemoryStream saved(0);
        if (!(full ? pod->SaveState(saved) : pod->MinimalSaveState(saved)))
            __builtin_trap();
        auto* copy = static_cast<RescuePodModule*>(modules.CreateModule("rescuePod"));
        if (copy == nullptr || !(full ? copy->LoadState(saved) : copy->MinimalLoadState(saved)))
            __builtin_trap();
        g_ObjectLinkResolver->ResolveAll();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModuleManager* modules = SetUpShipWorld("inventory");
    // Ids read from a record are bound once its load is done, as a saved game's are.
    static ObjectLinkResolver resolver;
    // A hold's record is a few kilobytes; larger inputs only make longer lists to read.
    if (size < 1 || size > 1u << 16)
        return 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    if (data[0] <= kByNames)
        RunHold(in, data[0]);
    else
        RunPod(*modules, in, data[0] == kPodFull);
    ClearWorld();
    return 0;
}
