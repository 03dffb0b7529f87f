#include "ships/RescuePodModule.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"

#include <cmath>

namespace
{
const ClassRegistrar kRescuePodRegistrar(42, "RescuePodModule", 13);
const ClassID CLSID_RescuePodModule(42);
const ClassFactoryRegistrar kRescuePodCreator(CLSID_RescuePodModule, &CreateNew<RescuePodModule>);
} // namespace

RescuePodModule::RescuePodModule(const char* name) : BaseModule(name)
{
    SetVariableName("RescuePodModule");
    // Saved, never read from a description.
    AddVariable(m_pilotName, "");
    AddVariable(m_callSign, "");
}

// The pilot may already be deleted by the release of the level, and the scripts with it, so a pod
// that never reached the trash only lets go of him.
RescuePodModule::~RescuePodModule() = default;

const ClassID& RescuePodModule::GetStaticClassID()
{
    return CLSID_RescuePodModule;
}

bool RescuePodModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_RescuePodModule || BaseModule::IsKindOf(id);
}

bool RescuePodModule::SaveState(StreamOut& out)
{
    GetPilot();
    return BaseModule::SaveState(out) && m_pilot.Save(out) && out.WriteString(m_pilotName.Get()) &&
           out.WriteString(m_callSign.Get());
}

bool RescuePodModule::LoadState(StreamIn& in)
{
    if (!BaseModule::LoadState(in) || !m_pilot.Load(in))
        return false;
    String pilotName;
    String callSign;
    if (!in.ReadString(pilotName) || !in.ReadString(callSign))
        return false;
    m_pilotName.Set(pilotName);
    m_callSign.Set(callSign);
    return true;
}

bool RescuePodModule::MinimalSaveState(StreamOut& out)
{
    const bool written = BaseModule::MinimalSaveState(out);
    LogMinimal();
    return written;
}

bool RescuePodModule::MinimalLoadState(StreamIn& in)
{
    const bool read = BaseModule::MinimalLoadState(in);
    LogMinimal();
    return read;
}

void RescuePodModule::LogMinimal() const
{
    LogInfo("RescuePodModule::MinimalSaveState : pilot name = %s, pilot callsign = %s \n",
            m_pilotName.Get().c_str(), m_callSign.Get().c_str());
}

void RescuePodModule::MoveToTrash()
{
    OnDestroyed();
    m_pilot.Release();
    BaseModule::MoveToTrash();
}

void RescuePodModule::SetPilot(GamePilot* pilot)
{
    m_pilot.Assign(pilot);
    GamePilot* live = GetPilot();
    if (live == nullptr)
    {
        SetShortName(m_callSign.Get().c_str());
        m_pilotName.Set(String());
        return;
    }
    SetCallSign(live->GetCallsign().c_str());
    m_pilotName.Set(live->GetName().GetString());
}

GamePilot* RescuePodModule::GetPilot()
{
    // A loaded id may name an object that is no pilot: the pod is then empty.
    GameObject* object = m_pilot.Get();
    GamePilot* pilot = RTTI_cast<GamePilot>(object);
    if (object != nullptr && pilot == nullptr)
        m_pilot.Release();
    return pilot;
}

GamePilot* RescuePodModule::TakePilot()
{
    GamePilot* pilot = GetPilot();
    m_pilot.Release();
    return pilot;
}

void RescuePodModule::SetCallSign(const char* text)
{
    m_callSign.Set(text);
    SetShortName(text);
}

void RescuePodModule::OnDestroyed()
{
    GamePilot* pilot = GetPilot();
    if (pilot == nullptr)
        return;
    ScriptParam call("Case_RescuePodDestruction", 1, 1);
    call.PushHandle(GamePilot::kScriptClass, pilot->GetUniqID());
    call.Execute();
    // Truncated as an integer would be: 1.9 saves the pilot, 0.5 and 2 do not.
    if (std::trunc(call.GetNumber(1)) == 1.0)
        return;
    // The script may have killed him or taken him out meanwhile.
    if (GamePilot* inside = GetPilot())
        inside->Kill();
    m_pilot.Release();
}
