/*
 * Keeps the modules fitted to a ship's hull, with one record per module holding the module, its
 * mesh on the hull and the ref point it takes. Attach finds a free point, hangs the mesh, stores
 * the record and adds the module's mass and receiver flags to the hull; RemoveModule undoes this
 * and leaves the module alive, while a record destroyed with its module inside kills it. Two
 * counters owned by the caller are raised as records and modules change. The full record restores
 * meshes and points directly, and the modules are told of their records by Relink; the minimal
 * record keeps names and fits new modules through the hull.
 */
#include "ships/ModuleArray.h"

#include "ai/Command.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "game/Root.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// The word in front of every array record.
constexpr int32_t kArrayRecordTag = 21;
// The smallest attachment record: module id, empty mesh name, has-mesh flag, point flag.
constexpr int64_t kMinRecordBytes = 16;
// The smallest minimal record: two empty names.
constexpr int64_t kMinNamedRecordBytes = 8;

// Null gives an empty name, which Attach takes as "any free point".
String TrimmedUpper(const char* text)
{
    String name = text != nullptr ? text : "";
    name.TrimSpaces();
    name.ToUpper();
    return name;
}
} // namespace

// A field is known to VarStruct by the text name given here; one added to the class without its
// AddVariable call would not be registered.
HolderProperties::HolderProperties()
{
    SetVariableName("HolderProperties");
    AddVariable(bigGuns, "big_guns");
    AddVariable(smallGuns, "small_guns");
    AddVariable(rockets, "rockets");
    AddVariable(systems, "systems");
    AddVariable(turrets, "turrets");
}

// A null module is allowed: Load starts from such a record and takes the mesh flag from the stream
// instead. The counter is held by reference, so it has to outlive the record.
ModuleAttachInfo::ModuleAttachInfo(ShipCarcass* carcass, BaseModule* module, uint64_t& moduleChanges)
    : m_module(module), m_moduleChanges(moduleChanges), m_carcass(carcass)
{
    m_hasMesh = module != nullptr ? module->HasAttachMesh() : 0;
}

// Kills a module still held. Code that wants the module to survive must call Clear or
// LetGoOfModule before the record goes.
ModuleAttachInfo::~ModuleAttachInfo()
{
    m_module.KillAndRelease();
    DeleteMesh();
}

ShipCarcass* ModuleAttachInfo::GetCarcass()
{
    return static_cast<ShipCarcass*>(m_carcass.Get());
}

// Leaves the module alive and the mesh in place, and counts the change, which Clear does not. The
// record then has no module, so the next PurgeDead drops it.
void ModuleAttachInfo::LetGoOfModule()
{
    m_module.Release();
    ++m_moduleChanges;
}

void ModuleAttachInfo::DeleteMesh()
{
    delete m_mesh;
    m_mesh = nullptr;
}

// Answers true without making a mesh when the module has none or no name is given; false means a
// mesh was wanted but had no point or no hull mesh to hang on.
bool ModuleAttachInfo::SetupMesh(const char* meshName, RefPoint* refPoint)
{
    // Set before the early returns, so a module without a mesh still has its point on record.
    m_refPoint = refPoint;
    if (m_hasMesh == 0 || meshName == nullptr)
        return true;
    if (refPoint == nullptr)
        return false;
    ShipCarcass* carcass = GetCarcass();
    MeshObject* carcassMesh = carcass != nullptr ? carcass->GetMesh() : nullptr;
    if (carcassMesh == nullptr)
        return false;
    // The old mesh goes only after the checks have passed, so a refused call leaves it hanging.
    DeleteMesh();
    m_mesh = new MeshObject(meshName);
    carcassMesh->AttachAtRefPoint(m_mesh, *refPoint);
    // The record deletes the mesh, so a scene clearing the ship's mesh first leaves it alone.
    m_mesh->SetOwnedByParent(false);
    // Keeps a mesh added to a hidden ship from showing on its own.
    m_mesh->SetVisible(carcassMesh->IsVisibleFlag());
    return true;
}

// A named point that is not found is logged but not refused here: SetupMesh gets null and fails
// only if a mesh has to be hung.
bool ModuleAttachInfo::CreateMesh(const char* meshName, const char* refPointName)
{
    ShipCarcass* carcass = GetCarcass();
    if (carcass == nullptr)
        return false;
    RefPoint* point = nullptr;
    if (refPointName != nullptr && refPointName[0] != '\0')
    {
        if (carcass->GetMesh() == nullptr)
        {
            LogError("ModuleAttachInfo::CreateMesh: carcass mesh not exists (carcass='%s')\n",
                     carcass->GetName().c_str());
            return false;
        }
        point = carcass->GetMesh()->FindRefPoint(refPointName);
        if (point == nullptr)
            LogError(
                "ModuleAttachInfo::CreateMesh: Not found refPoint(%s) in carcass(%s) to attach module mesh\n",
                refPointName, carcass->GetName().c_str());
    }
    return SetupMesh(meshName, point);
}

// Empties the record without killing the module, so that the destructor finds nothing to kill.
// Attach relies on this when it fails, RemoveModule when it succeeds.
void ModuleAttachInfo::Clear()
{
    m_module.Release();
    DeleteMesh();
}

bool ModuleAttachInfo::Save(StreamOut& out)
{
    // The write stands before "&& written" throughout, so a failed write does not skip the later
    // fields.
    bool written = m_module.Save(out);
    written = out.WriteString(m_mesh != nullptr ? m_mesh->GetMeshName() : String()) && written;
    written = out.WriteInt32(m_hasMesh) && written;
    if (m_refPoint == nullptr)
        return out.WriteInt32(0) && written;
    written = out.WriteInt32(1) && written;
    written = out.WriteString(String(m_refPoint->GetType().c_str())) && written;
    return out.WriteString(m_refPoint->GetName()) && written;
}

bool ModuleAttachInfo::Load(StreamIn& in)
{
    String meshName;
    int32_t pointFlag = 0;
    // The mesh flag has to be read before CreateMesh runs, because SetupMesh consults it.
    if (!m_module.Load(in) || !in.ReadString(meshName) || !in.ReadInt32(m_hasMesh) ||
        !in.ReadInt32(pointFlag))
        return false;
    String typeName;
    String pointName;
    if (pointFlag != 0 && (!in.ReadString(typeName) || !in.ReadString(pointName)))
        return false;
    m_refPoint = nullptr;
    ShipCarcass* carcass = GetCarcass();
    // Without a mesh name the point alone is restored; one that cannot be found leaves null and
    // does not fail the load.
    if (meshName.IsEmpty())
    {
        if (carcass != nullptr && pointFlag != 0)
            m_refPoint = carcass->FindRefPointOfType(typeName, pointName);
        return true;
    }
    // Type and name are joined for the lookup: type "GUN" with name "LEFT" gives "GUN:LEFT".
    const String fullName = pointFlag != 0 ? typeName + ":" + pointName : String();
    return CreateMesh(meshName.c_str(), fullName.c_str());
}

ModuleArrayIterator::ModuleArrayIterator(const ModuleArray& array, size_t index, int32_t classId)
    : m_array(&array), m_index(index), m_classId(classId)
{
    // Moves to the first passing record at or after index; when none passes, it comes to rest at
    // the array's size, where End() stands.
    while (m_index < m_array->m_records.size() && !Passes(m_index))
        ++m_index;
}

bool ModuleArrayIterator::Passes(size_t index) const
{
    // Kind -1 passes records whose module is dead too, so GetModule may answer null on such a
    // walk; a real kind skips them.
    if (m_classId == -1)
        return true;
    BaseModule* module = m_array->m_records[index]->GetModule();
    return module != nullptr && module->IsKindOf(ClassID(m_classId));
}

BaseModule* ModuleArrayIterator::GetModule() const
{
    return m_index < m_array->m_records.size() ? m_array->m_records[m_index]->GetModule() : nullptr;
}

// With records 0 and 3 of 5 passing, steps go from 0 to 3 and then to 5, the end. Do not step on
// from there: the index would become 6 and lie beyond End().
ModuleArrayIterator& ModuleArrayIterator::operator++()
{
    do
        ++m_index;
    while (m_index < m_array->m_records.size() && !Passes(m_index));
    return *this;
}

// Stays where it is when no earlier record passes, so the index never drops below 0.
ModuleArrayIterator& ModuleArrayIterator::operator--()
{
    size_t index = m_index;
    while (index > 0)
    {
        --index;
        if (Passes(index))
        {
            m_index = index;
            break;
        }
    }
    return *this;
}

ModuleArray::ModuleArray(ShipCarcass* carcass, const ClassID& acceptedClass, int32_t maxCount,
                         uint64_t& changes, uint64_t& moduleChanges)
    : m_changes(changes), m_moduleChanges(moduleChanges), m_maxCount(maxCount),
      m_acceptedClass(acceptedClass), m_carcass(carcass)
{
}

ModuleArray::~ModuleArray()
{
    DeleteRecords();
}

void ModuleArray::DeleteRecords()
{
    // The records go one by one, so a module dying on the way never sees a half-cleared array.
    while (!m_records.empty())
    {
        // The record leaves the array first and is destroyed at the end of this pass, killing its
        // module after the counter has been raised.
        std::unique_ptr<ModuleAttachInfo> record = std::move(m_records.back());
        m_records.pop_back();
        ++m_changes;
    }
}

ShipCarcass* ModuleArray::GetCarcass()
{
    return static_cast<ShipCarcass*>(m_carcass.Get());
}

ModuleArrayIterator ModuleArray::BeginOfKind(int32_t classId) const
{
    return ModuleArrayIterator(*this, 0, classId);
}

ModuleArrayIterator ModuleArray::End() const
{
    return ModuleArrayIterator(*this, m_records.size(), -1);
}

bool ModuleArray::HasModuleOfKind(int32_t classId) const
{
    return BeginOfKind(classId) != End();
}

// The IndexOf test keeps a module from being fitted twice. With a limit of 2 and a count of 2, 2 <
// 2 fails and a third module is refused.
bool ModuleArray::CanAccept(const BaseModule* module) const
{
    return module != nullptr && module->IsKindOf(m_acceptedClass) && GetCount() < m_maxCount &&
           IndexOf(module) < 0;
}

int32_t ModuleArray::IndexOf(const BaseModule* module) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
    {
        // Null is never found, although a record with a dead module also answers null.
        if (module != nullptr && m_records[i]->GetModule() == module)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// On false the module is alive and still the caller's to fit elsewhere or kill.
bool ModuleArray::Attach(BaseModule* module, const char* refPointName)
{
    ShipCarcass* carcass = GetCarcass();
    if (!CanAccept(module) || carcass == nullptr)
        return false;
    // From here on, dropping the record would kill the module, hence the Clear before each failing
    // return below.
    auto record = std::make_unique<ModuleAttachInfo>(carcass, module, m_moduleChanges);
    const HashString kind = AbstractModule::GetRefPointType(module);
    const String wanted = TrimmedUpper(refPointName);
    RefPoint* point = nullptr;
    // A module of kind "UNKNOWN" takes no point and goes on with null, which SetupMesh accepts if
    // there is no mesh to hang.
    if (!(kind == HashString("UNKNOWN")))
    {
        IndexedList<RefPoint> free;
        carcass->GetFreeRefPoints(ShipCarcass::RefPointTypeOf(kind), free);
        for (int32_t i = 0; i < free.GetCount() && point == nullptr; ++i)
        {
            // An empty name takes the first free point of the kind; a given name takes that point
            // or fails, with no fallback to another.
            if (wanted.IsEmpty() || free.GetItem(i)->GetName() == wanted)
                point = free.GetItem(i);
        }
        if (point == nullptr)
        {
            record->Clear();
            return false;
        }
    }
    if (!record->SetupMesh(module->GetMeshName().c_str(), point))
    {
        record->Clear();
        return false;
    }
    // The module keeps a plain pointer to the record; it stays valid because moving the unique_ptr
    // into the array does not move the record itself.
    module->SetAttachInfo(record.get());
    m_records.push_back(std::move(record));
    ++m_changes;
    module->OnAttach();
    carcass->SetMass(carcass->GetMassValue() + module->GetMass());
    carcass->GetReceiver().Set(module->GetReceiver().GetFlags());
    return true;
}

bool ModuleArray::RemoveModule(BaseModule* module)
{
    ShipCarcass* carcass = GetCarcass();
    if (carcass == nullptr)
        return false;
    // Done before the index is looked up, since dropping dead records shifts the ones behind them.
    PurgeDead();
    const int32_t index = IndexOf(module);
    if (index < 0)
    {
        LogError("ModuleArray::RemoveModule - module not found or NULL!\n");
        return false;
    }
    // The module is told while its record and attach info are still in place; the pointer is then
    // cleared before the record it refers to is destroyed.
    module->OnDetach();
    module->SetAttachInfo(nullptr);
    carcass->SetMass(carcass->GetMassValue() - module->GetMass());
    std::unique_ptr<ModuleAttachInfo> record = std::move(m_records[static_cast<size_t>(index)]);
    m_records.erase(m_records.begin() + index);
    ++m_changes;
    record->Clear();
    record.reset();
    // Flags are recomputed rather than subtracted like the mass, as another module may need the
    // same bit. The record must already be out of the array by now.
    carcass->RecomputeReceiverFlags();
    return true;
}

void ModuleArray::SetMaxCount(int32_t count)
{
    if (count >= m_maxCount)
    {
        m_maxCount = count;
        return;
    }
    // Lowering works only while the fitted modules still fit: with a limit of 4 and 3 modules, 3
    // is taken, but 2 is logged and the limit stays 4.
    if (count < 0 || GetCount() > count)
    {
        LogError(
            "ModuleArray::SetMaxCount - устанавливается новое кол-во модулей %d при текущем %d - некоторые "
            "модули пропадут!\n",
            count, m_maxCount);
        return;
    }
    m_maxCount = count;
}

// Raises the counter once however many records go. Their modules are already gone, so only the
// meshes are left to delete.
void ModuleArray::PurgeDead()
{
    if (std::erase_if(m_records, [](const std::unique_ptr<ModuleAttachInfo>& record)
                      { return record->GetModule() == nullptr; }) != 0)
        ++m_changes;
}

// Needed after Load, which fills the records without giving the modules their attach info.
void ModuleArray::Relink()
{
    PurgeDead();
    LinkModules();
}

void ModuleArray::LinkModules()
{
    for (const std::unique_ptr<ModuleAttachInfo>& record : m_records)
    {
        if (BaseModule* module = record->GetModule())
            module->SetAttachInfo(record.get());
    }
}

int ModuleArray::Receive(Command* command)
{
    if (command == nullptr)
        return 1;
    // One shared bit is enough: command bits 4 reach a module with flags 6, but not one with flags
    // 3.
    const auto bits = static_cast<uint32_t>(command->GetCommandType());
    // A module may leave the array while it handles the message (a used limited-use module told
    // of the hangar), so the receivers are chosen before any is called.
    std::vector<BaseModule*> receivers;
    for (const std::unique_ptr<ModuleAttachInfo>& record : m_records)
    {
        BaseModule* module = record->GetModule();
        if (module != nullptr && (module->GetReceiver().GetFlags() & bits) != 0)
            receivers.push_back(module);
    }
    for (BaseModule* module : receivers)
        module->GetReceiver().OnCommand(command);
    return 1;
}

bool ModuleArray::Save(StreamOut& out)
{
    bool written = out.WriteInt32(kArrayRecordTag);
    written = VarStruct::Save(out) && written;
    // Comes before the count is written, so that the count matches the records that follow.
    PurgeDead();
    written = out.WriteInt32(m_acceptedClass.GetID()) && written;
    written = out.WriteInt32(GetCount()) && written;
    for (const std::unique_ptr<ModuleAttachInfo>& record : m_records)
        written = record->Save(out) && written;
    return written;
}

bool ModuleArray::Load(StreamIn& in)
{
    int32_t tag = 0;
    if (!in.ReadInt32(tag) || !VarStruct::Load(in))
        return false;
    DeleteRecords();
    int32_t classId = 0;
    int32_t count = 0;
    // Bounds the count by the bytes left before any record is made: with 40 bytes left, 40 / 16
    // gives 2, so a count of 3 is refused. The old records are already deleted by then.
    if (!in.ReadInt32(classId) || !in.ReadInt32(count) || count < 0 ||
        count > in.BytesLeft() / kMinRecordBytes)
        return false;
    m_acceptedClass = ClassID(classId);
    ++m_changes;
    bool read = true;
    for (int32_t i = 0; i < count; ++i)
    {
        auto record = std::make_unique<ModuleAttachInfo>(GetCarcass(), nullptr, m_moduleChanges);
        // A failed record turns the answer false but is kept, and the loop goes on to the next
        // one.
        read = record->Load(in) && read;
        m_records.push_back(std::move(record));
        ++m_changes;
    }
    return read;
}

bool ModuleArray::MinimalSave(StreamOut& out)
{
    bool written = VarStruct::Save(out);
    // Also lets the loop below use the module without a null test.
    PurgeDead();
    written = out.WriteInt32(m_acceptedClass.GetID()) && written;
    written = out.WriteInt32(GetCount()) && written;
    for (const std::unique_ptr<ModuleAttachInfo>& record : m_records)
    {
        RefPoint* point = record->GetRefPoint();
        written = out.WriteString(record->GetModule()->GetName().c_str()) && written;
        written = out.WriteString(point != nullptr ? point->GetName() : String()) && written;
    }
    return written;
}

bool ModuleArray::MinimalLoad(StreamIn& in)
{
    if (!VarStruct::Load(in))
        return false;
    DeleteRecords();
    int32_t classId = 0;
    int32_t count = 0;
    if (!in.ReadInt32(classId) || !in.ReadInt32(count) || count < 0 ||
        count > in.BytesLeft() / kMinNamedRecordBytes)
        return false;
    m_acceptedClass = ClassID(classId);
    ++m_changes;
    ShipCarcass* carcass = GetCarcass();
    ModuleManager* modules = Root::GetModuleManager();
    for (int32_t i = 0; i < count; ++i)
    {
        String moduleName;
        String pointName;
        if (!in.ReadString(moduleName) || !in.ReadString(pointName))
            return false;
        BaseModule* module = modules != nullptr ? modules->CreateModule(moduleName.c_str()) : nullptr;
        if (module == nullptr)
            return false;
        // Goes through the hull rather than this array's own Attach. A refused module has no
        // owner, so it is killed here; modules fitted by earlier passes stay on the hull.
        if (carcass == nullptr || !carcass->AttachModule(module, pointName.c_str(), false))
        {
            LogError("ModuleArray::MinimalLoadState(): cannot attach module(%s) while loading carcass (%s)\n",
                     moduleName.c_str(), carcass != nullptr ? carcass->GetName().c_str() : "");
            module->Kill();
            return false;
        }
    }
    return true;
}
