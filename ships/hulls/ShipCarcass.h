#pragma once
// The hull of every piloted ship (fighters, corvettes, big ships, stations). On
// top of the carcass it carries an energy pool that feeds the shields and takes
// hits before the hull, flight values adjusted by its modules (and, once pilots
// exist, by its pilot and the mission scripts), sensors and a signature that
// speed, dust and cloaking change, the five module arrays with the virtual
// SYSTEM points, a poisoning state, the engine sound and the ship effects.
// Concrete ships implement the four persistence slots by calling the ship
// operations SaveState, LoadState, MinimalSaveState and MinimalLoadState below.
//
// Full record (after the carcass's): the three hook caches (input, output,
// remaining time, floats each); the poisoning record (rate, remaining); the aura
// list (count, then name string and life time each); the smoke list (count,
// then description name, emitter life, position x, y, z and rotation x, y, z, w
// each); the pilot's UniqID (0 for none); the array count and each array; the
// energy and hull restorers; five int32 (repair, booster and cloaking effect
// counts, cloaking state, last rocket count); the rate-of-fire bonus (float);
// the shader flag (int32).
// Minimal record: the carcass's minimal record, the array count and each
// array's minimal record (its modules by name).

#include "core/Serializable.h"
#include "core/TypedObjectRef.h"
#include "core/ValueRestorer.h"
#include "ships/ModuleArray.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/PoisoningRecord.h"

#include <functional>
#include <memory>
#include <vector>

class AbstractModule;
class BaseModule;
class MeshEffect;
class NullCarcass;
class RocketTarget;
class ShipFlight;
class SelectionRingFX;
class ShipGroup;
class SoundObject;

// The remembered answer of one mission-script hook: the value asked with, the answer and the
// seconds the answer still holds. Record: the three floats.
class PerkHookCache final : public Serializable
{
public:
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    float input = 0.0f;
    float output = 0.0f;
    float remaining = 0.0f;
};

class ShipCarcass : public BaseCarcass
{
public:
    // The damage kind that only the poisoning produces; it passes the shields.
    static constexpr int32_t kPoisonDamage = 3;
    static constexpr int32_t kSplashDamage = 2;
    static constexpr int32_t kLaserDamage = 4;
    // The message type of the sound flags the engine loop is made with (looping, 3D).
    static constexpr int32_t kEngineSoundFlags = 9;

    explicit ShipCarcass(const char* name);
    // Switches off the shader effects it shows, restores boosted engines and deletes the ring,
    // the engine sound and the arrays (which kills their modules).
    ~ShipCarcass() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The ship's records. Every concrete ship implements these slots by calling them
    // (ShipCarcass::SaveState and so on), so they have bodies but no ship is made without a class
    // of its own. A load answers false when a part is damaged; the parts after it are still read
    // where the record allows.
    bool SaveState(StreamOut& out) override = 0;
    bool LoadState(StreamIn& in) override = 0;
    // Hides the ring and fills the energy first.
    bool MinimalSaveState(StreamOut& out) override = 0;
    // False when the array count differs from the ship's arrays (none is read then).
    bool MinimalLoadState(StreamIn& in) override = 0;

    // The carcass's hook, then the "EPR" read becomes the signature's base.
    bool OnLoaded(const XML::XMLElement& element) override;
    // The carcass's Init, the arrays and virtual points, full energy, the mapping name; false
    // when the carcass fails or the places are more than any hull has.
    bool Init() override;
    bool PostLoad() override;
    bool OnStateLoaded() override;
    void OnStored(Inventory* inventory) override;
    void SetActive(bool on, bool force) override;
    void UpdateTrailColor() override;
    void Update(float dt) override;
    void MoveToTrash() override;

    // Pilot and side. The live pilot, or null (a dead one is let go of on the way).
    GamePilot* GetPilot() const;
    // The live pilot's flight, or null.
    ShipFlight* GetFlight() const;
    // The live pilot's flight's group, or null.
    ShipGroup* GetGroup() const;
    // The pilot's side (its team's name), or the empty name.
    HashString GetSide() const;
    // The name of the pilot's group, or the empty name.
    HashString GetGroupName() const;
    // The pilot's id, 0 without a live pilot.
    UniqID GetPilotUniqID() const;
    // Unbinds the current pilot, then binds the new one (null: none), taking it off its other ship
    // first.
    void SetPilot(GamePilot* pilot);
    // Lets go of the pilot when it is this ship's, without telling it: the pilot's own part of
    // letting go of each other.
    void ForgetPilot(const GamePilot* pilot);

    // The particle's position and velocity, as GetParticlePosition and GetParticleVelocity answer
    // them, from one look-up of the particle.
    void GetParticleState(int index, Vector3& position, Vector3& velocity) const;

    // Derived values.
    float GetMaxEnergy() const;
    float GetEnergyRestore();
    float GetMaxSpeed();
    float GetSteeringPower();
    float GetManeuverability() const;
    float GetSensorLength() const;
    // The hull's own sensor, without its radars.
    float GetHullSensorLength() const { return m_sensorLength.Get(); }
    float GetSensorResolution() const { return m_sensorResolution.Get(); }
    float GetSignature() override;
    void SetSignature(float signature) override;
    float GetFireRateFactor() const;
    // The values as the pilot's running effects change them; unchanged without a pilot.
    float ModifyRechargeTime(float t) const;
    float ModifyByPilotSpeed(float v) const;
    float ModifyByPilotManeuverability(float v) const;
    void AddFireRateBonus(float points) { m_fireRateBonus += points; }
    void SubtractFireRateBonus(float points) { m_fireRateBonus -= points; }
    float GetFireRateBonus() const { return m_fireRateBonus; }
    // Passes the power to the mesh's engines and keeps it (0..1) for the engine sound; nothing
    // without a mesh.
    void SetEnginePower(float power);
    float GetEnginePower() const { return m_enginePower; }

    // Sensors.
    bool CanSee(BaseCarcass* other);
    // The ships within the sensors' length that the ship sees, into the list; a ship the filter
    // (when given) does not want is not looked at.
    int FilterVisibleShips(IndexedList<BaseCarcass>& list, const std::function<bool(BaseCarcass&)>& wanted = {});
    int CollectGroupShipsInRadius(IndexedList<BaseCarcass>& list, float radius);
    int CollectHostileShipsInRadius(IndexedList<BaseCarcass>& list, float radius);
    // The ships the two above list, handed to visit one by one in the same order without a list;
    // false, with nothing visited, where they answer 0.
    bool ForEachGroupShipInRadius(float radius, const std::function<void(ShipCarcass&)>& visit);
    bool ForEachHostileShipInRadius(float radius, const std::function<void(ShipCarcass&)>& visit);
    bool IsGroupMemberInRange(ShipCarcass* other, float radius);

    // Fitting.
    bool AttachModule(BaseModule* module, const char* refPointName, bool checkAttachType);
    bool RemoveModule(BaseModule* module);
    bool CanAttachModule(BaseModule* module);
    bool IsAttachAllowed(const BaseModule* module) const;
    // The array of the class (a kind of BaseModule), grown by count when one exists; null for
    // any other class.
    ModuleArray* GetOrCreateArray(const ClassID& classId, int32_t count);
    ModuleArray* FindArrayForClass(const ClassID& classId) const;
    ModuleArray* FindArrayFor(const BaseModule* module) const;
    ModuleAttachInfo* FindAttachInfoByRefPoint(const RefPoint* point) const;
    int CollectModulesOfKind(IndexedList<BaseModule>& list, const ClassID& classId) const;
    // Each fitted module that is a kind of the class (every one for -1), in array order, through fn;
    // no list is made, and the records of a class are found once per change of the arrays.
    template <class Fn> void ForEachModule(int32_t classId, Fn fn) const;
    // Each fitted module of the class (subclasses included), in array order, through fn.
    template <class Module, class Fn> void ForEachModuleOf(Fn fn) const;
    bool GetRefPointsOfType(RefPoint::Type type, IndexedList<RefPoint>& list) const override;
    RefPoint* FindRefPoint(const char* name) const override;
    bool GetFreeRefPoints(RefPoint::Type type, IndexedList<RefPoint>& list) const;
    // The point of the type (by its name) and name among the ship's points of that type.
    RefPoint* FindRefPointOfType(const String& typeName, const String& name) const;
    virtual void ClearModuleArrays();
    const std::vector<std::unique_ptr<ModuleArray>>& GetModuleArrays() const { return m_arrays; }
    const std::vector<std::unique_ptr<RefPoint>>& GetSystemRefPoints() const { return m_systemPoints; }
    // The ref-point type of a type name ("UNKNOWN" for names outside the table).
    static RefPoint::Type RefPointTypeOf(const HashString& typeName);
    // The receiver's accepted bits become those of the fitted modules.
    void RecomputeReceiverFlags();

    // Messages, damage, defence and destruction.
    // The pilot (its AI) has every message first; one it does not take goes to the module arrays.
    // 0 for an inactive or dead ship.
    int OnCommand(Command* command) override;
    float TakeDamage(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit,
                     GamePilot* pilot) override;
    virtual int ShowShieldHit(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit);
    void Poison(const PoisoningRecord& record);
    const PoisoningRecord& GetPoisoning() const { return m_poisoning; }
    void ClearPoisoning() { m_poisoning = PoisoningRecord(); }
    float GetJammerPower() const;
    // A missile's test of the ship: the ship's anti-missile systems, then its flight's, may shoot
    // the rocket down; failing that, the jammers show their effect and try to jam it once together.
    void DefendAgainstRocket(RocketTarget& rocket);
    // The anti-missile systems alone: true when one of them shoots the rocket down.
    bool ShootDownWithAMS(RocketTarget& rocket);
    virtual bool HasReadyLauncher() const;
    virtual float GetBestLauncherRange() const;
    int32_t CountRockets() const;
    bool IsOutOfRockets() const;
    int CheckRocketsEmptied();
    void EnableLaunchers();
    void DisableLaunchers();
    bool HasEmptyGunGroup() const;
    // Tells the pilot's flight, when there is one, that the fitted modules changed (a launcher
    // that used its last rocket too).
    void TellFlightModulesChanged();
    // A gun array holds a gun the ship can use; a launcher holds rockets.
    bool HasGuns() const;
    bool HasRockets() const { return CountRockets() > 0; }
    void ArmSnipeOut(float damageIncrease);
    bool IsShown() const override;
    int Destroy() override;
    void OnDestroyed() override;
    // Takes the module off and puts it into space in a new holder beside the ship; null when it
    // cannot be detached.
    NullCarcass* ExcludeModuleToSpace(BaseModule* module);

    // Effects and the engine sound.
    int SetRepairEffect(bool on);
    int SetCloakEffect(bool on);
    int SetBoosterEffect(bool on);
    int RestoreEngineFX();
    bool ApplyAuraFX(const char* name, float lifeTime);
    void SetSelectionRing(bool on, bool forced);
    void ShowEffects();
    void HideEffects();
    int32_t GetRepairEffectCount() const { return m_repairCount; }
    int32_t GetCloakEffectCount() const { return m_cloakCount; }
    int32_t GetBoosterEffectCount() const { return m_boosterCount; }
    MeshEffect* GetShaderEffect() const { return m_shaderEffect; }
    float GetEngineSoundLevel() const { return m_engineLevel; }
    SoundObject* GetEngineSound() const { return m_engineSound; }

    float GetEnergy() const { return m_energy.Get(); }
    void SetEnergy(float energy) { m_energy.Set(energy); }
    float GetThreat() const { return m_threat.Get(); }
    const String& GetMappingName() const { return m_mappingName.Get(); }
    const HolderProperties& GetHolderProperties() const { return m_holder; }
    bool IsKillAwardPending() const { return m_killAwardPending.Get(); }
    bool IsRingWanted() const { return m_ringShown.Get(); }
    SelectionRingFX* GetSelectionRing() const { return m_selectionRing; }
    bool IsHullRestorerEnabled() const { return m_hullRestorer.IsEnabled(); }
    // Switches the hull restorer and starts its period afresh.
    void SetHullRestorer(bool enabled) { m_hullRestorer = ValueRestorer(&m_hullWork, 1.0f, enabled); }
    const PerkHookCache& GetHookCache(int index) const { return m_hookCaches[index]; }

private:
    // A killing hit from a ship of the player's side gives the player's pilots the kill's
    // experience, once.
    void AwardKillToPlayer(ShipCarcass* killer);
    // Class ids the ship asks its modules and itself about.
    static constexpr int32_t kBaseModuleId = 13;
    static constexpr int32_t kInterceptorId = 6;
    static constexpr int32_t kCorvetteId = 7;
    static constexpr int32_t kBigGunId = 16;
    static constexpr int32_t kSmallGunId = 17;
    static constexpr int32_t kTurretId = 20;
    static constexpr int32_t kRocketModuleId = 21;
    static constexpr int32_t kSystemModuleId = 25;
    // The script class of a pilot's handle.
    static constexpr int kPilotScriptClass = 22;

    enum HookIndex
    {
        kHookMaxSpeed,
        kHookShieldRestore,
        kHookSteering,
        kHookCount
    };

    // Lets go of the pilot, dead or alive, and makes it let go of this ship: a ship and its pilot
    // never hold one another one-sidedly, whichever of them goes first.
    void UnbindPilot();
    // Posts "ship gone" to the pilot's flight, when there is one.
    void TellFlightShipGone();
    // The cached answer of the hook, or the value itself without a pilot.
    float CallHook(HookIndex hook, float v);
    // The product of (1 + r x 0.01) over the maneuverability modules.
    float ManeuverabilityFactor() const;
    // Builds the five arrays from the places and the virtual system points; false when a count
    // is more than any hull has.
    bool BuildModuleArrays();
    void DeleteEngineSound();
    void EngineSoundStep(float dt);
    bool SaveEffectLists(StreamOut& out);
    bool LoadEffectLists(StreamIn& in);
    // Hangs the poison smoke of the description on the mesh with its emitter life, place and turn.
    void AddSmokeEffect(const char* description, float emitterLife, const Vector3& position,
                        const Quaternion& rotation);
    // The repair and cloak switches share one shader slot.
    int SetShaderEffect(bool on, bool repair);
    void SwitchEffects(bool on);

    // The ship's values ask the arrays for the modules of a few classes many times a tick: the
    // records of each class asked for and the array of each class are found once and kept until an
    // array or the set of arrays changes. The records of all classes lie in one block, each class's
    // records in one run, and a short index names each class with its run, so a question reads the
    // index and its own run rather than a list per class. A record kept for a class holds a module
    // of that class, or none yet (a loaded record binds its module later), so it is tested again
    // when read.
    struct KindEntry
    {
        ModuleAttachInfo* record;
        // The record's module, found to be of the class when the run was made, or null when it must
        // be tested when read. While no record's module has changed since it was noted, the record
        // still holds it, so it is read without a visit to the record.
        BaseModule* module;
        int32_t classId;
    };
    // A class's run in the lookups' kinds.
    struct KindRun
    {
        int32_t classId;
        uint32_t first;
        uint32_t count;
    };
    struct ModuleLookups
    {
        uint64_t fittingChanges = ~uint64_t{0};
        uint64_t moduleChanges = 0;
        std::vector<KindRun> runs;
        std::vector<KindEntry> kinds;
        std::vector<std::pair<int32_t, ModuleArray*>> arrays;
    };
    // The lookups, emptied first when they are out of date, their modules noted again when the
    // records' modules changed.
    ModuleLookups& CurrentLookups() const;
    // The class's run in the lookups' kinds, made when the class is asked for the first time.
    KindRun FindKindRun(int32_t classId) const;
    // The live module of the record's entry at the index in the lookups' kinds when it is of the
    // entry's class.
    BaseModule* KindModule(size_t index) const
    {
        const KindEntry& entry = m_lookups.kinds[index];
        if (entry.module != nullptr && m_lookups.moduleChanges == m_moduleChanges && !entry.module->IsDead())
            return entry.module;
        // A dead module is let go of by its record, as every reader of the record does.
        BaseModule* module = entry.record->GetModule();
        return module != nullptr && (entry.module != nullptr || module->IsKindOf(ClassID(entry.classId))) ? module
                                                                                                           : nullptr;
    }

    // The ship's own members begin with what the forces and the AI read of nearly every ship they
    // look at, many times a tick: the pilot, and the counts and lookups of the fitted modules that
    // the ship's values ask for. Mutable: reading the pilot lets go of a dead one.
    mutable TypedObjectRef<GamePilot> m_pilot;
    // The pilot's flight and that flight's group as last found, kept while the pilot held and the
    // forces' count of side changes (GameTeam::GetSidesStamp) stay: whatever takes a pilot out of
    // its flight or a flight out of its group, a death among them included, moves the count. A
    // link that was missing is not kept (a loaded reference is bound later without moving it, and
    // reading a pilot lets go of a dead one), so a pilot without a flight is asked every time and
    // a group not found yet is looked for again.
    struct SideLinks
    {
        uint64_t sides = ~uint64_t{0};
        const GameObject* pilot = nullptr;
        ShipFlight* flight = nullptr;
        ShipGroup* group = nullptr;
    };
    mutable SideLinks m_side;
    // Grows whenever an array joins or leaves the ship and whenever an array's records change (the
    // arrays raise it themselves); declared before the arrays, so that it outlives them.
    uint64_t m_fittingChanges = 0;
    // Grows whenever a record lets go of its module, or a module that hangs on its record dies or
    // reads its attach type anew, while the records stay (the records raise it themselves); declared
    // before the arrays, so that it outlives them.
    uint64_t m_moduleChanges = 0;
    // Declared before the arrays, so that it outlives them.
    mutable ModuleLookups m_lookups;
    // HasGuns' answer and the two counts it was found at. It is kept only when every gun it looked
    // at hangs on its record, so that whatever changes the answer moves a count: a record that
    // holds no module may still be bound to one by a load.
    struct GunsAnswer
    {
        uint64_t fittingChanges = ~uint64_t{0};
        uint64_t moduleChanges = 0;
        bool hasGuns = false;
    };
    mutable GunsAnswer m_guns;
    // A value the ship keeps, folded from a base over the modules of one class (its maximum energy
    // and its energy restore, its speed before the pilot and the hook change it, its maneuverability
    // factor, its sensors' length): the value, the bits of the base it was found from and the two
    // counts it was found at. It is kept only when every module it looked at hangs on its record and
    // knows that record, so that whatever changes the value moves a count (a module tells its record
    // of every change of its values) or the base.
    struct KeptValue
    {
        uint64_t fittingChanges = ~uint64_t{0};
        uint64_t moduleChanges = 0;
        uint32_t baseBits = 0;
        float value = 0.0f;
    };
    // The kept value while it holds; else the base folded over the fitted modules of the class, in
    // array order, kept when it may be.
    template <class Module, class Fold> float KeptOrFolded(KeptValue& kept, float base, Fold fold) const;
    // Whether every record of the class's run holds its module and is that module's record.
    bool ModulesHeard(int32_t classId) const;
    // Each kept value lies right behind the base it comes from, and the hooks' answers behind the
    // speed's, so that asking for one reads few lines of the ship.
    StoredFloat m_maxEnergy{0.0f};
    mutable KeptValue m_keptEnergy;
    StoredFloat m_maxSpeed{0.0f};
    mutable KeptValue m_keptSpeed;
    PerkHookCache m_hookCaches[kHookCount];
    StoredFloat m_steeringPower{0.0f};
    mutable KeptValue m_keptManeuverability;
    StoredFloat m_baseEnergyRestore{0.0f};
    mutable KeptValue m_keptEnergyRestore;
    StoredFloat m_sensorLength{0.0f};
    mutable KeptValue m_keptSensorLength;
    StoredFloat m_maneuverability{0.0f};
    StoredFloat m_sensorResolution{0.0f};
    StoredFloat m_threat{0.0f};
    StoredString m_mappingName{String()};
    StoredFloat m_baseFireRate{0.0f};
    HolderProperties m_holder;
    StoredFloat m_energy{0.0f};
    StoredBool m_ringShown{false};
    StoredBool m_killAwardPending{false};
    StoredString m_engineSoundName{String()};
    StoredString m_engineStartSound{String()};

    PoisoningRecord m_poisoning;
    // The restorers work on copies of energy and hit points that the update writes back.
    float m_energyWork = 0.0f;
    float m_hullWork = 0.0f;
    ValueRestorer m_energyRestorer{&m_energyWork, 1.0f, true};
    ValueRestorer m_hullRestorer{&m_hullWork, 1.0f, false};
    float m_fireRateBonus = 0.0f;
    int32_t m_lastRocketCount = 0;

    std::vector<std::unique_ptr<ModuleArray>> m_arrays;
    std::vector<std::unique_ptr<RefPoint>> m_systemPoints;

    MeshEffect* m_shaderEffect = nullptr;
    int32_t m_repairCount = 0;
    int32_t m_cloakCount = 0;
    int32_t m_boosterCount = 0;
    int32_t m_cloakState = 0;

    // The ring under the ship while its wanted state is on; hung under the mesh, deleted by the ship
    // (or by its layer when that goes first, which empties this).
    SelectionRingFX* m_selectionRing = nullptr;
    SoundObject* m_engineSound = nullptr;
    bool m_engineSoundCreated = false;
    float m_engineLevel = 0.0f;
    float m_enginePower = 0.0f;
    float m_engineRise = 1.0f;
    float m_engineFall = 1.0f;
};

template <class Fn> inline void ShipCarcass::ForEachModule(int32_t classId, Fn fn) const
{
    if (classId == -1)
    {
        for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        {
            for (ModuleArrayIterator it = array->BeginOfKind(-1); it != array->End(); ++it)
            {
                if (BaseModule* module = it.GetModule())
                    fn(*module);
            }
        }
        return;
    }
    // fn may ask the ship again, which adds to the lookups, so the records are read by index. Should
    // it change the arrays the walk ends, before it reads a record that may have gone.
    const KindRun run = FindKindRun(classId);
    const uint64_t fitting = m_fittingChanges;
    for (size_t i = run.first; i < run.first + run.count; ++i)
    {
        if (BaseModule* module = KindModule(i))
        {
            fn(*module);
            if (m_fittingChanges != fitting)
                return;
        }
    }
}

template <class Module, class Fn> inline void ShipCarcass::ForEachModuleOf(Fn fn) const
{
    ForEachModule(Module::GetStaticClassID().GetID(),
                  [&fn](BaseModule& module) { fn(static_cast<Module&>(module)); });
}
