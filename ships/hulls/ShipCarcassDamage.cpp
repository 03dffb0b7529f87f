// How a ship meets the outside world: the orders handed to it, the damage road
// through the energy shields, poisoning, the launcher and gun questions the AI
// asks, destruction with the ejection of modules, and the move to the trash.

#include "ai/AIParameters.h"
#include "ai/RandomDirectionInCone.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Rand.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/BaseModule.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/ShipCarcass.h"

#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/Game.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "interface/BattleMode.h"
#include "interface/GameInterface.h"
#include "ships/physics/CollisionManager.h"
#include "ships/systems/SystemModules.h"
#include "ships/weapons/GunModule.h"
#include "ships/weapons/RocketModule.h"
#include "ships/weapons/RocketSeeker.h"

#include <cmath>
#include <numbers>

namespace
{
// The ship that made the hit, when it is one.
ShipCarcass* ShooterShip(const CollisionHit* hit)
{
    // A hit may come without a mover, or from something that is not a ship, such as a collision
    // with another object. The class check is what makes the static cast below valid, so callers
    // only need to test the result for null.
    if (hit == nullptr || hit->mover == nullptr || !hit->mover->IsKindOf(ShipCarcass::GetStaticClassID()))
        return nullptr;
    return static_cast<ShipCarcass*>(hit->mover);
}

// The current user profile, whose pauses the player's warnings ask; null without one.
const UserProfile* PlayerProfile()
{
    const Game* game = Root::GetGame();
    const UserProfileManager* profiles = game != nullptr ? game->GetUserProfileManager() : nullptr;
    return profiles != nullptr ? profiles->GetCurrent() : nullptr;
}

// A warning the player's profile asks the game to stop for: its text on the screen log, and the
// game paused.
void WarnPlayer(const char* key)
{
    const LocalizationManager* loc = Root::GetLocalizationManager();
    GameInterface* face = Root::GetGameInterface();
    if (loc != nullptr && face != nullptr)
        face->AddScreenLogLine(loc->GetString(key), -1.0f);
    // The pause does not depend on the text: when the localization or the interface is absent, the
    // log line is skipped and the game still stops.
    if (Game* game = Root::GetGame())
        game->SetTimeSpeed(0);
}
} // namespace

// Offers the command to the pilot first. A nonzero answer from the pilot ends the matter;
// otherwise each module array receives it. The result 0 means the ship was inactive or dead, while
// 1 says only that the command was passed on, not that a module acted on it.
int ShipCarcass::OnCommand(Command* command)
{
    if (!IsActive() || IsDead())
        return 0;
    if (GamePilot* pilot = GetPilot(); pilot != nullptr && pilot->SendCommand(command) != 0)
        return 1;
    for (const std::unique_ptr<ModuleArray>& array : m_arrays)
        array->Receive(command);
    return 1;
}

// Runs the damage through a fixed chain: critical hit of the shooter, laser dissipators, luck of
// the group, toughness of the pilot, then energy, and last the hull. Each step works on the amount
// left by the one before, so changing the order changes the result. Returns the hit points left.
float ShipCarcass::TakeDamage(float amount, int32_t kind, const Vector3* direction, const CollisionHit* hit,
                              GamePilot* /*pilot*/)
{
    // These are taken before any damage, so that the warnings at the end fire on the hit that
    // crosses the mark and not on each later one. With 100 maximum, a fall from 60 to 45 warns,
    // and a further fall from 45 to 40 does not.
    const float maxHitPoints = GetMaxHitPoints();
    const bool aboveHalf = GetHitPoints() > 0.5f * maxHitPoints;
    const bool aboveFifth = GetHitPoints() > 0.2f * maxHitPoints;
    SetHealthLabelTimer(3.0f);
    // The amount becomes zero instead of the method returning, so the remaining steps still run
    // for an invulnerable ship.
    if (InvulnerabilitySwitch && DiplomacyManager::IsPlayerShip(this))
        amount = 0.0f;
    if (ShipCarcass* shooter = ShooterShip(hit); shooter != nullptr && shooter->GetPilot() != nullptr)
    {
        // The script gives back two values: whether the hit is critical, and the new amount. The
        // first is truncated, so 0.9 counts as no. If the second is not there, the old amount
        // stands.
        ScriptParam call("UpgradeDamageToCriticalHit", 2, 2);
        call.PushHandle(kPilotScriptClass, shooter->GetPilotUniqID());
        call.PushNumber(amount);
        call.Execute();
        if (std::trunc(call.GetNumber(1)) != 0)
            amount = static_cast<float>(call.GetNumber(2, amount));
    }
    if (kind == kLaserDamage)
    {
        // The factors multiply, so several dissipators stack: 100 damage through two modules with
        // a factor of 0.8 each leaves 64.
        ForEachModuleOf<LaserDissipatorModule>([&amount](LaserDissipatorModule& dissipator)
                                               { amount *= dissipator.GetDamageFactor(); });
    }
    if (GamePilot* pilot = GetPilot())
    {
        if (ShipGroup* group = pilot->GetGroup())
            amount = group->ApplyLucky(amount);
    }
    if (GetPilot() != nullptr)
    {
        // This comes after the critical hit and the luck, so the pilot's toughness reduces the
        // already raised amount. Without a result from the script the amount is unchanged.
        ScriptParam call("ReduceDamageIfPilotIsHardToKill", 2, 1);
        call.PushHandle(kPilotScriptClass, GetPilotUniqID());
        call.PushNumber(amount);
        call.Execute();
        amount = static_cast<float>(call.GetNumber(1, amount));
    }
    const float maxEnergy = GetMaxEnergy();
    // Energy above the present maximum is cut off first, so it can neither absorb damage nor count
    // towards the 5 percent threshold.
    m_energy.Set(std::min(m_energy.Get(), maxEnergy));
    if (m_energy.Get() > 0.05f * maxEnergy)
        ShowShieldHit(amount, kind, direction, hit);
    if (kind == kPoisonDamage)
    {
        // Poison goes straight to the hull and leaves the energy as it is. This branch also has no
        // kill award.
        BaseCarcass::TakeDamage(amount, kPoisonDamage, direction, hit, nullptr);
    }
    else
    {
        m_energy.Set(std::min(m_energy.Get(), maxEnergy));
        // Energy absorbs damage one for one. With 30 energy, a hit of 20 leaves 10 and does not
        // reach the hull; a hit of 50 empties the energy and sends 20 on to the hull.
        if (amount <= m_energy.Get())
        {
            m_energy.Set(m_energy.Get() - amount);
        }
        else
        {
            const float rest = amount - m_energy.Get();
            m_energy.Set(0.0f);
            BaseCarcass::TakeDamage(rest, kind, direction, hit, nullptr);
            // The hull must have taken its damage before this test, since it looks at the hit
            // points left. A killing hit returns at once, so neither of the warnings below is
            // given for it.
            if (m_killAwardPending.Get() && GetHitPoints() == 0.0f && hit != nullptr)
            {
                AwardKillToPlayer(ShooterShip(hit));
                return 0.0f;
            }
        }
    }
    const UserProfile* profile = PlayerProfile();
    if (profile != nullptr && DiplomacyManager::IsPlayerShip(this) && profile->IsPauseOnShipArmor50() &&
        aboveHalf && 0.5f * maxHitPoints > GetHitPoints())
        WarnPlayer("#UI_ShipArmor50");
    if (profile != nullptr && profile->IsPauseOnMothershipArmor20() && aboveFifth &&
        0.2f * maxHitPoints > GetHitPoints())
    {
        TeamManager* teams = Root::GetTeamManager();
        GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
        if (player != nullptr && player->GetMothership() == this)
            WarnPlayer("#UI_MotherShipArmor20");
    }
    return GetHitPoints();
}

// Rewards the player when the killer has a pilot on the player's side. Each early return leaves
// the pending flag set; it is cleared only once the experience has been given, which keeps a
// second award from being paid for the same ship.
void ShipCarcass::AwardKillToPlayer(ShipCarcass* killer)
{
    GamePilot* pilot = killer != nullptr ? killer->GetPilot() : nullptr;
    if (pilot == nullptr || !(pilot->GetSide() == GetPlayerTeamName()))
        return;
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    if (player == nullptr)
        return;
    player->AwardKillExperience(this, killer);
    m_killAwardPending.Set(false);
}

int ShipCarcass::ShowShieldHit(float /*amount*/, int32_t kind, const Vector3* /*direction*/,
                               const CollisionHit* hit)
{
    if (kind != kSplashDamage && hit == nullptr)
        return 0;
    // The shield-hit effect joins with the effects; nothing is made so far.
    return 0;
}

void ShipCarcass::Poison(const PoisoningRecord& record)
{
    // A new poisoning replaces the old one; rates and times are not added together.
    m_poisoning = PoisoningRecord(record.GetRate(), record.GetRemaining());
    // The smoke's emitter gets the remaining time of the poison as its life, so the two are timed
    // alike.
    if (GetMesh() != nullptr)
        AddSmokeEffect("Poisoned.pst", record.GetRemaining(), Vector3::kZero, Quaternion::kIdentity);
}

float ShipCarcass::GetJammerPower() const
{
    float largest = 0.0f;
    float sum = 0.0f;
    ForEachModuleOf<JammerModule>(
        [&](JammerModule& jammer)
        {
            const float power = jammer.GetJammerPower();
            largest = std::max(largest, power);
            sum += power;
        });
    // The mean of the strongest jammer and the sum of all, so extra jammers count for half. One
    // jammer of 10 gives (10 + 10) / 2 = 10; jammers of 10 and 6 give (10 + 16) / 2 = 13. Without
    // jammers the result is 0.
    return (largest + sum) / 2.0f;
}

bool ShipCarcass::ShootDownWithAMS(RocketTarget& rocket)
{
    bool shotDown = false;
    ForEachModuleOf<FlightAMSModule>(
        [&](FlightAMSModule& ams)
        {
            // The walk over the modules has no early exit, so the flag makes the remaining ones do
            // nothing after a success. Testing it first also spares a rocket already shot down
            // from further Jam calls.
            if (shotDown || rocket.Jam(ams.GetAMSPower()) == 0)
                return;
            // The developer's sight of the shot: a line from the ship to the rocket for a frame.
            if (Engine3D* engine = Root::Find<Engine3D>())
                engine->DrawLine(GetPosition(), rocket.GetPosition(), 0xFFFFFFFFu, 0xFFFFFFFFu);
            rocket.ShootDown();
            shotDown = true;
        });
    return shotDown;
}

// The defences are tried in order: the ship's own AMS modules, then those of its flight, and
// finally the jammers. Jamming is reached only when both earlier attempts fail, and it makes a
// single attempt with the combined power.
void ShipCarcass::DefendAgainstRocket(RocketTarget& rocket)
{
    if (ShootDownWithAMS(rocket))
        return;
    if (ShipFlight* flight = GetFlight(); flight != nullptr && flight->TryAMSModules(rocket))
        return;
    ForEachModuleOf<JammerModule>([](JammerModule& jammer) { jammer.ShowJamming(); });
    rocket.Jam(GetJammerPower());
}

bool ShipCarcass::HasReadyLauncher() const
{
    bool ready = false;
    ForEachModuleOf<RocketModule>([&ready](RocketModule& launcher)
                                  { ready = ready || launcher.IsReadyForMissileAttack() != 0; });
    return ready;
}

// Looks at range alone: a launcher that is empty or not ready still counts. The result is 0 when
// no launcher is fitted.
float ShipCarcass::GetBestLauncherRange() const
{
    float best = 0.0f;
    ForEachModuleOf<RocketModule>([&best](RocketModule& launcher)
                                  { best = std::max(best, launcher.GetMissileAttackRange()); });
    return best;
}

int32_t ShipCarcass::CountRockets() const
{
    int32_t count = 0;
    ForEachModuleOf<RocketModule>([&count](RocketModule& launcher) { count += launcher.GetRocketCount(); });
    return count;
}

bool ShipCarcass::IsOutOfRockets() const
{
    // A ship with no room for launchers is never out of rockets. One that has the slots but no
    // launcher in them is, because nothing sets the stocked flag.
    const ModuleArray* rockets = FindArrayForClass(ClassID(kRocketModuleId));
    if (rockets == nullptr || rockets->GetMaxCount() <= 0)
        return false;
    bool stocked = false;
    ForEachModuleOf<RocketModule>([&stocked](RocketModule& launcher)
                                  { stocked = stocked || launcher.GetRocketCount() > 0; });
    return !stocked;
}

int ShipCarcass::CheckRocketsEmptied()
{
    // The pilot's "out of rockets" remark is the pilots' speech, which comes with its table.
    m_lastRocketCount = CountRockets();
    return 1;
}

void ShipCarcass::EnableLaunchers()
{
    ForEachModuleOf<RocketModule>([](RocketModule& launcher) { launcher.EnableLaunch(); });
}

void ShipCarcass::DisableLaunchers()
{
    ForEachModuleOf<RocketModule>([](RocketModule& launcher) { launcher.DisableLaunch(); });
}

bool ShipCarcass::HasEmptyGunGroup() const
{
    for (const int32_t classId : {kBigGunId, kSmallGunId})
    {
        const ModuleArray* guns = FindArrayForClass(ClassID(classId));
        // A missing array or one without slots does not count as empty, so a ship built without
        // big guns is not reported for lacking them.
        if (guns != nullptr && guns->GetMaxCount() > 0 && !guns->HasModuleOfKind(-1))
            return true;
    }
    return false;
}

// Answers from a cache as long as both change counters match those stored with it; otherwise it
// searches the big and then the small guns for a usable one and stops at the first.
bool ShipCarcass::HasGuns() const
{
    if (m_guns.fittingChanges == m_fittingChanges && m_guns.moduleChanges == m_moduleChanges)
        return m_guns.hasGuns;
    bool found = false;
    bool keep = true;
    for (const int32_t classId : {kBigGunId, kSmallGunId})
    {
        const ModuleArray* guns = FindArrayForClass(ClassID(classId));
        for (int32_t i = 0; guns != nullptr && i < guns->GetCount() && !found; ++i)
        {
            ModuleAttachInfo* record = guns->GetRecord(i);
            const BaseModule* gun = record->GetModule();
            // The answer is kept only if each record looked at holds a module that points back to
            // that same record. An empty or mismatched record makes the next call search again.
            keep = keep && gun != nullptr && gun->GetAttachInfo() == record;
            found = gun != nullptr && gun->IsUsable();
        }
    }
    // Reading the records may have let go of dead modules, so the counts are taken afterwards.
    if (keep)
        m_guns = {m_fittingChanges, m_moduleChanges, found};
    return found;
}

void ShipCarcass::ArmSnipeOut(float damageIncrease)
{
    ForEachModuleOf<GunModule>([damageIncrease](GunModule& gun) { gun.ArmSureShot(damageIncrease); });
}

void ShipCarcass::TellFlightShipGone()
{
    if (ShipFlight* flight = GetFlight())
    {
        // The message lives on the stack, so the flight must finish with it inside ProcessMessage
        // and not keep the pointer.
        ForceMessage gone(ForceMessage::MSG_SHIP_GONE);
        flight->ProcessMessage(&gone);
    }
}

// The order of the tests matters: a dead or inactive ship stays hidden even when marked always
// visible, and for a ship in a flight the flight's answer replaces that of the base class.
bool ShipCarcass::IsShown() const
{
    if (IsDead() || !IsActive())
        return false;
    if (IsAlwaysVisible())
        return true;
    // A ship of the player's side is always shown once sides exist.
    if (ShipFlight* flight = GetFlight())
        return flight->IsVisibleToPlayer();
    return BaseCarcass::IsShown();
}

int ShipCarcass::Destroy()
{
    // A ship already dying returns here, so a repeated call neither tells the flight nor pauses
    // the game again.
    if (IsDying())
        return 0;
    if (GetFlight() != nullptr)
    {
        TellFlightShipGone();
        // The pilot's last words come with the pilots' speech.
        const UserProfile* profile = PlayerProfile();
        if (profile != nullptr && profile->IsPauseOnPlayerShipDestroyed() &&
            DiplomacyManager::IsPlayerShip(this))
            WarnPlayer("#UI_PlayerShipDestroyed");
    }
    // The forced call removes the ring even if the shown flag is already off. The mesh does not
    // own the ring, so the ship has to delete it itself.
    SetSelectionRing(false, true);
    return BaseCarcass::Destroy();
}

void ShipCarcass::OnDestroyed()
{
    // Every module fitted when the ejection begins gets exactly one draw.
    std::vector<BaseModule*> fitted;
    // The list is gathered beforehand because ejecting a module takes it out of the arrays, which
    // must not change while they are being walked.
    ForEachModule(-1, [&fitted](BaseModule& module) { fitted.push_back(&module); });
    const float threshold = g_AIParameters != nullptr ? g_AIParameters->m_percentToExclude : 0.0f;
    for (BaseModule* module : fitted)
    {
        const float r = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
        // A module leaves the ship when its draw is above the threshold, so a higher threshold
        // ejects fewer: at 0.7 about three in ten usable modules go. Without AI parameters the
        // threshold is 0 and nearly all of them do.
        if (!module->IsUsable() || !(r > threshold))
            continue;
        NullCarcass* holder = ExcludeModuleToSpace(module);
        if (holder == nullptr)
            continue;
        // The push is three quarters of the momentum the holder would have at the ship's velocity:
        // a mass of 2 at speed 10 gives 15. A ship almost at rest gives no push, as there is no
        // real direction to spread around.
        Vector3 push = GetPhysicsVelocity() * (0.75f * holder->GetMass());
        if (push.LengthSq() > 0.1f)
            holder->AddImpulse(RandomDirectionInCone(push, std::numbers::pi_v<float>), 1);
    }
}

// Takes a fitted module off the ship and puts it in a new carcass of its own, which is returned.
// Null means that nothing was created: there was no module, it had no attachment, or it could not
// be removed.
NullCarcass* ShipCarcass::ExcludeModuleToSpace(BaseModule* module)
{
    if (module == nullptr)
        return nullptr;
    ModuleAttachInfo* attachment = module->GetAttachInfo();
    if (attachment == nullptr)
    {
        LogError("ShipCarcass('%s')::ExcludeModuleToSpace('%s') - module not detached!\n", GetName().c_str(),
                 module->GetName().c_str());
        return nullptr;
    }
    const MeshObject* moduleMesh = attachment->GetModuleMesh();
    // Position and orientation are read while the module is still attached, because they come from
    // its attachment's mesh. Without a mesh the ship's own values serve instead.
    Vector3 position = moduleMesh != nullptr ? moduleMesh->GetWorldPosition() : GetPosition();
    const Quaternion orientation = moduleMesh != nullptr ? moduleMesh->GetWorldRotation() : GetOrientation();
    const auto azimuth = static_cast<float>(Rand() % 180) * kDegreesToRadians;
    const auto elevation = static_cast<float>(Rand() % 360) * kDegreesToRadians;
    // Moves the starting point by the ship's size in a random direction, so the module does not
    // appear right at its mount.
    position += Quaternion::FromAzimuthElevation(azimuth, elevation).GetAxisZ() * GetSize();
    if (!RemoveModule(module))
    {
        LogError("ShipCarcass('%s')::ExcludeModuleToSpace('%s') - cannot detach module!\n", GetName().c_str(),
                 module->GetName().c_str());
        return nullptr;
    }
    auto* holder = new NullCarcass();
    holder->SetModule(module);
    holder->Init();
    holder->SetPosition(position, true);
    holder->SetOrientation(orientation, true);
    return holder;
}

void ShipCarcass::MoveToTrash()
{
    // The engine sound is not owned by the mesh it hangs on, so clearing the mesh would not free
    // it; the ship deletes it here.
    DeleteEngineSound();
    SetSelectionRing(false, true);
    ClearModuleArrays();
    // Destroy sends this message too, so a flight still holding the ship can receive it twice and
    // has to cope with that.
    TellFlightShipGone();
    UnbindPilot();
    BaseCarcass::MoveToTrash();
}
