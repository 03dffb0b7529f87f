// Feeds arbitrary bytes to a pilot's full and minimal records (the first byte
// chooses which), with its perks, special actions of the tests' own classes and
// their running effects; the minimal record makes its ship by name from a small
// carcass and module database. A pilot whose record loads is updated, saved and
// loaded again into a fresh pilot, which must succeed; everything then goes. The
// ship fuzz target's world serves.

#include "core/MemoryStream.h"
#include "fuzz/ShipWorld.h"
#include "game/GameSession.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialsManager.h"
#include "tests/pilots/SpecialTestClasses.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{
void SetUpPilotWorld()
{
    SetUpShipWorld("pilot");
    std::ofstream(ScratchRoot::g_folder / "perks.xml") << "<Perks/>";
    g_Root->Set(std::make_unique<PilotManager>())->LoadPerkXML("perks.xml");
    g_Root->Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
}

bool LoadPilot(GamePilot& pilot, StreamIn& in, bool minimal)
{
    return minimal ? pilot.MinimalLoadState(in) : pilot.LoadState(in);
}

void KillWithShip(GamePilot* pilot)
{
    if (ShipCarcass* ship = pilot->GetShip())
        ship->Kill();
    pilot->Kill();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpPilotWorld(), true);
    static_cast<void>(ready);
    if (size < 1 || size > 1u << 16)
        return 0;
    const bool minimal = (data[0] & 1) != 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    auto* pilot = new GamePilot;
    if (LoadPilot(*pilot, in, minimal))
    {
        pilot->Update(1.0f / 30.0f);
        MemoryStream saved(0);
        if (!(minimal ? pilot->MinimalSaveState(saved) : pilot->SaveState(saved)))
            __builtin_trap();
        auto* copy = new GamePilot;
        if (!LoadPilot(*copy, saved, minimal))
            __builtin_trap();
        KillWithShip(copy);
    }
    KillWithShip(pilot);
    EmptyGameTrash();
    return 0;
}
