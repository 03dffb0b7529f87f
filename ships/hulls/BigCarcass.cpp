/*
 * Implements large hulls that carry an inventory, and on top of them a ship with a hangar and a
 * station without one. When such a hull is destroyed its pilot is killed first; the shared
 * destruction then calls OnDestroyed, which throws part of the cargo into space and kills the
 * rest. Saving writes the ship's base data, then the inventory, then the hangar, and loading must
 * read them in that order. MoveToTrash releases the hangar before the inventory, and after that
 * the save and load methods report failure.
 */
#include "ships/hulls/BigCarcass.h"

#include "ai/AIParameters.h"
#include "ai/HangarImplementation.h"
#include "ai/RandomDirectionInCone.h"
#include "audio/SoundControlActive.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MathUtil.h"
#include "core/Rand.h"
#include "core/XMLElement.h"
#include "effects/CarcassExplosionParams.h"
#include "effects/EffectCreation.h"
#include "engine/MeshObject.h"
#include "forces/ShipFlight.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/BaseModule.h"
#include "ships/Inventory.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/weapons/RocketModule.h"

#include <numbers>
#include <vector>

namespace
{
// The rows for BigShip and Station name id 4, their base class, as their last number. Only those
// two get a creator here; BigCarcass itself has none.
const ClassRegistrar kBigCarcassRow(4, "BigCarcass", 3);
const ClassID CLSID_BigCarcass(4);
const ClassRegistrar kBigShipRow(5, "BigShip", 4);
const ClassID CLSID_BigShip(5);
const ClassFactoryRegistrar kBigShipCreator(CLSID_BigShip, &CreateNew<BigShip>);
const ClassRegistrar kStationRow(8, "Station", 4);
const ClassID CLSID_Station(8);
const ClassFactoryRegistrar kStationCreator(CLSID_Station, &CreateNew<Station>);

// The sound channel of the world's one-shot voices.
constexpr int32_t kVoiceChannel = 0;

// Pushes a hull thrown out of a dying big hull on with that hull's motion, in a random direction,
// unless the push is too small to matter.
void PushThrownOut(BaseCarcass& thrown, const Vector3& velocity)
{
    // Three quarters of the momentum the thrown hull would have at this velocity: a speed of 2 and
    // a mass of 10 give a push of 15. The limit below is on the squared length, so pushes under
    // about 0.32 are dropped.
    const Vector3 push = velocity * (0.75f * thrown.GetMass());
    if (push.LengthSq() > 0.1f)
        thrown.AddImpulse(RandomDirectionInCone(push, std::numbers::pi_v<float>), 1);
}
} // namespace

BigCarcass::BigCarcass(const char* name) : ShipCarcass(name), m_inventory(std::make_unique<Inventory>())
{
    AddVariable(m_destroyedMeshName, "destroyed_mesh_name");
}

BigCarcass::~BigCarcass() = default;

const ClassID& BigCarcass::GetStaticClassID()
{
    return CLSID_BigCarcass;
}

bool BigCarcass::IsKindOf(const ClassID& id) const
{
    return id == CLSID_BigCarcass || ShipCarcass::IsKindOf(id);
}

bool BigCarcass::OnLoaded(const XML::XMLElement& element)
{
    if (!ShipCarcass::OnLoaded(element))
        return false;
    // A hull without an inventory still counts as loaded; only an inventory that fails to read is
    // an error.
    return m_inventory == nullptr || m_inventory->LoadFromXML(&element);
}

bool BigCarcass::Init()
{
    if (!ShipCarcass::Init())
        return false;
    // A name that is already set wins; otherwise a mesh called "cruiser" gets the wreck name
    // "cruiser_destroyed".
    if (m_destroyedMeshName.Get().IsEmpty())
        m_destroyedMeshName.Set(GetMeshName() + "_destroyed");
    return true;
}

int BigCarcass::Destroy()
{
    // A big hull's pilot never ejects.
    if (GamePilot* pilot = GetPilot())
    {
        // The pilot leaves the flight and the hull before being killed, so neither is left
        // pointing at a dead pilot, and ShipCarcass::Destroy finds none on board.
        if (ShipFlight* flight = pilot->GetFlight())
            flight->RemovePilot(pilot);
        SetPilot(nullptr);
        pilot->Kill();
    }
    return ShipCarcass::Destroy();
}

void BigCarcass::HeavyDamageFX(int32_t /*kind*/, const Vector3* /*direction*/, const CollisionHit* hit)
{
    // The script is read into a local copy on each call, because the hull's own parameters are not
    // loaded until it is destroyed. Where the base class adds smoke, this shows the script's fire
    // flame, and nothing if the script has no fire phase.
    CarcassExplosionParams script;
    Vector3 local;
    if (hit != nullptr && script.Init(GetExplosionScript().c_str()) && script.HasFirePhase() &&
        hit->GetLocalHitPoint(local))
        CreateExplosionEffect(script.fire_flame_efl_name.c_str(), local, hit->otherPart);
}

void BigCarcass::OnDestroyed()
{
    if (m_inventory == nullptr)
        return;
    const Vector3 velocity = GetPhysicsVelocity();
    // The share of the cargo that is lost with the hull: at 0.3 about three items in ten are
    // killed and the others are thrown out. Without AI parameters it is 0, so nearly everything
    // that can float free does.
    const float kept = g_AIParameters != nullptr ? g_AIParameters->m_percentToExcludeInventory : 0.0f;
    // Taking the first item out each time is what ends the loop. The item then belongs to no
    // inventory, so every branch must either place it in space or kill it.
    while (AbstractModule* object = m_inventory->TakeAt(0, 1))
    {
        const float r = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
        if (r > kept && object->IsKindOf(BaseModule::GetStaticClassID()))
        {
            // A module cannot float by itself, so it gets a NullCarcass as its holder, while a
            // stored hull is placed directly.
            PushThrownOut(*DropModuleNearby(static_cast<BaseModule*>(object)), velocity);
        }
        else if (r > kept && object->IsKindOf(BaseCarcass::GetStaticClassID()))
        {
            auto* carcass = static_cast<BaseCarcass*>(object);
            PlaceNearby(carcass);
            PushThrownOut(*carcass, velocity);
        }
        else
        {
            object->Kill();
        }
    }
}

void BigCarcass::MoveToTrash()
{
    // From here on m_inventory is null, which is why the other methods test it before use.
    m_inventory.reset();
    ShipCarcass::MoveToTrash();
}

void BigCarcass::SetInventory(std::unique_ptr<Inventory> inventory)
{
    // The previous inventory is destroyed with its replacement, so pointers to it must not be
    // kept.
    m_inventory = std::move(inventory);
}

Vector3 BigCarcass::RandomNearbyPosition() const
{
    // Whole degrees, 0 to 179 here and 0 to 359 for the azimuth. The point always lies one hull
    // size from the centre, so only the direction varies.
    const auto elevation = static_cast<float>(Rand() % 180) * kDegreesToRadians;
    const auto azimuth = static_cast<float>(Rand() % 360) * kDegreesToRadians;
    const Vector3 direction = Quaternion::FromAzimuthElevation(azimuth, elevation).GetAxisZ().GetNormalized();
    return GetPosition() + direction * GetSize();
}

void BigCarcass::PlaceNearby(BaseCarcass* carcass)
{
    if (carcass == nullptr)
        return;
    const Vector3 position = RandomNearbyPosition();
    carcass->SetActive(true, false);
    carcass->SetPosition(position, true);
    carcass->SetOrientation(GetOrientation(), true);
}

NullCarcass* BigCarcass::DropModuleNearby(BaseModule* module)
{
    const Vector3 position = RandomNearbyPosition();
    auto* holder = new NullCarcass();
    // The module is handed over before Init, and the pose is set after it, as for debris and wreck
    // pieces.
    holder->SetModule(module);
    holder->Init();
    holder->SetPosition(position, true);
    holder->SetOrientation(GetOrientation(), true);
    return holder;
}

bool BigCarcass::SaveBigHull(StreamOut& out)
{
    const bool written = ShipCarcass::SaveState(out);
    // The inventory is written even when the base part failed, because its call stands before the
    // test of that result. LoadBigHull mirrors this order.
    return m_inventory != nullptr && m_inventory->Save(out, false) && written;
}

bool BigCarcass::LoadBigHull(StreamIn& in)
{
    const bool read = ShipCarcass::LoadState(in);
    return m_inventory != nullptr && m_inventory->Load(in, false) && read;
}

bool BigCarcass::MinimalSaveBigHull(StreamOut& out)
{
    const bool written = ShipCarcass::MinimalSaveState(out);
    // The short form of the save stores the inventory by names only, so it must be read back with
    // LoadNames and not with Load.
    return m_inventory != nullptr && m_inventory->SaveNames(out) && written;
}

bool BigCarcass::MinimalLoadBigHull(StreamIn& in)
{
    const bool read = ShipCarcass::MinimalLoadState(in);
    return m_inventory != nullptr && m_inventory->LoadNames(in) && read;
}

// The hangar holds on to this ship by reference, so it must not outlive it; the ship owns it and
// releases it in MoveToTrash at the latest when trashed.
BigShip::BigShip(const char* name) : BigCarcass(name), m_hangar(std::make_unique<BigShipHangar>(*this))
{
    SetVariableName("BigShip");
}

BigShip::~BigShip() = default;

const ClassID& BigShip::GetStaticClassID()
{
    return CLSID_BigShip;
}

bool BigShip::IsKindOf(const ClassID& id) const
{
    return id == CLSID_BigShip || BigCarcass::IsKindOf(id);
}

bool BigShip::SaveState(StreamOut& out)
{
    const bool written = SaveBigHull(out);
    return m_hangar != nullptr && m_hangar->Save(out) && written;
}

bool BigShip::LoadState(StreamIn& in)
{
    const bool read = LoadBigHull(in);
    return m_hangar != nullptr && m_hangar->Load(in) && read;
}

bool BigShip::MinimalSaveState(StreamOut& out)
{
    const bool written = MinimalSaveBigHull(out);
    return m_hangar != nullptr && m_hangar->MinimalSave(out) && written;
}

bool BigShip::MinimalLoadState(StreamIn& in)
{
    const bool read = MinimalLoadBigHull(in);
    return m_hangar != nullptr && m_hangar->MinimalLoad(in) && read;
}

bool BigShip::OnLoaded(const XML::XMLElement& element)
{
    if (!BigCarcass::OnLoaded(element))
        return false;
    // The hangar is no variable of the ship's record: its element is a child of the ship's.
    return m_hangar == nullptr || m_hangar->StoredVariable::LoadFromXML(&element);
}

void BigShip::MoveToTrash()
{
    if (m_hangar != nullptr)
    {
        // The ships inside are killed while the hangar still exists, as nothing could reach them
        // through it afterwards.
        m_hangar->KillAllShips();
        m_hangar.reset();
    }
    BigCarcass::MoveToTrash();
}

// Rearms a docked ship from this ship's hold, then strips the launchers that are still empty. The
// silent flag only mutes the voice; the rearming happens either way.
void BigShip::OnShipDocked(ShipCarcass* ship, int silent)
{
    if (ship == nullptr)
        return;
    GamePilot* pilot = GetPilot();
    if (silent == 0 && pilot != nullptr && pilot->GetSide() == GetPlayerTeamName())
    {
        if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
            sounds->PlayVoice("s_ship_docked.wav", kVoiceChannel, 1.0f, 1);
    }
    Inventory* hold = GetInventory();
    bool emptyLauncher = false;
    std::vector<RocketModule*> launchers;
    // The launchers are gathered in a list first, so that removing modules later does not disturb
    // a walk over the ship's own modules.
    ship->ForEachModuleOf<RocketModule>([&launchers](RocketModule& launcher) { launchers.push_back(&launcher); });
    for (RocketModule* launcher : launchers)
    {
        // A launcher with room for 8 and 5 loaded asks for 3; if the hold yields 2 it ends with 7.
        // One that gets nothing but still has rockets is left alone.
        const int32_t missing = launcher->GetMaxRocketCount() - launcher->GetRocketCount();
        if (missing <= 0)
            continue;
        const int32_t taken = hold != nullptr ? hold->ConsumeRockets(launcher, missing) : 0;
        if (taken > 0)
            launcher->SetRocketCount(launcher->GetRocketCount() + taken);
        else if (launcher->GetRocketCount() == 0)
            emptyLauncher = true;
    }
    if (!emptyLauncher)
        return;
    for (auto it = launchers.rbegin(); it != launchers.rend(); ++it)
    {
        // A launcher taken off is no one's: it goes.
        if ((*it)->GetRocketCount() == 0 && ship->RemoveModule(*it))
            (*it)->Kill();
    }
}

void BigShip::Update(float dt)
{
    BigCarcass::Update(dt);
    if (m_hangar != nullptr)
        m_hangar->Update(dt);
}

void BigShip::PushWholeBody(const Vector3& impulse)
{
    HangarImplementation* gate = m_hangar != nullptr ? m_hangar->GetImplementation() : nullptr;
    // While ships wait in the queue or the gate is locked, pushes are ignored, so the big ship is
    // not shoved aside during a launch or docking.
    if (gate == nullptr || (gate->IsQueueEmpty() && !gate->IsGateLocked()))
        BigCarcass::PushWholeBody(impulse);
}

int BigShip::LaunchShip(ShipCarcass* ship)
{
    if (ship == nullptr || m_hangar == nullptr)
        return 0;
    // This only puts the ship in the queue; a result of 1 means it was accepted, not that it has
    // left.
    m_hangar->GetImplementation()->QueueLaunch(ship);
    return 1;
}

// Adds no hangar and no save methods of its own here, just its name and class identity on top of
// BigCarcass.
Station::Station(const char* name) : BigCarcass(name)
{
    SetVariableName("Station");
}

const ClassID& Station::GetStaticClassID()
{
    return CLSID_Station;
}

bool Station::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Station || BigCarcass::IsKindOf(id);
}
