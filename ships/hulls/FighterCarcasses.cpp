#include "ships/hulls/FighterCarcasses.h"

#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/NullCarcass.h"

namespace
{
const ClassRegistrar kInterceptorRow(6, "Interceptor", 3);
const ClassID CLSID_Interceptor(6);
const ClassFactoryRegistrar kInterceptorCreator(CLSID_Interceptor, &CreateNew<Interceptor>);
const ClassRegistrar kCorvetteRow(7, "Corvette", 3);
const ClassID CLSID_Corvette(7);
const ClassFactoryRegistrar kCorvetteCreator(CLSID_Corvette, &CreateNew<Corvette>);

// The script class of a pilot's handle.
constexpr int kEjectingPilotClass = 22;

// What the mission script's "Case_Eject" decides for the pilot of a dying small ship: 1 when it
// left in a rescue pod, else 0. Without a live pilot the script is not asked. A pilot going home
// joins the player's team; with toBaseTask its place in the flight the team gives it gets the
// task "to base".
int DecideEject(ShipCarcass& ship, bool toBaseTask)
{
    GamePilot* pilot = ship.GetPilot();
    if (pilot == nullptr)
        return 0;
    ScriptParam call("Case_Eject", 1, 1);
    call.PushHandle(kEjectingPilotClass, pilot->GetUniqID());
    call.Execute();
    const double result = call.GetNumber(1);
    if (result == 1.0)
    {
        // The pod is the rescue-pod module, which takes the pilot; until that class exists no pod
        // can be made and everything stays as it was.
        ModuleManager* modules = Root::Find<ModuleManager>();
        if (NullCarcass* pod = modules != nullptr ? modules->CreateNullCarcass("rescuePod") : nullptr)
            pod->Kill();
        return 0;
    }
    if (result == 2.0)
    {
        ship.SetPilot(nullptr);
        pilot->Kill();
        return 0;
    }
    if (result == 3.0)
    {
        if (ShipFlight* flight = ship.GetFlight())
            flight->RemovePilot(pilot);
        TeamManager* teams = Root::GetTeamManager();
        if (GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr)
            player->AddPilot(pilot);
        ship.SetPilot(nullptr);
        pilot->SetLocationState(GamePilot::kLocationInBase);
        ShipFlight* home = pilot->GetFlight();
        if (PilotHolder* holder = toBaseTask && home != nullptr ? home->FindHolderByPilot(pilot) : nullptr)
            holder->SetTask(PilotHolder::kTaskToBase);
        return 0;
    }
    LogError("Скриптовая функция вернула недопустимый результат\n");
    return 0;
}
} // namespace

Corvette::Corvette(const char* name) : ShipCarcass(name)
{
    SetVariableName("Corvette");
}

const ClassID& Corvette::GetStaticClassID()
{
    return CLSID_Corvette;
}

bool Corvette::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Corvette || ShipCarcass::IsKindOf(id);
}

void Corvette::OnDestroyed()
{
    // A pilot in a pod is also dropped from its flight, which joins with the forces.
    EjectPilot();
    ShipCarcass::OnDestroyed();
}

int Corvette::EjectPilot()
{
    return DecideEject(*this, false);
}

Interceptor::Interceptor(const char* name) : ShipCarcass(name)
{
    SetVariableName("Interceptor");
}

const ClassID& Interceptor::GetStaticClassID()
{
    return CLSID_Interceptor;
}

bool Interceptor::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Interceptor || ShipCarcass::IsKindOf(id);
}

void Interceptor::OnDestroyed()
{
    // A pilot in a pod is also dropped from its flight, which joins with the forces.
    EjectPilot();
    ShipCarcass::OnDestroyed();
}

int Interceptor::EjectPilot()
{
    return DecideEject(*this, true);
}

bool Interceptor::SaveState(StreamOut& out)
{
    bool written = ShipCarcass::SaveState(out);
    written = m_carrier.Save(out) && written;
    written = out.WriteInt32(m_noCollision) && written;
    written = out.WriteFloat(m_noCollisionTime) && written;
    return out.WriteInt32(m_label.HasSign() ? 1 : 0) && written;
}

bool Interceptor::LoadState(StreamIn& in)
{
    int32_t labelShown = 0;
    if (!ShipCarcass::LoadState(in) || !m_carrier.Load(in) || !in.ReadInt32(m_noCollision) ||
        !in.ReadFloat(m_noCollisionTime) || !in.ReadInt32(labelShown))
        return false;
    if (labelShown != 0)
        m_label.CreateSign(GetMesh());
    return true;
}

bool Interceptor::MinimalSaveState(StreamOut& out)
{
    const bool written = ShipCarcass::MinimalSaveState(out);
    return m_carrier.Save(out) && written;
}

bool Interceptor::MinimalLoadState(StreamIn& in)
{
    return ShipCarcass::MinimalLoadState(in) && m_carrier.Load(in);
}

void Interceptor::Update(float dt)
{
    ShipCarcass::Update(dt);
    if (m_noCollision != 0)
    {
        if (m_noCollisionTime > 0.0f)
        {
            m_noCollisionTime -= dt;
            SetCollidable(false);
        }
        else
        {
            m_noCollision = 0;
            SetCollidable(true);
        }
    }
    if (GetMesh() == nullptr)
    {
        m_label.DeleteSign();
        return;
    }
    const ModuleManager* modules = Root::Find<ModuleManager>();
    if (GetPilot() == nullptr && !m_label.HasSign() && !IsDead() && IsActive() && modules != nullptr &&
        modules->GetShowFloatingModules())
        m_label.CreateSign(GetMesh());
}

void Interceptor::MoveToTrash()
{
    // A dead ship holds no carrier: the carrier may go first.
    m_carrier.Release();
    ShipCarcass::MoveToTrash();
}

BigShip* Interceptor::GetCarrier()
{
    GameObject* carrier = m_carrier.Get();
    return carrier != nullptr && carrier->IsKindOf(BigShip::GetStaticClassID()) ? static_cast<BigShip*>(carrier)
                                                                                : nullptr;
}

void Interceptor::SuspendCollisionFor(float seconds)
{
    SetCollidable(false);
    m_noCollision = 1;
    m_noCollisionTime = seconds;
}

void Interceptor::OnDocked(BaseCarcass* carrier)
{
    m_carrier.Assign(carrier);
    // The flight member's task "to base" and the battle camera join with the forces and the
    // battle interface.
    CommandPlaceToHangarNotification docked;
    GetReceiver().OnCommand(&docked);
    if (GamePilot* pilot = GetPilot())
        pilot->SetLocationState(GamePilot::kLocationInBase);
    HideEffects();
    ClearPoisoning();
    SetActive(false, true);
    SetHullRestorer(true);
}

void Interceptor::OnLaunched()
{
    m_carrier.Release();
    if (GamePilot* pilot = GetPilot())
        pilot->SetLocationState(GamePilot::kLocationInSpace);
    ShowEffects();
    SetActive(true, true);
    SetHullRestorer(false);
}
