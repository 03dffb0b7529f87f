#pragma once
// Where a ship carries its fitted modules: one array per kind of place (turrets,
// big guns, small guns, rockets, systems), each accepting one module class and
// holding at most its maximum count of attachment records. A record ties a
// module to the reference point it hangs on (a point of the ship's mesh, or one
// of the ship's virtual SYSTEM points) and owns the module's own mesh there.
//
// Array record: int32 21; the (empty) variable part; the accepted class id; the
// record count; the records. Minimal record: the variable part, the class id,
// the count, then per record the module's name and the point's name (strings).
// Attachment record: the module's UniqID (0 for none); the module mesh's name
// (empty for none); the has-mesh flag (int32); int32 0 without a point, or 1
// followed by the point's type name and its own name.

#include "core/ClassID.h"
#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "core/String.h"
#include "core/VarStruct.h"
#include "ships/BaseModule.h"

#include <cstdint>
#include <memory>
#include <vector>

class Command;
class MeshObject;
class RefPoint;
class ShipCarcass;
class StreamIn;
class StreamOut;

// The counts of module places of a hull, read from its "HolderProperties" element.
class HolderProperties final : public VarStruct
{
public:
    HolderProperties();

    StoredInt bigGuns{0};
    StoredInt smallGuns{0};
    StoredInt rockets{0};
    StoredInt systems{0};
    StoredInt turrets{0};
};

// One fitted module: the module, its point and its own mesh hung on that point.
class ModuleAttachInfo
{
public:
    // A record of the module (none for null) on the ship; it takes the module's has-mesh answer.
    // moduleChanges counts the changes to the records' modules while the fitting stays as it was: a
    // record lets go of its module (the module died, or is being deleted), a held module dies, leaves
    // its record for another or changes what it tells the ship (its attach type read anew, a value
    // its ship asks of it); it outlives the record.
    ModuleAttachInfo(ShipCarcass* carcass, BaseModule* module, uint64_t& moduleChanges);
    ModuleAttachInfo(const ModuleAttachInfo&) = delete;
    ModuleAttachInfo& operator=(const ModuleAttachInfo&) = delete;
    // Kills a module still held and deletes the module mesh.
    virtual ~ModuleAttachInfo();

    // The live ship, or null.
    ShipCarcass* GetCarcass();
    // The live module, or null (a dead one is let go of on the way). Inline: the ship's values ask
    // it many times a tick.
    BaseModule* GetModule()
    {
        GameObject* module = m_module.Peek();
        if (module != nullptr && module->IsDead())
        {
            LetGoOfModule();
            return nullptr;
        }
        return static_cast<BaseModule*>(module);
    }
    // The module held, dead or not, without letting go of it.
    BaseModule* PeekModule() const { return static_cast<BaseModule*>(m_module.Peek()); }
    RefPoint* GetRefPoint() const { return m_refPoint; }
    MeshObject* GetModuleMesh() const { return m_mesh; }
    int32_t HasMesh() const { return m_hasMesh; }

    // Remembers the point and, for a module with a mesh of its own, hangs that mesh on it with the
    // visibility of the ship's mesh; false when such a module has no point.
    bool SetupMesh(const char* meshName, RefPoint* refPoint);
    // SetupMesh with the point of that full name ("TYPE:NAME") on the ship's mesh; a point that is
    // missing is logged and the mesh set up without one.
    bool CreateMesh(const char* meshName, const char* refPointName);
    // Lets go of the module without killing it and deletes the module mesh.
    void Clear();
    // Lets go of a module that is being deleted.
    void ForgetModule() { LetGoOfModule(); }
    // The module died, left the record or changed what it tells the ship: what the ship found of its
    // modules is found again.
    void NoteModuleChanged() { ++m_moduleChanges; }

    virtual bool Save(StreamOut& out);
    // Reads the record back and rebuilds the mesh on the ship; false when the record is damaged
    // or its mesh cannot be hung again (the record is then kept without point and mesh).
    virtual bool Load(StreamIn& in);

private:
    void DeleteMesh();
    void LetGoOfModule();

    GameObjectRef m_module;
    uint64_t& m_moduleChanges;
    RefPoint* m_refPoint = nullptr;
    MeshObject* m_mesh = nullptr;
    GameObjectRef m_carcass;
    int32_t m_hasMesh = 0;
};

class ModuleArray;

// Steps over the records of an array whose module is a kind of a class (every record for -1).
class ModuleArrayIterator
{
public:
    ModuleArrayIterator(const ModuleArray& array, size_t index, int32_t classId);

    // The record's module when it is live, else null.
    BaseModule* GetModule() const;
    ModuleArrayIterator& operator++();
    ModuleArrayIterator& operator--();
    bool operator==(const ModuleArrayIterator& other) const { return m_index == other.m_index; }
    bool operator!=(const ModuleArrayIterator& other) const { return m_index != other.m_index; }

private:
    bool Passes(size_t index) const;

    const ModuleArray* m_array;
    size_t m_index;
    int32_t m_classId;
};

class ModuleArray : public VarStruct
{
public:
    // changes is the ship's count of changes to its fitting, which the array raises with every change
    // of its records, and moduleChanges the count its records raise when their modules change; both
    // outlive the array.
    ModuleArray(ShipCarcass* carcass, const ClassID& acceptedClass, int32_t maxCount, uint64_t& changes,
                uint64_t& moduleChanges);
    // Kills every live module of the array.
    ~ModuleArray() override;

    ModuleArrayIterator BeginOfKind(int32_t classId) const;
    ModuleArrayIterator End() const;
    bool HasModuleOfKind(int32_t classId) const;

    // A module of the accepted class, not in the array yet, while there is room.
    bool CanAccept(const BaseModule* module) const;
    // Hangs the module on the free point of its kind whose name is the text trimmed and
    // upper-cased (the first free one for an empty name); false when it is refused.
    bool Attach(BaseModule* module, const char* refPointName);
    // Takes the module off (it stays alive); logged and false when it is not in the array.
    bool RemoveModule(BaseModule* module);
    // Raises the maximum, or lowers it when no record would be lost; logged otherwise.
    void SetMaxCount(int32_t count);
    int32_t GetMaxCount() const { return m_maxCount; }
    int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }
    const ClassID& GetAcceptedClass() const { return m_acceptedClass; }
    ModuleAttachInfo* GetRecord(int32_t index) const { return m_records[static_cast<size_t>(index)].get(); }
    // The index of the module's record, or -1.
    int32_t IndexOf(const BaseModule* module) const;
    // Drops the records whose module died.
    void PurgeDead();
    // Drops dead records and points every module back at its record.
    void Relink();
    // Points every live module back at its record, keeping the records not bound yet.
    void LinkModules();
    // Hands the message to every live module that accepts one of its type bits; 1. The receivers
    // are chosen before the first is called, so a module may leave the array while it handles it.
    int Receive(Command* command);
    // The live ship, or null.
    ShipCarcass* GetCarcass();

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;
    bool MinimalSave(StreamOut& out);
    // Rebuilds the records by names, attaching without the attach-type test; false (the module
    // made for it killed) at the first module that cannot be made or fitted.
    bool MinimalLoad(StreamIn& in);

private:
    friend class ModuleArrayIterator;

    // Deletes every record (which kills the modules they hold).
    void DeleteRecords();

    std::vector<std::unique_ptr<ModuleAttachInfo>> m_records;
    // Grows whenever a record joins or leaves the array or the records are read anew, so the ship
    // knows when what it found in its arrays is out of date.
    uint64_t& m_changes;
    uint64_t& m_moduleChanges;
    int32_t m_maxCount;
    ClassID m_acceptedClass;
    GameObjectRef m_carcass;
};
