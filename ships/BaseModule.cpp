/*
 * Keeps a fitted part and its ship in step through the attachment record. Loading, copying,
 * resetting, refitting and trashing the module report through NoteChanged, which reaches the ship
 * by that record and does nothing while there is none. Where the link itself goes, the report has
 * to come before the pointer is replaced or cleared. The attach type is a plain field outside the
 * stored variables, so saving, loading and XML reading each handle it separately.
 */
#include "ships/BaseModule.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "script/ScriptParam.h"
#include "ships/ModuleArray.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kBaseModuleRegistrar(13, "BaseModule", 1);
const ClassID CLSID_BaseModule(13);

// The script class of a pilot's handle.
constexpr int kPilotHandleClass = 22;

constexpr WordValue kAttachTypeWords[] = {
    {"", ONLY_FIGHTER},
    {"ALL_SHIPS", ALL_SHIPS},
    {"NOT_ALLOWED", NOT_ALLOWED},
    {"ONLY_FIGHTER", ONLY_FIGHTER},
    {"ONLY_BIGSHIP", ONLY_BIGSHIP},
};
} // namespace

std::span<const WordValue> GetAttachTypeWords()
{
    return kAttachTypeWords;
}

BaseModule::BaseModule(const char* name) : AbstractModule(name)
{
    SetVariableName("BaseModule");
}

BaseModule::~BaseModule()
{
    if (m_attachInfo != nullptr)
        m_attachInfo->ForgetModule();
}

const ClassID& BaseModule::GetStaticClassID()
{
    return CLSID_BaseModule;
}

bool BaseModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_BaseModule || AbstractModule::IsKindOf(id);
}

bool BaseModule::SaveState(StreamOut& out)
{
    // GameObject is named directly because AbstractModule declares SaveState pure.
    return GameObject::SaveState(out) && out.WriteInt32(m_attachType);
}

bool BaseModule::LoadState(StreamIn& in)
{
    const bool read = GameObject::LoadState(in) && in.ReadInt32(m_attachType);
    // Sent even after a failed read, which may already have replaced some of the values.
    NoteChanged();
    return read;
}

bool BaseModule::MinimalSaveState(StreamOut& out)
{
    SetHitPoints(GetMaxHitPoints());
    // The qualified call writes this class's record even when a derived class overrides SaveState.
    return BaseModule::SaveState(out);
}

bool BaseModule::OnLoaded(const XML::XMLElement& element)
{
    if (!AbstractModule::OnLoaded(element))
        return false;
    ReadWordChild(element, "attach_type", kAttachTypeWords, m_attachType);
    NoteChanged();
    return true;
}

void BaseModule::RestoreDefault()
{
    AbstractModule::RestoreDefault();
    NoteChanged();
}

void BaseModule::AssignFrom(const StoredVariable& other)
{
    AbstractModule::AssignFrom(other);
    NoteChanged();
}

void BaseModule::SetAttachInfo(ModuleAttachInfo* attachInfo)
{
    // The old record is told while m_attachInfo still points to it; setting the same record again
    // reports nothing.
    if (attachInfo != m_attachInfo)
        NoteChanged();
    m_attachInfo = attachInfo;
}

void BaseModule::NoteChanged()
{
    if (m_attachInfo != nullptr)
        m_attachInfo->NoteModuleChanged();
}

ShipCarcass* BaseModule::GetShip() const
{
    return m_attachInfo != nullptr ? m_attachInfo->GetCarcass() : nullptr;
}

void BaseModule::MoveToTrash()
{
    // The record goes on holding the dead module until it is next read; the ship learns now.
    NoteChanged();
    m_attachInfo = nullptr;
    GameObject::MoveToTrash();
}

float BaseModule::CallPilotHook(const char* hook, float value)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr || ship->GetPilot() == nullptr)
        return value;
    ScriptParam call(hook, 2, 1);
    call.PushHandle(kPilotHandleClass, ship->GetPilotUniqID());
    call.PushNumber(value);
    call.Execute();
    return static_cast<float>(call.GetNumber(1, value));
}
