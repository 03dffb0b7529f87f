/*
 * Wraps a single module in a hull that floats in space, and moves the module in and out of that
 * hull. SetModule and a successful LoadState both end in Register, which lists the holder with the
 * module manager and may show its sign. TakeModule hands the module out alive, while the
 * destructor and MoveToTrash kill one that is still held. A held module must be taken out or die
 * before SetModule accepts another.
 */
#include "ships/hulls/NullCarcass.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "game/Root.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"

namespace
{
const ClassRegistrar kNullCarcassRegistrar(10, "NullCarcass", 2);
const ClassID CLSID_NullCarcass(10);
const ClassFactoryRegistrar kNullCarcassCreator(CLSID_NullCarcass, &CreateNew<NullCarcass>);
} // namespace

NullCarcass::NullCarcass() : BaseCarcass("NullCarcass")
{
    SetVariableName("NullCarcass");
}

NullCarcass::~NullCarcass()
{
    LeaveFloatingList();
    m_module.KillAndRelease();
}

const ClassID& NullCarcass::GetStaticClassID()
{
    return CLSID_NullCarcass;
}

bool NullCarcass::IsKindOf(const ClassID& id) const
{
    return id == CLSID_NullCarcass || BaseCarcass::IsKindOf(id);
}

void NullCarcass::LeaveFloatingList()
{
    if (ModuleManager* modules = Root::Find<ModuleManager>())
        modules->RemoveFloatingModule(this);
}

void NullCarcass::DiscardMesh()
{
    if (MeshObject* mesh = ReleaseMesh())
    {
        mesh->SetVisible(false);
        mesh->SetDeleteFlag(1);
    }
}

bool NullCarcass::SetModule(BaseModule* module)
{
    if (m_module.Get() != nullptr || module == nullptr)
        return false;
    m_module.Assign(module);
    HideSign();
    // Clears the old mass, because the module's mass is later added to whatever the holder has by
    // then.
    SetMass(0.0f);
    bool built = true;
    if (GetMesh() == nullptr || !(GetMeshName() == module->GetMeshName()))
    {
        SetMeshName(module->GetMeshName().c_str());
        DiscardMesh();
        built = InitCarcass(GetMeshName().c_str());
        if (!built)
        {
            // The module's own mesh failed, so the holder falls back to the empty mesh and can
            // still carry the module.
            SetMeshName(MeshObject::kEmptyMesh);
            built = InitCarcass(MeshObject::kEmptyMesh);
        }
    }
    // The holder weighs what its module weighs.
    SetMass(module->GetMass() + GetMassValue());
    Register();
    SetShortName(module->GetShortName().c_str());
    return built;
}

BaseModule* NullCarcass::GetModule()
{
    return static_cast<BaseModule*>(m_module.Get());
}

BaseModule* NullCarcass::TakeModule()
{
    DiscardMesh();
    BaseModule* module = GetModule();
    if (module == nullptr)
        return nullptr;
    SetMass(GetMassValue() - module->GetMass());
    // Releases without killing: the caller now has the module.
    m_module.Release();
    return module;
}

void NullCarcass::Register()
{
    ModuleManager* modules = Root::GetModuleManager();
    if (modules == nullptr)
        return;
    // SetModule and LoadState can both get here for one holder, so membership is tested first.
    if (!modules->IsFloatingModule(this))
        modules->AddFloatingModule(this);
    if (modules->GetShowFloatingModules() && GetMesh() != nullptr)
        m_sign.CreateSign(GetMesh());
}

bool NullCarcass::SaveState(StreamOut& out)
{
    const bool written = BaseCarcass::SaveState(out);
    return m_module.Save(out) && written;
}

bool NullCarcass::LoadState(StreamIn& in)
{
    if (!BaseCarcass::LoadState(in) || !m_module.Load(in))
        return false;
    Register();
    return true;
}

void NullCarcass::MoveToTrash()
{
    LeaveFloatingList();
    BaseCarcass::MoveToTrash();
    HideSign();
    m_module.KillAndRelease();
}
