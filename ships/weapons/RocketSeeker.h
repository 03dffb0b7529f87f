#pragma once
// The seekers: the part of a flying rocket that steers it. Each tick a seeker
// picks a point and pushes the rocket's body towards it, within a limit, and
// turns the nose along the flight path. A SimpleSeeker (an unguided rocket) fixes
// its point once, 1000 units ahead; a HomingSeeker (a missile) follows its
// target, warns the target once when near, offers itself to the target's
// anti-missile systems and jammers, and once jammed or without a target flies on
// like an unguided one. The rocket drives the update; the layer update does
// nothing.
//
// Every seeker is a RocketTarget, which the anti-missile systems and jammers of
// the target ship work on.
//
// Record: the game-object record, whose variables are the aim point, "accuracy"
// and the notify flag (a HomingSeeker adds "anti_jammer", the jamming timer, the
// jamming distance and the attacker's id); then the UniqIDs of the rocket, the
// target and the pilot (int32 each, 0 for none); a HomingSeeker then its flag word
// (int32).

#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "core/Vector3.h"

#include <cstdint>

class BaseCarcass;
class GamePilot;
class RocketCarcass;

// What anti-missile systems and jammers may do to a rocket.
class RocketTarget
{
public:
    virtual ~RocketTarget() = default;
    // Jamming with the power: 1 when the rocket is now jammed, else 0.
    virtual int Jam(float power) = 0;
    // The rocket's position; the zero vector (logged) without a live rocket.
    virtual Vector3 GetPosition() = 0;
    // Shot down: the rocket is intercepted and its detonator's time runs out.
    virtual void ShootDown() = 0;
};

class RocketSeeker : public GameObject, public RocketTarget
{
public:
    RocketSeeker();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // Replaces the three references (null for none) and sets the notify flag.
    virtual void Init(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot, int notifyTarget);
    // One tick of steering, driven by the rocket; nothing here.
    virtual void Update(float /*dt*/) {}
    // The rocket drives the seeker, so the layer's update does nothing.
    void UpdatePass2(float /*dt*/) override {}
    // Lets go of every reference on the way to the trash.
    void MoveToTrash() override;

    Vector3 GetPosition() override;
    void ShootDown() override;

    // Pushes the rocket towards the point, within the limit of its maximum speed, and turns its
    // nose along its flight; nothing within "accuracy" of the point or on a zero step.
    void Steer(const Vector3& point, float dt);

    RocketCarcass* GetRocket();
    BaseCarcass* GetTarget();
    GamePilot* GetPilot();
    const Vector3& GetAimPoint() const { return m_aimPoint.Get(); }
    float GetAccuracy() const { return m_accuracy.Get(); }
    bool GetNotifyTarget() const { return m_notifyTarget.Get(); }

protected:
    void SetAimPoint(const Vector3& point) { m_aimPoint.Set(point); }
    void SetNotifyTarget(bool notify) { m_notifyTarget.Set(notify); }

private:
    StoredVector3 m_aimPoint{Vector3::kZero};
    StoredFloat m_accuracy{0.0f};
    StoredBool m_notifyTarget{false};
    GameObjectRef m_pilot;
    GameObjectRef m_target;
    GameObjectRef m_rocket;
};

// An unguided rocket's seeker: flies to the point 1000 units towards where its target was at the
// first tick, or straight ahead.
class SimpleSeeker : public RocketSeeker
{
public:
    SimpleSeeker();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    void Update(float dt) override;
    // Never jammed.
    int Jam(float /*power*/) override { return 0; }
};

// A missile's seeker.
class HomingSeeker : public SimpleSeeker
{
public:
    // The flag word's bits.
    static constexpr int32_t kTargetIsShip = 1;
    static constexpr int32_t kHoming = 2;
    static constexpr int32_t kJamCheckArmed = 4;

    HomingSeeker();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // Also takes the pilot's id as the attacker and whether the target is a ship.
    void Init(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot, int notifyTarget) override;
    // The target's defence at its times, the warning once near, and the steering to the target;
    // without a target or once jammed, the unguided flight.
    void Update(float dt) override;
    // The mission's "JamRocket" with the power and the pilot-modified "anti_jammer"; jammed, the
    // rocket flies off 5 to 35 degrees from the target and homes no more.
    int Jam(float power) override;

    float GetAntiJammer() const { return m_antiJammer.Get(); }
    float GetJamTimer() const { return m_jamTimer.Get(); }
    float GetJamDistance() const { return m_jamDistance.Get(); }
    UniqID GetAttacker() const { return m_attacker.Get(); }
    int32_t GetHomingFlags() const { return m_homingFlags; }

private:
    StoredFloat m_antiJammer{0.0f};
    StoredFloat m_jamTimer;
    StoredFloat m_jamDistance;
    StoredUniqID m_attacker{UniqID()};
    int32_t m_homingFlags = kHoming;
};
