#include "ai/ModuleCollector.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "effects/EffectCreation.h"
#include "effects/RayFX.h"
#include "game/Root.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/CollisionManager.h"

namespace
{
constexpr const char* kBeamSoundName = "Tractor beam.wav";
constexpr float kBeamSoundMinDistance = 10.0f;
constexpr float kBeamSoundMaxDistance = 100.0f;

bool IsCollectable(BaseCarcass& carcass)
{
    if (carcass.IsKindOf(NullCarcass::GetStaticClassID()))
        return true;
    return carcass.IsKindOf(Interceptor::GetStaticClassID()) &&
           static_cast<Interceptor&>(carcass).GetPilot() == nullptr;
}
} // namespace

ModuleCollector::ModuleCollector() = default;

ModuleCollector::~ModuleCollector()
{
    Stop();
}

Sound3D* ModuleCollector::BeamSound()
{
    if (!m_soundMade)
    {
        m_soundMade = true;
        if (SoundManager* sound = Root::Find<SoundManager>())
            m_sound.reset(sound->CreateSound3D(kBeamSoundName, Vector3(), 1.0f, kSoundFlagLoop));
        if (m_sound != nullptr)
        {
            m_sound->SetMinDistance(kBeamSoundMinDistance);
            m_sound->SetMaxDistance(kBeamSoundMaxDistance);
        }
    }
    return m_sound.get();
}

int ModuleCollector::Stop()
{
    if (m_sound != nullptr)
        m_sound->Stop();
    m_soundPlaying = 0;
    m_beam.reset();
    return 1;
}

BaseCarcass* ModuleCollector::FindNearestCollectable(const IndexedList<BaseCarcass>& list)
{
    const Vector3 ship = m_services->GetPosition();
    BaseCarcass* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        BaseCarcass* carcass = list.GetItem(i);
        if (carcass == nullptr || !IsCollectable(*carcass))
            continue;
        const float distance = (carcass->GetPosition() - ship).Length();
        if (nearest == nullptr || distance < best)
        {
            nearest = carcass;
            best = distance;
        }
    }
    return nearest;
}

void ModuleCollector::Pull(BaseCarcass& target)
{
    PilotServices& services = *m_services;
    const Vector3 ship = services.GetPosition();
    if (m_soundPlaying == 0)
    {
        m_soundPlaying = 1;
        if (Sound3D* sound = BeamSound())
            sound->Play();
    }
    // The sound passes the move on only when the ship moved.
    if (m_sound != nullptr)
        m_sound->SetPosition(ship);
    if (m_beam == nullptr)
    {
        m_beam.reset(CreateTractorBeam());
        m_beam->SetColor(kBeamColor);
        m_beam->SetWidth(kBeamWidth);
        m_beam->SetBlendMode(kBeamBlendMode);
    }
    const Vector3 position = target.GetPosition();
    m_beam->SetStart(services.GetTractorBeamPoint(position));
    m_beam->SetEnd(position);
    const float speed = GetAIParameter(&AIParameters::m_moduleAdsorbtionSpeed);
    const Vector3 way = ship - position;
    if (target.GetPhysicsVelocity().Length() < speed && way.LengthSq() > 0.0f)
        target.AddImpulse(way.GetNormalized() * (speed * target.GetMass()), 0);
    // Once the hulls touch the cargo goes on board into the player's inventory, with its line in
    // the battle screen's log; until the carriers bring the inventory it stays in space.
}

void ModuleCollector::Process(float dt)
{
    if (m_services == nullptr || dt == 0.0f || !m_services->IsPlayerMothership())
        return;
    if (CollisionManager* collision = Root::Find<CollisionManager>())
        collision->GetCarcassesInSphere(m_near, GetAIParameter(&AIParameters::m_moduleAdsorbtionRadius),
                                        m_services->GetPosition());
    if (BaseCarcass* target = FindNearestCollectable(m_near))
        Pull(*target);
    else
        Stop();
    m_near.Clear();
}
