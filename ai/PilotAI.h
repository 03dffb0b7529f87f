#pragma once
// The brain of a pilot that flies a ship. It takes the AI command messages
// its ship hands it (orders, reports of attackers and chasers, collisions),
// keeps a copy of what its strategies must see for exactly one tick, runs the
// current strategy every game tick, and turns the steering its tasks asked for
// into the ship's engine power. It owns one object of each of the fourteen
// strategies for its whole life and hands them itself as their PilotServices.
// The AI stands from its creation and stands again whenever its strategy is
// over.
//
// Record: the separator; the four variables (collided, time, steering,
// throttle); the pilot's UniqID; the command queue's block; the attackers and
// the chasers (count, then id and count each, ascending ids); the current
// strategy's class id (-1 for none; on load an id of no strategy stands); each
// strategy's record in slot order.

#include "ai/CommandQueue.h"
#include "ai/FlagSet.h"
#include "ai/PilotServices.h"
#include "core/SerializableObject.h"
#include "core/StoredVariables.h"
#include "core/TypedObjectRef.h"
#include "core/VarStruct.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GamePilot;
class ShipCarcass;
class Strategy;

class PilotAI final : public FlagSet, public SerializableObject, public PilotServices
{
public:
    // The strategy slots in member order: the order of attaching, saving and loading.
    enum StrategySlot : int
    {
        kStand,
        kDestruction,
        kMove,
        kActLikeMe,
        kCloaking,
        kMissileDefence,
        kRepair,
        kDefend,
        kEscort,
        kPatrol,
        kComeToHangar,
        kDockWingman,
        kLongRangeAttack,
        kComeToPortal,
        kStrategyCount
    };
    // The class id of each slot's strategy.
    static constexpr std::array<int32_t, kStrategyCount> kStrategyClassIDs = {
        110, 111, 112, 113, 115, 116, 117, 118, 121, 139, 119, 120, 138, 141};
    // The command type bits taken.
    static constexpr uint32_t kAcceptedCommands = 0x77FFFBD9;

    // Attaches the strategies, makes Stand current (started with 1) and accepts the commands.
    PilotAI();
    ~PilotAI() override;
    PilotAI(const PilotAI&) = delete;
    PilotAI& operator=(const PilotAI&) = delete;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Holds the pilot and makes its ship's body 0.1 heavier than the ship's mass (which saves
    // keep); logged and nothing held without a pilot or without its ship. On the first ship a
    // standing AI starts standing again, now that the ship's body can keep still.
    void OnAttach(GamePilot* pilot);
    // Takes the 0.1 off the body again; a dead pilot is only let go of. The reference stays.
    void OnDetach();
    // 1 when the command was taken (also when it then had no effect), 0 when the ship's modules
    // should have it; 1 for null. May kill the pilot, which deletes this AI: nothing is touched
    // after that.
    int OnCommand(Command* command) override;
    // One game tick: the clock, the debug line, the strategy, the queue cleared, the throttle.
    void Update(float dt);
    // Some pilot reported shooting at this one and has not reported leaving.
    bool IsAttacked() const { return !m_attackers.empty(); }
    // The current strategy's class id, -1 for none.
    int32_t GetStrategyClassID() const;
    // A strategy is current and it is ActLikeMe, or the ship leads its flight.
    bool IsSelfDirected();

    bool Save(StreamOut& out) override;
    // False at once for a bad separator or variables, and for an attacker or chaser count the
    // stream cannot hold (nothing of the maps is stored then); the pilot binds after the load.
    bool Load(StreamIn& in) override;
    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }

    // For tests and the debug display.
    const std::map<int32_t, int32_t>& GetAttackers() const { return m_attackers; }
    const std::map<int32_t, int32_t>& GetChasers() const { return m_chasers; }
    Strategy* GetCurrentStrategy() const { return m_current; }
    Strategy* GetStrategy(StrategySlot slot) const { return m_strategies[slot].get(); }
    float GetThrottle() const { return m_throttle.Get(); }
    Vector3 GetSteering() const { return m_steering.Get(); }
    // The held pilot; a dead one is let go of first.
    GamePilot* GetPilot();

    // PilotServices.
    CommandQueue* GetCommandQueue() override { return &m_queue; }
    float GetMaxSpeed() override;
    float GetManeuverability() override;
    UniqID GetShipUID() override;
    UniqID GetPilotUID() override;
    Quaternion GetOrientation() override;
    Vector3 GetParticleVelocity(int particle) override;
    Vector3 GetVelocity() override;
    Vector3 GetParticlePosition(int particle) override;
    void GetParticleStates(std::span<const int> particles, std::span<ParticleState> states) override;
    Vector3 GetPosition() override;
    Vector3 WorldToLocalPoint(const Vector3& point) override;
    Vector3 WorldToLocalDirection(const Vector3& direction) override;
    Vector3 LocalToWorldDirection(const Vector3& direction) override;
    float GetForceForSpeed(float speed) override;
    float GetSpeedFactor(float speed) override;
    float GetMass() override;
    float GetSize() override;
    void ApplyForce(const Vector3& force, int particle) override;
    void ApplyOuterForces(const std::array<Vector3, 6>& forces) override;
    int AddSteering(const Vector3& force) override;
    float GetTime() override { return m_time.Get(); }
    float GetFullSpeedForce() override;
    float GetSteeringPower() override;
    void SetWeaponTarget(BaseCarcass* target, int mode) override;
    void SetGunTarget(BaseCarcass* target, int mode) override;
    void SetRocketTarget(BaseCarcass* target, int mode) override;
    void StopWeapons() override;
    float GetWeaponAimPoint(Vector3* out) override;
    BaseCarcass* FindObstacleOnWay(const Vector3& point) override;
    size_t FindFreeWay(std::span<const Vector3> points) override;
    bool IsCollided() override { return m_collided.Get(); }
    void ClearCollided() override { m_collided.Set(false); }
    HashString GetSide() override;
    bool CollectVisibleEnemies(IndexedList<BaseCarcass>& list, float distance) override;
    bool IsEnemy(BaseCarcass* carcass) override;
    bool CanSee(BaseCarcass* carcass, float distance) override;
    float GetChaseDistance() override;
    float GetCloseCombatDistance() override;
    bool IsChasedBy(const UniqID& pilot) override;
    bool DockIntoMothership() override;
    ShipFlight* GetFlight() override;
    void GetFormationPosition(Vector3* position, Vector3* velocity) override;
    bool IsFlightLeader() override;
    bool IsPlayerMothership() override;
    bool IsInterceptor() override;
    bool IsCorvette() override;
    bool IsBigShip() override;
    bool IsStation() override;
    Vector3 GetTractorBeamPoint(const Vector3& target) override;
    bool IsFearless() override;
    void StartAMS() override;
    void StopAMS() override;
    void StartCloaking() override;
    void StopCloaking() override;
    void StartRepairers() override;
    void StopRepairers() override;
    float GetRepairRate() override;
    void RepairCarcass(BaseCarcass* carcass, float amount) override;
    void SetBodyFlag() override;
    void ClearBodyFlag() override;
    void EnableCollisions() override;
    void DisableCollisions() override;
    bool SetFlightFlag(int value) override;

private:
    // Tests place their own strategies into the slots.
    friend struct PilotAITestAccess;

    // The live pilot's ship, or null.
    ShipCarcass* GetShip();
    // The pilot can not steer while a special-action effect blocks its control.
    bool IsControlBlocked();
    // "I shoot you" and "I bomb you" from the attacker's pilot: the copy queued; the own group goes
    // to war with the attacker's (both ways with the player's group), the aggression is reported to
    // the friends nearby, and both groups recolour for the player.
    void ReportAttack(Command* command, UniqID attacker);
    // Every turret of the ship drops a target that is no longer an enemy.
    void RecheckTurretTargets();
    void QueueCopy(const Command& command);
    // The debug line over the ship while "ai_showstate" is on and a strategy is current.
    void ShowState(ShipCarcass& ship);
    void UpdateThrottle(ShipCarcass& ship, float dt);
    // Among hundreds of ships an AI's state has left the cache by its next tick. Each update asks
    // for the lines the next AI to update will read first (its values, its strategy's first
    // members, its pilot's special actions) and for the first line of the one after it, whose
    // pointers the next update reads. The next AI is a neighbour in the order of making: the
    // newer one while the updates walk from the oldest (a caller's own list of pilots), the older
    // one while they walk from the newest (the game objects' layer, which visits the newest
    // first), as the AI updated just before shows.
    void FetchNextAhead() const;
    // Stops the current strategy, makes the slot's current and starts it through start (a Kind&);
    // nothing when the slot holds no Kind.
    template <class Kind, class StartFn> void SwitchStrategy(StrategySlot slot, StartFn start);
    // Back to Stand, started with engage.
    void StandAgain(int32_t engage);
    static bool SaveMap(StreamOut& out, const std::map<int32_t, int32_t>& map);
    static bool LoadMap(StreamIn& in, std::map<int32_t, int32_t>& map);

    // The AIs in the order they were made.
    static inline PilotAI* s_lastMade = nullptr;
    // The AI whose update began last, to tell which way the updates walk; only compared, never read.
    static inline const PilotAI* s_lastUpdated = nullptr;

    // What a tick reads first lies together, beside the neighbours in the order of making.
    TypedObjectRef<GamePilot> m_pilot;
    Strategy* m_current = nullptr;
    PilotAI* m_previousMade = nullptr;
    PilotAI* m_nextMade = nullptr;
    CommandQueue m_queue;
    VarStruct m_variables;
    StoredBool m_collided{false};
    StoredFloat m_time{0.0f};
    StoredVector3 m_steering{Vector3()};
    StoredFloat m_throttle{0.0f};
    std::map<int32_t, int32_t> m_attackers;
    std::map<int32_t, int32_t> m_chasers;
    std::array<std::unique_ptr<Strategy>, kStrategyCount> m_strategies;
    // The own ship and the ships its flight lists, which no way is ever blocked by; the list is kept
    // so that a query allocates nothing.
    const std::vector<BaseCarcass*>& CollectOwnHulls(ShipCarcass& ship, ShipFlight* flight);
    std::vector<BaseCarcass*> m_ownHulls;
};
