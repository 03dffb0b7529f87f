#pragma once
// A rocket in flight: a hull that carries a seeker, which steers it, and a
// detonator, which decides when it goes off and what the blast does. All three
// are elements of the rocket database, and GameModules::RocketBuilder::CreateRocket
// makes and binds them for the launchers and the splitting MIRV detonator.
// Every tick the rocket's own update steps its body, then its seeker, then its
// detonator; their layer updates do nothing, so nothing counts down twice. Its
// receiver takes only collisions and hands them to the detonator. The rocket
// starts without collisions: the detonator switches them on when armed.
//
// Record: the hull's, whose variables end with "max_speed", "steering_power" and
// the unkeyed intercepted flag; then the UniqIDs of the detonator, the seeker and
// the pilot (int32 each, 0 for none).

#include "core/GameObjectRef.h"
#include "core/Quaternion.h"
#include "core/StoredVariables.h"
#include "core/Vector3.h"
#include "ships/hulls/BaseCarcass.h"

class BaseCarcass;
class GamePilot;
class RocketDetonator;
class RocketParams;
class RocketSeeker;

class RocketCarcass : public BaseCarcass
{
public:
    // The explosion script of a rocket an anti-missile system shot down.
    static constexpr const char* kInterceptedScript = "rocket_destroyed.exp";

    explicit RocketCarcass(const char* name = "no_name");

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // Replaces the three references (null for none).
    void SetParts(RocketDetonator* detonator, RocketSeeker* seeker, GamePilot* pilot);
    // The part, or null when there is none or it died.
    RocketDetonator* GetDetonator();
    RocketSeeker* GetSeeker();
    GamePilot* GetPilot();

    float GetMaxSpeed() const { return m_maxSpeed.Get(); }
    float GetSteeringPower() const { return m_steeringPower.Get(); }
    bool IsIntercepted() const { return m_intercepted.Get(); }
    void SetIntercepted(bool intercepted) { m_intercepted.Set(intercepted); }

    // "rocket_destroyed.exp" while intercepted, else the rocket's own script.
    String GetExplosionScript() const override;
    // Kills the seeker and the detonator and lets go of every part, then the hull's way.
    void MoveToTrash() override;
    // Every command goes to the live detonator's receiver; without one, 1 for a collision.
    int OnCommand(Command* command) override;
    // The body's step, then the seeker's and the detonator's, each once; a missing part is
    // logged on every tick and nothing steers or detonates.
    void Update(float dt) override;

private:
    StoredFloat m_maxSpeed{0.0f};
    StoredFloat m_steeringPower{0.0f};
    StoredBool m_intercepted{false};
    GameObjectRef m_detonator;
    GameObjectRef m_seeker;
    GameObjectRef m_pilot;
};

namespace GameModules::RocketBuilder
{
// A rocket of the three named parts, launched by the pilot from the position along the
// orientation at the speed, seeking the target (null for none); notifyTarget has a homing seeker
// warn the target when near. The mission's launch hook sets the detonator's damage. Null, with
// nothing left alive, when a part cannot be made or the pilot is null.
RocketCarcass* CreateRocket(const RocketParams& params, GamePilot* pilot, const Vector3& position,
                            const Quaternion& orientation, float speed, BaseCarcass* target,
                            int notifyTarget);
} // namespace GameModules::RocketBuilder
