/*
 * Stores ship hulls and modules as a sorted list of entries, each holding one live object that
 * stands for a count of pieces. Modules of one name share an entry, hulls get one each, and rocket
 * launchers are counted in rockets, not launchers. Objects put in belong to the inventory, which
 * keeps them or kills them once they are merged into a count; taking out hands over the stored
 * object or a new one of the same name. Changes to the entries reset the cached filtered count to
 * -1. Saves hold either the objects or references to them, or just names from which the objects
 * are made again.
 */
#include "ships/Inventory.h"

#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/ModuleArray.h"
#include "ships/ModuleManager.h"
#include "ships/RescuePodModule.h"
#include "ships/SystemModule.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/GunModule.h"
#include "ships/weapons/RocketModule.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
// The kind of an entry in the name form.
constexpr int32_t kNamedPlain = 0;
constexpr int32_t kNamedPod = 1;

// The smallest records of an entry: the count's stored-int record (flag, value, default) and
// the object field (embed flag or id); in the name form the count, the name's length and the kind.
constexpr int64_t kStoredIntBytes = 12;
// That is 12 + 4 = 16 bytes here and 12 + 4 + 4 = 20 in the name form; LoadItems passes the figure
// along when it reads the count.
constexpr int64_t kMinItemBytes = kStoredIntBytes + 4;
constexpr int64_t kMinNamedItemBytes = kStoredIntBytes + 4 + 4;

// Counts come from scripts and saves: sums and products saturate instead of overflowing.
int32_t Saturated(int64_t value)
{
    // Callers must do their sum or product in 64 bits, or it has overflowed before it gets here.
    // For example, 2147483647 + 1 stays at 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool IsCarcass(const AbstractModule* object)
{
    return object != nullptr && object->IsKindOf(BaseCarcass::GetStaticClassID());
}

// An object's name as text; a loaded object may have none.
const char* NameOf(const GameObject& object)
{
    const char* name = object.GetName().c_str();
    return name != nullptr ? name : "";
}

ModuleManager* Modules()
{
    return Root::Find<ModuleManager>();
}

// Whether the new entry of the object o goes right after the stored object e.
bool SortsBefore(const AbstractModule& e, const AbstractModule& o)
{
    // Two system modules are ordered by attach type, so one for ALL_SHIPS (0) stands before one
    // for ONLY_FIGHTER (2) whatever their classes. Other pairs are ordered by class id.
    const SystemModule* eSystem = RTTI_cast<SystemModule>(&e);
    const SystemModule* oSystem = RTTI_cast<SystemModule>(&o);
    if (eSystem != nullptr && oSystem != nullptr)
        return eSystem->GetAttachType() <= oSystem->GetAttachType();
    // Not smaller but not greater: a newer entry goes after the older ones of its class too.
    return e.GetClassID().GetID() <= o.GetClassID().GetID();
}
} // namespace

InventoryItem::InventoryItem(Inventory* owner) : m_owner(owner)
{
    AddVariable(m_count, "");
}

InventoryItem::~InventoryItem()
{
    // GetObject lets go of a dead object and of a loaded id that named no module first.
    GetObject();
    // An entry kills the object it still holds when it is deleted. Code that hands the object to
    // someone else must therefore release it first, as RemoveObject does.
    m_object.KillAndRelease();
}

void InventoryItem::SetObject(AbstractModule* object)
{
    m_object.Assign(object);
}

AbstractModule* InventoryItem::GetObject()
{
    GameObject* object = m_object.Get();
    AbstractModule* module = RTTI_cast<AbstractModule>(object);
    // A reference to something that is no AbstractModule is dropped here, so this getter can
    // change the entry, and HasObject may answer differently afterwards.
    if (object != nullptr && module == nullptr)
        m_object.Release();
    return module;
}

bool InventoryItem::PassesFilter(int32_t filter)
{
    // An entry without an object passes no filter, not even kFilterAll.
    const AbstractModule* object = GetObject();
    if (object == nullptr)
        return false;
    const bool carcass = object->IsKindOf(BaseCarcass::GetStaticClassID());
    const bool gun = object->IsKindOf(GunModule::GetStaticClassID());
    const bool launcher = object->IsKindOf(RocketModule::GetStaticClassID());
    const bool system = object->IsKindOf(SystemModule::GetStaticClassID());
    switch (filter)
    {
    case Inventory::kFilterAll:
        return true;
    case Inventory::kFilterCarcasses:
        return carcass;
    case Inventory::kFilterGuns:
        return gun;
    case Inventory::kFilterRocketLaunchers:
        return launcher;
    case Inventory::kFilterSystemModules:
        return system;
    case Inventory::kFilterOther:
        return !carcass && !gun && !launcher && !system;
    default:
        return false;
    }
}

bool InventoryItem::AddCount(int32_t n)
{
    const AbstractModule* object = GetObject();
    // A hull entry stands for that one hull, so its count is never raised.
    if (n == 0 || object == nullptr || IsCarcass(object))
        return false;
    m_count.Set(Saturated(int64_t{m_count.Get()} + n));
    return true;
}

AbstractModule* InventoryItem::RemoveObject(int32_t n)
{
    AbstractModule* object = GetObject();
    const int32_t count = m_count.Get();
    // A negative take would raise the count for nothing.
    if (object == nullptr || count <= 0 || n <= 0)
        return nullptr;
    // A hull is handed over whole whatever n is. Releasing without killing passes it to the caller
    // and leaves the entry empty, for DeleteIfEmpty to remove.
    if (IsCarcass(object))
    {
        m_object.Release();
        m_count.Set(0);
        return object;
    }
    int64_t taken = n;
    RocketModule* launcher = RTTI_cast<RocketModule>(object);
    // A launcher described without rockets still stands for one piece, never for none.
    if (launcher != nullptr)
        taken *= std::max(launcher->GetMaxRocketCount(), 1);
    if (taken >= count)
    {
        if (launcher != nullptr)
            launcher->SetRocketCount(count);
        m_object.Release();
        m_count.Set(0);
        return object;
    }
    ModuleManager* modules = Modules();
    // On a partial take the stored object stays to stand for the rest, and the caller gets a new
    // one of the same name.
    BaseModule* made = modules != nullptr ? modules->CreateModule(NameOf(*object)) : nullptr;
    if (made == nullptr)
    {
        LogError("InventoryItem::RemoveObject(): resultModule is NULL!!! - name='%s' count=%d\n",
                 NameOf(*object), count);
        // The count has not been touched yet, so a failed creation loses nothing from the entry.
        return nullptr;
    }
    // The difference lies between 1 and count - 1, because taken is positive and smaller than
    // count here, so the cast cannot lose anything.
    m_count.Set(static_cast<int32_t>(count - taken));
    return made;
}

int32_t InventoryItem::ConsumeRockets(int32_t n)
{
    AbstractModule* object = GetObject();
    if (n <= 0 || RTTI_cast<RocketModule>(object) == nullptr)
        return 0;
    // Takes no more than there is: with 5 rockets stored and n = 8 the result is 5. The outer
    // limit keeps a negative count from giving a negative result.
    const int32_t taken = std::max(0, std::min(m_count.Get(), n));
    m_count.Set(m_count.Get() - taken);
    // The launcher goes with its last rocket. The entry itself stays in the list until the
    // inventory calls DeleteIfEmpty.
    if (m_count.Get() <= 0)
        m_object.KillAndRelease();
    return taken;
}

bool InventoryItem::Save(StreamOut& out, bool embed)
{
    // Resolved before anything is written, even when only the reference is saved, because
    // GetObject may drop that reference.
    AbstractModule* object = GetObject();
    if (!VarStruct::Save(out))
        return false;
    if (!embed)
        return m_object.Save(out);
    // The embedded form starts with 0 for no object or 1 followed by the object with its class id;
    // Load reads the same flag.
    if (object == nullptr)
        return out.WriteInt32(0);
    return out.WriteInt32(1) && Serializable::SaveWithClassID(*object, out);
}

bool InventoryItem::Load(StreamIn& in, bool embed)
{
    // Only an empty entry may be loaded, since a held object would be replaced without being
    // killed.
    if (HasObject() || !VarStruct::Load(in))
        return false;
    if (!embed)
        return m_object.Load(in);
    int32_t present = 0;
    if (!in.ReadInt32(present))
        return false;
    if (present == 0)
        return true;
    std::unique_ptr<SerializableObject> loaded = Serializable::CreateAndLoad(in);
    AbstractModule* object = RTTI_cast<AbstractModule>(loaded.get());
    // A loaded object of another type is deleted by the unique_ptr on this return.
    if (object == nullptr)
        return false;
    // From here the object lives as a game object, on its own creator's reference.
    static_cast<void>(loaded.release());
    SetObject(object);
    return true;
}

bool InventoryItem::SaveNames(StreamOut& out)
{
    AbstractModule* object = GetObject();
    // Fails on an empty entry, which is why Inventory::SaveNames leaves those out before calling.
    if (object == nullptr)
        return false;
    const RescuePodModule* pod = RTTI_cast<RescuePodModule>(object);
    if (!VarStruct::Save(out) || !out.WriteString(object->GetName().GetString()) ||
        !out.WriteInt32(pod != nullptr ? kNamedPod : kNamedPlain))
        return false;
    return pod == nullptr || (out.WriteString(pod->GetPilotName()) && out.WriteString(pod->GetCallSign()));
}

bool InventoryItem::LoadNames(StreamIn& in)
{
    if (HasObject() || !VarStruct::Load(in))
        return false;
    String name;
    int32_t kind = kNamedPlain;
    if (!in.ReadString(name) || !in.ReadInt32(kind))
        return false;
    String pilotName;
    String callSign;
    if (kind == kNamedPod)
    {
        // Both texts are read before the object is made. If the creation then fails, the stream
        // already stands at the next entry.
        if (!in.ReadString(pilotName) || !in.ReadString(callSign))
            return false;
    }
    else if (kind != kNamedPlain)
        return false;
    ModuleManager* modules = Modules();
    AbstractModule* object = modules != nullptr ? modules->CreateCarcassOrModule(name.c_str()) : nullptr;
    if (object == nullptr)
    {
        LogWarn("Inventory::LoadNames: cannot create object with name = '%s'\n", name.c_str());
        // An object that can no longer be made does not fail the load: the entry stays without an
        // object and the following ones are still read.
        return true;
    }
    // Both tests are needed, as the name decides the class made now while the kind tells whether
    // the pilot texts were in the stream.
    if (RescuePodModule* pod = RTTI_cast<RescuePodModule>(object); pod != nullptr && kind == kNamedPod)
    {
        pod->SetPilotName(pilotName.c_str());
        pod->SetCallSign(callSign.c_str());
    }
    SetObject(object);
    object->OnStored(m_owner);
    return true;
}

Inventory::~Inventory()
{
    DeleteAllItems();
}

void Inventory::DeleteAllItems()
{
    m_items.DeleteAll();
    m_filteredCount = -1;
}

InventoryItem* Inventory::AddNewItem(AbstractModule* object)
{
    auto* item = new InventoryItem(this);
    // The object has to be set before InsertSorted, which finds the place from it and puts an
    // entry without one at the end.
    item->SetObject(object);
    InsertSorted(item);
    return item;
}

void Inventory::DeleteIfEmpty(InventoryItem* item)
{
    // The entry is deleted only if this list really held it. Callers must not use the pointer
    // after this call.
    if (item != nullptr && !item->HasObject() && m_items.Remove(item))
        delete item;
}

bool Inventory::AddObject(AbstractModule* object, int32_t n)
{
    if (object == nullptr || object->IsDead() || n == 0)
        return false;
    m_filteredCount = -1;
    if (auto* carcass = RTTI_cast<BaseCarcass>(object))
        return PlaceCarcass(carcass);
    if (auto* pod = RTTI_cast<RescuePodModule>(object))
        return AddRescuePod(pod);
    if (const auto* launcher = RTTI_cast<RocketModule>(object))
        n = Saturated(launcher->GetRocketCount() + int64_t{launcher->GetMaxRocketCount()} * (n - int64_t{1}));
    InventoryItem* item = GetItem(IndexOf(object));
    if (item == nullptr)
    {
        item = AddNewItem(object);
        // The new entry already counts one piece for its object, so n - 1 more are added. For n =
        // 1 AddCount gets 0 and changes nothing.
        item->AddCount(Saturated(int64_t{n} - 1));
    }
    else
    {
        // The object standing for the entry is already counted there.
        if (item->GetObject() == object)
            return false;
        item->AddCount(n);
        // Only the count grows; the object passed in is killed, so the caller must not go on using
        // it after a successful add.
        object->Kill();
    }
    if (AbstractModule* stored = item->GetObject())
        stored->OnStored(this);
    return true;
}

bool Inventory::AddModuleWithName(const char* name, int32_t n)
{
    if (name == nullptr)
        return false;
    InventoryItem* item = GetItem(FindByName(name));
    m_filteredCount = -1;
    if (item != nullptr && IsCarcass(item->GetObject()))
        return false;
    ModuleManager* modules = Modules();
    // A module is made even when the name already has an entry, because its rocket count is needed
    // to turn launchers into rockets. It is then killed once the count is raised.
    BaseModule* module = modules != nullptr ? modules->CreateModule(name) : nullptr;
    if (module == nullptr)
    {
        LogError("Inventory::AddModuleWithName: cannot create module with name = '%s'\n", name);
        return false;
    }
    if (const auto* launcher = RTTI_cast<RocketModule>(module))
        n = Saturated(int64_t{n} * launcher->GetRocketCount());
    if (item != nullptr)
    {
        item->AddCount(n);
        module->Kill();
    }
    else
    {
        item = AddNewItem(module);
        item->AddCount(Saturated(int64_t{n} - 1));
    }
    if (AbstractModule* stored = item->GetObject())
        stored->OnStored(this);
    return true;
}

bool Inventory::PlaceCarcass(BaseCarcass* carcass)
{
    if (carcass == nullptr || carcass->IsDead())
        return false;
    m_filteredCount = -1;
    if (auto* ship = RTTI_cast<ShipCarcass>(carcass))
    {
        ship->SetPilot(nullptr);
        for (const std::unique_ptr<ModuleArray>& array : ship->GetModuleArrays())
        {
            // Dead modules go first, so that record 0 should hold a live one below.
            array->PurgeDead();
            // Reads record 0 again each time and relies on RemoveModule to take that record out of
            // the array. A refused removal must return, or the loop would not end.
            while (array->GetCount() > 0)
            {
                BaseModule* module = array->GetRecord(0)->GetModule();
                if (module == nullptr || !ship->RemoveModule(module))
                {
                    LogError("Inventory::PlaceCarcass('%s'): cannot attach module '%s'\n", NameOf(*carcass),
                             module != nullptr ? NameOf(*module) : "NULL");
                    // Modules taken off before the failure stay in the inventory, while the hull
                    // is not stored.
                    return false;
                }
                const auto* launcher = RTTI_cast<RocketModule>(module);
                // A launcher without rockets would add nothing to a count kept in rockets, so it
                // is killed instead of stored.
                if (launcher != nullptr && launcher->GetRocketCount() <= 0)
                    module->Kill();
                else
                    AddObject(module, 1);
            }
        }
    }
    carcass->OnStored(this);
    AddNewItem(carcass);
    return true;
}

bool Inventory::AddCarcassWithName(const char* name)
{
    if (name == nullptr)
        return false;
    ModuleManager* modules = Modules();
    BaseCarcass* carcass = modules != nullptr ? modules->CreateCarcassFromDesc(name) : nullptr;
    if (carcass == nullptr)
    {
        LogError("Inventory::AddCarcassWithName: cannot create carcass with name = '%s'\n", name);
        return false;
    }
    m_filteredCount = -1;
    // A ship that cannot be stripped is not left flying in the world.
    if (!PlaceCarcass(carcass))
    {
        carcass->Kill();
        return false;
    }
    return true;
}

bool Inventory::AddRescuePod(RescuePodModule* pod)
{
    if (pod == nullptr || pod->IsDead())
        return false;
    m_filteredCount = -1;
    GamePilot* pilot = pod->GetPilot();
    const HashString side = pilot != nullptr ? pilot->GetSide() : HashString::GetEmpty();
    // A pilot of the player's own side is not stored as cargo: the pod is killed and he is set
    // down at the base. The empty test keeps a pod without a pilot from matching an empty team
    // name.
    if (!side.IsEmpty() && side == GetPlayerTeamName())
    {
        // Taken out first, so that the dying pod does not ask about him.
        pilot = pod->TakePilot();
        pod->Kill();
        if (pilot == nullptr)
            return false;
        pilot->SetLocationState(GamePilot::kLocationInBase);
        ShipFlight* flight = pilot->GetFlight();
        if (PilotHolder* holder = flight != nullptr ? flight->FindHolderByPilot(pilot) : nullptr)
            holder->SetTask(PilotHolder::kTaskToBase);
        return true;
    }
    // Pods are matched by their pilot's name and not by their own, so pods of different pilots
    // keep separate entries even when they share a module name.
    if (InventoryItem* item = FindPodItemOfPilot(pod))
    {
        item->AddCount(1);
        pod->Kill();
        return true;
    }
    AddNewItem(pod);
    pod->OnStored(this);
    return true;
}

bool Inventory::PickUpFloatingModule(NullCarcass* holder)
{
    if (holder == nullptr)
        return false;
    m_filteredCount = -1;
    // Taken out before the holder is killed, so that the module does not depend on what becomes of
    // the holder. AddObject refuses the null of an empty holder, which is killed all the same.
    BaseModule* module = holder->TakeModule();
    if (!holder->IsDead())
        holder->Kill();
    return AddObject(module, 1);
}

bool Inventory::AddRocketLauncher(RocketModule* launcher, int32_t rockets)
{
    if (launcher == nullptr || rockets <= 0)
        return false;
    const int32_t perLauncher = launcher->GetMaxRocketCount();
    // Also guards the division and the remainder below against zero.
    if (perLauncher <= 0)
        return false;
    launcher->SetRocketCount(perLauncher);
    // Whole launchers are added by name and the remainder through this launcher: 10 rockets at 4
    // each give 2 launchers and a rest of 2. With fewer rockets than one launcher holds, n is 0
    // here; a new entry then drops from one piece to 0, and AddObject adds the rest.
    AddModuleWithName(NameOf(*launcher), rockets / perLauncher);
    const int32_t rest = rockets % perLauncher;
    if (rest > 0)
    {
        launcher->SetRocketCount(rest);
        AddObject(launcher, 1);
    }
    else
        launcher->Kill();
    return true;
}

bool Inventory::AddRocketsWithName(const char* name, int32_t rockets)
{
    if (name == nullptr || name[0] == '\0' || rockets == 0)
        return false;
    ModuleManager* modules = Modules();
    BaseModule* module = modules != nullptr ? modules->CreateModule(name) : nullptr;
    if (module == nullptr)
        return false;
    auto* launcher = RTTI_cast<RocketModule>(module);
    if (launcher == nullptr)
    {
        // Nothing else holds the module just made, so it is killed here when it turns out to be no
        // launcher.
        module->Kill();
        return false;
    }
    return AddRocketLauncher(launcher, rockets);
}

AbstractModule* Inventory::TakeFromItem(InventoryItem* item, int32_t n)
{
    // An entry of another inventory is refused, since neither its list nor its cached count is
    // kept here.
    if (item == nullptr || item->GetOwner() != this)
        return nullptr;
    m_filteredCount = -1;
    AbstractModule* result = item->RemoveObject(n);
    // May delete the entry, so only the result is used from here on.
    DeleteIfEmpty(item);
    if (result != nullptr)
        result->OnTakenOut(this);
    return result;
}

AbstractModule* Inventory::TakeAt(int index, int32_t n)
{
    return TakeFromItem(GetItem(index), n);
}

AbstractModule* Inventory::TakeObject(AbstractModule* object, int32_t n)
{
    return TakeFromItem(GetItem(IndexOf(object)), n);
}

AbstractModule* Inventory::RemoveModuleWithName(const char* name, int32_t n)
{
    const int index = FindByName(name);
    if (index < 0)
    {
        LogError("Inventory::RemoveModuleWithName: module with name '%s' not found!\n",
                 name != nullptr ? name : "");
        return nullptr;
    }
    // The name search also finds hulls, and RemoveObject hands one of those over whole.
    return TakeFromItem(GetItem(index), n);
}

int32_t Inventory::ConsumeRockets(AbstractModule* object, int32_t n)
{
    if (object == nullptr || n == 0)
        return 0;
    // The lookup of a module goes by name, so the launcher passed in need not be the stored one;
    // another of the same name finds the entry too.
    InventoryItem* item = GetItem(IndexOf(object));
    if (item == nullptr)
        return 0;
    const int32_t taken = item->ConsumeRockets(n);
    DeleteIfEmpty(item);
    m_filteredCount = -1;
    return taken;
}

int32_t Inventory::ConsumeRocketsWithName(const char* name, int32_t n)
{
    if (name == nullptr || name[0] == '\0' || n == 0)
        return 0;
    InventoryItem* item = GetItem(FindByName(name));
    if (item == nullptr)
        return 0;
    const int32_t taken = item->ConsumeRockets(n);
    // The number taken is kept in a local first, because this may delete the entry.
    DeleteIfEmpty(item);
    m_filteredCount = -1;
    return taken;
}

int Inventory::FindByName(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    std::string lowered = name;
    // Only the name asked for is lowered. The stored names are compared as they are, so the match
    // relies on their being in lower case.
    Cp1251::ToLower(lowered);
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        const AbstractModule* object = m_items.GetItem(index)->GetObject();
        if (object != nullptr && lowered == NameOf(*object))
            return index;
    }
    return -1;
}

int Inventory::IndexOf(AbstractModule* object) const
{
    if (object == nullptr)
        return -1;
    // Modules are found by name, which is what merges equal ones into one entry. Hulls are found
    // by identity, so two hulls of the same name stay apart.
    if (object->IsKindOf(BaseModule::GetStaticClassID()))
        return FindByName(NameOf(*object));
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        if (m_items.GetItem(index)->GetObject() == object)
            return index;
    }
    return -1;
}

InventoryItem* Inventory::FindPodItemOfPilot(RescuePodModule* pod) const
{
    GamePilot* pilot = pod != nullptr ? pod->GetPilot() : nullptr;
    // Without a pilot there is nothing to match, and AddRescuePod gives the pod an entry of its
    // own.
    if (pilot == nullptr)
        return nullptr;
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        InventoryItem* item = m_items.GetItem(index);
        auto* stored = RTTI_cast<RescuePodModule>(item->GetObject());
        GamePilot* inside = stored != nullptr ? stored->GetPilot() : nullptr;
        if (inside != nullptr && inside->GetName() == pilot->GetName())
            return item;
    }
    return nullptr;
}

void Inventory::SetFilter(int32_t filter)
{
    m_filter = filter;
    m_filteredCount = -1;
}

int32_t Inventory::GetFilteredCount()
{
    // Counted only when asked for after a change, then kept until some method sets it back to -1.
    if (m_filteredCount == -1)
    {
        int32_t count = 0;
        for (int index = 0; index < m_items.GetCount(); ++index)
        {
            if (m_items.GetItem(index)->PassesFilter(m_filter))
                ++count;
        }
        m_filteredCount = count;
    }
    return m_filteredCount;
}

FilteredListIterator<InventoryItem> Inventory::FilteredBegin() const
{
    // The iterator works with a copy, so a later SetFilter does not change a walk already begun.
    const int32_t filter = m_filter;
    return m_items.Begin([filter](InventoryItem* item) { return item->PassesFilter(filter); });
}

void Inventory::InsertSorted(InventoryItem* item)
{
    const AbstractModule* object = item != nullptr ? item->GetObject() : nullptr;
    if (object == nullptr)
    {
        if (item != nullptr)
            m_items.Append(item);
        return;
    }
    // Searches from the back, so a new entry lands after its equals. With class ids 16, 17 and 21
    // stored, a new 17 passes over the 21 and goes in right after the old 17.
    for (int index = m_items.GetCount() - 1; index >= 0; --index)
    {
        const AbstractModule* stored = m_items.GetItem(index)->GetObject();
        if (stored != nullptr && SortsBefore(*stored, *object))
        {
            m_items.InsertAfter(index, item);
            return;
        }
    }
    // Reached when no stored entry belongs before the new one, which includes an empty list.
    m_items.InsertBefore(0, item);
}

bool Inventory::Save(StreamOut& out, bool embed)
{
    // LoadItems reads these three parts in the same order. Entries without an object count here
    // too, as InventoryItem::Save can write them.
    if (!VarStruct::Save(out) || !out.WriteInt32(m_filter) || !out.WriteInt32(m_items.GetCount()))
        return false;
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        if (!m_items.GetItem(index)->Save(out, embed))
            return false;
    }
    return true;
}

bool Inventory::Load(StreamIn& in, bool embed)
{
    return LoadItems(in, kMinItemBytes, [&in, embed](InventoryItem& item) { return item.Load(in, embed); });
}

bool Inventory::SaveNames(StreamOut& out)
{
    // The count is written ahead of the entries, so the ones with an object are counted in a pass
    // of their own. The second pass must skip by the same test, or the count would not fit.
    int32_t written = 0;
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        if (m_items.GetItem(index)->HasObject())
            ++written;
    }
    if (!VarStruct::Save(out) || !out.WriteInt32(m_filter) || !out.WriteInt32(written))
        return false;
    for (int index = 0; index < m_items.GetCount(); ++index)
    {
        InventoryItem* item = m_items.GetItem(index);
        if (item->HasObject() && !item->SaveNames(out))
            return false;
    }
    return true;
}

bool Inventory::LoadNames(StreamIn& in)
{
    return LoadItems(in, kMinNamedItemBytes, [&in](InventoryItem& item) { return item.LoadNames(in); });
}

bool Inventory::LoadItems(StreamIn& in, int64_t minItemBytes, const std::function<bool(InventoryItem&)>& loadItem)
{
    if (!VarStruct::Load(in))
        return false;
    // The old entries go only after the base record was read. A later failure leaves the inventory
    // with just the entries read up to then.
    DeleteAllItems();
    int32_t count = 0;
    if (!in.ReadInt32(m_filter) || !in.ReadCount(count, minItemBytes))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        auto* item = new InventoryItem(this);
        if (!loadItem(*item))
        {
            // Not in the list yet, so it is deleted here, and its destructor kills an object it
            // may already have loaded.
            delete item;
            return false;
        }
        // Appended and not sorted in, which keeps the order of the save and also takes entries
        // that ended up without an object.
        m_items.Append(item);
    }
    return true;
}
