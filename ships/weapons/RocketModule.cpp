/*
 * Runs a launcher's firing cycle and hands each launch to the rocket builder. Update drives Cycle,
 * which moves through idle, waiting for lock, firing and recharging on one shared fire timer.
 * TryLaunch is the step that subclasses replace: it settles the direction, warns the target and
 * calls Fire, and its answer decides whether the stock drops. Init must run before the first
 * launch, since it fills the stock and switches launching on. The information queries stand apart
 * from the cycle and build short-lived parts to read their values.
 */
#include "ships/weapons/RocketModule.h"

#include "ai/CommandKinds.h"
#include "audio/SoundControlActive.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Rand.h"
#include "core/XMLElement.h"
#include "forces/DiplomacyManager.h"
#include "game/Game.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketSeeker.h"

#include <algorithm>

// The three concrete launchers give RocketModule's 21 as their last number, in line with the
// inheritance in the header.
DEFINE_WEAPON_CLASS(RocketModule, 21, 14)
DEFINE_CONCRETE_WEAPON(SimpleRocket, 22, 21)
DEFINE_CONCRETE_WEAPON(HomingRocket, 23, 21)
DEFINE_CONCRETE_WEAPON(MIRVModule, 24, 21)

namespace
{
// The longest extra reload, in recharge times.
constexpr float kReloadSpread = 0.3f;
constexpr const char* kLaunchSound = "s_rocket_launch.wav";

// A temporary part of the rocket database for a question, killed again after fn has asked it.
template <class Part, class Answer, class Fn> Answer AskPart(const String& name, Answer fallback, Fn fn)
{
    // The fallback covers both a missing module manager and a name that yields no part of the
    // requested type.
    ModuleManager* modules = Root::GetModuleManager();
    Part* part = modules != nullptr ? modules->CreateObject<Part>(name.c_str()) : nullptr;
    if (part == nullptr)
        return fallback;
    // The answer is held by value because the part is killed before returning; fn must not hand
    // out a pointer or reference into it.
    const Answer answer = fn(*part);
    part->Kill();
    return answer;
}
} // namespace

RocketModule::RocketModule(const char* name) : WeaponModule(name)
{
    SetVariableName("RocketModule");
    AddVariable(m_maxRocketCount, "max_rocket_count");
    AddVariable(m_seekingTime, "seeking_time");
    AddVariable(m_params, "RocketParams");
    AddVariable(m_rocketCount, "");
    AddVariable(m_rocketSpeed, "");
    AddVariable(m_launchEnabled, "");
}

bool RocketModule::Init()
{
    if (!WeaponModule::Init())
        return false;
    // Filled after the base Init has succeeded, so a failed one leaves both the stock and the
    // launch switch as they were.
    m_rocketCount.Set(m_maxRocketCount.Get());
    m_launchEnabled.Set(true);
    return true;
}

bool RocketModule::OnLoaded(const XML::XMLElement& element)
{
    if (!WeaponModule::OnLoaded(element))
        return false;
    // Each lookup depends on the one before, and any missing link ends with a null element.
    // Loading still succeeds then, and the rocket speed keeps its earlier value.
    const ModuleManager* modules = Root::Find<ModuleManager>();
    const XML::XMLDocument* rockets = modules != nullptr ? modules->GetRocketDatabase() : nullptr;
    const XML::XMLElement* rocket =
        rockets != nullptr ? ModuleManager::FindChildElementByName(rockets->FirstChildElement(),
                                                                   m_params.GetRocketName().c_str())
                           : nullptr;
    const XML::XMLElement* maxSpeed =
        rocket != nullptr ? rocket->FindChildElement("max_speed", true) : nullptr;
    // Read into a temporary so that a failed read cannot disturb the stored speed, which the
    // aiming relies on.
    StoredFloat speed(0.0f);
    if (maxSpeed != nullptr && speed.ReadXML(maxSpeed))
        m_rocketSpeed.Set(speed.Get());
    return true;
}

bool RocketModule::IsUsable() const
{
    return m_rocketCount.Get() > 0 && WeaponModule::IsUsable();
}

float RocketModule::GetMaxDistance()
{
    const ShipCarcass* ship = GetShip();
    if (ship == nullptr || ship->GetPilot() == nullptr)
        return WeaponModule::GetMaxDistance();
    return PilotHook("ModifyMissileMaxDistance", WeaponModule::GetMaxDistance());
}

void RocketModule::CalcPredictedPointToShoot()
{
    SolveAim(GetModulePoint().GetWorldPosition(), Vector3::kZero, m_rocketSpeed.Get());
}

int RocketModule::IsReadyForMissileAttack()
{
    return m_launchEnabled.Get() && m_rocketCount.Get() > 0 ? 1 : 0;
}

int RocketModule::CanFire(int32_t reserved)
{
    return m_launchEnabled.Get() ? WeaponModule::CanFire(reserved) : 0;
}

void RocketModule::SetRocketCount(int32_t count)
{
    const int32_t most = m_maxRocketCount.Get();
    // std::clamp needs its lower bound first, so the bounds swap when the maximum is negative.
    // With a maximum of 4, a count of 6 becomes 4; with a maximum of -1, a count of 3 becomes 0.
    m_rocketCount.Set(most >= 0 ? std::clamp(count, 0, most) : std::clamp(count, most, 0));
}

float RocketModule::GetRocketDamage()
{
    return AskPart<RocketDetonator>(m_params.GetDetonatorName(), 0.0f,
                                    [](RocketDetonator& detonator) { return detonator.GetDamage(); });
}

float RocketModule::GetAntiJammer()
{
    return AskPart<RocketSeeker>(m_params.GetSeekerName(), -1.0f,
                                 [](RocketSeeker& seeker)
                                 {
                                     // An unguided seeker gives the same -1 as a seeker that could
                                     // not be made, so callers cannot tell the two apart.
                                     const auto* homing = dynamic_cast<const HomingSeeker*>(&seeker);
                                     return homing != nullptr ? homing->GetAntiJammer() : -1.0f;
                                 });
}

int32_t RocketModule::GetMIRVCount()
{
    return AskPart<RocketDetonator>(m_params.GetDetonatorName(), int32_t{0},
                                    [](RocketDetonator& detonator)
                                    {
                                        const auto* mirv = dynamic_cast<const MIRVDetonator*>(&detonator);
                                        return mirv != nullptr ? mirv->GetMissileCount() : int32_t{0};
                                    });
}

void RocketModule::Update(float dt)
{
    WeaponModule::Update(dt);
    // On a zero step the timer stands still, but a cycle whose lock time has already been reached
    // can still launch.
    if (dt != 0.0f || CyclesWhilePaused())
        Cycle(dt);
}

float RocketModule::GetLockTime()
{
    const ShipCarcass* ship = GetShip();
    return ship != nullptr ? ship->ModifyRechargeTime(m_seekingTime.Get()) : m_seekingTime.Get();
}

void RocketModule::StartReload()
{
    // Sets the timer between -0.3 recharge times and 0, and the reload ends once it passes one
    // recharge time. With a recharge time of 10 it starts between -3 and 0, so the wait is 10 to
    // 13.
    SetFireTimer(-kReloadSpread * GetRechargeTime() * static_cast<float>(Rand()) /
                 static_cast<float>(kRandMax));
}

void RocketModule::NotifyTarget()
{
    ShipCarcass* ship = GetShip();
    BaseCarcass* target = GetTarget();
    if (ship == nullptr || target == nullptr)
        return;
    // The notice carries the pilot's ID and lives on the stack, so it is valid only during this
    // call.
    CommandIShootYou notice(ship->GetPilotUniqID());
    target->GetReceiver().OnCommand(&notice);
}

void RocketModule::Cycle(float dt)
{
    ShipCarcass* ship = GetShip();
    // Any of these conditions freezes the cycle: state and timer stay put and resume from there
    // once it clears.
    if (!IsEngaged() || GetTarget() == nullptr || ship == nullptr || IsDead() || m_rocketCount.Get() == 0)
        return;
    // Entering the lock does not restart the timer: the lock counts from the end of the last reload.
    SetFireTimer(GetFireTimer() + dt);
    const Vector3 origin = GetModulePoint().GetWorldPosition();
    if (GetFireState() == kIdle)
    {
        CalcPredictedPointToShoot();
        const AimSolution* aim = GetChosenAim();
        // Without an acceptable aim the launcher stays idle while its timer keeps growing, so a
        // lock that begins late may be complete at once.
        if (aim == nullptr || !IsAimPointAcceptable(origin + aim->aim))
            return;
        SetLastAim(aim->aim);
        SetFireState(kWaitingForLock);
    }
    // These are separate tests, not alternatives, so one step can pass from idle through the lock
    // to a launch.
    if (GetFireState() == kWaitingForLock)
    {
        if (GetFireTimer() < GetLockTime())
            return;
        SetFireState(kFiring);
        // The reload timer starts when firing begins, not when the rocket leaves. If a blocked
        // line of fire holds the launch for 4 seconds, those 4 already count towards the reload.
        StartReload();
    }
    if (GetFireState() == kFiring)
    {
        if (!m_launchEnabled.Get())
        {
            // The timer was restarted on entering this state, so a launcher switched off here must
            // wait out the lock time again.
            SetFireState(kIdle);
            return;
        }
        // TryLaunch has already chosen the state: idle to aim again, or still firing to retry on
        // the next step.
        if (!TryLaunch(origin))
            return;
        m_rocketCount.Set(m_rocketCount.Get() - 1);
        SetFireState(kRecharging);
        // Reported once, on the step that empties the stock, because an empty launcher returns at
        // the top of this method afterwards.
        if (m_rocketCount.Get() == 0)
        {
            ship->TellFlightModulesChanged();
            if (DiplomacyManager::IsPlayerShip(ship))
                ship->CheckRocketsEmptied();
        }
        return;
    }
    if (GetFireState() == kRecharging && GetRechargeTime() < GetFireTimer())
    {
        SetFireState(kIdle);
        // The second restart gives the coming lock its own random delay: with a lock time of 2 and
        // a recharge time of 10, it takes 2 to 5 seconds from here.
        StartReload();
    }
}

bool RocketModule::TryLaunch(const Vector3& origin)
{
    // The aim is solved again because the target may have moved since the lock began.
    CalcPredictedPointToShoot();
    const AimSolution* aim = GetChosenAim();
    if (aim == nullptr || !IsAimPointAcceptable(origin + aim->aim))
    {
        SetFireState(kIdle);
        return false;
    }
    const Vector3 direction = aim->aim;
    SetLastAim(direction);
    // Sent before the line of fire is tested, so the target is warned even by an attempt that is
    // then blocked, and again on each retry.
    if (GetMode() == kAttack)
        NotifyTarget();
    // Leaves the state at firing, unlike the failed aim above, so the lock is kept while something
    // stands in the way.
    if (!IsLineOfFireClear(origin, direction))
        return false;
    Fire(GetModulePoint(), direction, GetMode() == kMissileAttack ? 1 : 0);
    return true;
}

void RocketModule::Fire(ModulePoint& point, const Vector3& /*direction*/, int32_t flag)
{
    ShipCarcass* ship = GetShip();
    // A missing ship, a disabled launch and a missing pilot all end here, before any rocket or
    // sound is made.
    GamePilot* pilot = ship != nullptr && m_launchEnabled.Get() ? ship->GetPilot() : nullptr;
    if (pilot == nullptr)
        return;
    const Vector3 position = point.GetWorldPosition();
    RocketCarcass* rocket =
        GameModules::RocketBuilder::CreateRocket(m_params, pilot, position, point.GetWorldOrientation(),
                                                 ship->GetPhysicsVelocity().Length(), GetTarget(), flag);
    const Game* game = Root::Find<Game>();
    // Only a rocket that was really built is offered, together with the ID of the ship that
    // launched it.
    if (MovieManager* movies = game != nullptr ? game->GetMovieManager() : nullptr;
        movies != nullptr && rocket != nullptr)
        movies->OfferRocket(rocket, ship->GetUniqID());
    if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
        sounds->PlaySound3D(kLaunchSound, 0, position, 1.0f, 1);
}

SimpleRocket::SimpleRocket(const char* name) : RocketModule(name)
{
    SetVariableName("SimpleRocket");
}

HomingRocket::HomingRocket(const char* name) : RocketModule(name)
{
    SetVariableName("HomingRocket");
}

bool HomingRocket::TryLaunch(const Vector3& origin)
{
    // No aiming of its own: the missile's seeker homes.
    if (GetMode() == kAttack)
        NotifyTarget();
    const Vector3 forward = GetModulePoint().GetWorldOrientation().GetAxisZ();
    // A blocked line keeps the firing state, and no aim test here can send the launcher back to
    // idle. Cycle still demands an acceptable aim before the lock begins.
    if (!IsLineOfFireClear(origin, forward))
        return false;
    // The flag is 1 only in missile attack mode, where NotifyTarget is not called, so each mode
    // has its own way of warning the target.
    Fire(GetModulePoint(), forward, GetMode() == kMissileAttack ? 1 : 0);
    return true;
}

MIRVModule::MIRVModule(const char* name) : RocketModule(name)
{
    SetVariableName("MIRVModule");
}
