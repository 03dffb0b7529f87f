/*
 * Steers a rocket in flight, one Update per tick, by pushing its body towards a point and then
 * turning its nose along the resulting velocity. SimpleSeeker settles on one aim point and keeps
 * it; HomingSeeker passes the target's present position to Steer until its homing bit is cleared,
 * then leaves the rest of the flight to SimpleSeeker. The stored aim point links the two: a
 * successful Jam writes it, and while it is zero SimpleSeeker picks one itself. Init must supply
 * the rocket first, since nothing is steered without one.
 */
#include "ships/weapons/RocketSeeker.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"

#include <cmath>

namespace
{
// The third argument carries the number of the base seeker: 44 for SimpleSeeker, 50 for
// HomingSeeker. RocketSeeker has no creator because it leaves Jam pure virtual and cannot be
// instantiated.
const ClassRegistrar kRocketSeekerRegistrar(44, "RocketSeeker", 0);
const ClassID CLSID_RocketSeeker(44);

const ClassRegistrar kSimpleSeekerRegistrar(50, "SimpleSeeker", 44);
const ClassID CLSID_SimpleSeeker(50);
const ClassFactoryRegistrar kSimpleSeekerCreator(CLSID_SimpleSeeker, &CreateNew<SimpleSeeker>);

const ClassRegistrar kHomingSeekerRegistrar(49, "HomingSeeker", 50);
const ClassID CLSID_HomingSeeker(49);
const ClassFactoryRegistrar kHomingSeekerCreator(CLSID_HomingSeeker, &CreateNew<HomingSeeker>);

// The script class of a pilot's handle.
constexpr int kJammedPilotScriptClass = 22;
// How far ahead an unguided rocket's point lies.
constexpr float kAimDistance = 1000.0f;
// Below this squared speed the nose keeps its heading; within this angle of the flight path too.
constexpr float kTurnSpeedSq = 0.1f;
// Half a degree, in radians.
constexpr double kTurnAngle = 0.008726646502812704;
// A jammed missile's course: 5 degrees and up to 30 more off the target, at any bearing.
constexpr float kJamMinAngle = 0.08726647f;
constexpr float kJamExtraAngle = 0.5235988f;
constexpr float kFullTurn = 6.2831855f;

float JamDraw()
{
    // Both values become floats before the division, since an integer division would drop the
    // fraction.
    return static_cast<float>(Rand()) / static_cast<float>(kRandMax);
}
} // namespace

RocketSeeker::RocketSeeker()
{
    SetVariableName("RocketSeeker");
    AddVariable(m_aimPoint, "");
    AddVariable(m_accuracy, "accuracy");
    AddVariable(m_notifyTarget, "");
}

const ClassID& RocketSeeker::GetStaticClassID()
{
    return CLSID_RocketSeeker;
}

bool RocketSeeker::IsKindOf(const ClassID& id) const
{
    return id == CLSID_RocketSeeker || GameObject::IsKindOf(id);
}

bool RocketSeeker::SaveState(StreamOut& out)
{
    // The chain stops at the first failure, and LoadState must read the references back in this
    // same order.
    return GameObject::SaveState(out) && m_rocket.Save(out) && m_target.Save(out) && m_pilot.Save(out);
}

bool RocketSeeker::LoadState(StreamIn& in)
{
    return GameObject::LoadState(in) && m_rocket.Load(in) && m_target.Load(in) && m_pilot.Load(in);
}

void RocketSeeker::Init(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot, int notifyTarget)
{
    m_rocket.Assign(rocket);
    m_target.Assign(target);
    m_pilot.Assign(pilot);
    m_notifyTarget.Set(notifyTarget != 0);
}

void RocketSeeker::MoveToTrash()
{
    // The rocket, its target and its pilot may all go in one level's end, which deletes them
    // regardless of references: nothing is held past this point.
    m_target.Release();
    m_rocket.Release();
    m_pilot.Release();
    GameObject::MoveToTrash();
}

RocketCarcass* RocketSeeker::GetRocket()
{
    return RTTI_cast<RocketCarcass>(m_rocket.Get());
}

BaseCarcass* RocketSeeker::GetTarget()
{
    return RTTI_cast<BaseCarcass>(m_target.Get());
}

GamePilot* RocketSeeker::GetPilot()
{
    return RTTI_cast<GamePilot>(m_pilot.Get());
}

Vector3 RocketSeeker::GetPosition()
{
    if (RocketCarcass* rocket = GetRocket())
        return rocket->GetPosition();
    LogError("RocketSeeker::GetPosition(): parent == NULL!!!\n");
    return Vector3::kZero;
}

void RocketSeeker::ShootDown()
{
    RocketCarcass* rocket = GetRocket();
    RocketDetonator* detonator = rocket != nullptr ? rocket->GetDetonator() : nullptr;
    if (detonator == nullptr)
        return;
    // The mark is set before the detonator expires, so whatever ExpireNow sets off can already see
    // it. Without a detonator neither step happens.
    rocket->SetIntercepted(true);
    detonator->ExpireNow();
}

void RocketSeeker::Steer(const Vector3& point, float dt)
{
    RocketCarcass* rocket = GetRocket();
    if (rocket == nullptr || dt == 0.0f)
        return;
    const Vector3 way = point - rocket->GetPosition();
    // Leaving here also keeps a zero vector away from GetNormalized when the rocket sits exactly
    // on the point.
    if (way.Length() <= m_accuracy.Get())
        return;
    const float maxSpeed = rocket->GetMaxSpeed();
    const Vector3 wanted = way.GetNormalized() * maxSpeed;
    // The impulse that would reach the wanted velocity in one step, so it cancels sideways drift
    // as well. With mass 2, velocity (0, 0, 60) and wanted (0, 0, 100) it is (0, 0, 80).
    Vector3 impulse = (wanted - rocket->GetPhysicsVelocity()) * rocket->GetMass();
    // Scaling the cap by dt allows the same push per second whatever the tick length.
    const float limit = rocket->GetImpulseForSpeed(maxSpeed) * dt;
    if (impulse.Length() > limit)
        impulse = impulse.GetNormalized() * limit;
    rocket->PushWholeBody(impulse);

    // Read again after the push, so that the nose follows the velocity the push has left.
    const Vector3 velocity = rocket->GetPhysicsVelocity();
    if (velocity.LengthSq() <= kTurnSpeedSq)
        return;
    const Vector3 flight = velocity.GetNormalized();
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN;
    // the comparison below would then fail and the nose would not turn.
    const double cosine =
        std::fmin(1.0, std::fmax(-1.0, static_cast<double>(flight.Dot(rocket->GetOrientation().GetAxisZ()))));
    if (std::acos(cosine) > kTurnAngle)
        rocket->SetOrientation(Quaternion::FromLookDirection(flight, GetUpVector(flight)), false);
}

SimpleSeeker::SimpleSeeker()
{
    SetVariableName("SimpleSeeker");
}

const ClassID& SimpleSeeker::GetStaticClassID()
{
    return CLSID_SimpleSeeker;
}

bool SimpleSeeker::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SimpleSeeker || RocketSeeker::IsKindOf(id);
}

void SimpleSeeker::Update(float dt)
{
    RocketCarcass* rocket = GetRocket();
    if (rocket == nullptr)
        return;
    // Zero stands for "not chosen yet", so the choice is made once. A rocket at (0, 0, 5) with a
    // target at (0, 0, 55) gets the point (0, 0, 1005), and later moves of the target change
    // nothing.
    if (GetAimPoint().IsZero())
    {
        BaseCarcass* target = GetTarget();
        Vector3 direction = target != nullptr ? target->GetPosition() - rocket->GetPosition()
                                              : rocket->GetOrientation().GetAxisZ();
        // A difference of 0.1 units or less stays as it is, which avoids normalizing a zero
        // vector; the point then lies at most 100 units away.
        if (direction.LengthSq() > 0.01f)
            direction.Normalize();
        SetAimPoint(rocket->GetPosition() + direction * kAimDistance);
    }
    Steer(GetAimPoint(), dt);
}

// The jamming distance is copied here, so a later change of the AI parameters does not reach a
// missile in flight, while Update reads the check interval anew.
HomingSeeker::HomingSeeker()
    : m_jamTimer(g_AIParameters != nullptr ? g_AIParameters->m_firstTimeNoJammer : 0.0f),
      m_jamDistance(g_AIParameters != nullptr ? g_AIParameters->m_jammerDistance : 0.0f)
{
    SetVariableName("HomingSeeker");
    AddVariable(m_antiJammer, "anti_jammer");
    AddVariable(m_jamTimer, "");
    AddVariable(m_jamDistance, "");
    AddVariable(m_attacker, "");
}

const ClassID& HomingSeeker::GetStaticClassID()
{
    return CLSID_HomingSeeker;
}

bool HomingSeeker::IsKindOf(const ClassID& id) const
{
    return id == CLSID_HomingSeeker || SimpleSeeker::IsKindOf(id);
}

bool HomingSeeker::SaveState(StreamOut& out)
{
    return SimpleSeeker::SaveState(out) && out.WriteInt32(m_homingFlags);
}

bool HomingSeeker::LoadState(StreamIn& in)
{
    return SimpleSeeker::LoadState(in) && in.ReadInt32(m_homingFlags);
}

void HomingSeeker::Init(RocketCarcass* rocket, BaseCarcass* target, GamePilot* pilot, int notifyTarget)
{
    SimpleSeeker::Init(rocket, target, pilot, notifyTarget);
    // Kept as an id beside the pilot reference, so the warning can still name the attacker after
    // the pilot is gone.
    m_attacker.Set(pilot != nullptr ? pilot->GetUniqID() : UniqID());
    if (target != nullptr && target->IsKindOf(ShipCarcass::GetStaticClassID()))
        m_homingFlags |= kTargetIsShip;
}

void HomingSeeker::Update(float dt)
{
    BaseCarcass* target = GetTarget();
    // Update never sets the bit again, so losing the target ends the homing. SimpleSeeker then
    // finds the aim point still zero and, with no target, goes straight ahead.
    if (target == nullptr)
        m_homingFlags &= ~kHoming;
    if ((m_homingFlags & kHoming) == 0)
    {
        SimpleSeeker::Update(dt);
        return;
    }
    RocketCarcass* rocket = GetRocket();
    if (rocket == nullptr)
        return;
    // Every live target, ship or not, is measured: the warning below needs the distance too.
    const float distanceSq = (target->GetPosition() - rocket->GetPosition()).LengthSq();
    const AIParameters* parameters = g_AIParameters;
    // A loaded flag word may call a hull of another kind a ship.
    auto* ship = (m_homingFlags & kTargetIsShip) != 0 ? RTTI_cast<ShipCarcass>(target) : nullptr;
    if (ship != nullptr)
    {
        // The timer also runs outside the jamming distance, so it may have expired long before the
        // missile comes within it.
        m_jamTimer.Set(m_jamTimer.Get() - dt);
        if (m_jamTimer.Get() <= 0.0f && distanceSq <= m_jamDistance.Get() * m_jamDistance.Get())
        {
            // The first expiry within the distance only arms the check; the defence is called from
            // the second one on. With an interval of 2 seconds the target ship gets its first
            // chance about 2 seconds after the arming.
            if ((m_homingFlags & kJamCheckArmed) == 0)
                m_homingFlags |= kJamCheckArmed;
            else
                ship->DefendAgainstRocket(*this);
            m_jamTimer.Set(parameters != nullptr ? parameters->m_timeCheckJammer : 0.0f);
        }
    }
    // Without parameters the radius is 0, so the warning goes out only at zero distance.
    const float warning = parameters != nullptr ? parameters->m_targetNotificationDistance : 0.0f;
    if (GetNotifyTarget() && distanceSq <= warning * warning)
    {
        // The notice lives on the stack, so a receiver must not keep its address after OnCommand
        // returns.
        CommandIBombardYou notice(m_attacker.Get(), rocket->GetPosition());
        target->GetReceiver().OnCommand(&notice);
        SetNotifyTarget(false);
    }
    // If the defence call above jams the missile, this tick still steers at the target; the new
    // course starts with the next Update.
    Steer(target->GetPosition(), dt);
}

int HomingSeeker::Jam(float power)
{
    BaseCarcass* target = GetTarget();
    RocketCarcass* rocket = GetRocket();
    if (target == nullptr || rocket == nullptr)
        return 0;
    float resistance = m_antiJammer.Get();
    if (GamePilot* pilot = GetPilot())
    {
        // The resistance passes through the pilot's own modifier and then the script hook, in that
        // order. Without a pilot the stored value goes to "JamRocket" unchanged.
        resistance = pilot->ModifyAntiJammer(resistance);
        ScriptParam hook("ModifyAntiJammerPower", 2, 1);
        hook.PushHandle(kJammedPilotScriptClass, pilot->GetUniqID());
        hook.PushNumber(resistance);
        hook.Execute();
        resistance = static_cast<float>(hook.GetNumber(1));
    }
    ScriptParam jam("JamRocket", 2, 1);
    jam.PushNumber(power);
    jam.PushNumber(resistance);
    jam.Execute();
    // The cast truncates, so a script result such as 0.9 counts as not jammed.
    if (static_cast<int>(jam.GetNumber(1)) == 0)
        return 0;
    Vector3 course = (target->GetPosition() - rocket->GetPosition()).GetNormalized();
    const Quaternion orientation = rocket->GetOrientation();
    // A draw of 0.5 gives 20 degrees: half of the extra 30, plus the minimum of 5.
    const float off = JamDraw() * kJamExtraAngle + kJamMinAngle;
    const float bearing = JamDraw() * kFullTurn;
    (Quaternion::FromAxisAngle(orientation.GetAxisY(), off) *
     Quaternion::FromAxisAngle(orientation.GetAxisZ(), bearing))
        .Rotate(course);
    // This goes together with clearing the homing bit: the next Update runs SimpleSeeker, which
    // flies to this point and picks none of its own because it is no longer zero.
    SetAimPoint(rocket->GetPosition() + course * kAimDistance);
    m_homingFlags &= ~kHoming;
    return 1;
}
