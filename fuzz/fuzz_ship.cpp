// Feeds arbitrary bytes to the ship's full and minimal records (the first byte
// chooses which, and the hull: the tests' own class, an interceptor, a corvette,
// a big ship or a station), made from a small carcass and module database: the
// arrays, attachment records, effect lists, restorers and the modules fitted by
// name; a big hull's hold (by id or by names) and a big ship's hangar (slot ids,
// or pilotless interceptors made by name). A ship whose record loads is ticked, saved and
// loaded again into a fresh ship, which must succeed; every ship then goes. The
// database also holds one system module of each class by its class name.

#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ShipWorld.h"
#include "game/GameSession.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{
bool Load(ShipCarcass& ship, StreamIn& in, bool minimal)
{
    return minimal ? ship.MinimalLoadState(in) : ship.LoadState(in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModuleManager* modules = SetUpShipWorld("ship");
    // A ship's record is a few kilobytes; larger inputs only make longer lists to read.
    if (size < 1 || size > 1u << 16)
        return 0;
    const bool minimal = (data[0] & 1) != 0;
    // The next three bits choose the hull class.
    constexpr const char* kHulls[] = {"testship", "fighter", "corvette", "testship",
                                      "mothership", "station", "testship", "testship"};
    const char* hull = kHulls[(data[0] >> 1) & 7];
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    auto* ship = static_cast<ShipCarcass*>(modules->CreateCarcass(hull));
    if (ship != nullptr && Load(*ship, in, minimal))
    {
        ship->PostLoad();
        ship->SetEnginePower(0.5f);
        ship->TakeDamage(30.0f, 1, nullptr, nullptr, nullptr);
        ship->Update(1.0f / 30.0f);
        // A ship the damage destroyed has gone to the trash, its hold with it: nothing saves it.
        if (!ship->IsDead())
        {
            MemoryStream saved(0);
            if (!(minimal ? ship->MinimalSaveState(saved) : ship->SaveState(saved)))
                __builtin_trap();
            auto* copy = static_cast<ShipCarcass*>(modules->CreateCarcass(hull));
            if (copy == nullptr || !Load(*copy, saved, minimal))
                __builtin_trap();
            copy->Kill();
        }
    }
    if (ship != nullptr)
        ship->Kill();
    EmptyGameTrash();
    return 0;
}
