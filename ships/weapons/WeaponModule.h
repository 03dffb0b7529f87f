#pragma once
// The base of every gun, turret and rocket launcher. It owns what all weapons
// share: the target, the gun point shots leave from, the range and view limits,
// the recharge time, the two candidate aim solutions and the fire state; the
// concrete weapons fill in how they aim and how one shot leaves. The pilot AI
// drives a weapon through WeaponControl.
//
// Save record: BaseModule's (with the stored variables); the target's UniqID (0
// for none); the two aim solutions, 20 bytes each (aim x, y, z and time as
// floats, the valid flag as one byte, three zero bytes); the fire state and the
// mode (int32 each).

#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "ships/BaseModule.h"
#include "ships/ModulePoint.h"
#include "ships/weapons/PredictedAim.h"

class BaseCarcass;

// The class identity of a weapon class: its static id and the kind test up its parent.
#define WEAPON_MODULE_CLASS(Parent)                                                                          \
    static const ClassID& GetStaticClassID();                                                                \
    const ClassID& GetClassID() const override                                                               \
    {                                                                                                        \
        return GetStaticClassID();                                                                           \
    }                                                                                                        \
    bool IsKindOf(const ClassID& id) const override                                                          \
    {                                                                                                        \
        return id == GetStaticClassID() || Parent::IsKindOf(id);                                             \
    }

// The registry row and static class id of an abstract weapon class.
#define DEFINE_WEAPON_CLASS(Class, Id, ParentId)                                                             \
    namespace                                                                                                \
    {                                                                                                        \
    const ClassRegistrar k##Class##Row(Id, #Class, ParentId);                                                \
    }                                                                                                        \
    const ClassID& Class::GetStaticClassID()                                                                 \
    {                                                                                                        \
        static const ClassID id(Id);                                                                         \
        return id;                                                                                           \
    }

// The same for a concrete weapon class, which the module manager makes by its tag.
#define DEFINE_CONCRETE_WEAPON(Class, Id, ParentId)                                                          \
    namespace                                                                                                \
    {                                                                                                        \
    const ClassFactoryRegistrar k##Class##Creator(ClassID(Id), &CreateNew<Class>);                           \
    }                                                                                                        \
    DEFINE_WEAPON_CLASS(Class, Id, ParentId)

// How the pilot AI drives a weapon.
class WeaponControl
{
public:
    // Stores the mode, holds the target and engages; the chosen solution is forgotten.
    virtual void SetTarget(BaseCarcass* target, int32_t mode, int32_t reserved) = 0;
    // 1 with the world point the weapon aims at, or 0 when it has none.
    virtual float GetAimPoint(Vector3& point) = 0;
    // Disengages and lets go of the target.
    virtual void ClearTarget() = 0;
    // 1 when the target is strictly between the least and the greatest distance and there is ammunition.
    virtual int CanFire(int32_t reserved) = 0;
    virtual int HasAmmo() = 0;

protected:
    ~WeaponControl() = default;
};

class WeaponModule : public BaseModule, public WeaponControl
{
public:
    enum FireState : int32_t
    {
        kIdle = 0,
        kWaitingForLock = 1,
        kFiring = 2,
        kRecharging = 3,
    };
    enum Mode : int32_t
    {
        kSilent = 0,
        kAttack = 1,
        kMissileAttack = 2,
    };

    explicit WeaponModule(const char* name);

    WEAPON_MODULE_CLASS(BaseModule)

    bool SaveState(StreamOut& out) override;
    // False for a record cut short or damaged; nothing is read past the stream.
    bool LoadState(StreamIn& in) override;
    // The gun point is resolved afresh at the next update.
    bool OnStateLoaded() override;
    void OnAttach() override;
    void OnDetach() override;
    // A dead weapon lets go of its target, so neither keeps the other in the trash.
    void MoveToTrash() override;

    // The point shots leave from.
    virtual ModulePoint& GetModulePoint() { return m_gunPoint; }
    // "max_distance" and "dispersion"; guns pass them through the pilot's hooks.
    virtual float GetMaxDistance() { return m_maxDistance.Get(); }
    virtual float GetDispersion() { return m_dispersion.Get(); }
    // Hull to hull; -1 off a ship or without a live target.
    virtual float GetDistanceToTarget();
    // Fills the aim solutions and the chosen index.
    virtual void CalcPredictedPointToShoot() = 0;
    // Releases one shot from the point along the direction.
    virtual void Fire(ModulePoint& point, const Vector3& direction, int32_t flag) = 0;

    void SetTarget(BaseCarcass* target, int32_t mode, int32_t reserved) override;
    float GetAimPoint(Vector3& point) override;
    void ClearTarget() override;
    int CanFire(int32_t reserved) override;

    // "recharge_time" as the ship's fire rate and the pilot's effects change it.
    float GetRechargeTime();
    // Inside the view cone around the gun point's forward axis (its edge included) and the target
    // no farther than the greatest distance.
    bool IsAimPointAcceptable(const Vector3& point);
    // True when the nearest hull along the ray is none or the target: the firing ship counts.
    bool IsLineOfFireClear(const Vector3& origin, const Vector3& direction);
    // Binds the gun point to where the module hangs; false when it stays at the carcass's origin.
    bool UpdateModulePoint();

    void UpdatePass2(float dt) override { Update(dt); }
    // Resolves the gun point once, and leaves a burst when the target is gone.
    virtual void Update(float dt);

    // The live target (a dead one is let go of first), or null.
    BaseCarcass* GetTarget();
    int32_t GetMode() const { return m_mode; }
    int32_t GetFireState() const { return m_fireState; }
    bool IsEngaged() const { return m_engaged.Get(); }
    int32_t GetChosenSolution() const { return m_chosen.Get(); }
    const AimSolution& GetSolution(int index) const { return m_solutions[index]; }
    const Vector3& GetLastAim() const { return m_lastAim.Get(); }
    float GetFireTimer() const { return m_fireTimer.Get(); }
    float GetMinDistance() const { return m_minDistance.Get(); }
    float GetViewingAngle() const { return m_viewingAngle.Get(); }

protected:
    // The chosen solution, or null.
    const AimSolution* GetChosenAim() const;
    // Runs the solver from the shooter with the target's place and body-centre velocity and keeps the
    // quickest solution; the index stays -1 without one. The callers have a live target.
    void SolveAim(const Vector3& shooter, const Vector3& shooterVelocity, float speed);
    void SetChosenSolution(int32_t index) { m_chosen.Set(index); }
    void SetSolution(int index, const AimSolution& solution) { m_solutions[index] = solution; }
    void SetEngaged(bool engaged) { m_engaged.Set(engaged); }
    void SetLastAim(const Vector3& aim) { m_lastAim.Set(aim); }
    void SetFireTimer(float t) { m_fireTimer.Set(t); }
    void SetFireState(int32_t state) { m_fireState = state; }
    // The value through the pilot's hook of that name; the value itself without a pilot.
    float PilotHook(const char* hook, float value) { return CallPilotHook(hook, value); }

private:
    bool SaveSolutions(StreamOut& out) const;
    bool LoadSolutions(StreamIn& in);

    StoredFloat m_rechargeTime{0.0f};
    StoredFloat m_viewingAngle{0.0f};
    StoredFloat m_dispersion{0.0f};
    StoredFloat m_minDistance{0.0f};
    StoredFloat m_maxDistance{0.0f};
    StoredBool m_engaged{false};
    StoredVector3 m_lastAim{Vector3::kZero};
    StoredInt m_chosen{-1};
    StoredFloat m_fireTimer{0.0f};

    ModulePoint m_gunPoint;
    GameObjectRef m_target;
    int32_t m_mode = kAttack;
    AimSolution m_solutions[2];
    int32_t m_fireState = kIdle;
    bool m_gunPointResolved = false;
};
