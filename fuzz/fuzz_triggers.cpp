// Feeds arbitrary bytes to the records of the script dispatcher and the world triggers: the
// input is a 32-bit length, that many bytes of a dispatcher record (the script state, then the
// script triggers) and a run of world trigger records, each a class id (one of the trigger
// kinds, 59 to 80) and that kind's record, over a small world (two teams, a flight of two
// piloted ships, a lone carcass). The dispatcher record is loaded into the reset dispatcher, the
// world records until the first that fails, their references bound; then the triggers are
// polled four times, so raised events reach the script triggers. The dispatcher is saved and
// loaded again, which must work and give the same script triggers; each world trigger that
// loaded is saved and loaded into a fresh trigger, which must save the same bytes again.
// Everything loaded then goes, once all were checked.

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
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"
#include "script/Script_LoadSave.h"
#include "ships/hulls/ShipCarcass.h"
#include "triggers/Trigger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kFirstKind = 59;
constexpr int32_t kLastKind = 80;
// Low limits, so that a script trigger calling a function that loops ends quickly.
constexpr int kFuzzInstructionBudget = 100'000;
constexpr size_t kFuzzMemoryLimit = size_t{8} << 20;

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
    g_Root->Set(std::make_unique<ScriptDispatcher>())->Register();
    lua_State* L = GetLuaState();
    Lua4::SetInstructionBudget(L, kFuzzInstructionBudget);
    Lua4::SetMemoryLimit(L, kFuzzMemoryLimit);
}

// The dispatcher's record and the bytes of its script triggers (what follows the script state,
// whose tables may come out in another order).
std::vector<uint8_t> SavedDispatcher(ScriptDispatcher& dispatcher, std::vector<uint8_t>& triggers)
{
    MemoryStream state(0);
    Script_LoadSave(GetLuaState()).SaveState(state);
    MemoryStream out(0);
    dispatcher.Save(out);
    std::vector<uint8_t> bytes = StreamContents(out);
    triggers.assign(bytes.begin() + std::min<size_t>(bytes.size(), static_cast<size_t>(state.Size())), bytes.end());
    return bytes;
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
    ScriptDispatcher& dispatcher = *Root::Find<ScriptDispatcher>();
    // What the script triggers of the seeds call; an input's script state may have replaced it.
    lua_State* L = GetLuaState();
    Lua4::DoString(L, "function Always() return 1 end function Count() COUNT = (COUNT or 0) + 1 end");
    lua_settop(L, 0);
    uint32_t dispatcherSize = 0;
    if (size >= 4)
        std::memcpy(&dispatcherSize, data, 4);
    const size_t skipped = std::min<size_t>(size, 4);
    dispatcherSize = static_cast<uint32_t>(std::min<size_t>(dispatcherSize, size - skipped));
    {
        MemoryStream record(0);
        record.Write(data + skipped, dispatcherSize);
        dispatcher.Load(record);
    }
    MemoryStream in(0);
    in.Write(data + skipped + dispatcherSize, static_cast<unsigned>(size - skipped - dispatcherSize));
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
    {
        std::vector<uint8_t> triggers;
        const std::vector<uint8_t> bytes = SavedDispatcher(dispatcher, triggers);
        dispatcher.Reset();
        MemoryStream again(0);
        again.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        // What the game wrote must load again, and hold the same script triggers.
        if (!dispatcher.Load(again))
            __builtin_trap();
        std::vector<uint8_t> reloaded;
        SavedDispatcher(dispatcher, reloaded);
        if (reloaded != triggers)
            __builtin_trap();
        dispatcher.Reset();
    }
    // The copies live until every trigger was checked: a later trigger's link to an earlier one
    // must still find it.
    std::vector<Trigger*> copies;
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
        copies.push_back(copy);
        if (Bytes(*copy) != bytes)
            __builtin_trap();
    }
    for (Trigger* trigger : loaded)
        trigger->Kill();
    for (Trigger* copy : copies)
        copy->Kill();
    EmptyGameTrash();
    return 0;
}
