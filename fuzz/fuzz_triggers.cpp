// Feeds arbitrary bytes to the records of the world triggers: the input is a run of records,
// each a class id (one of the trigger kinds, 59 to 80) and that kind's record, over a small
// world (two teams, a flight of two piloted ships, a lone carcass). The records are loaded
// until the first that fails, their references bound, and each trigger that loaded is polled
// four times, saved and loaded into a fresh trigger, which must save the same bytes again.
// Everything loaded then goes.

#include "core/ClassFactory.h"
#include "core/MemoryStream.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "fuzz/ShipWorld.h"
#include "fuzz/StreamContents.h"
#include "game/GameSession.h"
#include "game/ObjectLinkResolver.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"
#include "triggers/Trigger.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kFirstKind = 59;
constexpr int32_t kLastKind = 80;

ShipCarcass* WorldShip(ModuleManager& modules, const Vector3& position, const char* pilot)
{
    auto* ship = static_cast<ShipCarcass*>(modules.CreateCarcass("testship"));
    ship->AssignUID();
    ship->SetPosition(position, true);
    if (pilot != nullptr)
    {
        auto* seated = new GamePilot(pilot);
        seated->AssignUID();
        ship->SetPilot(seated);
    }
    return ship;
}

GameTeam* WorldTeam(const char* name)
{
    auto* team = new GameTeam();
    team->AssignUID();
    team->SetName(name);
    return team;
}

// The world the records refer to; it lives as long as the process.
void SetUpTriggerWorld()
{
    ModuleManager* modules = SetUpShipWorld("triggers");
    Root::Find<LayerManager>()->CreateLayer(LAYER_TRIGGERS, nullptr, nullptr, false, false, false);
    ShipFlight* flight = WorldTeam("Blue")->GetOrCreateGroup(HashString("blue"))->GetOrCreateFlight(HashString("F"));
    flight->AddShip(WorldShip(*modules, Vector3(0.0f, 0.0f, 0.0f), "lead"));
    flight->AddShip(WorldShip(*modules, Vector3(40.0f, 0.0f, 0.0f), "wing"));
    WorldTeam("Red")->GetOrCreateGroup(HashString("red"))->GetOrCreateFlight(HashString("R"))->AddShip(
        WorldShip(*modules, Vector3(0.0f, 300.0f, 0.0f), "raider"));
    WorldShip(*modules, Vector3(100.0f, 0.0f, 0.0f), nullptr);
}

// A trigger kind's record from the stream; null when the class is no trigger kind or the record
// does not load.
Trigger* LoadTrigger(MemoryStream& in)
{
    int32_t id = 0;
    if (!in.ReadInt32(id) || id < kFirstKind || id > kLastKind)
        return nullptr;
    std::unique_ptr<SerializableObject> object = ClassFactory::Instance().CreateInstance(ClassID(id));
    if (object == nullptr || !object->IsKindOf(Trigger::GetStaticClassID()) || !object->LoadState(in))
        return nullptr;
    return static_cast<Trigger*>(object.release());
}

std::vector<uint8_t> Bytes(Trigger& trigger)
{
    MemoryStream out(0);
    if (!Serializable::SaveWithClassID(trigger, out))
        __builtin_trap();
    return StreamContents(out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpTriggerWorld(), true);
    static_cast<void>(ready);
    if (size > 1u << 16)
        return 0;
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    std::vector<Trigger*> loaded;
    {
        ObjectLinkResolver resolver;
        resolver.SetSearchLayer(LAYER_GAMEOBJECT_SEARCH);
        while (in.BytesLeft() > 0)
        {
            Trigger* trigger = LoadTrigger(in);
            if (trigger == nullptr)
                break;
            loaded.push_back(trigger);
        }
        resolver.ResolveAll();
    }
    for (int poll = 0; poll < 4; ++poll)
    {
        for (Trigger* trigger : loaded)
            trigger->UpdateTriggerState(3.0f);
    }
    for (Trigger* trigger : loaded)
    {
        const std::vector<uint8_t> bytes = Bytes(*trigger);
        MemoryStream again(0);
        again.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        ObjectLinkResolver resolver;
        resolver.SetSearchLayer(LAYER_GAMEOBJECT_SEARCH);
        Trigger* copy = LoadTrigger(again);
        // What the game wrote must load again, and say the same.
        if (copy == nullptr)
            __builtin_trap();
        resolver.ResolveAll();
        if (Bytes(*copy) != bytes)
            __builtin_trap();
        copy->Kill();
        trigger->Kill();
    }
    EmptyGameTrash();
    return 0;
}
