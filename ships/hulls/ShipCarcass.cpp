// The ship hull's data, derived values, update, fitting and records.

#include "ships/hulls/ShipCarcass.h"

#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"

#include "ai/AIParameters.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "effects/DustFX.h"
#include "engine/MeshEffect.h"
#include "engine/MeshObject.h"
#include "game/Game.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/BaseModule.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/physics/KinematicCarcass.h"
#include "ships/systems/SystemModules.h"

#include <bit>
#include <cmath>

namespace
{
const ClassRegistrar kShipCarcassRegistrar(3, "ShipCarcass", 2);
const ClassID kShipCarcassClassID(3);

// No hull has more places of one kind; a description asking for more is damaged.
constexpr int32_t kMaxPlaces = 256;
// Hit points a deactivated ship regains per second.
constexpr float kHullRestorePerSecond = 5.0f;

// CallHook indexes this table with its HookIndex, so the names must stay in the order of that
// enumeration.
constexpr const char* kHookNames[] = {"ModifyShipMaxSpeed", "ModifyShieldRestoreSpeed",
                                      "ModifyShipSteeringPower"};
} // namespace

// Three floats in a fixed order that LoadState repeats; the first failing write stops the rest.
bool PerkHookCache::SaveState(StreamOut& out)
{
    return out.WriteFloat(input) && out.WriteFloat(output) && out.WriteFloat(remaining);
}

bool PerkHookCache::LoadState(StreamIn& in)
{
    return in.ReadFloat(input) && in.ReadFloat(output) && in.ReadFloat(remaining);
}

ShipCarcass::ShipCarcass(const char* name) : BaseCarcass(name)
{
    SetVariableName("ShipCarcass");
    AddVariable(m_maxEnergy, "max_energy");
    AddVariable(m_baseEnergyRestore, "energy_restore");
    AddVariable(m_maxSpeed, "max_speed");
    AddVariable(m_maneuverability, "maneurability");
    AddVariable(m_steeringPower, "steering_power");
    AddVariable(m_sensorResolution, "sensor_resolution");
    AddVariable(m_sensorLength, "sensor_length");
    AddVariable(m_threat, "threat");
    AddVariable(m_mappingName, "mapping_name");
    AddVariable(m_baseFireRate, "");
    AddVariable(m_holder, nullptr);
    AddVariable(m_energy, "");
    AddVariable(m_ringShown, "");
    AddVariable(m_killAwardPending, "");
    AddVariable(m_engineSoundName, "engine_sound");
    AddVariable(m_engineStartSound, "engine_start_sound");
}

ShipCarcass::~ShipCarcass()
{
    // Each shown shader effect is switched off once; a pending one must not come back.
    if (m_repairCount != 0)
    {
        // A count of 3, say, is cut to 1 so that one switch-off ends the effect.
        m_repairCount = 1;
        m_cloakCount = 0;
        SetRepairEffect(false);
    }
    if (m_cloakCount != 0)
    {
        m_cloakCount = 1;
        SetCloakEffect(false);
    }
    if (m_boosterCount != 0 && GetMesh() != nullptr)
        GetMesh()->RestoreEngineFX();
    DeleteEngineSound();
    SetSelectionRing(false, true);
    // The arrays go before the system points, because their attach records can refer to those
    // points.
    ClearModuleArrays();
    m_systemPoints.clear();
    UnbindPilot();
}

const ClassID& ShipCarcass::GetStaticClassID()
{
    return kShipCarcassClassID;
}

bool ShipCarcass::IsKindOf(const ClassID& id) const
{
    return id == kShipCarcassClassID || BaseCarcass::IsKindOf(id);
}

bool ShipCarcass::OnLoaded(const XML::XMLElement& element)
{
    if (!BaseCarcass::OnLoaded(element))
        return false;
    // Keeps the signature read from the description as the base value that GetSignature starts
    // from each time it works the signature out.
    GetSignatureVariable().StoreDefault();
    return true;
}

bool ShipCarcass::Init()
{
    if (!BaseCarcass::Init())
        return false;
    if (!BuildModuleArrays())
        return false;
    // GetMaxEnergy walks the module arrays, so the energy is filled after they are built.
    m_energy.Set(GetMaxEnergy());
    // A description without a mapping name falls back to the flat image.
    if (m_mappingName.Get().IsEmpty())
        m_mappingName.Set(GetFlatImage());
    m_killAwardPending.Set(true);
    return true;
}

// Makes one array for each of the five module kinds, then the reference points of the system
// places. The counts come from the holder variable. Arrays that already exist are enlarged and not
// replaced, so a rebuild must call ClearModuleArrays first, as LoadState does.
bool ShipCarcass::BuildModuleArrays()
{
    const struct
    {
        int32_t classId;
        const StoredInt& count;
    } kinds[] = {{kTurretId, m_holder.turrets},
                 {kBigGunId, m_holder.bigGuns},
                 {kSmallGunId, m_holder.smallGuns},
                 {kRocketModuleId, m_holder.rockets},
                 {kSystemModuleId, m_holder.systems}};
    for (const auto& kind : kinds)
    {
        // The counts are checked in a pass of their own, so a damaged description is refused
        // before any array is made or enlarged.
        if (kind.count.Get() > kMaxPlaces)
        {
            LogError(
                "ShipCarcass('%s')::Init - %d places of one kind are more than a hull has (at most %d)\n",
                GetName().c_str(), kind.count.Get(), kMaxPlaces);
            return false;
        }
    }
    for (const auto& kind : kinds)
        GetOrCreateArray(ClassID(kind.classId), kind.count.Get());
    // The system points are made from scratch out of the array's place count. Numbering starts at
    // 1: three places give SYSTEM:system1, SYSTEM:system2 and SYSTEM:system3.
    m_systemPoints.clear();
    const ModuleArray* systems = FindArrayForClass(ClassID(kSystemModuleId));
    const int32_t places = systems != nullptr ? systems->GetMaxCount() : 0;
    for (int32_t i = 1; i <= places; ++i)
    {
        String text;
        text.Format("%s:system%d", "SYSTEM", i);
        auto point = std::make_unique<RefPoint>();
        point->SetText(text);
        m_systemPoints.push_back(std::move(point));
    }
    return true;
}

bool ShipCarcass::PostLoad()
{
    BaseCarcass::PostLoad();
    // Shows or hides the ring again according to the stored flag.
    SetSelectionRing(m_ringShown.Get(), true);
    // A full load binds the records' modules by id; each bound module learns its record here, or
    // it could not be ejected and its weapon would find no gun point.
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        array->LinkModules();
    // The records' modules are bound and know their records by now: what the ship found of them
    // before is found again, so that it can be kept.
    ++m_fittingChanges;
    return true;
}

bool ShipCarcass::OnStateLoaded()
{
    BaseCarcass::OnStateLoaded();
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        array->Relink();
    // An inactive ship must not show the effects that its record has just brought back.
    if (!IsActive())
        HideEffects();
    UpdateTrailColor();
    return true;
}

void ShipCarcass::OnStored(Inventory* inventory)
{
    BaseCarcass::OnStored(inventory);
    SetHullRestorer(true);
}

void ShipCarcass::SetActive(bool on, bool force)
{
    BaseCarcass::SetActive(on, force);
    // Only switching off touches the ring; switching the ship on again does not bring it back.
    if (!on)
        SetSelectionRing(false, true);
}

// Paints the trail in the flight's relation colour, or opaque white for a ship without a flight.
// Without a mesh there is nothing to paint.
void ShipCarcass::UpdateTrailColor()
{
    if (GetMesh() == nullptr)
        return;
    ShipFlight* flight = GetFlight();
    GetMesh()->SetTrailColor(flight != nullptr ? flight->GetRelationColor().ToARGB() : 0xFFFFFFFFu);
}

// Passes a value through a pilot script function and keeps the answer for a few seconds, since the
// getters that use it may be called often. The kept answer holds only for exactly the same input;
// a ship without a pilot and without a usable kept answer gets its value back unchanged.
float ShipCarcass::CallHook(HookIndex hook, float v)
{
    PerkHookCache& cache = m_hookCaches[hook];
    const Game* game = Root::Find<Game>();
    // With the game's time speed at 0, or without a game, kept answers are not used and the script
    // is asked on each call.
    const bool running = game != nullptr && game->GetTimeSpeed() != 0;
    if (running && cache.remaining > 0.0f && v == cache.input)
        return cache.output;
    if (GetPilot() == nullptr)
        return v;
    ScriptParam call(kHookNames[hook], 2, 1);
    call.PushHandle(kPilotScriptClass, GetPilotUniqID());
    call.PushNumber(v);
    call.Execute();
    const auto result = static_cast<float>(call.GetNumber(1, v));
    const float draw = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
    cache.input = v;
    cache.output = result;
    // The lifetime is random: draw lies between 0 and 1, so steering answers last 5 to 10 seconds
    // and the others 2 to 8. A draw of 0.5 gives 7.5 and 5. Update counts the time down.
    cache.remaining = hook == kHookSteering ? (draw + 1.0f) * 5.0f : draw * 6.0f + 2.0f;
    return result;
}

GamePilot* ShipCarcass::GetPilot() const
{
    return m_pilot.Get();
}

// Finds the flight through the pilot and remembers it together with the sides stamp and the pilot
// object. While neither has changed, the remembered flight is returned without asking the pilot.
ShipFlight* ShipCarcass::GetFlight() const
{
    const uint64_t sides = GameTeam::GetSidesStamp();
    if (m_side.sides == sides && m_side.pilot == m_pilot.PeekObject())
        return m_side.flight;
    GamePilot* pilot = GetPilot();
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    // The absence of a flight is remembered only for a ship without a pilot. A pilot who has no
    // flight yet is asked again on the next call.
    const bool keep = pilot == nullptr || flight != nullptr;
    // The all-ones stamp marks an entry as not to be reused. The group is reset as well, so
    // GetGroup looks it up anew for the new flight.
    m_side = {keep ? sides : ~uint64_t{0}, m_pilot.PeekObject(), flight, nullptr};
    return flight;
}

namespace
{
// The group of the ship's flight; null without a flight or a group.
ShipGroup* FlightGroupOf(const ShipCarcass& ship)
{
    ShipFlight* flight = ship.GetFlight();
    return flight != nullptr ? flight->GetGroup() : nullptr;
}
} // namespace

ShipGroup* ShipCarcass::GetGroup() const
{
    // GetFlight must run first: it refreshes m_side and drops a group that belonged to an earlier
    // flight.
    ShipFlight* flight = GetFlight();
    if (flight == nullptr)
        return nullptr;
    // A null group is not remembered, so a flight that joins a group later is noticed.
    if (m_side.group == nullptr)
        m_side.group = flight->GetGroup();
    return m_side.group;
}

HashString ShipCarcass::GetSide() const
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetSide() : HashString();
}

HashString ShipCarcass::GetGroupName() const
{
    ShipGroup* group = GetGroup();
    return group != nullptr ? group->GetName() : HashString();
}

UniqID ShipCarcass::GetPilotUniqID() const
{
    const GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetUniqID() : UniqID();
}

// Binds pilot and ship to each other in both directions. The present pilot is unbound first, and a
// pilot who sits in another ship is taken out of it, so a pilot never counts for two ships. Null
// just empties the seat.
void ShipCarcass::SetPilot(GamePilot* pilot)
{
    if (GamePilot* current = GetPilot())
    {
        // The reference is dropped before the pilot is told, so a call back into this ship finds
        // the seat empty.
        m_pilot.Release();
        current->SetShip(nullptr);
    }
    if (pilot == nullptr)
        return;
    if (ShipCarcass* other = pilot->GetShip(); other != nullptr && other != this)
        other->SetPilot(nullptr);
    m_pilot.Assign(pilot);
    // A dead pilot is not kept, and is not told of this ship either.
    if (pilot->IsDead())
    {
        m_pilot.Release();
        return;
    }
    pilot->SetShip(this);
}

// Clears the ship's side of the bond alone, without calling the pilot back. Another pilot's
// request leaves the present one in place.
void ShipCarcass::ForgetPilot(const GamePilot* pilot)
{
    if (m_pilot.PeekObject() == pilot)
        m_pilot.Release();
}

void ShipCarcass::UnbindPilot()
{
    // The pointer is read before the release, which would lose it; the pilot is then told to
    // forget this ship.
    GamePilot* pilot = m_pilot.Peek();
    m_pilot.Release();
    if (pilot != nullptr)
        pilot->ForgetShip(this);
}

void ShipCarcass::GetParticleState(int index, Vector3& position, Vector3& velocity) const
{
    const Particle particle = GetBody().GetParticleAt(index);
    position = particle.position.ToVector3();
    velocity = particle.velocity.ToVector3();
}

float ShipCarcass::ModifyRechargeTime(float t) const
{
    const GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->ModifyRechargeTime(t) : t;
}

float ShipCarcass::ModifyByPilotSpeed(float v) const
{
    const GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->ModifyMaxSpeed(v) : v;
}

float ShipCarcass::ModifyByPilotManeuverability(float v) const
{
    const GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->ModifyManeuverability(v) : v;
}

// Folds the modules of one class into a base value and keeps the result until the fitting, a
// module or the base changes. With a base of 100 and an adding fold, shields of 50 and 30 give
// 180, and later calls return 180 without a walk. A fold may depend only on module data whose
// changes move m_moduleChanges.
template <class Module, class Fold>
float ShipCarcass::KeptOrFolded(KeptValue& kept, float base, Fold fold) const
{
    // The base is compared by its bits, which is an exact test: even a NaN matches itself.
    const uint32_t baseBits = std::bit_cast<uint32_t>(base);
    if (kept.fittingChanges == m_fittingChanges && kept.moduleChanges == m_moduleChanges &&
        kept.baseBits == baseBits)
        return kept.value;
    // The counts as they were before the walk: a module that changes anything on the way moves them.
    const uint64_t fitting = m_fittingChanges;
    const uint64_t modules = m_moduleChanges;
    float value = base;
    ForEachModuleOf<Module>([&value, &fold](Module& module) { fold(value, module); });
    // The result is kept only if nothing moved the counts during the walk and each module of the
    // class is linked to its record. Otherwise the all-ones stamp makes the next call fold again.
    const bool keep = m_fittingChanges == fitting && m_moduleChanges == modules &&
                      ModulesHeard(Module::GetStaticClassID().GetID());
    kept = {keep ? fitting : ~uint64_t{0}, modules, baseBits, value};
    return value;
}

// Tells whether the modules of a class can be relied on to report their changes. One record
// without a module, or one module that does not point back to its record, as can happen before
// PostLoad links them, makes the answer false.
bool ShipCarcass::ModulesHeard(int32_t classId) const
{
    const KindRun run = FindKindRun(classId);
    for (size_t i = run.first; i < run.first + run.count; ++i)
    {
        const KindEntry& entry = m_lookups.kinds[i];
        if (entry.module == nullptr || entry.module->GetAttachInfo() != entry.record)
            return false;
    }
    return true;
}

// Shields add their energy to the ship's own.
float ShipCarcass::GetMaxEnergy() const
{
    return KeptOrFolded<ShieldModule>(m_keptEnergy, m_maxEnergy.Get(),
                                      [](float& energy, ShieldModule& shield)
                                      { energy += shield.GetShieldEnergy(); });
}

float ShipCarcass::GetEnergyRestore()
{
    const float restore = KeptOrFolded<ShieldModule>(m_keptEnergyRestore, m_baseEnergyRestore.Get(),
                                                     [](float& restore, ShieldModule& shield)
                                                     { restore += shield.GetShieldRestore(); });
    // The hook is applied outside the kept sum, because its answer expires with time and not with
    // the fitting.
    return CallHook(kHookShieldRestore, restore);
}

// Engines multiply, then the pilot's skill and last the script hook change the result. A base of
// 100 with engine ratios 1.2 and 1.5 reaches the pilot as 180.
float ShipCarcass::GetMaxSpeed()
{
    const float speed = KeptOrFolded<MovingForceModule>(m_keptSpeed, m_maxSpeed.Get(),
                                                        [](float& speed, MovingForceModule& engine)
                                                        { speed *= engine.GetMovingForceRatio(); });
    return CallHook(kHookMaxSpeed, ModifyByPilotSpeed(speed));
}

float ShipCarcass::ManeuverabilityFactor() const
{
    // The fold starts at 1, so a ship without improving modules keeps its plain values.
    // GetSteeringPower and GetManeuverability share this factor, but only the steering power also
    // goes through a script hook.
    return KeptOrFolded<ImproveManeuverabilityModule>(
        m_keptManeuverability, 1.0f,
        [](float& factor, ImproveManeuverabilityModule& improver) { factor *= improver.GetFactor(); });
}

float ShipCarcass::GetSteeringPower()
{
    return CallHook(kHookSteering,
                    ModifyByPilotManeuverability(m_steeringPower.Get() * ManeuverabilityFactor()));
}

float ShipCarcass::GetManeuverability() const
{
    return ModifyByPilotManeuverability(m_maneuverability.Get() * ManeuverabilityFactor());
}

float ShipCarcass::GetSensorLength() const
{
    // The longest reach counts, not the sum: a base of 500 with radars of 800 and 600 gives 800.
    return KeptOrFolded<RadarModule>(m_keptSensorLength, m_sensorLength.Get(),
                                     [](float& length, RadarModule& radar)
                                     { length = std::max(length, radar.GetMaxDistance()); });
}

float ShipCarcass::GetFireRateFactor() const
{
    // Only a pilot turns the percentages into a factor; without one it is exactly 1.
    const GamePilot* pilot = GetPilot();
    if (pilot == nullptr)
        return 1.0f;
    // Base rate and bonus are percentages and are added before the pilot changes them. If 10 and
    // 15 pass unchanged, the factor is 1.25.
    return 1.0f + pilot->ModifyFireRateBonus(m_baseFireRate.Get() + m_fireRateBonus) * 0.01f;
}

// Works out how visible the ship is from its base signature, its speed, a dust cloud around it and
// its cloaking modules. The variable's default holds the base and its current value the result; a
// set default flag means the result can be returned as it is.
float ShipCarcass::GetSignature()
{
    StoredFloat& epr = GetSignatureVariable();
    if (epr.HasDefault())
        return epr.Get();
    // Starts from the base again, so that the factors below do not pile up from one calculation to
    // the next.
    epr.RestoreDefault();
    float s = epr.Get();
    if (const AIParameters* ai = g_AIParameters)
    {
        // With m_nEPR at 2 and m_nCloud at 4, a base of 10 becomes 20 for a ship faster than
        // m_vMin, and 5 if it is also in a cloud. Values of zero or less switch a rule off, which
        // also avoids a division by zero.
        if (ai->m_nEPR > 0.0f && ai->m_vMin > 0.0f && GetPhysicsVelocity().Length() > ai->m_vMin)
            s *= ai->m_nEPR;
        if (ai->m_nCloud > 0.0f && DustFX::FindCloudAt(GetPosition()) != nullptr)
            s /= ai->m_nCloud;
    }
    ForEachModuleOf<CloakingModule>([&s](CloakingModule& cloak) { s = cloak.ApplyCloaking(s); });
    // The order matters: the variable still holds the base here, so the base becomes the default
    // before the result replaces it.
    epr.StoreDefault();
    epr.Set(s);
    return s;
}

// Sets a new base signature. The value is also stored as the default, since otherwise the next
// calculation would restore the old base over it.
void ShipCarcass::SetSignature(float signature)
{
    StoredFloat& epr = GetSignatureVariable();
    epr.Set(signature);
    epr.ClearHasDefault();
    epr.StoreDefault();
}

void ShipCarcass::SetEnginePower(float power)
{
    if (GetMesh() == nullptr)
        return;
    // The mesh gets the power as given, while the ship remembers it limited to the range 0 to 1.
    GetMesh()->SetEnginePower(power);
    m_enginePower = std::clamp(power, 0.0f, 1.0f);
}

// Tests another hull against the ship's own sensor first and then against its radars; one success
// is enough. The sensor uses its plain length here and not GetSensorLength, because each radar
// judges distance and signature itself.
bool ShipCarcass::CanSee(BaseCarcass* other)
{
    if (other == nullptr)
        return false;
    const float s = other->GetSignature();
    const float d = (other->GetPosition() - GetPosition()).Length();
    // The signature must be at least as wide as the resolution angle spans at that distance. For 1
    // degree at 1000 units this is 2 x 1000 x sin(0.5 degrees), about 17.5, so a signature of 10
    // stays unseen there.
    if (d <= m_sensorLength.Get() &&
        s >= 2.0f * d * std::sin(m_sensorResolution.Get() * kDegreesToRadians * 0.5f))
        return true;
    bool detected = false;
    ForEachModuleOf<RadarModule>([&](RadarModule& radar) { detected = detected || radar.Detects(s, d); });
    return detected;
}

int ShipCarcass::FilterVisibleShips(IndexedList<BaseCarcass>& list, const std::function<bool(BaseCarcass&)>& wanted)
{
    // An inactive or dead ship leaves the caller's list as it was, while a missing collision
    // manager leaves it empty. The result is 1 in each case.
    if (!IsActive() || IsDead())
        return 1;
    list.Clear();
    CollisionManager* collision = Root::Find<CollisionManager>();
    if (collision == nullptr)
        return 1;
    // The sphere uses the longest reach of sensor and radars, so it also offers candidates that
    // only a radar can detect.
    collision->VisitCarcassesInSphere(GetSensorLength(), GetPosition(),
                                      [&](BaseCarcass& carcass)
                                      {
                                          // CanSee comes last, so that its distance and radar work
                                          // is spent only on ships that passed the kind test and
                                          // the caller's filter.
                                          if (carcass.IsKindOf(kShipCarcassClassID) && (!wanted || wanted(carcass)) &&
                                              CanSee(&carcass))
                                              list.Append(&carcass);
                                      });
    return 1;
}

int ShipCarcass::CollectGroupShipsInRadius(IndexedList<BaseCarcass>& list, float radius)
{
    // Without a group the result is 0 and the list is left untouched; otherwise it is emptied and
    // refilled.
    if (FlightGroupOf(*this) == nullptr)
        return 0;
    list.Clear();
    ForEachGroupShipInRadius(radius, [&list](ShipCarcass& ship) { list.Append(&ship); });
    return 1;
}

int ShipCarcass::CollectHostileShipsInRadius(IndexedList<BaseCarcass>& list, float radius)
{
    if (FlightGroupOf(*this) == nullptr)
        return 0;
    list.Clear();
    ForEachHostileShipInRadius(radius, [&list](ShipCarcass& ship) { list.Append(&ship); });
    return 1;
}

bool ShipCarcass::ForEachGroupShipInRadius(float radius, const std::function<void(ShipCarcass&)>& visit)
{
    // The ships of the flights the pilot's group sees, within the radius (all of them for 0).
    ShipGroup* group = FlightGroupOf(*this);
    if (group == nullptr)
        return false;
    IndexedList<ShipFlight> visible;
    group->CollectVisible(visible);
    // Distances are compared squared, which saves a square root for each ship: a radius of 200 is
    // tested as 40000.
    const float radiusSquared = radius * radius;
    for (auto it = visible.Begin(); it != visible.End(); ++it)
    {
        // The members are read in place: the filtered walk over those with ships calls its test
        // through a std::function for each.
        for (auto member = (*it)->MembersBegin(); member != (*it)->MembersEnd(); ++member)
        {
            ShipCarcass* ship = (*member)->GetShip();
            // A flight member may have no ship and is then passed over.
            if (ship != nullptr &&
                (radius == 0.0f || (ship->GetPosition() - GetPosition()).LengthSq() <= radiusSquared))
                visit(*ship);
        }
    }
    return true;
}

bool ShipCarcass::ForEachHostileShipInRadius(float radius, const std::function<void(ShipCarcass&)>& visit)
{
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    // The name is fetched once before the walk and not for each ship.
    const HashString group = GetGroupName();
    // Without a group name the diplomacy filters nothing out.
    return ForEachGroupShipInRadius(radius,
                                    [&](ShipCarcass& ship)
                                    {
                                        if (diplomacy == nullptr || group.IsEmpty() ||
                                            diplomacy->IsAtWar(group, ship))
                                            visit(ship);
                                    });
}

bool ShipCarcass::IsGroupMemberInRange(ShipCarcass* other, float radius)
{
    ShipFlight* flight = GetFlight();
    ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr;
    // The group test stands before the use of the pilot, because a group is reached through a
    // flight and a flight through a pilot.
    if (other == nullptr || !IsActive() || !other->IsActive() || group == nullptr ||
        GetPilot()->GetLocationState() == GamePilot::kLocationInBase)
        return false;
    // A radius of 0 means any distance.
    if (radius != 0.0f && (other->GetPosition() - GetPosition()).LengthSq() > radius * radius)
        return false;
    // A ship without a flight counts; else it is one of the ships of the flights the group sees.
    return other->GetFlight() == nullptr || group->SeesObject(other);
}

// Runs one time step: script answers age, energy and hull recover, then sound, cloak effect and
// poison follow, and the hull's own update comes last. A dead ship does nothing.
void ShipCarcass::Update(float dt)
{
    if (IsDead())
        return;
    for (PerkHookCache& cache : m_hookCaches)
        cache.remaining -= dt;
    // In a step without time nothing is restored, and a signature already worked out stays valid.
    if (dt != 0.0f)
    {
        // The restorer works on a plain float, so the stored energy is copied out before its step
        // and written back after it. The hit points below take the same way.
        m_energyWork = m_energy.Get();
        m_energyRestorer.Update(dt, GetMaxEnergy(), GetEnergyRestore());
        m_energy.Set(m_energyWork);
        m_hullWork = GetHitPoints();
        m_hullRestorer.Update(dt, GetMaxHitPoints(), kHullRestorePerSecond);
        SetHitPoints(m_hullWork);
        // Marks the signature as out of date, so that the next GetSignature works it out from the
        // new speed and place.
        GetSignatureVariable().ClearHasDefault();
    }
    EngineSoundStep(dt);
    // The flight's cloak, or a plain cloaking module of the ship's own, keeps the effect shown.
    const ShipFlight* flight = GetFlight();
    bool plainCloak = flight != nullptr && flight->GetCloakFlag() != 0;
    ForEachModuleOf<CloakingModule>(
        [&plainCloak](CloakingModule& cloak)
        { plainCloak = plainCloak || !cloak.IsKindOf(FlightCloakingModule::GetStaticClassID()); });
    const int32_t wanted = plainCloak ? 1 : 0;
    // The effect is switched only when the answer changes, not again in each step.
    if (wanted != m_cloakState)
    {
        m_cloakState = wanted;
        SetCloakEffect(wanted != 0);
    }
    m_poisoning.Apply(*this, dt);
    // The poison may just have destroyed the ship, so its death is tested a second time.
    if (!IsDead())
        BaseCarcass::Update(dt);
}

// Fitting.

bool ShipCarcass::IsAttachAllowed(const BaseModule* module) const
{
    if (module == nullptr)
        return false;
    switch (module->GetAttachType())
    {
    case NOT_ALLOWED:
        return false;
    case ONLY_FIGHTER:
        return IsKindOf(ClassID(kInterceptorId)) || IsKindOf(ClassID(kCorvetteId));
    case ONLY_BIGSHIP:
        return IsKindOf(BigCarcass::GetStaticClassID());
    // Other attach types are allowed on any ship.
    default:
        return true;
    }
}

// Only asks, without changing the ship: the object must be a module, its attach type must suit
// this hull and one of the arrays must accept it.
bool ShipCarcass::CanAttachModule(BaseModule* module)
{
    return module != nullptr && module->IsKindOf(ClassID(kBaseModuleId)) && IsAttachAllowed(module) &&
           FindArrayFor(module) != nullptr;
}

// Fits a module into the first array that accepts it. Turning checkAttachType off skips only the
// attach type rule; an array must still accept the module. The flight hears of the change only
// after a successful fit.
bool ShipCarcass::AttachModule(BaseModule* module, const char* refPointName, bool checkAttachType)
{
    if (module == nullptr)
        return false;
    if (checkAttachType && !IsAttachAllowed(module))
    {
        LogError("ShipCarcass('%s')::AttachModule('%s') - attach not allowed by module attachType!\n",
                 GetName().c_str(), module->GetName().c_str());
        return false;
    }
    ModuleArray* array = FindArrayFor(module);
    if (array == nullptr || !array->Attach(module, refPointName))
        return false;
    TellFlightModulesChanged();
    // The slot mapping joins with the interface slots.
    return true;
}

void ShipCarcass::TellFlightModulesChanged()
{
    if (ShipFlight* flight = GetFlight())
    {
        ForceMessage changed(ForceMessage::MSG_SHIP_MODULES_CHANGED, static_cast<GameObject*>(this));
        flight->ProcessMessage(&changed);
    }
}

// Chooses the array by the module's class, without asking CanAccept. The flight is told only when
// that array has really let the module go.
bool ShipCarcass::RemoveModule(BaseModule* module)
{
    if (module == nullptr)
        return false;
    ModuleArray* array = nullptr;
    for (const std::unique_ptr<ModuleArray>& candidate : m_arrays)
    {
        if (module->IsKindOf(candidate->GetAcceptedClass()))
            array = candidate.get();
    }
    if (array == nullptr || !array->RemoveModule(module))
        return false;
    TellFlightModulesChanged();
    return true;
}

void ShipCarcass::RecomputeReceiverFlags()
{
    FlagSet& receiver = GetReceiver();
    // The flags are cleared first because Set only adds: without this, the flags of a removed
    // module would stay. Modules with flags 1 and 4 together give 5.
    receiver.Clear(receiver.GetFlags());
    ForEachModule(-1, [&receiver](BaseModule& module) { receiver.Set(module.GetReceiver().GetFlags()); });
}

// Returns the array for a class, making it if needed. For an array that exists the count is added
// to its limit, so 2 places and a call with 3 make 5. A class that is not a module gives null.
ModuleArray* ShipCarcass::GetOrCreateArray(const ClassID& classId, int32_t count)
{
    if (!ClassRegistry::Instance().Is_A(kBaseModuleId, classId.GetID()))
        return nullptr;
    if (ModuleArray* array = FindArrayForClass(classId))
    {
        array->SetMaxCount(array->GetMaxCount() + count);
        return array;
    }
    m_arrays.push_back(
        std::make_unique<ModuleArray>(this, classId, count, m_fittingChanges, m_moduleChanges));
    // The search above has just noted that this class has no array. Moving the count drops that
    // note, or the new array would not be found.
    ++m_fittingChanges;
    return m_arrays.back().get();
}

// Brings the remembered searches up to date before they are used. A change in the fitting throws
// them away, while a change in a module only refreshes the module pointers of the noted records.
ShipCarcass::ModuleLookups& ShipCarcass::CurrentLookups() const
{
    if (m_lookups.fittingChanges != m_fittingChanges)
    {
        m_lookups.runs.clear();
        m_lookups.kinds.clear();
        m_lookups.arrays.clear();
        m_lookups.fittingChanges = m_fittingChanges;
        m_lookups.moduleChanges = m_moduleChanges;
    }
    else if (m_lookups.moduleChanges != m_moduleChanges)
    {
        // The records stay where they were (a walk may be reading them); only their modules are
        // noted again.
        for (KindEntry& entry : m_lookups.kinds)
        {
            // Entries noted without a module stay that way until the fitting count moves and the
            // list is built again.
            if (entry.module != nullptr)
                entry.module = entry.record->PeekModule();
        }
        m_lookups.moduleChanges = m_moduleChanges;
    }
    return m_lookups;
}

// Returns where the records of one class lie in the shared list of noted records. The first
// request for a class walks the arrays and appends its records; later ones reuse the run. The run
// holds positions and not pointers, because the list can grow and move in memory.
ShipCarcass::KindRun ShipCarcass::FindKindRun(int32_t classId) const
{
    ModuleLookups& lookups = CurrentLookups();
    for (const KindRun& run : lookups.runs)
    {
        if (run.classId == classId)
            return run;
    }
    std::vector<KindEntry>& kinds = lookups.kinds;
    const size_t first = kinds.size();
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
    {
        for (int32_t i = 0; i < array->GetCount(); ++i)
        {
            ModuleAttachInfo* record = array->GetRecord(i);
            BaseModule* module = record->GetModule();
            // A record whose module cannot be had yet is noted for each class asked about, since
            // its kind is unknown.
            if (module == nullptr || module->IsKindOf(ClassID(classId)))
                kinds.push_back({record, module, classId});
        }
    }
    // If earlier runs filled entries 0 to 2, this one starts at 3. An empty run is noted too, so a
    // class without modules is not searched for again.
    lookups.runs.push_back({classId, static_cast<uint32_t>(first), static_cast<uint32_t>(kinds.size() - first)});
    return lookups.runs.back();
}

ModuleArray* ShipCarcass::FindArrayForClass(const ClassID& classId) const
{
    // The id -1 stands for no particular class, so no single array fits it.
    if (classId.GetID() == -1)
        return nullptr;
    ModuleLookups& lookups = CurrentLookups();
    for (const auto& [id, array] : lookups.arrays)
    {
        if (id == classId.GetID())
            return array;
    }
    ModuleArray* found = nullptr;
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
    {
        if (ClassRegistry::Instance().Is_A(classId.GetID(), array->GetAcceptedClass().GetID()))
        {
            found = array.get();
            break;
        }
    }
    // A failed search is noted as well and holds until the fitting count moves.
    lookups.arrays.emplace_back(classId.GetID(), found);
    return found;
}

ModuleArray* ShipCarcass::FindArrayFor(const BaseModule* module) const
{
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
    {
        // The first accepting array wins, so the order in which BuildModuleArrays creates them
        // decides between several.
        if (array->CanAccept(module))
            return array.get();
    }
    return nullptr;
}

ModuleAttachInfo* ShipCarcass::FindAttachInfoByRefPoint(const RefPoint* point) const
{
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
    {
        for (int32_t i = 0; i < array->GetCount(); ++i)
        {
            // Points are compared by identity, not by name. A null result is how GetFreeRefPoints
            // recognises a free place.
            if (array->GetRecord(i)->GetRefPoint() == point)
                return array->GetRecord(i);
        }
    }
    return nullptr;
}

// Returns 0 with an emptied list when the class is not a module class, and 1 otherwise, even if no
// module was found.
int ShipCarcass::CollectModulesOfKind(IndexedList<BaseModule>& list, const ClassID& classId) const
{
    list.Clear();
    if (!ClassRegistry::Instance().Is_A(kBaseModuleId, classId.GetID()))
        return 0;
    ForEachModule(classId.GetID(), [&list](BaseModule& module) { list.Append(&module); });
    return 1;
}

bool ShipCarcass::GetRefPointsOfType(RefPoint::Type type, IndexedList<RefPoint>& list) const
{
    list.Clear();
    // System places are not among the hull's own points, so the base is not asked for them. The
    // unknown type stands for all types and collects both sets. The listed system points belong to
    // the ship and end when the arrays are rebuilt.
    if (type != RefPoint::kSystem)
        BaseCarcass::GetRefPointsOfType(type, list);
    if (type == RefPoint::kSystem || type == RefPoint::kUnknown)
    {
        for (const std::unique_ptr<RefPoint>& point : m_systemPoints)
            list.Append(point.get());
    }
    return true;
}

RefPoint* ShipCarcass::FindRefPoint(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    // The hull's own points take precedence, and the base gets the name exactly as given.
    if (RefPoint* point = BaseCarcass::FindRefPoint(name))
        return point;
    String wanted = name;
    // Only the search among the system points trims and capitalises the name: " system2 " is
    // looked up as "SYSTEM2".
    wanted.TrimSpaces();
    wanted.ToUpper();
    for (const std::unique_ptr<RefPoint>& point : m_systemPoints)
    {
        if (point->GetName() == wanted)
            return point.get();
    }
    return nullptr;
}

bool ShipCarcass::GetFreeRefPoints(RefPoint::Type type, IndexedList<RefPoint>& list) const
{
    if (!GetRefPointsOfType(type, list))
        return false;
    // A point is free when no attach record refers to it.
    list.RemoveIf([this](RefPoint* point) { return FindAttachInfoByRefPoint(point) != nullptr; });
    return true;
}

RefPoint::Type ShipCarcass::RefPointTypeOf(const HashString& typeName)
{
    for (int32_t t = 0; t < RefPoint::kTypeCount; ++t)
    {
        if (RefPoint::GetTypeName(static_cast<RefPoint::Type>(t)) == typeName)
            return static_cast<RefPoint::Type>(t);
    }
    // An unmatched name gives the unknown type, with which GetRefPointsOfType collects the points
    // of all types.
    return RefPoint::kUnknown;
}

RefPoint* ShipCarcass::FindRefPointOfType(const String& typeName, const String& name) const
{
    IndexedList<RefPoint> points;
    GetRefPointsOfType(RefPointTypeOf(HashString(typeName.c_str())), points);
    for (int32_t i = 0; i < points.GetCount(); ++i)
    {
        // The name must match exactly here; unlike in FindRefPoint, it is neither trimmed nor
        // capitalised.
        if (points.GetItem(i)->GetName() == name)
            return points.GetItem(i);
    }
    return nullptr;
}

void ShipCarcass::ClearModuleArrays()
{
    // Arrays go one by one, so a module dying on the way sees the others still in place.
    while (!m_arrays.empty())
    {
        // The array leaves the list and the count moves before the array is destroyed at the end
        // of this pass. A search made meanwhile by a dying module therefore cannot reach it.
        std::unique_ptr<ModuleArray> array = std::move(m_arrays.back());
        m_arrays.pop_back();
        ++m_fittingChanges;
    }
}

// Records.

bool ShipCarcass::SaveState(StreamOut& out)
{
    bool written = BaseCarcass::SaveState(out);
    // Writing goes on after a failure, because the call stands before "&& written"; the result
    // still reports the failure. LoadState must read the parts in this same order.
    for (PerkHookCache& cache : m_hookCaches)
        written = cache.SaveState(out) && written;
    written = m_poisoning.SaveState(out) && written;
    written = SaveEffectLists(out) && written;
    written = m_pilot.Save(out) && written;
    written = out.WriteInt32(static_cast<int32_t>(m_arrays.size())) && written;
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        written = array->Save(out) && written;
    StreamTransfer saver(out);
    written = m_energyRestorer.Transfer(saver) && written;
    written = m_hullRestorer.Transfer(saver) && written;
    for (const int32_t value : {m_repairCount, m_boosterCount, m_cloakCount, m_cloakState, m_lastRocketCount})
        written = out.WriteInt32(value) && written;
    written = out.WriteFloat(m_fireRateBonus) && written;
    // The effect pointer itself cannot be saved, so the record only notes whether the effect is on
    // the mesh.
    const bool showsShader =
        m_shaderEffect != nullptr && GetMesh() != nullptr && GetMesh()->Contains(m_shaderEffect);
    return out.WriteInt32(showsShader ? 1 : 0) && written;
}

bool ShipCarcass::LoadState(StreamIn& in)
{
    bool read = BaseCarcass::LoadState(in);
    for (PerkHookCache& cache : m_hookCaches)
        read = cache.LoadState(in) && read;
    read = m_poisoning.LoadState(in) && read;
    read = LoadEffectLists(in) && read;
    read = m_pilot.Load(in) && read;
    // The old arrays must go first, as BuildModuleArrays would otherwise add the places to them: 4
    // turret places would become 8.
    ClearModuleArrays();
    int32_t count = 0;
    // Without the array count the rest of the record cannot be interpreted, so loading ends here.
    if (!in.ReadInt32(count))
        return false;
    if (!BuildModuleArrays())
        return false;
    if (count != static_cast<int32_t>(m_arrays.size()))
    {
        // Every ship saves all five of its arrays; another count is a damaged record.
        LogError("ShipCarcass('%s')::LoadState - %d module arrays saved, the ship has %d\n",
                 GetName().c_str(), count, static_cast<int32_t>(m_arrays.size()));
        return false;
    }
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        read = array->Load(in) && read;
    StreamTransfer loader(in);
    read = m_energyRestorer.Transfer(loader) && read;
    read = m_hullRestorer.Transfer(loader) && read;
    // The same five counters in the same order as in SaveState.
    for (int32_t* value : {&m_repairCount, &m_boosterCount, &m_cloakCount, &m_cloakState, &m_lastRocketCount})
        read = in.ReadInt32(*value) && read;
    read = in.ReadFloat(m_fireRateBonus) && read;
    int32_t showsShader = 0;
    if (!in.ReadInt32(showsShader))
        return false;
    // The old pointer is dropped in any case. If the record says the effect was shown, the mesh's
    // first effect is taken for it.
    m_shaderEffect = nullptr;
    if (showsShader != 0 && GetMesh() != nullptr)
        m_shaderEffect = GetMesh()->GetEffect(0);
    return read;
}

// Saving in this form changes the ship: its ring goes off and its energy is filled before the base
// record is written. The module arrays follow, preceded by their number.
bool ShipCarcass::MinimalSaveState(StreamOut& out)
{
    SetSelectionRing(false, true);
    m_energy.Set(GetMaxEnergy());
    bool written = BaseCarcass::MinimalSaveState(out);
    written = out.WriteInt32(static_cast<int32_t>(m_arrays.size())) && written;
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        written = array->MinimalSave(out) && written;
    return written;
}

bool ShipCarcass::MinimalLoadState(StreamIn& in)
{
    bool read = BaseCarcass::MinimalLoadState(in);
    // The minimal record does not hold the bonus, so it starts again from zero.
    m_fireRateBonus = 0.0f;
    int32_t count = 0;
    if (!in.ReadInt32(count))
        return false;
    // Unlike LoadState, this does not rebuild the arrays; they must already exist, as they do
    // after Init, and match the saved number.
    if (count != static_cast<int32_t>(m_arrays.size()))
    {
        LogError("ShipCarcass('%s')::MinimalLoadState - %d module arrays saved, the ship has %d\n",
                 GetName().c_str(), count, static_cast<int32_t>(m_arrays.size()));
        return false;
    }
    // The saved mass holds the fitted modules already; fitting them again must not add them twice.
    const float savedMass = GetMassValue();
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        read = array->MinimalLoad(in) && read;
    // With a saved mass of 120 that includes modules of 20, fitting them could leave 140; this
    // puts back 120.
    SetMass(savedMass);
    return read;
}
