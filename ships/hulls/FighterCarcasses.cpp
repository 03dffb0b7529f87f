/*
 * Implements the two small ships, Corvette and Interceptor: what becomes of their pilots when the
 * hull is lost, and for interceptors also docking, launching and a timed pause in collisions.
 * Destruction and EjectPilot both lead to DecideEject, which asks the mission script and then puts
 * the pilot in a pod, kills him or sends him home. OnDocked and OnLaunched form a pair: the first
 * links the ship to its carrier and puts it to rest, the second undoes that. Update runs the
 * collision timer and puts a label on pilotless ships.
 */
#include "ships/hulls/FighterCarcasses.h"

#include "ai/CommandKinds.h"
#include "ai/RandomDirectionInCone.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/GameObjectRef.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/ModuleManager.h"
#include "ships/RescuePodModule.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/NullCarcass.h"

#include <numbers>

namespace
{
// Objects at namespace scope in one file are initialized from top to bottom, so each class ID must
// stay above the factory registrar that takes it.
const ClassRegistrar kInterceptorRow(6, "Interceptor", 3);
const ClassID CLSID_Interceptor(6);
const ClassFactoryRegistrar kInterceptorCreator(CLSID_Interceptor, &CreateNew<Interceptor>);
const ClassRegistrar kCorvetteRow(7, "Corvette", 3);
const ClassID CLSID_Corvette(7);
const ClassFactoryRegistrar kCorvetteCreator(CLSID_Corvette, &CreateNew<Corvette>);

// The script class of a pilot's handle.
constexpr int kEjectingPilotClass = 22;

// The pilot leaves the ship in a rescue pod floating half the ship's size behind it: a pilot of the
// player's side joins the player's team, any other a new flight of his group. 1 when the pod was
// made, else 0 with nothing changed.
int EjectInPod(ShipCarcass& ship, GamePilot& pilot)
{
    ModuleManager* modules = Root::Find<ModuleManager>();
    NullCarcass* holder = modules != nullptr ? modules->CreateNullCarcass("rescuePod") : nullptr;
    BaseModule* module = holder != nullptr ? holder->GetModule() : nullptr;
    // Everything that can fail is tested before the pilot is touched; a holder that came without a
    // rescue pod is killed here, as nobody else takes it.
    if (module == nullptr || !module->IsKindOf(RescuePodModule::GetStaticClassID()))
    {
        if (holder != nullptr)
            holder->Kill();
        return 0;
    }
    ShipFlight* flight = ship.GetFlight();
    const HashString& playerTeam = GetPlayerTeamName();
    const HashString side = pilot.GetSide();
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    // The empty tests matter because two empty names would compare equal and put a pilot without a
    // side into the player's team.
    if (!side.IsEmpty() && !playerTeam.IsEmpty() && side == playerTeam)
    {
        if (flight != nullptr)
            flight->RemovePilot(&pilot);
        if (player != nullptr)
            player->AddPilot(&pilot);
    }
    else if (ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr)
    {
        // The new flight is fetched from the group before the pilot leaves the old one, which may
        // then be empty.
        ShipFlight* own = group->GetOrCreateFlight(HashString());
        flight->RemovePilot(&pilot);
        if (own != nullptr)
            own->AddPilot(&pilot);
    }
    // The pod receives the pilot before the ship gives him up.
    static_cast<RescuePodModule*>(module)->SetPilot(&pilot);
    ship.SetPilot(nullptr);
    pilot.SetLocationState(GamePilot::kLocationEjected);

    holder->SetPosition(ship.GetPosition() - ship.GetOrientation().GetAxisZ() * (ship.GetSize() * 0.5f), true);
    // Scaled by the holder's mass, so light and heavy pods get the same change of speed. At a ship
    // speed of 100 and a mass of 2 the push is 60, or 30 per unit of mass.
    const Vector3 push = ship.GetPhysicsVelocity() * (0.3f * holder->GetMass());
    holder->AddImpulse(RandomDirectionInCone(push, std::numbers::pi_v<float>), 1);
    return 1;
}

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
        return EjectInPod(ship, *pilot);
    if (result == 2.0)
    {
        // The ship lets go of the pilot first, so it does not keep a killed one.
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
        // Read only after AddPilot, so this is the flight the player's team gave him and not the
        // one he left.
        ShipFlight* home = pilot->GetFlight();
        if (PilotHolder* holder = toBaseTask && home != nullptr ? home->FindHolderByPilot(pilot) : nullptr)
            holder->SetTask(PilotHolder::kTaskToBase);
        // Going home answers 0 like death does, so EjectOnDestruction sends the flight no message
        // in either case.
        return 0;
    }
    // Any other number, such as 0 or 4, changes nothing: the pilot stays in the ship.
    LogError("Скриптовая функция вернула недопустимый результат\n");
    return 0;
}

// The eject decision of a destroyed ship; a flight that a pilot left in a pod hears that the ship
// is gone (held meanwhile, as the pilot leaving may leave it empty).
void EjectOnDestruction(ShipCarcass& ship, bool toBaseTask)
{
    GameObjectRef flight(ship.GetFlight());
    if (DecideEject(ship, toBaseTask) != 1)
        return;
    // The reference was filled from GetFlight, which makes the cast valid; it may be null if the
    // ship had no flight.
    if (auto* left = static_cast<ShipFlight*>(flight.Get()))
    {
        ForceMessage gone(ForceMessage::MSG_SHIP_GONE);
        left->ProcessMessage(&gone);
    }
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
    // Decided before the base class's destruction, because a pod needs the ship's flight, position
    // and velocity.
    EjectOnDestruction(*this, false);
    ShipCarcass::OnDestroyed();
}

// Answers 1 only for a pod. Unlike destruction, this path sends the flight no MSG_SHIP_GONE, since
// the ship is still there.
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
    // Differs from the corvette in the flag: a pilot sent home gets the task "to base" in his new
    // flight.
    EjectOnDestruction(*this, true);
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
    // Only whether the label is shown is stored; LoadState makes a new sign on the mesh. The order
    // of these fields must match LoadState.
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
    // The collision pause and the label are left out of the minimal record, so a ship loaded from
    // it gets neither from there.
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
        // The time is tested before dt is taken off, so collisions return one update after it runs
        // out: with 0.1 left and a dt of 0.25 it drops to -0.15 and the next update restores them.
        // Switching them off on each tick also resumes a pause read by LoadState, which sets only
        // the fields.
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
    // HasSign keeps a second label from being made each tick, and IsActive leaves out docked
    // ships, which OnDocked has made inactive.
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
    // The link may come from a loaded id, so the class is checked before the cast.
    GameObject* carrier = m_carrier.Get();
    return carrier != nullptr && carrier->IsKindOf(BigShip::GetStaticClassID()) ? static_cast<BigShip*>(carrier)
                                                                                : nullptr;
}

// A new call replaces the time left and does not add to it; with 0 or less, the next Update turns
// collisions on again.
void Interceptor::SuspendCollisionFor(float seconds)
{
    SetCollidable(false);
    m_noCollision = 1;
    m_noCollisionTime = seconds;
}

void Interceptor::OnDocked(BaseCarcass* carrier)
{
    m_carrier.Assign(carrier);
    // The flight's entry for this ship is sent to base here, and OnLaunched brings its task back
    // with RestoreTask. A ship without a flight skips this step.
    if (PilotHolder* member = FlightMember())
        member->SetToBase();
    CommandPlaceToHangarNotification docked;
    GetReceiver().OnCommand(&docked);
    if (GamePilot* pilot = GetPilot())
        pilot->SetLocationState(GamePilot::kLocationInBase);
    HideEffects();
    ClearPoisoning();
    // Activity, effects and the hull restorer are switched back in OnLaunched, so a change to one
    // method needs its counterpart in the other. The cleared poisoning is not brought back.
    SetActive(false, true);
    SetHullRestorer(true);
}

void Interceptor::OnLaunched()
{
    // From here on GetCarrier gives null, also for the calls below.
    m_carrier.Release();
    if (GamePilot* pilot = GetPilot())
        pilot->SetLocationState(GamePilot::kLocationInSpace);
    ShowEffects();
    SetActive(true, true);
    SetHullRestorer(false);
    if (PilotHolder* member = FlightMember())
        member->RestoreTask();
}

PilotHolder* Interceptor::FlightMember()
{
    ShipFlight* flight = GetFlight();
    return flight != nullptr ? flight->FindHolderByShip(this) : nullptr;
}
