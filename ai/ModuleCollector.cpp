/*
 * Draws loose cargo to the player's mothership, one target at a time. Each step gathers the
 * carcasses around the ship, picks the nearest collectable one, and either pulls it or shuts the
 * beam down. Nothing remembers the target between steps, so the beam moves over as soon as another
 * object is nearer. Beam and sound are owned here: the beam is made anew for each run of pulling,
 * while the sound is kept for reuse. The services must be set before anything is pulled.
 */
#include "ai/ModuleCollector.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "effects/EffectCreation.h"
#include "effects/RayFX.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "ships/Inventory.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/physics/CollisionManager.h"

namespace
{
constexpr const char* kBeamSoundName = "Tractor beam.wav";
constexpr float kBeamSoundMinDistance = 10.0f;
constexpr float kBeamSoundMaxDistance = 100.0f;
// How long the battle screen's log shows a pick-up.
constexpr float kOnBoardLineSeconds = 3.0f;

bool IsCollectable(BaseCarcass& carcass)
{
    // A floating holder qualifies whatever it carries; the test for a missing pilot applies to
    // interceptors alone, and it must follow the kind check that makes the cast valid.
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
        // Set before the attempt, so a sound that could not be made is not tried again on every
        // pull.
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
    // Process calls this on every step without a target, so it has to bear being repeated.
    // Clearing the flag lets the next pull play the sound again.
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
        // The strict comparison keeps the earlier of two equally near carcasses; the null test
        // lets the first candidate in, as best means nothing until then.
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
    // The impulse is speed times mass, so it adds the same velocity to light and heavy targets: at
    // speed 5 a mass of 2 gets an impulse of 10. A target already at that speed gets no more, and
    // the length test keeps a zero vector from being normalised.
    if (target.GetPhysicsVelocity().Length() < speed && way.LengthSq() > 0.0f)
        target.AddImpulse(way.GetNormalized() * (speed * target.GetMass()), 0);
    // Half the summed sizes stands for the distance at which the hulls touch: sizes 40 and 10 meet
    // at 25.
    if (way.Length() <= (services.GetSize() + target.GetSize()) * 0.5f)
        TakeOnBoard(target);
}

void ModuleCollector::TakeOnBoard(BaseCarcass& target)
{
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    Inventory* hold = player != nullptr ? player->GetInventory() : nullptr;
    // Without a hold the target stays in space, and the next step tries again.
    if (hold == nullptr)
        return;
    // A floating module is named by its module, an abandoned ship by its hull.
    const bool floating = target.IsKindOf(NullCarcass::GetStaticClassID());
    const BaseModule* module = floating ? static_cast<NullCarcass&>(target).GetModule() : nullptr;
    const String& name = module != nullptr ? module->GetShortName() : target.GetShortName();
    // The line is written before the hold takes the target over, while its name can still be read.
    // Without an interface the pick-up still goes ahead.
    if (GameInterface* face = Root::GetGameInterface())
    {
        String line;
        line.Format("%s %s", LocalisedText(String("#UI_CargoOnBoard")).c_str(), LocalisedText(name).c_str());
        face->AddScreenLogLine(line, kOnBoardLineSeconds);
    }
    target.SetSelectionMarker(false);
    if (floating)
        hold->PickUpFloatingModule(static_cast<NullCarcass*>(&target));
    else
        hold->AddObject(&target, 1);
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
    // The list is emptied each step, so no carcass pointer is kept into a step in which the
    // carcass may be gone.
    m_near.Clear();
}
