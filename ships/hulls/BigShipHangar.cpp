/*
 * Moves interceptors between a carrier's slots, its launch queue and the player's hold, and writes
 * the slots to full and minimal records. DockShip picks a slot and SetSlot fills it, telling first
 * the carrier and then the ship; LaunchShip goes the other way and frees the slot only after the
 * carrier has accepted the ship. Lookups of docked ships go through SlotShip, so a dead or foreign
 * object counts as a free slot. When loading, the stored variables must be read before the slots,
 * because "hangar_count" decides how many slots follow.
 */
#include "ships/hulls/BigShipHangar.h"

#include "ai/HangarImplementation.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLElement.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "ships/Inventory.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/FighterCarcasses.h"

#include <algorithm>
#include <utility>

namespace
{
// The hold of the player's mothership; null without one.
Inventory* PlayerHold()
{
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    return player != nullptr ? player->GetInventory() : nullptr;
}
} // namespace

BigShipHangar::BigShipHangar(BigShip& carrier)
    : m_carrier(carrier), m_implementation(std::make_unique<HangarImplementation>(&carrier))
{
    SetVariableName("BigShipHangar");
    AddVariable(m_hangarCount, "hangar_count");
}

// Defined here, where HangarImplementation is a complete type, as the unique_ptr needs for
// deleting it.
BigShipHangar::~BigShipHangar() = default;

bool BigShipHangar::OnLoaded(const XML::XMLElement& element)
{
    // A local, unregistered variable: it only sizes the array and so never enters the saved
    // variables.
    StoredInt maxCount{0};
    maxCount.SetVariableName("max_hangar_count");
    if (!maxCount.LoadFromXML(&element))
        return false;
    if (maxCount.Get() > kMaxSlots || m_hangarCount.Get() > kMaxSlots)
    {
        LogError("BigShipHangar: %d slots of %d, more than a hangar has\n", m_hangarCount.Get(), maxCount.Get());
        return false;
    }
    // A negative maximum leaves the array as it is and still counts as loaded.
    if (maxCount.Get() >= 0)
        ResizeSlots(maxCount.Get());
    return true;
}

int BigShipHangar::UsedSlots() const
{
    // With an array of 8, a "hangar_count" of 5 gives 5 and one of 12 gives 8; a negative count
    // gives 0, so loops over the used slots do not run.
    return std::max(0, std::min(GetSlotCount(), m_hangarCount.Get()));
}

ShipCarcass* BigShipHangar::SlotShip(int index)
{
    // A loaded id is bound to whatever object has it: only an interceptor is a docked ship.
    GameObject* docked = m_slots[static_cast<size_t>(index)].Get();
    return docked != nullptr && docked->IsKindOf(Interceptor::GetStaticClassID()) ? static_cast<ShipCarcass*>(docked)
                                                                                 : nullptr;
}

void BigShipHangar::ResizeSlots(int count)
{
    m_slots = std::vector<GameObjectRef>(static_cast<size_t>(count));
}

int BigShipHangar::FindPilotlessSlot()
{
    for (int i = 0; i < UsedSlots(); ++i)
    {
        const ShipCarcass* docked = SlotShip(i);
        if (docked != nullptr && docked->GetPilot() == nullptr)
            return i;
    }
    return -1;
}

int BigShipHangar::DockShip(ShipCarcass* ship, int silent)
{
    // Refused before a pilotless ship is moved out for it.
    if (ship == nullptr || Contains(ship) || !ship->IsKindOf(Interceptor::GetStaticClassID()))
        return 0;
    for (int i = 0; i < UsedSlots(); ++i)
    {
        if (SlotShip(i) == nullptr)
            return SetSlot(i, ship, silent);
    }
    const int pilotless = FindPilotlessSlot();
    // A null hold stands for both reasons to refuse: no pilotless ship to move out, or no hold to
    // move it into.
    Inventory* hold = pilotless >= 0 ? PlayerHold() : nullptr;
    if (hold == nullptr)
        return 0;
    // The slot lets go of the ship before the hold is asked to take it. On refusal the ship is
    // assigned straight back instead of through SetSlot, which would repeat the docking notices
    // for a ship that never left.
    ShipCarcass* displaced = TakeShip(pilotless);
    if (!hold->AddObject(displaced, 1))
    {
        // A ship the hold cannot take stays where it was.
        m_slots[static_cast<size_t>(pilotless)].Assign(displaced);
        return 0;
    }
    return SetSlot(pilotless, ship, silent);
}

int BigShipHangar::SetSlot(int index, ShipCarcass* ship, int silent)
{
    // The index is checked before SlotShip, which reads the array without a bounds check, and the
    // class check makes the cast to Interceptor below valid.
    if (ship == nullptr || index < 0 || index >= UsedSlots() || SlotShip(index) != nullptr || Contains(ship) ||
        !ship->IsKindOf(Interceptor::GetStaticClassID()))
        return 0;
    // The slot is filled before the notices, so both sides already find the ship docked. The
    // carrier comes first, as OnDocked then makes the ship inactive.
    m_slots[static_cast<size_t>(index)].Assign(ship);
    m_carrier.OnShipDocked(ship, silent);
    static_cast<Interceptor*>(ship)->OnDocked(&m_carrier);
    return 1;
}

int BigShipHangar::LaunchShip(int index)
{
    ShipCarcass* ship = GetShip(index);
    // Ships without pilots stay docked.
    if (ship == nullptr || ship->GetPilot() == nullptr)
        return 0;
    // The launch queue holds the ship from here on.
    if (m_carrier.LaunchShip(ship) == 0)
        return 0;
    // Only the slot's reference is dropped; the ship lives on in the queue. Releasing after the
    // carrier's answer keeps a refused ship docked.
    m_slots[static_cast<size_t>(index)].Release();
    return 1;
}

ShipCarcass* BigShipHangar::TakeShip(int index)
{
    // Checked against the array and not "hangar_count", so a ship left in a slot above a lowered
    // count can still be taken out.
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    ShipCarcass* ship = SlotShip(index);
    m_slots[static_cast<size_t>(index)].Release();
    return ship;
}

ShipCarcass* BigShipHangar::GetShip(int index)
{
    return index >= 0 && index < UsedSlots() ? SlotShip(index) : nullptr;
}

int BigShipHangar::IndexOf(const ShipCarcass* ship)
{
    // Without this test a null ship would match the first free slot, since SlotShip gives null
    // there.
    if (ship == nullptr)
        return -1;
    for (int i = 0; i < GetSlotCount(); ++i)
    {
        if (SlotShip(i) == ship)
            return i;
    }
    return -1;
}

int BigShipHangar::HasFreeSlot()
{
    for (int i = 0; i < UsedSlots(); ++i)
    {
        if (SlotShip(i) == nullptr)
            return 1;
    }
    return 0;
}

int BigShipHangar::HasShipNamed(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    const HashString wanted(name);
    for (int i = 0; i < GetSlotCount(); ++i)
    {
        const ShipCarcass* ship = SlotShip(i);
        if (ship != nullptr && ship->GetName() == wanted)
            return 1;
    }
    return 0;
}

int BigShipHangar::SwapSlots(int a, int b)
{
    // Free slots may be swapped too, and no docking notices are sent, as the ships stay in the
    // same hangar.
    if (a < 0 || b < 0 || a >= GetSlotCount() || b >= GetSlotCount())
        return 0;
    std::swap(m_slots[static_cast<size_t>(a)], m_slots[static_cast<size_t>(b)]);
    return 1;
}

void BigShipHangar::Update(float dt)
{
    m_implementation->Update(dt);
}

void BigShipHangar::KillAllShips()
{
    for (GameObjectRef& slot : m_slots)
        slot.KillAndRelease();
    // Ships in the launch queue have already left their slots, so the loop above does not reach
    // them.
    m_implementation->KillQueuedShips();
}

bool BigShipHangar::ReadSlotCount(StreamIn& in, int64_t minBytes, int& count)
{
    count = std::max(0, m_hangarCount.Get());
    // Tested before the array is made, so a damaged count cannot ask for a huge one; the product
    // is 64-bit and cannot overflow. Ten slots of 8 bytes need 80 bytes, so 79 left is refused.
    if (static_cast<int64_t>(count) * minBytes > in.BytesLeft())
    {
        LogError("BigShipHangar::Load - %d slots do not fit into the record\n", count);
        return false;
    }
    // After a load the array has exactly "hangar_count" slots, whatever size the database element
    // gave it.
    ResizeSlots(count);
    return true;
}

bool BigShipHangar::SaveSlotId(StreamOut& out, int index)
{
    // Slots beyond the array are written free; a dead ship is let go of first.
    if (index >= GetSlotCount() || SlotShip(index) == nullptr)
        return out.WriteUInt32(0);
    return m_slots[static_cast<size_t>(index)].Save(out);
}

bool BigShipHangar::Save(StreamOut& out)
{
    bool written = VarStruct::Save(out);
    // The loop runs to the stored count and not to the array size, because the reader expects that
    // many entries. With a count of 6 and an array of 4, the last two ids are written as 0.
    const int count = m_hangarCount.Get();
    for (int i = 0; i < count; ++i)
    {
        // The write stands before "&& written", so an earlier failure does not skip it and the
        // layout stays whole.
        written = SaveSlotId(out, i) && written;
    }
    return m_implementation->SaveState(out) && written;
}

bool BigShipHangar::Load(StreamIn& in)
{
    int count = 0;
    if (!VarStruct::Load(in) || !ReadSlotCount(in, 4, count))
        return false;
    for (GameObjectRef& slot : m_slots)
    {
        if (!slot.Load(in))
            return false;
    }
    return m_implementation->LoadState(in);
}

bool BigShipHangar::MinimalSave(StreamOut& out)
{
    bool written = VarStruct::Save(out);
    const int count = m_hangarCount.Get();
    for (int i = 0; i < count; ++i)
    {
        ShipCarcass* ship = i < GetSlotCount() ? SlotShip(i) : nullptr;
        // A pilotless ship is written out in full because loading creates it anew; a piloted ship
        // goes by id only, like a free slot.
        if (ship != nullptr && ship->GetPilot() == nullptr)
        {
            written = out.WriteInt32(1) && written;
            written = out.WriteString(String(ship->GetName().c_str())) && written;
            written = ship->MinimalSaveState(out) && written;
        }
        else
        {
            written = out.WriteInt32(0) && written;
            written = SaveSlotId(out, i) && written;
        }
    }
    return written;
}

bool BigShipHangar::MinimalLoad(StreamIn& in)
{
    int count = 0;
    // Every slot has its flag and at least a count or an id after it.
    if (!VarStruct::Load(in) || !ReadSlotCount(in, 8, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        int32_t flag = 0;
        if (!in.ReadInt32(flag))
            return false;
        if (flag == 0)
        {
            if (!m_slots[static_cast<size_t>(i)].Load(in))
                return false;
            continue;
        }
        String name;
        if (!in.ReadString(name))
            return false;
        ModuleManager* modules = Root::Find<ModuleManager>();
        BaseCarcass* made = modules != nullptr ? modules->CreateCarcass(name.c_str()) : nullptr;
        if (made == nullptr)
        {
            LogError("BigShipHangar::MinimalLoad - cannot create the ship '%s'\n", name.c_str());
            return false;
        }
        // The class is checked before the ship reads its record, and SetSlot comes last, so
        // OnDocked sets this carrier over the link just read.
        if (!made->IsKindOf(Interceptor::GetStaticClassID()) || !made->MinimalLoadState(in) ||
            SetSlot(i, static_cast<ShipCarcass*>(made), 0) == 0)
        {
            made->Kill();
            return false;
        }
    }
    return true;
}
