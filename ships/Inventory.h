#pragma once
// A hold of stored equipment: modules, rocket launchers with their rockets, whole
// hulls and rescue pods, each entry with a count. An object in a hold lives on as a
// game object but is fitted to nothing; the entry that holds it owns it, and an
// entry deleted with its object still inside kills the object.
//
// What the count of an entry means: pieces for a module; rockets for a rocket
// launcher (every launcher of one name shares one entry, the stored launcher
// standing for all of them); always 1 for a hull, which never stacks; pods for a
// rescue pod of one pilot.
//
// Objects handed out by the take operations carry the reference they had in the
// hold's entry turned over to the caller (their life reference): the caller fits
// them, stores them elsewhere or kills them.
//
// Records (every int 32-bit little-endian; a string is its int32 length and bytes):
//
//   Save(embed):  filter, number of entries n, then n entries, each:
//                 the count (a stored int's record), then
//                   embed:     int32 1 and the object with its class id, or int32 0 for none;
//                   not embed: the object's UniqID (0 for none), bound after the load.
//   SaveNames:    filter, number of entries n (only entries with a live object are written),
//                 then n entries, each: the count (a stored int's record), the object's name,
//                 int32 kind (0 plain, 1 rescue pod), and for a pod the pilot's name and call
//                 sign. A name that cannot be made on loading leaves an empty entry and the
//                 stream in step.
//
// The hold's own variables come first in each record; it has none, so they write nothing.

#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"

#include <cstdint>
#include <functional>

class AbstractModule;
class BaseCarcass;
class Inventory;
class NullCarcass;
class RescuePodModule;
class RocketModule;
class StreamIn;
class StreamOut;

// One entry of a hold: an object and its count.
class InventoryItem : public VarStruct
{
public:
    // Empty, count 1, belonging to the hold.
    explicit InventoryItem(Inventory* owner);
    // Kills the object still held.
    ~InventoryItem() override;
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;

    using VarStruct::Load;
    using VarStruct::Save;
    // The entry's records (see the hold's header comment). Load answers false for a damaged
    // record, a class that is no module or hull, and when the entry already holds an object.
    virtual bool Save(StreamOut& out, bool embed);
    virtual bool Load(StreamIn& in, bool embed);
    // Only an entry with a live object has a name record; false without one.
    virtual bool SaveNames(StreamOut& out);
    // False when the record runs short or the entry already holds an object; a name that cannot
    // be made leaves the entry empty and answers true.
    virtual bool LoadNames(StreamIn& in);

    // Raises the count by n; false when n is 0, there is no live object or it is a hull.
    bool AddCount(int32_t n);
    // Hands out n of the object (for a launcher n launchers' worth of rockets): a new object
    // made by its name while more remain, else the stored object itself, after which the entry
    // is empty. Null when there is nothing to hand out or a new object cannot be made.
    AbstractModule* RemoveObject(int32_t n);
    // Takes up to n rockets of a launcher entry; the number taken. The launcher dies with the
    // last rocket.
    int32_t ConsumeRockets(int32_t n);
    // The live object; null when empty or dead (a dead one is let go of).
    AbstractModule* GetObject();
    bool HasObject() { return GetObject() != nullptr; }
    // Whether the live object belongs to the kinds of the filter (Inventory::Filter).
    bool PassesFilter(int32_t filter);

    int32_t GetCount() const { return m_count.Get(); }
    Inventory* GetOwner() const { return m_owner; }

private:
    friend class Inventory;

    // Holds the object (counting it).
    void SetObject(AbstractModule* object);
    // Drops the reference, the object living on.
    void DropObject() { m_object.Release(); }

    GameObjectRef m_object;
    StoredInt m_count{1};
    Inventory* m_owner;
};

class Inventory : public VarStruct
{
public:
    // The kinds the listing can be limited to; any other value passes nothing.
    enum Filter : int32_t
    {
        kFilterAll = 0,
        kFilterCarcasses = 1,
        kFilterGuns = 2,
        kFilterRocketLaunchers = 3,
        kFilterSystemModules = 4,
        kFilterOther = 5,
    };

    Inventory() = default;
    // Deletes every entry (killing the objects in them). The objects are touched, so an owner
    // that the layers may delete after them (at shut-down, in any order) deletes its hold when it
    // goes to the trash.
    ~Inventory() override;
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // Adding; true on success.
    // Stores an existing object n times (a launcher: its rockets and n - 1 full loads). Hulls go
    // to PlaceCarcass and pods to AddRescuePod; an object whose kind is stored already is killed.
    bool AddObject(AbstractModule* object, int32_t n);
    // Makes the named module and stores n of it (a launcher: n full loads).
    bool AddModuleWithName(const char* name, int32_t n);
    // Strips a ship: its pilot is unbound, each fitted module is stored (an empty launcher is
    // killed), then the bare hull gets an entry of its own.
    bool PlaceCarcass(BaseCarcass* carcass);
    // Builds the ship of the named description with its modules and places it.
    bool AddCarcassWithName(const char* name);
    // A pod of a pilot of the player's team sends the pilot home and dies; any other is stored,
    // a second pod of one pilot raising the first one's count.
    bool AddRescuePod(RescuePodModule* pod);
    // Takes the module out of a floating holder, kills the holder and stores the module.
    bool PickUpFloatingModule(NullCarcass* holder);
    // Stores that many rockets of the launcher's type; the launcher is stored or killed.
    bool AddRocketLauncher(RocketModule* launcher, int32_t rockets);
    bool AddRocketsWithName(const char* name, int32_t rockets);

    // Taking out: the object handed out, null when nothing. An entry left empty is deleted.
    AbstractModule* TakeFromItem(InventoryItem* item, int32_t n);
    AbstractModule* TakeAt(int index, int32_t n);
    AbstractModule* TakeObject(AbstractModule* object, int32_t n);
    AbstractModule* RemoveModuleWithName(const char* name, int32_t n);
    // The number of rockets taken from the launcher entry of the object or the name.
    int32_t ConsumeRockets(AbstractModule* object, int32_t n);
    int32_t ConsumeRocketsWithName(const char* name, int32_t n);

    // Looking up. The index of the first entry whose object has the name (any case); -1 for none.
    int FindByName(const char* name) const;
    // A module by its name, anything else by identity; -1 for none.
    int IndexOf(AbstractModule* object) const;
    InventoryItem* GetItem(int index) const { return m_items.GetItem(index); }
    // The entry of a pod holding the same pilot (by name) as the given pod's live pilot.
    InventoryItem* FindPodItemOfPilot(RescuePodModule* pod) const;
    // The number of entries, whatever the filter.
    int GetItemCount() const { return m_items.GetCount(); }

    // Listing by kind.
    void SetFilter(int32_t filter);
    int32_t GetFilter() const { return m_filter; }
    // The number of entries passing the filter, counted once per change of filter or entries.
    int32_t GetFilteredCount();
    // The first entry passing the filter; the iterator steps over passing entries only and
    // stands at -1 before the first and -2 after the last.
    FilteredListIterator<InventoryItem> FilteredBegin() const;

    // Puts the entry in kind order: by class id, system modules by attach type, after the
    // equal ones; an entry without a live object goes at the end.
    void InsertSorted(InventoryItem* item);

    using VarStruct::Load;
    using VarStruct::Save;
    // The records of the header comment; each Load replaces every entry and answers false for a
    // damaged or short record, never reading past the stream.
    virtual bool Save(StreamOut& out, bool embed);
    virtual bool Load(StreamIn& in, bool embed);
    virtual bool SaveNames(StreamOut& out);
    virtual bool LoadNames(StreamIn& in);

private:
    // Unlinks and deletes the entry when it holds no live object any more.
    void DeleteIfEmpty(InventoryItem* item);
    // Makes an entry holding the object with count 1 and puts it in kind order.
    InventoryItem* AddNewItem(AbstractModule* object);
    void DeleteAllItems();
    // The record's head, then its entries, each read by loadItem; a count the bytes left cannot
    // hold at minItemBytes an entry fails before anything is made.
    bool LoadItems(StreamIn& in, int64_t minItemBytes, const std::function<bool(InventoryItem&)>& loadItem);

    IndexedList<InventoryItem> m_items; // owned
    int32_t m_filter = kFilterAll;
    int32_t m_filteredCount = -1;
};
