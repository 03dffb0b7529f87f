/*
 * Builds a rocket from three separately made objects and steps them together in flight.
 * CreateRocket makes hull, detonator and seeker, binds them to one another, the pilot and the
 * target, lets a mission script change the damage and then launches. After that Update drives
 * body, seeker and detonator in that order, and OnCommand passes commands to the detonator. The
 * hull holds its parts by reference and looks them up on each use, so a part that has died is met
 * as null.
 */
#include "ships/weapons/RocketCarcass.h"

#include "ai/CommandKinds.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/ModuleManager.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketParams.h"
#include "ships/weapons/RocketSeeker.h"

namespace
{
// These are initialised from top to bottom, so the class id has to stand above the creator that
// takes it.
const ClassRegistrar kRocketCarcassRegistrar(11, "RocketCarcass", 2);
const ClassID CLSID_RocketCarcass(11);
const ClassFactoryRegistrar kRocketCarcassCreator(CLSID_RocketCarcass, &CreateNew<RocketCarcass>);

// The script class of a pilot's handle.
constexpr int kLaunchPilotScriptClass = 22;

// Kills each part that was made.
void KillParts(std::initializer_list<GameObject*> parts)
{
    for (GameObject* part : parts)
    {
        if (part != nullptr)
            part->Kill();
    }
}
} // namespace

RocketCarcass::RocketCarcass(const char* name) : BaseCarcass(name)
{
    SetVariableName("RocketCarcass");
    AddVariable(m_maxSpeed, "max_speed");
    AddVariable(m_steeringPower, "steering_power");
    AddVariable(m_intercepted, "");
    // Drops whatever the hull's constructor switched on and leaves collisions as the one command
    // type; OnCommand tests these flags when there is no detonator.
    GetReceiver().Clear(~0u);
    GetReceiver().Set(static_cast<uint32_t>(CommandCollide().GetCommandType()));
}

const ClassID& RocketCarcass::GetStaticClassID()
{
    return CLSID_RocketCarcass;
}

bool RocketCarcass::IsKindOf(const ClassID& id) const
{
    return id == CLSID_RocketCarcass || BaseCarcass::IsKindOf(id);
}

bool RocketCarcass::SaveState(StreamOut& out)
{
    // LoadState reads the three references in this same order, and both stop at the first step
    // that fails.
    return BaseCarcass::SaveState(out) && m_detonator.Save(out) && m_seeker.Save(out) && m_pilot.Save(out);
}

bool RocketCarcass::LoadState(StreamIn& in)
{
    return BaseCarcass::LoadState(in) && m_detonator.Load(in) && m_seeker.Load(in) && m_pilot.Load(in);
}

void RocketCarcass::SetParts(RocketDetonator* detonator, RocketSeeker* seeker, GamePilot* pilot)
{
    m_detonator.Assign(detonator);
    m_seeker.Assign(seeker);
    m_pilot.Assign(pilot);
}

RocketDetonator* RocketCarcass::GetDetonator()
{
    return RTTI_cast<RocketDetonator>(m_detonator.Get());
}

RocketSeeker* RocketCarcass::GetSeeker()
{
    return RTTI_cast<RocketSeeker>(m_seeker.Get());
}

GamePilot* RocketCarcass::GetPilot()
{
    return RTTI_cast<GamePilot>(m_pilot.Get());
}

String RocketCarcass::GetExplosionScript() const
{
    return m_intercepted.Get() ? String(kInterceptedScript) : BaseCarcass::GetExplosionScript();
}

void RocketCarcass::MoveToTrash()
{
    // CreateRocket makes a detonator and a seeker for each rocket, so they die with it.
    m_detonator.KillAndRelease();
    m_seeker.KillAndRelease();
    // The pilot only names the shooter; a dead rocket holding on to it could outlive it when a
    // level's end deletes both regardless of references.
    m_pilot.Release();
    BaseCarcass::MoveToTrash();
}

int RocketCarcass::OnCommand(Command* command)
{
    // A live detonator's receiver gives the answer, and the rocket's own flags count only without
    // one; a collision is then acknowledged with 1 and nothing goes off.
    if (RocketDetonator* detonator = GetDetonator())
        return detonator->GetReceiver().OnCommand(command);
    return command != nullptr &&
                   (GetReceiver().GetFlags() & static_cast<uint32_t>(command->GetCommandType())) != 0
               ? 1
               : 0;
}

void RocketCarcass::Update(float dt)
{
    if (IsDead())
        return;
    BaseCarcass::Update(dt);
    // A rocket burning through its explosion script has gone off already.
    if (IsDead() || IsDying())
        return;
    RocketSeeker* seeker = GetSeeker();
    if (seeker == nullptr)
    {
        LogError("RocketCarcass('%s')::Update - seeker not exists\n", GetName().c_str());
        return;
    }
    // Looked up before the seeker moves, so a missing detonator stops the steering too.
    RocketDetonator* detonator = GetDetonator();
    if (detonator == nullptr)
    {
        LogError("RocketCarcass('%s')::Update - detonator not exists\n", GetName().c_str());
        return;
    }
    seeker->Update(dt);
    detonator->Update(dt);
}

namespace GameModules::RocketBuilder
{
RocketCarcass* CreateRocket(const RocketParams& params, GamePilot* pilot, const Vector3& position,
                            const Quaternion& orientation, float speed, BaseCarcass* target, int notifyTarget)
{
    ModuleManager* modules = Root::GetModuleManager();
    RocketCarcass* rocket =
        modules != nullptr ? modules->CreateRocket(params.GetRocketName().c_str()) : nullptr;
    auto* detonator = modules != nullptr
                          ? modules->CreateObject<RocketDetonator>(params.GetDetonatorName().c_str())
                          : nullptr;
    auto* seeker =
        modules != nullptr ? modules->CreateObject<RocketSeeker>(params.GetSeekerName().c_str()) : nullptr;
    // Checked together after all three attempts, so the parts that were made can be killed along
    // with the failure; a null pilot fails the launch even when every part exists.
    if (rocket == nullptr || detonator == nullptr || seeker == nullptr || pilot == nullptr)
    {
        if (pilot == nullptr)
            LogError("GameModules::RocketBuilder::CreateRocket: error creating rocket, pilot is NULL!\n");
        else
            LogError("GameModules::RocketBuilder::CreateRocket: error creating rocket!\n");
        KillParts({rocket, detonator, seeker});
        return nullptr;
    }
    rocket->SetParts(detonator, seeker, pilot);
    detonator->SetRefs(rocket, target, pilot);
    seeker->Init(rocket, target, pilot, notifyTarget);

    // An unguided rocket and a missile each have the mission's own say on their damage.
    const bool unguided = seeker->GetClassID() == SimpleSeeker::GetStaticClassID();
    // The test above compares exact classes, so a seeker derived from SimpleSeeker would get the
    // missile hook. The hook receives the pilot and the detonator's base damage, and its first
    // result replaces that damage.
    ScriptParam hook(unguided ? "ModifyRocketDamageOnLaunch" : "ModifyMissileDamageOnLaunch", 2, 1);
    hook.PushHandle(kLaunchPilotScriptClass, pilot->GetUniqID());
    hook.PushNumber(detonator->GetBaseDamage());
    hook.Execute();
    detonator->SetBaseDamage(static_cast<float>(hook.GetNumber(1)));

    if (MeshObject* mesh = rocket->GetMesh())
        mesh->SetEnginePower(1.0f);
    rocket->UpdateTrailColor();
    rocket->SetPosition(position, true);
    rocket->SetOrientation(orientation, true);

    // The push is speed times mass, so a heavy rocket leaves as fast as a light one: speed 50 at
    // mass 20 gives 1000 along the rocket's z axis. A speed of 0 adds no push.
    if (speed != 0.0f)
        rocket->PushWholeBody(orientation.GetAxisZ() * (speed * rocket->GetMass()));
    return rocket;
}
} // namespace GameModules::RocketBuilder
